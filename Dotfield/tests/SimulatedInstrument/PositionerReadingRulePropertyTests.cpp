// The rule for every position the robot believes, on every model, under
// changed bytes on the line:
//
//  - standing (after a move at any speed that ended while the robot asked
//    nothing): a reading is the axes' true position. Every pair of one changed
//    byte in a position reply and one in a status reply, at every offset of
//    every reply of the question, each with a mask drawn from every change
//    of a reply byte into another of its kind (each used on each side, with
//    and without the Desktop's last-byte flag), is answered truly or
//    refused; so are the status questions themselves (which axes move,
//    whether homing is needed) with each byte of a status read changed by
//    each such mask;
//  - moving (at cruise, on a slow ramp, and through a reversal, with the
//    second read late by 5 to 150 ms): a reading lies off the axis's true
//    track by no more than the axis can travel during the question, as its
//    commanded moves bound it (speed, acceleration from each move's start,
//    the speed it had when a reversal was given), plus one count; readings
//    no byte disturbed are always believed.
//
// Seeded: DOTFIELD_READING_RULE_SEED replaces the default seed; every failure
// names the seed to replay it with.

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <numeric>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "Dotfield/Instrument/Errors/DotfieldError.hpp"
#include "Dotfield/Instrument/Errors/RoboticsError.hpp"
#include "Dotfield/Platform/MainQueue.hpp"
#include "Dotfield/tests/SimulatedInstrument/PositionerUnderNoise.hpp"
#include "Dotfield/tests/Support/Eventually.hpp"

namespace Dotfield::testing {
namespace {

using namespace std::chrono_literals;
using Simulators::ReplyFault;
using Coordinate = VeltranePatterns::Coordinate;

constexpr MotorPosition xyMotors[] = {MotorPosition::xMotor, MotorPosition::yMotor};

std::uint32_t runSeed() {
    if (const char* text = std::getenv("DOTFIELD_READING_RULE_SEED")) {
        return static_cast<std::uint32_t>(std::strtoul(text, nullptr, 0));
    }
    return 1u;
}

std::uint32_t ruleSeedFor(const std::string& model) {
    std::uint32_t hash = 2166136261u;
    for (const char c : model) {
        hash = (hash ^ static_cast<std::uint8_t>(c)) * 16777619u;
    }
    return runSeed() ^ hash;
}

// What the rule lets an axis travel: from each move given, its speed is at
// most min(v, s0 + a t), t after the move was given, s0 the bound when it
// was given; zero once the robot has seen it stand.
class AxisAllowance {
  public:
    void given(std::chrono::nanoseconds at, double velocity, double acceleration) {
        const double s0 = speedAt(at);
        moves_.push_back({at, s0, velocity, acceleration});
    }
    void stood(std::chrono::nanoseconds at) { moves_.push_back({at, 0.0, 0.0, 1.0}); }

    // From `from` to `to`.
    double travel(std::chrono::nanoseconds from, std::chrono::nanoseconds to) const {
        double total = 0.0;
        for (std::size_t i = 0; i < moves_.size(); ++i) {
            const Move& move = moves_[i];
            const auto end = i + 1 < moves_.size() ? moves_[i + 1].at : std::chrono::nanoseconds::max();
            const auto begin = std::max(from, move.at);
            const auto finish = std::min(to, end);
            if (finish > begin) {
                total += covered(move, seconds(begin - move.at), seconds(finish - move.at));
            }
        }
        return total;
    }

  private:
    struct Move {
        std::chrono::nanoseconds at;
        double s0, v, a;
    };
    static double seconds(std::chrono::nanoseconds d) { return std::chrono::duration<double>(d).count(); }
    static double covered(const Move& move, double t1, double t2) {
        // The ramp ends where s0 + a t reaches v.
        const double rampEnd = move.v > move.s0 ? (move.v - move.s0) / move.a : 0.0;
        const auto until = [&](double t) {
            const double ramp = std::min(t, rampEnd);
            const double speedAfterRamp = std::min(move.v, move.s0 + move.a * rampEnd);
            return move.s0 * ramp + 0.5 * move.a * ramp * ramp + speedAfterRamp * std::max(t - rampEnd, 0.0);
        };
        return until(t2) - until(t1);
    }
    double speedAt(std::chrono::nanoseconds at) const {
        if (moves_.empty()) {
            return 0.0;
        }
        const Move& move = moves_.back();
        return std::min(move.v, move.s0 + move.a * seconds(at - move.at));
    }

    std::vector<Move> moves_;
};

// A fixture: the model, its replies per question, and the draws.
class ReadingRule {
  public:
    explicit ReadingRule(const PositionerCase& link)
        : link_(link), under_(link), seed_(ruleSeedFor(link.model)), random_(seed_) {
        under_.peer().recordReplies();
        // Where the robot counts from against the world.
        offset_ = under_.read() - under_.worldPosition();
        // Replies of one read of each question, at rest and undisturbed (two
        // agreeing reads each), and how long before each axis's reply of the
        // first read that question began and after that of the second it
        // ended: what the line takes around the replies of two reads.
        under_.peer().takeReplyRecords();
        const auto askedAt = under_.worldTime();
        const std::size_t firstReply = under_.peer().replyCount();
        positionReplies_ = repliesOf([&] { under_.read(); }) / 2;
        const auto answeredAt = under_.worldTime();
        readTime_ = (answeredAt - askedAt) / 2;
        const std::vector<Simulators::ReplyRecord> records = under_.peer().takeReplyRecords();
        for (const Simulators::ReplyRecord& record : records) {
            const std::size_t inRead = (record.reply - firstReply) % positionReplies_;
            if ((record.positions[0] || record.positions[1]) &&
                std::find(movingReplies_.begin(), movingReplies_.end(), inRead) == movingReplies_.end()) {
                movingReplies_.push_back(inRead);
            }
        }
        // A link whose every byte is a reply of its own (the Desktop's) has
        // its digits in other replies than the one a record marks.
        if (movingReplies_.empty() || link.longestReply == 1) {
            movingReplies_.clear();
            movingReplies_.resize(positionReplies_);
            std::iota(movingReplies_.begin(), movingReplies_.end(), std::size_t{0});
        }
        for (std::size_t axis = 0; axis < 3; ++axis) {
            std::vector<std::chrono::nanoseconds> made;
            for (const Simulators::ReplyRecord& record : records) {
                if (record.positions[axis]) {
                    made.push_back(record.madeAt);
                }
            }
            for (const Simulators::ReplyRecord& record : records) {
                if (record.positions[axis]) {
                    place_[axis] = (record.reply - firstReply) % positionReplies_;
                }
            }
            if (made.size() == 2) {
                before_[axis] = made.front() - askedAt;
                after_[axis] = answeredAt - made.back();
            }
        }
        statusReplies_ = repliesOf([&] { under_.axesMoving(); }) / 2;
        homingReplies_ = repliesOf([&] { under_.needsToHome(); }) / 2;
    }

    PositionerUnderNoise& under() { return under_; }
    std::uint32_t seed() const { return seed_; }
    std::string replay() const {
        return link_.model + ": replay with DOTFIELD_READING_RULE_SEED=" + std::to_string(runSeed());
    }

    std::size_t below(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random_); }
    bool chance(double p) { return std::bernoulli_distribution(p)(random_); }
    std::mt19937& random() { return random_; }

    // The faults, by index of the reply they spoil, queued in order.
    void queue(const std::vector<std::pair<std::size_t, ReplyFault>>& faults) {
        under_.peer().clearFaults();
        std::size_t next = 0;
        std::vector<std::pair<std::size_t, ReplyFault>> sorted = faults;
        std::sort(sorted.begin(), sorted.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& [index, fault] : sorted) {
            for (; next < index; ++next) {
                under_.peer().queueReplyFault(ReplyFault::pass());
            }
            under_.peer().queueReplyFault(fault);
            next = index + 1;
        }
    }
    // Whatever the question left behind goes before the next one.
    void settle() {
        under_.peer().clearFaults();
        ASSERT_TRUE(Testing::eventually([&] { return !under_.peer().hasPendingReplies(); }));
    }

    std::size_t positionReplies() const { return positionReplies_; }
    // The replies of one read (by their place in it) that report X or Y (all
    // of them where each byte is a reply).
    const std::vector<std::size_t>& movingReplies() const { return movingReplies_; }
    std::size_t statusReplies() const { return statusReplies_; }
    std::size_t homingReplies() const { return homingReplies_; }
    const PositionerCase& link() const { return link_; }
    const Coordinate& offset() const { return offset_; }
    // The line time of one undisturbed read, and for each axis the time from
    // the start of a read to the making of that axis's reply in it, and from
    // the making of that reply to the end of the read.
    std::chrono::nanoseconds readTime() const { return readTime_; }
    std::chrono::nanoseconds beforeReply(std::size_t axis) const { return before_[axis]; }
    // The place of the axis's reply among the replies of one read.
    std::size_t placeInRead(std::size_t axis) const { return place_[axis]; }
    std::chrono::nanoseconds afterReply(std::size_t axis) const { return after_[axis]; }

  private:
    template <typename Ask> std::size_t repliesOf(Ask ask) {
        const std::size_t before = under_.peer().replyCount();
        ask();
        return under_.peer().replyCount() - before;
    }

    const PositionerCase& link_;
    PositionerUnderNoise under_;
    const std::uint32_t seed_;
    std::mt19937 random_;
    Coordinate offset_;
    std::size_t positionReplies_ = 0;
    std::vector<std::size_t> movingReplies_;
    std::size_t statusReplies_ = 0;
    std::size_t homingReplies_ = 0;
    std::chrono::nanoseconds readTime_{0};
    std::array<std::chrono::nanoseconds, 3> before_{};
    std::array<std::chrono::nanoseconds, 3> after_{};
    std::array<std::size_t, 3> place_{};
};

// The values from `first` to `last` in an order drawn anew each time all
// have been taken: every one comes once in each run through them.
class Cycle {
  public:
    Cycle(std::size_t first, std::size_t last, std::mt19937& random)
        : values_(last - first + 1), random_(random) {
        std::iota(values_.begin(), values_.end(), first);
        next_ = values_.size();
    }
    Cycle(std::vector<std::size_t> values, std::mt19937& random)
        : values_(std::move(values)), random_(random), next_(values_.size()) {}
    std::size_t size() const { return values_.size(); }
    std::size_t next() {
        if (next_ == values_.size()) {
            std::shuffle(values_.begin(), values_.end(), random_);
            next_ = 0;
        }
        return values_[next_++];
    }

  private:
    std::vector<std::size_t> values_;
    std::mt19937& random_;
    std::size_t next_;
};

// Every change of one byte of a reply into another byte of the same kind
// (of a position: digits, signs, decimal points, separators, spaces, line
// ends; of a status: digits, status letters, separators, line ends), as the
// mask that makes it, also with the Desktop's last-byte flag changed: the
// changes a strict reading cannot refuse by the byte alone.
std::vector<std::size_t> masksWithin(std::string_view alphabet) {
    std::vector<std::size_t> masks;
    for (const char a : alphabet) {
        for (const char b : alphabet) {
            const auto mask = static_cast<std::size_t>(static_cast<std::uint8_t>(a ^ b));
            for (const std::size_t changed : {mask, mask | 0x80u}) {
                if (changed != 0 && std::find(masks.begin(), masks.end(), changed) == masks.end()) {
                    masks.push_back(changed);
                }
            }
        }
    }
    return masks;
}
const std::string_view positionBytes = "0123456789-+./: \r\n";
const std::string_view statusBytes = "0123456789PRUIE$: \r";

// A refusal must not be taken for a lost robot, an obstruction or a lost home.
void expectRefusedAsGarbled(const RoboticsError& error, const std::string& where) {
    EXPECT_NE(error.kind(), RoboticsError::Kind::notConnected) << where;
    EXPECT_NE(error.kind(), RoboticsError::Kind::hitObstruction) << where;
    EXPECT_NE(error.kind(), RoboticsError::Kind::needsToHome) << where;
}

class PositionerReadingRule : public ::testing::TestWithParam<PositionerCase> {};

// A reading the robot believed of a moving axis is, to a count, what one of
// the question's replies reported, or lies off what one reported by no more
// than the axis can travel over the span of that read and the next (from the
// start of the one to the end of the other, as the line timed them when
// undisturbed, and half a read's time more on each side for the lengths of the
// replies and for the rule's own account of ramps and reversals, which may
// run a little ahead of this test's; and to the other replies of each read,
// should one of them have come later): where the axis truly was when each
// reply was made, as the peer recorded it. A rule that takes the reach from
// 60 ms before the first read believes readings beyond that. (Rounded
// readings: one count and a half.)
void expectWithinAReadSpan(const ReadingRule& rule, std::size_t axis, double value,
                           const std::vector<Simulators::ReplyRecord>& records,
                           const AxisAllowance* allowance, const std::string& what) {
    const double step = rule.link().step[axis];
    const auto slack = rule.readTime() / 2;
    struct Reported {
        std::chrono::nanoseconds madeAt;
        double truth;
        // The first and the last reply of its read made.
        std::chrono::nanoseconds readFirst, readLast;
    };
    std::vector<Reported> reported;
    const std::size_t p = rule.positionReplies();
    for (const Simulators::ReplyRecord& record : records) {
        if (record.positions[axis]) {
            Reported r{record.madeAt, *record.positions[axis] + component(rule.offset(), axis), record.madeAt,
                       record.madeAt};
            const std::size_t first = record.reply - std::min(record.reply, rule.placeInRead(axis));
            for (const Simulators::ReplyRecord& other : records) {
                if (other.reply >= first && other.reply < first + p) {
                    r.readFirst = std::min(r.readFirst, other.madeAt);
                    r.readLast = std::max(r.readLast, other.madeAt);
                }
            }
            reported.push_back(r);
        }
    }
    std::string seen;
    for (std::size_t i = 0; i < reported.size(); ++i) {
        const auto& [madeAt, truth, readFirst, readLast] = reported[i];
        if (std::fabs(value - truth) <= 0.51 * step) {
            return;
        }
        double travel = 0.0;
        if (allowance != nullptr && i + 1 < reported.size()) {
            const auto from = std::min(madeAt - rule.beforeReply(axis), readFirst) - slack;
            const auto to =
                std::max(reported[i + 1].madeAt + rule.afterReply(axis), reported[i + 1].readLast) + slack;
            travel = allowance->travel(from, to);
            if (travel > 0.0 && std::fabs(value - truth) <= travel + 1.5 * step) {
                return;
            }
        }
        seen += " " + std::to_string(truth) + " (+-" + std::to_string(travel) + ") at " +
                std::to_string(std::chrono::duration<double>(madeAt).count()) + " s;";
    }
    ADD_FAILURE() << what << ": axis " << axis << " read " << value << "; the replies reported" << seen;
}

TEST_P(PositionerReadingRule, StandingAxesReadExactlyWhateverPairOfBytesChanged) {
    const ScopedMainThreadPump mainThread;
    ReadingRule rule(GetParam());
    SCOPED_TRACE(rule.replay());
    PositionerUnderNoise& under = rule.under();
    const PositionerCase& link = rule.link();

    // Standing after a move of X and Y at a speed drawn from the slowest to
    // the fastest, that ended with the world's time while the robot asked
    // nothing: it has not seen the axes stand, as after an abort.
    const double fastest = std::min(under.robot().speedLimits().maximumVelocity.x, 300000.0);
    bool outwards = true;
    const auto standAfterAMove = [&] {
        // Half of them at the top speed, the rest at any speed down to the
        // slowest; each at most some 2 s long, 1 to 60 mm.
        const double speed =
            rule.chance(0.5)
                ? fastest
                : 100.0 * std::pow(fastest / 100.0, static_cast<double>(rule.below(1001)) / 1000.0);
        const double length =
            std::clamp(speed * 2.0, 1000.0, 20000.0 + static_cast<double>(rule.below(40000)));
        const double step = outwards ? length : -length;
        outwards = !outwards;
        const Coordinate here = under.worldPosition() + rule.offset();
        under.startMoveTo({here.x + step, here.y + step, here.z}, speed, std::nullopt, false);
        while (under.anyAxisMoves()) {
            under.clock().advance(1s);
        }
        return under.worldPosition() + rule.offset();
    };
    Coordinate truth = standAfterAMove();

    const std::size_t p = rule.positionReplies();
    const std::size_t s = rule.statusReplies();
    const std::size_t h = rule.homingReplies();
    const std::size_t bytes = link.longestReply;
    ASSERT_GT(p * s * h, 0u);
    // Every offset of every reply of the question's two reads, and of its
    // two status reads; every mask on each side.
    Cycle positionSlots(0, 2 * p * bytes - 1, rule.random());
    Cycle statusSlots(0, 2 * s * bytes - 1, rule.random());
    Cycle positionMasks(masksWithin(positionBytes), rule.random());
    Cycle statusMasks(masksWithin(statusBytes), rule.random());

    const auto askPosition = [&](std::size_t positionSlot, std::size_t positionChange, std::size_t statusSlot,
                                 std::size_t statusChange) {
        truth = standAfterAMove();
        const auto positionMask = static_cast<std::uint8_t>(positionChange);
        const auto statusMask = static_cast<std::uint8_t>(statusChange);
        const std::string pair = "position reply " + std::to_string(positionSlot / bytes) + " byte " +
                                 std::to_string(positionSlot % bytes) + " ^" + std::to_string(positionMask) +
                                 ", status reply " + std::to_string(statusSlot / bytes) + " byte " +
                                 std::to_string(statusSlot % bytes) + " ^" + std::to_string(statusMask);
        // The status replies follow the two position reads.
        rule.queue({{positionSlot / bytes, ReplyFault::corrupt(positionSlot % bytes, positionMask)},
                    {2 * p + statusSlot / bytes, ReplyFault::corrupt(statusSlot % bytes, statusMask)}});
        try {
            const Coordinate reading = under.read();
            for (std::size_t axis = 0; axis < 3; ++axis) {
                EXPECT_LE(std::fabs(component(reading, axis) - component(truth, axis)),
                          0.51 * link.step[axis])
                    << pair << ": axis " << axis << " read " << component(reading, axis) << " standing at "
                    << component(truth, axis);
            }
        } catch (const RoboticsError& error) {
            expectRefusedAsGarbled(error, pair);
        } catch (const DotfieldError&) {
        }
        rule.settle();
    };
    const auto askStatuses = [&](std::size_t statusSlot, std::size_t statusChange) {
        const auto mask = static_cast<std::uint8_t>(statusChange);
        const std::string changed = "status reply " + std::to_string(statusSlot / bytes) + " byte " +
                                    std::to_string(statusSlot % bytes) + " ^" + std::to_string(mask);
        rule.queue({{statusSlot / bytes, ReplyFault::corrupt(statusSlot % bytes, mask)}});
        try {
            const VeltranePatterns::AxisFlags moving = under.axesMoving();
            EXPECT_FALSE(moving.x || moving.y || moving.z)
                << changed << ": an axis read moving while all stood";
        } catch (const RoboticsError& error) {
            expectRefusedAsGarbled(error, changed);
        } catch (const DotfieldError&) {
        }
        rule.settle();
        // The homing question's own replies, at the same place where it has one.
        const std::size_t reply = statusSlot / bytes % (2 * h);
        rule.queue({{reply, ReplyFault::corrupt(statusSlot % bytes, mask)}});
        try {
            EXPECT_FALSE(under.needsToHome()) << changed << ": a homed positioner read as needing homing";
        } catch (const RoboticsError& error) {
            expectRefusedAsGarbled(error, changed);
        } catch (const DotfieldError&) {
        }
        rule.settle();
    };

    // Pairs of a position slot and a status slot, each drawn in turn from
    // its cycle, until every slot and every mask came on each side (and at
    // least 400 pairs).
    const std::size_t pairs = std::max({positionSlots.size(), statusSlots.size(), positionMasks.size(),
                                        statusMasks.size(), std::size_t{400}});
    for (std::size_t i = 0; i < pairs && !HasFatalFailure(); ++i) {
        askPosition(positionSlots.next(), positionMasks.next(), statusSlots.next(), statusMasks.next());
    }
    // Every change of the first status read (each offset, each mask), with
    // a digit of the second position read changed into another digit: the
    // pairs in which a status read as "moving" would lend a standing axis a
    // reach, and the changed reading be believed. Drawn from when there are
    // more than 600.
    std::vector<std::pair<std::size_t, std::size_t>> statusChanges;
    for (std::size_t slot = 0; slot < s * bytes; ++slot) {
        for (const std::size_t mask : masksWithin(statusBytes)) {
            statusChanges.emplace_back(slot, mask);
        }
    }
    std::shuffle(statusChanges.begin(), statusChanges.end(), rule.random());
    statusChanges.resize(std::min<std::size_t>(statusChanges.size(), 600));
    std::vector<std::size_t> digitChanges = masksWithin("0123456789");
    digitChanges.erase(std::remove_if(digitChanges.begin(), digitChanges.end(),
                                      [](std::size_t mask) { return mask >= 0x80; }),
                       digitChanges.end());
    for (const auto& [slot, mask] : statusChanges) {
        if (HasFatalFailure()) {
            break;
        }
        askPosition(p * bytes + rule.below(p * bytes), digitChanges[rule.below(digitChanges.size())], slot,
                    mask);
    }
    // The status questions alone: every offset of the first status read
    // with every mask.
    for (std::size_t slot = 0; slot < s * bytes && !HasFatalFailure(); ++slot) {
        for (const std::size_t mask : masksWithin(statusBytes)) {
            askStatuses(slot, mask);
        }
    }
    // And the honest reading afterwards is the truth.
    EXPECT_EQ(under.read(), standAfterAMove());
}

// How a moving phase drives the axes.
struct MovingPhase {
    const char* name;
    bool slowRamp;
    bool reversal;
    int questions;
};

TEST_P(PositionerReadingRule, MovingAxesReadWithinWhatTheirMovesLetThemTravel) {
    const ScopedMainThreadPump mainThread;
    ReadingRule rule(GetParam());
    SCOPED_TRACE(rule.replay());
    PositionerUnderNoise& under = rule.under();
    const PositionerCase& link = rule.link();
    Robot& robot = under.robot();
    const std::size_t p = rule.positionReplies();
    const std::size_t s = rule.statusReplies();

    const double fastest = std::min(robot.speedLimits().maximumVelocity.x, 300000.0);
    const std::vector<std::size_t> positionChanges = masksWithin(positionBytes);
    std::vector<std::size_t> digitChanges = masksWithin("0123456789");
    std::erase_if(digitChanges, [](std::size_t mask) { return mask >= 0x80; });
    // The SmartMotors' readings are weighed against the span of the two reads
    // the rule compared (expectWithinAReadSpan). The Proto's and the
    // Desktop's reads at times last seconds of the link's time beyond the
    // replies this test sees made (a wait for a reply that comes late), and
    // the rule, which cannot tell when inside a read its reading was made,
    // rightly lets the axes run over the whole of it: their believed readings
    // are weighed, more loosely, against where the axes ran during the whole
    // question.
    const bool spanOfTwoReads = link.model == "IIa" || link.model == "IIb";
    const std::vector<MovingPhase> phases{{"at cruise", false, false, 160},
                                          {"on a slow ramp", true, false, 140},
                                          {"through reversals", false, true, 160}};
    for (const MovingPhase& phase : phases) {
        SCOPED_TRACE(phase.name);
        std::array<AxisAllowance, 3> allowance;
        const double requested = phase.slowRamp ? link.slowAcceleration : link.steepAcceleration;
        const double velocity = robot.attainedVelocity(fastest, MotorPosition::xMotor);
        // What the controllers take of it (the Proto's ramps are coarse).
        const auto acceleration = [&](MotorPosition motor) {
            return robot.attainedAcceleration(requested, motor);
        };
        bool outwards = true;
        bool reversed = false;
        int disturbed = 0;
        int refused = 0;
        const auto start = [&] {
            const Coordinate target =
                outwards ? Coordinate{160000.0, 170000.0, 20000.0} : Coordinate{20000.0, 30000.0, 20000.0};
            const auto at = under.worldTime();
            for (std::size_t axis = 0; axis < 2; ++axis) {
                allowance[axis].given(at, velocity * (1.0 + 1e-9),
                                      acceleration(xyMotors[axis]) * (1.0 + 1e-9));
            }
            under.startMoveTo(target, fastest, requested, false);
            outwards = !outwards;
        };
        const int questions = static_cast<int>(phase.questions * link.questionShare);
        // The phase starts with the axes standing, as the robot has seen.
        while (under.anyAxisMoves()) {
            under.clock().advance(100ms);
        }
        under.waitUntilStanding();
        for (AxisAllowance& axis : allowance) {
            axis.stood(under.worldTime());
        }
        for (int question = 0; question < questions && !HasFatalFailure(); ++question) {
            if (!under.anyAxisMoves()) {
                // The robot sees the axes stand before the next move.
                under.waitUntilStanding();
                const auto at = under.worldTime();
                for (AxisAllowance& axis : allowance) {
                    axis.stood(at);
                }
                reversed = false;
                start();
            } else if (phase.reversal && !reversed && rule.chance(0.25)) {
                // Back the other way while running.
                reversed = true;
                start();
            }
            std::vector<std::pair<std::size_t, ReplyFault>> faults;
            std::string what = "question " + std::to_string(question);
            const bool noisy = rule.chance(0.75);
            if (noisy) {
                // Most of them a digit of X's or Y's reply in the second read
                // changed into another digit: a reading the rule weighs
                // against the first by the reach over the two reads, which a
                // reach over a longer span would let through (a changed first
                // reading is only ever weighed, never taken). The rest anywhere
                // in either read, mostly a byte changed into another of a
                // position's kind (a reading that still reads as one), else
                // into any other.
                const std::vector<std::size_t>& moving = rule.movingReplies();
                const bool secondDigit = rule.chance(0.6);
                const std::size_t reply =
                    secondDigit ? p + moving[rule.below(moving.size())] : rule.below(2 * p);
                const std::size_t byte = rule.below(link.longestReply);
                const auto mask = static_cast<std::uint8_t>(
                    secondDigit         ? digitChanges[rule.below(digitChanges.size())]
                    : rule.chance(0.75) ? positionChanges[rule.below(positionChanges.size())]
                                        : 1 + rule.below(255));
                faults.push_back({reply, ReplyFault::corrupt(byte, mask)});
                what += ": position reply " + std::to_string(reply) + " byte " + std::to_string(byte) + " ^" +
                        std::to_string(mask);
                if (rule.chance(0.3)) {
                    const std::size_t status = rule.below(2 * s);
                    const auto statusMask = static_cast<std::uint8_t>(1 + rule.below(255));
                    faults.push_back(
                        {2 * p + status, ReplyFault::corrupt(rule.below(link.longestReply), statusMask)});
                    what += ", status reply " + std::to_string(status) + " ^" + std::to_string(statusMask);
                }
            }
            if (rule.chance(0.6)) {
                // The second read late: one of its replies held back.
                const std::size_t reply = p + rule.below(p);
                const auto late = std::chrono::milliseconds(5 + rule.below(146));
                if (std::none_of(faults.begin(), faults.end(),
                                 [&](const auto& f) { return f.first == reply; })) {
                    faults.push_back({reply, ReplyFault::delayBy(late)});
                    what += ", reply " + std::to_string(reply) + " late by " + std::to_string(late.count()) +
                            " ms";
                }
            }
            rule.queue(faults);
            under.peer().takeReplyRecords();
            const auto askedAt = under.worldTime();
            const Coordinate before = under.worldPosition() + rule.offset();
            try {
                const Coordinate reading = under.read();
                const auto answeredAt = under.worldTime();
                const Coordinate after = under.worldPosition() + rule.offset();
                const std::vector<Simulators::ReplyRecord> records = under.peer().takeReplyRecords();
                for (std::size_t axis = 0; axis < 3; ++axis) {
                    if (spanOfTwoReads) {
                        expectWithinAReadSpan(rule, axis, component(reading, axis), records,
                                              axis < 2 ? &allowance[axis] : nullptr, what);
                        continue;
                    }
                    const double low = std::min(component(before, axis), component(after, axis));
                    const double high = std::max(component(before, axis), component(after, axis));
                    const double travel = axis < 2 ? allowance[axis].travel(askedAt, answeredAt) : 0.0;
                    ASSERT_FALSE(std::isnan(travel));
                    const double tolerance = travel > 0.0 ? travel + link.step[axis] : 0.51 * link.step[axis];
                    const double value = component(reading, axis);
                    EXPECT_TRUE(value >= low - tolerance && value <= high + tolerance)
                        << what << ": axis " << axis << " read " << value << " while it ran from " << low
                        << " to " << high << " in "
                        << std::chrono::duration<double>(answeredAt - askedAt).count()
                        << " s; the rule allows " << tolerance;
                }
            } catch (const RoboticsError& error) {
                expectRefusedAsGarbled(error, what);
                EXPECT_TRUE(noisy) << what << ": honest readings refused";
                ++refused;
            } catch (const DotfieldError&) {
                EXPECT_TRUE(noisy) << what << ": honest readings refused";
                ++refused;
            }
            disturbed += noisy ? 1 : 0;
            rule.settle();
            under.clock().advance(std::chrono::milliseconds(rule.below(20)));
        }
        // A disturbed question is mostly answered all the same.
        EXPECT_LE(refused, disturbed / 4) << refused << " of " << disturbed << " disturbed questions refused";
    }
}

// A halt of X, on every model, with bytes of its replies changed: one byte of
// any reply the halt and the read after it take, by every change of a status
// or position byte into another of its kind, or into any byte; or the same
// byte of two status replies in a row, each changed in its own way (the
// Desktop's "R" read as "P" in one status and as "U" in the next). When the
// halt ends without an error, X runs no more (unless the two changes were
// alike: what no check can reveal), and the position read then is where the
// axes stand. (The Desktop's controller cannot be stopped: its halt waits for
// the axes to stand, which garbled statuses must not cut short.)
TEST_P(PositionerReadingRule, AHaltEndsWithTheAxesStandingWhateverBytesChanged) {
    const ScopedMainThreadPump mainThread;
    ReadingRule rule(GetParam());
    SCOPED_TRACE(rule.replay());
    PositionerUnderNoise& under = rule.under();
    const PositionerCase& link = rule.link();
    Robot& robot = under.robot();
    const std::size_t s = rule.statusReplies();
    const std::size_t bytes = link.longestReply;

    std::vector<std::size_t> masks = masksWithin(statusBytes);
    for (const std::size_t mask : masksWithin(positionBytes)) {
        if (std::find(masks.begin(), masks.end(), mask) == masks.end()) {
            masks.push_back(mask);
        }
    }
    // The replies of a halt and the first read after it.
    const std::size_t replies = 2 * rule.positionReplies() + 4 * s + 4;
    Cycle slots(0, replies * bytes - 1, rule.random());
    Cycle changes(masks, rule.random());
    Cycle statusChanges(masksWithin(statusBytes), rule.random());
    const int halts = static_cast<int>(std::max<std::size_t>(slots.size(), 240) * link.questionShare);
    bool outwards = true;
    for (int halt = 0; halt < halts && !HasFatalFailure(); ++halt) {
        const Coordinate here = under.worldPosition() + rule.offset();
        under.startMoveTo({here.x + (outwards ? 4000.0 : -4000.0), here.y, here.z}, 10000.0, std::nullopt,
                          false);
        outwards = !outwards;
        under.clock().advance(std::chrono::milliseconds(50 + rule.below(200)));
        std::string what = "halt " + std::to_string(halt) + ": ";
        bool alike = false;
        if (rule.chance(0.5)) {
            const std::size_t slot = slots.next();
            const auto mask =
                static_cast<std::uint8_t>(rule.chance(0.8) ? changes.next() : 1 + rule.below(255));
            what += "reply " + std::to_string(slot / bytes) + " byte " + std::to_string(slot % bytes) + " ^" +
                    std::to_string(mask);
            rule.queue({{slot / bytes, ReplyFault::corrupt(slot % bytes, mask)}});
        } else {
            const std::size_t slot = rule.below(2 * s * bytes);
            const auto first = static_cast<std::uint8_t>(statusChanges.next());
            const auto second = static_cast<std::uint8_t>(rule.chance(0.2) ? first : statusChanges.next());
            alike = first == second;
            what += "replies " + std::to_string(slot / bytes) + " and " + std::to_string(slot / bytes + s) +
                    " byte " + std::to_string(slot % bytes) + " ^" + std::to_string(first) + ", ^" +
                    std::to_string(second);
            rule.queue({{slot / bytes, ReplyFault::corrupt(slot % bytes, first)},
                        {slot / bytes + s, ReplyFault::corrupt(slot % bytes, second)}});
        }
        bool halted = false;
        try {
            performOnQueueSync([&] { robot.haltMovement(); }, robot);
            halted = true;
        } catch (const RoboticsError& error) {
            expectRefusedAsGarbled(error, what);
        } catch (const DotfieldError&) {
        }
        if (halted && !alike) {
            EXPECT_FALSE(under.anyAxisMoves()) << what << ": the halt ended with an axis running";
        }
        rule.settle();
        // Whatever the halt left running comes to rest; the robot reads it.
        while (under.anyAxisMoves()) {
            under.clock().advance(100ms);
        }
        under.waitUntilStanding();
        const Coordinate truth = under.worldPosition() + rule.offset();
        const Coordinate reading = under.read();
        for (std::size_t axis = 0; axis < 3; ++axis) {
            EXPECT_LE(std::fabs(component(reading, axis) - component(truth, axis)), 0.51 * link.step[axis])
                << what << ": axis " << axis << " read " << component(reading, axis) << " standing at "
                << component(truth, axis);
        }
    }
}

// A homing, on every model, with one byte of one of its replies changed (its
// status polls and the reads of the position at its end, by a change of a
// status or position byte into another of its kind, or into any byte): it
// ends with the axes standing where the homing put them and answers that
// position, or is refused as garbled; never believes a wrong one.
TEST_P(PositionerReadingRule, AHomingEndsWhereTheAxesStandWhateverByteChanged) {
    const ScopedMainThreadPump mainThread;
    ReadingRule rule(GetParam());
    SCOPED_TRACE(rule.replay());
    PositionerUnderNoise& under = rule.under();
    const PositionerCase& link = rule.link();
    Robot& robot = under.robot();
    const std::size_t bytes = link.longestReply;

    std::vector<std::size_t> masks = masksWithin(statusBytes);
    for (const std::size_t mask : masksWithin(positionBytes)) {
        if (std::find(masks.begin(), masks.end(), mask) == masks.end()) {
            masks.push_back(mask);
        }
    }
    Cycle changes(masks, rule.random());
    const int homings = std::max(4, static_cast<int>(16 * link.questionShare));
    for (int homing = 0; homing < homings && !HasFatalFailure(); ++homing) {
        // Away from home first, as the robot has seen.
        const Coordinate here = under.worldPosition() + rule.offset();
        under.startMoveTo({here.x + 3000.0, here.y + 3000.0, here.z}, 20000.0, std::nullopt, false);
        while (under.anyAxisMoves()) {
            under.clock().advance(100ms);
        }
        under.waitUntilStanding();
        // Anywhere among the homing's first replies.
        const std::size_t slot = rule.below(40 * bytes);
        const auto mask = static_cast<std::uint8_t>(rule.chance(0.8) ? changes.next() : 1 + rule.below(255));
        const std::string what = "homing " + std::to_string(homing) + ": reply " +
                                 std::to_string(slot / bytes) + " byte " + std::to_string(slot % bytes) +
                                 " ^" + std::to_string(mask);
        rule.queue({{slot / bytes, ReplyFault::corrupt(slot % bytes, mask)}});
        std::optional<Coordinate> answered;
        try {
            answered = performOnQueueSync([&] { return robot.home(); }, robot);
        } catch (const RoboticsError& error) {
            expectRefusedAsGarbled(error, what);
        } catch (const DotfieldError&) {
        }
        rule.settle();
        while (under.anyAxisMoves()) {
            under.clock().advance(100ms);
        }
        if (answered) {
            // An undisturbed read of the standing axes (in the frame the
            // homing left) is the truth.
            const Coordinate reading = under.read();
            for (std::size_t axis = 0; axis < 3; ++axis) {
                EXPECT_LE(std::fabs(component(*answered, axis) - component(reading, axis)),
                          0.51 * link.step[axis])
                    << what << ": the homing answered " << component(*answered, axis) << " on axis " << axis;
            }
        }
    }
}

// The Desktop's halt, X halted on a 40 mm move at 10 mm/s, with the X letter
// of its status replies changed: "R" read as "P" in one status and as "U"
// or "E" in the next, one garbled status alone, and "R" read as "U" or "I"
// in two replies alike (which the readings, too, take for an axis that may
// run). The halt ends only once X stands, where the readings then find it.
TEST(DesktopHalt, GarbledStatusesNeverEndItWhileAnAxisRuns) {
    const ScopedMainThreadPump mainThread;
    const auto desktop = std::find_if(positionerCases().begin(), positionerCases().end(),
                                      [](const PositionerCase& c) { return c.model == "Desktop"; });
    ASSERT_NE(desktop, positionerCases().end());
    constexpr auto toP = static_cast<std::uint8_t>('R' ^ 'P');
    constexpr auto toU = static_cast<std::uint8_t>('R' ^ 'U');
    constexpr auto toE = static_cast<std::uint8_t>('R' ^ 'E');
    constexpr auto toI = static_cast<std::uint8_t>('R' ^ 'I');
    struct Case {
        const char* name;
        // Each status reply is three letters; the first is X's.
        std::vector<std::pair<std::size_t, std::uint8_t>> changes;
    };
    const std::vector<Case> cases{
        {"P then U", {{0, toP}, {3, toU}}},        {"P then E", {{0, toP}, {3, toE}}},
        {"E then P, later", {{6, toE}, {9, toP}}}, {"one P alone", {{0, toP}}},
        {"U twice alike", {{0, toU}, {3, toU}}},   {"I twice alike", {{0, toI}, {3, toI}}}};
    PositionerUnderNoise under(*desktop);
    const Coordinate offset = under.read() - under.worldPosition();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Coordinate start = under.worldPosition() + offset;
        under.startMoveTo({start.x + 40000.0, start.y, start.z}, 10000.0, std::nullopt, false);
        under.clock().advance(300ms);
        ASSERT_TRUE(under.anyAxisMoves());
        under.peer().clearFaults();
        std::size_t next = 0;
        for (const auto& [reply, mask] : c.changes) {
            for (; next < reply; ++next) {
                under.peer().queueReplyFault(ReplyFault::pass());
            }
            under.peer().queueReplyFault(ReplyFault::corrupt(0, mask));
            next = reply + 1;
        }
        performOnQueueSync([&] { under.robot().haltMovement(); }, under.robot());
        EXPECT_FALSE(under.anyAxisMoves()) << "the halt ended with X at " << under.worldPosition().x;
        under.peer().clearFaults();
        EXPECT_EQ(under.read(), under.worldPosition() + offset);
        EXPECT_NEAR(under.worldPosition().x + offset.x, start.x + 40000.0, 1.0);
        under.startMoveTo(start, 100000.0, std::nullopt, false);
        while (under.anyAxisMoves()) {
            under.clock().advance(100ms);
        }
        under.waitUntilStanding();
    }
}

INSTANTIATE_TEST_SUITE_P(EveryPositioner, PositionerReadingRule, ::testing::ValuesIn(positionerCases()),
                         [](const ::testing::TestParamInfo<PositionerCase>& instance) {
                             return instance.param.model;
                         });

} // namespace
} // namespace Dotfield::testing
