// The region fill tiles an outline with convex pieces: every piece convex,
// together covering each point of the region once and nothing outside it,
// checked on a grid of sample points, with few pieces for outlines that have
// many vertices (at most about twice the fewest possible for a comb).

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "EvenOddAreaReference.hpp"
#include "VeltranePatterns/Source/Items/Polygon.hpp"
#include "VeltranePatterns/Source/ToolPaths/PolygonOutline.hpp"
#include "VeltranePatterns/Source/ToolPaths/RegionFill.hpp"

using namespace VeltranePatterns;

namespace {

using EvenOddAreaReference::evenOddArea;
using Outline = std::vector<Coordinate>;
constexpr double pi = 3.141592653589793;

double cross(const Coordinate& a, const Coordinate& b, const Coordinate& c) {
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

double area(const Outline& p) {
    double twice = 0.0;
    for (std::size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
        twice += p[j].x * p[i].y - p[i].x * p[j].y;
    }
    return std::fabs(twice) * 0.5;
}

// Convex, turning the given way (+1 counter-clockwise): no turn the other way
// beyond rounding.
bool isConvex(const Outline& p, double orientation) {
    double size = 0.0;
    for (const Coordinate& c : p) {
        size = std::max({size, std::fabs(c.x), std::fabs(c.y)});
    }
    for (std::size_t i = 0; i < p.size(); ++i) {
        const double turn = cross(p[i], p[(i + 1) % p.size()], p[(i + 2) % p.size()]);
        if (orientation * turn < -1e-12 * size * size) {
            return false;
        }
    }
    return true;
}

double signedArea2(const Outline& p) {
    double twice = 0.0;
    for (std::size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
        twice += p[j].x * p[i].y - p[i].x * p[j].y;
    }
    return twice;
}

// The x of every crossing of the outline with the row at height y, sorted. A
// point of the row is in the region (even-odd) when an odd number of these
// lie to its right; the edges of a cut-in line, run there and back, cancel out.
std::vector<double> rowCrossings(const Outline& p, double y) {
    std::vector<double> xs;
    for (std::size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
        if ((p[i].y > y) != (p[j].y > y)) {
            xs.push_back((p[j].x - p[i].x) * (y - p[i].y) / (p[j].y - p[i].y) + p[i].x);
        }
    }
    std::sort(xs.begin(), xs.end());
    return xs;
}

// The span of a convex piece on the row at height y, ends included; none
// when the row misses it.
bool convexSpan(const Outline& p, double y, double& from, double& to) {
    from = INFINITY;
    to = -INFINITY;
    for (std::size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
        const Coordinate& a = p[j];
        const Coordinate& b = p[i];
        if (std::min(a.y, b.y) > y || std::max(a.y, b.y) < y) {
            continue;
        }
        // A level edge on the row lies in the span whole.
        const double x0 = a.y == b.y ? a.x : a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y);
        const double x1 = a.y == b.y ? b.x : x0;
        from = std::min({from, x0, x1});
        to = std::max({to, x0, x1});
    }
    return from <= to;
}

void arcPoints(Outline& out, double cx, double cy, double r, double from, double to, int steps) {
    for (int k = 0; k <= steps; ++k) {
        const double a = from + (to - from) * k / steps;
        out.push_back({cx + r * std::cos(a), cy + r * std::sin(a), 0});
    }
}

// A board with rows by columns of round clearances, each row joined to the
// left edge by a cut-in over the upper halves and back under the lower ones.
Outline pour(int rows, int columns) {
    Outline p{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
    for (int row = rows; row >= 1; --row) {
        const double y = row * 10.0 / (rows + 1);
        p.push_back({0, y, 0});
        for (int c = 1; c <= columns; ++c) {
            arcPoints(p, c * 10.0 / (columns + 1), y, 0.7, pi, 0.0, 16);
        }
        for (int c = columns; c >= 1; --c) {
            arcPoints(p, c * 10.0 / (columns + 1), y, 0.7, 2 * pi, pi, 16);
        }
        p.push_back({0, y, 0});
    }
    return p;
}

// Rows of clearances as in the pour, every other row moved half a pitch
// along, the rows so close that the top of each clearance lies a gap below
// the cut-in of the row above: the flat triangles along a cut-in line hold
// those tops.
Outline staggeredPour(int rows, int columns, double gap) {
    constexpr double radius = 0.4;
    const double pitch = radius + gap;
    const double width = 2.0 * (columns + 1);
    Outline p{{0, 0, 0}, {width, 0, 0}, {width, pitch * (rows + 1), 0}, {0, pitch * (rows + 1), 0}};
    for (int row = rows; row >= 1; --row) {
        const double y = row * pitch;
        const double shift = row % 2 == 1 ? -0.5 : 0.5;
        p.push_back({0, y, 0});
        for (int c = 1; c <= columns; ++c) {
            arcPoints(p, c * 2.0 + shift, y, radius, pi, 0.0, 16);
        }
        for (int c = columns; c >= 1; --c) {
            arcPoints(p, c * 2.0 + shift, y, radius, 2 * pi, pi, 16);
        }
        p.push_back({0, y, 0});
    }
    return p;
}

Outline comb(int teeth, double toothWidth = 1.0) {
    Outline p{{0, 0, 0}, {2.0 * teeth, 0, 0}};
    for (int t = teeth - 1; t >= 0; --t) {
        p.push_back({2.0 * t + 0.5 + toothWidth, 1, 0});
        p.push_back({2.0 * t + 0.5 + toothWidth, 5, 0});
        p.push_back({2.0 * t + 0.5, 5, 0});
        p.push_back({2.0 * t + 0.5, 1, 0});
    }
    return p;
}

Outline circle(int vertices) {
    Outline p;
    arcPoints(p, 0, 0, 5, 0, 2 * pi * (vertices - 1) / vertices, vertices - 1);
    return p;
}

Outline reversed(Outline p) {
    return {p.rbegin(), p.rend()};
}

// Every piece convex and running the outline's way, their areas adding up to
// the region's, and each sample point held by one piece where it lies in the
// region (even-odd) and by none elsewhere. The samples are taken row by row:
// the outline's crossings with a row tell which of its samples the region
// holds, each piece's span on it which samples the piece holds. Returns the
// points held wrongly.
int expectTiling(const Outline& region, const std::vector<Outline>& pieces, const std::string& name,
                 double regionArea) {
    const double orientation = signedArea2(region) >= 0 ? 1.0 : -1.0;
    double covered = 0.0;
    for (const Outline& piece : pieces) {
        EXPECT_TRUE(isConvex(piece, orientation)) << name;
        EXPECT_GE(orientation * signedArea2(piece), 0.0) << name;
        EXPECT_LE(piece.size(), maximumRegionPieceVertices) << name;
        covered += area(piece);
    }
    EXPECT_NEAR(covered, regionArea, regionArea * 1e-9 + 1e-12) << name;
    double minX = region[0].x, maxX = minX, minY = region[0].y, maxY = minY;
    for (const Coordinate& c : region) {
        minX = std::min(minX, c.x), maxX = std::max(maxX, c.x), minY = std::min(minY, c.y),
        maxY = std::max(maxY, c.y);
    }
    // Sample points at odd fractions, so that none lies on an edge.
    constexpr int columns = 97;
    constexpr int rows = 89;
    std::vector<double> sampleX(columns);
    for (int i = 0; i < columns; ++i) {
        sampleX[i] = minX + (maxX - minX) * (i + 0.3183) / columns;
    }
    int wrong = 0;
    std::vector<int> holding(columns + 1);
    for (int j = 0; j < rows; ++j) {
        const double y = minY + (maxY - minY) * (j + 0.5772) / rows;
        // How many pieces hold each sample, counted as the difference from the one before.
        std::fill(holding.begin(), holding.end(), 0);
        for (const Outline& piece : pieces) {
            double from = 0.0, to = 0.0;
            if (convexSpan(piece, y, from, to)) {
                ++holding[std::lower_bound(sampleX.begin(), sampleX.end(), from) - sampleX.begin()];
                --holding[std::upper_bound(sampleX.begin(), sampleX.end(), to) - sampleX.begin()];
            }
        }
        const std::vector<double> crossings = rowCrossings(region, y);
        int held = 0;
        for (int i = 0; i < columns; ++i) {
            held += holding[i];
            const auto right =
                crossings.end() - std::upper_bound(crossings.begin(), crossings.end(), sampleX[i]);
            wrong += held != (right % 2 == 1 ? 1 : 0) ? 1 : 0;
        }
    }
    EXPECT_EQ(wrong, 0) << name;
    return wrong;
}

} // namespace

TEST(RegionFill, PiecesTileTheRegionExactly) {
    struct Case {
        std::string name;
        Outline outline;
        std::size_t mostPieces;
    };
    const Case cases[] = {
        {"L shape", {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {1, 2, 0}, {0, 2, 0}}, 2},
        {"comb of 20 teeth", comb(20), 2 * 21},
        {"comb of 20 teeth, clockwise", reversed(comb(20)), 2 * 21},
        // Long, flat fan triangles over crowded cells, their bases on one line.
        {"comb of 400 hair-thin teeth", comb(400, 0.001), 2 * 401},
        {"circle of 2000 vertices", circle(2000), 5},
        {"pour with 3 by 4 clearances", pour(3, 4), 12 * 32},
        {"pour with 3 by 4 clearances, clockwise", reversed(pour(3, 4)), 12 * 32},
        // Cut into fans, about two pieces for every three of its 484 reflex
        // corners; swept into pieces instead, nearly one for each.
        {"staggered clearances, tops 1e-4 under the cut-ins above", staggeredPour(4, 4, 1e-4), 16 * 24},
    };
    for (const Case& c : cases) {
        const auto pieces = convexPiecesOfRegion(c.outline);
        expectTiling(c.outline, pieces, c.name, area(c.outline));
        EXPECT_LE(pieces.size(), c.mostPieces) << c.name;
    }
}

TEST(RegionFill, PiecesKeepTheOutlinesDirectionAndFirstPiecesStartAtItsStart) {
    const Outline l{{0, 0, 0}, {2, 0, 0}, {2, -1, 0}, {1, -1, 0}, {1, -2, 0}, {0, -2, 0}};
    EXPECT_EQ(convexPiecesOfRegion(l),
              (std::vector<Outline>{{{0, 0, 0}, {2, 0, 0}, {2, -1, 0}, {1, -1, 0}},
                                    {{1, -1, 0}, {1, -2, 0}, {0, -2, 0}, {0, 0, 0}}}));
}

namespace {

Outline randomStar(std::mt19937& random, int vertices, bool alternating) {
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    Outline p;
    for (int i = 0; i < vertices; ++i) {
        const double angle = 2 * pi * i / vertices;
        const double radius = alternating ? (i % 2 == 0 ? 100.0 : 60.0) : 10 + 90 * unit(random);
        p.push_back({radius * std::cos(angle), radius * std::sin(angle), 0});
    }
    return p;
}

Outline randomPoints(std::mt19937& random, int vertices) {
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    Outline p;
    for (int i = 0; i < vertices; ++i) {
        p.push_back({1000 * unit(random), 1000 * unit(random), 0});
    }
    return p;
}

// Vertices on a small integer grid: edges run along each other, vertices lie
// on other edges, and the resolved loops touch.
Outline randomGridPoints(std::mt19937& random, int vertices) {
    std::uniform_int_distribution<int> place(0, 10);
    Outline p;
    for (int i = 0; i < vertices; ++i) {
        p.push_back({static_cast<double>(place(random)), static_cast<double>(place(random)), 0});
    }
    return p;
}

} // namespace

// Seeded random outlines of four kinds, both ways round: the pieces are
// convex, run the outline's way, lie in the region and cover it once, and
// their area is the region's by the even-odd rule, computed independently.
TEST(RegionFill, RandomOutlinesAreTiledByTheirEvenOddRegion) {
    std::mt19937 random(59);
    std::uniform_int_distribution<int> vertexCount(3, 40);
    struct Kind {
        std::string name;
        std::function<Outline()> make;
        int outlines;
    };
    const Kind kinds[] = {
        {"simple star", [&] { return randomStar(random, vertexCount(random), false); }, 200},
        {"crossing itself (random points)", [&] { return randomPoints(random, vertexCount(random)); }, 200},
        {"crossing itself on a 0-10 grid", [&] { return randomGridPoints(random, vertexCount(random)); },
         300},
        {"wound twice",
         [&] {
             Outline twice = randomStar(random, vertexCount(random), false);
             const Outline once = twice;
             for (const Coordinate& c : once) {
                 twice.push_back({c.x * 0.7, c.y * 0.7, 0});
             }
             return twice;
         },
         50},
    };
    std::printf("%-34s %9s %9s %16s %14s\n", "kind", "outlines", "pieces", "worst area error",
                "wrong samples");
    for (const Kind& kind : kinds) {
        std::size_t pieceCount = 0;
        double worst = 0.0;
        int wrong = 0;
        for (int i = 0; i < kind.outlines; ++i) {
            Outline outline = kind.make();
            if (i % 2 == 1) {
                outline = reversed(outline);
            }
            const auto pieces = convexPiecesOfRegion(outline);
            const double expected = evenOddArea(outline);
            double covered = 0.0;
            for (const Outline& piece : pieces) {
                covered += area(piece);
            }
            pieceCount += pieces.size();
            worst = std::max(worst, std::fabs(covered - expected) / std::max(expected, 1e-300));
            wrong += expectTiling(outline, pieces, kind.name + " " + std::to_string(i), expected);
        }
        std::printf("%-34s %9d %9zu %15.1e%% %14d\n", kind.name.c_str(), kind.outlines, pieceCount,
                    100 * worst, wrong);
    }
}

// A star of 20,000 vertices with alternating radii used to run out the
// cutter's budget and fall back to pieces that covered 44 % more than the
// star; a bow tie and a line are tiled by their even-odd region as well.
TEST(RegionFill, LargeStarsAndDegenerateOutlinesAreTiled) {
    std::mt19937 random(63);
    const Outline bowTie{{0, 0, 0}, {2, 2, 0}, {2, 0, 0}, {0, 2, 0}};
    expectTiling(bowTie, convexPiecesOfRegion(bowTie), "bow tie", 2.0);
    EXPECT_TRUE(convexPiecesOfRegion({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}).empty());
    EXPECT_TRUE(convexPiecesOfRegion({{0, 0, 0}, {1, 0, 0}, {std::nan(""), 1, 0}}).empty());
    EXPECT_TRUE(convexPiecesOfRegion({}).empty());
    for (const int vertices : {20'000}) {
        const Outline star = randomStar(random, vertices, true);
        expectTiling(star, convexPiecesOfRegion(star), "star of " + std::to_string(vertices), area(star));
    }
}

// Edges of a split outline that run along each other used to be ordered by
// their addresses, so that the pieces of such an outline changed with what
// had been allocated and freed before the fill: here a star crossing itself on
// a coarse grid, filled again after blocks of many sizes were allocated and
// half of them freed in a shuffled order.
TEST(RegionFill, PiecesDoNotHangOnWhatWasAllocatedBefore) {
    std::mt19937 random(64552);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<double> angles(1200);
    for (double& angle : angles) {
        angle = 2 * pi * unit(random);
    }
    std::sort(angles.begin(), angles.end());
    Outline star;
    for (const double angle : angles) {
        const double radius = 20 * (0.2 + 0.8 * unit(random));
        star.push_back({std::round(radius * std::cos(angle)), std::round(radius * std::sin(angle)), 0});
    }
    const auto first = convexPiecesOfRegion(star);
    ASSERT_FALSE(first.empty());
    std::vector<std::unique_ptr<char[]>> held;
    for (int round = 1; round <= 4; ++round) {
        std::vector<std::unique_ptr<char[]>> blocks;
        for (int block = 0; block < 2000; ++block) {
            blocks.emplace_back(new char[std::size_t{16} << (block % 7)]);
        }
        std::shuffle(blocks.begin(), blocks.end(), random);
        for (std::size_t block = 0; block < blocks.size(); block += 2) {
            held.push_back(std::move(blocks[block]));
        }
        blocks.clear();
        EXPECT_TRUE(convexPiecesOfRegion(star) == first) << "round " << round;
    }
}

TEST(RegionFill, LoopsFillTheirEvenOddRegionOrTheUnionOfTheirRegions) {
    const auto square = [](double x, double y, double side) {
        return Outline{{x, y, 0}, {x + side, y, 0}, {x + side, y + side, 0}, {x, y + side, 0}};
    };
    const Outline bowTie{{0, 0, 0}, {4, 4, 0}, {4, 0, 0}, {0, 4, 0}};
    struct Case {
        std::string name;
        std::vector<Outline> loops;
        double evenOdd;
        double united;
    };
    const Case cases[] = {
        {"overlapping squares", {square(0, 0, 10), square(5, 5, 10)}, 150, 175},
        {"nested, one way", {square(0, 0, 10), square(4, 4, 2)}, 96, 100},
        {"nested, either way", {square(0, 0, 10), reversed(square(4, 4, 2))}, 96, 100},
        {"one square twice", {square(0, 0, 10), square(0, 0, 10)}, 0, 100},
        {"side by side, touching", {square(0, 0, 2), square(2, 0, 2)}, 8, 8},
        // Its two triangles of 4 each, one running each way; the square
        // covers 2 of the left one.
        {"bow tie over a square", {bowTie, square(0, 0, 2)}, 8 + 4 - 2 * 2, 8 + 4 - 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const bool united : {false, true}) {
            const FilledRegion filled = united ? fillUnionOfLoops(c.loops) : fillEvenOddLoops(c.loops);
            EXPECT_FALSE(filled.refused);
            double total = 0.0;
            for (const auto& item : filled.polygons) {
                const auto polygon = patternItemAs<Polygon>(item);
                ASSERT_NE(polygon, nullptr);
                EXPECT_TRUE(isConvex(polygon->points(), 1.0));
                total += area(polygon->points());
            }
            EXPECT_NEAR(total, united ? c.united : c.evenOdd, 1e-9) << (united ? "union" : "even-odd");
        }
    }
}

// Loops whose pieces would take more vertices than allowed are refused as
// too large, not cut in part.
TEST(RegionFill, LoopsPastTheirPieceBoundAreRefusedAsTooLarge) {
    std::vector<Outline> rings;
    for (int k = 1; k <= 40; ++k) {
        const double d = k;
        rings.push_back({{-d, -d, 0}, {d, -d, 0}, {d, d, 0}, {-d, d, 0}});
    }
    const FilledRegion whole = fillEvenOddLoops(rings);
    ASSERT_FALSE(whole.refused);
    std::size_t vertices = 0;
    for (const PatternItemPtr& item : whole.polygons) {
        vertices += patternItemAs<Polygon>(item)->points().size();
    }
    for (const FilledRegion& bounded : {fillEvenOddLoops(rings, vertices / 2), fillUnionOfLoops(rings, 3)}) {
        EXPECT_TRUE(bounded.refused);
        EXPECT_TRUE(bounded.tooLarge);
        EXPECT_TRUE(bounded.polygons.empty());
    }
}
