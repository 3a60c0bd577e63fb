// The sweep that finds which edges cross, against looking at every pair, on
// seeded random sets of segments chosen to be awkward: on a small grid (edges
// that run along each other, share ends, stand vertical, end on other edges
// or have no length), through one shared place (many edges crossing at once,
// there or at a place between grid points), long and packed close together,
// and all of these scaled out to the largest coordinates allowed.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "VeltranePatterns/Source/ToolPaths/CrossingSweep.hpp"

using namespace VeltranePatterns;

namespace {

using Segments = std::vector<GridSegment>;
using Pairs = std::vector<std::pair<std::size_t, std::size_t>>;

int side(const GridPoint& a, const GridPoint& b, const GridPoint& c) {
    __extension__ using Wide = __int128;
    const Wide cross = Wide{b.x - a.x} * (c.y - a.y) - Wide{b.y - a.y} * (c.x - a.x);
    return cross > 0 ? 1 : (cross < 0 ? -1 : 0);
}

Pairs everyPairThatCrosses(const Segments& segments) {
    Pairs pairs;
    for (std::size_t i = 0; i < segments.size(); ++i) {
        for (std::size_t j = i + 1; j < segments.size(); ++j) {
            const GridSegment& s = segments[i];
            const GridSegment& t = segments[j];
            if (side(s.first, s.second, t.first) * side(s.first, s.second, t.second) < 0 &&
                side(t.first, t.second, s.first) * side(t.first, t.second, s.second) < 0) {
                pairs.emplace_back(i, j);
            }
        }
    }
    return pairs;
}

GridInteger uniform(std::mt19937_64& random, GridInteger low, GridInteger high) {
    return std::uniform_int_distribution<GridInteger>(low, high)(random);
}

Segments onSmallGrid(std::mt19937_64& random, int count) {
    Segments segments;
    const auto point = [&] { return GridPoint{uniform(random, 0, 4), uniform(random, 0, 4)}; };
    for (int i = 0; i < count; ++i) {
        segments.emplace_back(point(), point());
    }
    return segments;
}

// Every segment has its midpoint at the same place: a grid point, or the
// middle of a grid cell when the ends' sums are odd.
Segments throughOnePlace(std::mt19937_64& random, int count) {
    Segments segments;
    const GridInteger sumX = uniform(random, 0, 9), sumY = uniform(random, 0, 9);
    for (int i = 0; i < count; ++i) {
        const GridPoint a{uniform(random, 0, 9), uniform(random, 0, 9)};
        const GridPoint b{sumX - a.x, sumY - a.y};
        // Some end at the place or start away from it instead.
        if (i % 5 == 4 && sumX % 2 == 0 && sumY % 2 == 0) {
            segments.emplace_back(a, GridPoint{sumX / 2, sumY / 2});
        } else {
            segments.emplace_back(a, b);
        }
    }
    return segments;
}

// Long edges close together across a strip, each crossing many others.
Segments longAndPacked(std::mt19937_64& random, int count) {
    Segments segments;
    for (int i = 0; i < count; ++i) {
        segments.emplace_back(GridPoint{uniform(random, 0, 3), uniform(random, 0, 12)},
                              GridPoint{uniform(random, 97, 100), uniform(random, 0, 12)});
    }
    return segments;
}

Segments anywhereLarge(std::mt19937_64& random, int count) {
    constexpr GridInteger most = GridInteger{1} << 40;
    Segments segments;
    for (int i = 0; i < count; ++i) {
        segments.emplace_back(GridPoint{uniform(random, -most, most), uniform(random, -most, most)},
                              GridPoint{uniform(random, -most, most), uniform(random, -most, most)});
    }
    return segments;
}

// The same shapes spread over nearly the whole range of coordinates, about 0.
Segments scaledOut(Segments segments, GridInteger reach) {
    const GridInteger scale = ((GridInteger{1} << 40) - 1) / (2 * reach);
    const auto out = [&](GridPoint p) {
        return GridPoint{(2 * p.x - reach) * scale, (2 * p.y - reach) * scale};
    };
    for (GridSegment& s : segments) {
        s = {out(s.first), out(s.second)};
    }
    return segments;
}

} // namespace

TEST(CrossingSweep, FindsTheSamePairsAsLookingAtEveryPair) {
    std::mt19937_64 random(71);
    struct Kind {
        std::string name;
        std::function<Segments(int)> make;
        int mostSegments;
        int sets;
    };
    const Kind kinds[] = {
        {"small grid", [&](int n) { return onSmallGrid(random, n); }, 40, 1500},
        {"through one place", [&](int n) { return throughOnePlace(random, n); }, 30, 1000},
        {"long and packed", [&](int n) { return longAndPacked(random, n); }, 80, 300},
        {"anywhere, large", [&](int n) { return anywhereLarge(random, n); }, 80, 300},
        {"small grid, scaled out", [&](int n) { return scaledOut(onSmallGrid(random, n), 4); }, 40, 500},
        {"through one place, scaled out", [&](int n) { return scaledOut(throughOnePlace(random, n), 9); }, 30,
         500},
        {"long and packed, scaled out", [&](int n) { return scaledOut(longAndPacked(random, n), 100); }, 80,
         200},
    };
    for (const Kind& kind : kinds) {
        std::size_t crossings = 0;
        for (int set = 0; set < kind.sets; ++set) {
            const Segments segments = kind.make(1 + set % kind.mostSegments);
            const Pairs expected = everyPairThatCrosses(segments);
            Pairs found = crossingPairs(segments, expected.size()).value_or(Pairs{});
            std::sort(found.begin(), found.end());
            ASSERT_EQ(found, expected) << kind.name << ", set " << set;
            // One fewer allowed than there are: none found.
            if (!expected.empty()) {
                EXPECT_FALSE(crossingPairs(segments, expected.size() - 1).has_value()) << kind.name;
            }
            crossings += expected.size();
        }
        // Each kind has crossings to find, not just touching edges.
        EXPECT_GT(crossings, static_cast<std::size_t>(kind.sets)) << kind.name;
    }
}
