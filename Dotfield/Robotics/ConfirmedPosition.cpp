#include "Dotfield/Robotics/ConfirmedPosition.hpp"

#include <algorithm>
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
    return "(" + Zovudidova::formatFixed(position.x, 3) + ", " + Zovudidova::formatFixed(position.y, 3) + ", " +
           Zovudidova::formatFixed(position.z, 3) + ")";
}

// Each axis lies within what it may differ by: nothing standing (two
// readings of a standing axis are the same count), its reach and one count
// moving.
bool agree(const Coordinate& first, const Coordinate& second, const AxisFlags& moving, const Coordinate& reach,
           const Coordinate& oneCount) {
    const auto axisAgrees = [](double a, double b, bool moves, double farthest, double count) {
        return a == b || (moves && std::fabs(b - a) <= farthest + std::fabs(count));
    };
    return axisAgrees(first.x, second.x, moving.x, reach.x, oneCount.x) &&
           axisAgrees(first.y, second.y, moving.y, reach.y, oneCount.y) &&
           axisAgrees(first.z, second.z, moving.z, reach.z, oneCount.z);
}

} // namespace

Coordinate confirmedPosition(const PositionReadChecks& checks, const Clock& linkClock) {
    std::optional<Coordinate> previous;
    Clock::TimePoint previousStart{};
    ReadAttempts attempts;
    for (int left = mostPositionReads; left > 0; --left) {
        const Clock::TimePoint start = linkClock.now();
        try {
            const Coordinate reading = checks.read();
            // The span ends with the read: the status asked below is not part of it.
            const Clock::TimePoint end = linkClock.now();
            attempts.answered();
            if (!checks.plausible(reading)) {
                Diagnostics::printWithContext("Refused a position reading no axis can have: " + describe(reading));
                previous.reset();
                continue;
            }
            if (previous) {
                if (reading == *previous) {
                    return reading;
                }
                const AxisFlags moving = agreedReading(checks.axesMoving, "axis status");
                if (checks.statusAgreed) {
                    checks.statusAgreed(moving, linkClock.now());
                }
                if (agree(*previous, reading, moving, checks.reach(previousStart, end), checks.oneCount)) {
                    return reading;
                }
                Diagnostics::printWithContext("Position readings that disagree: " + describe(*previous) +
                                              " and " + describe(reading));
            }
            previous = reading;
            previousStart = start;
        } catch (const CommunicationsError& error) {
            attempts.failed(error);
            previous.reset();
        }
    }
    attempts.giveUp();
}

} // namespace Dotfield
