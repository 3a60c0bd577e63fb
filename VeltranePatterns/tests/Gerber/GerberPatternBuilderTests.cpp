#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GerberItemText.hpp"
#include "VeltranePatterns/Source/Import/Gerber/GerberPatternBuilder.hpp"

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
    {"ObroundWithoutHeightIsItsLine", GerberDrawingCommand::flash({10, 20, 0}, Aperture::obround(2, 0)),
     "Fill (9.0, -20.0, 0.0) size 2.0 x 0.0 x 0.0 horizontal",
     "x 9.0 to 11.0, y -20.0 to -20.0, z 0.0 to 0.0"},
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
