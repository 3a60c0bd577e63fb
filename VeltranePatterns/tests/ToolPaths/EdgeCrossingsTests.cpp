// The split of an outline's edges at their crossings keeps its promise: once
// each crossing is rounded to the grid and every edge led through the grid
// points it passes close by, no two pieces cross. Checked against every pair
// of pieces, on a few outlines built to hit the awkward places and on seeded
// random outlines on small grids, where rounded crossings land on edges and
// on each other and edges run at exactly 45°.

#include <cstddef>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "VeltranePatterns/Source/ToolPaths/EdgeCrossings.hpp"
#include "VeltranePatterns/Source/ToolPaths/GridArithmetic.hpp"

using namespace VeltranePatterns;

namespace {

using Segments = std::vector<GridSegment>;

Segments closedOutline(const std::vector<GridPoint>& points) {
    Segments edges;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const GridPoint& next = points[(i + 1) % points.size()];
        if (!(points[i] == next)) {
            edges.emplace_back(points[i], next);
        }
    }
    return edges;
}

std::string describe(const Segments& edges) {
    std::string text;
    for (const GridSegment& e : edges) {
        text += "(" + std::to_string(e.first.x) + "," + std::to_string(e.first.y) + ")-(" +
                std::to_string(e.second.x) + "," + std::to_string(e.second.y) + ") ";
    }
    return text;
}

// The split's pieces, checked: none without length, no two that cross.
void expectNoPiecesCross(const Segments& edges) {
    const auto split = splitAtCrossings(edges, 1'000'000);
    ASSERT_TRUE(split.has_value());
    const Segments& pieces = *split;
    ASSERT_GE(pieces.size(), edges.size());
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        EXPECT_FALSE(pieces[i].first == pieces[i].second) << describe({pieces[i]});
        for (std::size_t j = i + 1; j < pieces.size(); ++j) {
            ASSERT_FALSE(crossProperly(pieces[i], pieces[j]))
                << describe({pieces[i], pieces[j]}) << "cross, split from " << describe(edges);
        }
    }
}

TEST(SplitAtCrossings, LeavesNoPiecesThatCrossInAwkwardOutlines) {
    const std::vector<std::vector<GridPoint>> outlines{
        // A bow tie: the crossing at (2, 2) is on the grid.
        {{0, 0}, {4, 4}, {4, 0}, {0, 4}},
        // The edge from (2, 11) to (11, 2), at exactly 45°, runs through a
        // rounded crossing, touching only the corners of its square: led
        // past it, it crossed the piece from (7, -2) to (11, 3).
        {{21, -7},
         {8, 6},
         {2, 11},
         {11, 2},
         {6, -3},
         {15, 6},
         {19, 2},
         {12, 9},
         {20, 10},
         {39, -9},
         {-4, -10},
         {-26, 12}},
        // Many edges through one place between grid points.
        {{0, 0}, {5, 3}, {0, 3}, {5, 0}, {2, 5}, {3, -2}},
        // A 45° edge running past a vertex of another edge.
        {{0, 0}, {6, 6}, {6, 2}, {3, 3}, {2, 7}},
    };
    for (const auto& outline : outlines) {
        expectNoPiecesCross(closedOutline(outline));
    }
}

TEST(SplitAtCrossings, LeavesNoPiecesThatCrossInRandomOutlines) {
    std::mt19937_64 random(2087);
    for (int trial = 0; trial < 4000; ++trial) {
        const GridInteger size = std::uniform_int_distribution<GridInteger>(3, 24)(random);
        const int corners = std::uniform_int_distribution<int>(3, 14)(random);
        std::uniform_int_distribution<GridInteger> coordinate(-size, size);
        std::vector<GridPoint> points;
        for (int k = 0; k < corners; ++k) {
            // Half the corners a diagonal step (of any length) from the last.
            if (!points.empty() && k % 2 == 1) {
                const GridInteger step = coordinate(random);
                const GridInteger sign = std::bernoulli_distribution(0.5)(random) ? 1 : -1;
                points.push_back({points.back().x + step, points.back().y + sign * step});
            } else {
                points.push_back({coordinate(random), coordinate(random)});
            }
        }
        SCOPED_TRACE(trial);
        expectNoPiecesCross(closedOutline(points));
        if (::testing::Test::HasFatalFailure()) {
            return;
        }
    }
}

} // namespace
