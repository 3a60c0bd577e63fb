// The shapes that flashes print, measured against the pads' geometry computed
// here from the aperture alone: the items together cover exactly the pad
// (sampled on a grid) and their areas add up to the pad's area, so no part is
// missing, doubled or misplaced. The pads come from apertures built directly
// and from the aperture definitions of a file, with and without the
// modifiers the format lets a definition leave out.

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GerberItemText.hpp"
#include "VeltranePatterns/Source/Import/Gerber/GerberImport.hpp"
#include "VeltranePatterns/Source/Import/Gerber/GerberPatternBuilder.hpp"

using namespace VeltranePatterns;
using namespace GerberTestSupport;
using Aperture = GerberApertureTemplate;

namespace {

constexpr double pi = std::numbers::pi;

// A pad in the file's axes: how far a point lies inside its outline (negative
// outside), its area and the radius of a circle about its centre that holds it.
struct Pad {
    std::function<double(double x, double y)> depth;
    double area = 0.0;
    double reach = 0.0;
};

// A disc, or a ring about a hole.
Pad circlePad(double cx, double cy, double diameter, double holeDiameter = 0.0) {
    const double radius = diameter / 2;
    const double hole = holeDiameter / 2;
    return {[=](double x, double y) {
                const double distance = std::hypot(x - cx, y - cy);
                return std::min(radius - distance, distance - hole);
            },
            pi * (radius * radius - hole * hole), radius};
}

Pad rectanglePad(double cx, double cy, double width, double height) {
    return {[=](double x, double y) {
                return std::min(width / 2 - std::fabs(x - cx), height / 2 - std::fabs(y - cy));
            },
            width * height, std::hypot(width, height) / 2};
}

// A rectangle with half discs on its short sides, as the distance from the
// segment between the two end centres.
Pad obroundPad(double cx, double cy, double width, double height) {
    const double radius = std::min(width, height) / 2;
    const double half = std::fabs(width - height) / 2;
    const bool wide = width >= height;
    return {[=](double x, double y) {
                const double along = wide ? x - cx : y - cy;
                const double across = wide ? y - cy : x - cx;
                const double beyond = std::max(std::fabs(along) - half, 0.0);
                return radius - std::hypot(beyond, across);
            },
            2 * half * 2 * radius + pi * radius * radius, half + radius};
}

// A regular polygon as the intersection of the half planes of its edges: the
// edge between vertices k and k + 1 faces the direction halfway between them,
// at the apothem from the centre.
Pad regularPolygonPad(double cx, double cy, double diameter, int vertices, double rotationDegrees) {
    const double radius = diameter / 2;
    const double apothem = radius * std::cos(pi / vertices);
    return {[=](double x, double y) {
                double depth = apothem;
                for (int k = 0; k < vertices; ++k) {
                    const double normal = (rotationDegrees * pi / 180) + (2 * k + 1) * pi / vertices;
                    depth = std::min(depth,
                                     apothem - ((x - cx) * std::cos(normal) + (y - cy) * std::sin(normal)));
                }
                return depth;
            },
            vertices * radius * radius * std::sin(2 * pi / vertices) / 2, radius};
}

// Whether an item covers the point of the pattern, and the area it covers.
bool covers(const PatternItemPtr& item, double x, double y) {
    if (const auto fill = patternItemAs<Fill>(item)) {
        const Coordinate& s = fill->startingCoordinate();
        const FillDimensions& d = fill->dimensions();
        return x >= std::min(s.x, s.x + d.width) && x <= std::max(s.x, s.x + d.width) &&
               y >= std::min(s.y, s.y + d.height) && y <= std::max(s.y, s.y + d.height);
    }
    if (const auto sector = patternItemAs<ArcFill>(item)) {
        // Clockwise sectors run from the start angle toward increasing angles.
        EXPECT_EQ(sector->direction(), RotationalDirection::clockwise);
        const Coordinate& c = sector->centerPoint();
        const double distance = std::hypot(x - c.x, y - c.y);
        const double from = sector->startAngle().value(Zovudidova::AngleUnit::degrees);
        const double span = sector->endAngle().value(Zovudidova::AngleUnit::degrees) - from;
        const double turned = std::fmod(std::atan2(y - c.y, x - c.x) * 180 / pi - from + 720.0, 360.0);
        return distance >= sector->insideRadius() && distance <= sector->outsideRadius() &&
               (span >= 360.0 || turned <= span);
    }
    if (const auto polygon = patternItemAs<Polygon>(item)) {
        bool inside = false;
        const auto& p = polygon->points();
        for (std::size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
            if ((p[i].y > y) != (p[j].y > y) &&
                x < (p[j].x - p[i].x) * (y - p[i].y) / (p[j].y - p[i].y) + p[i].x) {
                inside = !inside;
            }
        }
        return inside;
    }
    ADD_FAILURE() << "a flash became " << describe(item);
    return false;
}

double areaOf(const PatternItemPtr& item) {
    if (const auto fill = patternItemAs<Fill>(item)) {
        return std::fabs(fill->dimensions().width * fill->dimensions().height);
    }
    if (const auto sector = patternItemAs<ArcFill>(item)) {
        const double span = (sector->endAngle() - sector->startAngle()).value(Zovudidova::AngleUnit::radians);
        return std::fabs(span) / 2 *
               std::fabs(sector->outsideRadius() * sector->outsideRadius() -
                         sector->insideRadius() * sector->insideRadius());
    }
    if (const auto polygon = patternItemAs<Polygon>(item)) {
        const auto& p = polygon->points();
        double twice = 0.0;
        for (std::size_t i = 0; i < p.size(); ++i) {
            const Coordinate& b = p[(i + 1) % p.size()];
            twice += p[i].x * b.y - b.x * p[i].y;
        }
        return std::fabs(twice) / 2;
    }
    return 0.0;
}

struct FlashCase {
    const char* name;
    double x;
    double y;
    Aperture aperture;
    Pad pad;
};

void PrintTo(const FlashCase& c, std::ostream* os) {
    *os << c.name;
}

const std::vector<FlashCase> flashCases{
    {"WideObround", 2, 5, Aperture::obround(3, 1), obroundPad(2, 5, 3, 1)},
    {"TallObround", -1, 3, Aperture::obround(0.6, 2.4), obroundPad(-1, 3, 0.6, 2.4)},
    {"NearlyRoundObround", 0.5, -0.5, Aperture::obround(1.01, 1), obroundPad(0.5, -0.5, 1.01, 1)},
    {"RoundObround", 7, 7, Aperture::obround(1.5, 1.5), obroundPad(7, 7, 1.5, 1.5)},
    // The hole is not printed (the parser notes it): the whole pad is.
    {"ObroundWithAHole", 1, 1, Aperture::obround(2, 4, 0.5), obroundPad(1, 1, 2, 4)},
    {"Triangle", 4, -2, Aperture::polygon(2, 3, 0), regularPolygonPad(4, -2, 2, 3, 0)},
    {"TurnedPentagon", -3, 1, Aperture::polygon(1.5, 5, 17), regularPolygonPad(-3, 1, 1.5, 5, 17)},
    {"HexagonWithAHole", 0, 0, Aperture::polygon(1, 6, 30, 0.3), regularPolygonPad(0, 0, 1, 6, 30)},
    {"Octagon", 10, 20, Aperture::polygon(3, 8, 22.5), regularPolygonPad(10, 20, 3, 8, 22.5)},
    {"TwelveSidesTurnedBackwards", 1, 2, Aperture::polygon(0.8, 12, -100),
     regularPolygonPad(1, 2, 0.8, 12, -100)},
};

// The items of a flash at (x, y) of the file cover exactly the pad, turned
// over in y, and the limits reach no further than the pad.
void expectItemsCoverThePad(const std::vector<PatternItemPtr>& items, const Limits& limits, double cx,
                            double cy, const Pad& pad) {
    ASSERT_FALSE(items.empty());

    double area = 0.0;
    for (const auto& item : items) {
        area += areaOf(item);
    }
    EXPECT_NEAR(area, pad.area, pad.area * 1e-9);

    // The pattern's y is the file's turned over: the sample (x, y) of the
    // pattern is the point (x, -y) of the file. Samples on the outline itself,
    // where rounding decides, are left out.
    constexpr int steps = 150;
    const double size = 2.2 * pad.reach;
    const double step = size / steps;
    const double edge = 1e-9 * size;
    int wrong = 0;
    for (int i = 0; i < steps; ++i) {
        for (int j = 0; j < steps; ++j) {
            const double x = cx - size / 2 + (i + 0.5) * step;
            const double y = -cy - size / 2 + (j + 0.37) * step;
            const double depth = pad.depth(x, -y);
            if (std::fabs(depth) < edge) {
                continue;
            }
            const bool printed = std::any_of(items.begin(), items.end(),
                                             [x, y](const auto& item) { return covers(item, x, y); });
            if (printed != (depth > 0)) {
                ++wrong;
            }
        }
    }
    EXPECT_EQ(wrong, 0) << "samples printed where the pad is not, or not printed where it is";

    // The pad's extent widens the limits, no more.
    EXPECT_GE(limits.minX, cx - pad.reach - edge);
    EXPECT_LE(limits.maxX, cx + pad.reach + edge);
    EXPECT_GE(limits.minY, -cy - pad.reach - edge);
    EXPECT_LE(limits.maxY, -cy + pad.reach + edge);
}

class GerberFlashShapes : public testing::TestWithParam<FlashCase> {};

TEST_P(GerberFlashShapes, CoverExactlyThePadMirrored) {
    const FlashCase& c = GetParam();
    GerberPatternBuilder builder;
    builder.addDrawingCommand(GerberDrawingCommand::flash({c.x, c.y, 0}, c.aperture));
    builder.finish();
    expectItemsCoverThePad(builder.items().madeItems(), builder.limits(), c.x, c.y, c.pad);
}

INSTANTIATE_TEST_SUITE_P(Cases, GerberFlashShapes, testing::ValuesIn(flashCases),
                         [](const testing::TestParamInfo<FlashCase>& caseInfo) {
                             return std::string(caseInfo.param.name);
                         });

// An aperture definition of a file, flashed at (2, 3) in millimetres. A hole
// other than a circle's is not printed (the import notes it): the pad is whole.
struct DefinitionCase {
    const char* name;
    const char* definition;
    Pad pad;
};

void PrintTo(const DefinitionCase& c, std::ostream* os) {
    *os << c.definition;
}

const std::vector<DefinitionCase> definitionCases{
    {"Circle", "C,1.5", circlePad(2, 3, 1.5)},
    {"CircleWithAHole", "C,1.5X0.5", circlePad(2, 3, 1.5, 0.5)},
    {"Rectangle", "R,2X0.8", rectanglePad(2, 3, 2, 0.8)},
    {"RectangleWithAHole", "R,2X0.8X0.3", rectanglePad(2, 3, 2, 0.8)},
    {"Obround", "O,0.8X2", obroundPad(2, 3, 0.8, 2)},
    {"ObroundWithAHole", "O,0.8X2X0.3", obroundPad(2, 3, 0.8, 2)},
    {"HexagonWithoutRotation", "P,4X6", regularPolygonPad(2, 3, 4, 6, 0)},
    {"TriangleWithoutRotation", "P,1X3", regularPolygonPad(2, 3, 1, 3, 0)},
    {"HexagonTurnedBy0", "P,4X6X0", regularPolygonPad(2, 3, 4, 6, 0)},
    {"PentagonTurned", "P,3X5X25", regularPolygonPad(2, 3, 3, 5, 25)},
    {"OctagonTurnedWithAHole", "P,3X8X22.5X1", regularPolygonPad(2, 3, 3, 8, 22.5)},
};

class GerberApertureDefinitionFlashes : public testing::TestWithParam<DefinitionCase> {};

TEST_P(GerberApertureDefinitionFlashes, CoverExactlyThePadMirrored) {
    const DefinitionCase& c = GetParam();
    const auto path =
        writeFile(std::string(c.name) + ".gbr", "%FSLAX24Y24*%\n%MOMM*%\n%ADD10" + std::string(c.definition) +
                                                    "*%\nD10*\nX20000Y30000D03*\nM02*\n");
    const ImportedPattern imported = importGerberFile(path);
    ASSERT_NE(imported.pattern, nullptr);
    for (const std::string& note : imported.notes) {
        EXPECT_EQ(note.find("Aperture definition not read"), std::string::npos) << note;
    }
    ASSERT_EQ(imported.pattern->solutionLayers().size(), 1u);
    const auto& lower = imported.pattern->minimumLimits();
    const auto& upper = imported.pattern->maximumLimits();
    expectItemsCoverThePad(imported.pattern->solutionLayers().front().patternItems().madeItems(),
                           Limits{lower.x, upper.x, lower.y, upper.y, lower.z, upper.z}, 2, 3, c.pad);
}

INSTANTIATE_TEST_SUITE_P(Cases, GerberApertureDefinitionFlashes, testing::ValuesIn(definitionCases),
                         [](const testing::TestParamInfo<DefinitionCase>& caseInfo) {
                             return std::string(caseInfo.param.name);
                         });

// A hole must lie inside its pad. One that reaches the pad's edge or beyond
// (as wide as the largest circle the pad holds, or wider) leaves no pad, or
// one cut apart: such flashes print nothing, and that is said. A hole just
// inside is printed as before: a circle's as a ring, the others' not at all
// (which is said too).
struct HoleCase {
    const char* name;
    const char* definition;
    // Whether the flash prints a pad.
    bool printed;
    // The note about the hole, if any, without its line.
    const char* note;
};

void PrintTo(const HoleCase& c, std::ostream* os) {
    *os << c.definition;
}

constexpr const char* noPad = "Flashes of aperture D10 were not printed: its hole reaches the edge of its pad or beyond";
constexpr const char* padWithoutHole =
    "Holes of aperture D10 were not printed: its flashes were printed without them";

const std::vector<HoleCase> holeCases{
    {"CircleWithAWiderHole", "C,0.5X0.6", false, noPad},
    {"CircleWithAHoleAsWide", "C,0.5X0.5", false, noPad},
    {"CircleWithAHoleJustInside", "C,0.5X0.49", true, nullptr},
    {"RectangleWithAHoleAsHigh", "R,1X0.5X0.5", false, noPad},
    {"RectangleWithAHoleOverTheCorners", "R,1X0.5X1.2", false, noPad},
    {"RectangleWithAHoleJustInside", "R,1X0.5X0.49", true, padWithoutHole},
    {"ObroundWithAHoleAsWide", "O,0.8X2X0.8", false, noPad},
    {"ObroundWithAHoleJustInside", "O,0.8X2X0.79", true, padWithoutHole},
    {"HexagonWithAHoleToItsSides", "P,1X6X0X0.8661", false, noPad},
    {"HexagonWithAHoleJustInside", "P,1X6X0X0.86", true, padWithoutHole},
    {"TurnedSquareWithAHoleToItsSides", "P,1X4X45X0.7072", false, noPad},
};

class GerberFlashHoles : public testing::TestWithParam<HoleCase> {};

TEST_P(GerberFlashHoles, AHoleThatReachesThePadsEdgeLeavesNoPadAndIsSaid) {
    const HoleCase& c = GetParam();
    // A second pad keeps the file printable when the first prints nothing.
    const auto path = writeFile(std::string(c.name) + ".gbr",
                                "%FSLAX24Y24*%\n%MOMM*%\n%ADD10" + std::string(c.definition) +
                                    "*%\n%ADD11C,1*%\nD10*\nX20000Y30000D03*\nD11*\nX90000Y0D03*\nM02*\n");
    const ImportedPattern imported = importGerberFile(path);
    ASSERT_NE(imported.pattern, nullptr);
    const auto& items = imported.pattern->solutionLayers().front().patternItems();
    // The second pad is one item; the first's are more.
    EXPECT_EQ(items.size() > 1, c.printed);
    const std::vector<std::string> expected =
        c.note != nullptr ? std::vector<std::string>{std::string(c.note) + " (line 6)"} : std::vector<std::string>{};
    EXPECT_EQ(imported.notes, expected);
    // Only what is printed reaches the limits: the second pad alone begins at x 8.5.
    EXPECT_EQ(imported.pattern->minimumLimits().x < 8.5, c.printed);
}

INSTANTIATE_TEST_SUITE_P(Cases, GerberFlashHoles, testing::ValuesIn(holeCases),
                         [](const testing::TestParamInfo<HoleCase>& caseInfo) {
                             return std::string(caseInfo.param.name);
                         });

TEST(GerberFlashHoles, APadPrintsExactlyWhenItsHoleLiesInsideIt) {
    // Apertures of every kind with a hole drawn about the largest circle the
    // pad holds, computed here: inside it the pad prints (a circle as a ring
    // of its hole), at it or beyond nothing does.
    std::mt19937 random(5);
    const auto uniform = [&random](double low, double high) {
        return std::uniform_real_distribution<double>(low, high)(random);
    };
    for (int k = 0; k < 2000; ++k) {
        const double size = std::exp(uniform(std::log(0.01), std::log(50.0)));
        const double other = size * uniform(0.2, 5.0);
        const int vertices = std::uniform_int_distribution<int>(3, 12)(random);
        double inner = 0.0;
        std::optional<Aperture> aperture;
        const double hole = [&] {
            // Half the holes close about the edge, the others anywhere below twice the pad.
            const bool nearEdge = uniform(0.0, 1.0) < 0.5;
            return nearEdge ? 1.0 + uniform(-1e-6, 1e-6) : uniform(0.01, 2.0);
        }();
        switch (k % 4) {
        case 0:
            inner = size;
            aperture = Aperture::circle(size, hole * inner);
            break;
        case 1:
            inner = std::min(size, other);
            aperture = Aperture::rectangle(size, other, hole * inner);
            break;
        case 2:
            inner = std::min(size, other);
            aperture = Aperture::obround(size, other, hole * inner);
            break;
        default:
            inner = size * std::cos(pi / vertices);
            aperture = Aperture::polygon(size, vertices, uniform(-180, 180), hole * inner);
            break;
        }
        const double holeDiameter = hole * inner;
        GerberPatternBuilder builder;
        builder.addDrawingCommand(GerberDrawingCommand::flash({0, 0, 0}, *aperture));
        builder.finish();
        const bool inside = holeDiameter < inner;
        EXPECT_EQ(aperture->holeReachesPadEdge(), !inside) << k << " " << describe(*aperture);
        EXPECT_EQ(builder.items().empty(), !inside) << k << " " << describe(*aperture);
        double area = 0.0;
        for (const auto& item : builder.items()) {
            area += areaOf(item);
        }
        if (inside && k % 4 == 0) {
            EXPECT_NEAR(area, pi * (size * size - holeDiameter * holeDiameter) / 4, 1e-9 * size * size) << k;
        }
    }
}

} // namespace
