/*
 * Suspends the electronics status poll while it exists. On destruction it resumes the poll and
 * switches the robot back to manual positioning speeds, unless endingWith reported a lost
 * positioner link. An error while restoring the speeds is swallowed with a line on standard
 * output, so it cannot replace an exception already leaving the print.
 */
#include "Dotfield/Printing/Engine/PrintClosingSequence.hpp"

#include <iostream>

#include "Dotfield/Platform/RepeatingTimer.hpp"
#include "Dotfield/Robotics/PositionerLinkLoss.hpp"
#include "Dotfield/Robotics/Robot.hpp"
#include "Diagnostics/DiagnosticHooks.hpp"

namespace Dotfield {

PrintClosingSequence::PrintClosingSequence(Robot& robot, RepeatingTimer& statusPoll)
    : robot_(robot), statusPoll_(statusPoll) {
    statusPoll_.suspend();
}

void PrintClosingSequence::endingWith(const std::exception_ptr& error) {
    positionerLost_ = isPositionerLinkLost(error);
}

PrintClosingSequence::~PrintClosingSequence() {
    statusPoll_.resume();
    // The poll is resumed even in this case; only the speed commands are skipped.
    if (positionerLost_) {
        Diagnostics::printWithContext("The positioner stopped answering: the print ends without restoring "
                                      "the manual positioning speeds");
        return;
    }
    try {
        robot_.useManualPositioningMovementParameters();
    } catch (...) {
        std::cout << "ERROR: Throwing away errors during last stage of pattern printing" << std::endl;
    }
}

} // namespace Dotfield
