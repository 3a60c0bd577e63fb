// The quit side of AppDelegate: quitting while the robot moves or a print
// runs or is paused asks first, as the print's own questions do, and says in the log what
// it stopped. The stopping itself is the ordered shutdown's (shutDown()), the
// same whichever way the run ends.

#include <functional>
#include <string>

#include "Dotfield/Application/AppDelegate.hpp"
#include "Dotfield/Instrument/HelperFunctions/StoppingQuestion.hpp"
#include "Dotfield/Robotics/Robot.hpp"

namespace Dotfield {

bool AppDelegate::shouldTerminate() {
    if (terminationAgreed_) {
        return true;
    }
    const auto& hooks = windows_->hooks();
    const auto robot = this->robot();
    const auto holds = [](const std::function<bool()>& state) { return state && state(); };
    StoppingQuestion question{
        .command = "Quit",
        .work = {},
        .consequence = "Quitting stops the motion, switches the dispenser off and opens the UV relay.",
        .stopped = "the motion is stopped, the dispenser switched off and the UV relay opened"};
    if (holds(hooks.anyDocumentPrinting)) {
        question.work = "a print is running";
    } else if (robot && robot->operationsUnderWay()) {
        question.work = "the robot is moving";
    } else if (holds(hooks.anyDocumentPaused)) {
        // A paused print could still resume where it stopped; quitting loses that.
        question.work = "a print is paused";
        question.consequence = "Quitting ends the paused print: it can no longer be resumed.";
        question.stopped = "the paused print is ended";
    } else {
        return true;
    }
    const bool agreed = askBeforeStopping(question);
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
