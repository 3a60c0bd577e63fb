/*
 * Gives the sign of a * b - c * d exactly for 128-bit integers: the products' signs decide when
 * they differ or are zero; otherwise the magnitudes' full 256-bit products are compared, high half
 * first, and the result is flipped when both products are negative.
 */
#include "VeltranePatterns/Source/ToolPaths/GridArithmetic.hpp"

namespace VeltranePatterns {

namespace {

__extension__ using GridWideUnsigned = unsigned __int128;

// An unsigned 256-bit number as its high and low halves.
struct Unsigned256 {
    GridWideUnsigned high = 0;
    GridWideUnsigned low = 0;
};

// Schoolbook multiplication on 64-bit halves; middle carries the low half's overflow into the high
// half.
Unsigned256 fullProduct(GridWideUnsigned a, GridWideUnsigned b) {
    const GridWideUnsigned mask = ~static_cast<std::uint64_t>(0);
    const GridWideUnsigned a0 = a & mask, a1 = a >> 64;
    const GridWideUnsigned b0 = b & mask, b1 = b >> 64;
    const GridWideUnsigned p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
    // At most three times 2^64 - 1: no overflow.
    const GridWideUnsigned middle = (p00 >> 64) + (p01 & mask) + (p10 & mask);
    return {p11 + (p01 >> 64) + (p10 >> 64) + (middle >> 64), (p00 & mask) | (middle << 64)};
}

GridWideUnsigned unsignedMagnitude(GridWideInteger v) {
    // Negating in unsigned keeps the most negative value's magnitude, 2^127, from overflowing.
    return v < 0 ? GridWideUnsigned{0} - static_cast<GridWideUnsigned>(v) : static_cast<GridWideUnsigned>(v);
}

int signOf(GridWideInteger v) {
    return v > 0 ? 1 : (v < 0 ? -1 : 0);
}

} // namespace

int productDifferenceSign(GridWideInteger a, GridWideInteger b, GridWideInteger c, GridWideInteger d) {
    const int first = signOf(a) * signOf(b);
    const int second = signOf(c) * signOf(d);
    if (first != second || first == 0) {
        return first > second ? 1 : (first < second ? -1 : 0);
    }
    const Unsigned256 p = fullProduct(unsignedMagnitude(a), unsignedMagnitude(b));
    const Unsigned256 q = fullProduct(unsignedMagnitude(c), unsignedMagnitude(d));
    const int larger =
        p.high != q.high ? (p.high > q.high ? 1 : -1) : (p.low != q.low ? (p.low > q.low ? 1 : -1) : 0);
    // When both products are negative, the larger magnitude is the smaller product, so first flips
    // the comparison.
    return first * larger;
}

} // namespace VeltranePatterns
