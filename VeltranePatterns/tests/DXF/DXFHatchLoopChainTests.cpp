// A hatch loop's edges are joined in their recorded order by their ends, so
// that a loop fills the same area whatever edge it starts at, also where it
// touches itself at a vertex and an edge's two ends both touch its
// neighbour. The areas are worked out from the drawn shapes, not from the
// import.

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "VeltranePatterns/Source/Import/DXF/DXFImport.hpp"
#include "VeltranePatterns/tests/DXF/DXFItemAreas.hpp"
#include "VeltranePatterns/tests/DXF/DXFItemDescriptions.hpp"
#include "VeltranePatterns/tests/DXF/DXFLoopEdges.hpp"
#include "VeltranePatterns/tests/DXF/DXFTestSupport.hpp"

using namespace VeltranePatterns;
using namespace DXFTestSupport;

namespace DXFHatchLoopChain {

using namespace DXFLoopEdges;

struct ChainLoop {
    std::string kind;
    std::vector<Edge> edges;
    double area = 0.0;
};

// The arc over the chord from one place to another, bulging to the left of
// the way from the first to the second (or to the right), sweeping the angle.
Edge arcOverChord(Place from, Place to, double sweepDegrees, bool bulgesLeft) {
    const double chord = std::hypot(to.x - from.x, to.y - from.y);
    const double r = chord / (2 * std::sin(sweepDegrees * halfTurn / 360));
    const double h = r * std::cos(sweepDegrees * halfTurn / 360);
    const Place left{-(to.y - from.y) / chord, (to.x - from.x) / chord};
    const double side = bulgesLeft ? -1.0 : 1.0; // the centre lies across the chord from the bulge
    const Place c{(from.x + to.x) / 2 + side * h * left.x, (from.y + to.y) / 2 + side * h * left.y};
    const double start = std::atan2(from.y - c.y, from.x - c.x) * 180 / halfTurn;
    return arcEdge(c, r, start, bulgesLeft ? -sweepDegrees : sweepDegrees);
}

// The edges rotated to start at the one of the index.
std::vector<Edge> startingAt(const std::vector<Edge>& edges, std::size_t first) {
    std::vector<Edge> rotated(edges.begin() + static_cast<std::ptrdiff_t>(first), edges.end());
    rotated.insert(rotated.end(), edges.begin(), edges.begin() + static_cast<std::ptrdiff_t>(first));
    return rotated;
}

// Petals round one vertex, each in a sector of its own: a D (a chord out and
// an arc back), a lens (two arcs), or a triangle; every petal starts and ends
// at the vertex, so the loop touches itself there once per petal.
ChainLoop randomPetals(std::mt19937& random) {
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const auto between = [&](double low, double high) { return low + (high - low) * unit(random); };
    const Place v{between(-30, 30), between(-30, 30)};
    const int petals = 2 + static_cast<int>(unit(random) * 4);
    const double sector = 360.0 / petals;
    const double base = between(0, 360);
    const double widest = std::min(0.9 * sector, 170.0);
    ChainLoop loop{"petals", {}, 0.0};
    for (int i = 0; i < petals; ++i) {
        const double direction = base + sector * (i + 0.5);
        const double length = between(2, 40);
        const Place tip = onCircle(v, length, direction);
        switch (static_cast<int>(unit(random) * 3)) {
        case 0: {
            const double sweep = between(5, widest);
            const bool left = unit(random) < 0.5;
            const Edge back = arcOverChord(tip, v, sweep, left);
            loop.edges.push_back(lineEdge(back.to, back.from));
            loop.edges.push_back(back);
            loop.area += segmentArea(back.radius, sweep);
            break;
        }
        case 1: {
            const double out = between(5, widest), in = between(5, widest);
            const Edge first = arcOverChord(v, tip, out, true);
            loop.edges.push_back(first);
            loop.edges.push_back(arcOverChord(first.to, first.from, in, true));
            loop.area += segmentArea(first.radius, out) + segmentArea(loop.edges.back().radius, in);
            break;
        }
        default: {
            const Place a = onCircle(v, between(2, 40), direction - between(1, sector * 0.45));
            const Place b = onCircle(v, between(2, 40), direction + between(1, sector * 0.45));
            loop.edges.insert(loop.edges.end(), {lineEdge(v, a), lineEdge(a, b), lineEdge(b, v)});
            loop.area += 0.5 * std::fabs((a.x - v.x) * (b.y - v.y) - (a.y - v.y) * (b.x - v.x));
        }
        }
    }
    // Lines written from either end.
    for (Edge& e : loop.edges) {
        if (!e.isArc && unit(random) < 0.5) {
            std::swap(e.from, e.to);
        }
    }
    return loop;
}

// Imports the loop once for every edge it may start at, each as a hatch on
// a layer of its own, and gives each one's filled area.
std::vector<double> areasStartingAtEveryEdge(const ChainLoop& loop, bool clockwise) {
    Groups hatches;
    for (std::size_t first = 0; first < loop.edges.size(); ++first) {
        const Groups hatch =
            hatchOf("H" + std::to_string(first), {groupsOf(startingAt(loop.edges, first), clockwise)});
        hatches.insert(hatches.end(), hatch.begin(), hatch.end());
    }
    const std::vector<double> areas = filledAreaOfEachLayer(hatches);
    EXPECT_EQ(areas.size(), loop.edges.size());
    return areas;
}

} // namespace DXFHatchLoopChain


TEST(DXFHatchLoopChain, QuotedSelfTouchingLoopsFillTheirAreaFromEveryEdge) {
    using namespace DXFHatchLoopChain;
    // An arc out and a line back, then a spike out and back along one line:
    // the arc's both ends touch the line after it.
    const Edge lens = arcOverChord({0, 0}, {40, 0}, 90, false);
    // Two circular segments touching at the origin, each an arc and its chord.
    const Edge right = arcOverChord({0, 0}, {30, 10}, 120, false);
    const Edge left = arcOverChord({0, 0}, {-30, 10}, 140, true);
    const ChainLoop cases[] = {
        {"arc-first lens with a spike",
         {lens, lineEdge(lens.to, lens.from), lineEdge({0, 0}, {0, 40}), lineEdge({0, 40}, {0, 0})},
         segmentArea(lens.radius, 90)},
        {"two circular segments touching at a point",
         {right, lineEdge(right.to, right.from), left, lineEdge(left.to, left.from)},
         segmentArea(right.radius, 120) + segmentArea(left.radius, 140)},
    };
    for (const ChainLoop& c : cases) {
        for (const bool clockwise : {false, true}) {
            SCOPED_TRACE(c.kind + (clockwise ? ", arcs written clockwise" : ""));
            for (const double area : areasStartingAtEveryEdge(c, clockwise)) {
                EXPECT_NEAR(area, c.area, 1e-9 * c.area);
            }
        }
    }
}

TEST(DXFHatchLoopChain, RandomSelfTouchingLoopsFillTheSameAreaFromEveryEdge) {
    using namespace DXFHatchLoopChain;
    std::mt19937 random(8703);
    for (int i = 0; i < 60; ++i) {
        const ChainLoop loop = randomPetals(random);
        const bool clockwise = i % 2 == 1;
        SCOPED_TRACE("loop " + std::to_string(i) + " of " + std::to_string(loop.edges.size()) + " edges");
        const std::vector<double> areas = areasStartingAtEveryEdge(loop, clockwise);
        for (const double area : areas) {
            EXPECT_NEAR(area, loop.area, 1e-9 * loop.area);
        }
    }
}
