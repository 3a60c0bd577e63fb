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

// The region's outline as the parser gives it.
std::vector<Coordinate> outlineOf(const ArcRegion& c) {
    auto parser = GerberParser::open(writeFile("region-arc.gbr", photoplotOf(c)));
    EXPECT_NE(parser, nullptr);
    std::vector<Coordinate> outline;
    if (!parser) {
        return outline;
    }
    parser->lengthUnitChangedCallback = [](Zovudidova::DistanceUnit) {};
    parser->drawingCommandCallback = [&outline](const GerberDrawingCommand& command) {
        if (const auto* region = command.asRegion()) {
            outline = region->outline;
        }
    };
    parser->parse();
    return outline;
}

// The farthest any point of the arc's chords (all but the closing line, for
// a segment) lies from the circle: at a chord's ends, or at the foot of the
// perpendicular from the centre where that falls on the chord.
double farthestFromCircle(const std::vector<Coordinate>& outline, const ArcRegion& c) {
    const std::size_t chords = c.sweep < 2 * pi ? outline.size() - 1 : outline.size();
    double most = 0.0;
    for (std::size_t i = 0; i < chords; ++i) {
        const Coordinate& a = outline[i];
        const Coordinate& b = outline[(i + 1) % outline.size()];
        const double dx = b.x - a.x, dy = b.y - a.y;
        const double t = std::clamp(-(a.x * dx + a.y * dy) / (dx * dx + dy * dy), 0.0, 1.0);
        for (const double distance : {std::hypot(a.x, a.y), std::hypot(b.x, b.y),
                                      std::hypot(a.x + t * dx, a.y + t * dy)}) {
            most = std::max(most, std::fabs(distance - c.radius));
        }
    }
    return most;
}

} // namespace RegionArcCases

using namespace RegionArcCases;

TEST(GerberRegionArcs, OutlineChordsKeepWithinHalfAMicronOfTheArc) {
    for (const ArcRegion& c : arcRegions) {
        SCOPED_TRACE(c.name);
        const std::vector<Coordinate> outline = outlineOf(c);
        ASSERT_GE(outline.size(), 3u);
        const double sag = (c.inches ? 0.5 / 25400.0 : 0.5e-3) * (1.0 + 1e-6);
        EXPECT_LE(farthestFromCircle(outline, c), sag);
        const double exact = segmentArea(c.radius, c.sweep);
        EXPECT_NEAR(shoelace(outline), exact, 1e-4 * exact);
    }
}

TEST(GerberRegionArcs, ArcsTooLargeToFollowWithinHalfAMicronAreToldWithTheirStray) {
    // Past 425 mm a whole circle needs more chords than one arc takes; the
    // points between the ends standing out keep the chords within the sag a
    // little further. Beyond that (over a metre across, far beyond any
    // travel) the outline strays further, and the note says how far, as
    // measured here from the outline.
    struct Case {
        ArcRegion region;
        bool told;
    };
    constexpr double pi = std::numbers::pi;
    const std::vector<Case> cases{
        {{"disc r 400 mm", false, 400.0, 2 * pi}, false},
        {{"disc r 600 mm", false, 600.0, 2 * pi}, false},
        {{"disc r 1 m", false, 1000.0, 2 * pi}, true},
        {{"disc r 40 inches", true, 40.0, 2 * pi}, true},
        {{"half disc r 1 m", false, 1000.0, pi}, false},
        {{"segment of 300 degrees r 3 m", false, 3000.0, 5 * pi / 3}, true},
    };
    for (const auto& [c, told] : cases) {
        SCOPED_TRACE(c.name);
        const double micronsPerUnit = c.inches ? 25400.0 : 1000.0;
        const double stray = farthestFromCircle(outlineOf(c), c) * micronsPerUnit;
        const ImportedPattern imported = importGerberFile(writeFile("large-arc.gbr", photoplotOf(c)));
        ASSERT_NE(imported.pattern, nullptr);
        std::vector<std::string> notes;
        for (const std::string& note : imported.notes) {
            if (note.find("region arc") != std::string::npos) {
                notes.push_back(note);
            }
        }
        EXPECT_EQ(stray > 0.5 * (1.0 + 1e-6), told) << stray;
        if (!told) {
            EXPECT_EQ(notes, std::vector<std::string>{});
            continue;
        }
        const std::string shown = Zovudidova::formatFixed(std::ceil(stray * 100.0) / 100.0, 2);
        EXPECT_EQ(notes, std::vector<std::string>{"1 region arc (line 6) is too large to follow within 0.5 µm in "
                                                 "2048 chords: its chords stray up to " +
                                                 shown + " µm from it"});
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
