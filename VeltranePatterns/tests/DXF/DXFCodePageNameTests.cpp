// Under every code page the reader accepts, each name of one byte and of two
// reads as the code page's own table gives it: each character the page
// reads and writes back with the same bytes as that character, each other
// byte marked (and so mended and told where the name is made). Checked
// against digests of every one- and two-byte sequence worked out from
// Python's codecs (scripts/generate-code-page-tables.py), row by row of the
// first byte; and, through whole imports, names that differ in the file
// stay different layers, each mended one told.

#include <cctype>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "VeltranePatterns/Source/Import/DXF/DXFCodePage.hpp"
#include "VeltranePatterns/Source/Import/DXF/DXFImport.hpp"
#include "VeltranePatterns/Source/Import/DXF/DXFNames.hpp"
#include "VeltranePatterns/tests/DXF/CodePageDigests.hpp"
#include "VeltranePatterns/tests/DXF/DXFTestSupport.hpp"

using namespace VeltranePatterns;
using namespace DXFTestSupport;

namespace {

std::uint64_t fnv(std::string_view bytes, std::uint64_t digest) {
    for (const char byte : bytes) {
        digest = (digest ^ static_cast<unsigned char>(byte)) * 0x100000001B3ULL;
    }
    return digest;
}

// The digest of the names the byte, and each pair it begins, read as.
std::uint64_t rowDigest(const DXFCodePage& page, int first) {
    std::uint64_t digest = 0xCBF29CE484222325ULL;
    std::string sequence(1, static_cast<char>(first));
    for (int second = -1; second < 256; ++second) {
        if (second >= 0) {
            sequence = {static_cast<char>(first), static_cast<char>(second)};
        }
        const std::string name = page.decodeName(sequence);
        digest = fnv(std::string(1, static_cast<char>(name.size())), digest);
        digest = fnv(name, digest);
    }
    return digest;
}

// The code pages the reader accepts, by their names in the header.
std::set<std::string> acceptedPages() {
    std::set<std::string> pages;
    for (const char* prefix : {"ANSI_", "DOS"}) {
        for (int number = 1; number < 100000; ++number) {
            if (const std::string name = prefix + std::to_string(number); DXFCodePage::named(name)) {
                pages.insert(name);
            }
        }
    }
    for (const char* name :
         {"BIG5", "GB2312", "JOHAB", "KSC5601", "UTF8", "UTF-8", "ANSI", "EUC-KR", "CP1252"}) {
        if (DXFCodePage::named(name)) {
            pages.insert(name);
        }
    }
    return pages;
}

// Names of one byte (all but the line end), and of two whose first is above
// 127: after each, a spread of second bytes over the ranges the double-byte
// pages follow a lead byte with, and beyond them.
std::vector<std::string> namesToImport() {
    std::vector<std::string> names;
    for (int b = 0; b < 256; ++b) {
        if (b != '\n') {
            names.emplace_back(1, static_cast<char>(b));
        }
    }
    const std::vector<int> spread{0x20, 0x31, 0x40, 0x41, 0x5C, 0x7E, 0x7F,
                                  0x80, 0x93, 0xA0, 0xA1, 0xD2, 0xFE, 0xFF};
    for (int first = 0x80; first < 256; ++first) {
        for (const int second : spread) {
            names.push_back(std::string{static_cast<char>(first), static_cast<char>(second)});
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

TEST(DXFCodePageNames, EveryPageReadsEveryOneAndTwoByteSequenceAsItsTable) {
    std::set<std::string> tabled;
    for (const auto& page : CodePageDigests::pages) {
        tabled.insert(std::string(page.name));
    }
    EXPECT_EQ(acceptedPages(), tabled);
    for (const auto& reference : CodePageDigests::pages) {
        SCOPED_TRACE(std::string(reference.name));
        // The header's name in any letter case.
        std::string lower(reference.name);
        for (char& c : lower) {
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        ASSERT_TRUE(DXFCodePage::named(lower).has_value());
        const auto page = DXFCodePage::named(reference.name);
        ASSERT_TRUE(page.has_value());
        for (int first = 0; first < 256; ++first) {
            EXPECT_EQ(rowDigest(*page, first), reference.rows[static_cast<std::size_t>(first)])
                << "sequences beginning with byte " << first;
        }
    }
}

TEST(DXFCodePageNames, NamesThatDifferInTheFileStayApartAndMendedOnesAreTold) {
    for (const auto& page : CodePageDigests::pages) {
        SCOPED_TRACE(std::string(page.name));
        const auto codePage = DXFCodePage::named(page.name);
        ASSERT_TRUE(codePage.has_value());
        const std::vector<std::string> names = namesToImport();

        Groups entities;
        for (std::size_t k = 0; k < names.size(); ++k) {
            const std::string x = std::to_string(k);
            entities.insert(entities.end(),
                            {{0, "LINE"}, {8, names[k]}, {10, x}, {20, "0"}, {11, x}, {21, "1"}});
        }
        const auto state =
            readDXFDrawing(writeTemporaryFile("code-page-names.dxf", dxfText({{0, "SECTION"},
                                                                              {2, "HEADER"},
                                                                              {9, "$DWGCODEPAGE"},
                                                                              {3, std::string(page.name)},
                                                                              {0, "ENDSEC"}}) +
                                                                         entitiesSection(entities)));
        ASSERT_TRUE(state.has_value());

        // Each name a layer of its own, in the order first used, with its line.
        ASSERT_EQ(state->layers().size(), names.size());
        std::size_t mended = 0;
        for (std::size_t k = 0; k < names.size(); ++k) {
            const auto& layer = state->layers()[k];
            EXPECT_EQ(layer.items.size(), 1u) << k;
            // Each name as the code page reads it, or mended and told where
            // a byte reads as no character of its own or the name is no
            // text a pattern file holds.
            const std::string read = codePage->decodeName(names[k]);
            if (layer.name.find("\uFFFD") != std::string::npos) {
                ++mended;
                continue;
            }
            EXPECT_EQ(read.find(nameByteMark), std::string::npos) << "name " << k;
            EXPECT_EQ(layer.name, read) << "name " << k;
        }
        EXPECT_EQ(namesTold(state->notes), mended);
    }
}
