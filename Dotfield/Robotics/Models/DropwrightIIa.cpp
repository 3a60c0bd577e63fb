/*
 * Drives the DropwrightIIa and, through modelRow, the model after it, over a serial link to
 * SmartMotor controllers. Model constants come from one row chosen by the object's exact type, and
 * the conversions map positions into motor coordinates using that row's scale factor and the
 * offset to the limit. Every exchange first gets the port through link(), which throws when the
 * port is missing or closed. Each command is framed for one motor by animaticsCommandBytes. The
 * query methods hand their whole attempt, frame included, to repeatedOnceUnlessSilent. The PID
 * gains come from a key table read through the user defaults at construction.
 */
#include "Dotfield/Robotics/Models/DropwrightIIa.hpp"

#include <charconv>
#include <cmath>
#include <limits>
#include <typeinfo>

#include "Dotfield/Instrument/SerialLink/SerialCommunication.hpp"
#include "Dotfield/Instrument/SerialLink/AsciiBytes.hpp"
#include "Dotfield/Robotics/ControllerReplies.hpp"
#include "Dotfield/Robotics/PositionerLinkLoss.hpp"
#include "Dotfield/Robotics/SmartMotor/AnimaticsCommands.hpp"
#include "Diagnostics/DiagnosticHooks.hpp"

namespace Dotfield {

namespace {

// The motors end each reply line with this byte. queryInteger drops the line's last byte before it
// parses the number.
constexpr std::uint8_t carriageReturn = 0x0D;

// The six gains of the motors' PID filters: name, caption, the operator's key
// (one dictionary), the factory key and the built-in values.
const TuningValues::Keys tuningKeys{{
    {"proportionalGain", "Proportional gain:", "userDefinedProportionalGain", false, "proportionalGain",
     {16000, 15000, 14000}},
    {"integralGain", "Integral gain:", "userDefinedIntegralGain", false, "integralGain", {2000, 2000, 5000}},
    {"derivativeGain", "Derivative gain:", "userDefinedDerivativeGain", false, "derivativeGain",
     {15000, 15000, 17000}},
    {"integralLimit", "Integral limit:", "userDefinedIntegralLimit", false, "integralLimit", {5000, 8000, 10000}},
    {"velocityFeedforward", "Velocity feed-forward:", "userDefinedVelocityFeedforward", false,
     "velocityFeedforward", {30000, 35000, 40000}},
    {"accelerationFeedforward", "Acceleration feed-forward:", "userDefinedAccelerationFeedforward", false,
     "accelerationFeedforward", {0, 0, 0}},
}};

} // namespace

// The userDefaults pointer is copied rather than moved into Robot because tuningValues_
// dereferences it next. It must not be null.
DropwrightIIa::DropwrightIIa(ConstructionKey key, std::shared_ptr<UserDefaults> userDefaults,
                             std::shared_ptr<Clock> clock, std::shared_ptr<Sleeper> sleeper)
    : Robot(key, userDefaults, std::move(clock)), sleeper_(std::move(sleeper)),
      tuningValues_(tuningKeys, *userDefaults) {}

// ---- Model constants ---------------------------------------------------------------

const SmartMotorModelRow& DropwrightIIa::modelRow() const {
    // Only an object whose exact type is DropwrightIIa uses its own row; any derived model gets
    // dropwrightIIbRow.
    return typeid(*this) == typeid(DropwrightIIa) ? dropwrightIIaRow : dropwrightIIbRow;
}

double DropwrightIIa::defaultSafePickupHeight() const {
    return modelRow().defaultSafePickupHeight;
}

Robot::Coordinate DropwrightIIa::rangeOfMotion() const {
    return modelRow().rangeOfMotion;
}

Robot::Coordinate DropwrightIIa::maximumMotorPosition() const {
    const SmartMotorModelRow& row = modelRow();
    // This is the range of motion scaled componentwise; for example, a range of 100 with a factor
    // of 2 gives 200.
    return row.rangeOfMotion * row.motorScaleFactor;
}

double DropwrightIIa::motorScaleFactor() const {
    return modelRow().motorScaleFactor;
}

Robot::Coordinate DropwrightIIa::offsetForA1WellOfPlateNumber(std::uint64_t plateNumber) {
    // Plates are stacked along Y only: with a pitch of 3.0, plate 2 has its A1 well at (0, 6, 0),
    // and plate 0 is at the origin.
    return {0.0, static_cast<double>(plateNumber) * modelRow().platePitch, 0.0};
}

// ---- Conversions ------------------------------------------------------------------------

double DropwrightIIa::convertPositionToMotorCoordinateSpaceInX(double position) {
    return (position + offsetFromHomePositionToLimit().x) / motorScaleFactor();
}

double DropwrightIIa::convertPositionToMotorCoordinateSpaceInY(double position) {
    // The Y axis runs opposite to positions, so the result is negated.
    return -((position + offsetFromHomePositionToLimit().y) / motorScaleFactor());
}

double DropwrightIIa::convertPositionToMotorCoordinateSpaceInZ(double position) {
    // Z is counted down from the top of the range; for example, a range z of 50, an offset of 0, a
    // factor of 1 and a position of 10 give 40.
    return rangeOfMotion().z - (position + offsetFromHomePositionToLimit().z) / motorScaleFactor();
}

// ---- Exchanges ------------------------------------------------------------------------------

SerialPort& DropwrightIIa::link() const {
    const std::shared_ptr<SerialPort> port = serialPort();
    if (!port || port->isClosed()) {
        throw Diagnostics::logAndReturnError(RoboticsError::notConnected({MotorPosition::allMotors}));
    }
    return *port;
}

void DropwrightIIa::send(std::string_view command, MotorPosition motor) {
    SerialPort& port = link();
    try {
        exchangeAnimaticsFrame(animaticsCommandBytes(command, motor), port);
    } catch (const CommunicationsError& error) {
        // Any communication failure is rethrown in converted form. The original
        // CommunicationsError does not leave this method.
        throw convertedAnimaticsError(error);
    }
}

void DropwrightIIa::sendValue(std::string_view command, std::int64_t value, MotorPosition motor) {
    // 24 characters exceed the 20 any int64 needs with its sign, so to_chars cannot run out of
    // room; for example, "A" and -500 give "A-500".
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    std::string text(command);
    text.append(digits, result.ptr);
    send(text, motor);
}

std::int64_t DropwrightIIa::queryInteger(std::string_view command, MotorPosition motor) {
    return queryInteger(link(), command, motor);
}

std::int64_t DropwrightIIa::queryInteger(SerialPort& port, std::string_view command, MotorPosition motor) {
    const std::vector<std::uint8_t> frame = animaticsCommandBytes(command, motor);
    const auto attempt = [&] {
        exchangeAnimaticsFrame(frame, port);
        std::vector<std::uint8_t> line;
        try {
            line = readControllerLine(carriageReturn, port);
        } catch (const CommunicationsError& error) {
            // The motor echoed the command: it answers, and a reply that does
            // not come is a disturbed line, asked again, not a lost motor.
            if (!answeredNothing(error)) {
                throw;
            }
            throw Diagnostics::logAndReturnError(CommunicationsError::corruptedResponse({carriageReturn}, {}));
        }
        const std::optional<std::int32_t> value =
            controllerInteger(std::string_view(reinterpret_cast<const char*>(line.data()), line.size() - 1));
        if (!value) {
            // A garbled reply must not read as another number (a stopped
            // axis, a position).
            Diagnostics::printWithContext("Refused a reply that is no integer of the motors");
            throw Diagnostics::logAndReturnError(CommunicationsError::corruptedResponse(asciiBytes("0"), line));
        }
        return static_cast<std::int64_t>(*value);
    };
    return repeatedOnceUnlessSilent(attempt);
}

std::vector<std::uint8_t> DropwrightIIa::queryBytes(std::string_view command, MotorPosition motor,
                                                    std::size_t byteCount) {
    SerialPort& port = link();
    const std::vector<std::uint8_t> frame = animaticsCommandBytes(command, motor);
    const auto attempt = [&] {
        exchangeAnimaticsFrame(frame, port);
        // Each attempt sends the frame again before it reads the fixed-size reply.
        return readWholeReply(byteCount, port);
    };
    return repeatedOnceUnlessSilent(attempt);
}

void DropwrightIIa::pause(double seconds) {
    // The conversion is a duration_cast, so any fraction finer than Clock::Duration is truncated.
    sleeper_->sleep(std::chrono::duration_cast<Clock::Duration>(std::chrono::duration<double>(seconds)));
}

std::vector<std::uint8_t> DropwrightIIa::bytesForInt32(std::int32_t value) const {
    // The bytes go most significant first: 0x01020304 gives 01 02 03 04, and -2 gives FF FF FF FE.
    const auto bits = static_cast<std::uint32_t>(value);
    return {static_cast<std::uint8_t>(bits >> 24), static_cast<std::uint8_t>(bits >> 16),
            static_cast<std::uint8_t>(bits >> 8), static_cast<std::uint8_t>(bits)};
}

} // namespace Dotfield
