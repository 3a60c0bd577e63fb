// Importing a generated drawing as a pattern: parsing, mirroring, conversion to
// items, hatches and block references together; and beside the peer reader.

#include <chrono>

#include <benchmark/benchmark.h>

#include "VeltranePatterns/Source/Import/DXF/DXFPatternImport.hpp"
#include "bench/DXF/DXFPeer.hpp"
#include "bench/DXF/GeneratedDrawing.hpp"

using namespace VeltranePatterns;

static void BM_ImportDXFAsPattern(benchmark::State& state) {
    const auto entityCount = static_cast<std::size_t>(state.range(0));
    const auto path = DXFBenchmarks::generatedDrawing(entityCount);
    const auto bytes = std::filesystem::file_size(path);
    for (auto _ : state) {
        auto pattern = patternFromDXFFile(path);
        benchmark::DoNotOptimize(pattern);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * entityCount));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
    std::filesystem::remove(path);
}
BENCHMARK(BM_ImportDXFAsPattern)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

// The import beside the peer reading the same drawing, in turn within each
// iteration: the wall-clock milliseconds of each ("importMs", "peerMs") and
// the import's share of the peer's ("importOverPeer").
static void BM_ImportDXFBesidePeer(benchmark::State& state) {
    const auto entityCount = static_cast<std::size_t>(state.range(0));
    const auto path = DXFBenchmarks::generatedDrawing(entityCount);
    double importSeconds = 0.0;
    double peerSeconds = 0.0;
    const auto timed = [](const auto& work, double& seconds) {
        const auto start = std::chrono::steady_clock::now();
        work();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    for (auto _ : state) {
        timed([&path] { benchmark::DoNotOptimize(patternFromDXFFile(path)); }, importSeconds);
        timed([&path] { benchmark::DoNotOptimize(DXFBenchmarks::readWithPeer(path)); }, peerSeconds);
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["importMs"] = 1000.0 * importSeconds / n;
    state.counters["peerMs"] = 1000.0 * peerSeconds / n;
    state.counters["importOverPeer"] = importSeconds / peerSeconds;
    std::filesystem::remove(path);
}
BENCHMARK(BM_ImportDXFBesidePeer)->Arg(100'000)->Unit(benchmark::kMillisecond);
