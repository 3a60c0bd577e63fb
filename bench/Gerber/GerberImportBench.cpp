// Reading a large photoplot: 200,000 flashes and 100,000 drawn lines over ten
// apertures, as a dense board's copper layer gives them, and smaller boards of
// the same make-up to show how the import grows with the file. Each file is
// generated once per run into the temporary folder and removed at the end.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <system_error>

#include <benchmark/benchmark.h>
#include <unistd.h>

#include "VeltranePatterns/Source/Import/Gerber/GerberImport.hpp"
#include "VeltranePatterns/Source/Import/Gerber/GerberParser.hpp"
#include "bench/Gerber/GeneratedPhotoplot.hpp"
#include "bench/Gerber/GerberPeer.hpp"
#include "bench/Gerber/QuietStandardOutput.hpp"

using namespace VeltranePatterns;

namespace {

constexpr std::int64_t fullFlashCount = 200'000;

// A board of the given number of flashes, written into the temporary folder.
std::filesystem::path generatePhotoplot(std::int64_t flashCount) {
    const auto path =
        std::filesystem::temp_directory_path() /
        ("dotfield-gerber-bench-" + std::to_string(::getpid()) + "-" + std::to_string(flashCount) + ".gbr");
    std::ofstream(path, std::ios::binary) << GerberBenchmarks::Photoplot::photoplotText(flashCount);
    return path;
}

// The generated files by flash count, removed again when the program ends.
class Photoplots {
  public:
    Photoplots() = default;
    ~Photoplots() {
        for (const auto& [count, path] : paths_) {
            std::error_code ignored;
            std::filesystem::remove(path, ignored);
        }
    }
    Photoplots(const Photoplots&) = delete;
    Photoplots& operator=(const Photoplots&) = delete;

    const std::filesystem::path& withFlashes(std::int64_t flashCount) {
        auto found = paths_.find(flashCount);
        if (found == paths_.end()) {
            found = paths_.emplace(flashCount, generatePhotoplot(flashCount)).first;
        }
        return found->second;
    }

  private:
    std::map<std::int64_t, std::filesystem::path> paths_;
};

const std::filesystem::path& photoplot(std::int64_t flashCount) {
    static Photoplots files;
    return files.withFlashes(flashCount);
}

void reportThroughput(benchmark::State& state, const std::filesystem::path& path, std::int64_t commands) {
    state.SetItemsProcessed(commands);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(std::filesystem::file_size(path)));
}

// The parser alone, reporting every command to a callback that only counts.
// What the reading says about the file is shown once, by
// BM_GerberImportBesidePeer, not once per iteration.
void BM_GerberParse(benchmark::State& state) {
    const auto& path = photoplot(fullFlashCount);
    std::int64_t commands = 0;
    const GerberBenchmarks::QuietStandardOutput quiet;
    for (auto _ : state) {
        auto parser = GerberParser::open(path);
        parser->lengthUnitChangedCallback = [](Zovudidova::DistanceUnit) {};
        parser->drawingCommandCallback = [&commands](const GerberDrawingCommand& command) {
            benchmark::DoNotOptimize(&command);
            ++commands;
        };
        parser->parse();
    }
    reportThroughput(state, path, commands);
}
BENCHMARK(BM_GerberParse)->Unit(benchmark::kMillisecond);

// The whole import: parsing, one item per command, limits and the pattern.
void BM_GerberImport(benchmark::State& state) {
    const auto& path = photoplot(state.range(0));
    std::int64_t items = 0;
    const GerberBenchmarks::QuietStandardOutput quiet;
    for (auto _ : state) {
        const auto pattern = patternFromGerberFile(path);
        benchmark::DoNotOptimize(pattern.get());
        for (const auto& layer : pattern->solutionLayers()) {
            items += static_cast<std::int64_t>(layer.patternItems().size());
        }
    }
    reportThroughput(state, path, items);
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_GerberImport)
    ->Arg(fullFlashCount / 4)
    ->Arg(fullFlashCount / 2)
    ->Arg(fullFlashCount)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

// The whole board of 200,000 flashes beside the peer reading the same file in
// the same run: the time and processor time each takes, their peak memory, and
// the ratios.
void BM_GerberImportBesidePeer(benchmark::State& state) {
    GerberBenchmarks::importBesidePeer(state, photoplot(fullFlashCount));
}
BENCHMARK(BM_GerberImportBesidePeer)->Unit(benchmark::kMillisecond)->MinTime(3);

} // namespace
