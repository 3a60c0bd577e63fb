// Line noise on the relay box's link: a thousand questions drawn at random
// (reading the state, switching), many with 1 to 3 noise bytes at random
// offsets of their 3-byte reply, weighted towards the box's own frame bytes,
// and lone bytes between questions. What the host believes is the box's
// true state, or the question fails with an error; it is never the other
// state.

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "Dotfield/Instrument/Errors/DotfieldError.hpp"
#include "Dotfield/Instrument/HelperFunctions/SerialDispatch.hpp"
#include "Dotfield/Instrument/Relay/Relay.hpp"
#include "Dotfield/Instrument/Relay/RelayControl.hpp"
#include "Dotfield/Instrument/SerialLink/OpenSerialPort.hpp"
#include "Dotfield/Instrument/SerialLink/SerialPortProperties.hpp"
#include "Dotfield/tests/Instrument/SerialLink/SimulatedInstrumentFixture.hpp"
#include "Dotfield/tests/Support/LineNoiseDraws.hpp"

using namespace Dotfield;
using Simulators::ReplyFault;

namespace {

class RelayLineNoise : public SimulatedInstrumentFixture {
  protected:
    void SetUp() override {
        SimulatedInstrumentFixture::SetUp();
        const auto p = properties(SerialPortType::relay);
        relay.setSerialPort(track(openSerialPort(p.portName, p.baudRate, p.evenParity, shortTiming())));
    }

    Relay relay;
};

TEST_F(RelayLineNoise, NoReadingEverDiffersFromTheBoxsState) {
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
                        switchExternalRelay(closing ? RelayState::closed : RelayState::open, relay.serialPort());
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

} // namespace
