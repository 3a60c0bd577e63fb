#include "Dotfield/Robotics/Gilson/GilsonCommands.hpp"

#include "Dotfield/Instrument/SerialLink/RepeatedExchange.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>
#include <vector>

#include "Diagnostics/DiagnosticHooks.hpp"
#include "Diagnostics/ProgramStop.hpp"
#include "Dotfield/Instrument/Errors/CommunicationsError.hpp"
#include "Dotfield/Instrument/SerialLink/AsciiBytes.hpp"
#include "Dotfield/Instrument/SerialLink/RepeatedExchange.hpp"
#include "Dotfield/Instrument/SerialLink/SerialCommunication.hpp"
#include "Dotfield/Robotics/AgreedReading.hpp"
#include "Dotfield/Robotics/PositionerLinkLoss.hpp"
#include "Zovudidova/NumberText.hpp"

namespace Dotfield {

namespace {

using Bytes = std::vector<std::uint8_t>;
using Diagnostics::logAndReturnError;
using Diagnostics::SourceLocation;

constexpr std::uint8_t lastByteFlag = 0x80;
// Velocities below this (µm/s) go out as this.
constexpr double slowestSpeed = 100.0;

void writeBytes(const Bytes& bytes, SerialPort& serialPort) {
    genericSerialCommunication(bytes, bytes.size(), serialPort, AD_Write);
}

// Waits for at least one byte and reads everything buffered.
Bytes readBufferedBytes(SerialPort& serialPort) {
    waitForBufferedBytesOnSerialPort(1, serialPort);
    const std::uint32_t available = bytesAvailableOnSerialPort(serialPort);
    return genericSerialCommunication(std::nullopt, available, serialPort, AD_Read);
}

// The first byte of what the device sent next.
std::uint8_t nextReplyByte(SerialPort& serialPort) {
    const Bytes bytes = readBufferedBytes(serialPort);
    if (bytes.empty()) {
        throw logAndReturnError(CommunicationsError::wrongByteCount(1, 0));
    }
    return bytes.front();
}

// The one byte the device sends for each prompt of an immediate reply. More
// than one at once is a late byte of an earlier reply run together with this
// one: which is which cannot be told.
std::uint8_t promptedReplyByte(SerialPort& serialPort) {
    const Bytes bytes = readBufferedBytes(serialPort);
    if (bytes.size() != 1) {
        settleLineAfterRefusedReply(serialPort);
        throw logAndReturnError(CommunicationsError::wrongByteCount(1, bytes.size()));
    }
    return bytes.front();
}

// The next byte of an immediate reply under way: an acknowledge, and the one
// byte it brings. A byte that waits before the acknowledge is written was
// asked by no prompt: the rest of a long answer to an earlier one, after
// which every byte would answer the prompt before its own. The reply is
// refused then, once the line has settled.
std::uint8_t acknowledgedReplyByte(SerialPort& serialPort) {
    const Bytes early = discardWaitingBytes(serialPort);
    if (!early.empty()) {
        settleLineAfterRefusedReply(serialPort);
        throw logAndReturnError(CommunicationsError::corruptedResponse({gilsonAcknowledgeByte}, early));
    }
    writeBytes({gilsonAcknowledgeByte}, serialPort);
    return promptedReplyByte(serialPort);
}

// After the last byte of an immediate reply nothing more may come; bytes
// already waiting make the reply longer than its prompts asked for.
void requireQuietAfterReply(const Bytes& reply, SerialPort& serialPort) {
    if (bytesAvailableOnSerialPort(serialPort) == 0) {
        return;
    }
    Bytes received = reply;
    const Bytes behind = settleLineAfterRefusedReply(serialPort);
    received.insert(received.end(), behind.begin(), behind.end());
    throw logAndReturnError(CommunicationsError::corruptedResponse({}, received));
}

std::string speedText(double speed) {
    return Zovudidova::formatFixed(std::max(slowestSpeed, speed) / 1000.0, 3);
}

} // namespace

std::optional<double> gilsonMillimetres(std::string_view text) {
    const std::string_view unsignedText = !text.empty() && text.front() == '-' ? text.substr(1) : text;
    const std::size_t point = unsignedText.find('.');
    if (point == std::string_view::npos || point == 0 || unsignedText.size() - point != 4 ||
        (unsignedText.front() == '0' && point > 1)) {
        return std::nullopt;
    }
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    for (std::size_t i = 0; i < unsignedText.size(); ++i) {
        if (i != point && !isDigit(unsignedText[i])) {
            return std::nullopt;
        }
    }
    return Zovudidova::parseDouble(text);
}

double gilsonAttainedSpeed(double speed) {
    return std::round(std::max(slowestSpeed, speed));
}

void selectGilsonDevice(std::uint8_t unitID, SerialPort& serialPort, Sleeper& sleeper) {
    if (unitID >= gilsonSelectBase) {
        Diagnostics::stopProgram("Gilson unit IDs lie below 0x80");
    }
    const Bytes select{static_cast<std::uint8_t>(gilsonSelectBase + unitID)};
    const Bytes deselect{gilsonDeselectByte};

    writeBytes(deselect, serialPort);
    sleeper.sleep(std::chrono::milliseconds(20));
    // The answer is one byte with nothing behind it. A zero goes to the
    // recovery below, which selects once more anyway; any other answer says
    // the controller is selected, and is believed only when a second
    // selection answers the same: a zero changed on the line would leave the
    // controller unselected and the next exchange unanswered.
    const auto selectionAnswer = [&] {
        writeBytes(select, serialPort);
        waitForBufferedBytesOnSerialPort(1, serialPort);
        return readReplyOnQuietLine(1, serialPort).front();
    };
    if (readingOrAgreed(
            selectionAnswer, [](std::uint8_t answer) { return answer == 0; }, "selection answer") != 0) {
        return;
    }

    sleeper.sleep(std::chrono::milliseconds(500));
    writeBytes(deselect, serialPort);
    readBufferedBytes(serialPort);
    writeBytes(deselect, serialPort);
    if (nextReplyByte(serialPort) != 0) {
        return;
    }
    writeBytes(select, serialPort);
    readBufferedBytes(serialPort);
}

void checkForClearedGilsonBuffer(SerialPort& serialPort) {
    const Clock& clock = *serialPort.timing().clock;
    const Clock::TimePoint giveUp =
        clock.now() + std::chrono::duration_cast<Clock::Duration>(
                          std::chrono::duration<double>(gilsonBufferCheckTimeLimit));
    while (true) {
        writeBytes({gilsonBufferCheckByte}, serialPort);
        try {
            const Bytes answer = genericSerialCommunication(std::nullopt, 1, serialPort, AD_Read);
            if (answer.front() < lastByteFlag) {
                return;
            }
        } catch (const CommunicationsError& error) {
            Diagnostics::printWithContext(
                "Couldn't read buffered data",
                SourceLocation::current(__FILE__, __LINE__, "checkForClearedGilsonBuffer"));
            // A controller that answered nothing at all is not asked again.
            if (answeredNothing(error)) {
                throw;
            }
        }
        // A device that stays busy or unreadable would hold the robot for ever.
        if (clock.now() >= giveUp) {
            throw logAndReturnError(CommunicationsError::readWriteTimeout());
        }
    }
}

void sendGilsonBufferedCommand(std::string_view command, SerialPort& serialPort) {
    checkForClearedGilsonBuffer(serialPort);
    Bytes bytes = asciiBytes(command);
    bytes.push_back(gilsonCommandTerminator);
    const auto sendWithEcho = [&] {
        writeBytes(bytes, serialPort);
        readEcho(bytes, serialPort);
    };
    // A controller that sent back nothing at all is not asked again. Once it
    // has answered, silence is no loss: a text sent again without a line
    // feed before it is no buffered command to the controller, which then
    // echoes nothing, and the buffer check and send that follow recover.
    try {
        sendWithEcho();
        return;
    } catch (const CommunicationsError& error) {
        if (answeredNothing(error)) {
            throw;
        }
    }
    try {
        sendWithEcho();
        return;
    } catch (const CommunicationsError& error) {
        if (error.kind() != CommunicationsError::Kind::wrongByteCount) {
            throw;
        }
    }
    checkForClearedGilsonBuffer(serialPort);
    repeatedOnceUnlessSilent(sendWithEcho);
}

std::string sendGilsonImmediateCommand(std::string_view command, SerialPort& serialPort) {
    const Bytes commandBytes = asciiBytes(command);
    writeBytes(commandBytes, serialPort);
    std::uint8_t first = promptedReplyByte(serialPort);
    if (first > lastByteFlag) {
        const auto character = static_cast<char>(first & ~lastByteFlag);
        if (character != '#') {
            requireQuietAfterReply({first}, serialPort);
            return std::string(1, character);
        }
        // Busy: the command was not taken. One more try, at once.
        writeBytes(commandBytes, serialPort);
        first = promptedReplyByte(serialPort);
        if (first > lastByteFlag) {
            // Still busy (or a one-byte reply): the controller answers, so
            // this is no silence.
            throw logAndReturnError(CommunicationsError::corruptedResponse({}, {first}));
        }
    }

    Bytes reply{first};
    while (true) {
        if (reply.size() >= longestGilsonImmediateReply) {
            throw logAndReturnError(CommunicationsError::corruptedResponse({}, reply));
        }
        std::uint8_t next = 0;
        try {
            next = acknowledgedReplyByte(serialPort);
        } catch (const CommunicationsError& error) {
            // The controller answered with the reply's first bytes: nothing
            // after them is a reply whose last byte lost its end flag on the
            // line, not a controller that stopped answering.
            if (answeredNothing(error)) {
                throw logAndReturnError(CommunicationsError::corruptedResponse({}, reply));
            }
            throw;
        }
        if (next > lastByteFlag) {
            reply.push_back(static_cast<std::uint8_t>(next & ~lastByteFlag));
            break;
        }
        reply.push_back(next);
    }
    requireQuietAfterReply(reply, serialPort);
    // The device speaks ASCII: anything else is a garbled reply, not a text.
    if (!isWellFormedUTF8(reply)) {
        throw logAndReturnError(CommunicationsError::corruptedResponse({}, reply));
    }
    return std::string(reply.begin(), reply.end());
}

std::string gilsonMoveZCommand(double z, double speed) {
    return "Z" + Zovudidova::formatFixed(z, 3) + ":" + speedText(speed);
}

std::string gilsonMoveXYCommand(double x, double xSpeed, double y, double ySpeed) {
    return "X" + Zovudidova::formatFixed(x, 3) + ":" + speedText(xSpeed) + "/" +
           Zovudidova::formatFixed(y, 3) + ":" + speedText(ySpeed);
}

} // namespace Dotfield
