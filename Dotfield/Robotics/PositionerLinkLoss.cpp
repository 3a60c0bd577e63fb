/*
 * Maps failed serial exchanges to the errors the positioner models report, and decides from a
 * captured exception whether an operation ended because the link was lost rather than because a
 * line was garbled.
 */
#include "Dotfield/Robotics/PositionerLinkLoss.hpp"

#include "Dotfield/Instrument/Errors/RoboticsError.hpp"

namespace Dotfield {

RoboticsError positionerLinkError(const CommunicationsError& error) {
    if (answeredNothing(error)) {
        return RoboticsError::notConnected({MotorPosition::allMotors});
    }
    return RoboticsError(error);
}

bool isPositionerLinkLost(const std::exception_ptr& error) {
    if (!error) {
        return false;
    }
    try {
        // The exception is rethrown so that its type and kind can be examined.
        std::rethrow_exception(error);
    } catch (const CommunicationsError& communicationsError) {
        return answeredNothing(communicationsError) ||
               communicationsError.kind() == CommunicationsError::Kind::failedStatusCheck;
    } catch (const RoboticsError& roboticsError) {
        // notConnected is what positionerLinkError makes of an exchange that got no answer.
        return roboticsError.kind() == RoboticsError::Kind::notConnected;
    } catch (...) {
        return false;
    }
}

} // namespace Dotfield
