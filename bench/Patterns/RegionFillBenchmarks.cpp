// Region fill of large outlines, each figure beside a plain floor timed in the
// same iterations: sorting the outline's vertices (n log n). The ratio of the
// fill to the floor stays level as the outline grows when the fill grows as
// n log n; a ratio that climbs with n shows faster growth.
//  - a simple star (alternating radii): every vertex a reflex corner;
//  - a wavy ring run round twice, the second turn mirroring the first, so
//    that the turns cross about n / 4 times (an outline crossing itself);
//  - a copper pour drawn over itself: one outline running round the given
//    number of wavy loops of 300 vertices, centred within 4 mm of one
//    another, each crossing every other a few times, so that the crossings,
//    and the pieces, grow with the square of the loops. There the fill's
//    time a piece ("fill ns a piece") stays level when its work grows as
//    the pieces it makes, however many loops overlap.

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include <benchmark/benchmark.h>

#include "VeltranePatterns/Source/ToolPaths/RegionFill.hpp"
#include "bench/ProcessorSeconds.hpp"

using namespace VeltranePatterns;

namespace {

std::vector<Coordinate> starOutline(std::int64_t vertices) {
    std::vector<Coordinate> outline;
    for (std::int64_t i = 0; i < vertices; ++i) {
        const double angle = 2.0 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(vertices);
        const double radius = i % 2 == 0 ? 100.0 : 60.0;
        outline.emplace_back(radius * std::cos(angle), radius * std::sin(angle), 0.0);
    }
    return outline;
}

std::vector<Coordinate> crossingRingOutline(std::int64_t vertices) {
    std::vector<Coordinate> outline;
    const std::int64_t perTurn = vertices / 2;
    const double waves = static_cast<double>(perTurn / 8);
    for (int turn = 0; turn < 2; ++turn) {
        for (std::int64_t i = 0; i < perTurn; ++i) {
            const double angle =
                2.0 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(perTurn);
            const double radius = 100.0 + (turn == 0 ? 5.0 : -5.0) * std::sin(waves * angle);
            outline.emplace_back(radius * std::cos(angle), radius * std::sin(angle), 0.0);
        }
    }
    return outline;
}

std::vector<Coordinate> overlappingLoopsOutline(std::int64_t loops) {
    constexpr int corners = 300;
    std::vector<Coordinate> outline;
    for (std::int64_t loop = 0; loop < loops; ++loop) {
        const double j = static_cast<double>(loop);
        const double x = 4.0 * std::sin(2.4 * j);
        const double y = 4.0 * std::cos(1.7 * j);
        const double reach = 2.5 + static_cast<double>((loop * 37) % 1250) * 0.01;
        const double waves = 3.0 + static_cast<double>(loop % 12);
        const double turn = 0.7 * j;
        for (int k = 0; k < corners; ++k) {
            const double angle = turn + 2.0 * std::numbers::pi * k / corners;
            const double radius = reach * (1.0 + 0.25 * std::sin(waves * angle));
            outline.emplace_back(x + radius * std::cos(angle), y + radius * std::sin(angle), 0.0);
        }
    }
    return outline;
}

template <typename Outline> void regionFill(benchmark::State& state, Outline makeOutline) {
    const std::vector<Coordinate> outline = makeOutline(state.range(0));
    double fill = 0.0;
    double floor = 0.0;
    std::size_t pieces = 0;
    for (auto _ : state) {
        fill += BenchmarkClocks::threadSecondsOf([&] {
            const auto filled = convexPiecesOfRegion(outline);
            pieces = filled.size();
            benchmark::DoNotOptimize(filled.data());
        });
        floor += BenchmarkClocks::threadSecondsOf([&] {
            std::vector<Coordinate> sorted = outline;
            std::sort(sorted.begin(), sorted.end(), [](const Coordinate& a, const Coordinate& b) {
                return a.y < b.y || (a.y == b.y && a.x < b.x);
            });
            benchmark::DoNotOptimize(sorted.data());
        });
    }
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["fill ms"] = fill / iterations * 1e3;
    state.counters["sort floor ms"] = floor / iterations * 1e3;
    state.counters["fill / floor"] = floor > 0.0 ? fill / floor : 0.0;
    state.counters["pieces"] = static_cast<double>(pieces);
    state.counters["fill ns a piece"] =
        pieces > 0 ? fill / iterations / static_cast<double>(pieces) * 1e9 : 0.0;
}

void BM_RegionFillStar(benchmark::State& state) {
    regionFill(state, starOutline);
}
BENCHMARK(BM_RegionFillStar)->RangeMultiplier(4)->Range(1 << 10, 1 << 16)->Unit(benchmark::kMillisecond);

void BM_RegionFillCrossingRing(benchmark::State& state) {
    regionFill(state, crossingRingOutline);
}
BENCHMARK(BM_RegionFillCrossingRing)
    ->RangeMultiplier(4)
    ->Range(1 << 10, 1 << 16)
    ->Unit(benchmark::kMillisecond);

void BM_RegionFillOverlappingLoops(benchmark::State& state) {
    regionFill(state, overlappingLoopsOutline);
}
BENCHMARK(BM_RegionFillOverlappingLoops)->RangeMultiplier(4)->Range(4, 128)->Unit(benchmark::kMillisecond);

} // namespace
