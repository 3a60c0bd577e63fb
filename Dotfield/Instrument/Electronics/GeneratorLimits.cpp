/*
 * Checks drive voltages and frequencies against what the waveform generator produces, and words
 * the refusal for a value outside that range. The frequency limit is taken from the hardware
 * generation's frequency register clock, so the check and the refusal text follow the same number.
 * Each refusal function runs its check first and returns nothing when the value passes.
 */
#include "Dotfield/Instrument/Electronics/GeneratorLimits.hpp"

#include "Dotfield/Instrument/Electronics/FrequencyRegister.hpp"
#include "Zovudidova/NumberText.hpp"

namespace Dotfield {

namespace {

using Zovudidova::FrequencyUnit;

std::string generationName(ElectronicsHardwareGeneration generation) {
    return generation == ElectronicsHardwareGeneration::redesign2016 ? "redesigned electronics"
                                                                     : "original electronics";
}

// Kilohertz as the reasons write them: up to three decimals, none trailing.
std::string kilohertzText(const Zovudidova::Frequency& frequency) {
    // Three decimals are trimmed from the right, so 3686.4 kHz is written 3686.4 rather than
    // 3686.400, and a whole number also loses its point.
    std::string text = Zovudidova::formatFixed(frequency.value(FrequencyUnit::kilohertz), 3);
    while (text.back() == '0') {
        text.pop_back();
    }
    if (text.back() == '.') {
        text.pop_back();
    }
    return text + " kHz";
}

} // namespace

Zovudidova::Frequency driveFrequencyLimit(ElectronicsHardwareGeneration generation) {
    return Zovudidova::hertz(frequencyRegisterClock(generation));
}

bool generatorProducesVoltage(double volts) {
    // A NaN fails both comparisons and is refused.
    return volts >= 0.0 && volts <= highestDriveVoltage;
}

bool generatorProducesFrequency(const Zovudidova::Frequency& frequency,
                                ElectronicsHardwareGeneration generation) {
    const double hertz = frequency.value(FrequencyUnit::hertz);
    // Both bounds are strict: 0 Hz and the clock itself, for example 4194304 Hz on the original
    // electronics, are refused, and so is NaN.
    return hertz > 0.0 && hertz < driveFrequencyLimit(generation).value(FrequencyUnit::hertz);
}

std::optional<std::string> driveVoltageRefusal(double volts) {
    if (generatorProducesVoltage(volts)) {
        return std::nullopt;
    }
    return "The waveform generator produces 0 to " + Zovudidova::formatFixed(highestDriveVoltage, 0) + " V";
}

std::optional<std::string> driveFrequencyRefusal(const Zovudidova::Frequency& frequency,
                                                 ElectronicsHardwareGeneration generation) {
    if (generatorProducesFrequency(frequency, generation)) {
        return std::nullopt;
    }
    // On the redesign this reads "...of the redesigned electronics produces frequencies above 0
    // and below 3686.4 kHz".
    return "The waveform generator of the " + generationName(generation) +
           " produces frequencies above 0 and below " + kilohertzText(driveFrequencyLimit(generation));
}

} // namespace Dotfield
