#include "Dotfield/Robotics/ConfirmedPosition.hpp"

#include <algorithm>
#include <chrono>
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

// Every axis on which the readings differ moves, and by no more than its reach.
bool agreeInMotion(const Coordinate& first, const Coordinate& second, const AxisFlags& moving,
                   const Coordinate& reach) {
    const auto axisAgrees = [](double a, double b, bool moves, double farthest) {
        return a == b || (moves && std::fabs(b - a) <= farthest);
    };
    return axisAgrees(first.x, second.x, moving.x, reach.x) && axisAgrees(first.y, second.y, moving.y, reach.y) &&
           axisAgrees(first.z, second.z, moving.z, reach.z);
}

} // namespace

Coordinate reachAtSpeeds(const AxisValues& speeds, Clock::Duration elapsed, const Coordinate& oneCount) {
    const double seconds = std::chrono::duration<double>(std::max(elapsed, Clock::Duration::zero())).count();
    return {std::fabs(speeds.x) * seconds + std::fabs(oneCount.x),
            std::fabs(speeds.y) * seconds + std::fabs(oneCount.y),
            std::fabs(speeds.z) * seconds + std::fabs(oneCount.z)};
}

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
                const AxisFlags moving = checks.axesMoving();
                if (agreeInMotion(*previous, reading, moving, checks.reach(end - previousStart))) {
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
