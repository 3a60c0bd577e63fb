#include "bench/Gerber/GerberPeer.hpp"

#include <malloc.h>

#include "VeltranePatterns/Source/Import/Gerber/GerberImport.hpp"
#include "bench/Gerber/PeakMemory.hpp"
#include "bench/ProcessorSeconds.hpp"

#ifdef DOTFIELD_GERBER_PEER
#include <gerbv.h>
#endif

namespace GerberBenchmarks {

#ifdef DOTFIELD_GERBER_PEER

bool peerAvailable() {
    return true;
}

bool readWithPeer(const std::filesystem::path& path) {
    gerbv_project_t* project = gerbv_create_project();
    gerbv_open_layer_from_filename(project, path.c_str());
    const bool read = project->file[0] != nullptr && project->file[0]->image != nullptr;
    gerbv_destroy_project(project);
    return read;
}

#else

bool peerAvailable() {
    return false;
}

bool readWithPeer(const std::filesystem::path&) {
    return false;
}

#endif

void importBesidePeer(benchmark::State& state, const std::filesystem::path& path) {
    const auto importFile = [&path] {
        benchmark::DoNotOptimize(VeltranePatterns::patternFromGerberFile(path).get());
    };
    const auto readFile = [&path] { benchmark::DoNotOptimize(readWithPeer(path)); };
    // Both children start from the same heap, with what earlier work freed given back.
    malloc_trim(0);
    const double importMegabytes = peakMegabytesAddedBy(importFile);
    malloc_trim(0);
    const double peerMegabytes = peerAvailable() ? peakMegabytesAddedBy(readFile) : 0.0;

    double import = 0.0;
    double peer = 0.0;
    for (auto _ : state) {
        import += BenchmarkClocks::threadSecondsOf(importFile);
        if (peerAvailable()) {
            peer += BenchmarkClocks::threadSecondsOf(readFile);
        }
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["importMs"] = 1000.0 * import / n;
    state.counters["importMB"] = importMegabytes;
    if (!peerAvailable()) {
        state.SetLabel("libgerbv not built in: no peer figures");
        return;
    }
    state.counters["peerMs"] = 1000.0 * peer / n;
    state.counters["peerMB"] = peerMegabytes;
    state.counters["importOverPeer"] = import / peer;
    state.counters["memoryOverPeer"] = importMegabytes / peerMegabytes;
}

} // namespace GerberBenchmarks
