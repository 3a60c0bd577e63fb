#pragma once
// The text replies of the positioners' ASCII controllers (the SmartMotors and
// the prototype's stepper controllers): one line of ASCII characters ended by
// a carriage return, read strictly against that form.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "Dotfield/Instrument/SerialLink/SerialPort.hpp"

namespace Dotfield {

// One whole reply line, its terminator last. Reads until the terminator has
// come, wherever it lies in what arrived. The line is refused with
// corruptedResponse (and the line settled, the bytes logged) when it holds
// the terminator before its end, bytes wait behind it, or it holds a byte
// that is no ASCII character: a stray byte, not the controller's reply. A
// reply that began and then broke off is refused the same way, as a
// disturbed line: only a controller that sent nothing at all times out
// (readWriteTimeout), which is what a lost link looks like.
std::vector<std::uint8_t> readControllerLine(std::uint8_t terminator, SerialPort& serialPort);

// A decimal integer exactly as the controllers write one: an optional '-',
// then digits without a leading zero (a lone "0" is zero), fitting 32 bits;
// nothing else before or after it. Nothing for any other text.
std::optional<std::int32_t> controllerInteger(std::string_view text);

} // namespace Dotfield
