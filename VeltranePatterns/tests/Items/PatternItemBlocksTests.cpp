#include <cstddef>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "VeltranePatterns/Source/Items/PatternItemBlocks.hpp"
#include "VeltranePatterns/Source/Items/PatternItems.hpp"

using namespace VeltranePatterns;

namespace {

// A kind that counts how many of it are alive.
struct Counted {
    explicit Counted(int value, int& alive) : value(value), alive(alive) { ++alive; }
    Counted(const Counted&) = delete;
    Counted& operator=(const Counted&) = delete;
    ~Counted() { --alive; }
    int value;
    int& alive;
};

} // namespace

// Items built in blocks are the items make_shared would give, and they stay
// valid after the maker is gone, whichever block they share.
TEST(PatternItemBlocks, ItemsAreWhatTheyWereMadeFromAndOutliveTheMaker) {
    std::vector<PatternItemPtr> items;
    std::shared_ptr<const Line> first;
    {
        PatternItemBlocks<Line, ArcFill> blocks;
        first = blocks.make<Line>(Coordinate{1, 2, 3}, Coordinate{4, 5, 6}, 7.0, std::nullopt, true);
        // Enough of both kinds to fill several blocks of each.
        for (int i = 0; i < 2000; ++i) {
            const double x = i;
            items.push_back(blocks.make<Line>(Coordinate{x, 0, 0}, Coordinate{x, 1, 0}));
            items.push_back(blocks.make<ArcFill>(0.5, 1.0, Coordinate{x, 2, 0}, Zovudidova::degrees(0.0),
                                                 Zovudidova::degrees(360.0), RotationalDirection::clockwise));
        }
    }
    EXPECT_EQ(first->startingPoint(), (Coordinate{1, 2, 3}));
    EXPECT_EQ(first->endingPoint(), (Coordinate{4, 5, 6}));
    EXPECT_EQ(first->velocity(), 7.0);
    EXPECT_EQ(first->acceleration(), std::nullopt);
    EXPECT_TRUE(first->surfaceSensing());
    for (std::size_t i = 0; i < items.size(); i += 2) {
        const double x = static_cast<double>(i / 2);
        const auto line = patternItemAs<Line>(items[i]);
        const auto disc = patternItemAs<ArcFill>(items[i + 1]);
        ASSERT_TRUE(line && disc) << i;
        EXPECT_EQ(line->endingPoint(), (Coordinate{x, 1, 0})) << i;
        EXPECT_EQ(disc->centerPoint(), (Coordinate{x, 2, 0})) << i;
        EXPECT_EQ(disc->outsideRadius(), 1.0) << i;
    }
}

// Every item is destroyed exactly once, when the last pointer to any item of
// its block goes, however the pointers are dropped.
TEST(PatternItemBlocks, EveryItemIsDestroyedOnceWithItsBlock) {
    int alive = 0;
    std::vector<std::shared_ptr<const Counted>> made;
    {
        PatternItemBlocks<Counted> blocks;
        for (int i = 0; i < 5000; ++i) {
            made.push_back(blocks.make<Counted>(i, alive));
        }
    }
    EXPECT_EQ(alive, 5000);
    std::shared_ptr<const Counted> kept = made.back();
    made.erase(made.begin() + 1000, made.end());
    EXPECT_EQ(made.front()->value, 0);
    EXPECT_EQ(made.back()->value, 999);
    made.clear();
    // The last block lives on for the one item still held.
    EXPECT_GT(alive, 0);
    EXPECT_LT(alive, 5000);
    EXPECT_EQ(kept->value, 4999);
    kept.reset();
    EXPECT_EQ(alive, 0);
}
