/*
 * Keeps the band in two fields and mirrors each change into the settings store through
 * storeMinimum and storeMaximum, so field and store always change together. Each setter checks its
 * range and stores its limit. When the band has become narrower than closestApproach, the setter
 * moves the other limit to pushedApart away. storedBand is static, so the polling loop reads the
 * same band without an instance.
 */
#include "Dotfield/Application/Humidity/HumidityLimits.hpp"

#include <cmath>
#include <optional>
#include <string>
#include <utility>

#include "Dotfield/Instrument/Settings/UserDefaults.hpp"
#include "Dotfield/Platform/Log.hpp"
#include "Zovudidova/NumberText.hpp"

namespace Dotfield {

namespace {

constexpr double closestApproach = 0.5;
constexpr double pushedApart = 1.0;
constexpr double lowest = 0.0;
constexpr double highest = 100.0;

} // namespace

HumidityLimits::Band HumidityLimits::storedBand(const UserDefaults& userDefaults) {
    const auto stored = [&](const char* key, double defaultValue) {
        const std::optional<double> value = userDefaults.doubleForKey(key);
        // An absent key gives the default through value_or; NaN or infinity is logged and also
        // gives the default.
        if (value && !std::isfinite(*value)) {
            writeLogLine(std::string("Stored ") + key + " is not a number of percent; " +
                         Zovudidova::formatDouble(defaultValue) + " is used");
            return defaultValue;
        }
        return value.value_or(defaultValue);
    };
    const Band band{stored("minHumidity", defaultMinimum), stored("maxHumidity", defaultMaximum)};
    if (band.minHumidity > band.maxHumidity) {
        writeLogLine("Stored humidity band " + Zovudidova::formatDouble(band.minHumidity) + " to " +
                     Zovudidova::formatDouble(band.maxHumidity) + " has its minimum above its maximum; " +
                     Zovudidova::formatDouble(defaultMinimum) + " to " +
                     Zovudidova::formatDouble(defaultMaximum) + " is used");
        return {defaultMinimum, defaultMaximum};
    }
    return band;
}

HumidityLimits::HumidityLimits(std::shared_ptr<UserDefaults> userDefaults)
    : userDefaults_(std::move(userDefaults)) {
    const Band band = storedBand(*userDefaults_);
    minHumidity_ = band.minHumidity;
    maxHumidity_ = band.maxHumidity;
}

bool HumidityLimits::setMinHumidity(double minHumidity) {
    // The negated form also refuses a NaN, which fails every comparison.
    if (!(minHumidity >= lowest && minHumidity <= highest - pushedApart)) {
        return false;
    }
    storeMinimum(minHumidity);
    // With the maximum at 50, setMinHumidity(49.7) pushes the maximum to 50.7, while 49.0 leaves
    // it alone. setMinHumidity(99) gives 100 at most.
    if (minHumidity_ > maxHumidity_ - closestApproach) {
        storeMaximum(minHumidity_ + pushedApart);
    }
    return true;
}

bool HumidityLimits::setMaxHumidity(double maxHumidity) {
    if (!(maxHumidity >= lowest + pushedApart && maxHumidity <= highest)) {
        return false;
    }
    storeMaximum(maxHumidity);
    // With the minimum at 20, setMaxHumidity(10) pulls the minimum down to 9.
    if (minHumidity_ > maxHumidity_ - closestApproach) {
        storeMinimum(maxHumidity_ - pushedApart);
    }
    return true;
}

void HumidityLimits::storeMinimum(double minHumidity) {
    minHumidity_ = minHumidity;
    userDefaults_->setDouble(minHumidity, "minHumidity");
}

void HumidityLimits::storeMaximum(double maxHumidity) {
    maxHumidity_ = maxHumidity;
    userDefaults_->setDouble(maxHumidity, "maxHumidity");
}

} // namespace Dotfield
