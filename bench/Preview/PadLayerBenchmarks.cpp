// The preview of a copper layer of 100,000 pads in a 1600 × 1000 view: each
// pad a placement of one of 16 rounded-rectangle shapes of nine parts (an
// outline, a disc at each corner, a bar along each side), 900,000 entries.
// Opening (the layers built, laid out and the item cache painted), painting
// the cache again after a change of scale, the first print-progress step
// and any later one. The
// memory the open preview keeps and the rise of the process's peak on the
// first opening are reported as counters.

#include <cmath>
#include <cstddef>
#include <memory>
#include <vector>

#include <QImage>

#include <benchmark/benchmark.h>

#include "Dotfield/Printing/UI/PatternPreview.hpp"
#include "VeltranePatterns/Source/Items/PatternItems.hpp"
#include "VeltranePatterns/Source/Pattern/PatternItemList.hpp"
#include "bench/Preview/OffscreenApplication.hpp"
#include "bench/Preview/PreviewMeasures.hpp"
#include "bench/ProcessorSeconds.hpp"

// Named apart: the benchmark files are compiled as one.
namespace PadLayer {
namespace {

using namespace PreviewMeasures;
using namespace VeltranePatterns;
using PreviewBench::application;

constexpr int padCount = 100000;
constexpr int columns = 400;

PatternItemPtr rectangle(double left, double top, double right, double bottom) {
    return std::make_shared<const Polygon>(
        std::vector<Coordinate>{{left, top, 0}, {right, top, 0}, {right, bottom, 0}, {left, bottom, 0}});
}

// A rounded rectangle about the origin as PCB programs write it: the outline
// through the corners' discs, the four discs, a bar along each side.
SharedShapePtr roundedRectangle(double width, double height) {
    const double r = std::min(width, height) / 4.0;
    const double x = width / 2.0 - r;
    const double y = height / 2.0 - r;
    std::vector<PatternItemPtr> parts;
    parts.push_back(std::make_shared<const Polygon>(std::vector<Coordinate>{{-x, -y - r, 0},
                                                                            {x, -y - r, 0},
                                                                            {x + r, -y, 0},
                                                                            {x + r, y, 0},
                                                                            {x, y + r, 0},
                                                                            {-x, y + r, 0},
                                                                            {-x - r, y, 0},
                                                                            {-x - r, -y, 0}}));
    for (const auto& [cx, cy] : {std::pair{-x, -y}, {x, -y}, {x, y}, {-x, y}}) {
        parts.push_back(std::make_shared<const ArcFill>(0.0, r, Coordinate{cx, cy, 0}, Zovudidova::degrees(0),
                                                        Zovudidova::degrees(360),
                                                        RotationalDirection::clockwise));
    }
    parts.push_back(rectangle(-x, -y - r, x, -y + r));
    parts.push_back(rectangle(x - r, -y, x + r, y));
    parts.push_back(rectangle(-x, y - r, x, y + r));
    parts.push_back(rectangle(-x - r, -y, -x + r, y));
    return std::make_shared<const SharedShape>(std::move(parts));
}

// The pads on a grid of 400 columns at a pitch that falls between the
// view's pixels, the shapes taken in turn.
std::shared_ptr<const Pattern> padLayer() {
    PatternItemList::Builder builder;
    builder.reserve(static_cast<std::size_t>(padCount) * 9, 0, padCount);
    std::vector<std::uint32_t> shapes;
    for (int s = 0; s < 16; ++s) {
        shapes.push_back(builder.addShape(roundedRectangle(600.0 + 40.0 * s, 400.0 + 30.0 * s)));
    }
    for (int i = 0; i < padCount; ++i) {
        builder.appendPlacement(shapes[static_cast<std::size_t>(i % 16)],
                                {1000.0 + (i % columns) * 1270.3, 1000.0 + (i / columns) * 1905.7, 0.0});
    }
    std::vector<SolutionLayer> layers;
    layers.emplace_back(builder.build(), "copper");
    return std::make_shared<const Pattern>(
        Zovudidova::DistanceUnit::microns, 1.0, 1.0, 50.0, std::nullopt, std::nullopt, std::nullopt,
        std::nullopt, false, false, false, std::move(layers), Pattern::Triple{},
        Pattern::Triple{columns * 1270.3 + 2000.0, (padCount / columns) * 1905.7 + 2000.0, 0.0});
}

const std::shared_ptr<const Pattern>& pattern() {
    static const auto layer = padLayer();
    return layer;
}

std::unique_ptr<Dotfield::PatternPreview> previewOf(const std::shared_ptr<const Pattern>& layer) {
    auto preview = framedPreview(layer);
    preview->setPattern(layer);
    preview->rebuildPatternItemLayers();
    return preview;
}

// Built, laid out and painted once, as a document shows a file it opened.
void openPadLayer(benchmark::State& state) {
    application();
    const auto& layer = pattern();
    QImage target(1600, 1000, QImage::Format_ARGB32_Premultiplied);
    // The first opening in the process raises its peak.
    static const double peakBefore = peakMegabytes();
    double kept = 0.0;
    for (auto _ : state) {
        const double heapBefore = heapMegabytes();
        std::unique_ptr<Dotfield::PatternPreview> preview;
        state.SetIterationTime(BenchmarkClocks::processSecondsOf([&] {
            preview = previewOf(layer);
            preview->render(&target);
        }));
        kept = heapMegabytes() - heapBefore;
        benchmark::ClobberMemory();
    }
    state.counters["keptMB"] = kept;
    state.counters["peakRiseMB"] = peakMegabytes() - peakBefore;
}
// Processor time of the whole process: the cache is painted on a thread of Qt's pool.
BENCHMARK(openPadLayer)->Unit(benchmark::kMillisecond)->UseManualTime();

// The cache painted afresh at another scale, the layers kept.
void repaintPadLayerAtNewScale(benchmark::State& state) {
    application();
    auto preview = previewOf(pattern());
    QImage target(1600, 1000, QImage::Format_ARGB32_Premultiplied);
    preview->render(&target);
    bool wide = false;
    for (auto _ : state) {
        wide = !wide;
        const double widened = wide ? 1.01 : 1.0;
        preview->setLowerLeft({0.0, pattern()->maximumLimits().y * widened});
        preview->setUpperRight({pattern()->maximumLimits().x * widened, 0.0});
        state.SetIterationTime(BenchmarkClocks::processSecondsOf([&] {
            preview->updateDisplay();
            preview->render(&target);
        }));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(repaintPadLayerAtNewScale)->Unit(benchmark::kMillisecond)->UseManualTime();

// The first progress step of a print: the grid of where the entries lie is
// made, then the two parts whose states changed are redrawn.
void padLayerFirstProgressStep(benchmark::State& state) {
    application();
    QImage target(1600, 1000, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        auto preview = previewOf(pattern());
        preview->render(&target);
        preview->setCurrentlyPrintingLayer(0);
        preview->setCurrentlyPrintingItemInLayer(0);
        state.SetIterationTime(BenchmarkClocks::processSecondsOf([&] {
            preview->setCurrentlyPrintingItemInLayer(1);
            preview->render(&target);
        }));
    }
}
BENCHMARK(padLayerFirstProgressStep)->Unit(benchmark::kMillisecond)->UseManualTime();

// One part printed further, and the view painted.
void padLayerProgressStep(benchmark::State& state) {
    application();
    auto preview = previewOf(pattern());
    QImage target(1600, 1000, QImage::Format_ARGB32_Premultiplied);
    preview->render(&target);
    preview->setCurrentlyPrintingLayer(0);
    int item = 0;
    for (auto _ : state) {
        preview->setCurrentlyPrintingItemInLayer(item);
        preview->render(&target);
        item = (item + 1) % (padCount * 9);
    }
}
BENCHMARK(padLayerProgressStep)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace PadLayer
