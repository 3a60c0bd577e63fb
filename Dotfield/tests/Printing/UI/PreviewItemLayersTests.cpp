// The preview's item layers: a list holds its layers in the order made, where
// they were made, across its arrays and in the room of an earlier list; the
// views of the items keep what they show alive for as long as a layer is
// held; and layers made again for the same items in another order (the
// print order) paint as a new preview of that order does.

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include "Dotfield/Printing/UI/PatternPreview.hpp"
#include "Dotfield/Printing/UI/PreviewItemLayers.hpp"
#include "Dotfield/tests/Printing/UI/DocumentFixtures.hpp"
#include "VeltranePatterns/Source/Drawing/DrawablePatternItems.hpp"
#include "VeltranePatterns/Source/Items/PatternItems.hpp"

using namespace Dotfield;
using namespace VeltranePatterns;
using DocumentTests::rendered;

namespace {

PatternItemLayer layerAt(const DrawablePatternItemPtr& item, double x) {
    return {item, 50.0, 1.0, DrawingRect{x, 0.0, 4.0, 4.0}};
}

// Items of the kinds a layer draws in its own ways (a line, a point, a
// polygon, an arc) at random places, over two solution layers.
std::vector<std::vector<PatternItemPtr>> randomItems(int count) {
    std::mt19937 random(11);
    std::uniform_real_distribution<double> place(0.0, 4000.0);
    std::uniform_real_distribution<double> size(1.0, 300.0);
    std::vector<std::vector<PatternItemPtr>> layers(2);
    for (int i = 0; i < count; ++i) {
        const Coordinate c{place(random), place(random), 0.0};
        PatternItemPtr item;
        switch (i % 5) {
        case 0:
        case 1:
            item = std::make_shared<const Line>(
                c, c + Coordinate{size(random) - 150.0, size(random) - 150.0, 0});
            break;
        case 2:
            item = std::make_shared<const Point>(c, Zovudidova::milliseconds(1));
            break;
        case 3:
            item = std::make_shared<const Polygon>(std::vector<Coordinate>{
                c, c + Coordinate{size(random), 0, 0}, c + Coordinate{0, size(random), 0}});
            break;
        default:
            item = std::make_shared<const Arc>(c, Zovudidova::degrees(-90), Zovudidova::degrees(size(random)),
                                               size(random), RotationalDirection::clockwise);
            break;
        }
        layers[static_cast<std::size_t>(i % 2)].push_back(std::move(item));
    }
    return layers;
}

std::shared_ptr<const Pattern> patternOf(const std::vector<std::vector<PatternItemPtr>>& items) {
    return std::make_shared<const Pattern>(
        Zovudidova::DistanceUnit::microns, 1.0, 1.0, 50.0, std::nullopt, std::nullopt, std::nullopt,
        std::nullopt, false, false, false,
        std::vector<SolutionLayer>{SolutionLayer(items[0], "A"), SolutionLayer(items[1], "B")},
        Pattern::Triple{}, Pattern::Triple{4400, 4400, 0});
}

std::unique_ptr<PatternPreview> previewOf(std::shared_ptr<const Pattern> pattern, int layer, int item) {
    auto preview = std::make_unique<PatternPreview>();
    preview->resize(230, 210);
    preview->setLowerLeft({0.0, 4400.0});
    preview->setUpperRight({4400.0, 0.0});
    preview->setPattern(std::move(pattern));
    preview->rebuildPatternItemLayers();
    preview->simulatePrintingUpToLayer(layer, item);
    return preview;
}

} // namespace

TEST(PreviewItemLayers, HoldsItsLayersInOrderWhereTheyWereMade) {
    const DrawablePatternItemPtr item =
        makeDrawablePatternItem(std::make_shared<const Line>(Coordinate{0, 0, 0}, Coordinate{3, 1, 0}));
    // Counts about the size of one of the list's arrays and over several,
    // each made fresh and in the room of the list before it.
    PreviewItemLayers::Room room;
    for (const std::size_t count : {0U, 1U, 4095U, 4096U, 4097U, 10000U, 3U, 8193U}) {
        PreviewItemLayers layers(std::move(room), count);
        std::vector<const PatternItemLayer*> made;
        for (std::size_t i = 0; i < count; ++i) {
            made.push_back(&layers.emplace_back(layerAt(item, static_cast<double>(i))));
        }
        ASSERT_EQ(layers.size(), count);
        EXPECT_EQ(layers.empty(), count == 0);
        std::size_t i = 0;
        for (PatternItemLayer* layer : layers) {
            ASSERT_LT(i, count);
            EXPECT_EQ(layer, made[i]) << count << ": layer " << i << " moved";
            EXPECT_EQ(layers[i], made[i]);
            EXPECT_EQ(layer->pos().x(), static_cast<double>(i)) << count;
            ++i;
        }
        EXPECT_EQ(i, count);
        room = layers.takeRoom();
        EXPECT_TRUE(layers.empty());
    }
}

TEST(PreviewItemLayersDeathTest, MoreLayersThanTheListWasMadeForStopTheProgram) {
    const DrawablePatternItemPtr item =
        makeDrawablePatternItem(std::make_shared<const Line>(Coordinate{0, 0, 0}, Coordinate{3, 1, 0}));
    PreviewItemLayers layers({}, 1);
    layers.emplace_back(layerAt(item, 0.0));
    EXPECT_DEATH(layers.emplace_back(layerAt(item, 1.0)),
                 "more layers to a preview's list than it was made for");
}

TEST(PreviewItemLayers, ALayerTakenFromThePreviewDrawsItsItemAfterThePreviewIsGone) {
    std::unique_ptr<PatternItemLayer> kept;
    {
        // The pattern is held by the preview alone.
        auto preview = previewOf(
            patternOf({{std::make_shared<const Line>(Coordinate{0, 0, 0}, Coordinate{4000, 4000, 0})}, {}}),
            -1, -1);
        rendered(*preview);
        kept = PatternItemLayer::copyOf(*preview->patternItemLayers()[0][0]);
        // Shown again in the same preview, which makes its views anew.
        preview->setPattern(patternOf(randomItems(10)));
        preview->rebuildPatternItemLayers();
        rendered(*preview);
    }
    QImage image(kept->bounds().size().toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        kept->paint(&painter);
    }
    EXPECT_GT(qAlpha(image.pixel(image.width() / 2, image.height() / 2)), 0) << "the line still draws";
}

TEST(PreviewItemLayers, LayersMadeAgainInAnotherOrderPaintAsANewPreviewOfThatOrder) {
    // More items than one array of layers holds; the print order brings
    // the same items in another order, one more and one fewer, and the
    // progress where it stood.
    const auto asRead = randomItems(9000);
    auto reversed = asRead;
    std::reverse(reversed[0].begin(), reversed[0].end());
    std::reverse(reversed[1].begin(), reversed[1].end());
    auto moreAndFewer = reversed;
    moreAndFewer[0].push_back(asRead[1][0]);
    moreAndFewer[1].pop_back();
    for (const auto& order : {reversed, moreAndFewer}) {
        auto preview = previewOf(patternOf(asRead), 0, 700);
        rendered(*preview);
        preview->setPattern(patternOf(order));
        preview->rebuildPatternItemLayers();
        const auto fresh = previewOf(patternOf(order), 0, 700);
        EXPECT_EQ(rendered(*preview), rendered(*fresh));
        // A step of progress redraws the two alike too.
        preview->setCurrentlyPrinting(1, 3000);
        fresh->setCurrentlyPrinting(1, 3000);
        EXPECT_EQ(rendered(*preview), rendered(*fresh));
    }
}
