/*
 * Converts a drive frequency into the 32-bit word of the waveform generator's frequency register
 * and its four bytes, for either hardware generation. The word scales hertz by 2^28 over twice the
 * generation's register clock and rounds to nearest. The range test and the conversion share that
 * arithmetic, so a frequency passes the test exactly when it can be converted.
 */
#include "Dotfield/Instrument/Electronics/FrequencyRegister.hpp"

#include <cmath>
#include <stdexcept>
#include <string>

#include "Diagnostics/DiagnosticHooks.hpp"
#include "Zovudidova/NumberText.hpp"

namespace Dotfield {

namespace {
constexpr double registerScale = 268435456.0; // 2^28
constexpr double wordLimit = 4294967296.0;    // 2^32

// The register word before truncation, from 0.5 up; NaN for NaN.
double unroundedWord(double hertz, ElectronicsHardwareGeneration generation) {
    // Adding 0.5 before the truncating cast in frequencyRegisterWord makes the word round to
    // nearest.
    return hertz / (2.0 * frequencyRegisterClock(generation)) * registerScale + 0.5;
}
} // namespace

// Any generation value outside the two named cases falls back to the original-design clock.
double frequencyRegisterClock(ElectronicsHardwareGeneration generation) {
    switch (generation) {
    case ElectronicsHardwareGeneration::originalDesign:
        return 4194304.0;
    case ElectronicsHardwareGeneration::redesign2016:
        return 3686400.0;
    }
    return 4194304.0;
}

bool frequencyRegisterHolds(const Zovudidova::Frequency& frequency,
                            ElectronicsHardwareGeneration generation) {
    // Negative frequencies fail. On the original design the upper bound is just under 2^32 / 32
    // Hz, about 134.2 MHz.
    const double hertz = frequency.value(Zovudidova::FrequencyUnit::hertz);
    // Written so that NaN fails the test too.
    return hertz >= 0.0 && unroundedWord(hertz, generation) < wordLimit;
}

// Example, original design at 460 kHz: 460000 / 8388608 × 268435456 = 14,720,000, plus 0.5,
// truncated back to 14720000.
std::uint32_t frequencyRegisterWord(const Zovudidova::Frequency& frequency,
                                    ElectronicsHardwareGeneration generation) {
    const double hertz = frequency.value(Zovudidova::FrequencyUnit::hertz);
    if (!frequencyRegisterHolds(frequency, generation)) {
        throw Diagnostics::logAndReturnError(
            std::out_of_range("The frequency " + Zovudidova::formatDouble(hertz) +
                              " Hz is outside the range of the signal generator"));
    }
    return static_cast<std::uint32_t>(unroundedWord(hertz, generation));
}

// Bytes go most significant first, so 14720000, which is 0x00E09C00, is sent as 0x00, 0xE0, 0x9C,
// 0x00.
std::array<std::uint8_t, 4> frequencyRegisterBytes(const Zovudidova::Frequency& frequency,
                                                   ElectronicsHardwareGeneration generation) {
    const std::uint32_t word = frequencyRegisterWord(frequency, generation);
    return {static_cast<std::uint8_t>(word >> 24), static_cast<std::uint8_t>(word >> 16),
            static_cast<std::uint8_t>(word >> 8), static_cast<std::uint8_t>(word)};
}

} // namespace Dotfield
