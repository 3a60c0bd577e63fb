/*
 * Turns the bytes of a pre-UTF-8 drawing into UTF-8 text, using the table that the header's
 * code-page name selects. named() upper-cases the name, finds its table in namedCodePages and
 * builds a Converter around it; copies of a DXFCodePage share that converter through the shared
 * pointer. decode and decodeName both walk the bytes with forEachCharacter, which reads a two-byte
 * pair where a lead byte starts one and a single byte otherwise. They differ in what they do with
 * a byte the page does not define, or with a character the page would write with other bytes.
 * versionWritesUTF8 uses no table.
 */
#include "VeltranePatterns/Source/Import/DXF/DXFCodePage.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>

#include "VeltranePatterns/Source/Import/DXF/CodePages/CodePageTables.hpp"
#include "VeltranePatterns/Source/Import/DXF/DXFNames.hpp"
#include "Zovudidova/UTF8.hpp"

namespace VeltranePatterns {

namespace {

using CodePages::CodePageTable;

// The UTF-8 text of the code point.
std::string textOf(char32_t codePoint) {
    std::string text;
    Zovudidova::appendUTF8(text, codePoint);
    return text;
}

std::string upperCase(std::string_view text) {
    std::string upper(text);
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); });
    return upper;
}

} // namespace

// A code page's table, with the text of each byte that reads as a character
// by itself worked out once.
struct DXFCodePage::Converter {
    // Works out the UTF-8 text of every single byte once. Undefined bytes and lead bytes are left
    // as empty strings, which forEachCharacter passes on as "no character".
    explicit Converter(const CodePageTable& table) : table(table) {
        keepsASCII = true;
        for (std::size_t byte = 0; byte < 256; ++byte) {
            const std::uint32_t value = table.single[byte];
            if (value != CodePageTable::undefined && value != CodePageTable::leadByte) {
                singleText[byte] = textOf(value);
            }
            // keepsASCII stays true only if each byte below 128 reads as its own value and is not
            // among the sequences the page writes otherwise. For example, a page that reads 0x25
            // as some other code point makes it false.
            keepsASCII =
                keepsASCII &&
                (byte >= 128 || (value == byte && !table.writesOtherwise(static_cast<std::uint16_t>(byte))));
        }
    }

    const CodePageTable& table;
    std::array<std::string, 256> singleText;
    bool keepsASCII = false;
};

DXFCodePage::DXFCodePage(std::shared_ptr<const Converter> converter) : converter_(std::move(converter)) {}

std::optional<DXFCodePage> DXFCodePage::named(std::string_view name) {
    const std::string upper = upperCase(name);
    const auto& pages = CodePages::namedCodePages;
    // lower_bound compares names in plain byte order, which matches the order of namedCodePages.
    // For example, "dos850" becomes "DOS850" and finds CP850.
    const auto page =
        std::lower_bound(pages.begin(), pages.end(), upper,
                         [](const auto& named, const std::string& wanted) { return named.name < wanted; });
    if (page == pages.end() || page->name != upper) {
        return std::nullopt;
    }
    return DXFCodePage(std::make_shared<const Converter>(*page->table));
}

template <typename Each> void DXFCodePage::forEachCharacter(std::string_view bytes, const Each& each) const {
    const Converter& converter = *converter_;
    const CodePageTable& table = converter.table;
    std::string pairText;
    std::size_t at = 0;
    while (at < bytes.size()) {
        const auto lead = static_cast<std::uint8_t>(bytes[at]);
        const std::uint32_t value = table.single[lead];
        // A lead byte in the last position has no byte after it, so it falls through to the
        // single-byte case. So does a lead byte whose pair reads as nothing; the byte after it is
        // then read on its own in the next pass.
        if (value == CodePageTable::leadByte && at + 1 < bytes.size()) {
            const auto next = static_cast<std::uint8_t>(bytes[at + 1]);
            if (const auto codePoint = table.pair(lead, next)) {
                pairText.clear();
                Zovudidova::appendUTF8(pairText, *codePoint);
                each(bytes.substr(at, 2), std::string_view(pairText),
                     !table.writesOtherwise(static_cast<std::uint16_t>(lead << 8 | next)));
                at += 2;
                continue;
            }
        }
        // A lead byte the next does not follow as a character is none.
        each(bytes.substr(at, 1), std::string_view(converter.singleText[lead]), !table.writesOtherwise(lead));
        ++at;
    }
}

std::string DXFCodePage::decode(std::string_view bytes) const {
    std::string text;
    text.reserve(bytes.size());
    // The faithfulness flag is ignored here, and an empty character copies the raw bytes.
    // Undefined bytes therefore reach the text unchanged.
    forEachCharacter(bytes, [&text](std::string_view raw, std::string_view character, bool) {
        text.append(character.empty() ? raw : character);
    });
    return text;
}

bool DXFCodePage::keepsASCII() const {
    return converter_->keepsASCII;
}

std::string DXFCodePage::decodeName(std::string_view bytes) const {
    std::string name;
    name.reserve(bytes.size());
    forEachCharacter(bytes, [&name](std::string_view raw, std::string_view character, bool faithful) {
        // For a pair that reads as nothing faithful, both of its bytes are marked one by one.
        if (!character.empty() && faithful) {
            name.append(character);
        } else {
            for (const char byte : raw) {
                appendMarkedNameByte(name, byte);
            }
        }
    });
    return name;
}

bool versionWritesUTF8(std::string_view version) {
    if (!version.starts_with("AC")) {
        return false;
    }
    int number = 0;
    // from_chars must use up every character after "AC". "AC1021" gives 1021 and returns true,
    // "AC1018" is below 1021, and "AC1021b" or a bare "AC" both give false.
    const auto [end, error] = std::from_chars(version.data() + 2, version.data() + version.size(), number);
    return error == std::errc() && end == version.data() + version.size() && number >= 1021;
}

} // namespace VeltranePatterns
