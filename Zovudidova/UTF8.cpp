#include "Zovudidova/UTF8.hpp"

#include <cstdint>
#include <cstring>

namespace Zovudidova {

std::size_t endOfASCII(std::string_view bytes, std::size_t from) noexcept {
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

std::optional<UTF8Fault> firstIllFormedUTF8(std::string_view bytes, std::size_t from) noexcept {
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

void appendUTF8(std::string& out, char32_t codePoint) {
    if (codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
        codePoint = U'\uFFFD'; // no scalar value, so no UTF-8 form
    }
    if (codePoint < 0x80) {
        out += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        out += static_cast<char>(0xC0 | (codePoint >> 6));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        out += static_cast<char>(0xE0 | (codePoint >> 12));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (codePoint >> 18));
        out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

} // namespace Zovudidova
