// The preview's item layers of a layer of 300,000 items held whole, in a
// 1600 × 1000 view: the pieces of a region fill (small convex polygons of 3
// to 6 corners, as the copper pours are filled) or short lines (strokes of
// text). Building them as a document shows a file it read, and building them
// again for the same items in another order, as the print order arrives.
// Processor time of the building alone (nothing is painted); the heap the
// layers keep, a layer's share of it, and the rise of the process's peak on
// the first building are reported as counters.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "Dotfield/Printing/UI/PatternPreview.hpp"
#include "VeltranePatterns/Source/Items/PatternItems.hpp"
#include "VeltranePatterns/Source/Pattern/PatternItemList.hpp"
#include "bench/Preview/OffscreenApplication.hpp"
#include "bench/Preview/PreviewMeasures.hpp"
#include "bench/ProcessorSeconds.hpp"

// Named apart: the benchmark files are compiled as one.
namespace ItemLayers {
namespace {

using namespace PreviewMeasures;
using namespace VeltranePatterns;
using PreviewBench::application;

constexpr int itemCount = 300000;
constexpr int columns = 600;
constexpr double pitch = 300.0;

// The items on a grid, each a piece or a line a little off the grid's
// points, in the order read.
std::vector<PatternItemPtr> itemsOf(bool pieces) {
    std::vector<PatternItemPtr> items;
    items.reserve(itemCount);
    for (int i = 0; i < itemCount; ++i) {
        const double x = 1000.0 + (i % columns) * pitch + (i % 7) * 11.0;
        const double y = 1000.0 + (i / columns) * pitch + (i % 5) * 13.0;
        if (!pieces) {
            items.push_back(
                std::make_shared<const Line>(Coordinate{x, y, 0}, Coordinate{x + 120.0, y + 40.0, 0}));
            continue;
        }
        const int corners = 3 + i % 4;
        std::vector<Coordinate> points;
        for (int c = 0; c < corners; ++c) {
            const double angle = 2.0 * M_PI * c / corners + i * 0.01;
            points.push_back({x + 120.0 * std::cos(angle), y + 120.0 * std::sin(angle), 0});
        }
        items.push_back(std::make_shared<const Polygon>(std::move(points)));
    }
    return items;
}

std::shared_ptr<const Pattern> patternOf(const std::vector<PatternItemPtr>& items) {
    PatternItemList::Builder builder;
    builder.reserve(items.size(), items.size(), 0);
    for (const auto& item : items) {
        builder.append(item);
    }
    std::vector<SolutionLayer> layers;
    layers.emplace_back(builder.build(), "copper");
    return std::make_shared<const Pattern>(
        Zovudidova::DistanceUnit::microns, 1.0, 1.0, 50.0, std::nullopt, std::nullopt, std::nullopt,
        std::nullopt, false, false, false, std::move(layers), Pattern::Triple{},
        Pattern::Triple{columns * pitch + 2000.0, (itemCount / columns) * pitch + 2000.0, 0.0});
}

// The pattern as read and in another order, the items the same.
struct Patterns {
    std::shared_ptr<const Pattern> asRead;
    std::shared_ptr<const Pattern> inPrintOrder;
};

const Patterns& patterns(bool pieces) {
    static const auto make = [](bool p) {
        std::vector<PatternItemPtr> items = itemsOf(p);
        Patterns made;
        made.asRead = patternOf(items);
        // Serpentine rows, as the print order goes.
        for (int row = 0; row * columns < itemCount; ++row) {
            if (row % 2 == 1) {
                std::reverse(items.begin() + row * columns,
                             items.begin() + std::min(itemCount, (row + 1) * columns));
            }
        }
        made.inPrintOrder = patternOf(items);
        return made;
    };
    static const Patterns piecePatterns = make(true);
    static const Patterns linePatterns = make(false);
    return pieces ? piecePatterns : linePatterns;
}

// The layers of the pattern as read, in a fresh preview. Argument: 1 for
// pieces, 0 for lines.
void buildItemLayers(benchmark::State& state) {
    application();
    const Patterns& shown = patterns(state.range(0) != 0);
    // The first building in the process raises its peak.
    static const double peakBefore = peakMegabytes();
    double kept = 0.0;
    for (auto _ : state) {
        auto preview = framedPreview(shown.asRead);
        const double heapBefore = heapMegabytes();
        state.SetIterationTime(BenchmarkClocks::processSecondsOf([&] {
            preview->setPattern(shown.asRead);
            preview->rebuildPatternItemLayers();
        }));
        kept = heapMegabytes() - heapBefore;
        benchmark::ClobberMemory();
    }
    state.counters["keptMB"] = kept;
    state.counters["bytesPerItem"] = kept * 1e6 / itemCount;
    state.counters["peakRiseMB"] = peakMegabytes() - peakBefore;
}
BENCHMARK(buildItemLayers)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseManualTime();

// The layers built again for the same items in print order, in a preview
// that shows them as read.
void rebuildItemLayersInPrintOrder(benchmark::State& state) {
    application();
    const Patterns& shown = patterns(state.range(0) != 0);
    for (auto _ : state) {
        auto preview = framedPreview(shown.asRead);
        preview->setPattern(shown.asRead);
        preview->rebuildPatternItemLayers();
        state.SetIterationTime(BenchmarkClocks::processSecondsOf([&] {
            preview->setPattern(shown.inPrintOrder);
            preview->rebuildPatternItemLayers();
        }));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(rebuildItemLayersInPrintOrder)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseManualTime();

} // namespace
} // namespace ItemLayers
