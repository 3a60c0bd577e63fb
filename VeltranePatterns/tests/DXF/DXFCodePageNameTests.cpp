// Under every code page the reader accepts, names that differ in the file
// are different layers: each name of one byte and of two bytes (a
// checkerboard of the pairs a double-byte page begins with a lead byte, a
// spread of pairs of high bytes in the others) is a layer of its own. A layer's name is either told as
// mended, or the code page writes it back, by the C library's own
// converter, as exactly the bytes the file holds.

#include <algorithm>
#include <cerrno>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>
#include <iconv.h>

#include "VeltranePatterns/Source/Import/DXF/DXFCodePage.hpp"
#include "VeltranePatterns/Source/Import/DXF/DXFImport.hpp"
#include "VeltranePatterns/tests/DXF/DXFTestSupport.hpp"
#include "Zovudidova/UTF8.hpp"

using namespace VeltranePatterns;
using namespace DXFTestSupport;

namespace {

// A code page the reader accepts, by the header's name and the C library's.
struct Page {
    std::string name;
    std::string library;
};

std::vector<Page> acceptedPages() {
    std::vector<Page> pages;
    // The C library knows no code page of more digits.
    for (const char* prefix : {"ANSI_", "DOS"}) {
        for (int number = 1; number < 100000; ++number) {
            const std::string name = prefix + std::to_string(number);
            if (DXFCodePage::named(name)) {
                pages.push_back({name, "CP" + std::to_string(number)});
            }
        }
    }
    for (const auto& [name, library] : {std::pair{"BIG5", "BIG5"}, std::pair{"GB2312", "GB2312"},
                                        std::pair{"JOHAB", "JOHAB"}, std::pair{"KSC5601", "EUC-KR"}}) {
        if (DXFCodePage::named(name)) {
            pages.push_back({name, library});
        }
    }
    return pages;
}

// One of the C library's converters, closed when it goes.
class Converter {
  public:
    Converter(const std::string& to, const std::string& from) : handle_(iconv_open(to.c_str(), from.c_str())) {}
    ~Converter() {
        if (handle_ != reinterpret_cast<iconv_t>(-1)) {
            iconv_close(handle_);
        }
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    operator iconv_t() const { return handle_; }

  private:
    iconv_t handle_;
};

// The text as the C library's converter writes it, or nothing where it
// cannot.
std::optional<std::string> convert(iconv_t handle, const std::string& text) {
    iconv(handle, nullptr, nullptr, nullptr, nullptr);
    std::string out(text.size() * 8 + 16, '\0');
    char* in = const_cast<char*>(text.data());
    std::size_t inLeft = text.size();
    char* to = out.data();
    std::size_t toLeft = out.size();
    if (iconv(handle, &in, &inLeft, &to, &toLeft) == static_cast<std::size_t>(-1) ||
        iconv(handle, nullptr, nullptr, &to, &toLeft) == static_cast<std::size_t>(-1)) {
        return std::nullopt;
    }
    out.resize(out.size() - toLeft);
    return out;
}

// The name as the code page writes it, character by character. Windows-1252
// reads the five bytes it leaves undefined as the control characters of their
// value, which the C library does not write back: those are written as that
// byte.
std::optional<std::string> writtenBack(iconv_t encoder, std::string_view name, bool windows1252) {
    std::string bytes;
    while (!name.empty()) {
        const auto sequence = Zovudidova::decodeUTF8(name);
        const std::string character(name.substr(0, std::max<std::size_t>(1, sequence.length)));
        name.remove_prefix(character.size());
        const char32_t c = sequence.codePoint;
        if (windows1252 && (c == 0x81 || c == 0x8D || c == 0x8F || c == 0x90 || c == 0x9D)) {
            bytes.push_back(static_cast<char>(c));
        } else if (const auto written = convert(encoder, character)) {
            bytes += *written;
        } else {
            return std::nullopt;
        }
    }
    return bytes;
}

// Names of one byte (all but the line end), and of two whose first is above
// 127: after a byte that begins a character of two, every second byte from
// 0x40 to 0x7E and, above 127, those of the other parity than the first
// (a checkerboard over the pairs); after the others, a spread of bytes.
std::vector<std::string> namesFor(iconv_t decoder) {
    std::vector<std::string> names;
    const auto lineByte = [](int value) { return value != '\n'; };
    for (int b = 0; b < 256; ++b) {
        if (lineByte(b)) {
            names.emplace_back(1, static_cast<char>(b));
        }
    }
    const std::vector<int> spread{0x20, 0x41, 0x5C, 0x80, 0xA0, 0xAA, 0xD2, 0xFF};
    for (int first = 0x80; first < 256; ++first) {
        const std::string lead(1, static_cast<char>(first));
        iconv(decoder, nullptr, nullptr, nullptr, nullptr);
        char out[16];
        char* in = const_cast<char*>(lead.data());
        std::size_t inLeft = 1, outLeft = sizeof out;
        char* to = out;
        const bool begins =
            iconv(decoder, &in, &inLeft, &to, &outLeft) == static_cast<std::size_t>(-1) && errno == EINVAL;
        if (begins) {
            for (int second = 0; second < 256; ++second) {
                if ((second >= 0x40 && second <= 0x7E) || (second >= 0x80 && (second + first) % 2 == 1)) {
                    names.push_back(lead + static_cast<char>(second));
                }
            }
        } else {
            for (const int second : spread) {
                names.push_back(lead + static_cast<char>(second));
            }
        }
    }
    return names;
}

// How many names the notes tell as changed: one line each, and a count of the rest.
std::size_t namesTold(const std::vector<std::string>& notes) {
    std::size_t told = 0;
    for (const std::string& note : notes) {
        if (note.starts_with("Layer name ")) {
            ++told;
        } else if (const auto more = note.find(" more layer name"); more != std::string::npos) {
            told += std::stoul(note.substr(0, more));
        }
    }
    return told;
}

} // namespace

TEST(DXFCodePageNames, EveryPageKeepsNamesThatDifferInTheFileApart) {
    const std::vector<Page> pages = acceptedPages();
    // The reader takes at least the code pages drawings are written in.
    std::set<std::string> accepted;
    for (const Page& page : pages) {
        accepted.insert(page.name);
    }
    for (const char* name : {"ANSI_874", "ANSI_932", "ANSI_936", "ANSI_949", "ANSI_950", "ANSI_1250", "ANSI_1251",
                             "ANSI_1253", "ANSI_1254", "ANSI_1255", "ANSI_1256", "ANSI_1257", "ANSI_1258",
                             "ANSI_1252", "DOS437", "DOS850", "DOS866", "BIG5", "GB2312", "JOHAB", "KSC5601"}) {
        EXPECT_TRUE(accepted.contains(name)) << name;
    }
    for (const Page& page : pages) {
        SCOPED_TRACE(page.name);
        const Converter decoder("UTF-8", page.library), encoder(page.library, "UTF-8");
        ASSERT_NE(decoder, reinterpret_cast<iconv_t>(-1));
        ASSERT_NE(encoder, reinterpret_cast<iconv_t>(-1));
        const std::vector<std::string> names = namesFor(decoder);

        Groups entities;
        for (std::size_t k = 0; k < names.size(); ++k) {
            const std::string x = std::to_string(k);
            entities.insert(entities.end(), {{0, "LINE"}, {8, names[k]}, {10, x}, {20, "0"}, {11, x}, {21, "1"}});
        }
        const auto state = readDXFDrawing(writeTemporaryFile(
            "code-page-names.dxf",
            dxfText({{0, "SECTION"}, {2, "HEADER"}, {9, "$DWGCODEPAGE"}, {3, page.name}, {0, "ENDSEC"}}) +
                entitiesSection(entities)));
        ASSERT_TRUE(state.has_value());

        // Each name a layer of its own, in the order first used, with its line.
        ASSERT_EQ(state->layers().size(), names.size());
        std::size_t mended = 0;
        for (std::size_t k = 0; k < names.size(); ++k) {
            const auto& layer = state->layers()[k];
            EXPECT_EQ(layer.items.size(), 1u) << k;
            if (layer.name.find("\uFFFD") != std::string::npos) {
                ++mended;
                continue;
            }
            EXPECT_EQ(writtenBack(encoder, layer.name, page.name == "ANSI_1252"), names[k]) << "name " << k;
        }
        EXPECT_EQ(namesTold(state->notes), mended);
    }
}
