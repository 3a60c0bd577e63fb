#pragma once
// The BT.601 limited-range matrix of the 4:2:2 conversion in 16.16 fixed
// point, shared by its one-pair and vector forms: integer lanes vectorise
// where floats would need a rounding call per channel.

#include <cstdint>

namespace Dotfield::yuvMatrix {

constexpr std::int32_t fractionBits = 16;
constexpr std::int32_t half = 1 << (fractionBits - 1);
constexpr std::int32_t luma = 76284;       // 1.164
constexpr std::int32_t redFromV = 104595;  // 1.596
constexpr std::int32_t greenFromU = 25690; // 0.392
constexpr std::int32_t greenFromV = 53281; // 0.813
constexpr std::int32_t blueFromU = 132186; // 2.017

} // namespace Dotfield::yuvMatrix
