// Every link of the instrument against the faults that make a reply answer
// the wrong question: a reply that comes after its exchange gave up, a reply
// longer than asked, and bytes nobody asked for. Whatever the fault, no
// question is answered with bytes of another one, and the question after it
// gets its own answer.

#include <chrono>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Dotfield/Instrument/Electronics/WaveformGenerator.hpp"
#include "Dotfield/Instrument/Errors/DotfieldError.hpp"
#include "Dotfield/Instrument/HelperFunctions/SerialDispatch.hpp"
#include "Dotfield/Instrument/Relay/RelayControl.hpp"
#include "Dotfield/Instrument/SerialLink/SerialCommunication.hpp"
#include "Dotfield/Platform/MainQueue.hpp"
#include "Dotfield/Robotics/RobotConnection.hpp"
#include "Dotfield/tests/Support/ConsoleCapture.hpp"
#include "Dotfield/tests/Support/Eventually.hpp"
#include "Dotfield/tests/Support/RobotModels.hpp"
#include "Dotfield/tests/Support/SimulatedInstrumentBuilder.hpp"

namespace Dotfield::testing {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;
using Simulators::ReplyFault;
using Generation = Simulators::SimulatedElectronics::Generation;

enum class LinkKind { positioner, relay, electronics };

struct LinkCase {
    std::string name;
    LinkKind kind;
    std::string model = "Generic";
    Generation generation = Generation::redesign2016;
    // Bytes that look like an answer of this link, sent where none belongs.
    Bytes plausibleAnswer;
    // The relay box's output, for the relay link.
    bool relayClosed = false;
};

enum class Fault { late, long_, unprompted };

std::string faultName(Fault fault) {
    switch (fault) {
    case Fault::late:
        return "late reply";
    case Fault::long_:
        return "long reply";
    case Fault::unprompted:
        return "unprompted bytes";
    }
    return "";
}

// One link of the simulated instrument, with the one question the test asks
// it again and again, its answer as text.
class LinkUnderTest {
  public:
    explicit LinkUnderTest(const LinkCase& link) : link_(link) {
        Testing::SimulatedInstrumentBuilder builder(
            link.kind == LinkKind::positioner ? link.model : std::string("Generic"));
        builder.start({20000.0, 30000.0, 20000.0}).withoutSurface().electronics(link.generation);
        instrument_ = builder.build();
        switch (link.kind) {
        case LinkKind::positioner:
            robot_ = Testing::makeRobotModel(link.model, store_);
            initializeConnectionToRobot(*robot_, instrument_->opener());
            port_ = robot_->serialPort();
            peer_ = instrument_->positioner();
            break;
        case LinkKind::relay:
            port_ = instrument_->openPort(properties(SerialPortType::relay));
            instrument_->relayBox()->setClosed(link.relayClosed);
            peer_ = instrument_->relayBox();
            break;
        case LinkKind::electronics:
            port_ = instrument_->openPort(properties(SerialPortType::electronics));
            peer_ = instrument_->electronics();
            break;
        }
    }

    ~LinkUnderTest() { Testing::releaseRobotAndInstrument(robot_, instrument_); }

    std::string ask() {
        switch (link_.kind) {
        case LinkKind::positioner: {
            const auto at =
                performOnQueueSync([&] { return robot_->readAndStoreCurrentPosition(); }, *robot_);
            return std::to_string(at.x) + " " + std::to_string(at.y) + " " + std::to_string(at.z);
        }
        case LinkKind::relay:
            return readExternalRelayStatus(port_) ? "closed" : "open";
        case LinkKind::electronics:
            setElectronicsRelayState(ElectronicsRelayState::waveformGeneratorState, *port_);
            return "generator";
        }
        return "";
    }

    // Returns once every byte the peer still owes has reached the host.
    void awaitOwedBytes() {
        ASSERT_TRUE(Testing::eventually([&] { return !peer_->hasPendingReplies(); }));
        ASSERT_TRUE(Testing::eventually([&] {
            return instrument_->cabling().dualAdapter()->bytesTowardsHost(0) == 0 &&
                   instrument_->cabling().dualAdapter()->bytesTowardsHost(1) == 0 &&
                   instrument_->cabling().relayAdapter()->bytesTowardsHost(0) == 0;
        }));
        // The last USB packet on its way into the receive queue.
        Testing::eventually([&] { return bytesAvailableOnSerialPort(*port_) > 0; }, {}, 200ms);
    }

    Simulators::SimulatedPeer& peer() { return *peer_; }
    SerialPort& port() { return *port_; }

  private:
    LinkCase link_;
    std::shared_ptr<UserDefaults> store_ = std::make_shared<UserDefaults>(UserDefaults::CustomDictionary{});
    std::unique_ptr<Testing::TestInstrument> instrument_;
    std::shared_ptr<Robot> robot_;
    std::shared_ptr<SerialPort> port_;
    std::shared_ptr<Simulators::SimulatedPeer> peer_;
};

TEST(ReplyFaultsOnEveryLink, NoReplyAnswersAnotherQuestion) {
    const ScopedMainThreadPump mainThread;
    const std::vector<LinkCase> links{
        {"IIa", LinkKind::positioner, "IIa", {}, {'4', '0', '0', '0', '\r'}},
        {"IIb", LinkKind::positioner, "IIb", {}, {'-', '2', '0', '0', '0', '0', '\r'}},
        {"Desktop", LinkKind::positioner, "Desktop", {}, {'2'}},
        {"Proto", LinkKind::positioner, "Proto", {}, {'2', '0', '0', '0', '0', '\r'}},
        {"relay box", LinkKind::relay, {}, {}, {0xFF, 0x01, 0x01}},
        {"original electronics", LinkKind::electronics, {}, Generation::originalDesign, {'g'}},
        {"redesigned electronics", LinkKind::electronics, {}, Generation::redesign2016, {'g'}},
    };
    for (const LinkCase& link : links) {
        LinkUnderTest under(link);
        const std::string answer = under.ask();
        for (const Fault fault : {Fault::late, Fault::long_, Fault::unprompted}) {
            SCOPED_TRACE(link.name + ", " + faultName(fault));
            // The faulted question: its own answer, or an error; never another one's.
            const auto faultedQuestion = [&] {
                try {
                    EXPECT_EQ(under.ask(), answer);
                } catch (const DotfieldError&) {
                }
            };
            switch (fault) {
            case Fault::late:
                // The replies come after every wait of the question (its
                // retries' too) is over: held by the peer until then, not
                // timed, so a loaded machine cannot let one arrive mid-question.
                under.peer().holdReplies();
                faultedQuestion();
                under.peer().releaseHeldReplies();
                under.awaitOwedBytes();
                break;
            case Fault::long_:
                under.peer().queueReplyFault(ReplyFault::lengthen(link.plausibleAnswer));
                faultedQuestion();
                under.awaitOwedBytes();
                break;
            case Fault::unprompted:
                under.peer().sendUnprompted(link.plausibleAnswer);
                under.awaitOwedBytes();
                break;
            }
            std::string next;
            const bool discarded = consoleShows([&] { next = under.ask(); }, "bytes that answer no question");
            EXPECT_EQ(next, answer);
            if (fault == Fault::unprompted) {
                EXPECT_TRUE(discarded) << "the log does not say the bytes were dropped";
            }
            EXPECT_EQ(bytesAvailableOnSerialPort(under.port()), 0u);
        }
    }
}

// A positioner's question is several exchanges: an axis each, or a byte per
// acknowledge. Here the peer answers each exchange only once the host has
// sent the next one, and the first answer is long: the rest of it comes after
// the next exchange has cleared the line, where that exchange's own answer
// belongs, and every later answer one exchange late. The question gets its
// own answer or fails; never one made of the stray bytes.
TEST(ReplyFaultsOnEveryLink, TheRestOfALongReplyCannotAnswerTheNextExchange) {
    const ScopedMainThreadPump mainThread;
    const std::vector<LinkCase> links{
        {"Desktop", LinkKind::positioner, "Desktop", {}, {'2'}},
        {"IIb", LinkKind::positioner, "IIb", {}, {'-', '2', '0', '0', '0', '0', '\r'}},
    };
    for (const LinkCase& link : links) {
        SCOPED_TRACE(link.name);
        LinkUnderTest under(link);
        const std::string answer = under.ask();
        under.peer().holdReplies();
        under.peer().queueReplyFault(ReplyFault::lengthenHeld(link.plausibleAnswer));
        auto faulted = std::async(std::launch::async, [&]() -> std::string {
            try {
                return under.ask();
            } catch (const DotfieldError&) {
                return "an error";
            }
        });
        // One reply goes out for each exchange the host starts: the answer
        // to the first at once, then the rest of it, then each later answer.
        std::size_t heard = under.peer().bytesFromHost().size();
        Testing::eventually([&] {
            const std::size_t received = under.peer().bytesFromHost().size();
            if (received > heard && under.peer().releaseNextReply()) {
                heard = received;
            }
            return faulted.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
        });
        under.peer().releaseHeldReplies();
        const std::string faultedAnswer = faulted.get();
        if (faultedAnswer != "an error") {
            EXPECT_EQ(faultedAnswer, answer);
        }
        under.awaitOwedBytes();
        EXPECT_EQ(under.ask(), answer);
        EXPECT_EQ(bytesAvailableOnSerialPort(under.port()), 0u);
    }
}

// Line noise on every link: bytes that come before a reply, inside it or
// after it, in the first, a middle or the last reply of a question (a
// positioner's question is many exchanges). The reading is the peer's true
// state, or the question fails with an error; it is never another value.
// The relay box is asked in both of its states, with noise that spells the
// other state too. Every question after a disturbed one gets its own answer.
TEST(ReplyFaultsOnEveryLink, LineNoiseNeverGivesAWrongReading) {
    const ScopedMainThreadPump mainThread;
    const std::vector<LinkCase> links{
        {"IIa", LinkKind::positioner, "IIa", {}, {}},
        {"IIb", LinkKind::positioner, "IIb", {}, {}},
        {"Desktop", LinkKind::positioner, "Desktop", {}, {}},
        {"Proto", LinkKind::positioner, "Proto", {}, {}},
        {"open relay box", LinkKind::relay, {}, {}, {}, false},
        {"closed relay box", LinkKind::relay, {}, {}, {}, true},
        {"original electronics", LinkKind::electronics, {}, Generation::originalDesign, {}},
        {"redesigned electronics", LinkKind::electronics, {}, Generation::redesign2016, {}},
    };
    const std::vector<std::pair<std::string, std::size_t>> places{
        {"before", 0}, {"inside", 1}, {"inside, later", 2}, {"after", SIZE_MAX}};
    for (const LinkCase& link : links) {
        LinkUnderTest under(link);
        const std::size_t repliesBefore = under.peer().replyCount();
        const std::string answer = under.ask();
        const std::size_t replies = under.peer().replyCount() - repliesBefore;
        ASSERT_GT(replies, 0u) << link.name;
        for (const std::size_t reply : std::set<std::size_t>{0, replies / 2, replies - 1}) {
            for (const auto& [place, index] : places) {
                for (const std::uint8_t noise : {0x5A, 0xFF, 0x01, 0x00}) {
                    SCOPED_TRACE(link.name + ": noise " + std::to_string(noise) + " " + place + " reply " +
                                 std::to_string(reply) + " of " + std::to_string(replies));
                    for (std::size_t i = 0; i < reply; ++i) {
                        under.peer().queueReplyFault(ReplyFault::pass());
                    }
                    under.peer().queueReplyFault(ReplyFault::noise(index, {noise}));
                    try {
                        EXPECT_EQ(under.ask(), answer);
                    } catch (const DotfieldError&) {
                    }
                    under.peer().clearFaults();
                    under.awaitOwedBytes();
                    EXPECT_EQ(under.ask(), answer);
                }
            }
        }
    }
}

} // namespace
} // namespace Dotfield::testing
