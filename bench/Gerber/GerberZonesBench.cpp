// Reading a board's copper layer with its filled zones as PCB programs write
// it: a 100 x 80 mm board whose zones, of a few nets, are filled copper regions
// (G36 to G37), about 300 of them from 69 vertices to 30,000 (285,000 in all),
// beside the tracks and pads the same layer draws with apertures.
//
// The mix, all from one fixed seed:
// - The board is cut into zones of different sizes, 1 mm apart (the gap to
//   the next net's zone). Tracks of other nets cross some zones from edge to
//   edge, splitting them into islands; others end inside a zone, cutting a
//   notch with a round end into it.
// - Inside each island, on a 1 mm grid with a little jitter, the zone clears
//   round vias and rectangular pads of other nets (a circle and a rectangle
//   with rounded corners) and joins pads of its own net through thermal
//   reliefs: two diagonal spokes across the clearance, as round pads have
//   them, which leave four quarter holes.
// - A zone has no holes in the file: each hole is joined to the outline by a
//   cut-in line from its leftmost corner to the nearest edge on its left, as
//   programs write a zone for readers that know no holes. So one large island
//   is one region of thousands of vertices, most of them the holes'.
// - Curves are runs of short segments, 64 to the full turn: rounded zone
//   corners, the ends of the notches and the clearances alike.
// - Some smaller zones break into rows of small islands between the pads of a
//   dense part, each a small rounded region, most with one hole, with tracks of
//   other nets between some rows: most of the regions, few of the vertices.
// - The tracks (circle apertures, the notch ones with an arc where they leave
//   the zone) and the pads and vias (circle and rectangle flashes) follow the
//   zones, as the layer draws them; net names are comments, as programs write
//   them for readers that know no attributes.
// Clear polarity (%LPC*%) is left out: programs that write zones without holes
// cut them in as above, and clear regions belong to negative plane layers.
//
// The file is written once per run into the temporary folder and removed at
// the end. The import is measured beside the peer reading the same file in the
// same run, and beside the parser alone, the floor of reading it.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include <benchmark/benchmark.h>
#include <unistd.h>

#include "VeltranePatterns/Source/Import/Gerber/GerberImport.hpp"
#include "VeltranePatterns/Source/Import/Gerber/GerberParser.hpp"
#include "bench/Gerber/GeneratedZonesLayer.hpp"
#include "bench/Gerber/GerberPeer.hpp"

using namespace VeltranePatterns;
using namespace GerberBenchmarks::Zones;

namespace {

// The layer's file, written once per run and removed at its end.
struct ZonesFile {
    ZonesFile() {
        const ZonesLayer layer = ZonesGenerator().generate();
        regions = static_cast<std::int64_t>(layer.regions.size());
        for (const ZoneContour& region : layer.regions) {
            vertices += static_cast<std::int64_t>(region.size());
        }
        path = std::filesystem::temp_directory_path() /
               ("dotfield-zones-bench-" + std::to_string(::getpid()) + ".gbr");
        std::ofstream(path, std::ios::binary) << zonesLayerText(layer);
    }
    ~ZonesFile() {
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
    }
    ZonesFile(const ZonesFile&) = delete;
    ZonesFile& operator=(const ZonesFile&) = delete;

    std::filesystem::path path;
    std::int64_t regions = 0;
    std::int64_t vertices = 0;
};

const ZonesFile& zonesFile() {
    static const ZonesFile file;
    return file;
}

void reportZonesLayer(benchmark::State& state) {
    state.counters["regions"] = static_cast<double>(zonesFile().regions);
    state.counters["vertices"] = static_cast<double>(zonesFile().vertices);
}

// The whole import; its notes are counted, and a layer as PCB programs write
// it should leave none.
void BM_GerberZonesImport(benchmark::State& state) {
    const auto& path = zonesFile().path;
    std::size_t items = 0;
    std::size_t notes = 0;
    for (auto _ : state) {
        const ImportedPattern imported = importGerberFile(path);
        items = imported.pattern->solutionLayers().front().patternItems().size();
        notes = imported.notes.size();
        benchmark::DoNotOptimize(imported.pattern.get());
    }
    if (notes > 0) {
        state.SkipWithError("the import left notes on the zones layer");
    }
    state.counters["items"] = static_cast<double>(items);
    reportZonesLayer(state);
}
BENCHMARK(BM_GerberZonesImport)->Unit(benchmark::kMillisecond);

// Reading the layer without filling its regions: the floor of the import.
void BM_GerberZonesParse(benchmark::State& state) {
    const auto& path = zonesFile().path;
    for (auto _ : state) {
        auto parser = GerberParser::open(path);
        parser->lengthUnitChangedCallback = [](Zovudidova::DistanceUnit) {};
        parser->drawingCommandCallback = [](const GerberDrawingCommand& command) {
            benchmark::DoNotOptimize(&command);
        };
        parser->parse();
    }
    reportZonesLayer(state);
}
BENCHMARK(BM_GerberZonesParse)->Unit(benchmark::kMillisecond);

// The layer beside the peer reading the same file in the same run: the time
// each takes (the import fills regions on worker threads), the processor time
// of each, their peak memory, and the ratios.
void BM_GerberZonesBesidePeer(benchmark::State& state) {
    GerberBenchmarks::importBesidePeer(state, zonesFile().path);
    reportZonesLayer(state);
}
BENCHMARK(BM_GerberZonesBesidePeer)->Unit(benchmark::kMillisecond)->MinTime(2);

} // namespace
