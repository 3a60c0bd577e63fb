/*
 * Turns any bytes into UTF-8 that XML 1.0 accepts, replacing each character it refuses with
 * U+FFFD.
 */
#include "VeltranePatterns/Source/XML/XMLText.hpp"

#include <cstdint>

#include "Zovudidova/UTF8.hpp"

namespace VeltranePatterns {

// Surrogates and values past U+10FFFF are not refused here.
bool allowedInXML(char32_t c) {
    if (c < 0x20) {
        return c == 0x09 || c == 0x0A || c == 0x0D;
    }
    return c != 0xFFFE && c != 0xFFFF;
}

std::string xmlSafeText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        auto [c, length, wellFormed] = Zovudidova::decodeUTF8(text);
        // A lone byte 0xE9 becomes U+00E9, which is written as two bytes.
        if (!wellFormed) {
            // One byte at a time, as the Latin-1 character of its value.
            c = static_cast<std::uint8_t>(text[0]);
            length = 1;
        }
        Zovudidova::appendUTF8(out, allowedInXML(c) ? c : U'\uFFFD');
        text.remove_prefix(length);
    }
    return out;
}

} // namespace VeltranePatterns
