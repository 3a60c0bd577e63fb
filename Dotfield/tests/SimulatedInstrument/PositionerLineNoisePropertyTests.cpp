// Line noise on the positioner links, drawn at random from the whole space:
// every byte value (weighted towards bytes that look like data: digits, sign,
// decimal point, line ends and the frame's own prefix bytes), one to three
// of them added before, inside or after a random reply of a question, one or
// two of its bytes changed, and lone bytes between questions, over many
// questions with the axes standing and moving at the slowest and the top
// speed. The questions are those whose answers the program acts on: the
// position, which axes move (what ends a wait before the dispenser prints),
// and whether the positioner must be homed. Whatever the noise, a position
// the robot reports lies where the world's axes were while the question was
// asked, or, while they move, no farther from there than an axis travels in
// the whole question at its speed plus one count of its controller (a garbled
// reading within that reach of a true one cannot be told from it); an axis
// reported moving moved when the question was asked and one reported
// standing stands when the answer comes; homing is reported needed only when
// it is; and a question the line disturbed is never taken for a lost robot,
// nor for an obstruction.

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Dotfield/Instrument/Errors/DotfieldError.hpp"
#include "Dotfield/Instrument/Errors/RoboticsError.hpp"
#include "Dotfield/Instrument/HelperFunctions/SerialDispatch.hpp"
#include "Dotfield/Platform/MainQueue.hpp"
#include "Dotfield/Robotics/RobotConnection.hpp"
#include "Dotfield/tests/SimulatedInstrument/PositionerUnderNoise.hpp"
#include "Dotfield/tests/Support/Eventually.hpp"
#include "Dotfield/tests/Support/RobotModels.hpp"
#include "Dotfield/tests/Support/SimulatedInstrumentBuilder.hpp"

namespace Dotfield::testing {
namespace {

using Simulators::ReplyFault;
using Simulators::WorldAxis;
using Bytes = std::vector<std::uint8_t>;
using Coordinate = VeltranePatterns::Coordinate;

constexpr WorldAxis worldAxes[] = {WorldAxis::x, WorldAxis::y, WorldAxis::z};
constexpr MotorPosition motors[] = {MotorPosition::xMotor, MotorPosition::yMotor, MotorPosition::zMotor};

// Bytes that look like data of any of the links, then the link's own.
Bytes dataLikeBytes(const PositionerCase& link) {
    Bytes bytes{'-', '.', '/', '+', ' ', '\r', '\n', ':'};
    for (std::uint8_t digit = '0'; digit <= '9'; ++digit) {
        bytes.push_back(digit);
    }
    bytes.insert(bytes.end(), link.frameBytes.begin(), link.frameBytes.end());
    return bytes;
}

class NoiseSource {
  public:
    NoiseSource(std::uint32_t seed, Bytes dataLike) : random_(seed), dataLike_(std::move(dataLike)) {}

    bool chance(double probability) { return std::bernoulli_distribution(probability)(random_); }
    template <typename Distribution> auto draw(Distribution& distribution) { return distribution(random_); }
    std::size_t below(std::size_t bound) {
        return std::uniform_int_distribution<std::size_t>(0, bound - 1)(random_);
    }

    std::uint8_t byte() {
        if (chance(0.6)) {
            return dataLike_[below(dataLike_.size())];
        }
        return static_cast<std::uint8_t>(below(256));
    }

    Bytes bytes() {
        Bytes noise(1 + below(3));
        for (std::uint8_t& b : noise) {
            b = byte();
        }
        return noise;
    }

    // Added bytes in one place or scattered, or changed bytes.
    ReplyFault fault(std::size_t& repliesSpoilt) {
        repliesSpoilt = 1;
        switch (below(4)) {
        case 0:
        case 1:
            return ReplyFault::noise(place(), bytes());
        case 2: {
            const Bytes noise = bytes();
            std::vector<std::size_t> offsets(noise.size());
            for (std::size_t& offset : offsets) {
                offset = place();
            }
            return ReplyFault::scatteredNoise(offsets, noise);
        }
        default:
            // One byte changed, or one in each of two replies in a row (two
            // of the Desktop's bytes of one answer).
            repliesSpoilt = 1 + below(2);
            return changedByte();
        }
    }
    // A byte changed into another value; mostly by its low bits, which turn
    // a digit into another digit (a reading that still reads as a number).
    ReplyFault changedByte() {
        const std::size_t mask = chance(0.6) ? 1 + below(9) : 1 + below(255);
        return ReplyFault::corrupt(below(12), static_cast<std::uint8_t>(mask));
    }

    // Before the reply, at a place inside a short reply, or after it.
    std::size_t place() {
        switch (below(3)) {
        case 0:
            return 0;
        case 1:
            return 1 + below(12);
        default:
            return SIZE_MAX;
        }
    }

  private:
    std::mt19937 random_;
    Bytes dataLike_;
};

struct Phase {
    const char* name;
    // 0: the axes stand.
    double speed;
    int questions;
    // How often a question is one of the position, rather than of a status.
    double positionShare;
};

// The slowest speed (µm/s) every model's controllers take.
constexpr double slowestSpeed = 100.0;

// A seed of its own for each model, from its whole name.
std::uint32_t seedFor(const std::string& model) {
    std::uint32_t hash = 2166136261u;
    for (const char c : model) {
        hash = (hash ^ static_cast<std::uint8_t>(c)) * 16777619u;
    }
    return 0x5EED0091u ^ hash;
}

class PositionerLineNoise : public ::testing::TestWithParam<PositionerCase> {};

// The questions asked, the replies each takes at rest undisturbed, and how
// often each is drawn among the status questions.
enum class Question { position, axesMoving, needsToHome };

struct Asked {
    Question question;
    const char* name;
    double weight;
    std::size_t replies = 0;
};

// Whether an answer differs from the world's state: a position farther from
// what the axes held from before to after the question than they can travel
// in the whole question at the speed they were given, plus one count of the
// controller (at rest: half a count, the reading's rounding); an axis moving
// that stood when the question was asked, or one standing that still moves
// once it is answered.
class Truth {
  public:
    Truth(const PositionerCase& link, PositionerUnderNoise& under, const Coordinate& offset, double speed)
        : link_(link), under_(under), offset_(offset), speed_(speed), start_(under.worldTime()),
          before_(under.worldPosition() + offset), movingBefore_(under.worldMoving()) {}

    void checkPosition(const Coordinate& reading, int question) {
        const Coordinate after = under_.worldPosition() + offset_;
        const double seconds = std::chrono::duration<double>(under_.worldTime() - start_).count();
        for (std::size_t axis = 0; axis < 3; ++axis) {
            const double tolerance =
                speed_ > 0.0 ? speed_ * seconds + link_.step[axis] : 0.51 * link_.step[axis];
            const double low = std::min(component(before_, axis), component(after, axis));
            const double high = std::max(component(before_, axis), component(after, axis));
            const double value = component(reading, axis);
            EXPECT_TRUE(value >= low - tolerance && value <= high + tolerance)
                << "question " << question << ": axis " << axis << " read " << value
                << " while the world held " << low << " to " << high << " (" << tolerance << " of reach)";
        }
    }

    void checkAxesMoving(const VeltranePatterns::AxisFlags& answer, int question) {
        const VeltranePatterns::AxisFlags after = under_.worldMoving();
        const bool answered[] = {answer.x, answer.y, answer.z};
        const bool before[] = {movingBefore_.x, movingBefore_.y, movingBefore_.z};
        const bool still[] = {after.x, after.y, after.z};
        for (std::size_t axis = 0; axis < 3; ++axis) {
            EXPECT_FALSE(answered[axis] && !before[axis])
                << "question " << question << ": axis " << axis << " read moving while it stood";
            EXPECT_FALSE(!answered[axis] && still[axis])
                << "question " << question << ": axis " << axis << " read standing while it moved";
        }
    }

  private:
    const PositionerCase& link_;
    PositionerUnderNoise& under_;
    const Coordinate offset_;
    const double speed_;
    const std::chrono::nanoseconds start_;
    const Coordinate before_;
    const VeltranePatterns::AxisFlags movingBefore_;
};

// Three questions in four are disturbed by noise in one of their replies;
// of the rest, every other one by a lone byte sent between questions, which
// the world's time, moved on by a moment, puts before or inside the next
// question. The world is stepped: its time passes with the bytes on the line
// and the links' waits (WorldLinkClock), never with the machine's.
TEST_P(PositionerLineNoise, NoReadingTheLineCouldHaveMade) {
    const ScopedMainThreadPump mainThread;
    const PositionerCase& link = GetParam();
    PositionerUnderNoise under(link);
    NoiseSource noise(seedFor(link.model), dataLikeBytes(link));

    // The robot's positions against the world's: the same but for where
    // each controller counts from.
    const Coordinate offset = under.read() - under.worldPosition();
    std::vector<Asked> asked{{Question::position, "position", 0.0},
                             {Question::axesMoving, "axes moving", 0.7},
                             {Question::needsToHome, "needs to home", 0.3}};
    const auto ask = [&](Question question) {
        switch (question) {
        case Question::position:
            under.read();
            break;
        case Question::axesMoving:
            under.axesMoving();
            break;
        case Question::needsToHome:
            under.needsToHome();
            break;
        }
    };
    for (Asked& question : asked) {
        const std::size_t before = under.peer().replyCount();
        ask(question.question);
        question.replies = under.peer().replyCount() - before;
        ASSERT_GT(question.replies, 0u) << question.name;
    }
    std::discrete_distribution<std::size_t> drawStatus({asked[1].weight, asked[2].weight});

    // The slowest speed, and the fastest the robot takes (no faster than
    // 300 mm/s, the Desktop's top speed and the preferences' highest).
    const double fastest = std::min(under.robot().speedLimits().maximumVelocity.x, 300000.0);
    const std::vector<Phase> phases{{"at rest", 0.0, 300, 0.5},
                                    {"at the slowest speed", slowestSpeed, 150, 0.6},
                                    {"at the top speed", fastest, 350, 0.7}};
    for (const Phase& phase : phases) {
        SCOPED_TRACE(phase.name);
        std::vector<std::string> refused;
        bool outwards = true;
        const int questions = static_cast<int>(phase.questions * link.questionShare);
        for (int question = 0; question < questions; ++question) {
            if (phase.speed > 0.0 && !under.anyAxisMoves()) {
                under.startMove(phase.speed, outwards);
                outwards = !outwards;
            }
            const Asked& now =
                noise.chance(phase.positionShare) ? asked[0] : asked[1 + noise.draw(drawStatus)];
            SCOPED_TRACE(now.name);
            under.peer().clearFaults();
            if (noise.chance(0.75)) {
                for (std::size_t i = noise.below(now.replies); i > 0; --i) {
                    under.peer().queueReplyFault(ReplyFault::pass());
                }
                std::size_t spoilt = 1;
                under.peer().queueReplyFault(noise.fault(spoilt));
                if (spoilt == 2) {
                    under.peer().queueReplyFault(noise.changedByte());
                }
            } else if (noise.chance(0.5)) {
                // Sent now; the world moves on by up to 3 ms before the
                // question, so that the byte comes before it or inside it.
                under.peer().sendUnprompted({noise.byte()});
                under.clock().advance(std::chrono::microseconds(noise.below(3000)));
            }
            const auto refusal = [&](const std::exception& error) {
                return "question " + std::to_string(question) + " (" + now.name + "): " + error.what();
            };
            Truth truth(link, under, offset, phase.speed);
            try {
                switch (now.question) {
                case Question::position:
                    truth.checkPosition(under.read(), question);
                    break;
                case Question::axesMoving:
                    truth.checkAxesMoving(under.axesMoving(), question);
                    break;
                case Question::needsToHome:
                    EXPECT_FALSE(under.needsToHome()) << "question " << question << ": a homed positioner";
                    break;
                }
            } catch (const RoboticsError& error) {
                // Nothing here is lost, blocked or unhomed: those answers
                // would be readings the line made.
                EXPECT_NE(error.kind(), RoboticsError::Kind::notConnected)
                    << "question " << question << ", disturbed once, took the robot for lost";
                EXPECT_NE(error.kind(), RoboticsError::Kind::hitObstruction) << "question " << question;
                EXPECT_NE(error.kind(), RoboticsError::Kind::needsToHome) << "question " << question;
                refused.push_back(refusal(error));
            } catch (const DotfieldError& error) {
                refused.push_back(refusal(error));
            }
            // A lone byte still to come goes out before the next question, so
            // that no question is disturbed twice; the world moves on too.
            ASSERT_TRUE(Testing::eventually([&] { return !under.peer().hasPendingReplies(); }));
            under.clock().advance(std::chrono::milliseconds(noise.below(20)));
        }
        // A reply the line disturbed is asked again: no question, disturbed
        // once, ends without an answer.
        EXPECT_TRUE(refused.empty()) << ::testing::PrintToString(refused);
    }
}

// The noise of the report that found the garbled positions and the lost
// robots, at rest at (20000, 30000, 20000): each question reads the true
// position or is refused, and is never taken for a lost robot.
TEST(PositionerLineNoiseCases, ReadTheTruePositionOrAreRefused) {
    const ScopedMainThreadPump mainThread;
    struct Case {
        std::string model;
        // Which reply of the question, where in it, and the noise.
        std::size_t reply;
        std::size_t place;
        Bytes noise;
    };
    const std::vector<Case> cases{
        {"IIb", 0, 6, {0x31}},       // X: 81 52 50 41 20 38 [31] 30 30 30 0D
        {"IIb", 0, 5, {0x2D}},       // X: a sign before the count
        {"IIb", 1, 7, {0x0D}},       // Y: a carriage return inside "-12000"
        {"IIa", 0, 6, {0x31}},       // X: a digit inside the count
        {"IIa", 0, 5, {0x0D, 0x0D}}, // X: two carriage returns before it
        {"Proto", 0, 8, {'0'}},      // "1ZC256000" for "1ZC25600"
        {"Proto", 2, 3, {'-'}},      // "3ZC-448000" for "3ZC448000"
        {"Desktop", 0, 0, {'2'}},    // a digit before the first byte of X
        {"Desktop", 9, 0, {'9'}},    // a digit inside Y
        {"Desktop", 13, 0, {'2'}},   // a digit before the first byte of Z
        // A byte behind the reply's end, in the same packet: the read went on
        // waiting for an end that never came, and took the robot for lost.
        {"IIa", 0, SIZE_MAX, {'='}},
        {"IIb", 2, SIZE_MAX, {'5'}},
        {"Proto", 1, SIZE_MAX, {'0'}},
        {"Desktop", 12, SIZE_MAX, {0xB0}},
    };
    for (const PositionerCase& link : positionerCases()) {
        PositionerUnderNoise under(link);
        const Coordinate truth = under.read();
        for (const Case& c : cases) {
            if (c.model != link.model) {
                continue;
            }
            SCOPED_TRACE(c.model + ", reply " + std::to_string(c.reply) + ", place " +
                         std::to_string(c.place));
            for (std::size_t i = 0; i < c.reply; ++i) {
                under.peer().queueReplyFault(ReplyFault::pass());
            }
            under.peer().queueReplyFault(ReplyFault::noise(c.place, c.noise));
            try {
                EXPECT_EQ(under.read(), truth);
            } catch (const RoboticsError& error) {
                EXPECT_NE(error.kind(), RoboticsError::Kind::notConnected);
            }
            under.peer().clearFaults();
            EXPECT_EQ(under.read(), truth);
        }
    }
}

// Statuses the line garbled into well-formed ones, each read once: a moving
// axis read as standing (a wait that ended while it still ran, and the
// dispenser printing early) and a homed positioner read as needing homing.
// Each is answered truly now or refused, never taken for a lost robot, an
// obstruction or a lost home.
TEST(PositionerLineNoiseCases, StatusesAreAnsweredTrulyOrRefused) {
    const ScopedMainThreadPump mainThread;
    struct Case {
        std::string model;
        Question question;
        // The axes run slowly while it is asked.
        bool moving;
        std::size_t reply;
        std::size_t place;
        Bytes noise;
    };
    const std::vector<Case> cases{
        {"IIb", Question::axesMoving, true, 0, 5, {'1'}},         // X: "41" for "4", the moving bit gone
        {"IIa", Question::axesMoving, true, 0, 5, {'0'}},         // X: "10" for "1"
        {"IIb", Question::axesMoving, false, 0, 4, {'2'}},        // X: "20" for "0", moving and an error
        {"Proto", Question::axesMoving, true, 0, 6, {'1', '\r'}}, // "1$: 161" for "1$: 160"
        {"Desktop", Question::axesMoving, true, 2, 0, {0xD0}},    // a last byte "P" before Z's "R"
        {"IIb", Question::needsToHome, false, 0, 5, {'1'}},       // "11" for "1"
        {"IIa", Question::needsToHome, false, 0, 4, {'2'}},       // "21" for "1"
        {"Proto", Question::needsToHome, false, 0, 17, {'1'}},    // "1:is_referenced+11"
        {"Desktop", Question::needsToHome, false, 1, 0, {'U'}},   // a "U" before Y's letter
    };
    for (const PositionerCase& link : positionerCases()) {
        PositionerUnderNoise under(link);
        const Coordinate offset = under.read() - under.worldPosition();
        for (const Case& c : cases) {
            if (c.model != link.model) {
                continue;
            }
            SCOPED_TRACE(c.model + ", reply " + std::to_string(c.reply) + ", place " +
                         std::to_string(c.place));
            if (c.moving) {
                under.startMove(2000.0, true);
            }
            for (std::size_t i = 0; i < c.reply; ++i) {
                under.peer().queueReplyFault(ReplyFault::pass());
            }
            under.peer().queueReplyFault(ReplyFault::noise(c.place, c.noise));
            Truth truth(link, under, offset, c.moving ? 2000.0 : 0.0);
            try {
                if (c.question == Question::axesMoving) {
                    truth.checkAxesMoving(under.axesMoving(), 0);
                } else {
                    EXPECT_FALSE(under.needsToHome());
                }
            } catch (const RoboticsError& error) {
                EXPECT_NE(error.kind(), RoboticsError::Kind::notConnected);
                EXPECT_NE(error.kind(), RoboticsError::Kind::hitObstruction);
                EXPECT_NE(error.kind(), RoboticsError::Kind::needsToHome);
            }
            under.peer().clearFaults();
            ASSERT_TRUE(Testing::eventually([&] { return !under.peer().hasPendingReplies(); }));
            if (c.moving) {
                under.startMove(2000.0, false);
                performOnQueueSync(
                    [&] { under.robot().waitForMovementToFinishOnAxes(true, true, true, false); },
                    under.robot());
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryPositioner, PositionerLineNoise, ::testing::ValuesIn(positionerCases()),
                         [](const ::testing::TestParamInfo<PositionerCase>& instance) {
                             return instance.param.model;
                         });

} // namespace
} // namespace Dotfield::testing
