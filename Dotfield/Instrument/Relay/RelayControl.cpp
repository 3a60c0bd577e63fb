/*
 * Sends the relay box its three-byte frames (the start byte, the channel, then a state or the
 * query command) and reads the state back to confirm a switch. Reading retries once through
 * repeatedOnceUnlessSilent and passes CommunicationsError on. Switching turns any
 * CommunicationsError into a RelayError kind.
 */
#include "Dotfield/Instrument/Relay/RelayControl.hpp"

#include <cstdint>
#include <optional>
#include <vector>

#include "Diagnostics/DiagnosticHooks.hpp"
#include "Dotfield/Instrument/Errors/CommunicationsError.hpp"
#include "Dotfield/Instrument/Errors/RelayError.hpp"
#include "Dotfield/Instrument/SerialLink/RepeatedExchange.hpp"
#include "Dotfield/Instrument/SerialLink/SerialCommunication.hpp"

namespace Dotfield {

namespace {

using Diagnostics::logAndReturnError;

constexpr std::uint8_t frameStart = 0xFF;
constexpr std::uint8_t relayChannel = 0x01;
constexpr std::uint8_t queryCommand = 0x03;
// A state reply is the start byte, the channel and the state byte.
constexpr std::size_t stateReplyLength = 3;

// A missing port is reported as disconnected electronics before anything is written.
SerialPort& requirePort(const std::shared_ptr<SerialPort>& serialPort) {
    if (!serialPort) {
        throw logAndReturnError(RelayError(RelayErrorKind::electronicsDisconnected));
    }
    return *serialPort;
}

// Driver failures and time-outs count as a lost box. A wrong count, a corrupted reply or any other
// kind counts as noise, through the fall to the last return.
RelayError relayErrorFor(const CommunicationsError& error) {
    switch (error.kind()) {
    case CommunicationsError::Kind::failedStatusCheck:
    case CommunicationsError::Kind::readWriteTimeout:
        return RelayError(RelayErrorKind::electronicsDisconnected);
    case CommunicationsError::Kind::wrongByteCount:
    case CommunicationsError::Kind::corruptedResponse:
        break;
    }
    return RelayError(RelayErrorKind::unrecoverableCommunicationNoise);
}

} // namespace

namespace {

// A state reply is the box's own frame: the start byte and the relay's
// channel, then the state.
bool isStateFrame(const std::vector<std::uint8_t>& reply) {
    // The reply always has stateReplyLength bytes, because genericSerialCommunication returns only
    // when the full count was read.
    return reply[0] == frameStart && reply[1] == relayChannel;
}

bool askRelayState(SerialPort& port) {
    const std::vector<std::uint8_t> query{frameStart, relayChannel, queryCommand};
    // The write drops whatever waited on the line, so only this query's own
    // whole reply can tell the state.
    genericSerialCommunication(query, query.size(), port, AD_Write);
    const std::vector<std::uint8_t> reply = readCheckedReply(stateReplyLength, isStateFrame, port);
    // The state byte is compared with RelayState's own values. Any other byte throws
    // corruptedResponse, which is not silence, so readExternalRelayStatus asks the box once more.
    switch (reply[2]) {
    case static_cast<std::uint8_t>(RelayState::open):
        return false;
    case static_cast<std::uint8_t>(RelayState::closed):
        return true;
    default:
        throw logAndReturnError(CommunicationsError::corruptedResponse({reply[0]}, {reply[2]}));
    }
}

} // namespace

bool readExternalRelayStatus(const std::shared_ptr<SerialPort>& serialPort) {
    SerialPort& port = requirePort(serialPort);
    // A reply that does not check was line noise: dropped, and the box asked once more.
    return repeatedOnceUnlessSilent([&] { return askRelayState(port); });
}

void switchExternalRelay(RelayState state, const std::shared_ptr<SerialPort>& serialPort) {
    SerialPort& port = requirePort(serialPort);
    const std::vector<std::uint8_t> command{frameStart, relayChannel, static_cast<std::uint8_t>(state)};
    // The inner try resends a failed switch command once. A second failure goes to the outer
    // catch.
    try {
        try {
            genericSerialCommunication(command, command.size(), port, AD_Write);
        } catch (const CommunicationsError&) {
            genericSerialCommunication(command, command.size(), port, AD_Write);
        }
        // The box is asked what it did. For example, asking for closed and being told open gives
        // closed false against true, so relayDidNotSwitch is thrown.
        const bool closed = readExternalRelayStatus(serialPort);
        if (closed != (state == RelayState::closed)) {
            throw logAndReturnError(RelayError(RelayErrorKind::relayDidNotSwitch));
        }
    } catch (const CommunicationsError& error) {
        // Errors from the write or the read-back both reach the caller as a RelayError.
        throw logAndReturnError(relayErrorFor(error));
    }
}

} // namespace Dotfield
