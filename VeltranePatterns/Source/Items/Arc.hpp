#pragma once
// A circular arc traced with the dispenser. Angle 0 points along +x and a
// positive angle turns towards +y; the direction only tells in which sense the
// arc runs from its start angle to its end angle, not where it starts or ends.

#include "VeltranePatterns/Source/Items/ArcSweep.hpp"
#include "VeltranePatterns/Source/Items/ItemMotion.hpp"
#include "VeltranePatterns/Source/Items/PatternItem.hpp"
#include "VeltranePatterns/Source/Items/RotationalDirection.hpp"
#include "Zovudidova/Quantity.hpp"

namespace VeltranePatterns {

// The point at the angle on a circle of the radius about the centre, at the centre's z.
Coordinate pointOnCircle(const Coordinate& center, double radius, const Zovudidova::Angle& angle);

class Arc final : public PatternItem {
  public:
    static constexpr PatternItemKind itemKind = PatternItemKind::arc;

    // Angles keep the unit they are given in. Throws UnsoundPatternItem for a
    // centre or radius that is not finite, or an angle that places no point
    // on the circle within a motor step (ItemSoundness).
    Arc(const Coordinate& centerPoint, const Zovudidova::Angle& startAngle, const Zovudidova::Angle& endAngle,
        double radius, RotationalDirection direction, std::optional<double> velocity = std::nullopt,
        std::optional<double> acceleration = std::nullopt, bool surfaceSensing = false);

    const Coordinate& centerPoint() const { return centerPoint_; }
    Zovudidova::Angle startAngle() const { return {startAngleValue_, startAngleUnit_}; }
    Zovudidova::Angle endAngle() const { return {endAngleValue_, endAngleUnit_}; }
    double radius() const { return radius_; }
    RotationalDirection direction() const { return direction_; }

    PatternItemKind kind() const override { return itemKind; }
    Coordinate startingCoordinate() const override;
    std::optional<Coordinate> endingCoordinate() const override;
    std::optional<double> velocity() const override { return motion_.velocity(); }
    std::optional<double> acceleration() const override { return motion_.acceleration(); }
    bool surfaceSensing() const override { return surfaceSensing_; }
    // The radius times the sweep (arcSweepRadians).
    double itemLengthForFeatureWidth(double featureWidth, double scaleFactor) const override;
    // The box of the whole circle, whatever part of it the arc sweeps.
    Limits limits() const override;
    PatternItemPtr reversed() const override;
    PatternItemPtr scaledBy(double factor) const override;

  private:
    Coordinate centerPoint_;
    // The angles' values and units apart, so that the units pack with the
    // other small members.
    double startAngleValue_;
    double endAngleValue_;
    double radius_;
    ItemMotion motion_;
    Zovudidova::AngleUnit startAngleUnit_;
    Zovudidova::AngleUnit endAngleUnit_;
    RotationalDirection direction_;
    bool surfaceSensing_;
};

} // namespace VeltranePatterns
