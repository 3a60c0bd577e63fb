#include "Dotfield/Instrument/Electronics/ElectronicsExchange.hpp"

#include <algorithm>
#include <optional>
#include <string>

#include "Diagnostics/DiagnosticHooks.hpp"
#include "Dotfield/Instrument/Errors/CommunicationsError.hpp"
#include "Dotfield/Instrument/SerialLink/SerialCommunication.hpp"

namespace Dotfield {

void writeElectronicsCommand(const std::vector<std::uint8_t>& command, SerialPort& serialPort) {
    genericSerialCommunication(command, command.size(), serialPort, AD_Write);
}

std::vector<std::uint8_t> readElectronicsReply(std::size_t byteCount, SerialPort& serialPort) {
    return readReplyOnQuietLine(byteCount, serialPort);
}

std::vector<std::uint8_t> readElectronicsStream(std::size_t byteCount, SerialPort& serialPort) {
    return genericSerialCommunication(std::nullopt, byteCount, serialPort, AD_Read);
}

void requireQuietLineAfterStream(std::size_t streamBytes, SerialPort& serialPort) {
    if (lineWentQuiet(serialPort)) {
        return;
    }
    const std::size_t behind = settleLineAfterRefusedReply(serialPort).size();
    Diagnostics::printWithContext("Bytes from failed read: " + std::to_string(behind) +
                                  " bytes behind a stream of " + std::to_string(streamBytes));
    throw Diagnostics::logAndReturnError(
        CommunicationsError::wrongByteCount(streamBytes, streamBytes + behind));
}

void sendElectronicsCommandCheckingReply(const std::vector<std::uint8_t>& command, std::uint8_t expectedReply,
                                         SerialPort& serialPort) {
    writeElectronicsCommand(command, serialPort);
    // The acknowledgement is the command's only reply, so a byte behind it
    // changes nothing it says: it is not waited for, and the next command's
    // write drops it. A noise byte read in the acknowledgement's place
    // differs from it, or is the acknowledgement itself.
    const std::vector<std::uint8_t> reply = readElectronicsStream(1, serialPort);
    if (reply.front() != expectedReply) {
        // Noise read in the echo's place: the echo itself may still be on
        // its way, and must not answer the next command.
        settleLineAfterRefusedReply(serialPort);
        throw Diagnostics::logAndReturnError(CommunicationsError::corruptedResponse({expectedReply}, reply));
    }
}

void drainElectronicsReply(std::size_t byteCount, SerialPort& serialPort) {
    std::size_t remaining = byteCount;
    try {
        while (remaining > 0) {
            waitForBufferedBytesOnSerialPort(1, serialPort);
            const std::size_t waiting = bytesAvailableOnSerialPort(serialPort);
            const std::size_t count = std::min(waiting, remaining);
            readElectronicsStream(count, serialPort);
            remaining -= count;
        }
    } catch (const CommunicationsError&) {
        Diagnostics::printWithContext("The line went quiet before the rest of the reply arrived");
    }
}

} // namespace Dotfield
