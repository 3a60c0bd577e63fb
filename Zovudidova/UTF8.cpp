/*
 * Appends the one-to-four-byte UTF-8 form of a code point to a string, choosing the length from
 * the value's size and splitting its bits over a lead byte and continuation bytes.
 */
#include "Zovudidova/UTF8.hpp"

namespace Zovudidova {

void appendUTF8(std::string& out, char32_t codePoint) {
    // Replacing before the length is chosen means the four-byte branch sees at most 0x10FFFF,
    // whose lead byte is 0xF4.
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
