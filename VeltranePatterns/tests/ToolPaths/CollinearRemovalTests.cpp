// Collinear-vertex removal drops only what does not move the outline: points
// on a straight edge and repeated points go, while every vertex of a finely
// divided curve that a chord would cut off stays, so imported regions keep
// their area. Each dropped vertex lies within the tolerance of the kept
// outline, however many are dropped in a row.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "VeltranePatterns/Source/ToolPaths/PolygonOutline.hpp"
#include "VeltranePatterns/tests/ToolPaths/RandomRoundOutlines.hpp"

using namespace VeltranePatterns;

namespace {

using Outline = std::vector<Coordinate>;

double shoelace(const Outline& p) {
    double twice = 0.0;
    for (std::size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
        twice += p[j].x * p[i].y - p[i].x * p[j].y;
    }
    return twice * 0.5;
}

double distanceToSegment(const Coordinate& p, const Coordinate& a, const Coordinate& b) {
    const Coordinate ab = b - a;
    const double lengthSquared = dotProduct(ab, ab);
    const double t = lengthSquared == 0.0 ? 0.0 : std::clamp(dotProduct(p - a, ab) / lengthSquared, 0.0, 1.0);
    return distance(p, a + ab * t);
}

// The largest distance of a dropped vertex from the kept edge that replaces
// it; the kept vertices must be a subsequence of the outline, in order.
double largestMove(const Outline& outline, const Outline& kept) {
    std::vector<std::size_t> at;
    std::size_t k = 0;
    for (std::size_t i = 0; i < outline.size() && k < kept.size(); ++i) {
        if (outline[i] == kept[k]) {
            at.push_back(i);
            ++k;
        }
    }
    EXPECT_EQ(at.size(), kept.size()) << "the kept vertices are not the outline's, in order";
    double largest = 0.0;
    for (std::size_t e = 0; e < at.size(); ++e) {
        const std::size_t from = at[e];
        const std::size_t to = at[(e + 1) % at.size()];
        for (std::size_t i = (from + 1) % outline.size(); i != to; i = (i + 1) % outline.size()) {
            largest = std::max(largest, distanceToSegment(outline[i], outline[from], outline[to]));
        }
    }
    return largest;
}

Outline arc(double cx, double cy, double radius, double from, double to, int vertices) {
    Outline p;
    for (int i = 0; i < vertices; ++i) {
        const double a = from + (to - from) * i / vertices;
        p.push_back({cx + radius * std::cos(a), cy + radius * std::sin(a), 0.0});
    }
    return p;
}

double tolerance(const Outline& p) {
    double minX = p[0].x, maxX = minX, minY = p[0].y, maxY = minY;
    for (const Coordinate& c : p) {
        minX = std::min(minX, c.x), maxX = std::max(maxX, c.x), minY = std::min(minY, c.y),
        maxY = std::max(maxY, c.y);
    }
    return relativeCollinearTolerance * std::max(maxX - minX, maxY - minY);
}

} // namespace

TEST(CollinearRemoval, DropsOnlyWhatDoesNotMoveTheOutline) {
    struct Case {
        std::string name;
        Outline outline;
        Outline expected;
    };
    const Case cases[] = {
        {"point between two on a line", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {{0, 0, 0}, {2, 0, 0}}},
        {"repeated vertex",
         {{0, 0, 0}, {10, 0, 0}, {10, 0, 0}, {10, 10, 0}},
         {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}},
        {"all at one place", {{3, 3, 0}, {3, 3, 0}, {3, 3, 0}}, {}},
        {"two points", {{0, 0, 0}, {1, 0, 0}}, {{0, 0, 0}, {1, 0, 0}}},
        // Half a percent off the chord: far beyond the tolerance, so it stays
        // (the old test of 0.05 in direction dropped it).
        {"slight bend",
         {{0, 0, 0}, {100, 1, 0}, {200, 0, 0}, {100, 100, 0}},
         {{0, 0, 0}, {100, 1, 0}, {200, 0, 0}, {100, 100, 0}}},
        {"points along every side of a square, first vertex mid-side",
         {{5, 0, 0}, {10, 0, 0}, {10, 5, 0}, {10, 10, 0}, {5, 10, 0}, {0, 10, 0}, {0, 5, 0}, {0, 0, 0}},
         {{10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}}},
        {"a straight edge rising in z",
         {{0, 0, 0}, {1, 0, 1}, {2, 0, 2}, {1, 1, 1}},
         {{0, 0, 0}, {2, 0, 2}, {1, 1, 1}}},
        {"a bend in z alone",
         {{0, 0, 0}, {1, 0, 1}, {2, 0, 0}, {1, 1, 0}},
         {{0, 0, 0}, {1, 0, 1}, {2, 0, 0}, {1, 1, 0}}},
        {"a spike back along its own edge",
         {{0, 0, 0}, {10, 0, 0}, {4, 0, 0}, {4, 4, 0}},
         {{0, 0, 0}, {10, 0, 0}, {4, 0, 0}, {4, 4, 0}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(removeCollinearPolygonPoints(c.outline), c.expected) << c.name;
    }
}

// Finely divided circles, arcs and straight edges with noise below the
// tolerance, in microns, millimetres and inches: the area stays within 0.01 %
// of the divided outline's own (in fact far closer), no dropped vertex lies
// further than the tolerance from the kept outline, and noise on straight
// edges goes.
TEST(CollinearRemoval, FinelyDividedCurvesKeepTheirArea) {
    struct Case {
        std::string name;
        Outline outline;
        std::size_t mostKept;
    };
    const auto rounded = [](double radius, int vertices) {
        // A rounded square: four quarter arcs joined by straight edges, each
        // straight edge divided into 50 points with noise far below the tolerance.
        Outline p;
        const double half = 2 * radius;
        for (int q = 0; q < 4; ++q) {
            const double a0 = q * std::numbers::pi / 2;
            const double cx = (q == 0 || q == 3) ? half : -half;
            const double cy = (q < 2) ? half : -half;
            const Outline quarter = arc(cx, cy, radius, a0, a0 + std::numbers::pi / 2, vertices / 4);
            p.insert(p.end(), quarter.begin(), quarter.end());
            const Coordinate from{cx + radius * std::cos(a0 + std::numbers::pi / 2),
                                  cy + radius * std::sin(a0 + std::numbers::pi / 2), 0};
            const double nx = q == 0 ? -2 * half : (q == 2 ? 2 * half : 0);
            const double ny = q == 1 ? -2 * half : (q == 3 ? 2 * half : 0);
            for (int k = 0; k < 50; ++k) {
                const double noise = ((k * 7919) % 13 - 6) * 1e-13 * radius;
                p.push_back({from.x + nx * k / 50 + noise, from.y + ny * k / 50 - noise, 0});
            }
        }
        return p;
    };
    const Case cases[] = {
        {"circle r 5 mm, 360 vertices (mm)", arc(0, 0, 5, 0, 2 * std::numbers::pi, 360), 360},
        {"circle r 5000 um, 100000 vertices (um)", arc(0, 0, 5000, 0, 2 * std::numbers::pi, 100000), 100000},
        {"circle r 0.2 in, 20000 vertices (in)", arc(0, 0, 0.2, 0, 2 * std::numbers::pi, 20000), 20000},
        {"half disc r 40 mm, 4096 vertices", arc(0, 0, 40, 0, std::numbers::pi, 4096), 4096},
        {"rounded square r 1 mm, 2000 arc vertices", rounded(1, 2000), 2008},
        {"rounded square r 800 um, 40000 arc vertices", rounded(800, 40000), 40008},
    };
    std::printf("%-44s %9s %9s %14s %12s\n", "outline", "vertices", "kept", "area change", "moved/tol");
    for (const Case& c : cases) {
        const Outline kept = removeCollinearPolygonPoints(c.outline);
        const double before = shoelace(c.outline);
        const double change = std::fabs(shoelace(kept) - before) / std::fabs(before);
        const double moved = largestMove(c.outline, kept) / tolerance(c.outline);
        std::printf("%-44s %9zu %9zu %13.2e%% %12.3f\n", c.name.c_str(), c.outline.size(), kept.size(),
                    100 * change, moved);
        EXPECT_LE(change, 1e-4) << c.name;
        EXPECT_LE(moved, 1.0 + 1e-6) << c.name;
        EXPECT_LE(kept.size(), c.mostKept) << c.name;
        // The straight edges' noisy points all go; the arcs keep their shape.
        EXPECT_GE(kept.size(), 8u) << c.name;
    }
}

// keepsEveryPolygonPoint, and the removal of an outline handed over whole,
// against the removal itself: outlines whose vertices lie off the chords of
// their neighbours by from nothing to many times the tolerance (where a
// quick proof that every vertex stays holds, fails, or nearly does), in
// sizes from a micron to a kilometre, convex and not, with few vertices and
// with many.
TEST(CollinearRemoval, KeepingEveryPointAgreesWithTheRemoval) {
    std::mt19937 random(8311u);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const double offsets[] = {0.0, 1e-3, 0.01, 0.02, 0.05, 0.1, 0.5, 1.0, 1.9, 2.0, 2.1, 1e3};
    int keptWhole = 0;
    for (int round = 0; round < 4000; ++round) {
        RandomRoundOutlines::Shape shape;
        shape.corners = 3 + static_cast<int>(unit(random) * (unit(random) < 0.8 ? 14 : 60));
        shape.size = std::pow(10.0, unit(random) * 9 - 3);
        shape.convex = unit(random) < 0.7;
        shape.least = 0.4;
        Outline outline = RandomRoundOutlines::roundOutline(random, shape);
        // Some corners moved onto the chord of their neighbours, then off
        // it across by a multiple of the tolerance.
        const double offset = offsets[static_cast<std::size_t>(unit(random) * std::size(offsets))];
        const double step = offset * tolerance(outline);
        for (std::size_t k = 0; k < outline.size(); ++k) {
            if (unit(random) < 0.3) {
                RandomRoundOutlines::moveOffChord(outline, k, step);
            }
        }
        const Outline removed = removeCollinearPolygonPoints(outline);
        const bool keepsAll = removed.size() == outline.size();
        EXPECT_EQ(keepsEveryPolygonPoint(outline), keepsAll) << "round " << round;
        EXPECT_EQ(removeCollinearPolygonPoints(Outline(outline)), removed) << "round " << round;
        keptWhole += keepsAll ? 1 : 0;
    }
    EXPECT_GT(keptWhole, 400); // the space holds outlines that keep every point and others
    EXPECT_LT(keptWhole, 3600);
}
