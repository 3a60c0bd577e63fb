// Arcs bounding regions (G36/G37 with G75 arcs): the outline's chords keep
// within half a micron of the arc, in the photoplot's unit, and the filled
// area is the arc-bounded area, worked out here from the circle itself.

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GerberTestSupport.hpp"
#include "VeltranePatterns/Source/Import/Gerber/GerberImport.hpp"
#include "VeltranePatterns/Source/Import/Gerber/GerberParser.hpp"
#include "VeltranePatterns/Source/Items/Polygon.hpp"

using namespace VeltranePatterns;
using namespace GerberTestSupport;

namespace RegionArcCases {

constexpr double pi = std::numbers::pi;

// A coordinate in the format 4.6.
std::string at(double value) {
    return std::to_string(static_cast<long long>(std::llround(value * 1e6)));
}

struct ArcRegion {
    std::string name;
    bool inches;
    double radius;
    // The arc runs counter-clockwise from angle 0 through the sweep about the
    // origin; a line closes it back to its start.
    double sweep;
};

std::string photoplotOf(const ArcRegion& c) {
    const double endX = c.radius * std::cos(c.sweep), endY = c.radius * std::sin(c.sweep);
    std::string text = "%FSLAX46Y46*%\n" + std::string(c.inches ? "%MOIN*%\n" : "%MOMM*%\n") + "G36*\nG75*\n";
    text += "X" + at(c.radius) + "Y0D02*\n";
    text += "G03X" + at(endX) + "Y" + at(endY) + "I" + at(-c.radius) + "J0D01*\n";
    text += "G01X" + at(c.radius) + "Y0D01*\nG37*\nM02*\n";
    return text;
}

// The area between the arc and its chord: the circular segment.
double segmentArea(double radius, double sweep) {
    return 0.5 * radius * radius * (sweep - std::sin(sweep));
}

double shoelace(const std::vector<Coordinate>& points) {
    double twice = 0.0;
    for (std::size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
        twice += points[j].x * points[i].y - points[i].x * points[j].y;
    }
    return 0.5 * std::fabs(twice);
}

const std::vector<ArcRegion> arcRegions{
    {"disc r 1 mm", false, 1.0, 2 * pi},
    {"disc r 10 mm", false, 10.0, 2 * pi},
    {"disc r 100 mm", false, 100.0, 2 * pi},
    {"half disc r 25 mm", false, 25.0, pi},
    {"segment of 60 degrees r 40 mm", false, 40.0, pi / 3},
    {"disc r 2 inches", true, 2.0, 2 * pi},
    {"segment of 300 degrees r 0.3 inch", true, 0.3, 5 * pi / 3},
};

} // namespace RegionArcCases

using namespace RegionArcCases;

TEST(GerberRegionArcs, OutlineChordsKeepWithinHalfAMicronOfTheArc) {
    for (const ArcRegion& c : arcRegions) {
        SCOPED_TRACE(c.name);
        auto parser = GerberParser::open(writeFile("region-arc.gbr", photoplotOf(c)));
        ASSERT_NE(parser, nullptr);
        std::vector<Coordinate> outline;
        parser->lengthUnitChangedCallback = [](Zovudidova::DistanceUnit) {};
        parser->drawingCommandCallback = [&outline](const GerberDrawingCommand& command) {
            if (const auto* region = command.asRegion()) {
                outline = region->outline;
            }
        };
        parser->parse();
        ASSERT_GE(outline.size(), 3u);
        const double sag = (c.inches ? 0.5 / 25400.0 : 0.5e-3) * (1.0 + 1e-6);
        // Along the arc's chords (all but the closing line, for a segment),
        // sampled finely: never further from the circle than the sag.
        const std::size_t chords = c.sweep < 2 * std::numbers::pi ? outline.size() - 1 : outline.size();
        double most = 0.0;
        for (std::size_t i = 0; i < chords; ++i) {
            const Coordinate& a = outline[i];
            const Coordinate& b = outline[(i + 1) % outline.size()];
            for (int s = 0; s <= 32; ++s) {
                const double t = s / 32.0;
                most = std::max(
                    most, std::fabs(std::hypot(a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)) - c.radius));
            }
        }
        EXPECT_LE(most, sag);
        const double exact = segmentArea(c.radius, c.sweep);
        EXPECT_NEAR(shoelace(outline), exact, 1e-4 * exact);
    }
}

TEST(GerberRegionArcs, FilledAreaIsTheArcBoundedArea) {
    for (const ArcRegion& c : arcRegions) {
        SCOPED_TRACE(c.name);
        const auto pattern = patternFromGerberFile(writeFile("region-arc-fill.gbr", photoplotOf(c)));
        ASSERT_NE(pattern, nullptr);
        double area = 0.0;
        for (const auto& layer : pattern->solutionLayers()) {
            for (const auto& item : layer.patternItems()) {
                const auto polygon = patternItemAs<Polygon>(item);
                ASSERT_NE(polygon, nullptr);
                area += shoelace(polygon->points());
            }
        }
        const double exact = segmentArea(c.radius, c.sweep);
        EXPECT_NEAR(area, exact, 1e-4 * exact);
    }
}
