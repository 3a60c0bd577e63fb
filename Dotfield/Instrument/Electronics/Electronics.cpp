/*
 * Keeps the dispenser electronics' drive settings, link, observers and status-check statistics,
 * and turns each dispensing, spraying and status request into exchanges over the serial link.
 * Drive settings start from the settings store, each checked against what the generator can
 * produce, and are read and written under one mutex; the statistics live on their own serial
 * queue. Status reading and point programming choose the command and reply layout by hardware
 * generation. A full status check folds the reading into the statistics, hands them to the
 * observer and saves them. A background spray runs on the electronics queue until the atomic
 * cancel flag is set.
 */
#include "Dotfield/Instrument/Electronics/Electronics.hpp"

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Diagnostics/DiagnosticHooks.hpp"
#include "Dotfield/Instrument/DispenserStatus/NoiseCalculationArrays.hpp"
#include "Dotfield/Instrument/DispenserStatus/OriginalDesignStatusCommands.hpp"
#include "Dotfield/Instrument/DispenserStatus/StatusCheck.hpp"
#include "Dotfield/Instrument/Electronics/ElectronicsExchange.hpp"
#include "Dotfield/Instrument/Electronics/GeneratorLimits.hpp"
#include "Dotfield/Instrument/Electronics/ImpedanceRecord.hpp"
#include "Dotfield/Instrument/Electronics/RedesignedImpedanceMeasurement.hpp"
#include "Dotfield/Instrument/Electronics/WaveformGenerator.hpp"
#include "Dotfield/Instrument/Errors/ElectronicsError.hpp"
#include "Dotfield/Platform/Log.hpp"
#include "Zovudidova/NumberText.hpp"

namespace Dotfield {

namespace {

using Zovudidova::FrequencyUnit;

// These are settings-store keys, and the same strings also label the log line when a stored value
// is replaced.
const std::string dispensingFrequencyKey = "dispensingFrequency";
const std::string sprayingFrequencyKey = "sprayingFrequency";
const std::string dispensingVoltageKey = "dispensingVoltage";
const std::string sprayingVoltageKey = "sprayingVoltage";

// Both drive frequencies fall back to this when their stored value is missing or cannot be
// produced.
constexpr double defaultFrequencyInKilohertz = 460.0;
constexpr double defaultDispensingVoltage = 0.5;
constexpr double defaultSprayingVoltage = 10.0;

// The sweep of every spray: 20 kHz steps, turning 40 kHz either side of the centre.
constexpr Zovudidova::Frequency sprayFrequencySpread = Zovudidova::kilohertz(20.0);
constexpr Zovudidova::Frequency sprayFrequencyStepSize = Zovudidova::kilohertz(20.0);

// The weight of a new reading in the moving average of an off-surface point.
constexpr double averageUpdateWeight = 0.1;

// There is one status-reading command byte per hardware generation, and every generation other
// than redesign2016 uses the original-design byte.
constexpr std::uint8_t originalDesignStatusReadingCommand = 0x73; // 's'
constexpr std::uint8_t redesignStatusReadingCommand = 0x50;       // 'P'

// A stored drive value the generator can never be set to (only a damaged
// settings file holds one: not finite, negative, or beyond what the
// generator produces) counts as missing, and the log says so: the
// electronics start from the default instead of refusing every dispense and
// spray. Nothing is written back.
double driveValueOrDefault(std::optional<double> value, const std::string& key, double defaultValue,
                           const std::function<bool(double)>& canBeSent) {
    // A missing key takes the default silently; only a stored value that cannot be used is logged.
    if (!value) {
        return defaultValue;
    }
    if (!canBeSent(*value)) {
        writeLogLine("The " + key + " " + Zovudidova::formatDouble(*value) +
                     " is beyond what the waveform generator can produce; using " +
                     Zovudidova::formatDouble(defaultValue));
        return defaultValue;
    }
    return *value;
}

// Voltages are checked with generatorProducesVoltage alone, so, unlike frequencies, they do not
// depend on the hardware generation.
double storedVoltage(const UserDefaults& userDefaults, const std::string& key, double defaultValue) {
    return driveValueOrDefault(userDefaults.doubleForKey(key), key, defaultValue, generatorProducesVoltage);
}

// A frequency in kilohertz the generation's generator can produce, or the default.
Zovudidova::Frequency producibleFrequency(std::optional<double> kilohertz, const std::string& key,
                                          ElectronicsHardwareGeneration generation) {
    // The stored number is in kilohertz: 460 is checked as 460 kHz by the generation's generator
    // and returned as that Frequency.
    return Zovudidova::kilohertz(
        driveValueOrDefault(kilohertz, key, defaultFrequencyInKilohertz, [generation](double value) {
            return generatorProducesFrequency(Zovudidova::kilohertz(value), generation);
        }));
}

} // namespace

// Members are initialized in declaration order. userDefaults_ and timing_ are set before the drive
// settings and the timer read them, and hardwareGeneration_ still holds its default
// originalDesign, so stored frequencies are checked against the original-design generator.
Electronics::Electronics(std::shared_ptr<UserDefaults> userDefaults, ElectronicsTiming timing)
    : userDefaults_(std::move(userDefaults)), timing_(std::move(timing)),
      dispensingFrequency_(producibleFrequency(userDefaults_->doubleForKey(dispensingFrequencyKey),
                                               dispensingFrequencyKey, hardwareGeneration_)),
      sprayingFrequency_(producibleFrequency(userDefaults_->doubleForKey(sprayingFrequencyKey),
                                             sprayingFrequencyKey, hardwareGeneration_)),
      dispensingVoltage_(storedVoltage(*userDefaults_, dispensingVoltageKey, defaultDispensingVoltage)),
      sprayingVoltage_(storedVoltage(*userDefaults_, sprayingVoltageKey, defaultSprayingVoltage)),
      dispatchTimer_(timing_.clock) {}

// Only the flag is set here; the timer and queues then stop as members are destroyed, in the
// reverse of their declaration order.
Electronics::~Electronics() {
    // A background spray would otherwise keep the queue, and this destructor, busy for ever.
    sprayingOrDispensingCancelled_.store(true);
}

// ---- The link -----------------------------------------------------------------

std::shared_ptr<SerialPort> Electronics::serialPort() const {
    std::lock_guard lock(mutex_);
    return serialPort_;
}

void Electronics::setSerialPort(std::shared_ptr<SerialPort> serialPort) {
    std::lock_guard lock(mutex_);
    serialPort_ = std::move(serialPort);
}

ElectronicsHardwareGeneration Electronics::hardwareGeneration() const {
    std::lock_guard lock(mutex_);
    return hardwareGeneration_;
}

void Electronics::setHardwareGeneration(ElectronicsHardwareGeneration generation) {
    std::lock_guard lock(mutex_);
    hardwareGeneration_ = generation;
    // The generations' generators reach different frequencies: one the new
    // generation cannot produce reads as the default.
    dispensingFrequency_ = producibleFrequency(dispensingFrequency_.value(FrequencyUnit::kilohertz),
                                               dispensingFrequencyKey, generation);
    sprayingFrequency_ = producibleFrequency(sprayingFrequency_.value(FrequencyUnit::kilohertz),
                                             sprayingFrequencyKey, generation);
}

SprayTiming Electronics::sprayTiming() const {
    return SprayTiming{*timing_.clock, *timing_.sleeper};
}

std::shared_ptr<SerialPort> Electronics::requireSerialPort() const {
    auto port = serialPort();
    if (!port) {
        // Throwing here, before any command is built, means no exchange starts without a link.
        throw Diagnostics::logAndReturnError(ElectronicsError(ElectronicsErrorKind::electronicsDisconnected));
    }
    return port;
}

// ---- Observers ----------------------------------------------------------------

void Electronics::setResonantFrequencyObserver(ResonantFrequencyObserver observer) {
    std::lock_guard lock(mutex_);
    resonantFrequencyObserver_ = std::move(observer);
}

void Electronics::setSensorSignalUpdateObserver(SensorSignalUpdateObserver observer) {
    std::lock_guard lock(mutex_);
    sensorSignalUpdateObserver_ = std::move(observer);
}

void Electronics::setSprayingErrorHandler(SprayingErrorHandler handler) {
    std::lock_guard lock(mutex_);
    sprayingErrorHandler_ = std::move(handler);
}

// ---- Statistics -----------------------------------------------------------------

std::optional<DispenserStatistics> Electronics::dispenserStatistics() const {
    // The read runs on the statistics queue, where every write also runs, and returns a copy.
    return dispenserstatisticsAccessQueue_.sync([this] { return internalDispenserStatistics_; });
}

void Electronics::setDispenserStatistics(std::optional<DispenserStatistics> statistics) {
    // The caller does not wait; the moved-in value is assigned later on the statistics queue,
    // ahead of any read queued after it.
    dispenserstatisticsAccessQueue_.async(
        [this, statistics = std::move(statistics)] { internalDispenserStatistics_ = statistics; });
}

// ---- Drive settings ---------------------------------------------------------------

Zovudidova::Frequency Electronics::dispensingFrequency() const {
    std::lock_guard lock(mutex_);
    return dispensingFrequency_;
}

void Electronics::setDispensingFrequency(const Zovudidova::Frequency& frequency) {
    std::lock_guard lock(mutex_);
    dispensingFrequency_ = frequency;
}

Zovudidova::Frequency Electronics::sprayingFrequency() const {
    std::lock_guard lock(mutex_);
    return sprayingFrequency_;
}

void Electronics::setSprayingFrequency(const Zovudidova::Frequency& frequency) {
    std::lock_guard lock(mutex_);
    sprayingFrequency_ = frequency;
}

double Electronics::dispensingVoltage() const {
    std::lock_guard lock(mutex_);
    return dispensingVoltage_;
}

void Electronics::setDispensingVoltage(double volts) {
    std::lock_guard lock(mutex_);
    dispensingVoltage_ = volts;
}

double Electronics::sprayingVoltage() const {
    std::lock_guard lock(mutex_);
    return sprayingVoltage_;
}

void Electronics::setSprayingVoltage(double volts) {
    std::lock_guard lock(mutex_);
    sprayingVoltage_ = volts;
}

void Electronics::updateResonantFrequency(const ImpedanceMeasurement& resonance) {
    const Zovudidova::Frequency frequency = resonance.measurementSettings.frequency;
    // The observer is copied under the lock and called after the lock is released. It may
    // therefore call back into the setters here without deadlocking on the non-recursive mutex.
    ResonantFrequencyObserver observer;
    {
        std::lock_guard lock(mutex_);
        observer = resonantFrequencyObserver_;
        // With an observer, the drive settings stay as they are. Without one, both take the
        // resonance, first in memory under the lock and then in the store.
        if (!observer) {
            dispensingFrequency_ = frequency;
            sprayingFrequency_ = frequency;
        }
    }
    if (observer) {
        observer(frequency);
        return;
    }
    // Values are stored in kilohertz, the unit the constructor reads, so a 455 kHz resonance
    // stores 455.0 under both keys.
    const double kilohertz = frequency.value(FrequencyUnit::kilohertz);
    userDefaults_->setDouble(kilohertz, dispensingFrequencyKey);
    userDefaults_->setDouble(kilohertz, sprayingFrequencyKey);
}

// ---- Status -------------------------------------------------------------------------

DispenserConnectionStatus Electronics::checkDispenserStatus(bool statusOnly) {
    const auto statistics = dispenserStatistics();
    // Without reference statistics there is nothing to compare against, so no command is sent.
    if (!statistics) {
        return DispenserConnectionStatus::disconnected;
    }
    const DispenserStatusCheck check = checkDispenserStatusBasedOnStatistics(*statistics, *this);
    // A statusOnly call returns before the statistics, the observer or the store are touched.
    if (statusOnly) {
        return check.status;
    }

    DispenserStatistics updated = *statistics;
    // Only an off-surface reading moves the averages. With weight 0.1, an average of 100 and a
    // reading of 200 give 0.9 × 100 + 0.1 × 200 = 110. Other statuses still pass the unchanged
    // statistics on below.
    if (check.status == DispenserConnectionStatus::connectedAndOffSurface) {
        for (std::size_t i = 0; i < dispenserStatusPointCount; ++i) {
            double& average = updated[i].averageImpedanceMagnitude;
            average =
                (1.0 - averageUpdateWeight) * average + averageUpdateWeight * check.impedances[i].magnitude;
        }
    }
    // The observer is copied under the lock and called outside it, for the same reason as in
    // updateResonantFrequency.
    SensorSignalUpdateObserver observer;
    {
        std::lock_guard lock(mutex_);
        observer = sensorSignalUpdateObserver_;
    }
    if (observer) {
        observer(check.impedances, updated);
    }
    // The updated statistics replace the held ones without waiting, and saveNoiseCalculationArrays
    // also writes them to the settings store.
    setDispenserStatistics(updated);
    saveNoiseCalculationArrays(updated, *userDefaults_);
    return check.status;
}

DispenserStatusReading Electronics::readStatus() {
    const auto port = requireSerialPort();
    // redesign2016 uses its own command byte, reply size and decoder; every other generation takes
    // the original-design path. Each path writes a one-byte command and then reads the whole
    // fixed-size reply.
    if (hardwareGeneration() == ElectronicsHardwareGeneration::redesign2016) {
        writeElectronicsCommand({redesignStatusReadingCommand}, *port);
        return decodeImpedanceReplyPV(readElectronicsReply(impedanceStatusReplySizePV, *port));
    }
    writeElectronicsCommand({originalDesignStatusReadingCommand}, *port);
    return decodeImpedanceStatusReply(readElectronicsReply(impedanceStatusReplySize, *port));
}

void Electronics::initializeStatusCheck(const DispenserStatusPoints& points) {
    const auto port = requireSerialPort();
    if (hardwareGeneration() == ElectronicsHardwareGeneration::redesign2016) {
        // The redesign path takes only the five frequencies; the points' delays are sent only on
        // the original-design path.
        std::array<Zovudidova::Frequency, dispenserStatusPointCount> frequencies{
            points[0].frequency, points[1].frequency, points[2].frequency, points[3].frequency,
            points[4].frequency};
        initializeImpedanceStatusCheckPV(frequencies, *port);
        return;
    }
    initializeImpedanceStatusCheck(points, *port);
}

// ---- Dispensing and spraying ------------------------------------------------------------

void Electronics::startDispensing() {
    // The link is required first, so a missing link throws before any command is sent. Each
    // setting is then read under its own lock.
    const auto port = requireSerialPort();
    const auto frequency = dispensingFrequency();
    const double voltage = dispensingVoltage();
    const auto generation = hardwareGeneration();
    activateDispensing(frequency, voltage, *port, generation);
}

void Electronics::stopDispensing() {
    deactivateDispensing(*requireSerialPort());
}

void Electronics::dispense(const Zovudidova::Duration& duration) {
    const auto port = requireSerialPort();
    const auto frequency = dispensingFrequency();
    const double voltage = dispensingVoltage();
    const auto generation = hardwareGeneration();
    // The lambda only reads the cancel flag; startSpraying is the one method in this file that
    // clears it.
    dispenseForDuration(
        frequency, voltage, *port, generation, duration,
        [this] { return sprayingOrDispensingCancelled_.load(); }, sprayTiming());
}

void Electronics::spray(const Zovudidova::Duration& duration) {
    const auto port = requireSerialPort();
    const auto frequency = sprayingFrequency();
    const double voltage = sprayingVoltage();
    const auto generation = hardwareGeneration();
    // No cancel check is passed, so this spray runs for its whole duration, sweeping with the
    // file's spread and step constants around the spraying frequency.
    sprayForDuration(duration, frequency, voltage, *port, generation, sprayFrequencySpread,
                     sprayFrequencyStepSize, nullptr, sprayTiming());
}

void Electronics::startSpraying() {
    // The status-poll timer is suspended before the spray is queued. The flag is cleared before
    // queueing so that a cancel left from an earlier run does not end this spray at once. The
    // queued closure holds this, and setting the flag, as the destructor does, is what ends it.
    dispatchTimer_.suspend();
    sprayingOrDispensingCancelled_.store(false);
    serialDispatchQueue_.async([this] { spray(); });
}

void Electronics::spray() {
    try {
        // A std::nullopt duration makes the spray run until the cancel flag is set. Every failure,
        // including a missing link, lands in the catch below.
        const auto port = requireSerialPort();
        const auto frequency = sprayingFrequency();
        const double voltage = sprayingVoltage();
        const auto generation = hardwareGeneration();
        // A spray that fails leaves the dispenser undriven, best-effort, before it reports.
        sprayForDuration(
            std::nullopt, frequency, voltage, *port, generation, sprayFrequencySpread, sprayFrequencyStepSize,
            [this] { return sprayingOrDispensingCancelled_.load(); }, sprayTiming());
    } catch (...) {
        // catch (...) keeps any exception from leaving the queued task. The handler is copied
        // under the lock and called outside it on the queue's thread with the exception as an
        // exception_ptr. Without a handler, the printWithContext line is all that remains of the
        // error.
        Diagnostics::printWithContext("Error during spraying");
        SprayingErrorHandler handler;
        {
            std::lock_guard lock(mutex_);
            handler = sprayingErrorHandler_;
        }
        if (handler) {
            handler(std::current_exception());
        }
    }
}

} // namespace Dotfield
