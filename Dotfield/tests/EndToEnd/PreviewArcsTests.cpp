// Arcs printed one by one through printItem on the simulated instrument of
// every positioner model, against the path the preview draws for the same
// item: the tip's track while the dispenser is driven keeps to that path and
// leaves no part of it out, and an arc whose drawn path has no length drives
// nothing. Equal angles, angles a hair's breadth apart either way and whole
// turns apart are where the drawing and the printing have parted before.

#include <cmath>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Dotfield/Printing/Items/ItemKindPrinting.hpp"
#include "Dotfield/Printing/Modes/PrintingMode.hpp"
#include "Dotfield/Robotics/CorrectedPoint.hpp"
#include "Dotfield/tests/EndToEnd/ModelPrintingFixture.hpp"
#include "Dotfield/tests/Support/Eventually.hpp"
#include "VeltranePatterns/Source/Drawing/DrawablePatternItems.hpp"
#include "VeltranePatterns/Source/Drawing/PainterDrawingContext.hpp"
#include "VeltranePatterns/Source/Drawing/RecordingDrawingContext.hpp"
#include "VeltranePatterns/Source/Items/Arc.hpp"

namespace Dotfield::testing {
namespace {

using VeltranePatterns::Arc;
using VeltranePatterns::Coordinate;
using VeltranePatterns::RotationalDirection;
using Zovudidova::degrees;

constexpr auto cw = RotationalDirection::clockwise;
constexpr auto ccw = RotationalDirection::counterClockwise;

struct ArcCase {
    Zovudidova::Angle start;
    Zovudidova::Angle end;
    RotationalDirection direction;
    double radius = 150.0; // pattern units
    double scale = 1.0;
    double rotationDegrees = 0.0;
};

// The preview's path of the arc in pattern units: the arcs it draws (at scale
// 1, no offset) swept as the preview's painter sweeps them, a point every
// tenth of a degree or so, moved back from the item's box to the pattern.
std::vector<Coordinate> previewPath(const Arc& arc) {
    namespace Op = VeltranePatterns::RecordedOperation;
    VeltranePatterns::RecordingDrawingContext context;
    const auto item = std::make_shared<const Arc>(arc);
    VeltranePatterns::makeDrawablePatternItem(item)->drawAtOffset({0, 0, 0}, {1, 1, 1}, 0.0, context);
    const VeltranePatterns::Limits box = arc.limits();
    std::vector<Coordinate> path;
    for (const auto& operation : context.paintOperations()) {
        const auto* stroke = std::get_if<Op::StrokePath>(&operation);
        for (std::size_t i = 0; stroke != nullptr && i < stroke->path.size(); ++i) {
            const auto& drawn = std::get<Op::Arc>(stroke->path[i]);
            const double sweep =
                VeltranePatterns::arcSweep(drawn.startAngle, drawn.endAngle, drawn.clockwise);
            const auto steps = static_cast<int>(std::ceil(std::fabs(sweep) / 0.002));
            for (int k = 0; k <= steps; ++k) {
                const double angle = drawn.startAngle + sweep * k / std::max(steps, 1);
                path.push_back({drawn.center.x + drawn.radius * std::cos(angle) + box.minX,
                                drawn.center.y + drawn.radius * std::sin(angle) + box.minY,
                                arc.centerPoint().z});
            }
        }
    }
    return path;
}

double pathLength(const std::vector<WorldPoint>& path) {
    double length = 0.0;
    for (std::size_t i = 1; i < path.size(); ++i) {
        length += std::hypot(path[i].x - path[i - 1].x, path[i].y - path[i - 1].y);
    }
    return length;
}

class PreviewArcs : public ::testing::TestWithParam<std::string> {
  protected:
    void SetUp() override {
        printing_.connect();
        const double x = ModelPrinting::startX;
        const double y = ModelPrinting::startY;
        const double surface = printing_.instrument().world()->surface()->heightAt(x, y);
        printing_.onRobotQueue([&] { printing_.robot().moveToPosition({x, y, surface + 50.0}); });
    }

    // Prints the arc from where the tip stands, placed by the case's scale and
    // rotation, and checks its track against the preview's path so placed.
    // An arc drawn as nothing is printed in dispense mode and must drive
    // nothing. Any other is printed with the dispenser driven from before
    // the arc starts until it has ended, so that the world's record of the
    // drive holds the tip's whole path: the electronics act on their line in
    // their own time, which a busy machine can put after the motion's first
    // steps. The arc itself decides, as in any mode, whether it moves at all.
    void printAndCompare(const ArcCase& c) {
        const Arc arc({0, 0, 0}, c.start, c.end, c.radius, c.direction);
        PatternCorrections corrections{{}, {}, c.scale, degrees(c.rotationDegrees), nullptr};
        printing_.onRobotQueue([&] {
            Robot& robot = printing_.robot();
            robot.readAndStoreCurrentPosition();
            corrections.patternStart =
                robot.currentCoordinate() - correctedPoint(arc.startingCoordinate(), corrections);
        });
        std::vector<WorldPoint> preview;
        for (const Coordinate& p : previewPath(arc)) {
            const Coordinate placed = correctedPoint(p, corrections);
            preview.push_back({placed.x, placed.y, placed.z});
        }
        Simulators::InstrumentWorld& world = *printing_.instrument().world();
        const std::size_t drivesBefore = world.dispenserDrives().size();
        const auto print = [&](const PrintingMode& mode) {
            printing_.onRobotQueue([&] {
                const ItemProgressHandler never = [](double) { return false; };
                printItem(arc, {corrections.patternStart, {}, c.scale, corrections.rotation,
                                ModelPrinting::featureWidth, printing_.robot(), printing_.printingElectronics(),
                                nullptr, mode, never});
            });
        };
        const double drawnLength = pathLength(preview);
        if (drawnLength <= leastPrintedTravel) {
            print(PrintingMode::dispense());
            EXPECT_EQ(world.dispenserDrives().size(), drivesBefore) << "nothing drawn, yet the dispenser was driven";
            return;
        }
        const auto driving = [&world] {
            const auto drives = world.dispenserDrives();
            return !drives.empty() && !drives.back().finished;
        };
        printing_.printingElectronics().startDispensing();
        ASSERT_TRUE(Testing::eventually(driving));
        print(PrintingMode::none(0.0));
        printing_.printingElectronics().stopDispensing();
        ASSERT_TRUE(Testing::eventually([&] { return !driving(); }));
        const auto drives = world.dispenserDrives();
        ASSERT_EQ(drives.size(), drivesBefore + 1);

        const std::vector<WorldPoint>& track = drives.back().tipPath;
        const ModelResolution resolution = ModelPrinting::resolution(GetParam());
        // A motor step and the rounding to it, and the sag of the chords the
        // model draws the arc in.
        const double size = std::fabs(c.radius * c.scale);
        const double tolerance = 1.5 * resolution.step + 0.5 +
                                 std::min(resolution.arcChord * resolution.arcChord / (8.0 * size), size);
        ExpectedShape drawn;
        drawn.kind = ExpectedShape::Kind::path;
        drawn.points = preview;
        const TrackFit fit = fitTrack(drawn, track, tolerance);
        EXPECT_LE(fit.largestDeviation, tolerance) << "the track leaves the drawn path";
        EXPECT_LE(fit.largestMiss, tolerance) << "the track leaves part of the drawn path out";
        EXPECT_NEAR(pathLength(track), drawnLength, 0.05 * drawnLength + 2.0 * tolerance);
    }

    ModelPrinting printing_{PrintSetup{GetParam(), 0.0, false}};
};

std::string describe(const ArcCase& c) {
    return c.start.description() + " to " + c.end.description() +
           (c.direction == cw ? " clockwise" : " ccw") + ", radius " + std::to_string(c.radius) + ", scale " +
           std::to_string(c.scale) + ", turned " + std::to_string(c.rotationDegrees) + "°";
}

TEST_P(PreviewArcs, NearlyAndExactlyEqualAnglesPrintWhatIsDrawn) {
    const ArcCase cases[] = {
        {degrees(0.001), degrees(0), cw},   // the whole circle but a thousandth of a degree
        {degrees(0.0001), degrees(0), cw},  // and but a ten-thousandth
        {degrees(0.0001), degrees(0), ccw}, // next to nothing: drawn as nothing, printed as nothing
        {degrees(45), degrees(45), cw},     // equal angles: a whole turn
        {degrees(45), degrees(45), ccw, 100.0, 1.5, 30.0},
        {degrees(0), degrees(720), cw}, // whole turns apart: one turn
        {degrees(350), degrees(10), ccw, 120.0},
    };
    for (const ArcCase& c : cases) {
        SCOPED_TRACE(describe(c));
        printAndCompare(c);
    }
}

// Random arcs over the whole space: angles of either sign and several turns,
// equal or within a hair of each other or whole turns apart, either
// direction, radii and placements of several sizes.
TEST_P(PreviewArcs, RandomArcsPrintWhatIsDrawn) {
    std::mt19937_64 random(8701);
    const auto uniform = [&random](double low, double high) {
        return std::uniform_real_distribution<double>(low, high)(random);
    };
    for (int trial = 0; trial < 10; ++trial) {
        const double start = uniform(-720.0, 720.0);
        double end = uniform(-720.0, 720.0);
        switch (trial % 4) {
        case 0:
            end = start;
            break;
        case 1:
            end = start + std::ldexp(uniform(-1.0, 1.0), -static_cast<int>(uniform(0.0, 40.0)));
            break;
        case 2:
            end = start + 360.0 * std::round(uniform(-2.0, 2.0));
            break;
        default:
            break;
        }
        ArcCase c{degrees(start), degrees(end), uniform(0.0, 1.0) < 0.5 ? cw : ccw};
        c.scale = uniform(0.5, 2.0);
        c.radius = uniform(80.0, 200.0) / c.scale;
        c.rotationDegrees = uniform(-180.0, 180.0);
        SCOPED_TRACE(::testing::Message() << "trial " << trial << ": " << describe(c));
        printAndCompare(c);
    }
}

INSTANTIATE_TEST_SUITE_P(EachPositioner, PreviewArcs, ::testing::Values("IIa", "IIb", "Desktop", "Proto"));

} // namespace
} // namespace Dotfield::testing
