/*
 * Base class of the robot models. It reads stored settings into fields read through locked and
 * written through store, and gives model constants and stub operations that stop the program
 * unless a model overrides them. It checks travel limits and confirms readings through a
 * ReadingConfirmation, which it tells of every move, unknown-speed motion and standing axis at the
 * link clock's time. Operations run on serialDispatchQueue_. A count kept on the main queue tells
 * movement-completion observers when the robot turns busy or free. readSettings must run before
 * any reading confirmation or move note, since only it creates readings_.
 */
#include "Dotfield/Robotics/Robot.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "Diagnostics/ProgramStop.hpp"
#include "Dotfield/Instrument/SerialLink/SerialPort.hpp"
#include "Dotfield/Platform/Log.hpp"
#include "Dotfield/Platform/MainQueue.hpp"
#include "Dotfield/Robotics/ReadingConfirmation.hpp"

namespace Dotfield {

namespace {

using Diagnostics::stopProgram;
using VeltranePatterns::Coordinate;

// Keys of the stored settings that readSettings reads.
const std::string shouldSlowSurfaceApproachKey = "shouldSlowSurfaceApproach";
const std::string shouldResetSavedHeightsKey = "shouldResetSavedPositionHeightsOnNewDispenserConnection";
const std::string activeSurfaceCorrectionKey = "isActiveCorrectionForSurfaceHeightEnabled";
const std::string offsetToLimitInXKey = "offsetFromHomePositionToLimitInX";
const std::string offsetToLimitInYKey = "offsetFromHomePositionToLimitInY";
const std::string offsetToLimitInZKey = "offsetFromHomePositionToLimitInZ";
const std::string storedHomeLocationKey = "storedHomeLocation";
const std::string patternPickupDistanceKey = "patternPickupDistance";
const std::string manualVelocityKey = "manualMovementVelocity";
const std::string manualAccelerationKey = "manualMovementAcceleration";
const std::string automatedVelocityKey = "automatedMovementVelocity";
const std::string automatedAccelerationKey = "automatedMovementAcceleration";
const std::string safePickupHeightKey = "safePickupHeight";

constexpr double defaultPatternPickupDistance = 200.0;
// The stored safe height's stand-in when none is stored; the model's default
// raises it where that is higher.
constexpr double defaultStoredSafePickupHeight = 60000.0;
// Also the fallback for the manual accelerations, so a missing manual acceleration triple becomes
// 100000 on each axis.
constexpr AxisValues defaultManualSpeeds{100000.0, 100000.0, 100000.0};
constexpr AxisValues defaultPatternPrintingVelocities{1000.0, 1000.0, 10000.0};
constexpr AxisValues defaultPatternPrintingAccelerations{100000.0, 100000.0, 100000.0};

// Stored numbers that are not finite (a damaged settings file) count as missing,
// so the robot starts from its defaults instead of travelling to NaN.
std::optional<double> storedDouble(const UserDefaults& defaults, const std::string& key) {
    const std::optional<double> value = defaults.doubleForKey(key);
    return value && std::isfinite(*value) ? value : std::nullopt;
}

// A pickup distance below zero, which the preferences never store, counts as
// missing too: it would lower the dispenser into the surface before every
// change of solution.
std::optional<double> storedPickupDistance(const UserDefaults& defaults) {
    // Example: a stored -10 gives nullopt, so readSettings uses 200.
    const std::optional<double> value = storedDouble(defaults, patternPickupDistanceKey);
    return value && *value >= 0.0 ? value : std::nullopt;
}

// A speed triple counts as missing unless every speed is finite and above
// zero, as the preferences store them: a speed of zero would leave a move
// that never ends, a negative one would reach the controllers as it is.
AxisValues storedSpeeds(const UserDefaults& defaults, const std::string& key, const AxisValues& fallback) {
    const std::optional<AxisValues> values = defaults.axisValues(key, true);
    const auto usable = [](double speed) { return std::isfinite(speed) && speed > 0.0; };
    // One bad speed discards the whole triple. Example: {100, 0, 100} returns the fallback on all
    // three axes, not only on y.
    if (!values || !usable(values->x) || !usable(values->y) || !usable(values->z)) {
        return fallback;
    }
    return *values;
}

std::optional<Coordinate> storedCoordinate(const UserDefaults& defaults, const std::string& key) {
    const std::optional<Coordinate> value = defaults.coordinate(key);
    // A stored home location failing isFinite reads as no home position.
    return value && isFinite(*value) ? value : std::nullopt;
}

// Every failure line carries the same prefix, followed by the error's text.
void logOperationFailure(const char* what) {
    writeLogLine(std::string("A robot operation ended with an uncaught error: ") + what);
}

} // namespace

// readings_ stays empty here; readSettings fills it.
Robot::Robot(ConstructionKey, std::shared_ptr<UserDefaults> userDefaults, std::shared_ptr<Clock> clock)
    : userDefaults_(std::move(userDefaults)), clock_(std::move(clock)) {}

Robot::~Robot() = default;

void Robot::readSettings() {
    const UserDefaults& defaults = *userDefaults_;
    // Missing flags read as false and missing offsets as 0.
    const bool slowApproach = defaults.boolForKey(shouldSlowSurfaceApproachKey).value_or(false);
    const bool resetHeights = defaults.boolForKey(shouldResetSavedHeightsKey).value_or(false);
    const bool activeCorrection = defaults.boolForKey(activeSurfaceCorrectionKey).value_or(false);
    const Coordinate offset(storedDouble(defaults, offsetToLimitInXKey).value_or(0.0),
                            storedDouble(defaults, offsetToLimitInYKey).value_or(0.0),
                            storedDouble(defaults, offsetToLimitInZKey).value_or(0.0));
    const std::optional<Coordinate> home = storedCoordinate(defaults, storedHomeLocationKey);
    const double pickupDistance = storedPickupDistance(defaults).value_or(defaultPatternPickupDistance);
    const AxisValues manualVelocities = storedSpeeds(defaults, manualVelocityKey, defaultManualSpeeds);
    const AxisValues manualAccelerations = storedSpeeds(defaults, manualAccelerationKey, defaultManualSpeeds);
    const AxisValues printingVelocities =
        storedSpeeds(defaults, automatedVelocityKey, defaultPatternPrintingVelocities);
    const AxisValues printingAccelerations =
        storedSpeeds(defaults, automatedAccelerationKey, defaultPatternPrintingAccelerations);
    const double storedSafeHeight =
        storedDouble(defaults, safePickupHeightKey).value_or(defaultStoredSafePickupHeight);

    // The model's default is a floor: a lower stored height is raised to it.
    // Nothing is written back.
    const double modelSafeHeight = defaultSafePickupHeight();
    // Example: a stored 15000 under a model default of 20000 gives 20000; with nothing stored,
    // 60000 stays 60000.
    const double safeHeight = storedSafeHeight <= modelSafeHeight ? modelSafeHeight : storedSafeHeight;

    // Set before mutex_ is taken, unlike the fields below.
    offsetFromHomePositionToLimit_ = offset;
    std::lock_guard lock(mutex_);
    shouldUseSlowApproachDuringSurfaceFinding_ = slowApproach;
    shouldResetSavedHeightsOnDispenserDisconnection_ = resetHeights;
    shouldFindSurfaceAtStartOfEachPatternItem_ = activeCorrection;
    homePosition_ = home;
    patternPickupDistance_ = pickupDistance;
    manualPositioningVelocities_ = manualVelocities;
    manualPositioningAccelerations_ = manualAccelerations;
    patternPrintingVelocities_ = printingVelocities;
    patternPrintingAccelerations_ = printingAccelerations;
    safePickupHeight_ = safeHeight;
    const SpeedLimits physical = physicalLimits();
    const AxisValues fastest = physical.maximumVelocity;
    const AxisValues steepest = physical.maximumAcceleration;
    // A new ReadingConfirmation on every call, so the remembered confirmed position and each
    // axis's travel start over, bounded by the model's physical limits.
    readings_ = std::make_unique<ReadingConfirmation>(Coordinate{fastest.x, fastest.y, fastest.z},
                                                      Coordinate{steepest.x, steepest.y, steepest.z});
}

// ---- Model constants -------------------------------------------------------------

double Robot::defaultSafePickupHeight() const {
    // Base-model constants; each model overrides the ones that differ for it.
    return 20000.0;
}

Coordinate Robot::rangeOfMotion() const {
    return Coordinate::zero;
}

Coordinate Robot::minimumMotorPosition() const {
    return Coordinate::zero;
}

Coordinate Robot::maximumMotorPosition() const {
    return Coordinate::zero;
}

double Robot::surfaceApproachStepSize() const {
    return 10.0;
}

double Robot::slowSurfaceApproachStepSize() const {
    return 5.0;
}

double Robot::surfaceRetractionStepSize() const {
    return 5.0;
}

double Robot::motorScaleFactor() const {
    return 1.0;
}

Coordinate Robot::homeToLimitOffsetInMicrons() const {
    const Coordinate& offset = offsetFromHomePositionToLimit_;
    // Example: in the base model, range and scale give z = 1 × 0 - offset.z, so the result is the
    // offset negated on all three axes.
    return {-offset.x, -offset.y, motorScaleFactor() * rangeOfMotion().z - offset.z};
}

// ---- Operations every model supplies --------------------------------------------------

std::shared_ptr<SerialPort> Robot::retrieveSerialPort(const SerialPortOpener&) {
    // The operations from here to offsetForA1WellOfPlateNumber, apart from pollAxesMoving and the
    // two attained values, stop the program unless a model overrides them.
    stopProgram("retrieveSerialPort needs to be overridden");
}

void Robot::disconnectFromSerialPort() {
    stopProgram("disconnectFromSerialPort needs to be overridden");
}

void Robot::moveMotor(MotorPosition, double) {
    stopProgram("moveXMotorToPosition needs to be overridden");
}

void Robot::moveXandYMotorsToPosition(double, double) {
    stopProgram("moveXandYMotorsToPosition needs to be overridden");
}

void Robot::haltMovement() {
    stopProgram("haltMovement not implemented");
}

Coordinate Robot::readCurrentPosition() {
    stopProgram("readCurrentPosition needs to be overridden");
}

Robot::AxisFlags Robot::checkIfAxesAreMoving(bool, bool, bool, bool) {
    stopProgram("checkIfAxesAreMoving needs to be overridden");
}

void Robot::clearPositionerErrorForMotor(MotorPosition) {
    stopProgram("clearPositionerErrorForMotor needs to be overridden");
}

Robot::AxisFlags Robot::pollAxesMoving(bool x, bool y, bool z, bool isHoming) {
    // By default a poll is the plain status check with the same arguments.
    return checkIfAxesAreMoving(x, y, z, isHoming);
}

bool Robot::needsToHome() {
    stopProgram("needsToHome needs to be overridden");
}

Coordinate Robot::home() {
    stopProgram("home needs to be overridden");
}

void Robot::setVelocity(double, MotorPosition) {
    stopProgram("setVelocity needs to be overridden");
}

void Robot::setAcceleration(double, MotorPosition) {
    stopProgram("setAcceleration needs to be overridden");
}

double Robot::attainedVelocity(double velocity, MotorPosition) const {
    // By default the controller is taken to reach exactly the velocity and acceleration asked for.
    return velocity;
}

double Robot::attainedAcceleration(double acceleration, MotorPosition) const {
    return acceleration;
}

void Robot::updateMotorTuningParameters() {
    stopProgram("updateMotorTuningParameters needs to be overridden");
}

double Robot::convertPositionToMotorCoordinateSpaceInX(double) {
    stopProgram("convertPositionToMotorCoordinateSpaceInX needs to be overridden");
}

double Robot::convertPositionToMotorCoordinateSpaceInY(double) {
    stopProgram("convertPositionToMotorCoordinateSpaceInY needs to be overridden");
}

double Robot::convertPositionToMotorCoordinateSpaceInZ(double) {
    stopProgram("convertPositionToMotorCoordinateSpaceInZ needs to be overridden");
}

Coordinate Robot::offsetForA1WellOfPlateNumber(std::uint64_t) {
    stopProgram("offsetForA1WellOfPlateNumber not overridden");
}

// ---- Travel limits ----------------------------------------------------------------------

double Robot::clampedDistance(double distance, MotorPosition motor) {
    // The limits are in the reading frame and are converted to motor coordinates through the
    // model's per-axis conversions before clamping.
    const Coordinate minimum = minimumMotorPosition();
    const Coordinate maximum = maximumMotorPosition();
    double first = 0.0;
    double second = 0.0;
    switch (motor) {
    case MotorPosition::xMotor:
        first = convertPositionToMotorCoordinateSpaceInX(minimum.x);
        second = convertPositionToMotorCoordinateSpaceInX(maximum.x);
        break;
    case MotorPosition::yMotor:
        first = convertPositionToMotorCoordinateSpaceInY(minimum.y);
        second = convertPositionToMotorCoordinateSpaceInY(maximum.y);
        break;
    case MotorPosition::zMotor:
        first = convertPositionToMotorCoordinateSpaceInZ(minimum.z);
        second = convertPositionToMotorCoordinateSpaceInZ(maximum.z);
        break;
    case MotorPosition::allMotors:
        stopProgram("Must input a valid motor into the distance clamping calculation");
    }
    // A conversion that reverses the axis hands the bounds over swapped.
    const double lower = std::min(first, second);
    const double upper = std::max(first, second);
    // Example: bounds converted to 100000 and 0 give lower 0 and upper 100000; a distance of
    // 120000 returns 100000 and -5 returns 0. A NaN distance passes through std::min as NaN, and
    // std::max then returns lower.
    return std::max(lower, std::min(distance, upper));
}

bool Robot::isCoordinateWithinLimits(const Coordinate& coordinate) const {
    const Coordinate minimum = minimumMotorPosition();
    const Coordinate maximum = maximumMotorPosition();
    // Both ends count as inside, and the coordinate is compared in the reading frame with no motor
    // conversion.
    return minimum.x <= coordinate.x && minimum.y <= coordinate.y && minimum.z <= coordinate.z &&
           coordinate.x <= maximum.x && coordinate.y <= maximum.y && coordinate.z <= maximum.z;
}

bool Robot::isPlausiblePosition(const Coordinate& reading) const {
    const Coordinate minimum = minimumMotorPosition();
    const Coordinate maximum = maximumMotorPosition();
    const Coordinate offset = offsetFromHomePositionToLimit();
    const auto plausible = [](double value, double low, double high, double shift) {
        // The window spans zero, both limits, and both limits shifted by the home-to-limit offset,
        // widened by positionReadingMargin. Example: low 0, high 100000, shift 2000 gives -2000 -
        // margin to 100000 + margin. A non-finite value always fails.
        const double from = std::min({0.0, low, high, low - shift, high - shift}) - positionReadingMargin;
        const double to = std::max({0.0, low, high, low - shift, high - shift}) + positionReadingMargin;
        return std::isfinite(value) && from <= value && value <= to;
    };
    return plausible(reading.x, minimum.x, maximum.x, offset.x) &&
           plausible(reading.y, minimum.y, maximum.y, offset.y) &&
           plausible(reading.z, minimum.z, maximum.z, offset.z);
}

const Clock& Robot::linkClock() const {
    // The time between the reads is the link's: the time its bytes, and so
    // the controllers' readings, were taken in.
    const std::shared_ptr<SerialPort> port = serialPort();
    // Without a serial port, the robot's own clock stands in.
    return port ? *port->timing().clock : *clock_;
}

Coordinate Robot::positionCount() const {
    stopProgram("positionCount needs to be overridden");
}

Coordinate Robot::confirmedReading(const std::function<Coordinate()>& read,
                                   const std::function<AxisFlags()>& axesMoving) {
    const std::shared_ptr<SerialPort> port = serialPort();
    // ReadingConfirmation adds the reach and standing callbacks itself; the clock is chosen the
    // same way linkClock chooses it.
    return readings_->confirmedPosition(
        {.read = read,
         .axesMoving = axesMoving,
         .oneCount = positionCount(),
         .plausible = [this](const Coordinate& reading) { return isPlausiblePosition(reading); }},
        port ? *port->timing().clock : *clock_);
}

void Robot::noteMoveGiven(MotorPosition motor, double target, double velocity, double acceleration) {
    const Coordinate count = positionCount();
    // Any motor that is neither x nor y takes z's count. ReadingConfirmation stops the program for
    // a value that is not a single axis.
    const double oneCount = motor == MotorPosition::xMotor   ? count.x
                            : motor == MotorPosition::yMotor ? count.y
                                                             : count.z;
    readings_->moveGiven(motor, linkClock().now(), target, velocity, acceleration, oneCount);
}

void Robot::noteMotionOfUnknownSpeed(MotorPosition motor) {
    readings_->motionOfUnknownSpeed(motor, linkClock().now());
}

void Robot::noteStood(const AxisFlags& standing) {
    const Clock::TimePoint at = linkClock().now();
    const bool stands[] = {standing.x, standing.y, standing.z};
    for (std::size_t i = 0; i < 3; ++i) {
        // Here true means the axis stands, the reverse of what axesMoving returns.
        if (stands[i]) {
            readings_->stood(xyzMotors[i], at);
        }
    }
}

Coordinate Robot::limitedToTravel(const Coordinate& target) const {
    const Coordinate minimum = minimumMotorPosition();
    const Coordinate maximum = maximumMotorPosition();
    const auto limit = [](double value, double a, double b) {
        // The bounds are ordered before std::clamp, which needs low not above high, so a limit
        // pair in either order works.
        return std::clamp(value, std::min(a, b), std::max(a, b));
    };
    return {limit(target.x, minimum.x, maximum.x), limit(target.y, minimum.y, maximum.y),
            limit(target.z, minimum.z, maximum.z)};
}

// ---- Movement parameter sets --------------------------------------------------------------

void Robot::setMovementParameters(const AxisValues& velocities, const AxisValues& accelerations) {
    // All three velocities are sent before any acceleration, each axis in x, y, z order.
    setVelocity(velocities.x, MotorPosition::xMotor);
    setVelocity(velocities.y, MotorPosition::yMotor);
    setVelocity(velocities.z, MotorPosition::zMotor);
    setAcceleration(accelerations.x, MotorPosition::xMotor);
    setAcceleration(accelerations.y, MotorPosition::yMotor);
    setAcceleration(accelerations.z, MotorPosition::zMotor);
}

void Robot::useManualPositioningMovementParameters() {
    setMovementParameters(manualPositioningVelocities(), manualPositioningAccelerations());
}

void Robot::usePatternPrintingMovementParameters() {
    setMovementParameters(patternPrintingVelocities(), patternPrintingAccelerations());
}

// ---- The queue and the busy state -------------------------------------------------------------

void Robot::notifyMovementStarted() {
    // The list is a copy taken under the lock, so observers added during the loop are not called
    // this time.
    for (const MovementCompletionObserver& observer : observersForMovementCompletion()) {
        observer(true);
    }
}

void Robot::notifyMovementFinished() {
    for (const MovementCompletionObserver& observer : observersForMovementCompletion()) {
        observer(false);
    }
}

void Robot::runOnRoboticsQueue(std::function<void()> operation) {
    // The shared pointer keeps the robot alive until the operation and both main-queue closures
    // have run.
    std::shared_ptr<Robot> self = shared_from_this();
    const auto started = [self] {
        // operationsUnderWay_ changes only inside closures run on the main queue: directly when
        // already on it, posted otherwise.
        ++self->operationsUnderWay_;
        // Every start notifies, even when the robot is already busy.
        self->notifyMovementStarted();
    };
    MainQueue& mainQueue = MainQueue::main();
    if (mainQueue.isCurrent()) {
        started();
    } else {
        mainQueue.async(started);
    }
    serialDispatchQueue_.async([self, operation = std::move(operation)] {
        // The operations catch their own errors; one that escapes anyway must not
        // leave the windows believing the robot is still busy.
        try {
            operation();
        } catch (const std::exception& error) {
            logOperationFailure(error.what());
        } catch (...) {
            logOperationFailure("not an exception class");
        }
        // The robot is free only when nothing queued after this operation is
        // waiting: the windows must not give the operator controls that move
        // the robot while a print or a calibration queued behind it runs.
        const auto finished = [self] {
            // The count never drops below zero, and only the step to zero tells observers false.
            // Example: two queued operations raise it to 2; the first finish lowers it to 1
            // without a notice, and the second lowers it to 0 and notifies.
            if (self->operationsUnderWay_ > 0 && --self->operationsUnderWay_ == 0) {
                self->notifyMovementFinished();
            }
        };
        MainQueue& main = MainQueue::main();
        if (main.isCurrent()) {
            finished();
        } else {
            main.async(finished);
        }
    });
}

// ---- Position reads -------------------------------------------------------------------------

Coordinate Robot::readAndStoreCurrentPosition() {
    // On the robot queue, so the read cannot interleave with a move's exchanges.
    return serialDispatchQueue_.sync([this] {
        // The reading is stored and sent to the coordinate observer before it is returned.
        const Coordinate position = readCurrentPosition();
        setCurrentCoordinateAndNotify(position);
        return position;
    });
}

void Robot::readCurrentPositionAsynchronously(PositionReadCompletion completion) {
    std::shared_ptr<Robot> self = shared_from_this();
    serialDispatchQueue_.async([self, completion = std::move(completion)] {
        // Exactly one of position and error is filled. Both go to the completion on the main
        // queue, which skips an empty completion.
        std::optional<Coordinate> position;
        std::exception_ptr error;
        try {
            position = self->readAndStoreCurrentPosition();
        } catch (...) {
            error = std::current_exception();
        }
        MainQueue::main().async([completion, position, error] {
            if (completion) {
                completion(position, error);
            }
        });
    });
}

// ---- Fields -----------------------------------------------------------------------------------

std::shared_ptr<SerialPort> Robot::serialPort() const {
    // The accessors below all go through locked and store on the matching field.
    return locked(serialPort_);
}

void Robot::setSerialPort(std::shared_ptr<SerialPort> serialPort) {
    store(serialPort_, std::move(serialPort));
}

std::optional<double> Robot::safePickupHeight() const {
    return locked(safePickupHeight_);
}

void Robot::setSafePickupHeight(std::optional<double> height) {
    store(safePickupHeight_, height);
}

double Robot::patternPickupDistance() const {
    return locked(patternPickupDistance_);
}

void Robot::setPatternPickupDistance(double distance) {
    store(patternPickupDistance_, distance);
}

bool Robot::shouldUseSlowApproachDuringSurfaceFinding() const {
    return locked(shouldUseSlowApproachDuringSurfaceFinding_);
}

void Robot::setShouldUseSlowApproachDuringSurfaceFinding(bool value) {
    store(shouldUseSlowApproachDuringSurfaceFinding_, value);
}

bool Robot::shouldResetSavedHeightsOnDispenserDisconnection() const {
    return locked(shouldResetSavedHeightsOnDispenserDisconnection_);
}

void Robot::setShouldResetSavedHeightsOnDispenserDisconnection(bool value) {
    store(shouldResetSavedHeightsOnDispenserDisconnection_, value);
}

bool Robot::shouldFindSurfaceAtStartOfEachPatternItem() const {
    return locked(shouldFindSurfaceAtStartOfEachPatternItem_);
}

void Robot::setShouldFindSurfaceAtStartOfEachPatternItem(bool value) {
    store(shouldFindSurfaceAtStartOfEachPatternItem_, value);
}

Coordinate Robot::currentCoordinate() const {
    return locked(currentCoordinate_);
}

void Robot::setCurrentCoordinate(const Coordinate& coordinate) {
    store(currentCoordinate_, coordinate);
}

void Robot::setCurrentCoordinateAndNotify(const Coordinate& coordinate) {
    CoordinateUpdateObserver observer;
    {
        std::lock_guard lock(mutex_);
        // The observer is copied under the lock and called after the lock is released, so it runs
        // without mutex_ held.
        currentCoordinate_ = coordinate;
        observer = coordinateUpdateObserver_;
    }
    if (observer) {
        observer(coordinate);
    }
}

void Robot::setCoordinateUpdateObserver(CoordinateUpdateObserver observer) {
    store(coordinateUpdateObserver_, std::move(observer));
}

std::optional<Coordinate> Robot::homePosition() const {
    return locked(homePosition_);
}

void Robot::setHomePosition(std::optional<Coordinate> position) {
    store(homePosition_, position);
}

AxisValues Robot::manualPositioningVelocities() const {
    return locked(manualPositioningVelocities_);
}

void Robot::setManualPositioningVelocities(const AxisValues& values) {
    store(manualPositioningVelocities_, values);
}

AxisValues Robot::manualPositioningAccelerations() const {
    return locked(manualPositioningAccelerations_);
}

void Robot::setManualPositioningAccelerations(const AxisValues& values) {
    store(manualPositioningAccelerations_, values);
}

AxisValues Robot::patternPrintingVelocities() const {
    return locked(patternPrintingVelocities_);
}

void Robot::setPatternPrintingVelocities(const AxisValues& values) {
    store(patternPrintingVelocities_, values);
}

AxisValues Robot::patternPrintingAccelerations() const {
    return locked(patternPrintingAccelerations_);
}

void Robot::setPatternPrintingAccelerations(const AxisValues& values) {
    store(patternPrintingAccelerations_, values);
}

std::vector<Robot::MovementCompletionObserver> Robot::observersForMovementCompletion() const {
    return locked(observersForMovementCompletion_);
}

void Robot::addObserverForMovementCompletion(MovementCompletionObserver observer) {
    std::lock_guard lock(mutex_);
    // Observers are only appended; the same observer added twice is called twice for each start
    // and each finish.
    observersForMovementCompletion_.push_back(std::move(observer));
}

} // namespace Dotfield
