// Two readings of a moving axis that differ: believed only within what the
// axis travels at its speed from the start of the first read to the end of
// the second on the link's clock, plus one count. The reads take time on a
// manual clock that stands for the link's; the cases are readings that a
// line garbled while an axis ran at 300 mm/s, and true ones at its edge.

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "Dotfield/Instrument/Errors/CommunicationsError.hpp"
#include "Dotfield/Robotics/ConfirmedPosition.hpp"

namespace Dotfield::testing {
namespace {

using namespace std::chrono_literals;
using VeltranePatterns::AxisFlags;
using VeltranePatterns::Coordinate;

// Every axis runs at the speed (µm/s) throughout.
Coordinate travelAtSpeed(double speed, Clock::TimePoint from, Clock::TimePoint to) {
    const double travel = speed * std::chrono::duration<double>(to - from).count();
    return {travel, travel, travel};
}

// Reads X from the readings in turn (Y and Z stand at 0), each read taking
// `each` on the link's clock; `next` counts the reads.
std::function<Coordinate()> xReadings(ManualClock& link, const std::vector<double>& readings,
                                      std::chrono::milliseconds each, std::size_t& next) {
    return [&link, &readings, each, &next] {
        link.advance(each);
        return Coordinate{readings.at(next++), 0.0, 0.0};
    };
}

struct Case {
    const char* what;
    // X readings in turn (µm); Y and Z stand at 0.
    std::vector<double> readings;
    // How long each read takes on the link's clock.
    std::chrono::milliseconds readTime;
    double speed;    // µm/s
    double oneCount; // µm
    // The reading believed, or none (the reads gave up).
    std::optional<double> believed;
};

TEST(ConfirmedPosition, ReadingsOfAMovingAxisAgreeOnlyWithinItsTravelBetweenThem) {
    const Case cases[] = {
        // A changed digit on the Desktop: 73.6 mm, then 11.760 mm while X ran
        // down at 300 mm/s; two reads of 50 ms let it travel 30 mm. Refused,
        // as is the next reading against it; the one after that agrees with
        // the one before on the axis's track.
        {"a changed digit", {73600.0, 11760.0, 43600.0, 28600.0}, 50ms, 300000.0, 1.0, 28600.0},
        // Two reads of 20 ms at 300 mm/s: 12 mm and one count is the most.
        {"just within", {50000.0, 62001.0}, 20ms, 300000.0, 1.0, 62001.0},
        {"just beyond", {50000.0, 62002.0, 50000.0, 62002.0, 50000.0}, 20ms, 300000.0, 1.0, std::nullopt},
        // At the slowest speed a reading may move by little more than a count.
        {"slow, one count", {20000.0, 20005.1}, 10ms, 100.0, 5.0, 20005.1},
        {"slow, three counts", {20000.0, 20015.0, 20030.0, 20045.0, 20060.0}, 10ms, 100.0, 5.0, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ManualClock link;
        std::size_t next = 0;
        const PositionReadChecks checks{
            .read = xReadings(link, c.readings, c.readTime, next),
            .axesMoving =
                [] {
                    return AxisFlags{true, false, false};
                },
            .reach = [&](Clock::TimePoint from,
                         Clock::TimePoint to) { return travelAtSpeed(c.speed, from, to); },
            .oneCount = {c.oneCount, c.oneCount, c.oneCount},
            .plausible = [](const Coordinate&) { return true; },
            .statusAgreed = {}};
        if (c.believed) {
            EXPECT_EQ(confirmedPosition(checks, link).x, *c.believed);
        } else {
            EXPECT_THROW(confirmedPosition(checks, link), CommunicationsError);
        }
    }
}

// The span is the reads' own: a status asked between them, however long it
// takes, adds nothing to it.
TEST(ConfirmedPosition, TheStatusAskedAfterTheSecondReadIsNotPartOfTheSpan) {
    ManualClock link;
    std::vector<double> readings{50000.0, 62002.0, 62002.0};
    std::size_t next = 0;
    const PositionReadChecks checks{
        .read =
            [&] {
                link.advance(20ms);
                return Coordinate{readings.at(next++), 0.0, 0.0};
            },
        .axesMoving =
            [&] {
                link.advance(500ms);
                return AxisFlags{true, false, false};
            },
        .reach = [](Clock::TimePoint from, Clock::TimePoint to) { return travelAtSpeed(300000.0, from, to); },
        .oneCount = {1.0, 1.0, 1.0},
        .plausible = [](const Coordinate&) { return true; },
        .statusAgreed = {}};
    // 12,002 µm in 40 ms of reads at 300 mm/s: one µm too far, whatever the
    // status took. The third reading agrees with the second.
    EXPECT_EQ(confirmedPosition(checks, link).x, 62002.0);
    EXPECT_EQ(next, 3u);
}

} // namespace
} // namespace Dotfield::testing

namespace Dotfield::testing {
namespace {

using namespace std::chrono_literals;
using VeltranePatterns::AxisFlags;
using VeltranePatterns::Coordinate;

// Which axes move is agreed by two status reads before it counts, and an
// axis the agreed status says stands must read the same count twice,
// whatever it may travel: X read 20000 then 20005 (one count of 5 µm)
// while the status, once garbled, said it moved.
TEST(ConfirmedPosition, AStandingAxisReadsTheSameCountTwiceByAnAgreedStatus) {
    struct Case {
        const char* what;
        std::vector<AxisFlags> statuses;
        double believed;
        std::size_t statusReads;
    };
    const Case cases[] = {
        // "Moving" once, then standing twice: X stands, 20005 is refused and
        // the next reading agrees with it exactly.
        {"a garbled moving",
         {{true, false, false}, {false, false, false}, {false, false, false}},
         20005.0,
         3},
        // Moving twice: the axis may travel, 20005 is taken.
        {"moving, agreed", {{true, false, false}, {true, false, false}}, 20005.0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ManualClock link;
        const std::vector<double> readings{20000.0, 20005.0, 20005.0};
        std::size_t nextReading = 0;
        std::size_t nextStatus = 0;
        std::vector<AxisFlags> agreed;
        const PositionReadChecks checks{
            .read =
                [&] {
                    link.advance(10ms);
                    return Coordinate{readings.at(nextReading++), 0.0, 0.0};
                },
            .axesMoving = [&] { return c.statuses.at(nextStatus++); },
            .reach =
                [](Clock::TimePoint, Clock::TimePoint) {
                    return Coordinate{1.0e6, 1.0e6, 1.0e6};
                },
            .oneCount = {5.0, 5.0, 5.0},
            .plausible = [](const Coordinate&) { return true; },
            .statusAgreed = [&](const AxisFlags& moving, Clock::TimePoint) { agreed.push_back(moving); }};
        EXPECT_EQ(confirmedPosition(checks, link).x, c.believed);
        EXPECT_EQ(nextStatus, c.statusReads);
        ASSERT_EQ(agreed.size(), 1u);
        EXPECT_EQ(agreed[0], c.statuses.back());
        // A standing X took a third reading; a moving one did not.
        EXPECT_EQ(nextReading, c.statuses.back().x ? 2u : 3u);
    }
}

} // namespace
} // namespace Dotfield::testing

namespace Dotfield::testing {
namespace {

using namespace std::chrono_literals;
using VeltranePatterns::AxisFlags;
using VeltranePatterns::Coordinate;

// An axis that comes to rest while its position is confirmed: the agreed
// status after the second reading says it stands. A reading taken after that
// is of the axis at rest, and may differ from the one before by what the axis
// could travel until it was seen standing; two readings both taken at rest
// must be the same count. Reads take 10 ms, status reads 5 ms, a count is
// 1 µm.
TEST(ConfirmedPosition, AnAxisSeenStandingBetweenTwoReadingsIsReadAtRest) {
    struct Case {
        const char* what;
        double speed; // µm/s
        std::vector<double> readings;
        double believed;
        std::size_t reads;
    };
    const Case cases[] = {
        // 500 µm after 20 ms of reads at 100 mm/s: it came to rest there.
        {"stopped between the reads", 100000.0, {20000.0, 20500.0, 21000.0, 21000.0}, 21000.0, 3},
        // At 10 mm/s it travels 200 µm from the start of the second read
        // until it was seen standing (300 µm until the end of the third):
        // 250 µm is a garbled reading.
        {"farther than it could go", 10000.0, {20000.0, 20500.0, 20750.0, 20750.0}, 20750.0, 4},
        // The third and fourth readings were both taken at rest: one count
        // apart is one too many.
        {"both at rest", 10000.0, {20000.0, 20500.0, 21000.0, 21001.0, 21001.0}, 21001.0, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ManualClock link;
        std::size_t next = 0;
        const PositionReadChecks checks{
            .read = xReadings(link, c.readings, 10ms, next),
            .axesMoving =
                [&] {
                    link.advance(5ms);
                    return AxisFlags{false, false, false};
                },
            .reach = [&](Clock::TimePoint from,
                         Clock::TimePoint to) { return travelAtSpeed(c.speed, from, to); },
            .oneCount = {1.0, 1.0, 1.0},
            .plausible = [](const Coordinate&) { return true; },
            .statusAgreed = {}};
        EXPECT_EQ(confirmedPosition(checks, link).x, c.believed);
        EXPECT_EQ(next, c.reads);
    }
}

} // namespace
} // namespace Dotfield::testing
