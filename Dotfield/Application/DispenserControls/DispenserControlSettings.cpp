/*
 * Holds the six values of the dispenser window, and every setter follows one pattern. It checks
 * the value, writes the field, passes voltages and frequencies to the attached electronics through
 * a member-function pointer, and stores the value under its key. The three private helpers carry
 * that pattern, so each public setter differs only in field, Electronics setter and key.
 * copyFromElectronics attaches the electronics and routes their values through the same setters.
 * Until then, frequencies are checked against the original design generation and no value reaches
 * any hardware.
 */
#include "Dotfield/Application/DispenserControls/DispenserControlSettings.hpp"

#include <optional>
#include <utility>

#include "Dotfield/Instrument/Electronics/Electronics.hpp"
#include "Dotfield/Instrument/Electronics/GeneratorLimits.hpp"
#include "Dotfield/Instrument/Settings/UserDefaults.hpp"

namespace Dotfield {

namespace {

using Zovudidova::FrequencyUnit;

// The range includes both ends, so 0 and 3600 are taken and 3600.5 is not; a NaN fails both
// comparisons and is refused.
bool acceptsDuration(double seconds) {
    return seconds >= 0.0 && seconds <= DispenserControlSettings::longestDuration;
}

// The stored duration, or the default when none is stored or it lies outside
// the range the window takes: only a damaged settings file holds one, and an
// infinite duration would drive the dispenser until the operator cancelled.
double storedDuration(const UserDefaults& userDefaults, const char* key, double defaultSeconds) {
    const std::optional<double> stored = userDefaults.doubleForKey(key);
    // A stored -2 for dispensing fails the check and gives the default 1.0, while a stored 2.5 is
    // kept.
    return stored && acceptsDuration(*stored) ? *stored : defaultSeconds;
}

} // namespace

// userDefaults_ is declared before the two durations, so it already holds the moved-in pointer
// when their initializers dereference it. Reordering the members would dereference an empty
// pointer, and a null argument is never allowed.
DispenserControlSettings::DispenserControlSettings(std::shared_ptr<UserDefaults> userDefaults)
    : userDefaults_(std::move(userDefaults)),
      dispensingDuration_(storedDuration(*userDefaults_, "dispensingDurationInSeconds", 1.0)),
      sprayingDuration_(storedDuration(*userDefaults_, "sprayingDurationInSeconds", 10.0)) {}

void DispenserControlSettings::copyFromElectronics(std::shared_ptr<Electronics> electronics) {
    // The electronics are replaced before the setters run, so frequencyRefusal checks against
    // their generation and every setter writes back to them.
    electronics_ = std::move(electronics);
    if (!electronics_) {
        // Null electronics detach the window and leave all six values as they were.
        return;
    }
    // A value the window refuses is skipped, and the value already in force stays in the field.
    setDispensingVoltage(electronics_->dispensingVoltage());
    setSprayingVoltage(electronics_->sprayingVoltage());
    // The electronics hold a Frequency, while the window keeps plain kilohertz, so 400 kHz becomes
    // 400.0.
    setDispensingFrequency(electronics_->dispensingFrequency().value(FrequencyUnit::kilohertz));
    setSprayingFrequency(electronics_->sprayingFrequency().value(FrequencyUnit::kilohertz));
}

std::optional<std::string> DispenserControlSettings::voltageRefusal(double volts) const {
    return driveVoltageRefusal(volts);
}

std::optional<std::string> DispenserControlSettings::frequencyRefusal(double kilohertzValue) const {
    return driveFrequencyRefusal(Zovudidova::kilohertz(kilohertzValue),
                                 electronics_ ? electronics_->hardwareGeneration()
                                              : ElectronicsHardwareGeneration::originalDesign);
}

bool DispenserControlSettings::setVoltage(double& field, double volts, void (Electronics::*setter)(double),
                                          const char* key) {
    // The check comes before any write, so a refused value leaves field, electronics and store
    // untouched.
    if (voltageRefusal(volts)) {
        return false;
    }
    field = volts;
    // Without electronics, the value is only kept and stored.
    if (electronics_) {
        ((*electronics_).*setter)(volts);
    }
    userDefaults_->setDouble(volts, key);
    return true;
}

bool DispenserControlSettings::setFrequency(double& field, double kilohertzValue,
                                            void (Electronics::*setter)(const Zovudidova::Frequency&),
                                            const char* key) {
    if (frequencyRefusal(kilohertzValue)) {
        return false;
    }
    field = kilohertzValue;
    if (electronics_) {
        ((*electronics_).*setter)(Zovudidova::kilohertz(kilohertzValue));
    }
    userDefaults_->setDouble(kilohertzValue, key);
    return true;
}

// Durations never go to the electronics; they are only kept and stored.
bool DispenserControlSettings::setDuration(double& field, double seconds, const char* key) {
    if (!acceptsDuration(seconds)) {
        return false;
    }
    field = seconds;
    userDefaults_->setDouble(seconds, key);
    return true;
}

bool DispenserControlSettings::setDispensingVoltage(double volts) {
    return setVoltage(dispensingVoltage_, volts, &Electronics::setDispensingVoltage, "dispensingVoltage");
}

bool DispenserControlSettings::setSprayingVoltage(double volts) {
    return setVoltage(sprayingVoltage_, volts, &Electronics::setSprayingVoltage, "sprayingVoltage");
}

bool DispenserControlSettings::setDispensingFrequency(double kilohertzValue) {
    return setFrequency(dispensingFrequency_, kilohertzValue, &Electronics::setDispensingFrequency,
                        "dispensingFrequency");
}

bool DispenserControlSettings::setSprayingFrequency(double kilohertzValue) {
    return setFrequency(sprayingFrequency_, kilohertzValue, &Electronics::setSprayingFrequency,
                        "sprayingFrequency");
}

bool DispenserControlSettings::setDispensingDuration(double seconds) {
    return setDuration(dispensingDuration_, seconds, "dispensingDurationInSeconds");
}

bool DispenserControlSettings::setSprayingDuration(double seconds) {
    return setDuration(sprayingDuration_, seconds, "sprayingDurationInSeconds");
}

} // namespace Dotfield
