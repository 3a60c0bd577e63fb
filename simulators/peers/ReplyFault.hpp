#pragma once
// One disturbance of one reply of a simulated peer: the reply is lost, has a
// byte flipped, arrives cut short, arrives with bytes after its end (at once,
// or once the test releases them), carries line noise before, inside or after
// its own bytes (in one place, or scattered), or arrives late. Faults are queued on a peer
// and each reply the peer sends takes the next one (`pass` leaves a reply alone,
// so a test can spoil the second reply and not the first).

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace Simulators {

struct ReplyFault {
    enum class Kind { pass, drop, corrupt, cutShort, lengthen, lengthenHeld, noise, scatteredNoise, delay };

    Kind kind = Kind::pass;
    // corrupt: the byte at this index is XORed with the mask (a reply too short
    // to have that byte is left alone); cutShort: the number of bytes kept;
    // noise: where the noise goes in (0: before the reply, its size or more:
    // after it).
    std::size_t index = 0;
    std::uint8_t mask = 0xFF;
    // delay: how much later than at once the reply is handed to the adapter.
    std::chrono::nanoseconds delay{0};
    // lengthen: the bytes sent after the reply's own, as part of it;
    // lengthenHeld: the same bytes, held back by the peer until
    // releaseHeldReplies() (every later reply waits behind them), so that
    // the rest of a long reply comes exactly when a test lets it.
    // noise: the noise bytes; scatteredNoise: the noise bytes, one for each
    // of `offsets`.
    std::vector<std::uint8_t> trailing{};
    // scatteredNoise: where each noise byte goes in, as an index of the
    // reply's own bytes (before them; its size or more: after the reply).
    std::vector<std::size_t> offsets{};

    static ReplyFault pass() { return {}; }
    static ReplyFault drop() { return {Kind::drop}; }
    static ReplyFault corrupt(std::size_t byteIndex, std::uint8_t xorMask = 0xFF) {
        return {Kind::corrupt, byteIndex, xorMask};
    }
    static ReplyFault cutShort(std::size_t keptBytes) { return {Kind::cutShort, keptBytes}; }
    static ReplyFault lengthen(std::vector<std::uint8_t> trailingBytes) {
        return {Kind::lengthen, 0, 0xFF, {}, std::move(trailingBytes)};
    }
    static ReplyFault lengthenHeld(std::vector<std::uint8_t> trailingBytes) {
        return {Kind::lengthenHeld, 0, 0xFF, {}, std::move(trailingBytes)};
    }
    static ReplyFault noise(std::size_t atIndex, std::vector<std::uint8_t> noiseBytes) {
        return {Kind::noise, atIndex, 0xFF, {}, std::move(noiseBytes)};
    }
    static ReplyFault scatteredNoise(std::vector<std::size_t> offsets, std::vector<std::uint8_t> noiseBytes) {
        return {Kind::scatteredNoise, 0, 0xFF, {}, std::move(noiseBytes), std::move(offsets)};
    }
    static ReplyFault delayBy(std::chrono::nanoseconds duration) { return {Kind::delay, 0, 0xFF, duration}; }
};

} // namespace Simulators
