#pragma once
// A positioner that sends back nothing at all (not one byte within the link's
// read time-out and its wait for bytes after it) has stopped answering: the
// cable is out, the controller is off or its line is broken. Asking it again,
// or tidying up after the failure with more exchanges, would only wait out the
// same time-outs once more, however many there are; the operation ends at
// once and reconnecting is the recovery. A short, long or garbled answer is a
// disturbed line, not a lost one, and keeps its repeat.

#include <exception>

#include "Diagnostics/DiagnosticHooks.hpp"

#include "Dotfield/Instrument/Errors/CommunicationsError.hpp"
#include "Dotfield/Instrument/Errors/RoboticsError.hpp"
#include "Dotfield/Instrument/SerialLink/RepeatedExchange.hpp"

namespace Dotfield {

// How the models report a failed exchange: one that sent back nothing at all
// (not even an echo), a failed status check or a time-out is notConnected
// {allMotors}, whichever motor was asked; a short, long or garbled reply is
// corruptedCommunications. Not logged: the caller logs under its own name.
RoboticsError positionerLinkError(const CommunicationsError& error);

// A RoboticsError of the kind, logged where the caller stands.
inline RoboticsError loggedRoboticsError(RoboticsError::Kind kind, const Diagnostics::SourceLocation& location =
                                                                       Diagnostics::SourceLocation::current()) {
    return Diagnostics::logAndReturnError(RoboticsError(kind), location);
}

// The error ends an operation because the positioner's link is lost: a
// CommunicationsError that answered nothing or whose driver call failed, or
// RoboticsError.notConnected (what the models make of those). Any other error,
// or none, is not.
bool isPositionerLinkLost(const std::exception_ptr& error);

} // namespace Dotfield
