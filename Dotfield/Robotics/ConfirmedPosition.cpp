/*
 * Reads the position until two readings in a row agree, either exactly or within per-axis bounds
 * built from an agreed axis status and the reach between the reads. Each read is timed on the link
 * clock. A refused reading or a failed read breaks the pair, so the next reading starts a new
 * comparison. Standing times seen by earlier statuses in this call are kept across attempts. They
 * let an axis that stopped between two reads differ only by what it could travel until it was seen
 * at rest.
 */
#include "Dotfield/Robotics/ConfirmedPosition.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>

#include "Diagnostics/DiagnosticHooks.hpp"
#include "Dotfield/Instrument/Errors/CommunicationsError.hpp"
#include "Dotfield/Robotics/AgreedReading.hpp"
#include "Zovudidova/NumberText.hpp"

namespace Dotfield {

namespace {

using VeltranePatterns::AxisFlags;
using VeltranePatterns::Coordinate;

std::string describe(const Coordinate& position) {
    return "(" + Zovudidova::formatFixed(position.x, 3) + ", " + Zovudidova::formatFixed(position.y, 3) +
           ", " + Zovudidova::formatFixed(position.z, 3) + ")";
}

std::string movingAxes(const AxisFlags& moving) {
    std::string axes = std::string(moving.x ? "x" : "") + (moving.y ? "y" : "") + (moving.z ? "z" : "");
    return axes.empty() ? "none" : axes;
}

// An axis agrees when both readings are the same count, or when they differ
// by no more than its bound; a negative bound: only the same count.
bool agree(const Coordinate& first, const Coordinate& second, const Coordinate& bound) {
    const auto axisAgrees = [](double a, double b, double most) {
        // Equality is checked first, so identical counts agree even under a negative bound. For
        // example, 100.0 and 100.4 agree under a bound of 0.5 and disagree under -1.
        return a == b || (most >= 0.0 && std::fabs(b - a) <= most);
    };
    return axisAgrees(first.x, second.x, bound.x) && axisAgrees(first.y, second.y, bound.y) &&
           axisAgrees(first.z, second.z, bound.z);
}

} // namespace

Coordinate confirmedPosition(const PositionReadChecks& checks, const Clock& linkClock) {
    std::optional<Coordinate> previous;
    Clock::TimePoint previousStart{};
    // When an agreed status of this confirmation first said each axis stands.
    std::array<std::optional<Clock::TimePoint>, 3> seenStanding;
    ReadAttempts attempts;
    for (int left = mostPositionReads; left > 0; --left) {
        // Taken before the read, so the span covers all of it; it becomes previousStart when this
        // reading is kept for the next comparison.
        const Clock::TimePoint start = linkClock.now();
        try {
            const Coordinate reading = checks.read();
            // The span ends with the read: the status asked below is not part of it.
            const Clock::TimePoint end = linkClock.now();
            attempts.answered();
            if (!checks.plausible(reading)) {
                Diagnostics::printWithContext("Refused a position reading no axis can have: " +
                                              describe(reading));
                // The pair is broken: the next reading needs another one after it to be confirmed.
                previous.reset();
                continue;
            }
            if (previous) {
                if (reading == *previous) {
                    return reading;
                }
                const AxisFlags moving = agreedReading(checks.axesMoving, "axis status");
                const Clock::TimePoint statusEnd = linkClock.now();
                if (checks.statusAgreed) {
                    // The hook gets the agreed status with the time its reads ended; the same time
                    // is recorded below as when an axis was seen standing.
                    checks.statusAgreed(moving, statusEnd);
                }
                const Coordinate reach = checks.reach(previousStart, end);
                const bool moves[] = {moving.x, moving.y, moving.z};
                // -1 means only the same count agrees, which is what an axis gets when it stands
                // and was not seen stopping in between. A moving axis gets its reach plus one
                // count: a reach of 30 µm and a count of 0.5 µm allow 30.5 µm.
                double bound[3] = {-1.0, -1.0, -1.0};
                for (std::size_t axis = 0; axis < 3; ++axis) {
                    const double count = std::fabs(axisOf(checks.oneCount, axis));
                    const std::optional<Clock::TimePoint> stood = seenStanding[axis];
                    if (moves[axis]) {
                        bound[axis] = axisOf(reach, axis) + count;
                    } else if (stood && *stood > previousStart && *stood <= start) {
                        // Seen standing after the first read began and before
                        // this one: it stopped in between, and this reading is
                        // of the axis at rest.
                        bound[axis] = axisOf(checks.reach(previousStart, *stood), axis) + count;
                    }
                    // Only the first standing status is kept, and it is recorded after this pair's
                    // bounds are set, so it can only widen a later comparison whose first read
                    // began before it.
                    if (!moves[axis] && !stood) {
                        seenStanding[axis] = statusEnd;
                    }
                }
                const Coordinate most{bound[0], bound[1], bound[2]};
                if (agree(*previous, reading, most)) {
                    return reading;
                }
                Diagnostics::printWithContext("Position readings that disagree: " + describe(*previous) +
                                              " and " + describe(reading) + ", axes moving " +
                                              movingAxes(moving) + ", reach " + describe(reach));
            }
            // A first or disagreeing reading becomes the one the next reading is compared with.
            previous = reading;
            previousStart = start;
        } catch (const CommunicationsError& error) {
            attempts.failed(error);
            // The failure is recorded, and the pair is broken as for a refused reading.
            previous.reset();
        }
    }
    // All mostPositionReads reads ran without agreement; giveUp ends the confirmation from what
    // answered and failed recorded.
    attempts.giveUp();
}

} // namespace Dotfield
