#include "VeltranePatterns/Source/Items/PatternPause.hpp"

namespace VeltranePatterns {

PatternPause::PatternPause(double duration) : duration_(duration) {}

PatternItemPtr PatternPause::reversed() const {
    // Items live in shared pointers; a copy serves one that lives elsewhere.
    if (PatternItemPtr self = weak_from_this().lock()) {
        return self;
    }
    return std::make_shared<const PatternPause>(duration_);
}

PatternItemPtr PatternPause::scaledBy(double) const {
    return std::make_shared<const PatternPause>(duration_);
}

} // namespace VeltranePatterns
