/*
 * Asks the operator to confirm stopping running work through an error alert whose default button
 * is the command, and logs the stop only when it is confirmed.
 */
#include "Dotfield/Instrument/HelperFunctions/StoppingQuestion.hpp"

#include "Dotfield/Instrument/HelperFunctions/PresentError.hpp"
#include "Dotfield/Platform/Log.hpp"

namespace Dotfield {

bool askBeforeStopping(const StoppingQuestion& question) {
    const std::string asked = question.command + " while " + question.work;
    const ErrorAlertContent alert{question.command, "Cancel", asked + "?", question.consequence};
    // Only the default action sets this flag, because Cancel is given no action. A dismissed alert
    // therefore returns false and writes nothing to the log.
    bool agreed = false;
    presentError({.content = alert, .defaultAction = [&agreed] { agreed = true; }, .alternateAction = {}});
    if (agreed) {
        writeLogLine(asked + ": " + question.stopped);
    }
    return agreed;
}

} // namespace Dotfield
