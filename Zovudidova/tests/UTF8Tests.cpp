/*
 * Tests the strict UTF-8 helpers: decodeUTF8 on boundary values and ill-formed input, appendUTF8
 * and decodeUTF8 as inverses over every scalar value, and firstIllFormedUTF8 on ASCII runs placed
 * around its eight-byte steps.
 */
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "Zovudidova/UTF8.hpp"

using namespace Zovudidova;

namespace {

struct DecodeCase {
    const char* name;
    std::string bytes;
    bool wellFormed;
    char32_t codePoint; // when well-formed
    std::size_t length; // of the sequence, or of the maximal subpart
};

} // namespace

TEST(UTF8, DecodesWellFormedSequencesAndMeasuresIllFormedOnes) {
    // Overlong, surrogate and above-U+10FFFF forms all measure 1, because their second byte
    // already lies outside the range the lead byte allows (after E0 only A0 to BF, after ED only
    // 80 to 9F); cut sequences measure the bytes that were still valid, so E2 82 gives 2 and F0 9F
    // C3 A9 gives 2.
    const DecodeCase cases[] = {
        {"NUL", std::string(1, '\0'), true, 0x0, 1},
        {"last of one byte", "\x7F", true, 0x7F, 1},
        {"first of two bytes", "\xC2\x80", true, 0x80, 2},
        {"last of two bytes", "\xDF\xBF", true, 0x7FF, 2},
        {"first of three bytes", "\xE0\xA0\x80", true, 0x800, 3},
        {"just below the surrogates", "\xED\x9F\xBF", true, 0xD7FF, 3},
        {"just above the surrogates", "\xEE\x80\x80", true, 0xE000, 3},
        {"last of three bytes", "\xEF\xBF\xBF", true, 0xFFFF, 3},
        {"first of four bytes", "\xF0\x90\x80\x80", true, 0x10000, 4},
        {"last scalar value", "\xF4\x8F\xBF\xBF", true, 0x10FFFF, 4},
        {"only the first sequence is read", "\xC3\xA9\xC3\xA9", true, 0xE9, 2},

        {"stray continuation byte", "\x80", false, 0, 1},
        {"stray last continuation byte", "\xBF\x80", false, 0, 1},
        {"overlong two bytes (C0)", "\xC0\xAF", false, 0, 1},
        {"overlong two bytes (C1)", "\xC1\xBF", false, 0, 1},
        {"overlong three bytes", "\xE0\x9F\xBF", false, 0, 1},
        {"overlong four bytes", "\xF0\x8F\xBF\xBF", false, 0, 1},
        {"high surrogate", "\xED\xA0\x80", false, 0, 1},
        {"low surrogate", "\xED\xBF\xBF", false, 0, 1},
        {"above U+10FFFF", "\xF4\x90\x80\x80", false, 0, 1},
        {"lead byte F5", "\xF5\x80\x80\x80", false, 0, 1},
        {"lead byte FF", "\xFF", false, 0, 1},
        {"two-byte cut at the end", "\xC3", false, 0, 1},
        {"three-byte cut at the end", "\xE2\x82", false, 0, 2},
        {"four-byte cut at the end", "\xF0\x9F\x98", false, 0, 3},
        {"three-byte cut by ASCII", "\xE2\x82z", false, 0, 2},
        {"four-byte cut by a lead byte", "\xF0\x9F\xC3\xA9", false, 0, 2},
        {"no bytes", "", false, 0, 0},
    };
    for (const auto& c : cases) {
        const UTF8Sequence sequence = decodeUTF8(c.bytes);
        EXPECT_EQ(sequence.wellFormed, c.wellFormed) << c.name;
        EXPECT_EQ(sequence.length, c.length) << c.name;
        EXPECT_EQ(sequence.codePoint, c.codePoint) << c.name;
    }
}

TEST(UTF8, EveryScalarValueEncodesAndDecodesBack) {
    std::string bytes;
    // The bound is inclusive and char32_t holds 0x110000, so the loop ends; surrogates are skipped
    // because appendUTF8 writes U+FFFD for them.
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF) {
            continue;
        }
        bytes.clear();
        appendUTF8(bytes, c);
        const UTF8Sequence sequence = decodeUTF8(bytes);
        ASSERT_TRUE(sequence.wellFormed) << std::hex << static_cast<unsigned long>(c);
        ASSERT_EQ(sequence.codePoint, c);
        // A length equal to the whole output shows appendUTF8 wrote exactly one sequence.
        ASSERT_EQ(sequence.length, bytes.size());
    }
    // Values without a UTF-8 form come out as U+FFFD.
    for (const char32_t c : {char32_t(0xD800), char32_t(0xDFFF), char32_t(0x110000)}) {
        bytes.clear();
        appendUTF8(bytes, c);
        EXPECT_EQ(bytes, "\xEF\xBF\xBD");
    }
}

TEST(UTF8, FindsTheFirstIllFormedSequence) {
    // position counts from the start of the whole string, not from from, and nullopt means no
    // fault.
    struct Case {
        std::string bytes;
        std::size_t from;
        std::optional<std::size_t> position;
        std::size_t length;
    };
    // ASCII runs on either side of an eight-byte word boundary, as the scan
    // steps over ASCII eight bytes at a time.
    const Case cases[] = {
        {"", 0, std::nullopt, 0},
        {"plain ASCII longer than a word", 0, std::nullopt, 0},
        {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 end", 0, std::nullopt, 0},
        {"0123456\xFFnopqrstu", 0, 7, 1},
        {"01234567\xFFopqrstu", 0, 8, 1},
        {"01234567\xC3\xA9ijklmnop\xE2\x82", 0, 18, 2},
        {"\xC3\xA9\xED\xA0\x80", 0, 2, 1},
        {"\xFF\xC3\xA9\xFF", 1, 3, 1},
        {"\xFF\xC3\xA9", 1, std::nullopt, 0},
    };
    // With 0123456 then FF the fault lies inside the first word and is found by the byte loop;
    // with 01234567 then FF it is the first byte of the second word; 18 is 8 ASCII bytes, C3 A9
    // and 8 more ASCII bytes before the cut E2 82; starting at 1 skips the leading FF, so the
    // fault found is the one at 3, or none.
    for (const auto& c : cases) {
        const auto fault = firstIllFormedUTF8(c.bytes, c.from);
        ASSERT_EQ(fault.has_value(), c.position.has_value()) << c.bytes;
        if (fault) {
            EXPECT_EQ(fault->position, *c.position) << c.bytes;
            EXPECT_EQ(fault->length, c.length) << c.bytes;
        }
    }
}
