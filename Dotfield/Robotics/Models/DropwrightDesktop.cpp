/*
 * Holds the Desktop model's fixed geometry, its micron-to-millimetre conversions, the
 * mutex-guarded fields and the helpers that wrap a Gilson exchange. The travel limits are measured
 * down from a home height that is worked out afresh at each call. Every exchange first goes
 * through link(), which refuses a missing or closed port. sendBuffered turns a CommunicationsError
 * into a RoboticsError logged under the caller's name, while queryImmediate lets communication
 * errors through unchanged. The backlash fields are loaded from the user defaults once, at
 * construction.
 */
#include "Dotfield/Robotics/Models/DropwrightDesktop.hpp"

#include "Dotfield/Robotics/Gilson/GilsonCommands.hpp"
#include "Dotfield/Robotics/PositionerLinkLoss.hpp"
#include "Diagnostics/DiagnosticHooks.hpp"

namespace Dotfield {

namespace {

// The Z travel lies this far (µm) below the home height.
constexpr double zTravel = 53600.0;
// Taken as the X maximum only when the cable setting reads true; the setting is looked up at every
// call.
constexpr double xTravelWithNewCable = 387000.0;
constexpr double xTravel = 306000.0;
constexpr double yTravel = 293000.0;
// One step (µm) serves the fast approach, the slow approach and the retraction alike.
constexpr double surfaceStep = 8.0;

} // namespace

DropwrightDesktop::DropwrightDesktop(ConstructionKey key, std::shared_ptr<UserDefaults> userDefaults,
                                     std::shared_ptr<Clock> clock, std::shared_ptr<Sleeper> sleeper)
    : Robot(key, userDefaults, std::move(clock)), sleeper_(std::move(sleeper)) {
    // A setting that is absent or unreadable starts as a default AxisValues, so construction does
    // not fail on it.
    backlashCorrection_ = userDefaults->axisValues(backlashCorrectionKey, true).value_or(AxisValues{});
    backlashCorrectionForLastMove_ =
        userDefaults->axisValues(backlashCorrectionForLastMoveKey, false).value_or(AxisValues{});
}

// ---- Model constants -----------------------------------------------------------------

double DropwrightDesktop::defaultSafePickupHeight() const {
    return 100000.0;
}

double DropwrightDesktop::homeHeight() const {
    // The stored home position's Z comes first, then the safe pickup height, then the 100000 µm
    // default.
    if (const std::optional<Coordinate> home = homePosition()) {
        return home->z;
    }
    return safePickupHeight().value_or(defaultSafePickupHeight());
}

Robot::Coordinate DropwrightDesktop::minimumMotorPosition() const {
    // With no settings stored, Z runs from 100000 − 53600 = 46400 µm up to 100000 µm.
    return {0.0, 0.0, homeHeight() - zTravel};
}

Robot::Coordinate DropwrightDesktop::maximumMotorPosition() const {
    const bool newCable = userDefaults()->boolForKey(hasNewFirewireCableKey).value_or(false);
    return {newCable ? xTravelWithNewCable : xTravel, yTravel, homeHeight()};
}

double DropwrightDesktop::surfaceApproachStepSize() const {
    return surfaceStep;
}

double DropwrightDesktop::slowSurfaceApproachStepSize() const {
    return surfaceStep;
}

double DropwrightDesktop::surfaceRetractionStepSize() const {
    return surfaceStep;
}

Robot::Coordinate DropwrightDesktop::homeToLimitOffsetInMicrons() const {
    return {0.0, 0.0, safePickupHeight().value_or(defaultSafePickupHeight())};
}

Robot::Coordinate DropwrightDesktop::offsetForA1WellOfPlateNumber(std::uint64_t plateNumber) {
    // Plate 2 puts its A1 well at Y = 2 × 139160 = 278320 µm.
    return {0.0, static_cast<double>(plateNumber) * platePitch, 0.0};
}

double DropwrightDesktop::convertPositionToMotorCoordinateSpaceInX(double position) {
    // Microns to controller millimetres: 139160 µm becomes 139.16.
    return position / 1000.0;
}

double DropwrightDesktop::convertPositionToMotorCoordinateSpaceInY(double position) {
    return position / 1000.0;
}

double DropwrightDesktop::convertPositionToMotorCoordinateSpaceInZ(double position) {
    return position / 1000.0;
}

// ---- Fields ------------------------------------------------------------------------------

AxisValues DropwrightDesktop::currentVelocities() const {
    std::lock_guard lock(fieldsMutex_);
    // The settings are read after the model's own construction, so the copy
    // of the manual velocities is taken when first needed.
    if (!currentVelocities_) {
        // Copied under the lock the first time it is asked for, so later changes to the manual
        // velocities do not reach it.
        currentVelocities_ = manualPositioningVelocities();
    }
    return *currentVelocities_;
}

AxisValues DropwrightDesktop::backlashCorrection() const {
    std::lock_guard lock(fieldsMutex_);
    return backlashCorrection_;
}

void DropwrightDesktop::setBacklashCorrection(const AxisValues& correction) {
    std::lock_guard lock(fieldsMutex_);
    backlashCorrection_ = correction;
}

AxisValues DropwrightDesktop::backlashCorrectionForLastMove() const {
    std::lock_guard lock(fieldsMutex_);
    return backlashCorrectionForLastMove_;
}

void DropwrightDesktop::storeLastMoveCorrection(const AxisValues& record) {
    {
        std::lock_guard lock(fieldsMutex_);
        backlashCorrectionForLastMove_ = record;
    }
    userDefaults()->setAxisValues(record, backlashCorrectionForLastMoveKey, false);
}

// ---- Exchanges -------------------------------------------------------------------------------

RoboticsError DropwrightDesktop::translated(const CommunicationsError& error, const char* function,
                                            const Diagnostics::SourceLocation& location) {
    // The log entry takes the caller's file, line and function name, not this helper's own.
    return Diagnostics::logAndReturnError(
        positionerLinkError(error),
        Diagnostics::SourceLocation::current(location.file_name(), location.line(), function));
}

SerialPort& DropwrightDesktop::link() const {
    const std::shared_ptr<SerialPort> port = serialPort();
    // A port that exists but has been closed counts as no connection, and nothing is sent.
    if (!port || port->isClosed()) {
        throw Diagnostics::logAndReturnError(RoboticsError::notConnected({MotorPosition::allMotors}));
    }
    return *port;
}

void DropwrightDesktop::sendBuffered(std::string_view command, const char* function) {
    SerialPort& port = link();
    try {
        sendGilsonBufferedCommand(command, port);
    } catch (const CommunicationsError& error) {
        // Only CommunicationsError is converted; any other exception passes through unchanged.
        throw translated(error, function);
    }
}

std::string DropwrightDesktop::queryImmediate(std::string_view command) {
    // No conversion here: callers receive the CommunicationsError as it was thrown.
    return sendGilsonImmediateCommand(command, link());
}

} // namespace Dotfield
