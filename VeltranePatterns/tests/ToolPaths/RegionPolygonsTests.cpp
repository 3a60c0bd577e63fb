// The polygons that imports make of filled outlines (regions and hatched
// areas through fillRegion, solids and macro outlines through
// convexPolygonsForOutline): each strictly convex and left unchanged by the
// collinear removal, together covering the outline's even-odd area (computed
// independently), and written to a pattern file and read back as the same
// items. Outlines that enclose no area give no polygon and are said to.

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "EvenOddAreaReference.hpp"
#include "VeltranePatterns/Source/Items/Polygon.hpp"
#include "VeltranePatterns/Source/Pattern/Pattern.hpp"
#include "VeltranePatterns/Source/ToolPaths/ConvexPolygons.hpp"
#include "VeltranePatterns/Source/ToolPaths/EvenOddRegion.hpp"
#include "VeltranePatterns/Source/ToolPaths/PolygonOutline.hpp"
#include "VeltranePatterns/Source/ToolPaths/RegionFill.hpp"
#include "VeltranePatterns/Source/XML/PatternXMLReader.hpp"

using namespace VeltranePatterns;
using EvenOddAreaReference::evenOddArea;

namespace {

using Outline = std::vector<Coordinate>;

double twiceSignedArea(const Outline& p) {
    double twice = 0.0;
    for (std::size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
        twice += p[j].x * p[i].y - p[i].x * p[j].y;
    }
    return twice;
}

// Every corner turns the same way, none straight or doubling back, and the
// edges go round once.
bool strictlyConvex(const Outline& p) {
    const std::size_t n = p.size();
    double turning = 0.0;
    int positive = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const Coordinate& a = p[i];
        const Coordinate& b = p[(i + 1) % n];
        const Coordinate& c = p[(i + 2) % n];
        const double cross = (b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x);
        const double dot = (b.x - a.x) * (c.x - b.x) + (b.y - a.y) * (c.y - b.y);
        if (cross == 0.0) {
            return false;
        }
        positive += cross > 0.0 ? 1 : 0;
        turning += std::atan2(cross, dot);
    }
    return n >= 3 && (positive == 0 || positive == static_cast<int>(n)) &&
           std::fabs(std::fabs(turning) - 2 * std::numbers::pi) < 1e-6;
}

// A random star of 3 to 30 corners, spoiled at random: spikes out and back
// along one line, repeated vertices, vertices on straight runs, edges there
// and back, and (on a coarse grid) edges that cross and run along each other.
Outline spoiledOutline(std::mt19937& random) {
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const int corners = 3 + static_cast<int>(unit(random) * 28);
    const bool onGrid = unit(random) < 0.3;
    Outline p;
    for (int i = 0; i < corners; ++i) {
        Coordinate vertex{};
        if (onGrid) {
            vertex = {std::floor(unit(random) * 11), std::floor(unit(random) * 11), 0};
        } else {
            const double angle = 2 * std::numbers::pi * (i + 0.8 * unit(random)) / corners;
            const double radius = 100 + 900 * unit(random);
            vertex = {radius * std::cos(angle), radius * std::sin(angle), 0};
        }
        const double spoil = unit(random);
        if (p.empty() || spoil > 0.5) {
            p.push_back(vertex);
            continue;
        }
        const Coordinate last = p.back();
        if (spoil < 0.1) {
            // A spike out and back along the line from the last vertex.
            p.push_back(vertex);
            p.push_back({last.x + 2 * (vertex.x - last.x), last.y + 2 * (vertex.y - last.y), 0});
            p.push_back(vertex);
        } else if (spoil < 0.2) {
            p.push_back(vertex);
            p.push_back(vertex);
        } else if (spoil < 0.3) {
            // A run of vertices on the straight line to this one.
            for (const double t : {0.25, 0.5, 0.75}) {
                p.push_back({last.x + t * (vertex.x - last.x), last.y + t * (vertex.y - last.y), 0});
            }
            p.push_back(vertex);
        } else if (spoil < 0.4) {
            // An edge there and back.
            p.push_back(vertex);
            p.push_back(last);
            p.push_back(vertex);
        } else {
            // Back along the last edge, short of its start, and on.
            p.push_back({last.x + 0.5 * (vertex.x - last.x), last.y + 0.5 * (vertex.y - last.y), 0});
            p.push_back(vertex);
        }
    }
    return p;
}

struct ImportedPolygons {
    std::string name;
    std::function<FilledRegion(const Outline&)> make;
};

} // namespace

TEST(RegionPolygons, AreStrictlyConvexTileTheRegionAndReadBackAsThemselves) {
    const ImportedPolygons ways[] = {
        {"region fill", [](const Outline& p) { return fillRegion(p); }},
        {"convex parts", [](const Outline& p) { return convexPolygonsForOutline(p); }},
    };
    std::vector<Outline> outlines{
        // A photoplot region that runs out and back along one line.
        {{0, 0, 0}, {5, 0, 0}, {0.005001, 0, 0}, {6, -3, 0}, {6, 0, 0}},
        {{5, 0, 0}, {0.005001, 0, 0}, {6, -3, 0}, {6, 0, 0}, {0, 0, 0}},
    };
    std::mt19937 random(1213);
    for (int i = 0; i < 1500; ++i) {
        outlines.push_back(spoiledOutline(random));
    }
    for (const ImportedPolygons& way : ways) {
        std::vector<PatternItemPtr> all;
        for (std::size_t i = 0; i < outlines.size(); ++i) {
            const Outline& outline = outlines[i];
            const std::string name = way.name + ", outline " + std::to_string(i);
            const FilledRegion filled = way.make(outline);
            ASSERT_FALSE(filled.refused) << name;
            const double expected = evenOddArea(outline);
            EXPECT_EQ(filled.enclosesNoArea(), expected == 0.0) << name;
            double covered = 0.0;
            for (const PatternItemPtr& item : filled.polygons) {
                const Outline& points = patternItemAs<Polygon>(item)->points();
                EXPECT_TRUE(strictlyConvex(points)) << name;
                EXPECT_EQ(removeCollinearPolygonPoints(points), points) << name;
                covered += std::fabs(twiceSignedArea(points)) / 2;
            }
            EXPECT_NEAR(covered, expected, 1e-9 * expected) << name;
            all.insert(all.end(), filled.polygons.begin(), filled.polygons.end());
        }
        const Pattern imported(Zovudidova::DistanceUnit::microns, 1, 1, 50, 100.0, std::nullopt, std::nullopt,
                               std::nullopt, false, false, false, {SolutionLayer(all, "A")}, {}, {});
        const std::string saved = imported.dataForXMLRepresentation(1, std::nullopt, {});
        const ImportedPattern reopened = readPatternXMLData(saved);
        ASSERT_TRUE(reopened.pattern) << way.name;
        EXPECT_TRUE(reopened.notes.empty()) << way.name;
        ASSERT_EQ(reopened.pattern->solutionLayers().size(), 1u) << way.name;
        const auto& items = reopened.pattern->solutionLayers()[0].patternItems();
        ASSERT_EQ(items.size(), all.size()) << way.name;
        for (std::size_t k = 0; k < items.size(); ++k) {
            EXPECT_EQ(patternItemAs<Polygon>(items[k])->points(), patternItemAs<Polygon>(all[k])->points())
                << way.name << ", polygon " << k;
        }
    }
}

// Outlines whose coordinates all lie below about 1e-293 used to overflow the
// sweep's grid scale to infinity and convert it to an integer: they enclose
// no area a double can hold, at any scale, and give no piece.
TEST(RegionPolygons, OutlinesTooNearZeroForAnAreaGiveNone) {
    const std::vector<Outline> tiny{
        {{0, 0, 0}, {1e-300, 0, 0}, {1e-300, 1e-300, 0}, {0, 1e-300, 0}},
        {{0, 0, 0},
         {4e-300, 0, 0},
         {4e-300, 1e-300, 0},
         {2e-300, 1e-300, 0},
         {2e-300, 3e-300, 0},
         {0, 3e-300, 0}},
        {{0, 0, 0}, {2e-300, 2e-300, 0}, {2e-300, 0, 0}, {0, 2e-300, 0}},
        {{1e-310, 0, 0}, {3e-310, 1e-310, 0}, {0, 2e-310, 0}},
    };
    for (std::size_t i = 0; i < tiny.size(); ++i) {
        const EvenOddPieces swept = evenOddPieces(tiny[i], maximumRegionPieceVertices, true);
        EXPECT_TRUE(swept.tiled) << i;
        EXPECT_TRUE(swept.pieces.empty()) << i;
        EXPECT_EQ(swept.area, 0.0) << i;
        EXPECT_TRUE(fillRegion(tiny[i]).enclosesNoArea()) << i;
        EXPECT_TRUE(convexPolygonsForOutline(tiny[i]).enclosesNoArea()) << i;
    }
    EXPECT_FALSE(evenOddPieces({{0, 0, 0}, {1e-300, 0, 0}, {INFINITY, 1, 0}}, 8, true).tiled);
}

namespace {

// A pour whose top edge runs in teeth: the bottom edge, then the teeth from
// right to left, each down to its own depth (counter-clockwise).
Outline toothedOutline(std::mt19937& random, int teeth) {
    std::uniform_real_distribution<double> depth(0.0, 50.0);
    const double width = 200.0 / teeth;
    Outline p{{10, 10, 0}, {210, 10, 0}};
    for (int t = 0; t < teeth; ++t) {
        const double x = 210.0 - width * t;
        p.push_back({x, 160, 0});
        p.push_back({x - width / 2, 160 - depth(random), 0});
    }
    return p;
}

Outline mirrored(Outline p) {
    for (Coordinate& c : p) {
        std::swap(c.x, c.y);
    }
    return p;
}

} // namespace

// Upright teeth have the sweep's line meet most of their edges at once, so
// the sweep goes across them instead: its pieces are those of the mirror
// image (teeth lying on their side, swept as ever), mirrored back, each
// turning the way asked for, together tiling the outline.
TEST(RegionPolygons, UprightTeethAreSweptAsTheirMirrorImage) {
    std::mt19937 random(2291);
    for (int round = 0; round < 12; ++round) {
        const int teeth = std::uniform_int_distribution<int>(150, 1500)(random);
        const Outline upright = toothedOutline(random, teeth);
        const double area = std::fabs(twiceSignedArea(upright)) / 2;
        for (const bool counterClockwise : {true, false}) {
            const std::string name = std::to_string(teeth) + " teeth, " +
                                     (counterClockwise ? "counter-clockwise" : "clockwise") + " pieces";
            const EvenOddPieces swept =
                evenOddPieces(upright, maximumRegionPieceVertices, counterClockwise, PiecesWanted::always);
            const EvenOddPieces lying = evenOddPieces(mirrored(upright), maximumRegionPieceVertices,
                                                      !counterClockwise, PiecesWanted::always);
            ASSERT_TRUE(swept.tiled) << name;
            ASSERT_TRUE(lying.tiled) << name;
            EXPECT_FALSE(swept.crossesItself) << name;
            ASSERT_EQ(swept.pieces.size(), lying.pieces.size()) << name;
            double covered = 0.0;
            for (std::size_t k = 0; k < swept.pieces.size(); ++k) {
                const Outline& piece = swept.pieces[k];
                EXPECT_EQ(piece, mirrored(lying.pieces[k])) << name << ", piece " << k;
                EXPECT_TRUE(strictlyConvex(piece)) << name << ", piece " << k;
                EXPECT_EQ(twiceSignedArea(piece) > 0, counterClockwise) << name << ", piece " << k;
                covered += std::fabs(twiceSignedArea(piece)) / 2;
            }
            EXPECT_NEAR(covered, area, 1e-9 * area) << name;
            EXPECT_NEAR(swept.area, area, 1e-9 * area) << name;
        }
        // The fill as an import makes it covers the same.
        const FilledRegion filled = fillRegion(upright);
        ASSERT_FALSE(filled.refused) << teeth;
        double filledArea = 0.0;
        for (const PatternItemPtr& item : filled.polygons) {
            filledArea += std::fabs(twiceSignedArea(patternItemAs<Polygon>(item)->points())) / 2;
        }
        EXPECT_NEAR(filledArea, area, 1e-9 * area) << teeth;
    }
}
