#include <cstdint>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Dotfield/Instrument/Errors/CommunicationsError.hpp"
#include "Dotfield/Instrument/Errors/DotfieldError.hpp"
#include "Dotfield/Instrument/Errors/RelayError.hpp"
#include "Dotfield/Instrument/HelperFunctions/SerialDispatch.hpp"
#include "Dotfield/Instrument/Relay/Relay.hpp"
#include "Dotfield/Instrument/Relay/RelayControl.hpp"
#include "Dotfield/Instrument/SerialLink/OpenSerialPort.hpp"
#include "Dotfield/Instrument/SerialLink/SerialPortProperties.hpp"
#include "Dotfield/tests/Instrument/SerialLink/SimulatedInstrumentFixture.hpp"
#include "Dotfield/tests/Support/ConsoleCapture.hpp"
#include "Dotfield/tests/Support/LineNoiseDraws.hpp"

using namespace Dotfield;
using Dotfield::testing::consoleShows;
using Bytes = std::vector<std::uint8_t>;
using Simulators::ReplyFault;
using Command = Simulators::SimulatedRelayBox::Command;

namespace {

class RelayControlTest : public SimulatedInstrumentFixture {
  protected:
    void SetUp() override {
        SimulatedInstrumentFixture::SetUp();
        const auto p = properties(SerialPortType::relay);
        relay.setSerialPort(track(openSerialPort(p.portName, p.baudRate, p.evenParity, shortTiming())));
    }

    // The way the windows and the printing engine switch: on the relay's queue.
    void switchRelay(RelayState state) {
        performOnQueueSyncReturning([&] { switchExternalRelay(state, relay.serialPort()); }, relay);
    }

    RelayErrorKind switchFailure(RelayState state) {
        try {
            switchRelay(state);
        } catch (const RelayError& error) {
            return error.kind();
        }
        ADD_FAILURE() << "the switch succeeded";
        return {};
    }

    Relay relay;
};

} // namespace

TEST_F(RelayControlTest, SwitchesAndConfirmsByReadingTheStateBack) {
    switchRelay(RelayState::closed);
    EXPECT_TRUE(relayBox->isClosed());
    switchRelay(RelayState::closed); // already closed: sent and confirmed again
    switchRelay(RelayState::open);
    EXPECT_FALSE(relayBox->isClosed());

    EXPECT_EQ(relayBox->bytesFromHost(), (Bytes{0xFF, 0x01, 0x01, 0xFF, 0x01, 0x03, 0xFF, 0x01, 0x01, 0xFF,
                                                0x01, 0x03, 0xFF, 0x01, 0x00, 0xFF, 0x01, 0x03}));
    EXPECT_FALSE(readExternalRelayStatus(relay.serialPort()));
    relayBox->setClosed(true);
    EXPECT_TRUE(readExternalRelayStatus(relay.serialPort()));
}

// The adapter takes no byte of the first switch command and takes the
// second: the switch succeeds. When both are refused, the box is never asked
// for its state and the second write's short count is the error.
TEST_F(RelayControlTest, AFailedSwitchCommandIsSentOnceMore) {
    const auto adapter = instrument->relayAdapter();
    adapter->failNextWrites(1);
    switchRelay(RelayState::closed);
    EXPECT_TRUE(relayBox->isClosed());
    EXPECT_EQ(relayBox->commands(), (std::vector<Command>{Command::close, Command::query}));

    adapter->failNextWrites(2);
    EXPECT_EQ(switchFailure(RelayState::open), RelayErrorKind::unrecoverableCommunicationNoise);
    EXPECT_TRUE(relayBox->isClosed());
    EXPECT_EQ(relayBox->commands(), (std::vector<Command>{Command::close, Command::query}));
}

TEST_F(RelayControlTest, BadRepliesBecomeCommunicationNoise) {
    relayBox->setReportedStateByte(0x02);
    try {
        readExternalRelayStatus(relay.serialPort());
        ADD_FAILURE() << "state byte 2 accepted";
    } catch (const CommunicationsError& error) {
        EXPECT_EQ(error, CommunicationsError::corruptedResponse({0xFF}, {0x02}));
    }
    EXPECT_EQ(switchFailure(RelayState::closed), RelayErrorKind::unrecoverableCommunicationNoise);
    relayBox->setReportedStateByte(std::nullopt);

    // A garbled state reply is dropped and the box asked once more; a second
    // one ends the switch.
    relayBox->queueReplyFault(ReplyFault::cutShort(2));
    switchRelay(RelayState::closed);
    EXPECT_TRUE(relayBox->isClosed());
    relayBox->queueReplyFault(ReplyFault::cutShort(2));
    relayBox->queueReplyFault(ReplyFault::noise(0, {0x00}));
    EXPECT_EQ(switchFailure(RelayState::open), RelayErrorKind::unrecoverableCommunicationNoise);
    relayBox->goSilent();
    EXPECT_EQ(switchFailure(RelayState::closed), RelayErrorKind::unrecoverableCommunicationNoise);
}

// A noise byte before, inside or after the state reply, one that spells the
// other state: the reply does not check whole, is dropped (the log says so)
// and the box is asked once more, whose answer is the true state.
TEST_F(RelayControlTest, ANoisyStateReplyIsDroppedAndTheBoxAskedOnceMore) {
    for (const bool closed : {false, true}) {
        for (const std::size_t at : {0u, 1u, 2u, 3u}) {
            SCOPED_TRACE(std::string(closed ? "closed" : "open") + ", noise at " + std::to_string(at));
            relayBox->setClosed(closed);
            relayBox->queueReplyFault(
                ReplyFault::noise(at, {static_cast<std::uint8_t>(closed ? 0x00 : 0x01)}));
            const std::size_t queriesBefore = relayBox->commands().size();
            bool read = !closed;
            EXPECT_TRUE(
                consoleShows([&] { read = readExternalRelayStatus(relay.serialPort()); }, "does not check"));
            EXPECT_EQ(read, closed);
            EXPECT_EQ(relayBox->commands().size() - queriesBefore, 2u);
        }
    }
}

TEST_F(RelayControlTest, ABoxOnAnotherLineSpeedNeverAnswers) {
    relay.serialPort()->closeSerialPort();
    const auto p = properties(SerialPortType::relay);
    relay.setSerialPort(track(openSerialPort(p.portName, 19200, p.evenParity, shortTiming())));
    EXPECT_EQ(switchFailure(RelayState::closed), RelayErrorKind::unrecoverableCommunicationNoise);
    EXPECT_FALSE(relayBox->isClosed());
    EXPECT_EQ(relayBox->noiseByteCount(), 6u);
}

TEST_F(RelayControlTest, AStuckRelayDidNotSwitch) {
    relayBox->setStuck(true);
    EXPECT_EQ(switchFailure(RelayState::closed), RelayErrorKind::relayDidNotSwitch);
}

TEST_F(RelayControlTest, ALostLinkIsADisconnectedRelay) {
    relayBox->unplug();
    EXPECT_EQ(switchFailure(RelayState::closed), RelayErrorKind::electronicsDisconnected);
}

TEST_F(RelayControlTest, NoPortOrAClosedPortIsADisconnectedRelay) {
    relay.serialPort()->closeSerialPort();
    EXPECT_EQ(switchFailure(RelayState::closed), RelayErrorKind::electronicsDisconnected);

    relay.setSerialPort(nullptr);
    EXPECT_EQ(switchFailure(RelayState::closed), RelayErrorKind::electronicsDisconnected);
    try {
        readExternalRelayStatus(relay.serialPort());
        ADD_FAILURE() << "read without a port";
    } catch (const RelayError& error) {
        EXPECT_EQ(error.kind(), RelayErrorKind::electronicsDisconnected);
    }
}

TEST(Relay, HasItsOwnQueueFromCreationAndNoKnownState) {
    Relay relay;
    EXPECT_EQ(relay.serialDispatchQueue().label(), "com.veltrane.Dotfield.relayCommunicationQueue");
    EXPECT_EQ(relay.serialPort(), nullptr);
    EXPECT_EQ(relay.knownState(), std::nullopt);
}

// The known state follows successful switches only, whoever switches: from
// another thread, or from work already on the relay's queue.
TEST_F(RelayControlTest, TheKnownStateIsSetByEachSuccessfulSwitchOnly) {
    EXPECT_EQ(relay.knownState(), std::nullopt);
    relay.switchRelay(RelayState::closed);
    EXPECT_EQ(relay.knownState(), RelayState::closed);
    EXPECT_TRUE(relayBox->isClosed());

    relayBox->setStuck(true);
    try {
        relay.switchRelay(RelayState::open);
        ADD_FAILURE() << "a stuck contact switched";
    } catch (const RelayError& error) {
        EXPECT_EQ(error.kind(), RelayErrorKind::relayDidNotSwitch);
    }
    EXPECT_EQ(relay.knownState(), RelayState::closed);
    relayBox->setStuck(false);

    std::promise<void> switched;
    relay.serialDispatchQueue().async([&] {
        relay.switchRelay(RelayState::open);
        switched.set_value();
    });
    switched.get_future().get();
    EXPECT_EQ(relay.knownState(), RelayState::open);
    EXPECT_FALSE(relayBox->isClosed());
    EXPECT_EQ(relayBox->commands(), (std::vector<Command>{Command::close, Command::query, Command::open,
                                                          Command::query, Command::open, Command::query}));
}

TEST_F(RelayControlTest, ANewPortForgetsTheKnownState) {
    relay.switchRelay(RelayState::closed);
    const auto p = properties(SerialPortType::relay);
    relay.serialPort()->closeSerialPort();
    relay.setSerialPort(track(openSerialPort(p.portName, p.baudRate, p.evenParity, shortTiming())));
    EXPECT_EQ(relay.knownState(), std::nullopt);
}

// Line noise: a thousand questions drawn at random (reading the state,
// switching), many with 1 to 3 noise bytes at random offsets of their 3-byte
// reply, weighted towards the box's own frame bytes, and lone bytes between
// questions. What the host believes is the box's true state, or the question
// fails with an error; it is never the other state.
TEST_F(RelayControlTest, LineNoiseNeverGivesAReadingOtherThanTheBoxsState) {
    // The box's frame: start byte, channel, and the two states.
    Testing::LineNoiseDraws draws(105, {0xFF, 0x01, 0x00, 0x01, 0xFF, 0x00});
    constexpr int questionCount = 1000;
    int answered = 0;
    bool previousDisturbed = false;
    for (int q = 0; q < questionCount; ++q) {
        const bool switching = draws.chance(0.3);
        const bool closing = draws.chance(0.5);
        if (!switching) {
            // The box keeps its state whatever the host reads.
            relayBox->setClosed(closing);
        }
        const bool disturbed = draws.chance(0.4);
        if (disturbed) {
            // The state reply, or the one asked again after it was refused.
            if (draws.chance(0.5)) {
                relayBox->queueReplyFault(ReplyFault::pass());
            }
            relayBox->queueReplyFault(draws.replyNoise(3));
        }
        SCOPED_TRACE("question " + std::to_string(q) + (switching ? ": switch" : ": read") +
                     (disturbed ? ", disturbed" : ""));
        try {
            bool believedClosed = false;
            performOnQueueSyncReturning(
                [&] {
                    if (switching) {
                        switchExternalRelay(closing ? RelayState::closed : RelayState::open,
                                            relay.serialPort());
                        believedClosed = closing;
                    } else {
                        believedClosed = readExternalRelayStatus(relay.serialPort());
                    }
                },
                relay);
            ++answered;
            ASSERT_EQ(believedClosed, relayBox->isClosed());
        } catch (const DotfieldError&) {
            EXPECT_TRUE(disturbed || previousDisturbed) << "refused on a quiet line";
        }
        relayBox->clearFaults();
        previousDisturbed = disturbed;
        if (draws.chance(0.1)) {
            relayBox->sendUnprompted({draws.byte()});
            previousDisturbed = true;
        }
    }
    EXPECT_GT(answered, questionCount / 2);
}
