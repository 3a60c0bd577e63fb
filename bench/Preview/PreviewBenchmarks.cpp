// The preview with 100,000 items in a 2000 × 2000 view: reading the pattern
// file and rebuilding the item layers, a full repaint from the item cache,
// four full redraws of the item cache (warm, cold, after a move of the
// origin and after a change of scale),
// each beside plain QPainter drawing of the same lines, and one
// print-progress step.

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <QImage>
#include <QPainter>
#include <QPen>

#include <benchmark/benchmark.h>

#include "Dotfield/Printing/UI/PatternPreview.hpp"
#include "VeltranePatterns/Source/Drawing/DrawablePatternItems.hpp"
#include "VeltranePatterns/Source/Items/Line.hpp"
#include "VeltranePatterns/Source/XML/PatternXMLReader.hpp"
#include "bench/Preview/OffscreenApplication.hpp"
#include "bench/ProcessorSeconds.hpp"

namespace {

using PreviewBench::application;

constexpr int itemCount = 100000;

// A pattern file of short lines on a 400 × 250 grid, two solution layers.
const std::filesystem::path& patternFile() {
    static const std::filesystem::path file = [] {
        const auto path = std::filesystem::temp_directory_path() / "dotfield-preview-bench.pattern";
        std::ofstream out(path);
        out << "<?xml version=\"1.0\"?><pattern><featurewidth>20</featurewidth>";
        for (int i = 0; i < itemCount; ++i) {
            const int x = (i % 400) * 100;
            const int y = (i / 400) * 100;
            out << "<line><solution>" << (i % 2 ? "B" : "A") << "</solution><x>" << x << "</x><y>" << y
                << "</y><x2>" << x + 60 << "</x2><y2>" << y + 30 << "</y2></line>";
        }
        out << "</pattern>";
        return path;
    }();
    return file;
}

std::unique_ptr<Dotfield::PatternPreview>
previewOf(std::shared_ptr<const VeltranePatterns::Pattern> pattern) {
    auto preview = std::make_unique<Dotfield::PatternPreview>();
    preview->resize(2000, 2000);
    const auto limits = pattern->limits({});
    preview->setLowerLeft({std::min(limits.minX, 0.0), limits.maxY});
    preview->setUpperRight({limits.maxX, std::min(limits.minY, 0.0)});
    preview->setPattern(std::move(pattern));
    preview->rebuildPatternItemLayers();
    return preview;
}

void readingAndRebuild(benchmark::State& state) {
    application();
    const auto& file = patternFile();
    for (auto _ : state) {
        auto preview = previewOf(VeltranePatterns::patternFromXMLFile(file));
        benchmark::DoNotOptimize(preview->patternItemLayers().size());
    }
}
BENCHMARK(readingAndRebuild)->Unit(benchmark::kMillisecond);

void fullRepaint(benchmark::State& state) {
    application();
    auto preview = previewOf(VeltranePatterns::patternFromXMLFile(patternFile()));
    QImage target(2000, 2000, QImage::Format_ARGB32_Premultiplied);
    preview->render(&target); // makes the item cache once
    for (auto _ : state) {
        preview->render(&target);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(fullRepaint)->Unit(benchmark::kMillisecond);

// The lines of the preview's layers where the layers draw them, in drawing
// order, and the pen a normal layer draws them with.
struct PlainLines {
    std::vector<QLineF> lines;
    QPen pen;
};

PlainLines plainLinesOf(const Dotfield::PatternPreview& preview) {
    PlainLines plain;
    for (const auto& list : preview.patternItemLayers()) {
        for (const auto& layer : list) {
            const auto* drawable =
                dynamic_cast<const VeltranePatterns::DrawableItem*>(layer->patternItem().get());
            if (drawable == nullptr || drawable->item()->kind() != VeltranePatterns::PatternItemKind::line) {
                continue;
            }
            const auto* line = static_cast<const VeltranePatterns::Line*>(drawable->item().get());
            const double scale = layer->scaleFactor();
            const double inset = layer->featureWidth() * scale * 0.5;
            const auto box = line->limits();
            const auto place = [&](const VeltranePatterns::Coordinate& p) {
                return layer->pos() +
                       QPointF((p.x - box.minX) * scale + inset, (p.y - box.minY) * scale + inset);
            };
            plain.lines.emplace_back(place(line->startingPoint()), place(line->endingPoint()));
            plain.pen = QPen(QColor::fromRgbF(0.0F, 0.0F, 0.0F, 0.75F), std::max(1.0, 2.0 * inset),
                             Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        }
    }
    return plain;
}

// The floor: the preview's lines drawn one by one with QPainter::drawLine and
// the same pen onto a cleared image of the view's size.
void paintFloor(QImage& image, const PlainLines& plain) {
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(plain.pen);
    for (const QLineF& line : plain.lines) {
        painter.drawLine(line);
    }
}

// Times ours (the preview's paint after the preparation, untimed) beside the
// floor in the same loop, pairs interleaved, and reports both and their ratio.
template <typename Prepare, typename Ours, typename Floor>
void besideFloor(benchmark::State& state, Prepare&& prepare, Ours&& ours, Floor&& floor) {
    double oursSeconds = 0;
    double floorSeconds = 0;
    for (auto _ : state) {
        prepare();
        oursSeconds += BenchmarkClocks::processSecondsOf(ours);
        floorSeconds += BenchmarkClocks::processSecondsOf(floor);
        benchmark::ClobberMemory();
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["oursMs"] = 1000.0 * oursSeconds / n;
    state.counters["floorMs"] = 1000.0 * floorSeconds / n;
    state.counters["oursOverFloor"] = oursSeconds / floorSeconds;
}

// A preview painted once, its lines for the floor, and the two images, each
// touched once before timing so that neither side pays for faulting in
// fresh pages.
struct PaintedPreview {
    PaintedPreview() {
        application();
        preview = previewOf(VeltranePatterns::patternFromXMLFile(patternFile()));
        preview->render(&target);
        plain = plainLinesOf(*preview);
        floorImage.fill(Qt::white);
    }
    std::unique_ptr<Dotfield::PatternPreview> preview;
    QImage target{2000, 2000, QImage::Format_ARGB32_Premultiplied};
    PlainLines plain;
    QImage floorImage{2000, 2000, QImage::Format_ARGB32_Premultiplied};
};

// Ours: the cache painted afresh (the layers' places kept) and the view
// painted from it.
void redrawBesideFloor(benchmark::State& state) {
    PaintedPreview painted;
    besideFloor(
        state, [] {},
        [&] {
            painted.preview->showLayer("A"); // a layer shown again: every item is painted anew
            painted.preview->render(&painted.target);
        },
        [&] { paintFloor(painted.floorImage, painted.plain); });
}
// Iterations are counted in processor time: on a loaded machine a real-time
// minimum would allow a single, cold iteration.
BENCHMARK(redrawBesideFloor)->Unit(benchmark::kMillisecond)->MinTime(3);

// Ours: the first paint of a view whose layers were just made, nothing of it
// painted or measured before (a new item cache, its index and what each layer
// draws). The floor makes its image afresh too.
void coldRedrawBesideFloor(benchmark::State& state) {
    application();
    const std::shared_ptr<const VeltranePatterns::Pattern> pattern =
        VeltranePatterns::patternFromXMLFile(patternFile());
    auto preview = previewOf(pattern);
    const PlainLines plain = plainLinesOf(*preview);
    QImage target(2000, 2000, QImage::Format_ARGB32_Premultiplied);
    target.fill(Qt::white);
    besideFloor(
        state, [&] { preview = previewOf(pattern); }, [&] { preview->render(&target); },
        [&] {
            QImage floorImage(2000, 2000, QImage::Format_ARGB32_Premultiplied);
            paintFloor(floorImage, plain);
        });
}
BENCHMARK(coldRedrawBesideFloor)->Unit(benchmark::kMillisecond)->Iterations(8);

// Ours: every layer laid out again after the origin moved (as after a change
// of origin, scale or feature width) and the view painted. The origin
// alternates between two places a few pixels apart; the floor draws the
// lines where they lie at one of them.
void relayoutAndRedrawBesideFloor(benchmark::State& state) {
    PaintedPreview painted;
    bool moved = false;
    besideFloor(
        state, [] {},
        [&] {
            moved = !moved;
            painted.preview->setOrigin({moved ? 100.0 : 0.0, moved ? 100.0 : 0.0, 0.0});
            painted.preview->layoutItemLayers();
            painted.preview->render(&painted.target);
        },
        [&] { paintFloor(painted.floorImage, painted.plain); });
}
BENCHMARK(relayoutAndRedrawBesideFloor)->Unit(benchmark::kMillisecond)->MinTime(3);

// Ours: every layer laid out again at another scale (as after the window was
// resized) and the view painted: the segments kept are placed at the new
// scale, and only the pens are found out afresh.
// The view's extent alternates between two sizes a hair apart; the floor
// draws the lines where they lie at one of them.
void rescaleAndRedrawBesideFloor(benchmark::State& state) {
    PaintedPreview painted;
    const QPointF upperRight = painted.preview->upperRight();
    bool rescaled = false;
    besideFloor(
        state, [] {},
        [&] {
            rescaled = !rescaled;
            painted.preview->setUpperRight({upperRight.x() * (rescaled ? 1.001 : 1.0), upperRight.y()});
            painted.preview->layoutItemLayers();
            painted.preview->render(&painted.target);
        },
        [&] { paintFloor(painted.floorImage, painted.plain); });
}
BENCHMARK(rescaleAndRedrawBesideFloor)->Unit(benchmark::kMillisecond)->MinTime(3);

void progressStep(benchmark::State& state) {
    application();
    auto preview = previewOf(VeltranePatterns::patternFromXMLFile(patternFile()));
    QImage target(2000, 2000, QImage::Format_ARGB32_Premultiplied);
    preview->render(&target);
    preview->setCurrentlyPrintingLayer(0);
    int item = 0;
    for (auto _ : state) {
        preview->setCurrentlyPrintingItemInLayer(item);
        item = (item + 1) % (itemCount / 2);
    }
}
BENCHMARK(progressStep)->Unit(benchmark::kMillisecond);

} // namespace
