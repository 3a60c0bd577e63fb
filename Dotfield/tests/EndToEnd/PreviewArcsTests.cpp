// Arcs and arc fills printed one by one through printItem on the simulated
// instrument of every positioner model, against what the preview draws for
// the same item: the tip's track while the dispenser is driven keeps to the
// drawn path (an arc, or a fill without a band between its radii) or area (an
// arc fill) and leaves no part of it out, and an item whose drawn path has no
// length drives nothing. Equal angles, angles a hair's breadth apart either
// way, whole turns apart (also in decimals that doubles cannot hold exactly),
// negative radii and an arc fill's radii the wrong way round are where the
// drawing and the printing have parted before.

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <optional>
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
#include "VeltranePatterns/Source/Items/ArcFill.hpp"

namespace Dotfield::testing {
namespace {

using VeltranePatterns::Arc;
using VeltranePatterns::ArcFill;
using VeltranePatterns::Coordinate;
using VeltranePatterns::RotationalDirection;
using Zovudidova::degrees;

constexpr auto cw = RotationalDirection::clockwise;
constexpr auto ccw = RotationalDirection::counterClockwise;

struct ArcCase {
    Zovudidova::Angle start;
    Zovudidova::Angle end;
    RotationalDirection direction;
    double radius = 150.0; // pattern units; an arc fill's outside radius
    double scale = 1.0;
    double rotationDegrees = 0.0;
    // An arc fill with this inside radius (pattern units), else an arc.
    std::optional<double> insideRadius = std::nullopt;

    VeltranePatterns::PatternItemPtr item() const {
        if (insideRadius) {
            return std::make_shared<const ArcFill>(*insideRadius, radius, Coordinate{0, 0, 0}, start, end,
                                                   direction);
        }
        return std::make_shared<const Arc>(Coordinate{0, 0, 0}, start, end, radius, direction);
    }
};

// What the preview draws for an item, in pattern units: the pieces of its
// stroked path (the arcs it draws swept as the preview's painter sweeps them,
// a point every tenth of a degree or so) and the outlines of its filled area,
// each a closed polygon, moved back from the item's box to the pattern.
struct PreviewDrawing {
    std::vector<std::vector<Coordinate>> stroked;
    std::vector<std::vector<Coordinate>> filled;
};

PreviewDrawing previewDrawing(const VeltranePatterns::PatternItemPtr& item) {
    namespace Op = VeltranePatterns::RecordedOperation;
    VeltranePatterns::RecordingDrawingContext context;
    VeltranePatterns::makeDrawablePatternItem(item)->drawAtOffset({0, 0, 0}, {1, 1, 1}, 0.0, context);
    const VeltranePatterns::Limits box = item->limits();
    const double z = box.minZ;
    const auto sampled = [&](const Op::Path& path) {
        std::vector<std::vector<Coordinate>> pieces;
        const auto add = [&](double x, double y) {
            if (pieces.empty()) {
                pieces.emplace_back();
            }
            pieces.back().push_back({x + box.minX, y + box.minY, z});
        };
        for (const Op::PathElement& element : path) {
            if (const auto* move = std::get_if<Op::MoveTo>(&element)) {
                pieces.emplace_back();
                add(move->point.x, move->point.y);
            } else if (const auto* line = std::get_if<Op::LineTo>(&element)) {
                add(line->point.x, line->point.y);
            } else if (const auto* drawn = std::get_if<Op::Arc>(&element)) {
                const double sweep =
                    VeltranePatterns::arcSweep(drawn->startAngle, drawn->endAngle, drawn->clockwise);
                const auto steps = static_cast<int>(std::ceil(std::fabs(sweep) / 0.002));
                for (int k = 0; k <= steps; ++k) {
                    const double angle = drawn->startAngle + sweep * k / std::max(steps, 1);
                    add(drawn->center.x + drawn->radius * std::cos(angle),
                        drawn->center.y + drawn->radius * std::sin(angle));
                }
            }
        }
        std::erase_if(pieces, [](const auto& piece) { return piece.empty(); });
        return pieces;
    };
    PreviewDrawing drawing;
    for (const auto& operation : context.paintOperations()) {
        if (const auto* stroke = std::get_if<Op::StrokePath>(&operation)) {
            for (auto& piece : sampled(stroke->path)) {
                drawing.stroked.push_back(std::move(piece));
            }
        } else if (const auto* fill = std::get_if<Op::FillPath>(&operation)) {
            for (auto& piece : sampled(fill->path)) {
                drawing.filled.push_back(std::move(piece));
            }
        }
    }
    return drawing;
}

double pathLength(const std::vector<WorldPoint>& path) {
    double length = 0.0;
    for (std::size_t i = 1; i < path.size(); ++i) {
        length += std::hypot(path[i].x - path[i - 1].x, path[i].y - path[i - 1].y);
    }
    return length;
}

// How far a point lies outside the filled outlines (0 inside any of them).
double distanceOutside(const WorldPoint& p, const std::vector<std::vector<WorldPoint>>& outlines) {
    double nearest = INFINITY;
    for (const auto& outline : outlines) {
        nearest = std::min(nearest, distanceOutsidePolygon(p, outline));
    }
    return nearest;
}

// The largest distance from a point of the filled outlines to the track, on a
// grid of the given step.
double largestUncovered(const std::vector<std::vector<WorldPoint>>& outlines,
                        const std::vector<WorldPoint>& track, double step) {
    double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    for (const auto& outline : outlines) {
        for (const WorldPoint& p : outline) {
            minX = std::min(minX, p.x);
            minY = std::min(minY, p.y);
            maxX = std::max(maxX, p.x);
            maxY = std::max(maxY, p.y);
        }
    }
    double largest = 0.0;
    for (double y = minY + step / 2.0; y < maxY; y += step) {
        for (double x = minX + step / 2.0; x < maxX; x += step) {
            const WorldPoint p{x, y, 0.0};
            if (distanceOutside(p, outlines) == 0.0) {
                largest = std::max(largest, distanceToPolyline(p, track));
            }
        }
    }
    return largest;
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

    // Prints the item from where the tip stands, placed by the case's scale
    // and rotation, and checks its track against the preview's drawing so
    // placed. An item drawn as nothing is printed in dispense mode and must
    // drive nothing. Any other is printed with the dispenser driven from
    // before the item starts until it has ended, so that the world's record
    // of the drive holds the tip's whole path: the electronics act on their
    // line in their own time, which a busy machine can put after the
    // motion's first steps. The item itself decides, as in any mode, whether
    // it moves at all.
    void printAndCompare(const ArcCase& c) {
        const VeltranePatterns::PatternItemPtr item = c.item();
        PatternCorrections corrections{{}, {}, c.scale, degrees(c.rotationDegrees), nullptr};
        printing_.onRobotQueue([&] {
            Robot& robot = printing_.robot();
            robot.readAndStoreCurrentPosition();
            corrections.patternStart =
                robot.currentCoordinate() - correctedPoint(item->startingCoordinate(), corrections);
        });
        const auto placed = [&corrections](const std::vector<std::vector<Coordinate>>& pieces) {
            std::vector<std::vector<WorldPoint>> world;
            for (const auto& piece : pieces) {
                world.emplace_back();
                for (const Coordinate& p : piece) {
                    const Coordinate q = correctedPoint(p, corrections);
                    world.back().push_back({q.x, q.y, q.z});
                }
            }
            return world;
        };
        const PreviewDrawing drawing = previewDrawing(item);
        const std::vector<std::vector<WorldPoint>> stroked = placed(drawing.stroked);
        const std::vector<std::vector<WorldPoint>> filled = placed(drawing.filled);
        ASSERT_TRUE(stroked.empty() || filled.empty())
            << "an arc is stroked and an arc fill filled or stroked";
        ASSERT_LE(stroked.size(), 1u) << "a stroked arc is one piece";

        Simulators::InstrumentWorld& world = *printing_.instrument().world();
        const std::size_t drivesBefore = world.dispenserDrives().size();
        const auto print = [&](const PrintingMode& mode) {
            printing_.onRobotQueue([&] {
                const ItemProgressHandler never = [](double) { return false; };
                printItem(*item, {corrections.patternStart,
                                  {},
                                  c.scale,
                                  corrections.rotation,
                                  ModelPrinting::featureWidth,
                                  printing_.robot(),
                                  printing_.printingElectronics(),
                                  nullptr,
                                  mode,
                                  never});
            });
        };
        printedLength_ = 0.0;
        const double drawnLength = stroked.empty() ? 0.0 : pathLength(stroked.front());
        if (filled.empty() && drawnLength <= leastPrintedTravel) {
            print(PrintingMode::dispense());
            EXPECT_EQ(world.dispenserDrives().size(), drivesBefore)
                << "nothing drawn, yet the dispenser was driven";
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
        ASSERT_FALSE(track.empty());
        printedLength_ = pathLength(track);
        const ModelResolution resolution = ModelPrinting::resolution(GetParam());
        // A motor step and the rounding to it, and the sag of the chords the
        // model draws arcs in: for a fill, of the passes nearest its centre,
        // at the smaller radius or, when the band reaches the centre, at any.
        const double outside = std::fabs(c.radius * c.scale);
        const double inside = c.insideRadius ? *c.insideRadius * c.scale : c.radius * c.scale;
        const double size = c.radius * c.scale * inside > 0.0 ? std::min(outside, std::fabs(inside)) : 0.0;
        const double chord = resolution.arcChord;
        const double sag = size > 0.0 ? std::min(chord * chord / (8.0 * size), size) : chord / std::sqrt(8.0);
        const double tolerance =
            1.5 * resolution.step + 0.5 + (c.insideRadius ? sag : std::min(sag, outside));
        if (!filled.empty()) {
            double farthestOutside = 0.0;
            for (const WorldPoint& p : track) {
                farthestOutside = std::max(farthestOutside, distanceOutside(p, filled));
            }
            EXPECT_LE(farthestOutside, tolerance) << "the track leaves the drawn area";
            // The passes lie half a feature width apart: every point of the
            // area lies within that of one.
            const double reach = ModelPrinting::featureWidth / 2.0 + tolerance;
            EXPECT_LE(largestUncovered(filled, track, reach / 3.0), reach)
                << "the track leaves part of the drawn area out";
            return;
        }
        ExpectedShape drawn;
        drawn.kind = ExpectedShape::Kind::path;
        drawn.points = stroked.front();
        const TrackFit fit = fitTrack(drawn, track, tolerance);
        EXPECT_LE(fit.largestDeviation, tolerance) << "the track leaves the drawn path";
        EXPECT_LE(fit.largestMiss, tolerance) << "the track leaves part of the drawn path out";
        EXPECT_NEAR(pathLength(track), drawnLength, 0.05 * drawnLength + 2.0 * tolerance);
    }

    ModelPrinting printing_{PrintSetup{GetParam(), 0.0, false}};
    // The length of the track the last item printed (µm), 0 when it drove nothing.
    double printedLength_ = 0.0;
};

std::string describe(const ArcCase& c) {
    return std::string(c.insideRadius ? "arc fill " : "arc ") + c.start.description() + " to " +
           c.end.description() + (c.direction == cw ? " clockwise" : " ccw") + ", radius " +
           std::to_string(c.radius) +
           (c.insideRadius ? ", inside radius " + std::to_string(*c.insideRadius) : std::string()) +
           ", scale " + std::to_string(c.scale) + ", turned " + std::to_string(c.rotationDegrees) + "°";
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

// The first arc printed after connecting keeps to its drawn path as the
// arcs after it do: whatever the connection left the controllers set to, the
// arc's first line runs at the speeds its axes share. Arcs of millimetres,
// where a line whose axes ran at other speeds strays by several microns.
TEST_P(PreviewArcs, TheFirstArcAfterConnectingPrintsAsTheNextOnes) {
    const ArcCase cases[] = {
        {degrees(0), degrees(90), cw, 3000.0},
        {degrees(0), degrees(90), cw, 3000.0},
        {degrees(200), degrees(20), ccw, 500.0, 2.0, 30.0},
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

// Whole turns in decimals, which doubles hold only nearly (622.09 - 262.09 is
// 360.00000000000006), either way and in either unit; negative radii, which
// put the item across its centre; an arc fill's radii the wrong way round;
// and arc fills without a band between their radii, which print one arc.
TEST_P(PreviewArcs, DecimalTurnsNegativeAndSwappedRadiiAndBandlessFillsPrintWhatIsDrawn) {
    using Zovudidova::radians;
    const ArcCase wholeTurns[] = {
        {degrees(262.09), degrees(622.09), cw},
        {degrees(255.06), degrees(615.06), ccw},
        {degrees(-359.8), degrees(-719.8), cw, 120.0, 1.5, 30.0},
        {radians(0.1), radians(6.3831853071795865), ccw},                      // 0.1 + 2 pi
        {radians(-1.25), radians(-13.816370614359173), cw, 100.0, 0.8, -60.0}, // -1.25 - 4 pi
    };
    // The arcs above sweep a whole turn: they print a whole circle.
    for (const ArcCase& c : wholeTurns) {
        SCOPED_TRACE(describe(c));
        printAndCompare(c);
        const double circle = 2.0 * std::numbers::pi * std::fabs(c.radius * c.scale);
        EXPECT_NEAR(printedLength_, circle, 0.05 * circle);
    }
    const ArcCase cases[] = {
        {degrees(0), degrees(90), cw, -300.0},
        {degrees(30), degrees(200), ccw, -150.0, 1.5, 30.0},
        // Arc fills: a disc, radii the wrong way round, a negative radius,
        // from one side of the centre to the other, and no band, one arc.
        {degrees(262.09), degrees(622.09), cw, 100.0, 1.0, 0.0, 0.0},
        {degrees(0), degrees(90), cw, 280.0, 1.0, 0.0, 400.0},
        {degrees(0), degrees(90), cw, -200.0, 1.0, 0.0, 0.0},
        {degrees(10), degrees(100), ccw, 150.0, 1.0, 45.0, -80.0},
        {degrees(0), degrees(360), cw, 200.0, 1.0, 0.0, 200.0},
        {degrees(255.06), degrees(615.06), ccw, 120.0, 1.0, 0.0, 120.0},
        {degrees(0), degrees(120), cw, -200.0, 1.0, 0.0, -200.0},
    };
    for (const ArcCase& c : cases) {
        SCOPED_TRACE(describe(c));
        printAndCompare(c);
    }
}

// Random arcs and arc fills as a file gives them: angles in decimals, a whole
// number of turns apart or not, in degrees with one to three places or in
// radians to a double's digits, either direction; radii of either sign, an
// arc fill's inside radius from the centre, below, beyond or equal to its
// outside one; placements of several sizes and turns.
TEST_P(PreviewArcs, RandomDecimalArcsAndFillsPrintWhatIsDrawn) {
    const unsigned seed = 9802;
    SCOPED_TRACE(::testing::Message() << "seed " << seed);
    std::mt19937_64 random(seed);
    const auto uniform = [&random](double low, double high) {
        return std::uniform_real_distribution<double>(low, high)(random);
    };
    const auto whole = [&random](long low, long high) {
        return std::uniform_int_distribution<long>(low, high)(random);
    };
    const auto parsed = [](const std::string& text) { return std::strtod(text.c_str(), nullptr); };
    constexpr long double pi = 3.141592653589793238462643383279502884L;
    for (int trial = 0; trial < 8; ++trial) {
        const long turns = trial % 4 == 3 ? 0 : whole(-2, 2);
        char start[64];
        char end[64];
        Zovudidova::Angle (*unit)(double) = degrees;
        if (trial % 3 == 2) {
            const long double from = static_cast<long double>(whole(-12'000'000, 12'000'000)) / 1e6L;
            const long double to = trial % 4 == 3
                                       ? static_cast<long double>(whole(-12'000'000, 12'000'000)) / 1e6L
                                       : from + 2.0L * pi * static_cast<long double>(turns);
            std::snprintf(start, sizeof start, "%.17Lg", from);
            std::snprintf(end, sizeof end, "%.17Lg", to);
            unit = Zovudidova::radians;
        } else {
            const int places = static_cast<int>(whole(1, 3));
            const long scale = places == 1 ? 10 : places == 2 ? 100 : 1000;
            const long from = whole(-720 * scale, 720 * scale);
            const long to = trial % 4 == 3 ? whole(-720 * scale, 720 * scale) : from + turns * 360 * scale;
            std::snprintf(start, sizeof start, "%.*f", places,
                          static_cast<double>(from) / static_cast<double>(scale));
            std::snprintf(end, sizeof end, "%.*f", places,
                          static_cast<double>(to) / static_cast<double>(scale));
        }
        ArcCase c{unit(parsed(start)), unit(parsed(end)), whole(0, 1) == 0 ? cw : ccw};
        c.scale = uniform(0.5, 2.0);
        c.radius = (whole(0, 4) == 0 ? -1.0 : 1.0) * uniform(80.0, 200.0) / c.scale;
        c.rotationDegrees = uniform(-180.0, 180.0);
        switch (whole(0, 5)) {
        case 0:
            c.insideRadius = 0.0;
            break;
        case 1:
            c.insideRadius = c.radius * uniform(0.2, 0.9);
            break;
        case 2:
            c.insideRadius = c.radius * uniform(1.2, 1.6);
            break;
        case 3:
            c.insideRadius = c.radius;
            break;
        case 4:
            c.insideRadius = -c.radius * uniform(0.2, 0.9);
            break;
        default:
            break;
        }
        SCOPED_TRACE(::testing::Message() << "trial " << trial << ": " << describe(c));
        printAndCompare(c);
    }
}

INSTANTIATE_TEST_SUITE_P(EachPositioner, PreviewArcs, ::testing::Values("IIa", "IIb", "Desktop", "Proto"));

} // namespace
} // namespace Dotfield::testing
