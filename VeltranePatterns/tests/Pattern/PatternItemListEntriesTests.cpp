/*
 * Checks that PatternItemListEntries returns each added index and part unchanged, and that it
 * reports wide() exactly when some added entry breaks the small-form rule. That rule, spelled out
 * at the fits test below, is an index of at most lastSmallIndex and a part that is whole,
 * allParts, ownWhole, or below 29 once the reversed bit is cleared. The first test runs
 * hand-picked edge cases. The second runs seeded random tables. Both compare the table against a
 * plain vector of what was added.
 */
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "VeltranePatterns/Source/Pattern/PatternItemListEntries.hpp"

using namespace VeltranePatterns;
using Entry = PatternItemListEntries::Entry;

namespace {

constexpr std::uint32_t whole = PatternItemListEntries::whole;
constexpr std::uint32_t allParts = PatternItemListEntries::allParts;
constexpr std::uint32_t ownWhole = PatternItemListEntries::ownWhole;
constexpr std::uint32_t reversed = PatternItemListEntries::reversedBit;
// Equals 2^26 − 1 = 67,108,863, the largest index the cases treat as fitting the small form.
constexpr std::uint32_t lastSmallIndex = (1U << 26) - 1;

// The sizes are asserted first, so the loop never indexes past the table's end.
void expectReadBack(const PatternItemListEntries& table, const std::vector<Entry>& added) {
    ASSERT_EQ(table.size(), added.size());
    for (std::size_t e = 0; e < added.size(); ++e) {
        ASSERT_EQ(table[e], added[e]) << "entry " << e;
    }
}

} // namespace

TEST(PatternItemListEntries, EachEntryReadsBackAndTheFirstThatDoesNotFitWidensTheTable) {
    struct Case {
        Entry entry;
        bool fits;
    };
    const std::vector<Case> cases{
        {{0, whole}, true},
        {{0, allParts}, true},
        {{0, ownWhole}, true},
        {{0, 0}, true},
        {{0, 0 | reversed}, true},
        {{7, 28}, true},
        {{7, 28 | reversed}, true},
        {{lastSmallIndex, whole}, true},
        {{lastSmallIndex, allParts}, true},
        {{lastSmallIndex, ownWhole}, true},
        {{lastSmallIndex, 28 | reversed}, true},
        {{7, 29}, false},
        {{7, 30}, false},
        {{7, 31 | reversed}, false},
        {{7, 0x7FFF'FFFDU}, false},
        {{lastSmallIndex + 1, whole}, false},
        {{lastSmallIndex + 1, allParts}, false},
        {{lastSmallIndex + 1, ownWhole}, false},
        {{0xFFFF'FFFFU, 3}, false},
        {{0xFFFF'FFFFU, whole}, false},
    };
    // Each case after entries that fit, and followed by more of them.
    const std::vector<Entry> around{{1, whole}, {2, allParts}, {3, 5 | reversed}, {lastSmallIndex, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.entry.index) + " " + std::to_string(c.entry.part));
        PatternItemListEntries table;
        // Room for three is less than the nine entries pushed, so the table must grow as entries
        // are added.
        table.reserve(3);
        std::vector<Entry> added = around;
        added.push_back(c.entry);
        // The case sits in the middle, so the four entries before it must survive the widening and
        // the four after it are stored in whatever form the table then has.
        added.insert(added.end(), around.begin(), around.end());
        for (const Entry& entry : added) {
            table.push_back(entry);
        }
        EXPECT_EQ(table.wide(), !c.fits);
        expectReadBack(table, added);
    }
}

TEST(PatternItemListEntries, RandomEntriesReadBackInEitherForm) {
    for (std::uint64_t seed = 1; seed <= 200; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937_64 rng(seed);
        const auto below = [&](std::uint64_t n) { return static_cast<std::uint32_t>(rng() % n); };
        // Indices and parts near the edges of the small form, and anywhere.
        const auto index = [&] {
            switch (below(3)) {
            case 0:
                // Yields lastSmallIndex − 2 up to lastSmallIndex + 2, two of which are over the
                // limit.
                return lastSmallIndex - 2 + below(5);
            case 1:
                return below(100);
            default:
                return static_cast<std::uint32_t>(rng());
            }
        };
        const auto part = [&]() -> std::uint32_t {
            switch (below(5)) {
            case 0:
                return whole;
            case 1:
                return allParts;
            case 2:
                return ownWhole;
            default: {
                const std::uint32_t k =
                    below(2) == 0 ? 27 + below(6) : static_cast<std::uint32_t>(rng()) >> 1;
                return k | (below(2) == 0 ? reversed : 0U);
            }
            }
        };
        // Most tables stay small for a while: the odd one-off entries that
        // do not fit come at random places, or never.
        const bool anyLarge = below(2) == 0;
        PatternItemListEntries table;
        std::vector<Entry> added;
        bool fitsAll = true;
        for (std::uint32_t n = below(200); n > 0; --n) {
            Entry entry{index(), part()};
            // Clearing the reversed bit means 28 | reversed gives 28 and fits, while 29 does not.
            const std::uint32_t k = entry.part & ~reversed;
            const bool fits =
                entry.index <= lastSmallIndex &&
                (entry.part == whole || entry.part == allParts || entry.part == ownWhole || k < 29);
            if (!fits && !anyLarge) {
                // An index below 1000 with a part below 29 always fits, so a table without
                // anyLarge stays small.
                entry = {below(1000), below(29)};
            } else {
                fitsAll = fitsAll && fits;
            }
            table.push_back(entry);
            added.push_back(entry);
        }
        EXPECT_EQ(table.wide(), !fitsAll);
        expectReadBack(table, added);
        // Stops at the first failing seed rather than repeating the failure for up to 200 seeds.
        if (testing::Test::HasFailure()) {
            return;
        }
    }
}
