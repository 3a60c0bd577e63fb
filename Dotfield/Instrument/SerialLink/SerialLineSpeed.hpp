#pragma once
// What a link's line speed means for telling that the line has gone quiet:
// how long one character takes on the wire, and how many of the adapter's
// latency periods must pass without a byte before no byte sent back to back
// with the last one can still be on its way.

#include <chrono>
#include <cstdint>

namespace Dotfield {

// The adapter's latency timer on every link: with bytes from the line or
// without, it sends a packet at least this often.
inline constexpr std::chrono::milliseconds adapterLatency{1};

// The slowest line the instrument uses (9600 baud, no parity); the rate
// taken for a line whose rate is not known.
inline constexpr std::uint32_t slowestLineBaudRate = 9600;

// One character on the line: a start bit, eight data bits, the parity bit
// when there is one and a stop bit, rounded up to whole nanoseconds. A rate
// of 0 counts as the slowest line.
constexpr std::chrono::nanoseconds characterTime(std::uint32_t baudRate, bool evenParity) {
    const std::uint64_t bits = evenParity ? 11 : 10;
    const std::uint64_t rate = baudRate == 0 ? slowestLineBaudRate : baudRate;
    return std::chrono::nanoseconds((bits * 1'000'000'000 + rate - 1) / rate);
}

// One character on the slowest line.
inline constexpr std::chrono::nanoseconds slowestLineCharacterTime =
    characterTime(slowestLineBaudRate, false);

// How many of the adapter's status-only packets, in a row after the packet
// that brought the last byte, show that the line has gone quiet: the time
// from that packet to the last of them must be longer than a character (a
// byte sent back to back with the last one has then reached the adapter and
// would have come in a packet in their place). Each comes a latency period
// after the packet before it, except the first: nothing the adapter
// documents says when its timer started (a full packet goes out as soon as it
// is full, whatever the timer), so the first may come at once and counts for
// nothing. Two from 19,200 baud up, three at 9600.
constexpr std::uint64_t quietPacketsForQuietLine(std::chrono::nanoseconds character) {
    return static_cast<std::uint64_t>(character / adapterLatency) + 2;
}

} // namespace Dotfield
