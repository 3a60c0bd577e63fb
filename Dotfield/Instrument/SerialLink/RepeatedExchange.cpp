/*
 * Decides whether a failed exchange was silence, meaning a time-out or a wrong count with zero
 * bytes received. If 3 were asked for and 0 received, that is silence; if 2 were received, it is
 * not.
 */
#include "Dotfield/Instrument/SerialLink/RepeatedExchange.hpp"

namespace Dotfield {

bool answeredNothing(const CommunicationsError& error) {
    switch (error.kind()) {
    case CommunicationsError::Kind::readWriteTimeout:
        return true;
    case CommunicationsError::Kind::wrongByteCount:
        return error.receivedByteCount() == 0;
    case CommunicationsError::Kind::corruptedResponse:
    case CommunicationsError::Kind::failedStatusCheck:
        return false;
    }
    return false;
}

} // namespace Dotfield
