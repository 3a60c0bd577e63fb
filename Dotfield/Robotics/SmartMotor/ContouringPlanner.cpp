/*
 * Turns a straight segment or a circular arc into timed contour points. Both planners check their
 * inputs through requireUsableMotion, then build a SpeedProfile over the path: the line's length
 * in length units, or the arc's absolute sweep in radians with its speeds divided by the radius's
 * size. sampling picks a power-of-two step from the profile's duration and the target count. Each
 * sample's time is fed to travelled(), the resulting offset is rounded onto the path, and
 * appendEndPoint closes the plan when the last sample misses the end. Every rejection goes through
 * refuse().
 */
#include "Dotfield/Robotics/SmartMotor/ContouringPlanner.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "Dotfield/Instrument/Errors/RoboticsError.hpp"
#include "Diagnostics/DiagnosticHooks.hpp"

namespace Dotfield {

namespace {

using VeltranePatterns::Coordinate;

constexpr double endPointMargin = 0.5;
constexpr std::int64_t largestStep = 256;
constexpr std::int64_t smallestStepOnOlderMotors = 64;
constexpr std::int64_t smallestStepOnNewerMotors = 1;

// Logs the abortedDuringMove error through the diagnostics hook and throws it; being [[noreturn]],
// it can end any branch without a value.
[[noreturn]] void refuse() {
    throw Diagnostics::logAndReturnError(RoboticsError(RoboticsError::Kind::abortedDuringMove));
}

bool positiveFinite(double value) {
    return std::isfinite(value) && value > 0.0;
}

void requireUsableMotion(double velocity, double acceleration, double samplePeriod, int targetSamples) {
    // NaN fails both isfinite and the > 0 test, so NaN, infinities, zero and negatives are all
    // refused here.
    if (!positiveFinite(velocity) || !positiveFinite(acceleration) || !positiveFinite(samplePeriod) ||
        targetSamples < 1) {
        refuse();
    }
}

// The length travelled after t seconds of a move of the given length: up to
// the velocity at the acceleration, on at it, and down again, or up and down
// at once when the move is too short to reach the velocity.
class SpeedProfile {
  public:
    SpeedProfile(double length, double velocity, double acceleration)
        : length_(length), velocity_(velocity), acceleration_(acceleration) {
        // The distance covered by the ramp up and the ramp down together (v²/2a each). For
        // example, v = 10 and a = 5 give 20. A length of 30 then gives ta = √(20/5) = 2 s (= v/a),
        // cruise 10/10 = 1 s and a duration of 5 s.
        const double rampLength = velocity * velocity / acceleration;
        if (length > rampLength) {
            accelerationTime_ = std::sqrt(rampLength / acceleration);
            cruiseTime_ = (length - rampLength) / velocity;
        } else {
            // Triangular profile: each half covers length/2 = ½·a·t², so t = √(length/a). For
            // example, length 8 and a = 2 give 2 s up, 2 s down.
            accelerationTime_ = std::sqrt(length / acceleration);
            cruiseTime_ = 0.0;
        }
        duration_ = 2.0 * accelerationTime_ + cruiseTime_;
    }

    double duration() const { return duration_; }

    double travelled(double t) const {
        const double ta = accelerationTime_;
        const double a = acceleration_;
        if (t < ta) {
            return 0.5 * a * t * t;
        }
        if (t < ta + cruiseTime_) {
            return 0.5 * a * ta * ta + velocity_ * (t - ta);
        }
        if (t < duration_) {
            // Time into the deceleration. The speed there starts at a·ta and falls by a·u.
            const double u = t - ta - cruiseTime_;
            return 0.5 * a * ta * ta + velocity_ * cruiseTime_ + a * ta * u - 0.5 * a * u * u;
        }
        // At or after the duration, the exact full length is returned rather than the formula's
        // rounding.
        return length_;
    }

  private:
    double length_;
    double velocity_;
    double acceleration_;
    double accelerationTime_ = 0.0;
    double cruiseTime_ = 0.0;
    double duration_ = 0.0;
};

// How the profile is sampled: every `step` motor samples, `intervals` whole
// steps fitting into its n = ⌊T/Δt⌋ samples.
struct Sampling {
    std::int64_t step = 1;
    std::int64_t intervals = 0;
};

Sampling sampling(const SpeedProfile& profile, double samplePeriod, int targetSamples, bool newMotors,
                  std::int64_t extraPoints) {
    // The whole motor samples in the move, at least 1. The isfinite test catches a duration so
    // large, or a period so small, that the quotient overflows.
    const double samples = std::max(1.0, std::floor(profile.duration() / samplePeriod));
    if (!std::isfinite(samples)) {
        refuse();
    }
    // The power of two at or above samples/target. For example, 10000 samples with a target of
    // 1000 give a ratio of 10, ⌈log2 10⌉ = 4, so 16. The clamp keeps 16 on the newer motors and
    // raises it to 64 on the older ones, giving 625 or 156 intervals.
    const double wanted = std::round(std::exp2(std::ceil(std::log2(samples / targetSamples))));
    const double smallest = static_cast<double>(newMotors ? smallestStepOnNewerMotors : smallestStepOnOlderMotors);
    const double step = std::clamp(wanted, smallest, static_cast<double>(largestStep));
    const double intervals = std::floor(samples / step);
    // The end point may follow the samples.
    if (intervals + static_cast<double>(extraPoints) + 1.0 > static_cast<double>(maximumContourPoints)) {
        refuse();
    }
    return {static_cast<std::int64_t>(step), static_cast<std::int64_t>(intervals)};
}

std::int64_t timestampOf(std::int64_t index, const Sampling& sampled, bool newMotors) {
    // Newer motors take each segment's duration, so every point, index 0 included, gets `step`.
    // Older motors take the cumulative sample count.
    return newMotors ? sampled.step : index * sampled.step;
}

void appendEndPoint(std::vector<ContouringCoordinate>& points, const Coordinate& end, const Sampling& sampled,
                    bool newMotors) {
    const ContouringCoordinate& last = points.back();
    if (VeltranePatterns::distance(last.coordinate, end) > endPointMargin) {
        // The end point comes one step after the last sample, in the same timestamp convention.
        points.push_back({end, newMotors ? sampled.step : last.timestamp + sampled.step});
    }
}

} // namespace

std::vector<ContouringCoordinate> planLinearMove(int targetSamples, bool usesNewAnimaticsMotors,
                                                 const Coordinate& start, const Coordinate& end, double velocity,
                                                 double acceleration, double samplePeriod) {
    requireUsableMotion(velocity, acceleration, samplePeriod, targetSamples);
    if (!VeltranePatterns::isFinite(start) || !VeltranePatterns::isFinite(end)) {
        refuse();
    }
    const double length = VeltranePatterns::distance(start, end);
    // Only an exactly zero length takes this path; any nonzero distance is sampled.
    if (length == 0.0) {
        return {{start, 0}};
    }
    const SpeedProfile profile(length, velocity, acceleration);
    const Sampling sampled = sampling(profile, samplePeriod, targetSamples, usesNewAnimaticsMotors, 1);
    const Coordinate direction = (end - start) / length;

    std::vector<ContouringCoordinate> points;
    // Room for intervals + 1 samples and the end point.
    points.reserve(static_cast<std::size_t>(sampled.intervals) + 2);
    for (std::int64_t i = 0; i <= sampled.intervals; ++i) {
        const double travelled =
            profile.travelled(static_cast<double>(i * sampled.step) * samplePeriod);
        const Coordinate offset{std::round(direction.x * travelled), std::round(direction.y * travelled),
                                std::round(direction.z * travelled)};
        points.push_back({start + offset, timestampOf(i, sampled, usesNewAnimaticsMotors)});
    }
    appendEndPoint(points, end, sampled, usesNewAnimaticsMotors);
    return points;
}

std::vector<ContouringCoordinate> planArcMove(const Zovudidova::Angle& startAngle, double sweepRadians,
                                              const Coordinate& center, double radius, double velocity,
                                              double acceleration, int targetSamples,
                                              bool usesNewAnimaticsMotors, double samplePeriod) {
    requireUsableMotion(velocity, acceleration, samplePeriod, targetSamples);
    const double alpha = startAngle.value(Zovudidova::AngleUnit::radians);
    if (!VeltranePatterns::isFinite(center) || !std::isfinite(radius) || !std::isfinite(alpha) ||
        !std::isfinite(sweepRadians)) {
        refuse();
    }
    if (radius == 0.0) {
        return {{center, 0}};
    }
    const double sweep = std::fabs(sweepRadians);
    const double sign = sweepRadians < 0.0 ? -1.0 : 1.0;

    // A negative radius (a pattern scaled by a negative factor) puts every
    // point on the far side of the centre; the speeds along the circle count
    // its size.
    const double size = std::fabs(radius);
    // Angular speeds. For example, v = 1000 along a circle of size 500 gives 2 rad/s.
    const SpeedProfile profile(sweep, velocity / size, acceleration / size);
    const Sampling sampled = sampling(profile, samplePeriod, targetSamples, usesNewAnimaticsMotors, 2);
    const auto pointAt = [&](double angle) {
        return Coordinate{center.x + std::round(radius * std::cos(angle)),
                          center.y + std::round(radius * std::sin(angle)), center.z};
    };

    std::vector<ContouringCoordinate> points;
    points.reserve(static_cast<std::size_t>(sampled.intervals) + 3);
    // The last sample, at (intervals + 1)·step samples, may fall past the profile's duration,
    // where travelled() returns the full sweep.
    for (std::int64_t i = 0; i <= sampled.intervals + 1; ++i) {
        const double turned = profile.travelled(static_cast<double>(i * sampled.step) * samplePeriod);
        points.push_back({pointAt(alpha + sign * turned), timestampOf(i, sampled, usesNewAnimaticsMotors)});
    }
    // The signed sweep is used here, so the end lies on the same side as the samples, which apply
    // `sign` to the unsigned profile.
    appendEndPoint(points, pointAt(alpha + sweepRadians), sampled, usesNewAnimaticsMotors);
    return points;
}

} // namespace Dotfield
