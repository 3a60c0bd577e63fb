#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GerberItemText.hpp"
#include "VeltranePatterns/Source/Import/Gerber/GerberPatternBuilder.hpp"
#include "VeltranePatterns/tests/Pattern/ExactItemText.hpp"

using namespace VeltranePatterns;
using namespace GerberTestSupport;
using Aperture = GerberApertureTemplate;

namespace {

struct CommandCase {
    const char* name;
    GerberDrawingCommand command;
    std::string item;
    std::string limits;
};

void PrintTo(const CommandCase& c, std::ostream* os) {
    *os << c.name;
}

const std::vector<CommandCase> commandCases{
    {"LineIsMirroredAndKeepsNoWidth",
     GerberDrawingCommand::line({0, 5, 0}, {10, 5, 0}, Aperture::rectangle(3, 3)),
     "Line (0.0, -5.0, 0.0) to (10.0, -5.0, 0.0)", "x 0.0 to 10.0, y -5.0 to -5.0, z 0.0 to 0.0"},
    {"CircleBecomesAFullRing", GerberDrawingCommand::flash({3, 4, 0}, Aperture::circle(1.0)),
     "ArcFill (3.0, -4.0, 0.0) radii 0.0 to 0.5 angles 0.0 degrees to 360.0 degrees clockwise",
     "x 2.5 to 3.5, y -4.5 to -3.5, z 0.0 to 0.0"},
    {"CircleHoleIsTheInsideRadius", GerberDrawingCommand::flash({0, 0, 0}, Aperture::circle(1.0, 0.4)),
     "ArcFill (0.0, -0.0, 0.0) radii 0.2 to 0.5 angles 0.0 degrees to 360.0 degrees clockwise",
     "x -0.5 to 0.5, y -0.5 to 0.5, z 0.0 to 0.0"},
    {"WideRectangleFillsHorizontally", GerberDrawingCommand::flash({10, 20, 0}, Aperture::rectangle(4, 2, 1)),
     "Fill (8.0, -21.0, 0.0) size 4.0 x 2.0 x 0.0 horizontal",
     "x 8.0 to 12.0, y -21.0 to -19.0, z 0.0 to 0.0"},
    {"TallRectangleFillsVertically", GerberDrawingCommand::flash({10, 20, 0}, Aperture::rectangle(2, 4)),
     "Fill (9.0, -22.0, 0.0) size 2.0 x 4.0 x 0.0 vertical", "x 9.0 to 11.0, y -22.0 to -18.0, z 0.0 to 0.0"},
    {"SquareFillsVertically", GerberDrawingCommand::flash({0, 0, 0}, Aperture::rectangle(2, 2)),
     "Fill (-1.0, -1.0, 0.0) size 2.0 x 2.0 x 0.0 vertical", "x -1.0 to 1.0, y -1.0 to 1.0, z 0.0 to 0.0"},
    {"RoundObroundIsADisc", GerberDrawingCommand::flash({10, 20, 0}, Aperture::obround(2, 2, 0.5)),
     "ArcFill (10.0, -20.0, 0.0) radii 0.0 to 1.0 angles 0.0 degrees to 360.0 degrees clockwise",
     "x 9.0 to 11.0, y -21.0 to -19.0, z 0.0 to 0.0"},
    {"PolygonIsItsOutlineMirrored", GerberDrawingCommand::flash({3, 4, 0}, Aperture::polygon(2, 4, 30, 1)),
     "Polygon (3.866025, -4.5) (2.5, -4.866025) (2.133975, -3.5) (3.5, -3.133975)",
     "x 2.133974596215561 to 3.866025403784439, y -4.866025403784438 to -3.1339745962155616, z 0.0 to 0.0"},
    {"PolygonOfNoSizeIsAPoint", GerberDrawingCommand::flash({3, 4, 0}, Aperture::polygon(0, 6, 30)),
     "Point (3.0, -4.0, 0.0) for 0.0 milliseconds", "x 3.0 to 3.0, y -4.0 to -4.0, z 0.0 to 0.0"},
    {"PolygonOfTooManyVerticesIsAPoint", GerberDrawingCommand::flash({3, 4, 0}, Aperture::polygon(5, 13, 0)),
     "Point (3.0, -4.0, 0.0) for 0.0 milliseconds", "x 3.0 to 3.0, y -4.0 to -4.0, z 0.0 to 0.0"},
    {"NegativeSizesStillGiveAnOrderedBox", GerberDrawingCommand::flash({0, 0, 0}, Aperture::circle(-2.0)),
     "ArcFill (0.0, -0.0, 0.0) radii 0.0 to -1.0 angles 0.0 degrees to 360.0 degrees clockwise",
     "x -1.0 to 1.0, y -1.0 to 1.0, z 0.0 to 0.0"},
};

class GerberPatternBuilderCommands : public testing::TestWithParam<CommandCase> {};

TEST_P(GerberPatternBuilderCommands, MakeOneMirroredItemAndCoverItsExtent) {
    const CommandCase& c = GetParam();
    GerberPatternBuilder builder;
    builder.addDrawingCommand(c.command);
    builder.finish();
    ASSERT_EQ(builder.items().size(), 1u);
    EXPECT_EQ(describe(builder.items().front()), c.item);
    EXPECT_EQ(describe(builder.limits()), c.limits);
}

INSTANTIATE_TEST_SUITE_P(Cases, GerberPatternBuilderCommands, testing::ValuesIn(commandCases),
                         [](const testing::TestParamInfo<CommandCase>& caseInfo) {
                             return std::string(caseInfo.param.name);
                         });

} // namespace

TEST(GerberPatternBuilder, StartsEmptyInMillimetresAndTheLastUnitWins) {
    GerberPatternBuilder builder;
    EXPECT_EQ(builder.lengthUnit(), Zovudidova::DistanceUnit::millimeters);
    EXPECT_TRUE(builder.items().empty());
    EXPECT_EQ(builder.limits(), Limits{});
    builder.lengthUnitChanged(Zovudidova::DistanceUnit::inches);
    EXPECT_EQ(builder.lengthUnit(), Zovudidova::DistanceUnit::inches);
    builder.lengthUnitChanged(Zovudidova::DistanceUnit::millimeters);
    EXPECT_EQ(builder.lengthUnit(), Zovudidova::DistanceUnit::millimeters);
}

TEST(GerberPatternBuilder, PadsAtTheEdgeWidenTheLimitsByTheirExtent) {
    GerberPatternBuilder builder;
    builder.addDrawingCommand(GerberDrawingCommand::line({0, 0, 0}, {10, 0, 0}, Aperture::circle(0.1)));
    builder.addDrawingCommand(GerberDrawingCommand::flash({10, 0, 0}, Aperture::circle(4)));
    builder.addDrawingCommand(GerberDrawingCommand::flash({0, -3, 0}, Aperture::rectangle(2, 6)));
    builder.addDrawingCommand(GerberDrawingCommand::flash({-20, 0, 0}, Aperture::polygon(8, 4, 0)));
    builder.finish();
    EXPECT_EQ(describe(builder.limits()), "x -24.0 to 12.0, y -4.0 to 6.0, z 0.0 to 0.0");
    std::vector<std::string> kinds;
    for (const auto& item : builder.items()) {
        kinds.emplace_back(patternItemKindName(item->kind()));
    }
    EXPECT_EQ(kinds, (std::vector<std::string>{"Line", "ArcFill", "Fill", "Polygon"}));
}

// A rectangle or obround without width or height covers nothing: it would be
// a fill without area, which is neither printed nor drawn and which a pattern
// file does not keep. No item is made, and the flash is counted for the
// import's note; so is a rectangle too narrow for its extent to last at the
// place it is flashed, though the same pad nearer the origin is made.
TEST(GerberPatternBuilder, PadsWithoutAreaGiveNoItemAndAreCounted) {
    GerberPatternBuilder builder;
    for (const Aperture& pad : {Aperture::rectangle(0, 1), Aperture::rectangle(2, 0), Aperture::obround(2, 0),
                                Aperture::obround(0, 0), Aperture::obround(0, 3)}) {
        builder.addDrawingCommand(GerberDrawingCommand::flash({10, 20, 0}, pad));
    }
    const Aperture narrow = Aperture::rectangle(1e-12, 1);
    builder.addDrawingCommand(GerberDrawingCommand::flash({0, 0, 0}, narrow));
    builder.addDrawingCommand(GerberDrawingCommand::flash({1e6, 0, 0}, narrow));
    builder.addDrawingCommand(GerberDrawingCommand::flash({10, 20, 0}, Aperture::rectangle(2, 1)));
    builder.finish();
    std::vector<std::string> items;
    for (const auto& item : builder.items()) {
        items.push_back(describe(item));
    }
    EXPECT_EQ(items, (std::vector<std::string>{"Fill (-5e-13, -0.5, 0.0) size 1e-12 x 1.0 x 0.0 vertical",
                                               "Fill (9.0, -20.5, 0.0) size 2.0 x 1.0 x 0.0 horizontal"}));
    EXPECT_EQ(builder.padsWithoutArea(), 6u);
}

TEST(GerberPatternBuilder, RegionsThatCannotBeFilledAreCounted) {
    // A square whose sides are 1e200 long has an area beyond the numbers the
    // fill computes with: it gives no item, and the import notes it.
    constexpr double side = 1e200;
    GerberPatternBuilder builder;
    builder.addDrawingCommand(GerberDrawingCommand::region({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}}));
    builder.addDrawingCommand(
        GerberDrawingCommand::region({{0, 0, 0}, {side, 0, 0}, {side, side, 0}, {0, side, 0}}));
    builder.finish();
    EXPECT_EQ(builder.items().size(), 1u);
    EXPECT_EQ(builder.refusedRegions(), 1u);
}

// Regions are filled on worker threads while later commands come in (a small
// one before any large is filled at once), and macro flashes are made only
// when the builder finishes; then their items stand in their commands' places
// and widen the box, as if each had been made as it came.
TEST(GerberPatternBuilder, RegionsAndMacroFlashesMadeAtTheEndKeepTheirPlaces) {
    const auto ring = [](double cx, std::size_t points, double wobble) {
        std::vector<Coordinate> outline;
        for (std::size_t k = 0; k < points; ++k) {
            const double angle =
                2.0 * 3.141592653589793 * static_cast<double>(k) / static_cast<double>(points);
            const double radius = 2.0 + (k % 2 == 0 ? wobble : 0.0);
            outline.push_back({cx + radius * std::cos(angle), radius * std::sin(angle), 0.0});
        }
        return outline;
    };
    // A pad of an outline and two discs; the far one's disc lies beyond the
    // range of numbers when flashed at 1e308, and that flash gives no item.
    GerberApertureTemplate::MacroShapes shapes;
    shapes.outlines = {{{-1, -0.5, 0}, {1, -0.5, 0}, {1, 0.5, 0}, {-1, 0.5, 0}, {-1, -0.5, 0}}};
    shapes.discs = {{{-1, -0.5, 0}, 0.4}, {{1, 0.5, 0}, 0.4}};
    const GerberApertureTemplate pad = GerberApertureTemplate::macro(shapes);
    shapes.discs = {{{1e308, 0, 0}, 0.4}};
    const GerberApertureTemplate far = GerberApertureTemplate::macro(shapes);
    const std::vector<GerberDrawingCommand> commands{
        GerberDrawingCommand::flash({-3, 1, 0}, pad),
        GerberDrawingCommand::region(ring(-10, 6, 0.1)),
        GerberDrawingCommand::region(ring(0, 600, 0.5)),
        GerberDrawingCommand::line({0, 0, 0}, {10, 0, 0}, Aperture::circle(0.1)),
        GerberDrawingCommand::region(ring(10, 8, 0.0)),
        GerberDrawingCommand::region(ring(20, 900, 0.3)),
        GerberDrawingCommand::flash({30, 5, 0}, Aperture::rectangle(2, 6)),
        GerberDrawingCommand::region({{0, 0, 0}, {1e200, 0, 0}, {1e200, 1e200, 0}, {0, 1e200, 0}}),
        GerberDrawingCommand::region(ring(40, 400, 0.8)),
        GerberDrawingCommand::flash({-5, 6, 0}, pad),
        GerberDrawingCommand::flash({1e308, 0, 0}, far),
        GerberDrawingCommand::line({0, 0, 0}, {0, 7, 0}, Aperture::circle(0.1)),
        GerberDrawingCommand::flash({45, -3, 0}, pad),
    };
    GerberPatternBuilder builder;
    GerberItemBlocks blocks;
    std::vector<PatternItemPtr> oneByOne;
    for (const GerberDrawingCommand& command : commands) {
        builder.addDrawingCommand(command);
        GerberDrawingCommand mirrored = command;
        mirrored.mirrorInY();
        if (mirrored.limits().maxX < 1e308) {
            appendPatternItemsFromGerberCommand(blocks, mirrored, oneByOne);
        }
    }
    builder.finish();
    ASSERT_EQ(builder.items().size(), oneByOne.size());
    for (std::size_t i = 0; i < oneByOne.size(); ++i) {
        EXPECT_EQ(describe(builder.items()[i]), describe(oneByOne[i])) << "item " << i;
    }
    EXPECT_EQ(builder.refusedRegions(), 1u);
    EXPECT_EQ(builder.commandsBeyondRange(), 1u);
    EXPECT_EQ(describe(builder.limits()), "x -12.0 to 46.2, y -8.0 to 3.7, z 0.0 to 0.0");
}

// The flashes of an aperture, a macro or another, are its shape placed at
// each flash, made into items only when asked for; where rounding at a flash's place makes a part read
// otherwise, that flash's items are made as they come. Either way each item,
// bit for bit, the box and the counts of what was not printed are those of
// the items made flash by flash. Random macros (convex, concave, self-touching
// and sliver outlines, discs) flashed at random places: small, large enough
// for rounding to bend thin parts, -0.0, and beyond the range of numbers.
TEST(GerberPatternBuilder, PlacedFlashesAreTheItemsMadeFlashByFlash) {
    std::uint64_t state = 0x9e3779b97f4a7c15ULL;
    const auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    };
    const auto uniform = [&next](double low, double high) {
        return low + (high - low) * static_cast<double>(next() >> 11) * 0x1.0p-53;
    };
    const auto place = [&] {
        switch (next() % 6) {
        case 0:
            return uniform(-50.0, 50.0);
        case 1:
            return uniform(-1.0, 1.0) * 1e12; // parts a few ulps wide there
        case 2:
            return -0.0;
        case 3:
            return std::round(uniform(-400.0, 400.0)) * 0.025;
        case 4:
            return uniform(-1.0, 1.0) * 1e15;
        default:
            return next() % 2 == 0 ? 1.7e308 : uniform(-5.0, 5.0);
        }
    };
    for (int round = 0; round < 60; ++round) {
        GerberApertureTemplate::MacroShapes shapes;
        const std::size_t outlines = next() % 3;
        for (std::size_t o = 0; o < outlines; ++o) {
            std::vector<Coordinate> outline;
            const std::size_t corners = 3 + next() % 7;
            const bool sliver = next() % 4 == 0;
            for (std::size_t k = 0; k < corners; ++k) {
                const double angle =
                    2.0 * 3.141592653589793 * static_cast<double>(k) / static_cast<double>(corners);
                const double radius = uniform(0.2, 1.5);
                outline.push_back(
                    {radius * std::cos(angle), (sliver ? 1e-9 : 1.0) * radius * std::sin(angle), 0.0});
            }
            if (next() % 5 == 0) {
                outline.push_back(outline[1]); // touches itself
            }
            outline.push_back(outline.front());
            shapes.outlines.push_back(std::move(outline));
        }
        for (std::size_t d = next() % 4; d > 0; --d) {
            shapes.discs.push_back({{uniform(-1.0, 1.0), uniform(-1.0, 1.0), 0.0}, uniform(0.0, 0.6)});
        }
        const GerberApertureTemplate macro = GerberApertureTemplate::macro(shapes);

        // Other apertures flashed between the macro's: discs, rings and holes
        // as wide as the pad, rectangles, obrounds (round, flat and without
        // size among them) and regular polygons of every vertex count; some
        // differ from another only in their second size.
        std::vector<GerberApertureTemplate> others;
        const double shared = uniform(0.0, 1.0);
        while (others.size() < 8) {
            const double size = next() % 3 == 0 ? shared : uniform(0.0, 1.0);
            const double other = next() % 5 == 0 ? size : next() % 7 == 0 ? 0.0 : uniform(0.0, 1.0);
            switch (next() % 5) {
            case 0:
                others.push_back(Aperture::circle(size));
                break;
            case 1:
                others.push_back(Aperture::circle(size, next() % 4 == 0 ? size : uniform(0.0, size)));
                break;
            case 2:
                others.push_back(Aperture::rectangle(size, other));
                break;
            case 3:
                others.push_back(Aperture::obround(size, other));
                break;
            default:
                others.push_back(
                    Aperture::polygon(size, static_cast<std::int64_t>(next() % 15), uniform(-360.0, 360.0)));
                break;
            }
        }
        GerberPatternBuilder builder;
        GerberItemBlocks blocks;
        GerberUnprintedShapes unprinted;
        std::vector<PatternItemPtr> oneByOne;
        std::optional<Limits> box;
        std::size_t beyondRange = 0;
        for (int flash = 0; flash < 40; ++flash) {
            const GerberApertureTemplate& aperture = next() % 3 == 0 ? macro : others[next() % others.size()];
            const GerberDrawingCommand command =
                GerberDrawingCommand::flash({place(), place(), 0.0}, aperture);
            builder.addDrawingCommand(command);
            GerberDrawingCommand mirrored = command;
            mirrored.mirrorInY();
            const std::size_t first = oneByOne.size();
            GerberUnprintedShapes counted;
            appendPatternItemsFromGerberCommand(blocks, mirrored, oneByOne, &counted);
            bool finite = true;
            std::optional<Limits> made;
            for (std::size_t k = first; k < oneByOne.size(); ++k) {
                const Limits l = oneByOne[k]->limits();
                finite = finite && std::isfinite(l.minX) && std::isfinite(l.maxX) && std::isfinite(l.minY) &&
                         std::isfinite(l.maxY);
                if (!made) {
                    made = l;
                }
                made->minX = std::min({made->minX, l.minX});
                made->maxX = std::max({made->maxX, l.maxX});
                made->minY = std::min({made->minY, l.minY});
                made->maxY = std::max({made->maxY, l.maxY});
            }
            if (!finite || !std::isfinite(mirrored.limits().maxX) || !std::isfinite(mirrored.limits().minY)) {
                oneByOne.resize(first);
                ++beyondRange;
                continue;
            }
            unprinted.macroOutlines += counted.macroOutlines;
            unprinted.outlinesWithoutArea += counted.outlinesWithoutArea;
            if (made) {
                if (!box) {
                    box = made;
                }
                box->minX = std::min(box->minX, made->minX);
                box->maxX = std::max(box->maxX, made->maxX);
                box->minY = std::min(box->minY, made->minY);
                box->maxY = std::max(box->maxY, made->maxY);
            }
        }
        builder.finish();
        SCOPED_TRACE("round " + std::to_string(round));
        ASSERT_EQ(builder.items().size(), oneByOne.size());
        for (std::size_t i = 0; i < oneByOne.size(); ++i) {
            ASSERT_EQ(ExactItemText::exact(builder.items()[i]), ExactItemText::exact(oneByOne[i]))
                << "item " << i;
        }
        EXPECT_EQ(builder.commandsBeyondRange(), beyondRange);
        EXPECT_EQ(builder.unprintedMacroOutlines(), unprinted.macroOutlines);
        EXPECT_EQ(builder.outlinesWithoutArea(), unprinted.outlinesWithoutArea);
        if (box) {
            EXPECT_EQ(builder.limits().minX, box->minX);
            EXPECT_EQ(builder.limits().maxX, box->maxX);
            EXPECT_EQ(builder.limits().minY, box->minY);
            EXPECT_EQ(builder.limits().maxY, box->maxY);
        }
    }
}
