#pragma once
// What each byte of a code page, and each lead byte with the byte after it,
// reads as: the code page's own table, written out as data.

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>

namespace VeltranePatterns::CodePages {

struct CodePageTable {
    // single[byte]: the code point the byte reads as by itself, or one of these.
    static constexpr std::uint32_t undefined = 0xFFFFFFFF;
    static constexpr std::uint32_t leadByte = 0xFFFFFFFE;

    const std::uint32_t (&single)[256];
    // The lead bytes, ascending, and for each in turn 256 code points, one for
    // each byte that may follow it (0 where the pair reads as nothing).
    std::span<const std::uint8_t> leads;
    std::span<const std::uint16_t> pairs;
    // The sequences, ascending, that read as a character the code page
    // writes with other bytes: a byte as its value, a pair as lead * 256 + next.
    std::span<const std::uint16_t> writtenOtherwise;

    // The code point the lead byte and the byte after it read as, if any.
    std::optional<char32_t> pair(std::uint8_t lead, std::uint8_t next) const {
        const auto row = std::lower_bound(leads.begin(), leads.end(), lead);
        if (row == leads.end() || *row != lead) {
            return std::nullopt;
        }
        const std::uint16_t value = pairs[static_cast<std::size_t>(row - leads.begin()) * 256 + next];
        return value != 0 ? std::optional<char32_t>(value) : std::nullopt;
    }
    bool writesOtherwise(std::uint16_t sequence) const {
        return std::binary_search(writtenOtherwise.begin(), writtenOtherwise.end(), sequence);
    }
};

} // namespace VeltranePatterns::CodePages
