#include "VeltranePatterns/Source/Import/DXF/DXFCodePage.hpp"

#include <algorithm>
#include <array>
#include <cctype>

#include "Zovudidova/UTF8.hpp"

namespace VeltranePatterns {

bool namesWindows1252(std::string_view codePage) {
    constexpr std::string_view name = "ANSI_1252";
    return codePage.size() == name.size() &&
           std::equal(codePage.begin(), codePage.end(), name.begin(), [](char a, char b) {
               return std::toupper(static_cast<unsigned char>(a)) == static_cast<unsigned char>(b);
           });
}

std::string windows1252ToUTF8(std::string_view bytes) {
    // Bytes 0x80 to 0x9F; the others are the Latin-1 characters of their value.
    static constexpr std::array<char32_t, 32> high{
        U'\u20AC', U'\u0081', U'\u201A', U'\u0192', U'\u201E', U'\u2026', U'\u2020', U'\u2021',
        U'\u02C6', U'\u2030', U'\u0160', U'\u2039', U'\u0152', U'\u008D', U'\u017D', U'\u008F',
        U'\u0090', U'\u2018', U'\u2019', U'\u201C', U'\u201D', U'\u2022', U'\u2013', U'\u2014',
        U'\u02DC', U'\u2122', U'\u0161', U'\u203A', U'\u0153', U'\u009D', U'\u017E', U'\u0178',
    };
    std::string text;
    text.reserve(bytes.size() + bytes.size() / 2);
    for (const char byte : bytes) {
        const auto value = static_cast<unsigned char>(byte);
        Zovudidova::appendUTF8(text, value >= 0x80 && value <= 0x9F ? high[value - 0x80] : char32_t{value});
    }
    return text;
}

} // namespace VeltranePatterns
