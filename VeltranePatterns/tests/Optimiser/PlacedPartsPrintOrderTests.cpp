// The print order of a list that places the parts of shared shapes is the
// order of the same items held whole, item for item.

#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "VeltranePatterns/Source/Items/PatternItems.hpp"
#include "VeltranePatterns/Source/Items/SharedShape.hpp"
#include "VeltranePatterns/Source/Optimiser/PrintOrderOptimiser.hpp"
#include "VeltranePatterns/Source/Pattern/PatternItemList.hpp"
#include "VeltranePatterns/tests/Pattern/ExactItemText.hpp"

using namespace VeltranePatterns;
using ExactItemText::exact;
using Zovudidova::degrees;

namespace {

// Builds an arc fill from its inside and outside radii, centre and angles in degrees. Both angles
// default to 0 and the direction to clockwise.
PatternItemPtr ring(double inside, double outside, Coordinate center, double startDegrees = 0,
                    double endDegrees = 0, RotationalDirection direction = RotationalDirection::clockwise) {
    return std::make_shared<const ArcFill>(inside, outside, center, degrees(startDegrees),
                                           degrees(endDegrees), direction);
}

// A polygon of four corners, going first along +x and then +y from corner, all at the corner's z.
PatternItemPtr square(Coordinate corner, double side) {
    return std::make_shared<const Polygon>(std::vector<Coordinate>{corner, corner + Coordinate{side, 0, 0},
                                                                   corner + Coordinate{side, side, 0},
                                                                   corner + Coordinate{0, side, 0}});
}

SharedShapePtr shapeOf(std::vector<PatternItemPtr> parts) {
    return std::make_shared<const SharedShape>(std::move(parts));
}

// "i" for the input's entry i as it is, "i'" for it reversed, told apart by
// value (placed parts are made anew on every reading).
std::string orderText(const std::vector<PatternItemPtr>& input, const std::vector<PatternItemPtr>& output) {
    // Each input entry can name only one output item, so equal entries are given out in input
    // order.
    std::vector<bool> used(input.size(), false);
    std::string text;
    for (const PatternItemPtr& item : output) {
        // Items are compared by their exact text, because placed parts are fresh objects and
        // pointer equality would never match.
        const std::string made = exact(item);
        std::string name = "?";
        // Forward matches are tried before reversed ones, so an item equal to its own reversal is
        // named without a prime.
        for (std::size_t i = 0; i < input.size() && name == "?"; ++i) {
            if (!used[i] && made == exact(input[i])) {
                name = std::to_string(i);
                used[i] = true;
            }
        }
        for (std::size_t i = 0; i < input.size() && name == "?"; ++i) {
            if (!used[i] && made == exact(input[i]->reversed())) {
                name = std::to_string(i) + "'";
                used[i] = true;
            }
        }
        // Names are separated by spaces; "?" marks an output equal to no unused input, either as
        // it is or reversed.
        text += (text.empty() ? "" : " ") + name;
    }
    return text;
}

// Items on a small integer grid, so that many ends meet exactly and many
// boxes share their least y: shapes of polygons, arc fills (angles 0 put
// their ends on the grid, 90 degrees off it) and lines, lines and arcs from and to
// the ends made so far, points, fills, pauses and items without numbers.
class GridItems {
  public:
    // Seeding makes each list reproducible, so a failing seed shown by the trace can be rerun.
    explicit GridItems(std::uint64_t seed) : rng_(seed) {}

    // Adds one to three shapes, then zero to 39 entries. About 55% are placements of a random
    // shape and the rest are whole items. The start and end of every part or item are recorded in
    // ends_, so later items can begin exactly where earlier ones meet.
    PatternItemList list() {
        PatternItemList::Builder builder;
        for (int s = 1 + below(3); s > 0; --s) {
            shapes_.push_back(shape());
            builder.addShape(shapes_.back());
        }
        for (int n = below(40); n > 0; --n) {
            if (chance(0.55)) {
                const auto s = static_cast<std::uint32_t>(below(static_cast<int>(shapes_.size())));
                const Coordinate place = placeOnGrid();
                // Ends are taken from the parts as placed, because whole items must meet those
                // positions rather than the shape's own.
                const SharedShape& shape = *shapes_[s];
                for (std::size_t k = 0; k < shape.partCount(); ++k) {
                    ends_.push_back(shape.partStartAt(k, place));
                    if (const auto end = shape.partEndAt(k, place)) {
                        ends_.push_back(*end);
                    }
                }
                builder.appendPlacement(s, place);
            } else {
                PatternItemPtr item = wholeItem();
                ends_.push_back(item->startingCoordinate());
                if (const auto end = item->endingCoordinate()) {
                    ends_.push_back(*end);
                }
                builder.append(std::move(item));
            }
        }
        return builder.build();
    }

  private:
    // Gives a number from 0 to n-1, so n must be at least 1. shapes_ always has a shape before it
    // is drawn from.
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
    bool chance(double p) { return std::bernoulli_distribution(p)(rng_); }
    // A whole number about 0; at times -0, which meets 0.
    double grid(int n) {
        // For n = 12 this gives -6 to 5; for n = 3, -1 to 1, since n / 2 is integer division.
        const double value = below(n) - n / 2;
        return value == 0 && chance(0.3) ? -0.0 : value;
    }

    Coordinate placeOnGrid() {
        // x is even from 0 to 10, y is even from 0 to 6 or -0.0, and z is 0 or 1.
        return {2.0 * below(6), chance(0.1) ? -0.0 : 2.0 * below(4), static_cast<double>(below(2))};
    }

    // An end made so far, or a grid point.
    Coordinate someEnd() {
        // With no ends yet, or one time in five, a fresh point is taken with x from -6 to 5 and y
        // from -4 to 3.
        if (ends_.empty() || chance(0.2)) {
            return {grid(12), grid(8), 0};
        }
        return ends_[static_cast<std::size_t>(below(static_cast<int>(ends_.size())))];
    }

    RotationalDirection direction() {
        return chance(0.5) ? RotationalDirection::clockwise : RotationalDirection::counterClockwise;
    }

    PatternItemPtr gridRing(Coordinate center) {
        // The radii are drawn independently, so an inside radius can be negative or larger than
        // the outside one. The start angle is 0 with chance 0.8, the end angle with chance 0.7.
        const double inside = std::array<double, 4>{0, 1, -1, 2}[static_cast<std::size_t>(below(4))];
        const double outside = std::array<double, 4>{1, 2, -2, 3}[static_cast<std::size_t>(below(4))];
        return ring(inside, outside, center, chance(0.8) ? 0 : 90, chance(0.7) ? 0 : 90, direction());
    }

    SharedShapePtr shape() {
        std::vector<PatternItemPtr> parts(static_cast<std::size_t>(1 + below(4)));
        for (PatternItemPtr& part : parts) {
            if (chance(0.6)) {
                // A ring with chance 0.6; otherwise a square with chance 0.7 of the rest (0.28
                // overall), else a line (0.12).
                part = gridRing({grid(3), grid(3), 0});
            } else if (chance(0.7)) {
                part = square({grid(3), grid(3), 0}, 1 + below(2));
            } else {
                // A track of a repeated block.
                part = std::make_shared<const Line>(Coordinate{grid(3), grid(3), 0},
                                                    Coordinate{grid(3), grid(3), 0});
            }
        }
        return shapeOf(std::move(parts));
    }

    PatternItemPtr wholeItem() {
        const Coordinate from = someEnd();
        // Of nine values: 0 to 2 give lines, 3 an arc, 4 and 8 points, 5 a fill, 6 a ring or
        // square, 7 a pause.
        switch (below(9)) {
        case 0:
        case 1:
        case 2:
            return std::make_shared<const Line>(from, someEnd());
        case 3: {
            // Starts at the end: cos 0 is 1 and the radius a whole number.
            const double r = 1 + below(3);
            // For example, from (3,1,0) with r 2 gives centre (1,1,0), and the point at angle 0 is
            // back at (3,1,0).
            return std::make_shared<const Arc>(from - Coordinate{r, 0, 0}, degrees(0),
                                               degrees(chance(0.5) ? 0 : 90), r, direction());
        }
        case 4:
            return std::make_shared<const Point>(from, Zovudidova::milliseconds(1));
        case 5:
            return std::make_shared<const Fill>(from, FillDimensions{grid(6), grid(6), 0},
                                                chance(0.5) ? Fill::FillType::horizontal
                                                            : Fill::FillType::vertical);
        case 6:
            return chance(0.5) ? gridRing(from) : square(from, 1);
        case 7:
            // A pause takes no place, so `from` is drawn but left unused here.
            return std::make_shared<const PatternPause>(1.0);
        default:
            return std::make_shared<const Point>(from, Zovudidova::milliseconds(1));
        }
    }

    std::mt19937_64 rng_;
    std::vector<SharedShapePtr> shapes_;
    // Holds every start and end made so far; someEnd draws from it.
    std::vector<Coordinate> ends_;
};

// Counts entries that are placed parts flagged as reversed. placedPart is empty for whole items.
std::size_t reversedPlacedParts(const PatternItemList& list) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const auto placed = list.placedPart(i);
        count += placed && placed->reversed ? 1 : 0;
    }
    return count;
}

} // namespace

TEST(PlacedPartsPrintOrder, OrderIsTheOrderOfTheMadeItems) {
    std::size_t reversed = 0;
    for (std::uint64_t seed = 1; seed <= 400; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const PatternItemList list = GridItems(seed).list();
        // The list optimiser must give, text for text, the order that optimising the same items
        // held whole gives.
        const PatternItemList optimised = optimizePatternItemListForPrinting(list);
        ASSERT_EQ(exact(optimised.madeItems()), exact(optimizePatternItemOrderForPrinting(list.madeItems())));
        // Again over the result, whose parts are reversed already.
        ASSERT_EQ(exact(optimizePatternItemListForPrinting(optimised).madeItems()),
                  exact(optimizePatternItemOrderForPrinting(optimised.madeItems())));
        // Summed over all seeds, so the final check needs just one reversed placed part anywhere.
        reversed += reversedPlacedParts(optimised);
    }
    // The lists chain placed parts reversed, not only as they are.
    EXPECT_GT(reversed, 0u);
}

TEST(PlacedPartsPrintOrder, HandCases) {
    struct Case {
        const char* name;
        std::function<PatternItemList()> list;
        const char* order;
    };
    const SharedShapePtr pad = shapeOf({square({0, 0, 0}, 1)});
    // Starts at (2, 0) and ends at (1, 0) about the origin.
    const SharedShapePtr annulus = shapeOf({ring(1, 2, {0, 0, 0})});
    // Adds one shape and places it at each coordinate in turn, then appends the whole items.
    // Placements therefore take the first entry numbers.
    const auto placements = [](const SharedShapePtr& shape, std::vector<Coordinate> places,
                               std::vector<PatternItemPtr> after = {}) {
        PatternItemList::Builder builder;
        const std::uint32_t s = builder.addShape(shape);
        for (const Coordinate& place : places) {
            builder.appendPlacement(s, place);
        }
        for (PatternItemPtr& item : after) {
            builder.append(std::move(item));
        }
        return builder.build();
    };
    const std::vector<Case> cases{
        {"pads run in a serpentine of rows",
         [&] {
             // Entries 0 to 4 sit at (20,0), (0,0), (10,10), (0,10), (10,0). "1 4 0 2 3" runs the
             // row y = 0 left to right, then the row y = 10 right to left.
             return placements(pad, {{20, 0, 0}, {0, 0, 0}, {10, 10, 0}, {0, 10, 0}, {10, 0, 0}});
         },
         "1 4 0 2 3"},
        {"the leftmost fill's start touches its neighbour's end: both run reversed",
         [&] {
             // Entry 0 runs from (2,0) to (1,0), and entry 1, shifted by -1, from (1,0) to (0,0).
             // Reversed, 1 goes (0,0)→(1,0) and then 0 goes (1,0)→(2,0).
             return placements(annulus, {{0, 0, 0}, {-1, 0, 0}});
         },
         "1' 0'"},
        {"the parts of one pad chain, the second reversed",
         [&] {
             // A single placement of a two-part shape: its parts become entries 0 and 1 of the
             // made list.
             return placements(shapeOf({ring(1, 2, {0, 0, 0}), ring(-1, 3, {2, 0, 0})}), {{100, 0, 0}});
         },
         "1 0'"},
        {"a line joins the end of one pad's fill to the start of another's",
         [&] {
             // The line, entry 2, runs from entry 0's end at (1,0) to entry 1's start at (52,0),
             // so the order is 0, 2, 1.
             return placements(annulus, {{0, 0, 0}, {50, 0, 0}},
                               {std::make_shared<const Line>(Coordinate{1, 0, 0}, Coordinate{52, 0, 0})});
         },
         "0 2 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PatternItemList list = c.list();
        // Read once. Parts are remade on each reading, which is why orderText matches by value.
        const std::vector<PatternItemPtr> input = list.madeItems();
        // Both optimisers must give the expected order for the same input.
        EXPECT_EQ(orderText(input, optimizePatternItemListForPrinting(list).madeItems()), c.order);
        EXPECT_EQ(orderText(input, optimizePatternItemOrderForPrinting(input)), c.order);
    }
}
