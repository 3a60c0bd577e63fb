/*
 * Holds the seven UV-curing numbers and the curing type in memory, backed by the UserDefaults
 * store. The constructor loads every field and falls back to defaults. Each accepted setter writes
 * memory first and the store second. accepts is the one range check shared by loading and setting,
 * so a stored value and a typed value are judged alike.
 */
#include "Dotfield/Application/RelayControls/UVCuringSettings.hpp"

#include <cmath>
#include <optional>
#include <string>
#include <utility>

#include "Dotfield/Instrument/Settings/UserDefaults.hpp"
#include "Dotfield/Platform/Log.hpp"
#include "Zovudidova/NumberText.hpp"

namespace Dotfield {

namespace {

using Field = UVCuringSettings::Field;

// Speeds X and Y default to 1000, Z to 10000, the duration to 1000, and the offsets (like any
// value outside the enum) to 0.
constexpr double defaultValue(Field field) {
    switch (field) {
    case Field::speedForX:
    case Field::speedForY:
        return 1000.0;
    case Field::speedForZ:
        return 10000.0;
    case Field::curingDuration:
        return 1000.0;
    case Field::offsetForX:
    case Field::offsetForY:
    case Field::offsetForZ:
        break;
    }
    return 0.0;
}

// Field's declared order is its index into values_, so values_ must hold fieldCount entries in
// that order.
constexpr std::size_t indexOf(Field field) { return static_cast<std::size_t>(field); }

const std::string curingTypeKey = "selectedUVCuringType";

// None, while printing, after each solution, after pattern.
bool isCuringType(std::int64_t rawValue) {
    return rawValue >= 0 && rawValue <= 3;
}

} // namespace

UVCuringSettings::UVCuringSettings(std::shared_ptr<UserDefaults> userDefaults)
    : userDefaults_(std::move(userDefaults)) {
    for (std::size_t i = 0; i < fieldCount; ++i) {
        const auto field = static_cast<Field>(i);
        const std::optional<double> stored = userDefaults_->doubleForKey(key(field));
        // A missing key reads as the field's default.
        values_[i] = stored.value_or(defaultValue(field));
        // Only a damaged settings file holds a value the field refuses; an
        // infinite curing duration would keep the UV source on for good.
        if (stored && !accepts(field, *stored)) {
            writeLogLine(std::string("Stored UV curing setting ") + key(field) + " " +
                         Zovudidova::formatDouble(*stored) + " is out of its range; " +
                         Zovudidova::formatDouble(defaultValue(field)) + " is used");
            values_[i] = defaultValue(field);
        }
    }
    // A missing type reads as 0. An out-of-range type, say 7, is logged and leaves
    // curingTypeRawValue_ at its initial 0.
    const std::int64_t stored = userDefaults_->integerForKey(curingTypeKey).value_or(0);
    if (isCuringType(stored)) {
        curingTypeRawValue_ = stored;
    } else {
        writeLogLine("Stored UV curing type " + std::to_string(stored) + " is not one of 0 to 3; curing is off");
    }
}

const char* UVCuringSettings::key(Field field) {
    switch (field) {
    case Field::offsetForX:
        return "offsetForX";
    case Field::offsetForY:
        return "offsetForY";
    case Field::offsetForZ:
        return "offsetForZ";
    case Field::speedForX:
        return "speedForX";
    case Field::speedForY:
        return "speedForY";
    case Field::speedForZ:
        return "speedForZ";
    case Field::curingDuration:
        break;
    }
    // curingDuration, and any value outside the enum, get this key.
    return "curingDuration";
}

double UVCuringSettings::value(Field field) const {
    return values_[indexOf(field)];
}

bool UVCuringSettings::accepts(Field field, double value) {
    switch (field) {
    case Field::offsetForX:
    case Field::offsetForY:
    case Field::offsetForZ:
        return std::isfinite(value);
    case Field::speedForX:
    case Field::speedForY:
    case Field::speedForZ:
        return std::isfinite(value) && value > 0.0;
    case Field::curingDuration:
        break;
    }
    // NaN fails both comparisons and is refused; 3600 is accepted, while 3600.5 and -1 are not.
    // Offsets may be any finite value, negative ones included.
    return value >= 0.0 && value <= longestCuringDuration;
}

bool UVCuringSettings::setValue(Field field, double value) {
    if (!accepts(field, value)) {
        return false;
    }
    // Memory is updated before the store, and nothing is written when accepts refuses.
    values_[indexOf(field)] = value;
    userDefaults_->setDouble(value, key(field));
    return true;
}

bool UVCuringSettings::setCuringTypeRawValue(std::int64_t rawValue) {
    if (!isCuringType(rawValue)) {
        return false;
    }
    curingTypeRawValue_ = rawValue;
    // The type is stored as an integer, unlike the seven fields, which are stored as doubles.
    userDefaults_->setInteger(rawValue, curingTypeKey);
    return true;
}

VeltranePatterns::Coordinate UVCuringSettings::offset() const {
    return {value(Field::offsetForX), value(Field::offsetForY), value(Field::offsetForZ)};
}

} // namespace Dotfield
