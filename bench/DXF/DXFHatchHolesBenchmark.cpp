// Importing one solid hatch of a square with a grid of small square holes in
// it, beside a floor: sorting the hatch's vertices, which an import that
// joins the holes to the outer ring in n log n time should stay within a
// modest factor of as the holes grow.

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>

#include "VeltranePatterns/Source/Import/DXF/DXFPatternImport.hpp"
#include "bench/DXF/GeneratedDrawing.hpp"

using namespace VeltranePatterns;

namespace {

using HolesVertex = std::pair<double, double>;

// The outer square first, then the holes column by column.
std::vector<std::vector<HolesVertex>> holesLoops(std::size_t holes) {
    const auto side = static_cast<std::size_t>(std::sqrt(static_cast<double>(holes))) + 1;
    const double extent = static_cast<double>(side) * 10.0;
    std::vector<std::vector<HolesVertex>> loops{{{0.0, 0.0}, {extent, 0.0}, {extent, extent}, {0.0, extent}}};
    for (std::size_t k = 0; k < holes; ++k) {
        const double x = static_cast<double>(k / side) * 10.0 + 3.0;
        const double y = static_cast<double>(k % side) * 10.0 + 3.0;
        loops.push_back({{x, y}, {x + 4.0, y}, {x + 4.0, y + 4.0}, {x, y + 4.0}});
    }
    return loops;
}

std::filesystem::path holesDrawing(std::size_t holes) {
    using DXFBenchmarks::group;
    using DXFBenchmarks::number;
    const auto loops = holesLoops(holes);
    std::string out;
    group(out, 0, "SECTION");
    group(out, 2, "ENTITIES");
    group(out, 0, "HATCH");
    group(out, 8, "Holes");
    group(out, 2, "SOLID");
    group(out, 70, "1");
    group(out, 71, "0");
    group(out, 91, std::to_string(loops.size()));
    for (const auto& loop : loops) {
        group(out, 92, "2");
        group(out, 72, "0");
        group(out, 73, "1");
        group(out, 93, std::to_string(loop.size()));
        for (const auto& [x, y] : loop) {
            group(out, 10, number(x));
            group(out, 20, number(y));
        }
        group(out, 97, "0");
    }
    group(out, 75, "0");
    group(out, 76, "1");
    group(out, 98, "0");
    group(out, 0, "ENDSEC");
    group(out, 0, "EOF");
    return DXFBenchmarks::temporaryDrawing("holes", holes, out);
}

void BM_ImportHatchWithHoles(benchmark::State& state) {
    const auto holes = static_cast<std::size_t>(state.range(0));
    const auto path = holesDrawing(holes);
    for (auto _ : state) {
        auto pattern = patternFromDXFFile(path);
        benchmark::DoNotOptimize(pattern);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * holes));
    std::filesystem::remove(path);
}

// The floor: one sort of the hatch's vertices.
void BM_SortHatchHoleVertices(benchmark::State& state) {
    const auto holes = static_cast<std::size_t>(state.range(0));
    std::vector<HolesVertex> vertices;
    for (const auto& loop : holesLoops(holes)) {
        vertices.insert(vertices.end(), loop.begin(), loop.end());
    }
    std::vector<HolesVertex> sorted;
    for (auto _ : state) {
        sorted = vertices;
        std::sort(sorted.begin(), sorted.end());
        benchmark::DoNotOptimize(sorted.data());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * holes));
}

} // namespace

BENCHMARK(BM_ImportHatchWithHoles)->Arg(1'000)->Arg(4'000)->Arg(16'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortHatchHoleVertices)->Arg(1'000)->Arg(4'000)->Arg(16'000)->Unit(benchmark::kMillisecond);
