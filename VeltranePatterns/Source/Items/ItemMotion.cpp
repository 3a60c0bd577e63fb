/*
 * Builds and copies the out-of-line motion values: they are allocated only when something is set,
 * and each copy makes its own allocation because values_ is a unique_ptr.
 */
#include "VeltranePatterns/Source/Items/ItemMotion.hpp"

namespace VeltranePatterns {

ItemMotion::ItemMotion(std::optional<double> velocity, std::optional<double> acceleration,
                       bool surfaceSensing) {
    // With no velocity, no acceleration and the flag false, values_ stays null and every accessor
    // reports nothing set.
    if (velocity || acceleration || surfaceSensing) {
        values_ = std::make_unique<const Values>(Values{velocity, acceleration, surfaceSensing});
    }
}

ItemMotion::ItemMotion(const ItemMotion& other)
    : values_(other.values_ ? std::make_unique<const Values>(*other.values_) : nullptr) {}

ItemMotion& ItemMotion::operator=(const ItemMotion& other) {
    if (this != &other) {
        values_ = other.values_ ? std::make_unique<const Values>(*other.values_) : nullptr;
    }
    return *this;
}

} // namespace VeltranePatterns
