/*
 * Tests how the base robot draws straight lines and arcs, judged by the commands a RecordingRobot
 * logs. For a line, the axis with the most travel leads. Each other moving axis gets its
 * acceleration and velocity scaled from the leading axis by the ratio of their travels. The robot
 * then moves, waits for the axes and sets the scaled axes back to their configured values. A
 * velocity override is sent before the scaling and restored after everything else. An arc is cut
 * into points by the segmentation helper, and each point goes to the model's own
 * drawLineToCoordinate, which a subclass here records instead of moving.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "Dotfield/Instrument/Errors/RoboticsError.hpp"
#include "Dotfield/Robotics/ArcSegmentation.hpp"
#include "Dotfield/Robotics/SurfaceTopographyMap.hpp"
#include "Dotfield/tests/Robotics/RecordingRobot.hpp"

namespace Dotfield {
namespace {

using testing::emptySettings;
using testing::RecordingRobot;
using VeltranePatterns::Coordinate;
using VeltranePatterns::RotationalDirection;
using Zovudidova::radians;
using Calls = std::vector<std::string>;

// Formats a number the same way RecordingRobot formats the numbers in its logged calls, so the
// expected strings match digit for digit (100000 becomes "100000.0").
std::string text(double value) {
    return RecordingRobot::text(value);
}

// Each test gets a fresh robot at the origin with an empty call log, so its expected calls begin
// with the line under test.
class BaseLine : public ::testing::Test {
  protected:
    // Pattern-printing speeds by default: velocities (1000, 1000, 10000),
    // accelerations (100000, 100000, 100000).
    std::shared_ptr<RecordingRobot> robot = Robot::make<RecordingRobot>(emptySettings());
};

// X travels 300 and Y travels 100, so X leads and Y is scaled by 100/300. That gives an
// acceleration of 100000/3 and a velocity of 1000/3. Z does not travel and gets no calls. After
// the wait on the two moving axes, Y goes back to its configured 100000 and 1000.
TEST_F(BaseLine, SlowsTheShorterAxesToTheLinesProportions) {
    robot->drawLineToCoordinate({300, 100, 0}, nullptr, std::nullopt, std::nullopt);
    EXPECT_EQ(robot->calls(), (Calls{
                                  "setAcceleration y " + text(100000 * (100.0 / 300.0)),
                                  "setVelocity y " + text(1000 * (100.0 / 300.0)),
                                  "moveXandY 300.0 100.0",
                                  "checkIfAxesAreMoving xy",
                                  "setAcceleration y 100000.0",
                                  "setVelocity y 1000.0",
                              }));
    EXPECT_EQ(robot->currentCoordinate(), Coordinate(300, 100, 0));
}

// X leads with 200. Z's ratio is 50/200 = 0.25 and Y's is 100/200 = 0.5. Velocities are scaled
// from the leading axis's overridden 2000, not from each axis's own speed: Z gets 2000 × 0.25 =
// 500 rather than 10000 × 0.25, and Y gets 1000. Accelerations come from 100000, giving 25000 and
// 50000. Z moves on its own before X and Y. The override is undone only after the scaled axes are
// restored.
TEST_F(BaseLine, OverridesGoToXAndYAndArePutBackAfterTheScaledAxes) {
    robot->drawLineToCoordinate({200, 100, 50}, nullptr, 2000.0, std::nullopt);
    EXPECT_EQ(robot->calls(), (Calls{
                                  "setVelocity x 2000.0",
                                  "setVelocity y 2000.0",
                                  "setAcceleration z 25000.0",
                                  "setAcceleration y 50000.0",
                                  "setVelocity z 500.0",
                                  "setVelocity y 1000.0",
                                  "moveMotor z 50.0",
                                  "moveXandY 200.0 100.0",
                                  "checkIfAxesAreMoving xyz",
                                  "setAcceleration z 100000.0",
                                  "setAcceleration y 100000.0",
                                  "setVelocity z 10000.0",
                                  "setVelocity y 1000.0",
                                  "setVelocity x 1000.0",
                                  "setVelocity y 1000.0",
                              }));
}

// The leading axis is chosen by absolute travel, so a travel of −400 outranks 100. Each scaled
// velocity is the leading axis's 1000 times the ratio, so 0.25 gives 250. Where two axes are
// scaled, Z's calls come before the other axis's.
TEST_F(BaseLine, ChoosesTheLeadingAxisByTravel) {
    struct Case {
        Coordinate displacement;
        Calls scaling; // the calls before the move
    };
    const Case cases[] = {
        // Equal X and Y travel: X leads, Y gets the ratio 1.
        {{100, 100, 0}, {"setAcceleration y 100000.0", "setVelocity y 1000.0"}},
        {{100, -400, 0}, {"setAcceleration x 25000.0", "setVelocity x 250.0"}},
        {{-400, 0, 100}, {"setAcceleration z 25000.0", "setVelocity z 250.0"}},
        {{0, 200, -50}, {"setAcceleration z 25000.0", "setVelocity z 250.0"}},
        {{100, 400, 200},
         {"setAcceleration z 50000.0", "setAcceleration x 25000.0", "setVelocity z 500.0",
          "setVelocity x 250.0"}},
        // One axis moves straight, without scaling.
        {{0, 0, 300}, {}},
        {{-300, 0, 0}, {}},
        {{0, 300, 0}, {}},
    };
    // Each case starts from the same point, so a displacement fully decides the target.
    const Coordinate start(1000, 1000, 1000);
    for (const Case& c : cases) {
        // Both resets are needed so each case's calls and end position come from its own line
        // alone.
        robot->setCurrentCoordinate(start);
        robot->clearCalls();
        robot->drawLineToCoordinate(start + c.displacement, nullptr, std::nullopt, std::nullopt);
        const Calls calls = robot->calls();
        ASSERT_GT(calls.size(), c.scaling.size()) << c.displacement.preciseDescription();
        const Calls before(calls.begin(), calls.begin() + static_cast<std::ptrdiff_t>(c.scaling.size()));
        EXPECT_EQ(before, c.scaling) << c.displacement.preciseDescription();
        // The call right after the scaling must be a move, so no other call may come between the
        // scaling and the motion.
        EXPECT_TRUE(calls[c.scaling.size()].starts_with("move")) << c.displacement.preciseDescription();
        EXPECT_EQ(robot->currentCoordinate(), start + c.displacement);
    }
}

// Every axis is within 0.4 of the target. Only the acceleration override reaches X and Y. No move,
// wait or restore follows, and the position is unchanged.
TEST_F(BaseLine, ATargetWithinHalfAMicronMovesNothing) {
    robot->setCurrentCoordinate({1000, 1000, 1000});
    robot->drawLineToCoordinate({1000.4, 999.6, 1000.4}, nullptr, std::nullopt, 500.0);
    EXPECT_EQ(robot->calls(), (Calls{"setAcceleration x 500.0", "setAcceleration y 500.0"}));
    EXPECT_EQ(robot->currentCoordinate(), Coordinate(1000, 1000, 1000));
}

// Zero, negative, NaN and infinite overrides are dropped. A straight Z move then logs only the
// move and the wait, with no speed calls at all.
TEST_F(BaseLine, AnOverrideThatIsNoSpeedIsLeftOut) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const double bad : {0.0, -5.0, nan, std::numeric_limits<double>::infinity()}) {
        robot->setCurrentCoordinate(Coordinate::zero);
        robot->clearCalls();
        robot->drawLineToCoordinate({0, 0, 300}, nullptr, bad, bad);
        EXPECT_EQ(robot->calls(), (Calls{"moveMotor z 300.0", "checkIfAxesAreMoving z"})) << bad;
    }
}

// The failing move is still logged. Nothing after it runs: no wait, no restore of Y's scaling or
// of the 2000 override, and the position stays at the origin.
TEST_F(BaseLine, AnErrorEndsTheLineWithNothingRestored) {
    robot->failOn("moveXandY");
    EXPECT_THROW(robot->drawLineToCoordinate({300, 100, 0}, nullptr, 2000.0, std::nullopt), RoboticsError);
    EXPECT_EQ(robot->calls(),
              (Calls{"setVelocity x 2000.0", "setVelocity y 2000.0",
                     "setAcceleration y " + text(100000 * (100.0 / 300.0)),
                     "setVelocity y " + text(2000 * (100.0 / 300.0)), "moveXandY 300.0 100.0"}));
    EXPECT_EQ(robot->currentCoordinate(), Coordinate::zero);

    // A NaN target throws before any command is sent.
    robot->clearCalls();
    EXPECT_THROW(robot->drawLineToCoordinate({std::nan(""), 100, 0}, nullptr, 2000.0, std::nullopt),
                 RoboticsError);
    EXPECT_EQ(robot->calls(), Calls{});
}

// Draws its lines by recording their targets, to show which points the base
// arc hands to the model's own line.
class LineRecordingRobot : public RecordingRobot {
  public:
    using RecordingRobot::RecordingRobot;

    // Records each target with the map and overrides exactly as the arc passed them. Because the
    // record is made before the check, the line numbered failingLine is logged and then throws.
    void drawLineToCoordinate(const Coordinate& coordinate, const std::shared_ptr<SurfaceTopographyMap>& map,
                              std::optional<double> velocity, std::optional<double> acceleration) override {
        lines.push_back({coordinate, map, velocity, acceleration});
        if (lines.size() == failingLine) {
            throw RoboticsError(RoboticsError::Kind::hitObstruction);
        }
    }

    struct Line {
        Coordinate target;
        std::shared_ptr<SurfaceTopographyMap> map;
        std::optional<double> velocity;
        std::optional<double> acceleration;
    };
    std::vector<Line> lines;
    // This is the 1-based number of the line that throws. Zero never matches, since the count is
    // at least 1 after the push.
    std::size_t failingLine = 0;
};

TEST(BaseArc, DrawsEachSegmentThroughTheModelsOwnLine) {
    auto robot = Robot::make<LineRecordingRobot>(emptySettings());
    auto map = std::make_shared<SurfaceTopographyMap>();
    const Coordinate start(1000, 2000, 300);
    const SurfaceCant cant{0.001, -0.002};
    robot->drawArc(radians(0), radians(std::numbers::pi / 2), {10, 20, 0}, 500,
                   RotationalDirection::clockwise, start, cant, 2.0, radians(0.1), map, 1500.0, 20000.0);

    // A segment length of 50 matches the robot's default arc segment length.
    const auto expected = calculateArcDrawingCoordinates(50, radians(0), radians(std::numbers::pi / 2),
                                                         RotationalDirection::clockwise, {10, 20, 0}, 500,
                                                         {start, cant, 2.0, radians(0.1), map});
    ASSERT_EQ(robot->lines.size(), expected.size());
    ASSERT_EQ(expected.size(), 32u);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(robot->lines[i].target, expected[i]);
        // The map, velocity and acceleration reach every segment unchanged.
        EXPECT_EQ(robot->lines[i].map, map);
        EXPECT_EQ(robot->lines[i].velocity, 1500.0);
        EXPECT_EQ(robot->lines[i].acceleration, 20000.0);
    }

    // An arc shorter than one segment is still drawn, to its end.
    robot->lines.clear();
    // At radius 10 and 1 radian the arc is 10 long, less than one 50-long segment. Its last target
    // must still be the corrected end point (10·cos 1, 10·sin 1, 0).
    robot->drawArc(radians(0), radians(1), {0, 0, 0}, 10, RotationalDirection::clockwise, start, cant, 1.0,
                   radians(0), nullptr, std::nullopt, std::nullopt);
    ASSERT_FALSE(robot->lines.empty());
    EXPECT_EQ(robot->lines.back().target, correctedPoint({10 * std::cos(1.0), 10 * std::sin(1.0), 0},
                                                         {start, cant, 1.0, radians(0), nullptr}));
    // An arc of no radius is no arc: nothing is drawn.
    robot->lines.clear();
    robot->drawArc(radians(0), radians(1), {0, 0, 0}, 0, RotationalDirection::clockwise, start, cant, 1.0,
                   radians(0), nullptr, std::nullopt, std::nullopt);
    EXPECT_TRUE(robot->lines.empty());

    // The third line throws. drawArc lets the error out and draws nothing more, so exactly three
    // lines are recorded.
    robot->failingLine = 3;
    EXPECT_THROW(robot->drawArc(radians(0), radians(std::numbers::pi / 2), {10, 20, 0}, 500,
                                RotationalDirection::clockwise, start, cant, 2.0, radians(0.1), map, 1500.0,
                                20000.0),
                 RoboticsError);
    EXPECT_EQ(robot->lines.size(), 3u);
}

} // namespace
} // namespace Dotfield
