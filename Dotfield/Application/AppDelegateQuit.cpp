// The quit side of AppDelegate: quitting while the robot moves or a print
// runs asks first, as the print's own questions do, and says in the log what
// it stopped. The stopping itself is the ordered shutdown's (shutDown()), the
// same whichever way the run ends.

#include <string>

#include "Dotfield/Application/AppDelegate.hpp"
#include "Dotfield/Instrument/HelperFunctions/PresentError.hpp"
#include "Dotfield/Platform/Log.hpp"
#include "Dotfield/Robotics/Robot.hpp"

namespace Dotfield {

namespace {

// The question: quitting is the risky answer, so Enter keeps the program running.
ErrorAlertContent quitWhileBusyAlert(const std::string& work) {
    ErrorAlertContent alert{"Quit", "Cancel", "Quit while " + work + "?",
                            "Quitting stops the motion, switches the dispenser off and opens the UV relay."};
    alert.enterChoosesAlternate = true;
    return alert;
}

} // namespace

bool AppDelegate::shouldTerminate() {
    if (terminationAgreed_) {
        return true;
    }
    const auto printing = windows_->hooks().anyDocumentPrinting;
    const auto robot = this->robot();
    std::string work;
    if (printing && printing()) {
        work = "a print is running";
    } else if (robot && robot->operationsUnderWay()) {
        work = "the robot is moving";
    } else {
        return true;
    }
    presentError({.content = quitWhileBusyAlert(work),
                  .defaultAction = [this] { terminationAgreed_ = true; },
                  .alternateAction = {}});
    if (terminationAgreed_) {
        writeLogLine("Quit while " + work +
                     ": the motion is stopped, the dispenser switched off and the UV relay opened");
    }
    return terminationAgreed_;
}

} // namespace Dotfield
