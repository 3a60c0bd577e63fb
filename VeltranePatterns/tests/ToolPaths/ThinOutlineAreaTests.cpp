// Thin, nearly flat and far-off outlines keep their area whichever way they
// are filled: as a photoplot region or a hatch loop (fillRegion), as loops
// filled together (fillEvenOddLoops), and as a polygon read from a pattern
// file. Only an outline without area is left out as one, and none is refused.

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "EvenOddAreaReference.hpp"
#include "VeltranePatterns/Source/Items/Polygon.hpp"
#include "VeltranePatterns/Source/Pattern/Pattern.hpp"
#include "VeltranePatterns/Source/ToolPaths/RegionFill.hpp"
#include "VeltranePatterns/Source/XML/PatternXMLReader.hpp"

using namespace VeltranePatterns;

namespace {

using EvenOddAreaReference::evenOddAreaOfLoops;
using Outline = std::vector<Coordinate>;
using Loops = std::vector<Outline>;

double polygonsArea(const std::vector<PatternItemPtr>& polygons) {
    double total = 0.0;
    for (const PatternItemPtr& item : polygons) {
        const Outline& p = patternItemAs<Polygon>(item)->points();
        double twice = 0.0;
        for (std::size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
            twice += (p[j].x - p[0].x) * (p[i].y - p[0].y) - (p[i].x - p[0].x) * (p[j].y - p[0].y);
        }
        total += std::fabs(twice) / 2;
    }
    return total;
}

// The area of the box round the loops: the reference's rounding is a tiny
// share of it, and a region below that share has no area.
double boxArea(const Loops& loops) {
    double minX = INFINITY, maxX = -INFINITY, minY = INFINITY, maxY = -INFINITY;
    for (const Outline& loop : loops) {
        for (const Coordinate& p : loop) {
            minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
        }
    }
    return std::max(1.0, (maxX - minX) * (maxY - minY));
}

// Whether edges of the loops cross (inside both), found exactly for the
// integer coordinates below 2^25 that the tests use.
bool edgesCross(const Loops& loops) {
    std::vector<std::pair<Coordinate, Coordinate>> edges;
    for (const Outline& loop : loops) {
        for (std::size_t i = 0; i < loop.size(); ++i) {
            edges.emplace_back(loop[i], loop[(i + 1) % loop.size()]);
        }
    }
    const auto side = [](const Coordinate& a, const Coordinate& b, const Coordinate& c) {
        const double cross = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
        return cross > 0 ? 1 : (cross < 0 ? -1 : 0);
    };
    for (std::size_t i = 0; i < edges.size(); ++i) {
        for (std::size_t j = i + 1; j < edges.size(); ++j) {
            const auto& [a, b] = edges[i];
            const auto& [c, d] = edges[j];
            if (side(a, b, c) * side(a, b, d) < 0 && side(c, d, a) * side(c, d, b) < 0) {
                return true;
            }
        }
    }
    return false;
}

// Where edges cross, the crossings are placed on a grid of 2^-39 of the
// largest coordinate, and each moves the edges through it by up to half a
// step of it: the area may change by that along the edges' length.
double crossingGridAllowance(const Loops& loops) {
    if (!edgesCross(loops)) {
        return 0.0;
    }
    double largest = 0.0, length = 0.0;
    for (const Outline& loop : loops) {
        for (std::size_t i = 0; i < loop.size(); ++i) {
            const Coordinate& a = loop[i];
            const Coordinate& b = loop[(i + 1) % loop.size()];
            largest = std::max({largest, std::fabs(a.x), std::fabs(a.y)});
            length += std::hypot(b.x - a.x, b.y - a.y);
        }
    }
    return std::ldexp(largest, -38) * length;
}

// What a pattern file holding the outline as one polygon reads as: the
// polygons, or nothing with the note that it has no area.
struct ReadPolygon {
    std::vector<PatternItemPtr> polygons;
    std::vector<std::string> notes;
};

ReadPolygon readBack(const Outline& outline) {
    const Pattern pattern(Zovudidova::DistanceUnit::microns, 1, 1, 50, 100.0, std::nullopt, std::nullopt,
                          std::nullopt, false, false, false,
                          {SolutionLayer({std::make_shared<const Polygon>(outline)}, "A")}, {}, {});
    const ImportedPattern read = readPatternXMLData(pattern.dataForXMLRepresentation(1, std::nullopt, {}));
    ReadPolygon result{{}, read.notes};
    if (read.pattern && !read.pattern->solutionLayers().empty()) {
        result.polygons = read.pattern->solutionLayers().front().patternItems().madeItems();
    }
    return result;
}

// Checks every way of filling the loops (the pattern file for one loop only)
// against the area their even-odd region has.
void expectAreaKept(const Loops& loops, const std::string& name) {
    const double expected = evenOddAreaOfLoops(loops);
    const double box = boxArea(loops);
    const bool withoutArea = expected <= 1e-12 * box;
    const double tolerance = 1e-9 * expected + 1e-13 * box + crossingGridAllowance(loops);
    const FilledRegion together = fillEvenOddLoops(loops);
    ASSERT_FALSE(together.refused) << name;
    EXPECT_EQ(together.enclosesNoArea(), withoutArea) << name;
    EXPECT_NEAR(polygonsArea(together.polygons), expected, tolerance) << name;
    if (loops.size() != 1) {
        return;
    }
    const FilledRegion region = fillRegion(loops.front());
    ASSERT_FALSE(region.refused) << name;
    EXPECT_EQ(region.enclosesNoArea(), withoutArea) << name;
    EXPECT_NEAR(polygonsArea(region.polygons), expected, tolerance) << name;

    const ReadPolygon read = readBack(loops.front());
    EXPECT_EQ(read.notes, withoutArea ? std::vector<std::string>{"1 polygon has no area and was left out"}
                                      : std::vector<std::string>{})
        << name;
    EXPECT_NEAR(polygonsArea(read.polygons), expected, tolerance) << name;
}

Outline outlineOf(std::initializer_list<std::pair<double, double>> points) {
    Outline outline;
    for (const auto& [x, y] : points) {
        outline.push_back({x, y, 0});
    }
    return outline;
}

// Random outlines of the kinds that lost area: thin ones, ones whose points
// lie nearly on one slanted line, small ones that cross themselves and run
// along their own edges, and those made large and moved far from 0.
Outline randomOutline(std::mt19937& random, int kind) {
    const auto integer = [&random](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    const int count = integer(3, 9);
    Outline outline;
    switch (kind) {
    case 0: // thin: a width of one or two across up to 40000
        for (int i = 0; i < count; ++i) {
            outline.push_back({double(integer(0, 2)), double(integer(-20000, 20000)), 0});
        }
        break;
    case 1: { // nearly on a slanted line, up to a step off it
        const double a = integer(1000, 10000), b = integer(0, 3);
        for (int i = 0; i < count; ++i) {
            const double u = integer(0, 64);
            outline.push_back({u * a + integer(-1, 1), u * b + integer(-1, 1), 0});
        }
        break;
    }
    case 2: // small, crossing itself and running along its edges often
        for (int i = 0; i < count; ++i) {
            outline.push_back({double(integer(0, 16)), double(integer(0, 16)), 0});
        }
        break;
    default: { // the small kind made large and moved far off
        const double scale = integer(1, 1000);
        const double dx = integer(-1 << 24, 1 << 24), dy = integer(-1 << 24, 1 << 24);
        for (int i = 0; i < count; ++i) {
            outline.push_back({dx + scale * integer(0, 16), dy + scale * integer(0, 16), 0});
        }
    }
    }
    return outline;
}

} // namespace

TEST(ThinOutlineArea, QuotedOutlinesKeepTheirArea) {
    const Loops cases[] = {
        {outlineOf({{0, 0}, {0, 3}, {1, 14095}})},
        {outlineOf({{8193, 1}, {1, 0}, {0, -128}, {0, 0}})},
        // A triangle and a quadrilateral that runs back along its own edge,
        // crossing each other.
        {outlineOf({{14, 15}, {14, 4}, {15, 9}}), outlineOf({{6, 7}, {15, 5}, {3, 7}, {9, 6}})},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        expectAreaKept(cases[i], "case " + std::to_string(i));
    }
}

TEST(ThinOutlineArea, OutlinesWithoutAreaAreToldSoAndNotRefused) {
    Outline collinear;
    for (int k = 0; k < 40; ++k) {
        // On one line before rounding: k times a direction rounded once.
        collinear.push_back({1000 * std::cos(0.3) * k, 1000 * std::sin(0.3) * k, 0});
    }
    const Outline cases[] = {
        collinear,
        outlineOf({{5, 5}, {5, 5}, {5, 5}, {5, 5}}),
        outlineOf({{0, 0}, {2, 2}, {4, 0}, {2, 2}}),
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const std::string name = "case " + std::to_string(i);
        for (const FilledRegion& filled : {fillRegion(cases[i]), fillEvenOddLoops({cases[i]})}) {
            EXPECT_TRUE(filled.enclosesNoArea()) << name;
        }
        EXPECT_EQ(readBack(cases[i]).notes, std::vector<std::string>{"1 polygon has no area and was left out"})
            << name;
    }
}

TEST(ThinOutlineArea, RandomThinFarAndCrossingOutlinesKeepTheirArea) {
    std::mt19937 random(8202);
    for (int i = 0; i < 1200; ++i) {
        const int kind = i % 4;
        Loops loops{randomOutline(random, kind)};
        if (i % 3 == 0) {
            loops.push_back(randomOutline(random, kind)); // two loops of one hatch
        }
        expectAreaKept(loops, "outline " + std::to_string(i) + " of kind " + std::to_string(kind));
    }
}

namespace {

// The area of a simple outline, its corners taken relative to the first in
// extended precision, so that a slender one keeps its digits.
double simpleOutlineArea(const Outline& outline) {
    long double twice = 0.0L;
    const Coordinate& o = outline.front();
    for (std::size_t i = 0; i < outline.size(); ++i) {
        const Coordinate& p = outline[i];
        const Coordinate& q = outline[(i + 1) % outline.size()];
        twice += (static_cast<long double>(p.x) - o.x) * (static_cast<long double>(q.y) - o.y) -
                 (static_cast<long double>(q.x) - o.x) * (static_cast<long double>(p.y) - o.y);
    }
    return static_cast<double>(std::fabs(twice) / 2);
}

// A slender outline with corners that are no round numbers, turned and far
// from 0, is filled with its area every way, never refused nor taken for
// one without area. The fill places corners on a grid of 2^-52 of the
// largest coordinate: each may move by a step of it, and the area by that
// step along the outline.
void expectSlenderAreaKept(const Outline& outline, const std::string& name) {
    const double expected = simpleOutlineArea(outline);
    double largest = 0.0, perimeter = 0.0;
    for (std::size_t i = 0; i < outline.size(); ++i) {
        const Coordinate& p = outline[i];
        const Coordinate& q = outline[(i + 1) % outline.size()];
        largest = std::max({largest, std::fabs(p.x), std::fabs(p.y)});
        perimeter += std::hypot(q.x - p.x, q.y - p.y);
    }
    const double tolerance = 1e-9 * expected + std::ldexp(largest, -51) * perimeter;
    for (const FilledRegion& filled :
         {fillRegion(outline), fillEvenOddLoops({outline}), fillUnionOfLoops({outline})}) {
        ASSERT_FALSE(filled.refused) << name;
        ASSERT_FALSE(filled.enclosesNoArea()) << name;
        EXPECT_NEAR(polygonsArea(filled.polygons), expected, tolerance) << name;
    }
    const ReadPolygon read = readBack(outline);
    EXPECT_TRUE(read.notes.empty()) << name << ": " << (read.notes.empty() ? "" : read.notes.front());
    EXPECT_NEAR(polygonsArea(read.polygons), expected, tolerance) << name;
}

} // namespace

TEST(ThinOutlineArea, SlenderTurnedOutlinesAreFilledWithTheirArea) {
    // A triangle 17 long with an area of 2.97e-6, once refused.
    expectSlenderAreaKept(outlineOf({{164.54321916447071, -11.69914700390704},
                                     {154.47430999680728, 1.998190991971688},
                                     {163.79383991466437, -10.679722281648118}}),
                          "quoted triangle");
    std::mt19937 random(8704);
    const auto uniform = [&random](double low, double high) {
        return std::uniform_real_distribution<double>(low, high)(random);
    };
    for (int i = 0; i < 600; ++i) {
        const double length = uniform(1.0, 20.0);
        // Between 1e-10 and 1e-5 of the square on its length.
        const double thickness = length * std::pow(10.0, uniform(-10.0, -5.0));
        const double turn = uniform(0.0, 2 * std::numbers::pi);
        const double cx = uniform(-200.0, 200.0), cy = uniform(-200.0, 200.0);
        const auto place = [&](double along, double across) {
            return Coordinate{cx + along * std::cos(turn) - across * std::sin(turn),
                              cy + along * std::sin(turn) + across * std::cos(turn), 0};
        };
        // A triangle, or a four-sided sliver bulging to either side.
        Outline outline{place(0, 0), place(length, 0), place(uniform(0, length), thickness)};
        if (i % 2 == 1) {
            outline.insert(outline.begin() + 1, place(uniform(0, length), -uniform(0, thickness)));
        }
        expectSlenderAreaKept(outline, "outline " + std::to_string(i));
    }
}
