#pragma once
// The velocity and acceleration an item may carry, and for items that keep it
// here whether it senses the surface. Most items carry none of them (no
// import gives them), so the values are kept out of line and an item without
// them pays for one pointer instead of two optional numbers and a flag.

#include <memory>
#include <optional>

namespace VeltranePatterns {

class ItemMotion {
  public:
    ItemMotion() = default;
    ItemMotion(std::optional<double> velocity, std::optional<double> acceleration,
               bool surfaceSensing = false);
    ItemMotion(const ItemMotion& other);
    ItemMotion& operator=(const ItemMotion& other);
    ItemMotion(ItemMotion&&) noexcept = default;
    ItemMotion& operator=(ItemMotion&&) noexcept = default;
    ~ItemMotion() = default;

    std::optional<double> velocity() const { return values_ ? values_->velocity : std::nullopt; }
    std::optional<double> acceleration() const { return values_ ? values_->acceleration : std::nullopt; }
    bool surfaceSensing() const { return values_ && values_->surfaceSensing; }

  private:
    struct Values {
        std::optional<double> velocity;
        std::optional<double> acceleration;
        bool surfaceSensing;
    };
    std::unique_ptr<const Values> values_;
};

} // namespace VeltranePatterns
