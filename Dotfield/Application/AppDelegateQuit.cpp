// The quit side of AppDelegate: quitting while the robot moves or a print
// runs asks first, as the print's own questions do, and says in the log what
// it stopped. The stopping itself is the ordered shutdown's (shutDown()), the
// same whichever way the run ends.

#include <string>

#include "Dotfield/Application/AppDelegate.hpp"
#include "Dotfield/Instrument/HelperFunctions/StoppingQuestion.hpp"
#include "Dotfield/Robotics/Robot.hpp"

namespace Dotfield {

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
    const bool agreed =
        askBeforeStopping({.command = "Quit",
                           .work = work,
                           .consequence = "Quitting stops the motion, switches the dispenser off and opens the UV relay.",
                           .stopped = "the motion is stopped, the dispenser switched off and the UV relay opened"});
    // The agreement holds for the quit under way only.
    terminationAgreed_ = agreed && quitsUnderWay_ > 0;
    return agreed;
}

AppDelegate::QuitUnderWay::QuitUnderWay(AppDelegate& delegate) : delegate_(delegate) { ++delegate_.quitsUnderWay_; }

AppDelegate::QuitUnderWay::~QuitUnderWay() {
    if (--delegate_.quitsUnderWay_ == 0) {
        delegate_.terminationAgreed_ = false;
    }
}

} // namespace Dotfield
