/*
 * Reads one terminated reply line from the serial port inside onPortQueue, and parses the
 * controllers' strict decimal integers. A line of the wrong shape goes to refuseLine. refuseLine
 * settles the line, adds what that drains to the bytes received, logs them and throws
 * corruptedResponse naming the terminator.
 */
#include "Dotfield/Robotics/ControllerReplies.hpp"

#include <algorithm>
#include <charconv>
#include <string>

#include "Diagnostics/DiagnosticHooks.hpp"
#include "Dotfield/Instrument/Errors/CommunicationsError.hpp"
#include "Dotfield/Instrument/SerialLink/SerialCommunication.hpp"

namespace Dotfield {

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint8_t firstNonASCII = 0x80;

// Bytes are written as decimal numbers, so control and non-ASCII bytes show in the log: {13, 10}
// gives "[13, 10]".
std::string describeBytes(const Bytes& bytes) {
    std::string text = "[";
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        text += (i == 0 ? "" : ", ") + std::to_string(bytes[i]);
    }
    return text + "]";
}

[[noreturn]] void refuseLine(std::uint8_t terminator, Bytes received, SerialPort& serialPort) {
    const Bytes rest = settleLineAfterRefusedReply(serialPort);
    received.insert(received.end(), rest.begin(), rest.end());
    Diagnostics::printWithContext("Bytes from failed read: no reply line of the controller, " +
                                  describeBytes(received));
    throw Diagnostics::logAndReturnError(CommunicationsError::corruptedResponse({terminator}, received));
}

} // namespace

std::vector<std::uint8_t> readControllerLine(std::uint8_t terminator, SerialPort& serialPort) {
    return serialPort.onPortQueue([&] {
        Bytes line;
        while (std::find(line.begin(), line.end(), terminator) == line.end()) {
            // The cap is checked before each wait, so a stream that never sends the terminator is
            // refused once it holds at least longestTerminatedReply bytes.
            if (line.size() >= longestTerminatedReply) {
                refuseLine(terminator, std::move(line), serialPort);
            }
            try {
                waitForBufferedBytesOnSerialPort(1, serialPort);
            } catch (const CommunicationsError&) {
                if (line.empty()) {
                    // With nothing received yet, the wait's own error is rethrown unchanged: the
                    // controller did not answer at all.
                    throw;
                }
                // The controller began a reply: a line that broke off is a
                // disturbed one, not a lost controller.
                refuseLine(terminator, std::move(line), serialPort);
            }
            const Bytes chunk =
                genericSerialCommunication(std::nullopt, bytesAvailableOnSerialPort(serialPort), serialPort, AD_Read);
            line.insert(line.end(), chunk.begin(), chunk.end());
        }
        // Bytes already waiting behind the line are drained and count against it. For example,
        // "12\r5" in one chunk fails endsAtTerminator, and "12\r" followed by waiting bytes fails
        // on behind.
        const Bytes behind = discardWaitingBytes(serialPort);
        const bool endsAtTerminator = line.back() == terminator &&
                                      std::count(line.begin(), line.end(), terminator) == 1;
        const bool ascii =
            std::all_of(line.begin(), line.end(), [](std::uint8_t byte) { return byte < firstNonASCII; });
        if (!endsAtTerminator || !behind.empty() || !ascii) {
            line.insert(line.end(), behind.begin(), behind.end());
            refuseLine(terminator, std::move(line), serialPort);
        }
        return line;
    });
}

std::optional<std::int32_t> controllerInteger(std::string_view text) {
    // The digit rules apply to the text after a leading '-'. from_chars then parses the whole
    // text, sign included, and fails outside 32 bits. "-0" passes; "007", "+5", "-" and
    // "2147483648" give nothing.
    const std::string_view digits = !text.empty() && text.front() == '-' ? text.substr(1) : text;
    if (digits.empty() || (digits.front() == '0' && digits.size() > 1) ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

} // namespace Dotfield
