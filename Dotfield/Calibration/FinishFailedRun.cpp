#include "Dotfield/Calibration/FinishFailedRun.hpp"

#include "Dotfield/Instrument/Errors/ElectronicsError.hpp"
#include "Dotfield/Instrument/Errors/RoboticsError.hpp"
#include "Dotfield/Robotics/Robot.hpp"

namespace Dotfield {

namespace {

// A move stopped by the robot's abort flag.
bool isMoveAborted(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const RoboticsError& roboticsError) {
        return roboticsError.kind() == RoboticsError::Kind::abortedDuringMove;
    } catch (...) {
        return false;
    }
}

} // namespace

std::exception_ptr finishFailedRun(std::exception_ptr error, Robot& robot, std::atomic<bool>& stopRequested,
                                   const VeltranePatterns::Coordinate& start) {
    // A stop may also halt the move under way (a long descent), which then
    // ends as an aborted move rather than at the next check of the request.
    if (!isAbortedByUser(error) && !(stopRequested.load() && isMoveAborted(error))) {
        return error;
    }
    stopRequested.store(false);
    // An abort sent with the stop that no move has taken must not stop the way back.
    robot.setMovementAborted(false);
    try {
        robot.moveToPosition(start, start.z);
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

} // namespace Dotfield
