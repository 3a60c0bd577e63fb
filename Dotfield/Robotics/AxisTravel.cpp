/*
 * Keeps a short history of one axis's motions and answers speed and distance bounds from it. Each
 * motion holds a start time, a starting speed bound, an acceleration, a peak and a total reach.
 * moveGiven and stood append motions through push, which folds the two earliest into one once
 * sixteen are kept. speedBoundAt uses the latest motion started by a moment, and farthest sums
 * what each motion can cover over its share of an interval. moveGiven reads speedBoundAt before
 * pushing, so each move starts from the bound the one before leaves.
 */
#include "Dotfield/Robotics/AxisTravel.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace Dotfield {

namespace {

constexpr double infinity = std::numeric_limits<double>::infinity();

double secondsBetween(Clock::TimePoint from, Clock::TimePoint to) {
    return std::chrono::duration<double>(to - from).count();
}

} // namespace

AxisTravel::AxisTravel() {
    // The first motion starts at the earliest time point and stands, with speed 0 and reach 0, so
    // every bound is zero before the first move and speedBoundAt finds a motion for any moment.
    motions_.push_back({Clock::TimePoint::min(), 0.0, infinity, 0.0, 0.0});
}

void AxisTravel::moveGiven(Clock::TimePoint at, double velocity, double acceleration,
                           std::optional<double> length) {
    const double startSpeed = speedBoundAt(at);
    // Only speed is bounded, so the velocity's sign is dropped and a non-finite velocity means no
    // bound; a zero or negative acceleration counts as unknown, so the move is at its peak at
    // once.
    const double v = std::isfinite(velocity) ? std::fabs(velocity) : infinity;
    const double a = acceleration > 0.0 ? acceleration : infinity;
    if (!std::isfinite(startSpeed) || !std::isfinite(v)) {
        // No speed known: no bound either.
        push({at, infinity, infinity, infinity, infinity});
        return;
    }
    double peak = v;
    double reach = infinity;
    if (length && std::isfinite(*length) && std::isfinite(a)) {
        const double distance = std::fabs(*length);
        // For example, a = 1000 µm/s², length 100 µm and s0 = 0 give peak = min(v, sqrt(100000)) ≈
        // 316 µm/s and reach 100 µm; with s0 = 100 µm/s the reach grows by 100²/1000 = 10 µm, the
        // run back.
        peak = std::min(v, std::sqrt(a * distance + startSpeed * startSpeed));
        reach = distance + startSpeed * startSpeed / a;
    }
    push({at, startSpeed, a, peak, reach});
}

void AxisTravel::stood(Clock::TimePoint at) {
    push({at, 0.0, infinity, 0.0, 0.0});
}

void AxisTravel::push(const Motion& motion) {
    if (motions_.size() == kept) {
        // The earliest kept stands for what went before it: what the two
        // earliest allow together, over both their times.
        Motion& earliest = motions_[0];
        const Motion& next = motions_[1];
        // The merged motion keeps the earliest start and takes the highest of both peaks and the
        // next one's start speed, with no ramp and no reach cap, so its bounds only grow over the
        // two it replaces; the vector stays at kept entries.
        earliest.peak = std::max({earliest.peak, next.peak, next.startSpeed});
        earliest.startSpeed = earliest.peak;
        earliest.acceleration = infinity;
        earliest.reach = infinity;
        motions_.erase(motions_.begin() + 1);
    }
    motions_.push_back(motion);
}

double AxisTravel::speedOf(const Motion& motion, double seconds) {
    if (!std::isfinite(motion.acceleration)) {
        return motion.peak;
    }
    // Negative elapsed time counts as zero, and the ramp stops at the peak. For example, s0 0, a
    // 1000 and peak 316 give 200 µm/s after 0.2 s and 316 µm/s from about 0.316 s on.
    const double change = motion.acceleration * std::max(seconds, 0.0);
    return motion.peak >= motion.startSpeed ? std::min(motion.peak, motion.startSpeed + change)
                                            : std::max(motion.peak, motion.startSpeed - change);
}

double AxisTravel::coveredBetween(const Motion& motion, double from, double to) {
    if (!(to > from)) {
        return 0.0;
    }
    if (!std::isfinite(motion.acceleration)) {
        return std::min(motion.peak * (to - from), motion.reach);
    }
    // The ramp from the start speed to the peak (up, or down after a faster
    // move), then the peak.
    const double slope = motion.peak >= motion.startSpeed ? motion.acceleration : -motion.acceleration;
    // rampEnd is how long the ramp lasts. coveredUntil integrates speed from the motion's start:
    // quadratic during the ramp, linear at the peak after it. The difference of two values is then
    // capped by reach.
    const double rampEnd = std::fabs(motion.peak - motion.startSpeed) / motion.acceleration;
    const auto coveredUntil = [&](double t) {
        const double ramp = std::min(std::max(t, 0.0), rampEnd);
        return motion.startSpeed * ramp + 0.5 * slope * ramp * ramp + motion.peak * std::max(t - rampEnd, 0.0);
    };
    return std::min(coveredUntil(to) - coveredUntil(from), motion.reach);
}

double AxisTravel::speedBoundAt(Clock::TimePoint at) const {
    // Motions are in order of their starts, so the first one found from the back is the one
    // running at `at`.
    for (auto motion = motions_.rbegin(); motion != motions_.rend(); ++motion) {
        if (motion->start <= at) {
            if (!std::isfinite(motion->acceleration)) {
                return motion->peak;
            }
            return speedOf(*motion, secondsBetween(motion->start, at));
        }
    }
    return motions_.front().startSpeed;
}

double AxisTravel::farthest(Clock::TimePoint from, Clock::TimePoint to) const {
    if (!(to > from)) {
        return 0.0;
    }
    double total = 0.0;
    for (std::size_t i = 0; i < motions_.size(); ++i) {
        const Motion& motion = motions_[i];
        // Each motion lasts until the next one starts, the latest until the end of time; the
        // interval is clipped to that span, and a motion with no share is skipped.
        const Clock::TimePoint end = i + 1 < motions_.size() ? motions_[i + 1].start : Clock::TimePoint::max();
        const Clock::TimePoint begin = std::max(from, motion.start);
        const Clock::TimePoint finish = std::min(to, end);
        if (!(finish > begin)) {
            continue;
        }
        if (!std::isfinite(motion.acceleration)) {
            // At its peak throughout (the first motion starts at the
            // beginning of time, which no duration reaches).
            total += std::min(motion.peak * secondsBetween(begin, finish), motion.reach);
            continue;
        }
        // Times are passed in seconds after the motion's start, as coveredBetween expects; each
        // motion's share is capped by its own reach on its own.
        total += coveredBetween(motion, secondsBetween(motion.start, begin), secondsBetween(motion.start, finish));
    }
    return total;
}

} // namespace Dotfield
