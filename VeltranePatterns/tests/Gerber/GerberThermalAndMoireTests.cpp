// Thermal reliefs of aperture macros: each flash is printed as the ring cut
// by a cross of gaps that it is. Over a table of diameters, gaps and
// rotations and a seeded spread of them, the printed pieces cover the area
// worked out here from the shape itself (the ring less its overlap with the
// two gap bands), and every corner of every piece lies on the ring and
// outside the gaps, within the half micron the arcs are followed in. A
// moiré's flash is its rings and its crosshair's two bars, each piece's area
// as drawn.

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GerberTestSupport.hpp"
#include "VeltranePatterns/Source/Import/Gerber/GerberImport.hpp"
#include "VeltranePatterns/Source/Items/Polygon.hpp"
#include "VeltranePatterns/Source/Pattern/Pattern.hpp"

using namespace VeltranePatterns;
using namespace GerberTestSupport;

namespace {

constexpr double pi = 3.141592653589793;

struct Thermal {
    double outer;
    double inner;
    double gap;
    double rotation;
    // The thermal's centre in the macro, and where it is flashed.
    double centerX, centerY;
    double flashX, flashY;
};

// The area of the part of the disc of the radius about the origin where
// x >= h and y >= h: the integral over x from h of the circle's height
// above h.
double cornerArea(double radius, double h) {
    if (radius * radius <= 2.0 * h * h) {
        return 0.0;
    }
    const double reach = std::sqrt(radius * radius - h * h);
    const auto primitive = [radius](double x) {
        return 0.5 * (x * std::sqrt(radius * radius - x * x) + radius * radius * std::asin(x / radius));
    };
    return primitive(reach) - primitive(h) - h * (reach - h);
}

double thermalArea(const Thermal& t) {
    return 4.0 * (cornerArea(t.outer / 2.0, t.gap / 2.0) - cornerArea(t.inner / 2.0, t.gap / 2.0));
}

std::string fixed(double value) {
    // Six decimals, as the format below reads them.
    return std::to_string(std::llround(value * 1e6));
}

std::string photoplot(const std::vector<Thermal>& thermals) {
    std::string text = "%FSLAX46Y46*%\n%MOMM*%\n%AMTH*0 thermal*7,$5,$6,$1,$2,$3,$4*%\n";
    for (std::size_t k = 0; k < thermals.size(); ++k) {
        const Thermal& t = thermals[k];
        text += "%ADD" + std::to_string(10 + k) + "TH," + number(t.outer) + "X" + number(t.inner) + "X" +
                number(t.gap) + "X" + number(t.rotation) + "X" + number(t.centerX) + "X" + number(t.centerY) +
                "*%\n";
    }
    for (std::size_t k = 0; k < thermals.size(); ++k) {
        text += "D" + std::to_string(10 + k) + "*\nX" + fixed(thermals[k].flashX) + "Y" +
                fixed(thermals[k].flashY) + "D03*\n";
    }
    return text + "M02*\n";
}

// Imports the thermals, each its own aperture flashed once, and checks each
// flash's pieces: the items are in the order of the flashes, and a flash's
// pieces are those whose corners lie about its centre.
void checkThermals(const std::vector<Thermal>& thermals) {
    const ImportedPattern imported = importGerberFile(writeFile("thermals.gbr", photoplot(thermals)));
    ASSERT_NE(imported.pattern, nullptr);
    EXPECT_TRUE(imported.notes.empty()) << imported.notes.front();
    ASSERT_EQ(imported.pattern->solutionLayers().size(), 1u);
    const auto& items = imported.pattern->solutionLayers()[0].patternItems();
    constexpr double sag = 0.0005; // mm
    std::size_t next = 0;
    for (const Thermal& t : thermals) {
        SCOPED_TRACE("outer " + number(t.outer) + " inner " + number(t.inner) + " gap " + number(t.gap) +
                     " rotation " + number(t.rotation));
        const double a = t.rotation * pi / 180.0;
        // The centre in the file's axes, then mirrored as the import mirrors.
        const double cx = t.flashX + t.centerX * std::cos(a) - t.centerY * std::sin(a);
        const double cy = t.flashY + t.centerX * std::sin(a) + t.centerY * std::cos(a);
        double area = 0.0;
        std::size_t pieces = 0;
        for (; next < items.size(); ++next, ++pieces) {
            const auto polygon = patternItemAs<Polygon>(items[next]);
            ASSERT_NE(polygon, nullptr);
            std::vector<Coordinate> local;
            for (const Coordinate& p : polygon->points()) {
                // Back into the thermal's own axes, unturned.
                const double x = p.x - cx, y = -p.y - cy;
                local.push_back({x * std::cos(a) + y * std::sin(a), -x * std::sin(a) + y * std::cos(a), 0.0});
            }
            if (std::hypot(local[0].x, local[0].y) > t.outer) {
                break; // the next flash's
            }
            double twiceArea = 0.0;
            for (std::size_t k = 0; k < local.size(); ++k) {
                const Coordinate& p = local[k];
                const Coordinate& q = local[(k + 1) % local.size()];
                twiceArea += p.x * q.y - q.x * p.y;
                const double radius = std::hypot(p.x, p.y);
                EXPECT_LE(radius, t.outer / 2.0 + sag);
                EXPECT_GE(radius, t.inner / 2.0 - 1e-9);
                EXPECT_GE(std::fabs(p.x), t.gap / 2.0 - 1e-9);
                EXPECT_GE(std::fabs(p.y), t.gap / 2.0 - 1e-9);
            }
            area += std::fabs(twiceArea) / 2.0;
        }
        EXPECT_GE(pieces, 4u);
        EXPECT_NEAR(area, thermalArea(t), thermalArea(t) * 1e-9);
    }
    EXPECT_EQ(next, items.size());
}

} // namespace

TEST(GerberThermals, FlashesCoverTheRingLessTheGaps) {
    checkThermals({
        {1.6, 1.0, 0.3, 0.0, 0.0, 0.0, 0.0, 0.0},       // the usual relief
        {1.6, 1.0, 0.3, 45.0, 0.0, 0.0, 10.0, -5.0},    // turned to a diagonal cross
        {1.6, 1.0, 0.3, 30.0, 0.0, 0.0, -20.0, 7.5},    // and between
        {1.6, 1.0, 0.0, 0.0, 0.0, 0.0, 30.0, 3.0},      // no gap: a whole ring
        {1.6, 0.0, 0.2, 15.0, 0.0, 0.0, 40.0, 3.0},     // no hole: a disc cut in four
        {1.6, 0.3, 0.4, 0.0, 0.0, 0.0, 50.0, 3.0},      // a hole inside where the gaps cross
        {1.6, 0.565, 0.4, 90.0, 0.0, 0.0, 60.0, 3.0},   // a hole just past that corner
        {1.6, 1.0, 1.13, 0.0, 0.0, 0.0, 70.0, 3.0},     // gaps that leave slivers
        {2.5, 2.0, 0.25, -17.5, 0.0, 0.0, 80.0, 3.0},   // a thin ring turned the other way
        {1.2, 0.8, 0.2, 400.0, 0.0, 0.0, 90.0, 3.0},    // more than a whole turn
        {1.6, 1.0, 0.3, 60.0, 2.0, 1.0, 100.0, 30.0},   // a centre off the origin, turned about it
        {40.0, 30.0, 3.0, 10.0, 0.0, 0.0, 160.0, 60.0}, // a large one, in many chords
    });
}

TEST(GerberThermals, SeededSpreadOfThermals) {
    std::mt19937 random(20261214u);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<Thermal> thermals;
    for (int k = 0; k < 40; ++k) {
        // Numbers of a few decimals, as files give them.
        const auto round = [](double v) { return std::round(v * 1e4) / 1e4; };
        const double outer = round(0.2 + unit(random) * 5.0);
        const double inner = round(outer * unit(random) * 0.95);
        const double gap = round(outer / std::sqrt(2.0) * unit(random) * 0.95);
        const double rotation = round(unit(random) * 720.0 - 360.0);
        thermals.push_back({outer, inner, gap, rotation, round(unit(random) * 2.0 - 1.0),
                            round(unit(random) * 2.0 - 1.0), 20.0 * k, -10.0 * k});
    }
    checkThermals(thermals);
}

TEST(GerberThermals, ThermalsThatLeaveNoRingAreToldAndNotPrinted) {
    // An inner diameter as large as the outer one, and gaps that cut the
    // whole ring away; a disc beside them is printed.
    const std::string text = "%FSLAX46Y46*%\n%MOMM*%\n%AMTH*7,0,0,$1,$2,$3,0*%\n%ADD10TH,1X1X0.1*%\n"
                             "%ADD11TH,1X0.5X0.75*%\n%ADD12C,0.5*%\nD10*\nX0Y0D03*\nD11*\nX0Y0D03*\nD12*\n"
                             "X5000000Y0D03*\nM02*\n";
    const ImportedPattern imported = importGerberFile(writeFile("no-ring.gbr", text));
    ASSERT_NE(imported.pattern, nullptr);
    ASSERT_EQ(imported.pattern->solutionLayers().size(), 1u);
    EXPECT_EQ(imported.pattern->solutionLayers()[0].patternItems().size(), 1u);
    std::string notes;
    for (const std::string& note : imported.notes) {
        notes += note + "\n";
    }
    EXPECT_EQ(notes,
              "Flashes of aperture D10 were not printed: its macro TH cannot be evaluated (a thermal's "
              "diameters and gap leave no ring) (line 8)\n"
              "Flashes of aperture D11 were not printed: its macro TH cannot be evaluated (a thermal's "
              "diameters and gap leave no ring) (line 10)\n");
}

namespace {

struct Moire {
    double outer, thickness, gap;
    int rings;
    double barWidth, barLength, rotation;
};

// The rings' areas, outermost first until the rings run out or reach the
// centre (the last a disc where its hole would close), and both bars whole.
double moireArea(const Moire& m) {
    double area = 2.0 * m.barWidth * m.barLength;
    for (int k = 0; k < m.rings; ++k) {
        const double outer = m.outer - 2.0 * k * (m.thickness + m.gap);
        if (outer <= 0.0) {
            break;
        }
        const double inner = std::max(0.0, outer - 2.0 * m.thickness);
        area += pi / 4.0 * (outer * outer - inner * inner);
    }
    return area;
}

} // namespace

TEST(GerberMoires, FlashesPrintTheirRingsAndCrosshair) {
    const std::vector<Moire> moires{
        {2.0, 0.2, 0.15, 3, 0.05, 2.4, 0.0},  // three rings
        {2.0, 0.3, 0.1, 10, 0.05, 2.4, 30.0}, // as many as fit, the last a disc
        {3.0, 0.1, 0.3, 2, 0.0, 3.0, 0.0},    // no crosshair
        {1.5, 0.4, 0.2, 1, 0.1, 1.0, 45.0},   // one ring, turned
        {2.0, 0.0, 0.2, 3, 0.1, 2.0, 0.0},    // rings of no width: the crosshair alone
    };
    for (const Moire& m : moires) {
        SCOPED_TRACE("outer " + number(m.outer) + " rings " + std::to_string(m.rings) + " rotation " +
                     number(m.rotation));
        const std::string text = "%FSLAX46Y46*%\n%MOMM*%\n%AMMO*6,1,-0.5,$1,$2,$3,$4,$5,$6,$7*%\n%ADD10MO," +
                                 number(m.outer) + "X" + number(m.thickness) + "X" + number(m.gap) + "X" +
                                 std::to_string(m.rings) + "X" + number(m.barWidth) + "X" +
                                 number(m.barLength) + "X" + number(m.rotation) +
                                 "*%\nD10*\nX5000000Y-2000000D03*\nM02*\n";
        const ImportedPattern imported = importGerberFile(writeFile("moire.gbr", text));
        ASSERT_NE(imported.pattern, nullptr);
        EXPECT_TRUE(imported.notes.empty()) << imported.notes.front();
        ASSERT_EQ(imported.pattern->solutionLayers().size(), 1u);
        double area = 0.0;
        for (const PatternItemPtr& item : imported.pattern->solutionLayers()[0].patternItems()) {
            const auto polygon = patternItemAs<Polygon>(item);
            ASSERT_NE(polygon, nullptr);
            double twiceArea = 0.0;
            const auto& points = polygon->points();
            for (std::size_t k = 0; k < points.size(); ++k) {
                const Coordinate p{points[k].x - 5.0, points[k].y - 2.0, 0.0};
                const Coordinate q{points[(k + 1) % points.size()].x - 5.0,
                                   points[(k + 1) % points.size()].y - 2.0, 0.0};
                twiceArea += p.x * q.y - q.x * p.y;
            }
            area += std::fabs(twiceArea) / 2.0;
        }
        EXPECT_NEAR(area, moireArea(m), moireArea(m) * 1e-9);
    }
}
