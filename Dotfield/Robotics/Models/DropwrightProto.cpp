/*
 * Sets up the prototype positioner: its travel and plate constants, the conversions between
 * microns and controller counts, opening the link with controller set-up, and the basic exchanges
 * over the link. The six closed-loop gain triples are read at construction through tuningKeys.
 * Every exchange goes through link(), which throws notConnected when there is no port or the port
 * is closed. send turns a CommunicationsError into a RoboticsError, whereas sendUnconverted lets
 * it through as the serial layer raised it; the homing sequence uses sendUnconverted.
 */
#include "Dotfield/Robotics/Models/DropwrightProto.hpp"

#include "Dotfield/Robotics/Proto/ProtoCommands.hpp"
#include "Dotfield/Platform/Log.hpp"
#include "Dotfield/Robotics/Proto/ProtoControllerSetup.hpp"
#include "Diagnostics/DiagnosticHooks.hpp"

namespace Dotfield {

namespace {

using Proto::micronsPerCountInX;
using Proto::micronsPerCountInY;
using Proto::micronsPerCountInZ;
using Diagnostics::SourceLocation;

// This text is logged together with the description of whichever exception stopped the set-up.
constexpr const char* controllerSetUpFailed = "The positioner's controllers could not be set up";

// Travels in microns. With 0.78125 µm per count, X and Y span 306000 / 0.78125 = 391680 counts; Z
// spans 90000 / 0.15625 = 576000, which matches zTravelInCounts.
constexpr double xyTravel = 306000.0;
constexpr double zTravel = 90000.0;

// The position-mode and cascading gains of the stepper controllers: name,
// caption, the operator's key (one dictionary), the factory key and the
// built-in values.
const TuningValues::Keys tuningKeys{{
    {"proportionalGain", "Proportional gain:", "userDefinedPositionModeProportionalGain", false,
     "positionModeProportionalGain", {300, 400, 80}},
    {"integralGain", "Integral gain:", "userDefinedPositionModeIntegralGain", false, "positionModeIntegralGain",
     {5, 5, 10}},
    {"derivativeGain", "Derivative gain:", "userDefinedPositionModeDerivativeGain", false,
     "positionModeDerivativeGain", {300, 300, 100}},
    {"cascadingProportionalGain", "Proportional gain (cascading):",
     "userDefinedCascadingPositionModeProportionalGain", false, "cascadingPositionModeProportionalGain",
     {0, 200, 0}},
    {"cascadingIntegralGain", "Integral gain (cascading):", "userDefinedCascadingPositionModeIntegralGain", false,
     "cascadingPositionModeIntegralGain", {0, 0, 0}},
    {"cascadingDerivativeGain", "Derivative gain (cascading):", "userDefinedCascadingPositionModeDerivativeGain",
     false, "cascadingPositionModeDerivativeGain", {0, 0, 0}},
}};

} // namespace

// Each tuning triple: the user's tuning, else the factory values, else the defaults.
DropwrightProto::DropwrightProto(ConstructionKey key, std::shared_ptr<UserDefaults> userDefaults,
                                 std::shared_ptr<Clock> clock)
    : Robot(key, userDefaults, std::move(clock)), tuningValues_(tuningKeys, *userDefaults) {}

// ---- Model constants -------------------------------------------------------------------

double DropwrightProto::defaultSafePickupHeight() const {
    return 40000.0;
}

// This gives the travel in counts, whereas maximumMotorPosition gives it in microns.
Robot::Coordinate DropwrightProto::rangeOfMotion() const {
    return {xyTravel / micronsPerCountInX, xyTravel / micronsPerCountInY, zTravel / micronsPerCountInZ};
}

Robot::Coordinate DropwrightProto::maximumMotorPosition() const {
    return {xyTravel, xyTravel, zTravel};
}

double DropwrightProto::motorScaleFactor() const {
    return micronsPerCountInZ;
}

Robot::Coordinate DropwrightProto::offsetForA1WellOfPlateNumber(std::uint64_t plateNumber) {
    // Plates are laid out along Y only, so plate 2 has its A1 well at 2 × 168300 = 336600 µm.
    return {0.0, static_cast<double>(plateNumber) * platePitch, 0.0};
}

// ---- Conversions -------------------------------------------------------------------------

double DropwrightProto::convertPositionToMotorCoordinateSpaceInX(double position) {
    // For example, position 1000 with offset.x 0 gives 1000 / 0.78125 = 1280 counts.
    return (position + offsetFromHomePositionToLimit().x) / micronsPerCountInX;
}

double DropwrightProto::convertPositionToMotorCoordinateSpaceInY(double position) {
    // Y counts run the opposite way, so the same 1000 µm gives −1280.
    return -((position + offsetFromHomePositionToLimit().y) / micronsPerCountInY);
}

double DropwrightProto::convertPositionToMotorCoordinateSpaceInZ(double position) {
    // Z counts fall as the position rises: a position plus offset of 0 gives 576000, and one of
    // 90000 µm gives 0.
    return zTravelInCounts - (position + offsetFromHomePositionToLimit().z) / micronsPerCountInZ;
}

// ---- Link ----------------------------------------------------------------------------------

std::shared_ptr<SerialPort> DropwrightProto::retrieveSerialPort(const SerialPortOpener& openSerialPort) {
    try {
        std::shared_ptr<SerialPort> port = openSerialPort({portName, baudRate, false});
        // The set-up's commands go out on the robot's port.
        setSerialPort(port);
        configureControllers();
        return port;
    } catch (const RoboticsError& error) {
        // Controllers that did not answer keep their notConnected error. Any other RoboticsError,
        // like any other exception, is logged and then reported as failedStatusCheck.
        if (error.kind() == RoboticsError::Kind::notConnected) {
            throw;
        }
        writeLogLine(describeFailure(controllerSetUpFailed, std::current_exception()));
    } catch (...) {
        // Reported as a failed link below; the cause stays in the log.
        writeLogLine(describeFailure(controllerSetUpFailed, std::current_exception()));
    }
    throw Diagnostics::logAndReturnError(
        CommunicationsError::failedStatusCheck(),
        SourceLocation::current(__builtin_FILE(), __builtin_LINE(), "retrieveSerialPort"));
}

void DropwrightProto::disconnectFromSerialPort() {
    // With no port stored, nothing is done.
    if (const std::shared_ptr<SerialPort> port = serialPort()) {
        port->closeSerialPort();
    }
}

void DropwrightProto::configureControllers() {
    Proto::configureControllers(link());
}

// ---- Exchanges -------------------------------------------------------------------------------

SerialPort& DropwrightProto::link() const {
    const std::shared_ptr<SerialPort> port = serialPort();
    // Both a missing port and a closed one count as no link, and the error names every motor.
    if (!port || port->isClosed()) {
        throw Diagnostics::logAndReturnError(RoboticsError::notConnected({MotorPosition::allMotors}));
    }
    // The robot holds the port for as long as it is stored.
    return *port;
}

void DropwrightProto::send(std::string_view command, MotorPosition motor) {
    SerialPort& port = link();
    try {
        // Only CommunicationsError is converted; any other exception passes through unchanged.
        Proto::sendCommand(command, motor, port);
    } catch (const CommunicationsError& error) {
        throw Proto::convertedError(error);
    }
}

void DropwrightProto::sendUnconverted(std::string_view command, MotorPosition motor) {
    Proto::sendCommand(command, motor, link());
}

std::string DropwrightProto::query(std::string_view command, MotorPosition motor) {
    // The parser hands the reply back as received, so callers get the text itself and interpret it
    // on their own.
    return Proto::queriedReply(link(), command, motor, [](const std::string& reply) { return reply; });
}

} // namespace Dotfield
