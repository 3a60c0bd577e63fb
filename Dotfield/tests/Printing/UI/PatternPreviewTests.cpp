// The preview view: its scale factor, print progress mapped from the pattern's
// indices, hidden layers, the progress background and the out-of-reach bands.

#include <algorithm>
#include <cmath>
#include <memory>

#include <QApplication>
#include <QFontMetrics>

#include <gtest/gtest.h>

#include "Dotfield/Printing/UI/PatternDocumentWindow.hpp"
#include "Dotfield/Printing/UI/PatternPreview.hpp"
#include "Dotfield/tests/Printing/UI/DocumentFixtures.hpp"
#include "VeltranePatterns/Source/Items/Line.hpp"
#include "VeltranePatterns/Source/Items/PatternPause.hpp"

using namespace Dotfield;
using namespace DocumentTests;
using VeltranePatterns::Coordinate;
using VeltranePatterns::DisplayState;
using VeltranePatterns::PatternItemPtr;

namespace {

// Builds a flat line item at z = 0 from (x1, y1) to (x2, y2), shared as a const item.
PatternItemPtr line(double x1, double y1, double x2, double y2) {
    return std::make_shared<const VeltranePatterns::Line>(Coordinate(x1, y1, 0), Coordinate(x2, y2, 0));
}

// A pause item; the tests below expect it to take an index in the engine's count of a layer's
// items while getting no layer in the preview's lists.
PatternItemPtr pauseItem() { return std::make_shared<const VeltranePatterns::PatternPause>(1.0); }

std::shared_ptr<const VeltranePatterns::Pattern>
patternOf(std::vector<std::pair<std::string, std::vector<PatternItemPtr>>> layers, double maxX, double maxY) {
    std::vector<VeltranePatterns::SolutionLayer> solutionLayers;
    for (auto& [name, items] : layers) {
        solutionLayers.emplace_back(std::move(items), name);
    }
    return std::make_shared<const VeltranePatterns::Pattern>(
        Zovudidova::DistanceUnit::microns, 1.0, 1.0, 50.0, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
        false, false, false, std::move(solutionLayers), VeltranePatterns::Pattern::Triple{},
        VeltranePatterns::Pattern::Triple{maxX, maxY, 0.0});
}

// Three solution layers of four lines each, one row per layer.
std::shared_ptr<const VeltranePatterns::Pattern> threeByFour() {
    std::vector<std::pair<std::string, std::vector<PatternItemPtr>>> layers;
    for (int l = 0; l < 3; ++l) {
        std::vector<PatternItemPtr> items;
        for (int i = 0; i < 4; ++i) {
            // Item i of layer l runs from x = 500i to 500i + 300 at y = 500l; for l = 2, i = 3
            // that is (1500, 1000) to (1800, 1000), which is why the limits below are 1800 by
            // 1000.
            items.push_back(line(i * 500.0, l * 500.0, i * 500.0 + 300.0, l * 500.0));
        }
        layers.emplace_back("L" + std::to_string(l), std::move(items));
    }
    return patternOf(std::move(layers), 1800.0, 1000.0);
}

// Sizes the preview, gives it the pattern's extent with lower-left y at the maximum and
// upper-right y at 0, sets the pattern and rebuilds its item layers, then shows it and processes
// events so it is laid out and painted before a test reads it.
void showPattern(PatternPreview& preview, std::shared_ptr<const VeltranePatterns::Pattern> pattern) {
    preview.resize(500, 320);
    preview.setLowerLeft({0.0, pattern->maximumLimits().y});
    preview.setUpperRight({pattern->maximumLimits().x, 0.0});
    preview.setPattern(std::move(pattern));
    preview.rebuildPatternItemLayers();
    preview.show();
    QApplication::processEvents();
}

// One vector per list in patternItemLayers(), holding each layer's state in list order; the tests
// compare these to tables of P, S and N.
std::vector<std::vector<DisplayState>> statesOf(const PatternPreview& preview) {
    std::vector<std::vector<DisplayState>> states;
    for (const auto& list : preview.patternItemLayers()) {
        states.emplace_back();
        for (const auto& layer : list) {
            states.back().push_back(layer->state());
        }
    }
    return states;
}

// Short names keep the expected state tables readable.
constexpr auto P = DisplayState::printed;
constexpr auto S = DisplayState::selected;
constexpr auto N = DisplayState::normal;

} // namespace

TEST(PatternPreview, ScaleFactorWidensAFlatExtentAndIsZeroForNone) {
    struct Case {
        PreviewPoint lowerLeft;
        PreviewPoint upperRight;
        double scale;
        QPointF upperRightAfter;
    };
    // The expected scales divide each widget side by the matching extent plus 50 and take the
    // smaller: 205/1050 ≈ 0.19524 beats 410/2050 = 0.2. An extent of no width and 500 height is
    // widened to 500 by 500, so the upper right becomes (500, 500) and the scale is 205/550 ≈
    // 0.3727. An all-zero extent gives 0.
    const Case cases[] = {
        {{0, 0}, {0, 0}, 0.0, {0, 0}},
        {{0, 1000}, {2000, 0}, std::min(205.0 / 1050.0, 410.0 / 2050.0), {2000, 0}},
        {{0, 0}, {0, 500}, std::min(205.0 / 550.0, 410.0 / 550.0), {500, 500}},
    };
    for (const auto& c : cases) {
        // A new preview for each case, so no extent is carried over from the case before.
        PatternPreview preview;
        preview.resize(410, 205);
        preview.setLowerLeft(c.lowerLeft);
        preview.setUpperRight(c.upperRight);
        EXPECT_DOUBLE_EQ(preview.calculatedScaleFactor(), c.scale);
        EXPECT_EQ(preview.upperRight(), c.upperRightAfter);
    }

    // A preview with no pattern and no extent paints white, with the arms of the origin cross
    // reaching pixels (5, 0) and (0, 5).
    PatternPreview fresh;
    fresh.resize(120, 80);
    const QImage image = grabToPNG(fresh, "preview-fresh");
    EXPECT_TRUE(near(image.pixelColor(60, 40), 255, 255, 255));
    EXPECT_TRUE(near(image.pixelColor(5, 0), 0, 0, 0)) << "the origin cross at the top-left corner";
    EXPECT_TRUE(near(image.pixelColor(0, 5), 0, 0, 0));
}

TEST(PatternPreview, ProgressMarksPrintedSelectedAndNormalItems) {
    PatternPreview preview;
    showPattern(preview, threeByFour());
    // Layer 0 is all printed. Layer 1 has items 0 and 1 printed, item 2 selected and item 3
    // normal. Layer 2 is left normal.
    preview.simulatePrintingUpToLayer(1, 2);
    EXPECT_EQ(statesOf(preview), (std::vector<std::vector<DisplayState>>{{P, P, P, P}, {P, P, S, N}, {N, N, N, N}}));

    const QImage image = grabToPNG(preview, "preview-progress");
    EXPECT_GT(countPixels(image, [](QColor p) { return near(p, 235, 235, 235, 1); }), 1000) << "grey background";
    EXPECT_GT(countPixels(image, [](QColor p) { return near(p, 255, 255, 255, 0); }), 200) << "white box";
    // The dashed guide above the box: grey dashes of ten points with gaps.
    const auto& item = preview.pattern()->solutionLayers()[1].patternItems()[2];
    const double s = preview.calculatedScaleFactor();
    // The item's top mapped to widget points (scaled minY plus the origin offset's y), less 20,
    // gives the row where the guide is expected.
    const double top = item->limits().minY * s + preview.calculatedOriginOffsetWithScaleFactor(s).y() - 20.0;
    int dashes = 0;
    bool inDash = false;
    for (int x = 0; x < image.width(); ++x) {
        const bool grey = near(image.pixelColor(x, static_cast<int>(std::round(top))), 128, 128, 128, 2);
        // A dash is counted at each step from a non-grey pixel to a grey one along the row.
        dashes += grey && !inDash ? 1 : 0;
        inDash = grey;
    }
    // Ten points of dash and ten of gap repeat every 20 points, so the 500-point-wide grab should
    // show about 25 dashes; the 2 allows for cut dashes at the ends, so at least 23.
    EXPECT_GE(dashes, image.width() / 20 - 2) << "one dash every 20 points";

    // Within the current layer 1, item 3 selected means items 0 to 2 are printed.
    preview.setCurrentlyPrintingItemInLayer(3);
    EXPECT_EQ(statesOf(preview)[1], (std::vector<DisplayState>{P, P, P, S}));
    // An index past the four items marks all of them printed and selects none.
    preview.setCurrentlyPrintingItemInLayer(99);
    EXPECT_EQ(statesOf(preview)[1], (std::vector<DisplayState>{P, P, P, P})) << "out of range: only the previous";
    preview.simulatePrintingUpToLayer(7, 0);
    EXPECT_EQ(preview.currentlyPrintingLayer(), 1) << "an unknown layer changes nothing";

    // Moving back to item 1 and then rebuilding: the new layers take their states from the stored
    // layer and item indices.
    preview.simulatePrintingUpToLayer(1, 1);
    preview.rebuildPatternItemLayers();
    EXPECT_EQ(statesOf(preview), (std::vector<std::vector<DisplayState>>{{P, P, P, P}, {P, S, N, N}, {N, N, N, N}}))
        << "a rebuild keeps the states the indices imply";
}

TEST(PatternPreview, EngineIndicesCountPausesButTheLayerListsDoNot) {
    PatternPreview preview;
    showPattern(preview, patternOf({{"A", {pauseItem(), line(0, 0, 400, 0), line(0, 300, 400, 300)}},
                                    {"B", {line(0, 600, 400, 600), pauseItem(), line(500, 600, 900, 600)}}},
                                   900, 600));
    ASSERT_EQ(preview.patternItemLayers()[0].size(), 2u) << "the pause draws nothing";
    preview.setCurrentlyPrintingLayer(0);
    // Engine item 1 of A maps to list index 0, because the pause before it has no layer.
    preview.setCurrentlyPrintingItemInLayer(1);
    EXPECT_EQ(statesOf(preview)[0], (std::vector<DisplayState>{S, N})) << "item 1 of the pattern is the first line";
    preview.setCurrentlyPrintingItemInLayer(2);
    EXPECT_EQ(statesOf(preview)[0], (std::vector<DisplayState>{P, S}));
    preview.setCurrentlyPrintingLayer(1);
    // Engine item 1 of B is the pause, which has no layer, so nothing is selected; the expectation
    // is that both of B's lines stay normal.
    preview.setCurrentlyPrintingItemInLayer(1);
    EXPECT_EQ(statesOf(preview)[1], (std::vector<DisplayState>{N, N})) << "a pause selects nothing";

    preview.simulatePrintingUpToLayer(1, 2);
    preview.rebuildPatternItemLayers();
    // A is all printed; in B, engine item 2 is the second line, so list index 1 is selected and
    // index 0 printed.
    EXPECT_EQ(statesOf(preview), (std::vector<std::vector<DisplayState>>{{P, P}, {P, S}}));
    // Going back to layer 0 updates A's list to printed then selected and leaves B's list as the
    // rebuild set it.
    preview.simulatePrintingUpToLayer(0, 2);
    EXPECT_EQ(statesOf(preview), (std::vector<std::vector<DisplayState>>{{P, S}, {P, S}}))
        << "later lists are left as they were";
}

TEST(PatternPreview, HidingALayerHidesEveryLayerOfItsName) {
    PatternPreview preview;
    // Lists 0 and 2 share the name "A".
    showPattern(preview, patternOf({{"A", {line(0, 0, 900, 0)}},
                                    {"B", {line(0, 300, 900, 300)}},
                                    {"A", {line(0, 600, 900, 600)}}},
                                   900, 600));
    const auto visible = [&] {
        std::vector<bool> shown;
        for (const auto& list : preview.patternItemLayers()) {
            shown.push_back(list.front()->isVisible());
        }
        return shown;
    };
    // A name that no layer has adds nothing to disabledLayers().
    preview.hideLayer("Z");
    EXPECT_TRUE(preview.disabledLayers().empty());
    // The set holds names, so hiding "A" adds one entry while hiding both lists of that name.
    preview.hideLayer("A");
    EXPECT_EQ(preview.disabledLayers(), std::set<std::string>{"A"});
    EXPECT_EQ(visible(), (std::vector<bool>{false, true, false}));
    // A rebuild reads disabledLayers(), so the new layers of "A" start hidden.
    preview.rebuildPatternItemLayers();
    EXPECT_EQ(visible(), (std::vector<bool>{false, true, false})) << "disabled layers stay hidden";
    const QImage image = grabToPNG(preview, "preview-namesakes-hidden");
    // With "B" still shown, the grab is expected to hold more than 50 pixels near (64, 64, 64).
    EXPECT_GT(countPixels(image, [](QColor p) { return near(p, 64, 64, 64); }), 50);
    preview.showLayer("A");
    EXPECT_EQ(visible(), (std::vector<bool>{true, true, true}));
    EXPECT_TRUE(preview.disabledLayers().empty());
}

TEST(PatternPreview, ALightRedBandWithItsKeyWhereThePositionerCannotReachFollowsTheOrigin) {
    const auto folder = testFolder("reach");
    auto document = std::make_shared<PatternDocument>();
    // Two lines in layer "A", 3000 long, at y = 0 and y = 1000.
    document->readFromFile(writeFile(folder, "wide.xml",
                                     micronPatternXML(lineXML("A", 0, 0, 3000, 0) + lineXML("A", 0, 1000, 3000, 1000))),
                           "Pattern");
    const auto robot = positionerWithTravel();
    // With the positioner at this x, the band is expected to start at pattern x = 1500 and to
    // reach the right edge.
    robot->setCurrentCoordinate({98500.0, 50000.0, 0.0});
    document->setRobot(robot);
    PatternDocumentWindow window(document);
    window.resize(980, 560);
    window.show();
    QApplication::processEvents();
    auto& preview = window.preview();

    // The band is translucent: red over the background, not opaque red.
    const auto reddish = [](QColor p) {
        // Red more than 50 above green, green and blue within 12 of each other and green over 100:
        // a translucent red over a light background passes, while opaque red, whose green is 0,
        // fails.
        return p.red() - p.green() > 50 && std::abs(p.green() - p.blue()) < 12 && p.green() > 100;
    };
    // Scans the middle row from the left and returns the first reddish column, or -1 when there is
    // none.
    const auto firstRedColumn = [&](const QImage& image) {
        const int y = image.height() / 2;
        for (int x = 0; x < image.width(); ++x) {
            if (reddish(image.pixelColor(x, y))) {
                return x;
            }
        }
        return -1;
    };
    const QImage before = grabToPNG(preview, "preview-reach");
    const int edge = firstRedColumn(before);
    const double s = preview.calculatedScaleFactor();
    // Pattern x = 1500 mapped through the scale and the origin offset, within one pixel.
    EXPECT_NEAR(edge, 1500.0 * s + preview.calculatedOriginOffsetWithScaleFactor(s).x(), 1.0);
    EXPECT_TRUE(reddish(before.pixelColor(before.width() - 1, before.height() / 2)));
    // The key in the lower left corner: a swatch of the band's colour.
    const int swatch = QFontMetrics(preview.font()).height();
    EXPECT_TRUE(reddish(before.pixelColor(10 + swatch / 2, before.height() - 10 - swatch / 2)));

    // Moving the origin by 1000 moves the band's edge by 1000 times the scale, so the band is
    // placed relative to the origin.
    document->setOriginX(1000.0);
    QApplication::processEvents();
    const int moved = firstRedColumn(grabToPNG(preview, "preview-reach-origin-moved"));
    EXPECT_NEAR(moved - edge, 1000.0 * preview.calculatedScaleFactor(), 1.0);

    robot->setCurrentCoordinate({50000.0, 50000.0, 0.0});
    // After the positioner moves to x = 50000, a becoming-active notice is expected to redraw the
    // bands from the new position, leaving none on the middle row.
    document->windowDidBecomeActive();
    EXPECT_EQ(firstRedColumn(grabToPNG(preview, "preview-reach-jogged")), -1) << "the bands follow the positioner";

    // With no starting location there are no bands and no key, so not one reddish pixel.
    preview.setStartingLocation(std::nullopt);
    const QImage noStart = grabToPNG(preview, "preview-reach-no-start");
    EXPECT_EQ(countPixels(noStart, reddish), 0);
}
