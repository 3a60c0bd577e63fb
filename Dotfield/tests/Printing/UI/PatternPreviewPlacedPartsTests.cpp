// A layer of parts of shared shapes placed at many places shows as the same
// items held whole show, item for item: at several scales (parts stamped and
// parts too large to stamp), in every display state as print progress moves
// (printed parts, the printing part's highlight), with a solution layer
// hidden, among items held whole, and over random shapes, places and scales.
//
// Stamped parts land within a sixteenth of a pixel of where their own layers
// paint them, so a pixel on a part's edge may differ by that share of its
// coverage: each colour channel within 1/8 of full scale (32 of 255) where an
// edge crosses the pixel, and alike everywhere else.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <QApplication>
#include <QImage>

#include <gtest/gtest.h>

#include "Dotfield/Printing/UI/PatternPreview.hpp"
#include "Dotfield/tests/Printing/UI/DocumentFixtures.hpp"
#include "VeltranePatterns/Source/Items/PatternItems.hpp"
#include "VeltranePatterns/Source/Pattern/PatternItemList.hpp"

using namespace Dotfield;
using namespace VeltranePatterns;
using DocumentTests::rendered;
using Zovudidova::degrees;

namespace PlacedPartsTests {
namespace {

// How far a channel of a pixel may differ from the picture of the items
// held whole, and how many pixels may differ at all (edge pixels), per
// thousand pixels the parts cover.
constexpr int channelTolerance = 32;

PatternItemPtr box(double left, double top, double right, double bottom) {
    return std::make_shared<const Polygon>(
        std::vector<Coordinate>{{left, top, 0}, {right, top, 0}, {right, bottom, 0}, {left, bottom, 0}});
}

PatternItemPtr disc(double radius, Coordinate centre, double inside = 0.0, double sweep = 360.0) {
    return std::make_shared<const ArcFill>(inside, radius, centre, degrees(0), degrees(sweep),
                                           RotationalDirection::clockwise);
}

// A pad as photoplots flash it: an outline, a disc at each corner, a bar along each side.
SharedShapePtr roundedRectangle(double width, double height) {
    const double r = std::min(width, height) / 4.0;
    const double x = width / 2.0 - r;
    const double y = height / 2.0 - r;
    std::vector<PatternItemPtr> parts{box(-x, -y - r, x, y + r)};
    for (const auto& [cx, cy] : {std::pair{-x, -y}, {x, -y}, {x, y}, {-x, y}}) {
        parts.push_back(disc(r, {cx, cy, 0}));
    }
    parts.push_back(box(-x, -y - r, x, -y + r));
    parts.push_back(box(x - r, -y, x + r, y));
    parts.push_back(box(-x, y - r, x, y + r));
    parts.push_back(box(-x - r, -y, -x + r, y));
    return std::make_shared<const SharedShape>(std::move(parts));
}

// A random shape of one to four parts: polygons of three to six corners
// and arc fills, rings and sectors among them.
SharedShapePtr randomShape(std::mt19937& random) {
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<PatternItemPtr> parts;
    const int count = 1 + static_cast<int>(random() % 4);
    for (int p = 0; p < count; ++p) {
        const Coordinate centre{unit(random) * 300.0 - 150.0, unit(random) * 300.0 - 150.0, 0};
        if (random() % 2 == 0) {
            std::vector<Coordinate> corners;
            const int n = 3 + static_cast<int>(random() % 4);
            for (int c = 0; c < n; ++c) {
                const double angle = 2.0 * M_PI * (c + unit(random) * 0.8) / n;
                const double reach = 40.0 + unit(random) * 200.0;
                corners.push_back(
                    {centre.x + reach * std::cos(angle), centre.y + reach * std::sin(angle), 0});
            }
            parts.push_back(std::make_shared<const Polygon>(std::move(corners)));
        } else {
            const double outside = 30.0 + unit(random) * 150.0;
            parts.push_back(disc(outside, centre, random() % 3 == 0 ? outside * unit(random) * 0.8 : 0.0,
                                 random() % 2 == 0 ? 360.0 : 45.0 + unit(random) * 270.0));
        }
    }
    return std::make_shared<const SharedShape>(std::move(parts));
}

struct Placement {
    std::uint32_t shape;
    Coordinate place;
};

// The same layers twice: as placements of the shapes (with items held whole
// between them, and in an order with some entries reversed), and as the
// items the placements make, held whole.
struct Layers {
    std::shared_ptr<const Pattern> placed;
    std::shared_ptr<const Pattern> whole;
};

struct LayerPlan {
    std::string name;
    std::vector<Placement> placements;
    // Lines held whole, one after every so many placements (none for 0).
    int lineEvery = 0;
};

Layers layersOf(const std::vector<SharedShapePtr>& shapes, const std::vector<LayerPlan>& plans, double extent,
                std::mt19937& random) {
    std::vector<SolutionLayer> placed;
    std::vector<SolutionLayer> whole;
    for (const LayerPlan& plan : plans) {
        PatternItemList::Builder builder;
        std::vector<std::uint32_t> ids;
        for (const auto& shape : shapes) {
            ids.push_back(builder.addShape(shape));
        }
        for (std::size_t p = 0; p < plan.placements.size(); ++p) {
            const Placement& placement = plan.placements[p];
            builder.appendPlacement(ids[placement.shape], placement.place);
            if (plan.lineEvery > 0 && p % static_cast<std::size_t>(plan.lineEvery) == 0) {
                const Coordinate& at = placement.place;
                builder.append(std::make_shared<const Line>(at, at + Coordinate{300.0, 120.0, 0}));
            }
        }
        const PatternItemList list = builder.build();
        // Shuffled a little, every third entry reversed, as a print order takes them.
        std::vector<PatternItemList::Reordering> order;
        for (std::uint32_t i = 0; i < list.size(); ++i) {
            order.push_back({i, i % 3 == 1});
        }
        for (std::size_t i = 1; i < order.size(); i += 7) {
            std::swap(order[i], order[random() % order.size()]);
        }
        PatternItemList reordered = list.reordered(order);
        whole.emplace_back(reordered.madeItems(), plan.name);
        placed.emplace_back(std::move(reordered), plan.name);
    }
    const auto patternOf = [extent](std::vector<SolutionLayer> layers) {
        return std::make_shared<const Pattern>(Zovudidova::DistanceUnit::microns, 1.0, 1.0, 50.0,
                                               std::nullopt, std::nullopt, std::nullopt, std::nullopt, false,
                                               false, false, std::move(layers), Pattern::Triple{},
                                               Pattern::Triple{extent, extent, 0.0});
    };
    return {patternOf(std::move(placed)), patternOf(std::move(whole))};
}

// Pads of the 16 shapes on a grid at a pitch that falls between pixels.
std::vector<Placement> padGrid(int columns, int rows, double pitch) {
    std::vector<Placement> pads;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            pads.push_back({static_cast<std::uint32_t>((r * columns + c) % 16),
                            {600.0 + c * pitch, 600.0 + r * pitch * 1.37, 0.0}});
        }
    }
    return pads;
}

std::vector<SharedShapePtr> padShapes() {
    std::vector<SharedShapePtr> shapes;
    for (int s = 0; s < 16; ++s) {
        shapes.push_back(roundedRectangle(600.0 + 40.0 * s, 400.0 + 30.0 * s));
    }
    return shapes;
}

struct View {
    View(QSize size, double extent, int printingLayer = -1, int printingItem = -1,
         std::vector<std::string> hidden = {})
        : size(size), extent(extent), printingLayer(printingLayer), printingItem(printingItem),
          hidden(std::move(hidden)) {}

    QSize size;
    double extent;
    // The print progress (solution layer, item), or none.
    int printingLayer;
    int printingItem;
    std::vector<std::string> hidden;
};

std::unique_ptr<PatternPreview> previewOf(std::shared_ptr<const Pattern> pattern, const View& view) {
    auto preview = std::make_unique<PatternPreview>();
    preview->resize(view.size);
    preview->setLowerLeft({0.0, view.extent});
    preview->setUpperRight({view.extent, 0.0});
    preview->setPattern(std::move(pattern));
    preview->rebuildPatternItemLayers();
    if (view.printingLayer >= 0) {
        preview->simulatePrintingUpToLayer(view.printingLayer, view.printingItem);
    }
    for (const std::string& name : view.hidden) {
        preview->hideLayer(name);
    }
    return preview;
}

struct Difference {
    int largest = 0;
    int pixels = 0;
};

Difference differenceOf(const QImage& actual, const QImage& expected) {
    Difference difference;
    for (int y = 0; y < actual.height(); ++y) {
        const auto* a = reinterpret_cast<const QRgb*>(actual.constScanLine(y));
        const auto* e = reinterpret_cast<const QRgb*>(expected.constScanLine(y));
        for (int x = 0; x < actual.width(); ++x) {
            const int largest =
                std::max({std::abs(qRed(a[x]) - qRed(e[x])), std::abs(qGreen(a[x]) - qGreen(e[x])),
                          std::abs(qBlue(a[x]) - qBlue(e[x])), std::abs(qAlpha(a[x]) - qAlpha(e[x]))});
            difference.largest = std::max(difference.largest, largest);
            difference.pixels += largest > 2 ? 1 : 0;
        }
    }
    return difference;
}

// The pixels some item covers, for the share of edge pixels.
int coveredPixels(const QImage& picture, const QImage& empty) {
    int covered = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            covered += picture.pixel(x, y) != empty.pixel(x, y);
        }
    }
    return covered;
}

// The placed layers' picture beside the whole items' picture in one view:
// every channel within the tolerance, and only edge pixels differing: at
// most half the pixels the items cover.
void expectAlike(const Layers& layers, const View& view, const std::string& what,
                 const char* screenshot = nullptr) {
    auto placed = previewOf(layers.placed, view);
    auto whole = previewOf(layers.whole, view);
    const QImage actual = rendered(*placed);
    const QImage expected = rendered(*whole);
    const Difference difference = differenceOf(actual, expected);
    View nothingShown = view;
    for (const auto& layer : layers.whole->solutionLayers()) {
        nothingShown.hidden.push_back(layer.solutionName());
    }
    const int covered = coveredPixels(expected, rendered(*previewOf(layers.whole, nothingShown)));
    EXPECT_LE(difference.largest, channelTolerance) << what;
    EXPECT_LE(difference.pixels, covered / 2) << what << ": " << covered << " pixels covered";
    if (screenshot != nullptr) {
        DocumentTests::grabToPNG(*placed, screenshot);
    }
}

} // namespace
} // namespace PlacedPartsTests

using namespace PlacedPartsTests;

TEST(PatternPreviewPlacedParts, PadsShowAsTheItemsHeldWhole) {
    std::mt19937 random(7);
    const Layers layers =
        layersOf(padShapes(), {{"pads", padGrid(12, 8, 1650.3), 0}, {"board", padGrid(6, 5, 3100.7), 3}},
                 24000.0, random);
    // Progress given before any pattern is shown, then the pattern.
    {
        PatternPreview preview;
        preview.resize(300, 300);
        preview.setLowerLeft({0.0, 24000.0});
        preview.setUpperRight({24000.0, 0.0});
        preview.setCurrentlyPrinting(0, 5);
        rendered(preview);
        preview.setPattern(layers.placed);
        preview.rebuildPatternItemLayers();
        preview.setCurrentlyPrinting(0, 6);
        EXPECT_EQ(differenceOf(rendered(preview), rendered(*previewOf(layers.placed, {QSize(300, 300), 24000.0, 0, 6})))
                      .pixels,
                  0);
    }
    // The placed layer keeps no layer per part; the board's lines have theirs.
    {
        auto preview = previewOf(layers.placed, {QSize(300, 300), 24000.0});
        EXPECT_TRUE(preview->patternItemLayers()[0].empty());
        EXPECT_EQ(preview->patternItemLayers()[1].size(), 10U);
        // A pattern set but not yet built into layers: the view repainted at
        // another size still shows the layers it has.
        rendered(*preview);
        preview->setPattern(std::make_shared<const Pattern>(
            Zovudidova::DistanceUnit::microns, 1.0, 1.0, 50.0, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
            false, false, false, std::vector<SolutionLayer>{}, Pattern::Triple{}, Pattern::Triple{1.0, 1.0, 0.0}));
        preview->resize(320, 310);
        EXPECT_EQ(differenceOf(rendered(*preview), rendered(*previewOf(layers.placed, {QSize(320, 310), 24000.0})))
                      .pixels,
                  0);
    }
    const std::size_t pads = layers.placed->solutionLayers()[0].patternItems().size();
    struct Case {
        const char* what;
        View view;
        const char* screenshot;
    };
    const Case cases[] = {
        {"small, parts of a pixel or two", {QSize(160, 150), 24000.0}, nullptr},
        {"medium", {QSize(610, 600), 24000.0}, "preview-placed-pads"},
        {"large, parts too large to stamp", {QSize(1400, 1400), 12000.0}, nullptr},
        {"pads printing",
         {QSize(610, 600), 24000.0, 0, static_cast<int>(pads / 2)},
         "preview-placed-pads-printing"},
        {"board printing, pads printed", {QSize(610, 600), 24000.0, 1, 20}, nullptr},
        {"every layer printed", {QSize(610, 600), 24000.0, 1, 1000}, nullptr},
        {"pads hidden while printing", {QSize(610, 600), 24000.0, 1, 7, {"pads"}}, nullptr},
        {"board hidden", {QSize(300, 290), 24000.0, 0, 40, {"board"}}, nullptr},
    };
    for (const Case& c : cases) {
        expectAlike(layers, c.view, c.what, c.screenshot);
    }
}

// Progress moving one item at a time, and jumping back and forth, repaints
// only what changed: the view then shows what a new view at that progress
// shows, pixel for pixel, and what the whole items show, within the tolerance.
TEST(PatternPreviewPlacedParts, ProgressStepsShowAsANewView) {
    std::mt19937 random(11);
    const Layers layers =
        layersOf(padShapes(), {{"pads", padGrid(10, 10, 1900.1), 4}, {"more", padGrid(5, 5, 3500.3), 0}},
                 24000.0, random);
    const View start{QSize(480, 470), 24000.0, 0, 100};
    auto preview = previewOf(layers.placed, start);
    rendered(*preview);
    struct Step {
        int layer;
        int item;
        // A jump of the progress, as when printing resumes elsewhere, rather than a step.
        bool jump;
    };
    const Step steps[] = {{0, 101, false}, {0, 102, false}, {0, 103, false}, {0, 110, true}, {0, 90, true},
                          {0, 91, false},  {0, 400, true},  {1, 3, true},    {1, 4, false},  {1, 1000, true}};
    for (const Step& step : steps) {
        if (step.jump) {
            preview->simulatePrintingUpToLayer(step.layer, step.item);
        } else {
            preview->setCurrentlyPrinting(step.layer, step.item);
        }
        const View now{start.size, start.extent, step.layer, step.item};
        const QImage shown = rendered(*preview);
        const std::string what = "to " + std::to_string(step.layer) + ", " + std::to_string(step.item);
        EXPECT_EQ(differenceOf(shown, rendered(*previewOf(layers.placed, now))).pixels, 0) << what;
        expectAlike(layers, now, what);
    }
}

TEST(PatternPreviewPlacedParts, RandomShapesPlacesAndScalesShowAsTheItemsHeldWhole) {
    for (unsigned seed = 1; seed <= 12; ++seed) {
        std::mt19937 random(seed);
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        std::vector<SharedShapePtr> shapes;
        const int shapeCount = 1 + static_cast<int>(random() % 4);
        for (int s = 0; s < shapeCount; ++s) {
            shapes.push_back(randomShape(random));
        }
        std::vector<LayerPlan> plans(2);
        plans[0].name = "A";
        plans[1].name = "B";
        plans[1].lineEvery = 1 + static_cast<int>(random() % 5);
        for (auto& plan : plans) {
            const int count = 5 + static_cast<int>(random() % 60);
            for (int p = 0; p < count; ++p) {
                plan.placements.push_back(
                    {static_cast<std::uint32_t>(random() % shapes.size()),
                     {300.0 + unit(random) * 9000.0, 300.0 + unit(random) * 9000.0, 0.0}});
            }
        }
        const Layers layers = layersOf(shapes, plans, 10000.0, random);
        const int side = 60 + static_cast<int>(random() % 700);
        View view{QSize(side, side + static_cast<int>(random() % 40)), 10000.0};
        if (random() % 2 == 0) {
            view.printingLayer = static_cast<int>(random() % 2);
            view.printingItem = static_cast<int>(
                random() % layers.placed->solutionLayers()[view.printingLayer].patternItems().size());
        }
        if (random() % 4 == 0) {
            view.hidden.push_back(random() % 2 == 0 ? "A" : "B");
        }
        expectAlike(layers, view, "seed " + std::to_string(seed));
    }
}
