#include "bench/Gerber/GerberPeer.hpp"

#include <gerbv.h>
#include <malloc.h>

#include <chrono>
#include <optional>
#include <set>

#include "VeltranePatterns/Source/Import/Gerber/GerberImport.hpp"
#include "bench/Gerber/PeakMemory.hpp"
#include "bench/Gerber/QuietStandardOutput.hpp"
#include "bench/ProcessorSeconds.hpp"

namespace GerberBenchmarks {

bool readWithPeer(const std::filesystem::path& path) {
    gerbv_project_t* project = gerbv_create_project();
    gerbv_open_layer_from_filename(project, path.c_str());
    const bool read = project->file[0] != nullptr && project->file[0]->image != nullptr;
    gerbv_destroy_project(project);
    return read;
}

void importBesidePeer(benchmark::State& state, const std::filesystem::path& path) {
    const auto importFile = [&path] {
        benchmark::DoNotOptimize(VeltranePatterns::patternFromGerberFile(path).get());
    };
    const auto readFile = [&path] { benchmark::DoNotOptimize(readWithPeer(path)); };
    // Both children start from the same heap, with what earlier work freed
    // given back. The first child of a file shows what the import says about
    // it; the benchmark library calls this function several times.
    static std::set<std::filesystem::path> shown;
    malloc_trim(0);
    const double importMegabytes = peakMegabytesAddedBy([&] {
        std::optional<QuietStandardOutput> quiet;
        if (shown.contains(path)) {
            quiet.emplace();
        }
        importFile();
    });
    shown.insert(path);
    malloc_trim(0);
    const double peerMegabytes = peakMegabytesAddedBy(readFile);

    // The import fills regions on worker threads, so the time the operator
    // waits is the wall clock's; the processor time of every thread of the
    // process shows the work it costs. The peer reads on the calling thread
    // alone, where the two clocks agree.
    double importWall = 0.0;
    double importProcessor = 0.0;
    double peerWall = 0.0;
    double peerProcessor = 0.0;
    const auto timed = [](const auto& work, double& wall, double& processor) {
        const auto start = std::chrono::steady_clock::now();
        processor += BenchmarkClocks::processSecondsOf(work);
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    const QuietStandardOutput quiet;
    for (auto _ : state) {
        timed(importFile, importWall, importProcessor);
        timed(readFile, peerWall, peerProcessor);
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["importMs"] = 1000.0 * importWall / n;
    state.counters["importProcessorMs"] = 1000.0 * importProcessor / n;
    state.counters["importMB"] = importMegabytes;
    state.counters["peerMs"] = 1000.0 * peerWall / n;
    state.counters["peerProcessorMs"] = 1000.0 * peerProcessor / n;
    state.counters["peerMB"] = peerMegabytes;
    state.counters["importOverPeer"] = importWall / peerWall;
    state.counters["processorOverPeer"] = importProcessor / peerProcessor;
    state.counters["memoryOverPeer"] = importMegabytes / peerMegabytes;
}

} // namespace GerberBenchmarks
