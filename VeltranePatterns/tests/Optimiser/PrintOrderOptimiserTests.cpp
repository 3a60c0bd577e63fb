#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "VeltranePatterns/Source/Items/PatternItems.hpp"
#include "VeltranePatterns/Source/Optimiser/PrintOrderOptimiser.hpp"
#include "VeltranePatterns/Source/Pattern/Pattern.hpp"

using namespace VeltranePatterns;

namespace {

PatternItemPtr line(Coordinate from, Coordinate to) {
    return std::make_shared<const Line>(from, to);
}
PatternItemPtr point(Coordinate at) {
    return std::make_shared<const Point>(at, Zovudidova::milliseconds(1));
}

// "i" for input item i placed as it is, "i'" for it reversed.
std::string placement(const std::vector<PatternItemPtr>& input, const std::vector<PatternItemPtr>& output) {
    std::string text;
    for (const PatternItemPtr& item : output) {
        if (!text.empty()) {
            text += ' ';
        }
        bool found = false;
        for (std::size_t i = 0; i < input.size() && !found; ++i) {
            if (input[i] == item) {
                text += std::to_string(i);
                found = true;
            }
        }
        for (std::size_t i = 0; i < input.size() && !found; ++i) {
            if (input[i]->startingCoordinate() ==
                    item->endingCoordinate().value_or(Coordinate{-1e300, 0, 0}) &&
                input[i]->endingCoordinate() == std::optional<Coordinate>(item->startingCoordinate())) {
                text += std::to_string(i) + "'";
                found = true;
            }
        }
        if (!found) {
            text += '?';
        }
    }
    return text;
}

std::string optimised(const std::vector<PatternItemPtr>& input) {
    return placement(input, optimizePatternItemOrderForPrinting(input));
}

} // namespace

TEST(PrintOrderOptimiser, RowsRunInASerpentine) {
    EXPECT_TRUE(optimizePatternItemOrderForPrinting({}).empty());
    // Four rows, minimum y 0, 1e-9, 5 and 9; the second and fourth run right to
    // left, also when a row has a single item.
    const std::vector<PatternItemPtr> items{point({30, 0, 0}),    point({10, 0, 0}), point({10, 5, 0}),
                                            point({20, 5, 0}),    point({7, 9, 0}),  point({3, 9, 0}),
                                            point({100, 1e-9, 0})};
    EXPECT_EQ(optimised(items), "1 0 6 2 3 4 5");
    // A single item, whatever its kind, comes back unchanged.
    for (const PatternItemPtr& item : {line({5, 5, 0}, {0, 0, 0}), point({1, 1, 1}),
                                       PatternItemPtr(std::make_shared<const PatternPause>(1.0))}) {
        EXPECT_EQ(optimizePatternItemOrderForPrinting({item}), std::vector<PatternItemPtr>{item});
    }
}

TEST(PrintOrderOptimiser, RowsOrderByTheExactMinimumXWhereFloatsTellNumbersNoApart) {
    // Minimum x that round to one float, or lie beyond the floats' range, or
    // are signed zeros, in rows run both ways: ordered by the exact numbers,
    // equal numbers in the input order.
    const double one = 1.0;
    const double above = std::nextafter(one, 2.0);
    const double huge = std::numeric_limits<double>::max();
    struct Case {
        std::vector<double> xs;
        std::string leftToRight;
        std::string rightToLeft;
    };
    const std::vector<Case> cases{
        {{above, one, std::nextafter(above, 2.0), one}, "1 3 0 2", "2 0 1 3"},
        {{1e300, huge, 1e39, -1e39, -huge, 4e38}, "4 3 5 2 0 1", "1 0 2 5 3 4"},
        {{0.0, -0.0, 1e-300, -1e-300, 5e-324}, "3 0 1 4 2", "2 4 0 1 3"},
    };
    for (const Case& c : cases) {
        // The row at y 0 runs left to right; at y 1 right to left, after a
        // first row of one item.
        for (const bool second : {false, true}) {
            std::vector<PatternItemPtr> items;
            for (const double x : c.xs) {
                items.push_back(point({x, second ? 1.0 : 0.0, 0}));
            }
            if (second) {
                items.push_back(point({0, 0, 0}));
            }
            const std::string last = std::to_string(c.xs.size());
            EXPECT_EQ(optimised(items), second ? last + " " + c.rightToLeft : c.leftToRight) << c.leftToRight;
        }
    }
}

TEST(PrintOrderOptimiser, ChainsRunEndToStartAndReverseWhereTheFarEndTouches) {
    // A ends where B ends: B is placed reversed after A.
    EXPECT_EQ(optimised({line({0, 0, 0}, {10, 0, 0}), line({20, 0, 0}, {10, 0, 0})}), "0 1'");
    // The second line comes first in its row; its end touches nothing but its
    // start touches the other line: it heads its chain reversed, and the chain
    // continues from its start.
    EXPECT_EQ(optimised({line({0, 0, 0}, {5, 3, 0}), line({0, 0, 0}, {-5, 4, 0})}), "1' 0");
    EXPECT_EQ(optimised({line({0, 0, 0}, {5, 3, 0}), line({-5, 4, 0}, {0, 0, 0})}), "1 0");
    // A chain only takes later items, and differences however small do not touch.
    EXPECT_EQ(optimised({line({0, 0, 0}, {10, 0, 0}), line({10, 1e-12, 0}, {20, 1e-12, 0})}), "0 1");
    // Touching is decided on x and y; an item that differs in z is reversed and
    // the chain continues from its start, where nothing is left to touch.
    EXPECT_EQ(optimised({line({0, 0, 0}, {10, 0, 0}), line({10, 0, 5}, {10, 20, 5}),
                         line({20, 20, 0}, {10, 20, 0})}),
              "0 1' 2");
    // A point starting exactly at the current point ends the chain.
    EXPECT_EQ(optimised({line({0, 0, 0}, {10, 0, 0}), point({10, 0, 0}), line({10, 0, 0}, {10, 10, 0})}),
              "0 1 2");
}

TEST(PrintOrderOptimiser, TiesKeepTheInputOrder) {
    // Items 1 and 3 have equal minimum x in a right-to-left row and keep their
    // input order; of the three items touching (0, 10) the chain takes the
    // earliest in that order, and the rest start later chains.
    const std::vector<PatternItemPtr> items{line({0, 0, 0}, {0, 10, 0}), line({0, 10, 0}, {5, 20, 0}),
                                            line({0, 10, 0}, {-5, 20, 0}), line({0, 10, 0}, {0, 30, 0})};
    EXPECT_EQ(optimised(items), "0 1 3' 2");
    EXPECT_EQ(placement(items, optimizePatternItemOrderForPrinting(items)),
              placement(items, optimizePatternItemOrderForPrinting(items)));
}

// The optimiser never meets an item without numbers: none can be made.
TEST(PrintOrderOptimiser, NoItemWithoutNumbersReachesIt) {
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_THROW((void)point({nan, 0, 0}), UnsoundPatternItem);
    EXPECT_THROW((void)line({10, 0, 0}, {nan, 5, 0}), UnsoundPatternItem);
    EXPECT_THROW((void)point({3, 3, nan}), UnsoundPatternItem);
}

TEST(PrintOrderOptimiser, EveryItemOnceInAGridOfTouchingLines) {
    std::vector<PatternItemPtr> items;
    for (int row = 0; row < 20; ++row) {
        for (int column = 0; column < 20; ++column) {
            const Coordinate a{static_cast<double>(column), static_cast<double>(row), 0};
            items.push_back(row % 3 == 0 ? line(a, a + Coordinate{1, 0, 0})
                                         : line(a + Coordinate{0, 1, 0}, a));
        }
    }
    const std::vector<PatternItemPtr> result = optimizePatternItemOrderForPrinting(items);
    const std::string text = placement(items, result);
    ASSERT_EQ(result.size(), items.size());
    EXPECT_EQ(text.find('?'), std::string::npos);
    for (std::size_t i = 0; i < items.size(); ++i) {
        const std::string name = std::to_string(i);
        const auto occurrences = [&](const std::string& token) {
            std::size_t count = 0;
            for (std::size_t at = 0;
                 (at = (" " + text + " ").find(" " + token + " ", at)) != std::string::npos; ++at) {
                ++count;
            }
            return count;
        };
        EXPECT_EQ(occurrences(name) + occurrences(name + "'"), 1u) << name;
    }
}

TEST(PrintOrderOptimiser, PatternKeepsSettingsLimitsAndLayers) {
    const std::vector<PatternItemPtr> first{line({0, 0, 0}, {10, 0, 0}), line({20, 0, 0}, {10, 0, 0})};
    const std::vector<PatternItemPtr> second{point({5, 5, 5}), point({1, 5, 5})};
    const Pattern pattern(Zovudidova::DistanceUnit::millimeters, 2, 3, 40, std::nullopt, 10.0, std::nullopt,
                          Pattern::XYPair{1, 2}, true, false, true,
                          {SolutionLayer(first, "B"), SolutionLayer(second, "A"), SolutionLayer({}, "")},
                          {-1, -2, -3}, {100, 200, 300});
    const std::shared_ptr<Pattern> optimised = pattern.optimizedForPrinting();
    EXPECT_EQ(optimised->lengthUnit(), Zovudidova::DistanceUnit::millimeters);
    EXPECT_EQ(optimised->xScaleFactor(), 2);
    EXPECT_EQ(optimised->yScaleFactor(), 3);
    EXPECT_EQ(optimised->featureWidth(), 40);
    EXPECT_FALSE(optimised->gridSpacing());
    EXPECT_EQ(optimised->canvasWidth(), 10.0);
    EXPECT_EQ(optimised->canvasUpperLeft(), (Pattern::XYPair{1, 2}));
    EXPECT_TRUE(optimised->continuous());
    EXPECT_TRUE(optimised->stayAtEndOfPatternWhenDone());
    EXPECT_EQ(optimised->minimumLimits(), (Pattern::Triple{-1, -2, -3}));
    EXPECT_EQ(optimised->maximumLimits(), (Pattern::Triple{100, 200, 300}));
    ASSERT_EQ(optimised->solutionLayers().size(), 3u);
    EXPECT_EQ(optimised->solutionLayers()[0].solutionName(), "B");
    EXPECT_EQ(placement(first, optimised->solutionLayers()[0].patternItems().madeItems()), "0 1'");
    EXPECT_EQ(optimised->solutionLayers()[1].solutionName(), "A");
    EXPECT_EQ(placement(second, optimised->solutionLayers()[1].patternItems().madeItems()), "1 0");
    EXPECT_TRUE(optimised->solutionLayers()[2].patternItems().empty());
    // The receiver keeps its order.
    EXPECT_EQ(pattern.solutionLayers()[1].patternItems(), second);
}

namespace {

// The order the optimiser promises, found the slow way: every chain step
// scans the serpentine list for the earliest unplaced item touching the
// current point exactly (0.0 and -0.0 alike).
struct Placed {
    std::size_t input;
    bool reversed;
};

std::vector<Placed> referencePlacement(const std::vector<PatternItemPtr>& items) {
    std::vector<std::size_t> order(items.size());
    for (std::size_t k = 0; k < items.size(); ++k) {
        order[k] = k;
    }
    const auto minOf = [&](std::size_t k) { return items[k]->limits(); };
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return minOf(a).minY < minOf(b).minY; });
    bool ascending = true;
    for (auto row = order.begin(); row != order.end();) {
        const double y = minOf(*row).minY;
        const auto end = std::find_if(row, order.end(), [&](std::size_t k) { return minOf(k).minY != y; });
        std::stable_sort(row, end, [&](std::size_t a, std::size_t b) {
            return ascending ? minOf(a).minX < minOf(b).minX : minOf(a).minX > minOf(b).minX;
        });
        ascending = !ascending;
        row = end;
    }
    const auto touches = [](const Coordinate& a, const Coordinate& b) { return a.x == b.x && a.y == b.y; };
    std::vector<bool> placed(order.size(), false);
    const auto next = [&](const Coordinate& at) -> std::optional<std::size_t> {
        for (std::size_t p = 0; p < order.size(); ++p) {
            const PatternItem& item = *items[order[p]];
            if (!placed[p] && (touches(item.startingCoordinate(), at) ||
                               (item.endingCoordinate() && touches(*item.endingCoordinate(), at)))) {
                return p;
            }
        }
        return std::nullopt;
    };
    std::vector<Placed> placements;
    const auto say = [&](std::size_t p, bool reversed) { placements.push_back({order[p], reversed}); };
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (placed[i]) {
            continue;
        }
        placed[i] = true;
        const PatternItem& first = *items[order[i]];
        if (!first.endingCoordinate()) {
            say(i, false);
            continue;
        }
        Coordinate current = *first.endingCoordinate();
        if (next(current) || !next(first.startingCoordinate())) {
            say(i, false);
        } else {
            say(i, true);
            current = first.startingCoordinate();
        }
        while (const auto j = next(current)) {
            placed[*j] = true;
            const PatternItem& item = *items[order[*j]];
            if (item.startingCoordinate() == current) {
                say(*j, false);
                if (!item.endingCoordinate()) {
                    break;
                }
                current = *item.endingCoordinate();
            } else {
                say(*j, true);
                current = item.startingCoordinate();
            }
        }
    }
    return placements;
}

} // namespace

TEST(PrintOrderOptimiser, OrderMatchesAChainSearchOverRandomCrowdedPoints) {
    // Lines, points and disc fills on a small grid of corners, so that many
    // items share end points (signed zeros among them), some lines closed;
    // then on larger grids, where most end points are an item's own.
    std::mt19937 random(20261214);
    for (int trial = 0; trial < 400; ++trial) {
        const int side = trial < 300 ? 1 + trial % 6 : 10 + trial % 30;
        std::uniform_int_distribution<int> corner(-side, side);
        const auto at = [&] {
            const auto value = [&] {
                const int v = corner(random);
                return v == 0 && random() % 2 == 0 ? -0.0 : static_cast<double>(v);
            };
            return Coordinate{value(), value(), 0.0};
        };
        std::vector<PatternItemPtr> items;
        const int count = static_cast<int>(random() % 60);
        for (int k = 0; k < count; ++k) {
            switch (random() % 6) {
            case 0:
                items.push_back(point(at()));
                break;
            case 1:
                items.push_back(std::make_shared<const ArcFill>(0.0, 1.0, at(), Zovudidova::degrees(0.0),
                                                                Zovudidova::degrees(360.0),
                                                                RotationalDirection::clockwise));
                break;
            case 2: {
                const Coordinate a = at();
                items.push_back(line(a, a));
                break;
            }
            default:
                items.push_back(line(at(), at()));
            }
        }
        const std::vector<PatternItemPtr> result = optimizePatternItemOrderForPrinting(items);
        const std::vector<Placed> expected = referencePlacement(items);
        ASSERT_EQ(result.size(), expected.size()) << "trial " << trial;
        for (std::size_t k = 0; k < result.size(); ++k) {
            const PatternItemPtr& input = items[expected[k].input];
            if (!expected[k].reversed) {
                ASSERT_EQ(result[k], input) << "trial " << trial << ", item " << k;
            } else {
                ASSERT_NE(result[k], input) << "trial " << trial << ", item " << k;
                const PatternItemPtr reversed = input->reversed();
                ASSERT_EQ(result[k]->startingCoordinate(), reversed->startingCoordinate())
                    << "trial " << trial;
                ASSERT_EQ(result[k]->endingCoordinate(), reversed->endingCoordinate()) << "trial " << trial;
            }
        }
    }
}
