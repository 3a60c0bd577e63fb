#pragma once
// Seeded draws of line noise for the property tests of the links: noise
// bytes from every value 0x00 to 0xFF, weighted towards what looks like the
// link's data (its frames' own bytes, and the digits, signs and line ends of
// text replies), placed 1 to 3 at a time at random offsets of a reply, and
// lone bytes between questions.

#include <cstddef>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

#include "simulators/peers/ReplyFault.hpp"

namespace Dotfield::Testing {

class LineNoiseDraws {
  public:
    // `dataLike`: bytes of the link's own replies (the frames' headers,
    // echoes and field bytes), drawn from as often as any other byte.
    LineNoiseDraws(std::uint32_t seed, std::vector<std::uint8_t> dataLike)
        : random_(seed), dataLike_(std::move(dataLike)) {}

    // A third of the draws any byte, a third the link's own bytes, a third
    // the bytes of text replies.
    std::uint8_t byte() {
        static constexpr char text[] = "0123456789-.+ \r\nSEPp";
        switch (below(3)) {
        case 0:
            return static_cast<std::uint8_t>(below(256));
        case 1:
            if (!dataLike_.empty()) {
                return dataLike_[below(dataLike_.size())];
            }
            return static_cast<std::uint8_t>(below(256));
        default:
            return static_cast<std::uint8_t>(text[below(sizeof text - 1)]);
        }
    }

    // 1 to 3 noise bytes, each at its own offset of a reply of replySize
    // bytes: 0 before it, replySize after it.
    Simulators::ReplyFault replyNoise(std::size_t replySize) {
        const std::size_t count = 1 + below(3);
        std::vector<std::size_t> offsets;
        std::vector<std::uint8_t> bytes;
        for (std::size_t i = 0; i < count; ++i) {
            offsets.push_back(below(replySize + 1));
            bytes.push_back(byte());
        }
        return Simulators::ReplyFault::scatteredNoise(std::move(offsets), std::move(bytes));
    }

    // A whole number from 0 to n - 1.
    std::size_t below(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random_); }
    // True with the given chance.
    bool chance(double probability) { return std::bernoulli_distribution(probability)(random_); }

  private:
    std::mt19937 random_;
    std::vector<std::uint8_t> dataLike_;
};

} // namespace Dotfield::Testing
