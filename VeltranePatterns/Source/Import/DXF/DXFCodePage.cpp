#include "VeltranePatterns/Source/Import/DXF/DXFCodePage.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <vector>

#include <iconv.h>

#include "VeltranePatterns/Source/Import/DXF/DXFNames.hpp"
#include "Zovudidova/UTF8.hpp"

namespace VeltranePatterns {

namespace {

// What one byte, or a lead byte and the byte after it, is in a code page.
struct CodeUnit {
    enum class Kind : std::uint8_t { none, character, lead };
    Kind kind = Kind::none;
    // A character the code page writes with the same bytes.
    bool faithful = false;
    std::string text;
};

// Converts the whole of the bytes with a converter from its first state, its
// last character flushed out (a converter that joins a letter with the
// accents after it holds the letter back until it is told the text ends).
// EINVAL for bytes that begin a character they do not finish, EILSEQ for
// bytes that are none, 0 otherwise.
int convertWhole(iconv_t handle, std::string_view bytes, std::string& out) {
    iconv(handle, nullptr, nullptr, nullptr, nullptr);
    std::array<char, 64> buffer{};
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    char* to = buffer.data();
    std::size_t toLeft = buffer.size();
    if (iconv(handle, &in, &inLeft, &to, &toLeft) == static_cast<std::size_t>(-1)) {
        return errno == EINVAL ? EINVAL : EILSEQ;
    }
    if (iconv(handle, nullptr, nullptr, &to, &toLeft) == static_cast<std::size_t>(-1)) {
        return EILSEQ;
    }
    out.assign(buffer.data(), buffer.size() - toLeft);
    return 0;
}

bool oneCodePoint(std::string_view text) {
    const auto sequence = Zovudidova::decodeUTF8(text);
    return sequence.wellFormed && sequence.length == text.size();
}

} // namespace

// The decoder and encoder of a code page, and what each byte and each pair
// of bytes is in it, found through them once, when first met.
struct DXFCodePage::Converter {
    Converter(iconv_t decoder, iconv_t encoder) : decoder(decoder), encoder(encoder) {
        for (int byte = 0; byte < 256; ++byte) {
            single[static_cast<std::size_t>(byte)] = unitOf(std::string(1, static_cast<char>(byte)));
        }
        keepsASCII = true;
        for (int byte = 0; byte < 128; ++byte) {
            const CodeUnit& unit = single[static_cast<std::size_t>(byte)];
            keepsASCII = keepsASCII && unit.kind == CodeUnit::Kind::character && unit.faithful &&
                         unit.text == std::string(1, static_cast<char>(byte));
        }
    }
    ~Converter() {
        iconv_close(decoder);
        iconv_close(encoder);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    CodeUnit unitOf(const std::string& bytes) const {
        CodeUnit unit;
        const int result = convertWhole(decoder, bytes, unit.text);
        if (result == EINVAL) {
            unit.kind = CodeUnit::Kind::lead;
        } else if (result == 0 && !unit.text.empty()) {
            unit.kind = CodeUnit::Kind::character;
            std::string written;
            unit.faithful = oneCodePoint(unit.text) && convertWhole(encoder, unit.text, written) == 0 && written == bytes;
        }
        return unit;
    }

    // What the lead byte and the byte after it are.
    const CodeUnit& pair(unsigned char lead, unsigned char next) {
        auto& table = pairs[lead];
        if (table.empty()) {
            table.resize(256);
            for (int byte = 0; byte < 256; ++byte) {
                table[static_cast<std::size_t>(byte)] = unitOf({static_cast<char>(lead), static_cast<char>(byte)});
            }
        }
        return table[next];
    }

    iconv_t decoder;
    iconv_t encoder;
    std::array<CodeUnit, 256> single;
    std::array<std::vector<CodeUnit>, 256> pairs;
    bool keepsASCII = false;
};

namespace {

std::string upperCase(std::string_view text) {
    std::string upper(text);
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); });
    return upper;
}

// The C library's name of the code page the header names, or nothing: the
// Windows and DOS code pages drawings are written in, and the double-byte
// pages by their own names.
std::optional<std::string> converterName(const std::string& name) {
    static constexpr std::array<std::string_view, 31> pages{
        "ANSI_874", "ANSI_932", "ANSI_936", "ANSI_949", "ANSI_950", "ANSI_1250", "ANSI_1251", "ANSI_1253",
        "ANSI_1254", "ANSI_1255", "ANSI_1256", "ANSI_1257", "ANSI_1258", "ANSI_1361", "DOS437", "DOS850",
        "DOS852", "DOS855", "DOS857", "DOS860", "DOS861", "DOS863", "DOS864", "DOS865", "DOS866",
        "DOS869", "DOS932", "BIG5", "GB2312", "JOHAB", "KSC5601"};
    if (std::find(pages.begin(), pages.end(), name) == pages.end()) {
        return std::nullopt;
    }
    if (name == "KSC5601") {
        return "EUC-KR";
    }
    for (const std::string_view prefix : {"ANSI_", "DOS"}) {
        if (name.starts_with(prefix)) {
            return "CP" + name.substr(prefix.size());
        }
    }
    return name;
}

} // namespace

DXFCodePage::DXFCodePage(std::shared_ptr<Converter> converter) : converter_(std::move(converter)) {}

std::optional<DXFCodePage> DXFCodePage::named(std::string_view name) {
    const std::string upper = upperCase(name);
    if (upper == "ANSI_1252") {
        return DXFCodePage(nullptr);
    }
    const std::optional<std::string> converter = converterName(upper);
    if (!converter) {
        return std::nullopt;
    }
    const iconv_t decoder = iconv_open("UTF-8", converter->c_str());
    if (decoder == reinterpret_cast<iconv_t>(-1)) {
        return std::nullopt;
    }
    const iconv_t encoder = iconv_open(converter->c_str(), "UTF-8");
    if (encoder == reinterpret_cast<iconv_t>(-1)) {
        iconv_close(decoder);
        return std::nullopt;
    }
    return DXFCodePage(std::make_shared<Converter>(decoder, encoder));
}

template <typename Each>
void DXFCodePage::forEachCharacter(std::string_view bytes, const Each& each) const {
    Converter& converter = *converter_;
    std::size_t at = 0;
    while (at < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[at]);
        const CodeUnit* unit = &converter.single[lead];
        std::size_t length = 1;
        if (unit->kind == CodeUnit::Kind::lead) {
            // A lead byte the next does not follow as a character is none.
            static const CodeUnit none{};
            unit = at + 1 < bytes.size() ? &converter.pair(lead, static_cast<unsigned char>(bytes[at + 1])) : &none;
            length = unit->kind == CodeUnit::Kind::character ? 2 : 1;
            if (length == 1) {
                unit = &none;
            }
        }
        each(bytes.substr(at, length), unit->kind == CodeUnit::Kind::character ? std::string_view(unit->text)
                                                                               : std::string_view(),
             unit->faithful);
        at += length;
    }
}

std::string DXFCodePage::decode(std::string_view bytes) const {
    if (!converter_) {
        return windows1252ToUTF8(bytes);
    }
    std::string text;
    text.reserve(bytes.size());
    forEachCharacter(bytes, [&text](std::string_view raw, std::string_view character, bool) {
        text.append(character.empty() ? raw : character);
    });
    return text;
}

bool DXFCodePage::keepsASCII() const { return !converter_ || converter_->keepsASCII; }

std::string DXFCodePage::decodeName(std::string_view bytes) const {
    if (!converter_) {
        // Every byte of Windows-1252 is a character of its own.
        return windows1252ToUTF8(bytes);
    }
    std::string name;
    name.reserve(bytes.size());
    forEachCharacter(bytes, [&name](std::string_view raw, std::string_view character, bool faithful) {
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

bool versionWritesUTF8(std::string_view version) {
    if (!version.starts_with("AC")) {
        return false;
    }
    int number = 0;
    const auto [end, error] = std::from_chars(version.data() + 2, version.data() + version.size(), number);
    return error == std::errc() && end == version.data() + version.size() && number >= 1021;
}

} // namespace VeltranePatterns
