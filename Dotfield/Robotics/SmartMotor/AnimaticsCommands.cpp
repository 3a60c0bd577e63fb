/*
 * Builds the byte frames the motors take and sends them over the shared link. Text commands come
 * from animaticsCommandBytes. Position and time items both go through
 * animaticsCommandWithCarriageReturn, differing only in the kind byte. Every frame that expects an
 * echo goes out through exchangeAnimaticsFrame, which sendAnimaticsCommand and
 * activateStoredProgramOnAnimaticsMotor both use. Failures surface as CommunicationsError until
 * convertedAnimaticsError turns them into the RoboticsError the models report. animaticsInteger
 * guards each number before it is packed into data bytes.
 */
#include "Dotfield/Robotics/SmartMotor/AnimaticsCommands.hpp"

#include <array>
#include <cmath>
#include <limits>

#include "Dotfield/Instrument/SerialLink/SerialCommunication.hpp"
#include "Dotfield/Instrument/SerialLink/AsciiBytes.hpp"
#include "Dotfield/Robotics/PositionerLinkLoss.hpp"
#include "Diagnostics/DiagnosticHooks.hpp"

namespace Dotfield {

namespace {

// Indexed by the MotorPosition's underlying value, so its order follows that enumeration; .at()
// throws std::out_of_range for a value past the fourth entry.
constexpr std::array<std::uint8_t, 4> addressBytes{0x81, 0x82, 0x83, 0x80};
constexpr std::uint8_t space = 0x20;
constexpr std::uint8_t carriageReturn = 0x0D;

} // namespace

std::uint8_t animaticsAddressByte(MotorPosition motor) {
    return addressBytes.at(static_cast<std::size_t>(motor));
}

std::vector<std::uint8_t> animaticsCommandBytes(std::string_view command, MotorPosition motor) {
    std::vector<std::uint8_t> frame{animaticsAddressByte(motor)};
    const std::vector<std::uint8_t> text = asciiBytes(command);
    frame.insert(frame.end(), text.begin(), text.end());
    frame.push_back(space);
    return frame;
}

std::vector<std::uint8_t> animaticsCommandWithCarriageReturn(std::span<const std::uint8_t> data,
                                                             MotorPosition axis, std::uint8_t prefix) {
    // A four-byte data span gives a seven-byte frame: address, kind, the four bytes, then the
    // carriage return.
    std::vector<std::uint8_t> frame{animaticsAddressByte(axis), prefix};
    frame.insert(frame.end(), data.begin(), data.end());
    frame.push_back(carriageReturn);
    return frame;
}

std::vector<std::uint8_t> animaticsPositionFrame(std::span<const std::uint8_t> data, MotorPosition motor) {
    return animaticsCommandWithCarriageReturn(data, motor, animaticsPositionKind);
}

std::vector<std::uint8_t> animaticsTimeFrame(std::span<const std::uint8_t> data, MotorPosition motor) {
    return animaticsCommandWithCarriageReturn(data, motor, animaticsTimeKind);
}

void exchangeAnimaticsFrame(const std::vector<std::uint8_t>& frame, SerialPort& serialPort) {
    // Sending and reading the echo sit in one lambda, so a repeat writes the frame again rather
    // than only reading once more.
    repeatedOnceUnlessSilent([&] {
        sendAnimaticsFrameUnanswered(frame, serialPort);
        readEcho(frame, serialPort);
    });
}

void sendAnimaticsFrameUnanswered(const std::vector<std::uint8_t>& frame, SerialPort& serialPort) {
    genericSerialCommunication(frame, frame.size(), serialPort, AD_Write);
}

RoboticsError convertedAnimaticsError(const CommunicationsError& error) {
    return Diagnostics::logAndReturnError(positionerLinkError(error));
}

void activateStoredProgramOnAnimaticsMotor(MotorPosition motor, SerialPort& serialPort) {
    try {
        // Only a CommunicationsError is converted; any other exception passes through unchanged.
        exchangeAnimaticsFrame(animaticsCommandBytes("RUN", motor), serialPort);
    } catch (const CommunicationsError& error) {
        throw convertedAnimaticsError(error);
    }
}

void sendAnimaticsCommand(std::span<const std::uint8_t> data, bool x, bool y, bool z, SerialPort& serialPort) {
    // With all three chosen, one frame to the allMotors address replaces three separate exchanges.
    if (x && y && z) {
        exchangeAnimaticsFrame(animaticsTimeFrame(data, MotorPosition::allMotors), serialPort);
        return;
    }
    const std::array<std::pair<bool, MotorPosition>, 3> chosen{
        {{x, MotorPosition::xMotor}, {y, MotorPosition::yMotor}, {z, MotorPosition::zMotor}}};
    for (const auto& [selected, motor] : chosen) {
        if (selected) {
            exchangeAnimaticsFrame(animaticsTimeFrame(data, motor), serialPort);
        }
    }
}

std::int32_t animaticsInteger(double value) {
    const double rounded = std::round(value);
    // The check follows rounding: 2147483647.4 rounds to 2147483647 and passes, while 2147483647.6
    // rounds to 2147483648 and is refused.
    if (!std::isfinite(rounded) || rounded < std::numeric_limits<std::int32_t>::min() ||
        rounded > std::numeric_limits<std::int32_t>::max()) {
        throw Diagnostics::logAndReturnError(RoboticsError(RoboticsError::Kind::abortedDuringMove));
    }
    return static_cast<std::int32_t>(rounded);
}

std::int64_t minimumOfOptionals(std::optional<std::int64_t> a, std::optional<std::int64_t> b,
                                std::optional<std::int64_t> c) {
    std::optional<std::int64_t> smallest;
    // For (empty, 5, 3), smallest becomes 5 and then 3. With all three empty the answer is 0, the
    // same as a present 0.
    for (const auto& value : {a, b, c}) {
        if (value && (!smallest || *value < *smallest)) {
            smallest = value;
        }
    }
    return smallest.value_or(0);
}

} // namespace Dotfield
