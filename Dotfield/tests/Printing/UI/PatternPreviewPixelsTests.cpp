// The preview paints its items with the same pixels as painting each item's
// layer by itself (saved painter, translated to the layer, the layer's own
// paint()), composited over the background as one transparent image: at line
// widths below, at and above one pixel, for every kind of item and state,
// with every solution layer shown and with some hidden.

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include "Dotfield/Printing/UI/PatternPreview.hpp"
#include "Dotfield/tests/Printing/UI/DocumentFixtures.hpp"
#include "VeltranePatterns/Source/Items/PatternItems.hpp"

using namespace Dotfield;
using namespace VeltranePatterns;
using DocumentTests::rendered;
using Zovudidova::degrees;

namespace {

// Items of every drawable kind at places that fall between pixels, and a
// pause, over three solution layers.
std::shared_ptr<const Pattern> mixedPattern() {
    std::mt19937 random(3);
    std::uniform_real_distribution<double> place(0.0, 4000.0);
    std::uniform_real_distribution<double> size(1.0, 400.0);
    const auto at = [&] { return Coordinate{place(random), place(random), 0.0}; };
    std::vector<PatternItemPtr> layers[3];
    for (int i = 0; i < 300; ++i) {
        PatternItemPtr item;
        const Coordinate c = at();
        switch (i % 7) {
        case 0:
        case 1:
            item = std::make_shared<const Line>(c, c + Coordinate{size(random) - 200.0, size(random) - 200.0, 0});
            break;
        case 2:
            item = std::make_shared<const Point>(c, Zovudidova::milliseconds(1));
            break;
        case 3:
            item = std::make_shared<const Arc>(c, degrees(-90), degrees(size(random)), size(random),
                                               i % 2 ? RotationalDirection::clockwise
                                                     : RotationalDirection::counterClockwise);
            break;
        case 4:
            item = std::make_shared<const Fill>(c, FillDimensions{size(random), size(random), 0},
                                                Fill::FillType::horizontal);
            break;
        case 5:
            item = std::make_shared<const Polygon>(
                std::vector<Coordinate>{c, c + Coordinate{size(random), 0, 0}, c + Coordinate{0, size(random), 0}});
            break;
        default:
            item = i % 3 ? PatternItemPtr(std::make_shared<const ArcFill>(size(random) / 4, size(random), c,
                                                                         degrees(0), degrees(size(random)),
                                                                         RotationalDirection::clockwise))
                         : std::make_shared<const PatternPause>(1.0);
            break;
        }
        layers[i % 3].push_back(std::move(item));
    }
    return std::make_shared<const Pattern>(Zovudidova::DistanceUnit::microns, 1.0, 1.0, 50.0, std::nullopt,
                                           std::nullopt, std::nullopt, std::nullopt, false, false, false,
                                           std::vector<SolutionLayer>{SolutionLayer(layers[0], "A"),
                                                                      SolutionLayer(layers[1], "B"),
                                                                      SolutionLayer(layers[2], "C")},
                                           Pattern::Triple{}, Pattern::Triple{4400, 4400, 0});
}

// The background with every shown layer's own painting composited over it;
// the layers named hidden stay hidden.
QImage layerByLayer(PatternPreview& preview, const std::vector<std::string>& hidden) {
    for (const char* name : {"A", "B", "C"}) {
        preview.hideLayer(name);
    }
    QImage expected = rendered(preview);
    for (const char* name : {"A", "B", "C"}) {
        if (std::find(hidden.begin(), hidden.end(), name) == hidden.end()) {
            preview.showLayer(name);
        }
    }
    QImage items(preview.size(), QImage::Format_ARGB32_Premultiplied);
    items.fill(Qt::transparent);
    {
        QPainter painter(&items);
        for (const auto& list : preview.patternItemLayers()) {
            for (const auto& layer : list) {
                if (!layer->isVisible()) {
                    continue;
                }
                painter.save();
                painter.translate(layer->pos());
                layer->paint(&painter);
                painter.restore();
            }
        }
    }
    QPainter(&expected).drawImage(0, 0, items);
    return expected;
}

// Painted through a painter that doubles the size, as on a screen of two
// device pixels to a point.
QImage renderedTwiceAsLarge(PatternPreview& preview) {
    QImage image(preview.size() * 2, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.scale(2.0, 2.0);
    preview.render(&painter);
    return image;
}

int differingPixels(const QImage& actual, const QImage& expected) {
    int differing = 0;
    for (int y = 0; y < actual.height(); ++y) {
        for (int x = 0; x < actual.width(); ++x) {
            differing += actual.pixel(x, y) != expected.pixel(x, y);
        }
    }
    return differing;
}

void showExtent(PatternPreview& preview, double extent) {
    preview.setLowerLeft({0.0, extent});
    preview.setUpperRight({extent, 0.0});
}

} // namespace

TEST(PatternPreviewPixels, ItemsPaintAsTheirLayersDoOneByOne) {
    // Line widths of 1 (the least), 1 as the scale gives it, about 1.6, 2.5
    // and 7: thin and wide strokes, at places whose layers' clips cut into
    // them and places where they cut nothing.
    // Also with solution layers hidden: the first, one in the middle, and the
    // last. In the largest view the lines are long enough that their layers'
    // clips are set on the painter rather than the pixels around them kept.
    for (const QSize size : {QSize(43, 37), QSize(89, 89), QSize(140, 130), QSize(223, 223), QSize(610, 600),
                             QSize(1210, 1190)}) {
        for (const std::vector<std::string>& hidden :
             {std::vector<std::string>{}, std::vector<std::string>{"B"}, std::vector<std::string>{"A", "C"}}) {
            PatternPreview preview;
            preview.resize(size);
            preview.setLowerLeft({0.0, 4400.0});
            preview.setUpperRight({4400.0, 0.0});
            preview.setPattern(mixedPattern());
            preview.rebuildPatternItemLayers();
            preview.simulatePrintingUpToLayer(1, 40);
            // Painted once with every layer shown, so that hiding some
            // repaints from what that painting found out about each layer.
            rendered(preview);
            for (const std::string& name : hidden) {
                preview.hideLayer(name);
            }

            const QImage actual = rendered(preview);
            EXPECT_EQ(differingPixels(actual, layerByLayer(preview, hidden)), 0)
                << size.width() << " x " << size.height() << ", " << hidden.size() << " solution layers hidden";
            if (size.width() == 610 && hidden.empty()) {
                DocumentTests::grabToPNG(preview, "preview-mixed-items");
            }
        }
    }
}

// The items cover part of the view only, and where they lie and their scale
// change between paints: the view shows what a new view painting its items
// once shows, so no pixel painted before the change stays behind, whether the
// items now cover less of the view or more, also after progress steps.
TEST(PatternPreviewPixels, ItemsInPartOfTheViewPaintAsInANewView) {
    struct Case {
        const char* what;
        // The view's extents, each painted in turn.
        std::vector<double> extents;
    };
    const Case cases[] = {
        {"pattern in a quarter of the view", {8800.0}},
        {"view widened after a paint", {4400.0, 8800.0}},
        {"view narrowed after a paint", {8800.0, 4400.0}},
        {"view widened a little after a paint", {4400.0, 4700.0}},
        {"view widened and narrowed again", {4400.0, 8800.0, 4400.0}},
        // In the larger view the lines turn thin (a pixel wide or less) and back.
        {"view widened until the lines are thin", {4400.0, 40000.0}},
        {"view narrowed from thin lines", {40000.0, 4400.0, 40000.0, 4400.0}},
    };
    const auto shown = [](QSize size, double extent, int printingItem) {
        auto preview = std::make_unique<PatternPreview>();
        preview->resize(size);
        showExtent(*preview, extent);
        preview->setPattern(mixedPattern());
        preview->rebuildPatternItemLayers();
        preview->simulatePrintingUpToLayer(1, printingItem);
        return preview;
    };
    for (const QSize size : {QSize(89, 89), QSize(610, 600)}) {
        for (const Case& c : cases) {
            const auto preview = shown(size, c.extents.front(), 40);
            QImage last = rendered(*preview);
            for (std::size_t e = 1; e < c.extents.size(); ++e) {
                showExtent(*preview, c.extents[e]);
                preview->updateDisplay();
                last = rendered(*preview);
            }
            const double extent = c.extents.back();
            EXPECT_EQ(differingPixels(last, rendered(*shown(size, extent, 40))), 0)
                << c.what << ", " << size.width() << " x " << size.height();
            const QImage large = renderedTwiceAsLarge(*preview);
            EXPECT_EQ(differingPixels(large, renderedTwiceAsLarge(*shown(size, extent, 40))), 0)
                << c.what << ", " << size.width() << " x " << size.height() << ", twice as large";
            for (int item = 41; item <= 44; ++item) {
                preview->setCurrentlyPrintingItemInLayer(item);
            }
            EXPECT_EQ(differingPixels(rendered(*preview), rendered(*shown(size, extent, 44))), 0)
                << c.what << ", " << size.width() << " x " << size.height() << ", after progress steps";
        }
    }
}

// The origin moves between paints, by amounts that fall between pixels, also
// so far that items leave the view in part, and the feature width changes
// after a move: the view shows what a new view laid out there shows, and so
// do progress steps painted after the moves.
TEST(PatternPreviewPixels, ItemsMovedWithTheOriginPaintAsInANewView) {
    struct Move {
        Coordinate origin;
        double featureWidth;
    };
    const std::vector<std::vector<Move>> cases = {
        {{{37.3, -12.9, 0}, 50.0}},
        {{{37.3, -12.9, 0}, 50.0}, {{0.0, 0.0, 0}, 50.0}},
        {{{1500.25, 2200.7, 0}, 50.0}, {{-900.4, 10.1, 0}, 50.0}},
        {{{37.3, -12.9, 0}, 50.0}, {{37.3, -12.9, 0}, 80.0}, {{-20.6, 5.2, 0}, 80.0}},
    };
    const auto shown = [](QSize size, const Move& move, int printingItem) {
        auto preview = std::make_unique<PatternPreview>();
        preview->resize(size);
        showExtent(*preview, 4400.0);
        preview->setOrigin(move.origin);
        preview->setFeatureWidth(move.featureWidth);
        preview->setPattern(mixedPattern());
        preview->rebuildPatternItemLayers();
        preview->simulatePrintingUpToLayer(1, printingItem);
        return preview;
    };
    for (const QSize size : {QSize(89, 89), QSize(610, 600)}) {
        for (std::size_t c = 0; c < cases.size(); ++c) {
            const auto preview = shown(size, {{0.0, 0.0, 0}, 50.0}, 40);
            rendered(*preview);
            for (const Move& move : cases[c]) {
                preview->setOrigin(move.origin);
                preview->setFeatureWidth(move.featureWidth);
                preview->updateDisplay();
                rendered(*preview);
            }
            const Move& last = cases[c].back();
            EXPECT_EQ(differingPixels(rendered(*preview), rendered(*shown(size, last, 40))), 0)
                << "case " << c << ", " << size.width() << " x " << size.height();
            for (int item = 41; item <= 44; ++item) {
                preview->setCurrentlyPrintingItemInLayer(item);
            }
            EXPECT_EQ(differingPixels(rendered(*preview), rendered(*shown(size, last, 44))), 0)
                << "case " << c << ", " << size.width() << " x " << size.height() << ", after progress steps";
        }
    }
}
