// The import of each layer of one shape (Gerber/GeneratedShapeLayers.hpp)
// beside the peer reading the same file in the same run: arc tracks, a block
// step-and-repeated, regions (two layers), strokes, rotated pads (two layers)
// and circles, at 100,000 and 300,000 objects. The opening in the program beside gerbv's render is
// DocumentOpening/open-beside-gerbv.sh, on the files FreshImportBench writes.

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <system_error>
#include <utility>

#include <benchmark/benchmark.h>

#include "bench/Gerber/GeneratedShapeLayers.hpp"
#include "bench/Gerber/GerberPeer.hpp"

namespace {

using namespace GerberBenchmarks::ShapeLayers;

// The generated files by shape and size, removed again when the program ends.
class ShapeLayerFiles {
  public:
    ShapeLayerFiles() = default;
    // Removes each generated file at program end, using the error_code overload so that a file
    // already gone or locked does not throw from a destructor.
    ~ShapeLayerFiles() {
        for (const auto& [key, path] : paths_) {
            std::error_code ignored;
            std::filesystem::remove(path, ignored);
        }
    }
    ShapeLayerFiles(const ShapeLayerFiles&) = delete;
    ShapeLayerFiles& operator=(const ShapeLayerFiles&) = delete;

    // Returns the file for this shape and count, writing it with text(count) on the first request
    // only. The pair key keeps "arcs" at 100,000 and at 300,000 as two files. The returned
    // reference stays valid across later insertions, since std::map never moves its nodes.
    const std::filesystem::path& file(const std::string& shape, std::int64_t count,
                                      const std::function<std::string(std::int64_t)>& text) {
        const auto key = std::make_pair(shape, count);
        auto found = paths_.find(key);
        if (found == paths_.end()) {
            // The process id and both key parts go into the name, so a run of "arcs" at 100000
            // writes dotfield-gerber-shapes-<pid>-arcs-100000.gbr and two runs at once never share
            // a file.
            const auto path = std::filesystem::temp_directory_path() /
                              ("dotfield-gerber-shapes-" + std::to_string(::getpid()) + "-" + shape + "-" +
                               std::to_string(count) + ".gbr");
            // The temporary stream is flushed and closed at the end of this statement, so the
            // whole text is on disk before the path is stored and handed to a reader.
            std::ofstream(path, std::ios::binary) << text(count);
            found = paths_.emplace(key, path).first;
        }
        return found->second;
    }

  private:
    std::map<std::pair<std::string, std::int64_t>, std::filesystem::path> paths_;
};

// Built on the first call and destroyed at exit, which removes every file written during the run.
ShapeLayerFiles& files() {
    static ShapeLayerFiles generated;
    return generated;
}

// state.range(0) is the count given by Arg below; the file is generated outside the timed loop,
// before importBesidePeer measures anything.
void besidePeer(benchmark::State& state, const char* shape, std::string (*text)(std::int64_t)) {
    GerberBenchmarks::importBesidePeer(state, files().file(shape, state.range(0), text));
}

void BM_ArcTracksBesidePeer(benchmark::State& state) {
    besidePeer(state, "arcs", arcTracksText);
}
void BM_StepAndRepeatBesidePeer(benchmark::State& state) {
    besidePeer(state, "steprepeat", stepAndRepeatText);
}
void BM_RegionsBesidePeer(benchmark::State& state) {
    besidePeer(state, "regions", regionsText);
}
void BM_PadAndPourRegionsBesidePeer(benchmark::State& state) {
    besidePeer(state, "padregions", padAndPourRegionsText);
}
void BM_StrokesBesidePeer(benchmark::State& state) {
    besidePeer(state, "strokes", strokesText);
}
void BM_RotatedPadsBesidePeer(benchmark::State& state) {
    besidePeer(state, "rotated", rotatedPadsText);
}
void BM_RotatedMacroPadsBesidePeer(benchmark::State& state) {
    besidePeer(state, "rotatedmacros", rotatedMacroPadsText);
}
void BM_CirclesBesidePeer(benchmark::State& state) {
    besidePeer(state, "circles", circlesText);
}
// Each Arg registers a separate run with that object count; both region shapes run at 100,000
// alone.
BENCHMARK(BM_ArcTracksBesidePeer)->Arg(100'000)->Arg(300'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StepAndRepeatBesidePeer)->Arg(100'000)->Arg(300'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RegionsBesidePeer)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PadAndPourRegionsBesidePeer)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StrokesBesidePeer)->Arg(100'000)->Arg(300'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RotatedPadsBesidePeer)->Arg(100'000)->Arg(300'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RotatedMacroPadsBesidePeer)->Arg(100'000)->Arg(300'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CirclesBesidePeer)->Arg(100'000)->Arg(300'000)->Unit(benchmark::kMillisecond);

} // namespace
