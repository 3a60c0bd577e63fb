#pragma once
// Strict UTF-8: the one decoder every reader and writer of text builds on.
// Well-formed means the shortest form of a Unicode scalar value, as in the
// Unicode standard's table of well-formed byte sequences: an overlong form, a
// surrogate (U+D800 to U+DFFF), a value above U+10FFFF, a stray continuation
// byte and a sequence cut short are all ill-formed. What to do with ill-formed
// bytes (replace, reinterpret, refuse) is each caller's own choice.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace Zovudidova {

struct UTF8Sequence {
    // The code point of a well-formed sequence; 0 for an ill-formed one.
    char32_t codePoint = 0;
    // Well-formed: the sequence's length, 1 to 4. Ill-formed: the length of its
    // maximal subpart, 1 to 3 (the lead byte and the continuation bytes that
    // could still have begun a well-formed sequence), which is what one U+FFFD
    // stands for under the standard's practice of replacement. 0 for no bytes.
    std::size_t length = 0;
    bool wellFormed = false;
};

// The sequence at the start of the bytes.
inline UTF8Sequence decodeUTF8(std::string_view bytes) noexcept {
    if (bytes.empty()) {
        return {};
    }
    const auto byte = [bytes](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) {
        return {lead, 1, true};
    }
    // The length the lead byte announces, its payload bits, and the range its
    // first continuation byte must lie in; that range is what rules out the
    // overlong forms, the surrogates and the values above U+10FFFF.
    std::size_t length = 0;
    char32_t codePoint = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        codePoint = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        codePoint = lead & 0x0Fu;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        codePoint = lead & 0x07u;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return {0, 1, false}; // a continuation byte, C0, C1 or F5 to FF
    }
    for (std::size_t i = 1; i < length; ++i) {
        if (i == bytes.size() || byte(i) < low || byte(i) > high) {
            return {0, i, false};
        }
        codePoint = (codePoint << 6) | (byte(i) & 0x3Fu);
        low = 0x80;
        high = 0xBF;
    }
    return {codePoint, length, true};
}

// The position of the first byte from `from` on that is not ASCII, or the size.
// Inline, as the rest of this header: readers call it once a line, and most
// lines are ASCII from end to end.
inline std::size_t endOfASCII(std::string_view bytes, std::size_t from = 0) noexcept {
    // Eight bytes at a time while none has its high bit set.
    constexpr std::uint64_t highBits = 0x8080808080808080u;
    std::size_t i = from;
    while (i + 8 <= bytes.size()) {
        std::uint64_t word = 0;
        std::memcpy(&word, bytes.data() + i, 8);
        if ((word & highBits) != 0) {
            break;
        }
        i += 8;
    }
    while (i < bytes.size() && static_cast<unsigned char>(bytes[i]) < 0x80) {
        ++i;
    }
    return i;
}

struct UTF8Fault {
    std::size_t position = 0;
    // The length of the maximal subpart there, as decodeUTF8 gives it.
    std::size_t length = 0;
};

// The first ill-formed sequence in the bytes from `from` on, or nothing when
// they are all well-formed UTF-8.
inline std::optional<UTF8Fault> firstIllFormedUTF8(std::string_view bytes, std::size_t from = 0) noexcept {
    std::size_t i = endOfASCII(bytes, from);
    while (i < bytes.size()) {
        const UTF8Sequence sequence = decodeUTF8(bytes.substr(i));
        if (!sequence.wellFormed) {
            return UTF8Fault{i, sequence.length};
        }
        i = endOfASCII(bytes, i + sequence.length);
    }
    return std::nullopt;
}

// Appends the UTF-8 form of a Unicode scalar value; a surrogate or a value
// above U+10FFFF, which has none, is written as U+FFFD.
void appendUTF8(std::string& out, char32_t codePoint);

} // namespace Zovudidova
