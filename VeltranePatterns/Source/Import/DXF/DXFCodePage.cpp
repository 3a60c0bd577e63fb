#include "VeltranePatterns/Source/Import/DXF/DXFCodePage.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <charconv>

#include <iconv.h>

#include "Zovudidova/UTF8.hpp"

namespace VeltranePatterns {

struct DXFCodePage::Converter {
    explicit Converter(iconv_t h) : handle(h) {}
    ~Converter() { iconv_close(handle); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    iconv_t handle;
};

namespace {

std::string upperCase(std::string_view text) {
    std::string upper(text);
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); });
    return upper;
}

// The C library's name of the code page the header names, or nothing.
std::optional<std::string> converterName(const std::string& name) {
    for (const std::string_view prefix : {"ANSI_", "DOS"}) {
        if (name.starts_with(prefix)) {
            const std::string_view number = std::string_view(name).substr(prefix.size());
            if (!number.empty() && std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; })) {
                return "CP" + std::string(number);
            }
        }
    }
    if (name == "BIG5" || name == "GB2312" || name == "JOHAB") {
        return name;
    }
    if (name == "KSC5601") {
        return "EUC-KR";
    }
    return std::nullopt;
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
    const iconv_t handle = iconv_open("UTF-8", converter->c_str());
    if (handle == reinterpret_cast<iconv_t>(-1)) {
        return std::nullopt;
    }
    return DXFCodePage(std::make_shared<Converter>(handle));
}

std::string DXFCodePage::decode(std::string_view bytes) const {
    if (!converter_) {
        return windows1252ToUTF8(bytes);
    }
    iconv(converter_->handle, nullptr, nullptr, nullptr, nullptr);
    std::string text;
    // A byte becomes at most four of UTF-8.
    std::array<char, 256> chunk{};
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    while (inLeft > 0) {
        char* out = chunk.data();
        std::size_t outLeft = chunk.size();
        const std::size_t done = iconv(converter_->handle, &in, &inLeft, &out, &outLeft);
        const int error = errno;
        text.append(chunk.data(), chunk.size() - outLeft);
        if (done == static_cast<std::size_t>(-1) && error != E2BIG) {
            // A byte the code page does not define, or a sequence cut short.
            text.push_back(*in);
            ++in;
            --inLeft;
            iconv(converter_->handle, nullptr, nullptr, nullptr, nullptr);
        }
    }
    return text;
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
