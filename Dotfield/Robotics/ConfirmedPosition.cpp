#include "Dotfield/Robotics/ConfirmedPosition.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <exception>
#include <optional>
#include <string>

#include "Diagnostics/DiagnosticHooks.hpp"
#include "Dotfield/Instrument/Errors/CommunicationsError.hpp"
#include "Dotfield/Instrument/SerialLink/RepeatedExchange.hpp"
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

Coordinate reachAtSpeeds(const AxisValues& speeds, Clock::Duration elapsed, Clock::Duration allowance) {
    const double seconds = std::chrono::duration<double>(std::max(elapsed, Clock::Duration::zero()) + allowance).count();
    return {std::fabs(speeds.x) * seconds, std::fabs(speeds.y) * seconds, std::fabs(speeds.z) * seconds};
}

Coordinate confirmedPosition(const PositionReadChecks& checks, const Clock& clock) {
    std::optional<Coordinate> previous;
    Clock::TimePoint previousStart{};
    std::exception_ptr lastFailure;
    bool answered = false;
    for (int left = mostPositionReads; left > 0; --left) {
        const Clock::TimePoint start = clock.now();
        try {
            const Coordinate reading = checks.read();
            answered = true;
            if (!checks.plausible(reading)) {
                Diagnostics::printWithContext("Refused a position reading no axis can have: " + describe(reading));
                previous.reset();
                lastFailure = nullptr;
                continue;
            }
            if (previous) {
                if (reading == *previous) {
                    return reading;
                }
                const AxisFlags moving = checks.axesMoving();
                if (agreeInMotion(*previous, reading, moving, checks.reach(clock.now() - previousStart))) {
                    return reading;
                }
                Diagnostics::printWithContext("Position readings that disagree: " + describe(*previous) +
                                              " and " + describe(reading));
            }
            previous = reading;
            previousStart = start;
            lastFailure = nullptr;
        } catch (const CommunicationsError& error) {
            // Nothing at all came back: the controller has stopped answering,
            // unless it answered moments ago (once).
            if (answeredNothing(error)) {
                if (!answered) {
                    throw;
                }
                answered = false;
            } else {
                answered = true;
            }
            previous.reset();
            lastFailure = std::current_exception();
        }
    }
    if (lastFailure) {
        std::rethrow_exception(lastFailure);
    }
    throw Diagnostics::logAndReturnError(CommunicationsError::corruptedResponse({}, {}));
}

} // namespace Dotfield
