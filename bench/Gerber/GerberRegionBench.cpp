// Filling a copper pour: one region of about 60,000 vertices, half of them in
// 450 fingers with round ends along its top (the pour between parallel
// tracks), half in 450 round clearances inside it, joined to its edge by
// cut-in lines as PCB programs write a pour without holes; against a region of
// the same area given as one rectangle, in the same run. The pour's import time over the
// rectangle's shows what filling the large outline costs; the parser alone
// over the pour shows what reading it costs.

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include <benchmark/benchmark.h>
#include <unistd.h>

#include "VeltranePatterns/Source/Import/Gerber/GerberImport.hpp"
#include "VeltranePatterns/Source/Import/Gerber/GerberParser.hpp"
#include "VeltranePatterns/Source/ToolPaths/RegionFill.hpp"
#include "bench/Gerber/GeneratedCopperPour.hpp"
#include "bench/Gerber/GerberPeer.hpp"
#include "bench/ProcessorSeconds.hpp"

using namespace VeltranePatterns;
using namespace GerberBenchmarks::Pour;

namespace {

std::filesystem::path writeRegion(const std::string& name, const std::vector<Point>& contour) {
    const auto path = std::filesystem::temp_directory_path() /
                      ("dotfield-region-bench-" + std::to_string(::getpid()) + name);
    std::ofstream(path, std::ios::binary) << regionText(contour);
    return path;
}

// Both files, written once per run and removed at its end.
struct Regions {
    Regions() {
        const auto contour = copperPourContour();
        pourVertices = static_cast<std::int64_t>(contour.size());
        pour = writeRegion("-pour.gbr", contour);
        const double height = area(contour) / boardWidth;
        rectangle =
            writeRegion("-rectangle.gbr", {{0, 0}, {boardWidth, 0}, {boardWidth, height}, {0, height}});
    }
    ~Regions() {
        std::error_code ignored;
        std::filesystem::remove(pour, ignored);
        std::filesystem::remove(rectangle, ignored);
    }
    Regions(const Regions&) = delete;
    Regions& operator=(const Regions&) = delete;

    std::filesystem::path pour;
    std::filesystem::path rectangle;
    std::int64_t pourVertices = 0;
};

const Regions& regions() {
    static const Regions files;
    return files;
}

void importRegion(benchmark::State& state, const std::filesystem::path& path) {
    std::size_t items = 0;
    for (auto _ : state) {
        const auto pattern = patternFromGerberFile(path);
        items = pattern->solutionLayers().front().patternItems().size();
        benchmark::DoNotOptimize(pattern.get());
    }
    state.counters["items"] = static_cast<double>(items);
    state.counters["vertices"] = static_cast<double>(regions().pourVertices);
}

void BM_GerberCopperPourImport(benchmark::State& state) {
    importRegion(state, regions().pour);
}
BENCHMARK(BM_GerberCopperPourImport)->Unit(benchmark::kMillisecond);

void BM_GerberSameAreaAsOnePolygonImport(benchmark::State& state) {
    importRegion(state, regions().rectangle);
}
BENCHMARK(BM_GerberSameAreaAsOnePolygonImport)->Unit(benchmark::kMillisecond);

// Reading the pour without filling it: the parser's share of the import.
void BM_GerberCopperPourParse(benchmark::State& state) {
    for (auto _ : state) {
        auto parser = GerberParser::open(regions().pour);
        parser->lengthUnitChangedCallback = [](Zovudidova::DistanceUnit) {};
        parser->drawingCommandCallback = [](const GerberDrawingCommand& command) {
            benchmark::DoNotOptimize(&command);
        };
        parser->parse();
    }
}
BENCHMARK(BM_GerberCopperPourParse)->Unit(benchmark::kMillisecond);

void parsePour(const GerberParser::DrawingCommandCallback& callback) {
    auto parser = GerberParser::open(regions().pour);
    parser->lengthUnitChangedCallback = [](Zovudidova::DistanceUnit) {};
    parser->drawingCommandCallback = callback;
    parser->parse();
}

// The import of the pour beside its two floors in the same run: the file read
// and tokenised only (the parser reporting to a callback that does nothing)
// and the region's outline, as the import hands it on, filled by the region
// fill alone. Counters: processor milliseconds of each and the import over
// the floors' sum.
void BM_GerberCopperPourImportBesideFloors(benchmark::State& state) {
    std::vector<Coordinate> outline;
    parsePour([&outline](const GerberDrawingCommand& command) {
        const GerberDrawingCommand mirrored = command.mirroredInY();
        if (const auto* region = mirrored.asRegion()) {
            outline = region->outline;
        }
    });
    double import = 0, parse = 0, fill = 0;
    for (auto _ : state) {
        import += BenchmarkClocks::threadSecondsOf([] { benchmark::DoNotOptimize(patternFromGerberFile(regions().pour).get());
    });
    parse += BenchmarkClocks::threadSecondsOf(
        [] { parsePour([](const GerberDrawingCommand& command) { benchmark::DoNotOptimize(&command); }); });
    fill += BenchmarkClocks::threadSecondsOf(
        [&outline] { benchmark::DoNotOptimize(regionFillPolygons(outline).size()); });
}
const auto n = static_cast<double>(state.iterations());
state.counters["importMs"] = 1000.0 * import / n;
state.counters["parseMs"] = 1000.0 * parse / n;
state.counters["fillMs"] = 1000.0 * fill / n;
state.counters["importOverParse"] = import / parse;
state.counters["importOverParseAndFill"] = import / (parse + fill);
} // namespace
BENCHMARK(BM_GerberCopperPourImportBesideFloors)->Unit(benchmark::kMillisecond)->MinTime(2);

// The pour beside the peer reading the same file in the same run: the time and
// processor time each takes, their peak memory, and the ratios.
void BM_GerberCopperPourBesidePeer(benchmark::State& state) {
    GerberBenchmarks::importBesidePeer(state, regions().pour);
}
BENCHMARK(BM_GerberCopperPourBesidePeer)->Unit(benchmark::kMillisecond)->MinTime(2);

} // namespace
