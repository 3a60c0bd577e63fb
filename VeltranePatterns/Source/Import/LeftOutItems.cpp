/*
 * Counts the unsound items an import left out and keeps the description of the first, for a single
 * summary line.
 */
#include "VeltranePatterns/Source/Import/LeftOutItems.hpp"

namespace VeltranePatterns {

void LeftOutItems::note(const UnsoundPatternItem& unsound) {
    // The post-increment tests the old count, so only the first call builds a description.
    if (count_++ == 0) {
        first_ = unsoundItemDescription(unsound);
    }
}

std::optional<std::string> LeftOutItems::summaryLine() const {
    if (count_ == 0) {
        return std::nullopt;
    }
    if (count_ == 1) {
        return "1 item was not imported: " + first_;
    }
    // For more than one item, a general reason is given, followed by the first item's own
    // description.
    return std::to_string(count_) +
           " items were not imported: a value of each is not a finite number or an angle too large to place "
           "a point on its circle within a motor step (the first: " +
           first_ + ")";
}

} // namespace VeltranePatterns
