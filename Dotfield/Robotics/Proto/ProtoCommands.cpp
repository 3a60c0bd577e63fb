/*
 * Carries out the controller protocol. commandResponse writes a frame, reads the reply either to
 * its CR or as a fixed byte count, checks the echo and decodes the bytes as UTF-8. The parsers
 * then read a value out of that text. In the other direction, micron values are turned into the
 * counts and ramp values of "s", "o" and "b" commands, and each value is refused before it could
 * overflow. Failures are raised as CommunicationsError and turned into RoboticsError by
 * convertedError.
 */
#include "Dotfield/Robotics/Proto/ProtoCommands.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

#include "Dotfield/Instrument/SerialLink/SerialCommunication.hpp"
#include "Dotfield/Instrument/SerialLink/AsciiBytes.hpp"
#include "Dotfield/Robotics/ControllerReplies.hpp"
#include "Diagnostics/DiagnosticHooks.hpp"

namespace Dotfield::Proto {

namespace {

// Characters of the echo in front of a value.
constexpr std::size_t positionEchoLength = 3; // "1ZC"
constexpr std::size_t statusEchoLength = 4;   // "1$: "

// 2^63: the first double beyond the signed 64-bit range.
constexpr double int64Limit = 9223372036854775808.0;

// The ramp value b and the acceleration in counts/s² are related by b = (3000 / (a + 11.7))². This
// holds in both directions, in rampValue and in attainedAcceleration.
constexpr double rampNumerator = 3000.0;
constexpr double rampCountOffset = 11.7;
constexpr double slowestRampValue = 200.0;

// A corruptedResponse with no expected bytes, carrying the bytes of the reply text.
CommunicationsError unreadable(const std::string& reply) {
    return CommunicationsError::corruptedResponse({}, asciiBytes(reply));
}

CommunicationsError tooShort(std::size_t shortest, const std::string& reply) {
    // An empty text is a reply that did not decode: it came, garbled, and
    // must not read as a controller that sent nothing.
    if (reply.empty()) {
        return unreadable(reply);
    }
    return CommunicationsError::wrongByteCount(shortest, reply.size());
}

// Length of the UTF-8 sequence a lead byte starts, 0 for a byte that cannot
// start one.
std::size_t sequenceLength(std::uint8_t lead) {
    // Lead bytes 0xC0, 0xC1 and 0xF5 upward fall through to 0. The first two could only start
    // overlong forms, and the rest lie past the code-point range. Continuation bytes 0x80 to 0xBF
    // cannot lead either.
    if (lead < 0x80) {
        return 1;
    }
    if (lead >= 0xC2 && lead <= 0xDF) {
        return 2;
    }
    if (lead >= 0xE0 && lead <= 0xEF) {
        return 3;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        return 4;
    }
    return 0;
}

bool isWellFormedUTF8(std::span<const std::uint8_t> bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        const std::uint8_t lead = bytes[i];
        const std::size_t length = sequenceLength(lead);
        // A sequence that runs past the end of the bytes is refused. For example, a lone 0xE2 at
        // the end needs three bytes but has one.
        if (length == 0 || i + length > bytes.size()) {
            return false;
        }
        for (std::size_t k = 1; k < length; ++k) {
            // Every byte after the lead must have the form 10xxxxxx.
            if ((bytes[i + k] & 0xC0) != 0x80) {
                return false;
            }
        }
        if (length > 1) {
            const std::uint8_t second = bytes[i + 1];
            // Overlong forms, surrogates and code points past U+10FFFF.
            if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F) ||
                (lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second > 0x8F)) {
                return false;
            }
        }
        i += length;
    }
    return true;
}

RoboticsError refusedValue() {
    return Diagnostics::logAndReturnError(RoboticsError(RoboticsError::Kind::abortedDuringMove));
}

} // namespace

// ---- Status values ------------------------------------------------------------------------

bool statusMeansMoving(std::int32_t status) {
    // Only 160 and 162 count as moving. Every other status, fault statuses included, reads as
    // standing.
    return status == statusMovingToTarget || status == statusRunning;
}

bool statusIsFault(std::int32_t status) {
    return status >= statusLimitSwitch && status <= statusFaultLast;
}

bool statusEndsReferenceRun(std::int32_t status) {
    // This is open-ended, unlike statusIsFault: any status from 164 up ends a reference run.
    return status >= statusLimitSwitch;
}

// ---- Framing and exchanges ----------------------------------------------------------------

char motorCharacter(MotorPosition motor) {
    switch (motor) {
    case MotorPosition::xMotor:
        return '1';
    case MotorPosition::yMotor:
        return '2';
    case MotorPosition::zMotor:
        return '3';
    case MotorPosition::allMotors:
        return '*';
    }
    // Reached only by a motor value outside the four named ones, which is then addressed as all
    // motors.
    return '*';
}

// For example, ("ZC", xMotor) gives '#', '1', 'Z', 'C', CR.
std::vector<std::uint8_t> commandBytes(std::string_view command, MotorPosition motor) {
    std::vector<std::uint8_t> frame{frameStart, static_cast<std::uint8_t>(motorCharacter(motor))};
    const std::vector<std::uint8_t> text = asciiBytes(command);
    frame.insert(frame.end(), text.begin(), text.end());
    frame.push_back(carriageReturn);
    return frame;
}

namespace {

void writeFrame(std::string_view command, MotorPosition motor, SerialPort& serialPort) {
    const std::vector<std::uint8_t> frame = commandBytes(command, motor);
    // The whole frame is written in one call.
    genericSerialCommunication(frame, frame.size(), serialPort, AD_Write);
}

// The reply must repeat the motor character and the command: anything else
// answers another exchange (the rest of a long reply to an earlier one), and
// whatever of this one's own reply follows it is dropped with it.
const std::vector<std::uint8_t>& requireEcho(const std::vector<std::uint8_t>& reply, std::string_view command,
                                             MotorPosition motor, SerialPort& serialPort) {
    std::vector<std::uint8_t> echo{static_cast<std::uint8_t>(motorCharacter(motor))};
    const std::vector<std::uint8_t> text = asciiBytes(command);
    echo.insert(echo.end(), text.begin(), text.end());
    if (reply.size() < echo.size() || !std::equal(echo.begin(), echo.end(), reply.begin())) {
        // The line is settled before the throw, so that the next exchange does not begin on the
        // rest of this reply.
        settleLineAfterRefusedReply(serialPort);
        throw Diagnostics::logAndReturnError(CommunicationsError::corruptedResponse(echo, reply));
    }
    return reply;
}

// The reply line without its CR: ASCII only, nothing behind it
// (readControllerLine).
std::vector<std::uint8_t> replyLine(SerialPort& serialPort) {
    std::vector<std::uint8_t> line = readControllerLine(carriageReturn, serialPort);
    // Drops the CR that ends the line.
    line.pop_back();
    return line;
}

} // namespace

void sendCommand(std::string_view command, MotorPosition motor, SerialPort& serialPort) {
    writeFrame(command, motor, serialPort);
    // The reply is read and its echo checked, then discarded.
    requireEcho(replyLine(serialPort), command, motor, serialPort);
}

std::string commandResponse(std::string_view command, MotorPosition motor, std::size_t byteCount,
                            bool readsUntilCarriageReturn, SerialPort& serialPort) {
    writeFrame(command, motor, serialPort);
    if (readsUntilCarriageReturn) {
        // The echo check works on raw bytes, before decoding. The returned text still begins with
        // the echo that the parsers skip.
        return decodedText(requireEcho(replyLine(serialPort), command, motor, serialPort));
    }
    // Read this way, the reply keeps its trailing CR, which parseStatusReply strips.
    return decodedText(requireEcho(readWholeReply(byteCount, serialPort), command, motor, serialPort));
}

std::string decodedText(std::span<const std::uint8_t> bytes) {
    if (!isWellFormedUTF8(bytes)) {
        // Bytes that are not UTF-8 become the empty text. tooShort then reports that as
        // unreadable, not as silence.
        return {};
    }
    return std::string(bytes.begin(), bytes.end());
}

// ---- Reply parsers ------------------------------------------------------------------------

double parsePositionReply(const std::string& reply) {
    // A position is the clearing parse's 32-bit integer, widened to double.
    return parseClearingPositionReply(reply);
}

std::int32_t parseClearingPositionReply(const std::string& reply) {
    // Just the echo, "1ZC" (three characters), is too short. The parse needs at least four.
    if (reply.size() <= positionEchoLength) {
        throw tooShort(positionEchoLength + 1, reply);
    }
    // For example, "1ZC-2048" leaves "-2048", which gives -2048.
    const std::optional<std::int32_t> value = controllerInteger(std::string_view(reply).substr(positionEchoLength));
    if (!value) {
        throw unreadable(reply);
    }
    return *value;
}

std::int32_t parseStatusReply(const std::string& reply) {
    if (reply.size() <= statusEchoLength) {
        throw tooShort(statusEchoLength + 1, reply);
    }
    // Read whole, the reply still ends in its CR; a short value fills its
    // field with spaces.
    std::string_view rest = std::string_view(reply).substr(statusEchoLength);
    // rest cannot be empty here, because the reply is longer than the echo.
    if (rest.back() == static_cast<char>(carriageReturn)) {
        rest.remove_suffix(1);
    }
    // For example, "1$: 160" followed by CR gives "160 " minus its CR, which is "160". A shorter
    // value padded as "1$: 16 " followed by CR gives "16".
    while (!rest.empty() && rest.back() == ' ') {
        rest.remove_suffix(1);
    }
    const std::optional<std::int32_t> value = controllerInteger(rest);
    if (!value) {
        throw unreadable(reply);
    }
    return *value;
}

bool isReferencedReply(const std::string& reply, MotorPosition motor) {
    // Any other reply means not referenced, including the other motor's echo or a "+0".
    return reply == std::string(1, motorCharacter(motor)) + ":is_referenced+1";
}

// ---- Values -----------------------------------------------------------------------------------

std::int64_t nearestInteger(double value) {
    // std::round takes halves away from zero: 2.5 gives 3 and -2.5 gives -3.
    const double rounded = std::round(value);
    // 2^63 and above would overflow the cast, so it is refused. -2^63 itself is still allowed
    // because it fits exactly.
    if (!std::isfinite(rounded) || rounded < -int64Limit || rounded >= int64Limit) {
        throw refusedValue();
    }
    return static_cast<std::int64_t>(rounded);
}

double micronsPerCountForRate(MotorPosition motor) {
    return motor == MotorPosition::zMotor ? micronsPerCountInZ : micronsPerCountInX;
}

std::string commandWithValue(std::string_view command, std::int64_t value) {
    // 24 characters hold the longest 64-bit value, "-9223372036854775808", which is 20 characters.
    // to_chars writes no terminator, so the text is appended up to result.ptr.
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    std::string text(command);
    text.append(digits, result.ptr);
    return text;
}

namespace {

std::int64_t velocityCounts(double micronsPerSecond, MotorPosition motor) {
    // For example, 1000 µm/s on X is 1000 / 0.78125 = 1280 counts, which sends "o1280".
    return nearestInteger(micronsPerSecond / micronsPerCountForRate(motor));
}

std::int64_t rampValue(double micronsPerSecondSquared, MotorPosition motor) {
    // An acceleration of −11.7 counts/s² divides by zero; that infinity is
    // refused like an acceleration that is not a finite number (an infinite
    // one would otherwise pass as the steepest ramp).
    const double ramp = rampNumerator / (micronsPerSecondSquared / micronsPerCountForRate(motor) + rampCountOffset);
    const double squared = ramp * ramp;
    if (!std::isfinite(micronsPerSecondSquared) || !std::isfinite(squared)) {
        throw refusedValue();
    }
    // For example, 288.3 counts/s² gives 3000 / 300 = 10, squared 100, which is raised to 200. The
    // floor of 200 caps the acceleration a controller is given.
    return nearestInteger(std::max(squared, slowestRampValue));
}

} // namespace

std::string velocityCommand(double micronsPerSecond, MotorPosition motor) {
    return commandWithValue("o", velocityCounts(micronsPerSecond, motor));
}

std::string accelerationCommand(double micronsPerSecondSquared, MotorPosition motor) {
    return commandWithValue("b", rampValue(micronsPerSecondSquared, motor));
}

double attainedVelocity(double micronsPerSecond, MotorPosition motor) {
    // The velocity is rounded to the whole counts that were sent. For example, 1000.3 µm/s is
    // 1280.384 counts, sent as 1280, which runs at 1000 µm/s.
    return static_cast<double>(velocityCounts(micronsPerSecond, motor)) * micronsPerCountForRate(motor);
}

double attainedAcceleration(double micronsPerSecondSquared, MotorPosition motor) {
    const auto ramp = static_cast<double>(rampValue(micronsPerSecondSquared, motor));
    // Inverts the ramp formula on the rounded ramp value. At b = 200 this gives 3000 / 14.142 −
    // 11.7 ≈ 200.4 counts/s², then converted to microns.
    return (rampNumerator / std::sqrt(ramp) - rampCountOffset) * micronsPerCountForRate(motor);
}

// ---- Errors -----------------------------------------------------------------------------------

RoboticsError convertedError(const CommunicationsError& error) {
    // The error is logged here, as positionerLinkError leaves logging to its caller.
    return Diagnostics::logAndReturnError(positionerLinkError(error));
}

} // namespace Dotfield::Proto
