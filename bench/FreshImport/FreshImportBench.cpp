// Opening one file in a program that has imported nothing yet, beside the
// peer reader doing the same: every import runs in a process of its own
// (DotfieldImportOnce, and GerbvImportOnce or DxflibImportOnce for the peer),
// ours and the peer's alternately, so that whatever else loads the machine
// weighs on both alike. For each kind of file and each number of processors
// it prints the median and the range of the wall time and of the peak
// resident size of each, and of their ratios round by round.
//
//   FreshImportBench [--rounds=N] [--cores=1,2] [--kinds=KIND,...]
//   FreshImportBench --write-files=DIR [--kinds=KIND,...]
//
// The kinds: flashes, macropads, pads20k, pads100k, board100k, pour, zones,
// arcs, steprepeat, steprepeatarcs, regions, padregions, strokes, rotated,
// rotatedmacros, circles, dxf, and layers of one shape each at three sizes
// (sizedKinds(): "strokes-30k", "pours-1m", ...); without --kinds, all but
// the layers of one shape each (arcs on).
//
// The second form only writes the files into DIR and keeps them, for a
// profiler to run DotfieldImportOnce or the peer on.
//
// The files come from the generators the other import benchmarks use: a
// photoplot of 200,000 flashes and 100,000 lines, 200,000 flashes of macro
// pads (rounded rectangles and thermal reliefs), a copper pour of about
// 60,000 vertices, a board's zones layer, layers of one shape each
// (`Gerber/GeneratedShapeLayers.hpp`: 300,000 arc tracks, a block
// step-and-repeated to 300,000 objects, 100,000 regions of two kinds,
// 300,000 strokes, 300,000 rotated pads of two kinds, 300,000 circles), and a
// drawing of 100,000 mixed DXF entities. They are written into the temporary
// folder and removed at the end.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include <unistd.h>

#include "bench/DXF/GeneratedDrawing.hpp"
#include "bench/FreshImport/ChildProcess.hpp"
#include "bench/FreshImport/Spread.hpp"
#include "bench/Gerber/GeneratedCopperPour.hpp"
#include "bench/Gerber/GeneratedMacroPads.hpp"
#include "bench/Gerber/GeneratedPadLayer.hpp"
#include "bench/Gerber/GeneratedPhotoplot.hpp"
#include "bench/Gerber/GeneratedShapeLayers.hpp"
#include "bench/Gerber/GeneratedZonesLayer.hpp"

using namespace FreshImport;

namespace {

struct Kind {
    std::string name;
    std::string format; // "gerber" or "dxf", as DotfieldImportOnce takes it
    std::string peer;   // the peer's one-shot program
    std::function<std::string()> text;
    // Compared when no kinds are named; the layers of one shape each are
    // for the opening benchmark, and compared only when named.
    bool byDefault = true;
};

// The layers of one shape each at the sizes the growth is measured at,
// named with the size: "strokes-30k", "strokes-300k", "strokes-1m". Objects
// for most; vertices for the pours and the one region; for the board, about
// as many pads, tracks and vias in all; for the macro pads, rounded-rectangle
// pads.
std::vector<Kind> sizedKinds() {
    using GeneratorOfSize = std::function<std::string(std::int64_t)>;
    namespace Layers = GerberBenchmarks::ShapeLayers;
    const std::vector<std::pair<std::string, GeneratorOfSize>> shapes{
        {"arcs", Layers::arcTracksText},
        {"steprepeat", Layers::stepAndRepeatText},
        {"steprepeatarcs", Layers::stepAndRepeatArcsText},
        {"strokes", Layers::strokesText},
        {"circles", Layers::circlesText},
        {"rotated", Layers::rotatedPadsText},
        {"pours", Layers::overlappingPoursText},
        {"region", Layers::oneRegionText},
        {"board", [](std::int64_t n) { return GerberBenchmarks::PadLayer::padLayerText(n * 20 / 41, true); }},
        {"macropads", [](std::int64_t n) { return GerberBenchmarks::PadLayer::padLayerText(n, false); }},
    };
    const std::vector<std::pair<std::string, std::int64_t>> sizes{
        {"30k", 30'000}, {"300k", 300'000}, {"1m", 1'000'000}};
    std::vector<Kind> kinds;
    for (const auto& [shape, generator] : shapes) {
        for (const auto& [suffix, size] : sizes) {
            kinds.push_back({shape + "-" + suffix, "gerber", GERBV_IMPORT_ONCE,
                             [generator, size] { return generator(size); }, false});
        }
    }
    return kinds;
}

std::vector<Kind> allKinds() {
    std::vector<Kind> kinds{
        {"flashes", "gerber", GERBV_IMPORT_ONCE,
         [] { return GerberBenchmarks::Photoplot::photoplotText(200'000); }},
        {"macropads", "gerber", GERBV_IMPORT_ONCE,
         [] { return GerberBenchmarks::MacroPads::macroPadsText(200'000); }},
        {"pads20k", "gerber", GERBV_IMPORT_ONCE,
         [] { return GerberBenchmarks::PadLayer::padLayerText(20'000, false); }},
        {"pads100k", "gerber", GERBV_IMPORT_ONCE,
         [] { return GerberBenchmarks::PadLayer::padLayerText(100'000, false); }},
        {"board100k", "gerber", GERBV_IMPORT_ONCE,
         [] { return GerberBenchmarks::PadLayer::padLayerText(100'000, true); }},
        {"pour", "gerber", GERBV_IMPORT_ONCE,
         [] { return GerberBenchmarks::Pour::regionText(GerberBenchmarks::Pour::copperPourContour()); }},
        {"zones", "gerber", GERBV_IMPORT_ONCE,
         [] {
             using namespace GerberBenchmarks::Zones;
             return zonesLayerText(ZonesGenerator().generate());
         }},
        {"arcs", "gerber", GERBV_IMPORT_ONCE,
         [] { return GerberBenchmarks::ShapeLayers::arcTracksText(300'000); }, false},
        {"steprepeat", "gerber", GERBV_IMPORT_ONCE,
         [] { return GerberBenchmarks::ShapeLayers::stepAndRepeatText(300'000); }, false},
        {"regions", "gerber", GERBV_IMPORT_ONCE,
         [] { return GerberBenchmarks::ShapeLayers::regionsText(100'000); }, false},
        {"padregions", "gerber", GERBV_IMPORT_ONCE,
         [] { return GerberBenchmarks::ShapeLayers::padAndPourRegionsText(100'000); }, false},
        {"strokes", "gerber", GERBV_IMPORT_ONCE,
         [] { return GerberBenchmarks::ShapeLayers::strokesText(300'000); }, false},
        {"rotated", "gerber", GERBV_IMPORT_ONCE,
         [] { return GerberBenchmarks::ShapeLayers::rotatedPadsText(300'000); }, false},
        {"rotatedmacros", "gerber", GERBV_IMPORT_ONCE,
         [] { return GerberBenchmarks::ShapeLayers::rotatedMacroPadsText(300'000); }, false},
        {"circles", "gerber", GERBV_IMPORT_ONCE,
         [] { return GerberBenchmarks::ShapeLayers::circlesText(300'000); }, false},
        {"steprepeatarcs", "gerber", GERBV_IMPORT_ONCE,
         [] { return GerberBenchmarks::ShapeLayers::stepAndRepeatArcsText(300'000); }, false},
        {"dxf", "dxf", DXFLIB_IMPORT_ONCE,
         [] {
             // A header naming the release the drawing is saved as, then the
             // tables, the block and the entities.
             std::string header;
             DXFBenchmarks::group(header, 0, "SECTION");
             DXFBenchmarks::group(header, 2, "HEADER");
             DXFBenchmarks::group(header, 9, "$ACADVER");
             DXFBenchmarks::group(header, 1, "AC1032");
             DXFBenchmarks::group(header, 0, "ENDSEC");
             return header + DXFBenchmarks::drawingText(100'000);
         }},
    };
    for (Kind& sized : sizedKinds()) {
        kinds.push_back(std::move(sized));
    }
    return kinds;
}

std::vector<std::string> listOption(std::string_view text) {
    std::vector<std::string> items;
    std::stringstream stream{std::string(text)};
    for (std::string item; std::getline(stream, item, ',');) {
        if (!item.empty()) {
            items.push_back(item);
        }
    }
    return items;
}

double loadAverage() {
    double load = 0.0;
    std::ifstream("/proc/loadavg") >> load;
    return load;
}

void printSpread(const char* label, const Spread& spread, const char* unit) {
    std::printf("  %-22s %9.2f %s [%.2f-%.2f]\n", label, spread.median, unit, spread.min, spread.max);
}

// The terms a comparison runs on: the pages each side's heap is given.
struct Terms {
    std::string name;
    std::string description;
    ChildPages ours;
    ChildPages peer;
};

std::vector<Terms> allTerms() {
    return {
        {"shipped", "as shipped: ours 2 MB pages for its heap's first 48 MB, the peer 4 kB pages",
         ChildPages::asItAsks, ChildPages::asItAsks},
        {"large", "equal, large pages: ours as shipped, the peer 2 MB pages for all its heap",
         ChildPages::asItAsks, ChildPages::largeHeapPages},
        {"small", "equal, small pages: 4 kB pages for both", ChildPages::smallPagesOnly,
         ChildPages::smallPagesOnly},
    };
}

// Runs ours and the peer's on the file, alternately, and prints the figures;
// false when a run failed.
bool compare(const Kind& kind, const Terms& terms, const std::filesystem::path& file, int cores, int rounds) {
    const std::vector<std::string> ours{DOTFIELD_IMPORT_ONCE, kind.format, file.string()};
    const std::vector<std::string> peer{kind.peer, file.string()};
    const auto runOurs = [&] { return runChild(ours, cores, terms.ours); };
    const auto runPeer = [&] { return runChild(peer, cores, terms.peer); };
    // One round unmeasured, so both programs and their libraries are in the
    // page cache as on a machine that has run them before.
    if (!runOurs() || !runPeer()) {
        std::printf("%s on %d core(s): a run failed\n", kind.name.c_str(), cores);
        return false;
    }
    std::vector<double> ourMs, peerMs, timeRatio, ourMB, peerMB, memoryRatio, ourReportedMB, peerReportedMB;
    for (int round = 0; round < rounds; ++round) {
        // Who goes first alternates too.
        const bool oursFirst = round % 2 == 0;
        const auto first = oursFirst ? runOurs() : runPeer();
        const auto second = oursFirst ? runPeer() : runOurs();
        if (!first || !second) {
            std::printf("%s on %d core(s): a run failed\n", kind.name.c_str(), cores);
            return false;
        }
        const ChildRun& a = oursFirst ? *first : *second;
        const ChildRun& b = oursFirst ? *second : *first;
        ourMs.push_back(1000.0 * a.seconds);
        peerMs.push_back(1000.0 * b.seconds);
        timeRatio.push_back(a.seconds / b.seconds);
        ourMB.push_back(a.peakMegabytes);
        peerMB.push_back(b.peakMegabytes);
        memoryRatio.push_back(a.peakMegabytes / b.peakMegabytes);
        ourReportedMB.push_back(a.reportedPeakMegabytes);
        peerReportedMB.push_back(b.reportedPeakMegabytes);
    }
    std::printf("%s, %d core(s), %d rounds, peer %s, %s\n", kind.name.c_str(), cores, rounds,
                std::filesystem::path(kind.peer).filename().c_str(), terms.description.c_str());
    printSpread("Dotfield time", spreadOf(ourMs), "ms");
    printSpread("peer time", spreadOf(peerMs), "ms");
    printSpread("time ratio", spreadOf(timeRatio), "x ");
    printSpread("Dotfield peak memory", spreadOf(ourMB), "MB");
    printSpread("peer peak memory", spreadOf(peerMB), "MB");
    printSpread("memory ratio", spreadOf(memoryRatio), "x ");
    printSpread("(wait4: Dotfield", spreadOf(ourReportedMB), "MB");
    printSpread(" wait4: peer)", spreadOf(peerReportedMB), "MB");
    std::fflush(stdout);
    return true;
}

// Memory this process holds and has touched, so that its size at each fork
// can be set: the peaks measured must not change with it.
std::vector<char> ballast(double megabytes) {
    std::vector<char> held(static_cast<std::size_t>(megabytes * 1024 * 1024));
    for (std::size_t i = 0; i < held.size(); i += 4096) {
        held[i] = 1;
    }
    return held;
}

} // namespace

int main(int argc, char** argv) {
    int rounds = 11;
    std::vector<std::string> cores{"1", "2"};
    std::vector<std::string> wanted;
    std::vector<std::string> wantedTerms;
    std::vector<std::filesystem::path> givenFiles;
    double parentHolds = 0.0;
    std::optional<std::filesystem::path> filesOnly;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument.starts_with("--rounds=")) {
            rounds = std::stoi(std::string(argument.substr(9)));
        } else if (argument.starts_with("--cores=")) {
            cores = listOption(argument.substr(8));
        } else if (argument.starts_with("--kinds=")) {
            wanted = listOption(argument.substr(8));
        } else if (argument.starts_with("--pages=")) {
            wantedTerms = listOption(argument.substr(8));
        } else if (argument.starts_with("--file=")) {
            givenFiles.emplace_back(argument.substr(7));
        } else if (argument.starts_with("--parent-holds=")) {
            parentHolds = std::stod(std::string(argument.substr(15)));
        } else if (argument.starts_with("--write-files=")) {
            filesOnly = std::filesystem::path(argument.substr(14));
        } else {
            std::fprintf(
                stderr,
                "usage: %s [--rounds=N] [--cores=1,2] "
                "[--kinds=flashes,macropads,pads20k,pads100k,board100k,pour,zones,"
                "arcs,steprepeat,steprepeatarcs,regions,padregions,strokes,rotated,rotatedmacros,circles,dxf,"
                "SHAPE-30k|300k|1m] "
                "[--pages=shipped,large,small] [--file=PATH]... [--parent-holds=MB]\n",
                argv[0]);
            return 2;
        }
    }

    const auto selected = [](const std::vector<std::string>& names, const std::string& name) {
        return names.empty() || std::find(names.begin(), names.end(), name) != names.end();
    };
    const auto fileName = [](const Kind& kind) {
        return kind.name + (kind.format == "dxf" ? ".dxf" : ".gbr");
    };
    if (filesOnly) {
        std::filesystem::create_directories(*filesOnly);
        for (const Kind& kind : allKinds()) {
            if (selected(wanted, kind.name) && (!wanted.empty() || kind.byDefault)) {
                std::ofstream(*filesOnly / fileName(kind), std::ios::binary) << kind.text();
            }
        }
        return 0;
    }

    const std::vector<char> held = ballast(parentHolds);
    bool allRan = true;
    std::printf("load average at the start: %.2f on %ld processors; this process holds %.0f MB\n",
                loadAverage(), sysconf(_SC_NPROCESSORS_ONLN), parentHolds);
    const auto compareOn = [&](const Kind& kind, const std::filesystem::path& file) {
        for (const Terms& terms : allTerms()) {
            if (!selected(wantedTerms, terms.name)) {
                continue;
            }
            for (const std::string& count : cores) {
                allRan = compare(kind, terms, file, std::stoi(count), rounds) && allRan;
            }
        }
    };
    // Files given by path are compared as they are, after the generated ones.
    for (const Kind& kind : allKinds()) {
        if (!givenFiles.empty() && wanted.empty()) {
            break;
        }
        if (!selected(wanted, kind.name) || (wanted.empty() && !kind.byDefault)) {
            continue;
        }
        const auto file = std::filesystem::temp_directory_path() /
                          ("dotfield-fresh-import-" + std::to_string(::getpid()) + "-" + fileName(kind));
        std::ofstream(file, std::ios::binary) << kind.text();
        compareOn(kind, file);
        std::error_code ignored;
        std::filesystem::remove(file, ignored);
    }
    for (const std::filesystem::path& file : givenFiles) {
        const bool dxf = file.extension() == ".dxf" || file.extension() == ".DXF";
        compareOn(Kind{file.filename().string(), dxf ? "dxf" : "gerber",
                       dxf ? DXFLIB_IMPORT_ONCE : GERBV_IMPORT_ONCE, nullptr},
                  file);
    }
    std::printf("load average at the end: %.2f\n", loadAverage());
    return allRan ? 0 : 1;
}
