#pragma once
// What the waveform generator can produce, in each hardware generation: the
// range a drive voltage or frequency must lie in to be kept as a setting or
// taken from the operator. Beyond it the generator would be sent something
// else than asked for: the voltage code stops at full scale, and a frequency
// above half the generator's sampling clock comes out as its alias.
//
//   voltage    0 to 20 V in both generations (the 12-bit code, 204.8 per volt)
//   frequency  above 0, up to but not including the register clock: 4,194.304 kHz on
//              the original electronics, 3,686.4 kHz on the redesigned ones
//              (the register counts in steps of 2 x clock / 2^28, and the
//              generator samples at 2 x clock)

#include <optional>
#include <string>

#include "Dotfield/Instrument/Electronics/ElectronicsHardwareGeneration.hpp"
#include "Zovudidova/Quantity.hpp"

namespace Dotfield {

// The generator's full-scale voltage, in volts.
inline constexpr double highestDriveVoltage = 20.0;

// The frequency the generation's generator stays below.
Zovudidova::Frequency driveFrequencyLimit(ElectronicsHardwareGeneration generation);

// Whether the generator produces the voltage: from 0 to the full scale
// (NaN fails).
bool generatorProducesVoltage(double volts);

// Whether the generation's generator produces the frequency: above 0 and
// below its limit (NaN fails).
bool generatorProducesFrequency(const Zovudidova::Frequency& frequency,
                                ElectronicsHardwareGeneration generation);

// Why a voltage or a frequency is refused, with the limit; nothing when the
// generator produces it.
std::optional<std::string> driveVoltageRefusal(double volts);
std::optional<std::string> driveFrequencyRefusal(const Zovudidova::Frequency& frequency,
                                                 ElectronicsHardwareGeneration generation);

} // namespace Dotfield
