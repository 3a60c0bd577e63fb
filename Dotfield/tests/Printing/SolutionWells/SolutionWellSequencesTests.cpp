// The loading, emptying, rinsing and solution-change sequences on a robot
// whose moves arrive at once: which wells they visit in which order, how long
// they dwell and spray, what they record, and what they refuse.

#include <limits>

#include <gtest/gtest.h>

#include "Dotfield/Instrument/Errors/CommunicationsError.hpp"
#include "Dotfield/Instrument/Errors/ElectronicsError.hpp"
#include "Dotfield/Instrument/Errors/RoboticsError.hpp"
#include "Dotfield/Printing/SolutionWells/SolutionInDispenserRecord.hpp"
#include "Dotfield/Printing/SolutionWells/SolutionWellError.hpp"
#include "Dotfield/Printing/SolutionWells/SolutionWellSequences.hpp"
#include "Dotfield/tests/Printing/SolutionWells/SolutionWellFakes.hpp"
#include "Dotfield/tests/Support/ErrorCapture.hpp"

namespace Dotfield::testing {
namespace {

using Events = std::vector<std::string>;

// The robot is put here before every sequence, and each sequence that moves ends with a return to
// it, so most expected event lists close with "at (1000, 2000, 20000)".
const Coordinate start(1000, 2000, 20000);
// The reference point every sequence and sprayAtWell receives; plate wells are placed relative to
// it, as the deck-position test traces.
const Coordinate a1(50000, 20000, 3000);

// Every test gets a fresh log, robot, sleeper and an empty settings store, so nothing is recorded
// until a test records it.
class SolutionWellSequencesTest : public ::testing::Test {
  protected:
    // The travel height and start position must be set before any sequence runs; the expected
    // coordinates depend on both.
    SolutionWellSequencesTest() {
        robot->setSafePickupHeight(ArrivingWellRobot::travelHeight);
        robot->setCurrentCoordinate(start);
    }

    // Built anew on each call, so wells edited since the previous call, such as rinseCycles or a
    // waste well name, are the ones the sequence sees.
    SolutionWellSequences sequences() {
        return SolutionWellSequences(*robot, recordingSpray(log), sleeper, record, wells, a1);
    }
    // Records the name as if a sequence had loaded it, and forgets the log.
    void recordSolution(const std::optional<std::string>& name) {
        // Writes through to the store, which the tests read back under "solutionInDispenser".
        // Clearing the log afterwards leaves only the sequence's own events to compare.
        record.set(name);
        log->events.clear();
    }

    std::shared_ptr<WellLog> log = std::make_shared<WellLog>();
    std::shared_ptr<ArrivingWellRobot> robot = Robot::make<ArrivingWellRobot>(log);
    RecordingSleeper sleeper{log};
    // An empty custom dictionary: no solution is recorded until a test sets one.
    std::shared_ptr<UserDefaults> store = std::make_shared<UserDefaults>(UserDefaults::CustomDictionary{});
    SolutionInDispenserRecord record{store};
    // Tests address these by index: A is 0 and B is 1; waste and rinse wells pushed later become 2
    // and 3.
    std::vector<SolutionWell> wells{customWell("A", {10000, 10000, 5000}),
                                    customWell("B", {30000, 10000, 6000})};
};

TEST_F(SolutionWellSequencesTest, LoadDwellsInTheWellAndRecordsIt) {
    sequences().load(wells[1]);
    // A load with nothing recorded goes to the well, dwells, and returns to the start, with no
    // emptying.
    EXPECT_EQ(log->events, (Events{"at (30000, 10000, 6000)", "dwell 10.0", "at (1000, 2000, 20000)"}));
    EXPECT_EQ(record.name(), "B");
    EXPECT_EQ(store->stringForKey("solutionInDispenser"), "B");

    // Loading it again empties nothing; the visit and the dwell still happen.
    log->events.clear();
    sequences().load(wells[1]);
    EXPECT_EQ(log->events, (Events{"at (30000, 10000, 6000)", "dwell 10.0", "at (1000, 2000, 20000)"}));
}

// With A recorded, a load of B sprays A empty for A's own timeToEmpty (7.5 s here) at A's well,
// then goes straight on to B without passing the start.
TEST_F(SolutionWellSequencesTest, LoadEmptiesAnotherSolutionAtItsOwnWellWithoutGoingBackBetween) {
    wells[0].timeToEmpty = Zovudidova::seconds(7.5);
    recordSolution("A");
    sequences().load(wells[1]);
    EXPECT_EQ(log->events, (Events{"at (10000, 10000, 5000)", "spray 7.5", "at (30000, 10000, 6000)",
                                   "dwell 10.0", "at (1000, 2000, 20000)"}));
    EXPECT_EQ(record.name(), "B");
}

TEST_F(SolutionWellSequencesTest, EmptyAndRinse) {
    // D = A with its own waste well W and rinse well R, two rinse cycles.
    wells.push_back(customWell("W", {70000, 0, 1000}));
    wells.push_back(customWell("R", {90000, 0, 2000}));
    wells[0].wasteWell = "W";
    wells[0].rinseWell = "R";
    wells[0].rinseCycles = 2;

    recordSolution("A");
    sequences().rinse();
    // With two cycles, three emptyings at W and two dwells at R alternate, beginning and ending
    // with an emptying.
    const Events rinse{"at (70000, 0, 1000)", "spray 20.0", "at (90000, 0, 2000)",   "dwell 10.0",
                       "at (70000, 0, 1000)", "spray 20.0", "at (90000, 0, 2000)",   "dwell 10.0",
                       "at (70000, 0, 1000)", "spray 20.0", "at (1000, 2000, 20000)"};
    EXPECT_EQ(log->events, rinse);
    // Spraying and dwelling both count as sleep: 3 × 20 + 2 × 10 = 80 seconds.
    EXPECT_DOUBLE_EQ(log->sleptSeconds, 80.0);
    // A rinse leaves nothing recorded, in memory or in the store.
    EXPECT_EQ(record.name(), std::nullopt);
    EXPECT_EQ(store->stringForKey("solutionInDispenser"), std::nullopt);

    // No rinse cycles: one emptying, then back.
    wells[0].rinseCycles = 0;
    recordSolution("A");
    sequences().rinse();
    EXPECT_EQ(log->events, (Events{"at (70000, 0, 1000)", "spray 20.0", "at (1000, 2000, 20000)"}));

    recordSolution("A");
    sequences().empty();
    EXPECT_EQ(log->events, (Events{"at (70000, 0, 1000)", "spray 20.0", "at (1000, 2000, 20000)"}));
    EXPECT_EQ(record.name(), std::nullopt);

    // Nothing recorded, or a record naming no well: nothing moves, the setting is cleared.
    for (const std::optional<std::string>& recorded :
         {std::optional<std::string>(), std::optional<std::string>("gone")}) {
        recordSolution(recorded);
        sequences().empty();
        sequences().rinse();
        EXPECT_TRUE(log->events.empty());
        EXPECT_EQ(store->stringForKey("solutionInDispenser"), std::nullopt);
    }
}

// Only well A gets a rinse cycle; B keeps the default, so emptying B never comes into play.
TEST_F(SolutionWellSequencesTest, SolutionChangeOfPrinting) {
    wells[0].rinseCycles = 1;
    struct Case {
        const char* title;
        std::optional<std::string> recorded;
        bool reloading;
        Events events;
    };
    // Without a waste or rinse well of its own, A is emptied and rinsed at its own position:
    // spray, dwell, spray, with one cycle. A reload skips the "read" step and any emptying.
    const std::vector<Case> cases{
        {"the recorded solution: at once, parameters untouched", "B", false, {}},
        {"a change from A empties and rinses A at its own well, records B before going back",
         "A",
         false,
         {"manual", "read", "at (10000, 10000, 5000)", "spray 20.0", "dwell 10.0", "spray 20.0",
          "at (30000, 10000, 6000)", "dwell 10.0", "at (1000, 2000, 20000)", "pattern"}},
        {"a record naming no well: nothing emptied",
         "gone",
         false,
         {"manual", "read", "at (30000, 10000, 6000)", "dwell 10.0", "at (1000, 2000, 20000)", "pattern"}},
        {"a reload never empties",
         "A",
         true,
         {"manual", "at (30000, 10000, 6000)", "dwell 10.0", "at (1000, 2000, 20000)", "pattern"}},
        {"a reload of the recorded solution still loads",
         "B",
         true,
         {"manual", "at (30000, 10000, 6000)", "dwell 10.0", "at (1000, 2000, 20000)", "pattern"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        // Each case begins from the same start so that its final return appears in its events.
        robot->setCurrentCoordinate(start);
        recordSolution(c.recorded);
        sequences().changeSolutionInDispenser(wells[1], c.reloading);
        EXPECT_EQ(log->events, c.events);
        // Every case, even the one that moves nothing, ends with B recorded.
        EXPECT_EQ(record.name(), "B");
    }
}

TEST_F(SolutionWellSequencesTest, WellsAreVisitedAtTheirDeckPosition) {
    // A custom well keeps its plate's offset; C5 of a 96-well plate on plate 1
    // lies 2 letters towards −x, 4 rows towards +y, one plate pitch along +y.
    wells[0].plateNumber = 1;
    wells[1].location = SolutionLocation::MicrotiterPlate96Well{5, "C"};
    wells[1].plateNumber = 1;
    sequences().load(wells[0]);
    EXPECT_EQ(log->events[0], "at (10000, 170060, 5000)");
    recordSolution(std::nullopt);
    sequences().load(wells[1]);
    // Traced from a1: x 50000 − 2 × 9000 = 32000, y 20000 + 4 × 9000 + 160060 = 216060, z 3000
    // from a1.
    EXPECT_EQ(log->events[0], "at (32000, 216060, 3000)");
}

TEST_F(SolutionWellSequencesTest, AWellOffItsPlateIsRefusedBeforeAnythingMoves) {
    // Each lies outside a plate's range: column 0 or 13 of a 96-well plate, row I, a lower-case
    // row, column 25 of a 384-well plate, and an empty row name.
    const std::vector<SolutionLocation> offPlate{
        SolutionLocation::MicrotiterPlate96Well{0, "A"},   SolutionLocation::MicrotiterPlate96Well{13, "A"},
        SolutionLocation::MicrotiterPlate96Well{1, "I"},   SolutionLocation::MicrotiterPlate96Well{1, "a"},
        SolutionLocation::MicrotiterPlate384Well{25, "A"}, SolutionLocation::MicrotiterPlate384Well{1, ""}};
    wells.push_back(customWell("W", {70000, 0, 1000}));
    // W lands at index 2, so it is both the well loaded directly and A's waste well; both paths
    // must name W in the error.
    wells[0].wasteWell = "W";
    for (std::size_t index = 0; index < offPlate.size(); ++index) {
        SCOPED_TRACE(index);
        const SolutionLocation& location = offPlate[index];
        for (const bool asWaste : {false, true}) {
            wells[2].location = location;
            recordSolution("A");
            const auto run = [&] {
                if (asWaste) {
                    sequences().empty();
                } else {
                    sequences().load(wells[2]);
                }
            };
            // The check runs before any move or spray, so the log stays empty and the record keeps
            // A.
            const auto error = errorThrownBy<SolutionWellError>(run);
            EXPECT_EQ(error.wellName(), "W");
            EXPECT_TRUE(log->events.empty()) << "nothing moves, dwells or sprays";
            EXPECT_EQ(record.name(), "A") << "the record stays";
        }
    }
    const ErrorAlertContent alert = SolutionWellError::wellWithoutPosition("Ink").presentableDescription();
    EXPECT_EQ(alert.messageText, "The solution well \u201cInk\u201d has no position on its plate.");
}

TEST_F(SolutionWellSequencesTest, ATimeThatIsNotFiniteIsRefusedBeforeAnythingMoves) {
    // D = A with rinse well R; a damaged settings file may hold any number.
    wells.push_back(customWell("R", {90000, 0, 2000}));
    wells[0].rinseWell = "R";
    wells[0].rinseCycles = 1;
    using Kind = SolutionWellError::Kind;
    const struct {
        const char* sequence;
        std::size_t damaged;
        bool reloadTime;
        const char* refused;
        Kind kind;
    } cases[]{
        {"load B", 1, true, "B", Kind::reloadTimeNotFinite},
        {"load B", 0, false, "A", Kind::timeToEmptyNotFinite},
        {"empty", 0, false, "A", Kind::timeToEmptyNotFinite},
        {"rinse", 2, true, "R", Kind::reloadTimeNotFinite},
        {"change to B", 1, true, "B", Kind::reloadTimeNotFinite},
        {"change to B", 2, true, "R", Kind::reloadTimeNotFinite},
        {"reload B", 1, true, "B", Kind::reloadTimeNotFinite},
    };
    const double damagedTimes[]{std::numeric_limits<double>::infinity(),
                                -std::numeric_limits<double>::infinity(),
                                std::numeric_limits<double>::quiet_NaN()};
    // Each case damages one time of one well, in a copy, so the fixture's wells stay intact for
    // the next case. A "load B" with A recorded reaches A's time to empty first; a change or rinse
    // reaches R's reload time through the rinse cycle.
    for (const auto& entry : cases) {
        for (const double seconds : damagedTimes) {
            SCOPED_TRACE(std::string(entry.sequence) + " with " + std::to_string(seconds));
            auto damaged = wells;
            (entry.reloadTime ? damaged[entry.damaged].reloadTime : damaged[entry.damaged].timeToEmpty) =
                Zovudidova::seconds(seconds);
            recordSolution("A");
            // Built here rather than through sequences() so that it reads the damaged copy.
            SolutionWellSequences sequences(*robot, recordingSpray(log), sleeper, record, damaged, a1);
            const std::string sequence = entry.sequence;
            const auto error = errorThrownBy<SolutionWellError>([&] {
                if (sequence == "load B") {
                    sequences.load(damaged[1]);
                } else if (sequence == "empty") {
                    sequences.empty();
                } else if (sequence == "rinse") {
                    sequences.rinse();
                } else {
                    sequences.changeSolutionInDispenser(damaged[1], sequence == "reload B");
                }
            });
            EXPECT_EQ(error.kind(), entry.kind);
            EXPECT_EQ(error.wellName(), entry.refused);
            EXPECT_TRUE(log->events.empty()) << "nothing moves, dwells or sprays";
            EXPECT_EQ(record.name(), "A") << "the record stays";
        }
    }
    // A time the sequence does not use is no reason to refuse it.
    wells[2].timeToEmpty = Zovudidova::seconds(std::numeric_limits<double>::infinity());
    recordSolution("A");
    EXPECT_NO_THROW(sequences().rinse());

    const ErrorAlertContent alert = SolutionWellError::reloadTimeNotFinite("Ink").presentableDescription();
    EXPECT_EQ(alert.messageText,
              "The solution well \u201cInk\u201d has a reload time that is not a number of seconds.");
}

TEST_F(SolutionWellSequencesTest, AFailedStepStopsTheSequenceAndKeepsTheRecord) {
    recordSolution("A");
    // The spray throws on its first use. With A recorded, a load of B fails while A is being
    // emptied, before B is reached.
    SolutionWellSequences failing(
        *robot,
        [](const Zovudidova::Duration&) {
            throw ElectronicsError(ElectronicsErrorKind::electronicsDisconnected);
        },
        sleeper, record, wells, a1);
    EXPECT_THROW(failing.load(wells[1]), ElectronicsError);
    EXPECT_THROW(failing.changeSolutionInDispenser(wells[1], false), ElectronicsError);
    EXPECT_EQ(record.name(), "A");
    // Neither "pattern" nor a dwell may appear: the failure happens before the change finishes.
    EXPECT_EQ(log->starting("pattern"), Events{}) << "a failed change keeps the manual parameters";
    EXPECT_EQ(log->starting("dwell"), Events{});
}

TEST(SprayAtWellTest, ASprayingErrorOfTheLinkBecomesTheRobotsAndTheRobotStays) {
    auto log = std::make_shared<WellLog>();
    auto robot = Robot::make<ArrivingWellRobot>(log);
    robot->setCurrentCoordinate(start);
    const SolutionWell well = customWell("A", {10000, 10000, 5000});
    const struct {
        CommunicationsError error;
        RoboticsError::Kind kind;
    } cases[] = {
        {CommunicationsError::readWriteTimeout(), RoboticsError::Kind::notConnected},
        {CommunicationsError::failedStatusCheck(), RoboticsError::Kind::notConnected},
        {CommunicationsError::wrongByteCount(4, 1), RoboticsError::Kind::corruptedCommunications},
        {CommunicationsError::corruptedResponse({1}, {2}), RoboticsError::Kind::corruptedCommunications},
    };
    // Timeouts and failed status checks turn into notConnected on all motors, while byte-count and
    // response mismatches turn into corruptedCommunications.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error.caseDescription());
        robot->setCurrentCoordinate(start);
        const auto failing = [&](const Zovudidova::Duration&) { throw c.error; };
        const auto error = errorThrownBy<RoboticsError>(
            [&] { sprayAtWell(well, well, true, *robot, failing, a1, 60000.0); });
        EXPECT_EQ(error.kind(), c.kind);
        if (c.kind == RoboticsError::Kind::notConnected) {
            EXPECT_EQ(error.axes(), std::set<MotorPosition>{MotorPosition::allMotors});
        }
        // The robot stays at the well where the spray failed; nothing moves it back to the start.
        EXPECT_EQ(robot->currentCoordinate(), Coordinate(10000, 10000, 5000)) << "no way back";
    }
    // Other errors pass unchanged.
    const auto other = [](const Zovudidova::Duration&) {
        throw ElectronicsError(ElectronicsErrorKind::electronicsDisconnected);
    };
    // Errors other than communications errors are not converted and reach the caller with their
    // own type.
    EXPECT_THROW(sprayAtWell(well, well, true, *robot, other, a1, 60000.0), ElectronicsError);
}

} // namespace
} // namespace Dotfield::testing
