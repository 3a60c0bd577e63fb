#include "Dotfield/Robotics/ArcSegmentation.hpp"

#include <algorithm>
#include <cmath>

#include "Diagnostics/DiagnosticHooks.hpp"
#include "Dotfield/Instrument/Errors/RoboticsError.hpp"
#include "VeltranePatterns/Source/Geometry/ArcChords.hpp"
#include "VeltranePatterns/Source/Items/ArcSweep.hpp"

namespace Dotfield {

using VeltranePatterns::Coordinate;
using VeltranePatterns::RotationalDirection;
using Zovudidova::Angle;
using Zovudidova::AngleUnit;

std::vector<Coordinate> calculateArcDrawingCoordinates(double segmentLength, const Angle& startAngle,
                                                       const Angle& endAngle, RotationalDirection direction,
                                                       const Coordinate& centerPoint, double radius,
                                                       const PatternCorrections& corrections) {
    // The sweep every drawing and printing of the arc takes.
    const Angle sweep =
        Zovudidova::radians(VeltranePatterns::signedArcSweepRadians(startAngle, endAngle, direction));
    const double turn = std::fabs(sweep.value(AngleUnit::radians));
    // A negative radius puts every point across the centre, on the circle of
    // its size: the points keep the sign, the count takes the size.
    const double radiusInMicrons = std::fabs(radius) * corrections.scaleFactor;
    const bool finiteInput =
        std::isfinite(turn) && std::isfinite(radiusInMicrons) && std::isfinite(segmentLength) &&
        VeltranePatterns::isFinite(centerPoint) && VeltranePatterns::isFinite(corrections.patternStart) &&
        std::isfinite(corrections.rotation.value(AngleUnit::radians)) &&
        std::isfinite(corrections.surfaceCant.xSlope) && std::isfinite(corrections.surfaceCant.ySlope);
    if (!finiteInput || !(segmentLength > 0.0) || !(radiusInMicrons > 0.0) || !(turn > 0.0)) {
        return {};
    }
    const double count = std::max(std::ceil(turn * radiusInMicrons / segmentLength),
                                  std::ceil(turn / VeltranePatterns::largestArcStepWithinSag(
                                                       radiusInMicrons, maximumArcChordDeviation)));
    // Fewer points would be chords far from the arc (across the circle, for
    // an arc of a huge radius): another shape, which is not printed.
    if (count > static_cast<double>(maximumArcDrawingPoints)) {
        throw Diagnostics::logAndReturnError(RoboticsError(RoboticsError::Kind::abortedDuringMove));
    }
    const auto n = static_cast<std::size_t>(count);
    const Angle step = sweep / static_cast<double>(n);

    std::vector<Coordinate> points;
    points.reserve(n);
    const auto append = [&](const Angle& theta) {
        const Coordinate q(Zovudidova::cos(theta) * radius + centerPoint.x,
                           Zovudidova::sin(theta) * radius + centerPoint.y, centerPoint.z);
        points.push_back(correctedPoint(q, corrections));
    };
    for (std::size_t k = 1; k < n; ++k) {
        append(startAngle + static_cast<double>(k) * step);
    }
    append(endAngle);
    return points;
}

} // namespace Dotfield
