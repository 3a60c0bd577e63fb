// Telling that the line has gone quiet behind a reply: how many of the
// adapter's quiet packets that takes at each line speed, the check itself on
// the electronics' line at its own speed, the terminated reply that relies on
// it, and the settling after a refused reply on the link's clock.

#include <chrono>
#include <cstdint>
#include <future>
#include <memory>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "Dotfield/Instrument/Errors/CommunicationsError.hpp"
#include "Dotfield/Instrument/SerialLink/OpenSerialPort.hpp"
#include "Dotfield/Instrument/SerialLink/SerialCommunication.hpp"
#include "Dotfield/Instrument/SerialLink/SerialLineSpeed.hpp"
#include "Dotfield/Instrument/SerialLink/SerialPortProperties.hpp"
#include "Dotfield/tests/Instrument/SerialLink/SimulatedInstrumentFixture.hpp"
#include "Dotfield/tests/Support/Eventually.hpp"

using namespace Dotfield;
using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

namespace {

TEST(QuietLine, TakesPacketsSpanningMoreThanACharacterAtTheLinesSpeed) {
    const struct {
        std::uint32_t baudRate;
        bool evenParity;
        std::chrono::nanoseconds character;
        std::uint64_t packets;
    } cases[]{
        // clang-format off
        // The first packet may come at once and counts for nothing.
        {9600, false, 1'041'667ns, 3},  // the relay box: a character outlasts a latency period
        {9600, true, 1'145'834ns, 3},
        {10000, false, 1'000'000ns, 3}, // exactly a period: not longer than it
        {19200, true, 572'917ns, 2},    // the Gilson controller
        {38400, false, 260'417ns, 2},   // the motor controllers
        {115200, false, 86'806ns, 2},   // the electronics, the prototype's motors
        {0, false, 1'041'667ns, 3},     // no rate known: the slowest line's
        // clang-format on
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.baudRate) + (c.evenParity ? " even" : " none"));
        EXPECT_EQ(characterTime(c.baudRate, c.evenParity), c.character);
        EXPECT_EQ(quietPacketsForQuietLine(characterTime(c.baudRate, c.evenParity)), c.packets);
    }
}

class QuietLineOnTheElectronicsLink : public SimulatedInstrumentFixture {
  protected:
    void SetUp() override {
        SimulatedInstrumentFixture::SetUp();
        openPort(shortTiming());
    }

    // The electronics' link, at its own speed unless another is given.
    void openPort(const SerialPortTiming& timing, std::uint32_t baudRate = 0, bool evenParity = false) {
        if (port) {
            port->closeSerialPort();
        }
        const auto p = properties(SerialPortType::electronics);
        port = track(openSerialPort(p.portName, baudRate == 0 ? p.baudRate : baudRate,
                                    baudRate == 0 ? p.evenParity : evenParity, timing));
    }

    Bytes read(std::size_t count) { return genericSerialCommunication(std::nullopt, count, *port, AD_Read); }

    std::shared_ptr<SerialPort> port;
};

// Bytes sent back to back behind a reply come a character's time after it,
// now in the reply's packet, now in one of their own: the line never counts
// as quiet while one may still come, and always does once the reply came
// alone. At each line speed the instrument uses, with the adapter sending
// its first status-only packet at once after the reply's (the shortest first
// period it can have); seeded draws of reply lengths and of 0 to 3 bytes behind.
TEST_F(QuietLineOnTheElectronicsLink, IsNeverQuietWhileABytesBehindTheReplyMayStillCome) {
    std::mt19937 random(101);
    const auto below = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
    const struct {
        std::uint32_t baudRate;
        bool evenParity;
    } speeds[]{{9600, false}, {19200, true}, {38400, false}, {115200, false}};
    instrument->dualAdapter()->sendFirstQuietPacketEarly(0, true);
    for (const auto& speed : speeds) {
        SCOPED_TRACE(std::to_string(speed.baudRate) + " baud");
        openPort(shortTiming(), speed.baudRate, speed.evenParity);
        for (int round = 0; round < 40; ++round) {
            const Bytes reply(static_cast<std::size_t>(1 + below(64)), 0x5A);
            const int behind = below(4);
            Bytes sent = reply;
            sent.insert(sent.end(), static_cast<std::size_t>(behind), std::uint8_t{0x0D});
            electronics->sendUnprompted(sent);
            SCOPED_TRACE("round " + std::to_string(round) + ": " + std::to_string(reply.size()) + " bytes, " +
                         std::to_string(behind) + " behind");
            ASSERT_EQ(read(reply.size()), reply);
            EXPECT_EQ(lineWentQuiet(*port), behind == 0);
            EXPECT_EQ(settleLineAfterRefusedReply(*port).size(), static_cast<std::size_t>(behind));
        }
    }
}

TEST_F(QuietLineOnTheElectronicsLink, ATerminatedReplyIsBelievedOnlyAloneAndWhole) {
    const Bytes whole{'0', '.', '8', '\r'};
    const struct {
        const char* name;
        Bytes sent;
        bool believed;
    } cases[]{
        {"alone", whole, true},
        {"a byte behind", {'0', '.', '8', '\r', '2'}, false},
        {"a reply behind", {'0', '.', '8', '\r', '0', '.', '8', '\r'}, false},
        {"its terminator early", {'0', '\r', '.', '8', '\r'}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        electronics->sendUnprompted(c.sent);
        if (c.believed) {
            EXPECT_EQ(readTerminatedReply('\r', *port), c.sent);
        } else {
            // Refused; a byte that came with the reply's end in one packet
            // leaves the read waiting for another terminator until it gives up.
            EXPECT_THROW(readTerminatedReply('\r', *port), CommunicationsError);
        }
        EXPECT_EQ(bytesAvailableOnSerialPort(*port), 0u);
    }
}

// Dropping what waits before a question, and the settling after a refused
// reply, sleep on the link's clock: each drops what waits and ends once the
// clock has gone its quiet time on with no further byte (5 ms before a
// question, 20 ms after a refused reply), with no time of the machine's to
// wait through. (That bytes coming meanwhile are dropped too is shown on the
// machine's clock above.)
TEST_F(QuietLineOnTheElectronicsLink, DroppingAndSettlingWaitOnTheLinksClock) {
    const auto clock = std::make_shared<ManualClock>();
    SerialPortTiming timing = shortTiming();
    timing.clock = clock;
    openPort(timing);
    const auto awaitSleeper = [&] {
        ASSERT_TRUE(Testing::eventually([&] { return clock->pendingWaitCount() != 0; }));
    };
    const struct {
        const char* name;
        std::vector<std::uint8_t> (*drop)(SerialPort&);
        std::chrono::milliseconds quiet;
    } cases[]{
        {"before a question", &discardWaitingBytes, 5ms},
        {"after a refused reply", &settleLineAfterRefusedReply, 20ms},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        electronics->sendUnprompted({1, 2});
        ASSERT_TRUE(Testing::eventually([&] { return bytesAvailableOnSerialPort(*port) == 2; }));

        auto dropping = std::async(std::launch::async, [&] { return c.drop(*port); });
        awaitSleeper();
        clock->advance(c.quiet - 1ms);
        awaitSleeper();
        EXPECT_EQ(dropping.wait_for(20ms), std::future_status::timeout);
        clock->advance(1ms);
        ASSERT_EQ(dropping.wait_for(5s), std::future_status::ready);
        EXPECT_EQ(dropping.get(), (Bytes{1, 2}));
    }
    // With nothing waiting, nothing is waited for.
    EXPECT_EQ(discardWaitingBytes(*port), Bytes{});
}

} // namespace
