/*
 * Keeps the failures among repeated reads of one value for agreedReading and readingOrAgreed: a
 * reply clears the kept failure, a silence rethrows unless a reply came just before, and giveUp
 * ends with the last failure.
 */
#include "Dotfield/Robotics/AgreedReading.hpp"

#include <string>

#include "Diagnostics/DiagnosticHooks.hpp"
#include "Dotfield/Instrument/SerialLink/RepeatedExchange.hpp"

namespace Dotfield {

void ReadAttempts::answered() {
    answered_ = true;
    lastFailure_ = nullptr;
}

void ReadAttempts::failed(const CommunicationsError& error) {
    // Nothing at all came back: the controller has stopped answering, unless
    // it answered moments ago (once).
    if (answeredNothing(error)) {
        if (!answered_) {
            // This rethrows the exception being handled, so failed must run inside a catch
            // handler.
            throw;
        }
        // A second silence in a row then finds answered_ false and rethrows.
        answered_ = false;
    } else {
        answered_ = true;
    }
    lastFailure_ = std::current_exception();
}

void ReadAttempts::giveUp() const {
    if (lastFailure_) {
        std::rethrow_exception(lastFailure_);
    }
    throw Diagnostics::logAndReturnError(CommunicationsError::corruptedResponse({}, {}));
}

void logDisagreement(const char* what) {
    Diagnostics::printWithContext(std::string("Readings that never agreed twice in a row: ") + what);
}

} // namespace Dotfield
