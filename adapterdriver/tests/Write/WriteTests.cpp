/*
 * Tests of AD_Write against interface B of a simulated dual-interface adapter, whose peer records
 * every byte that arrives. SetUp plugs in the adapter, attaches a RecordingPeer to interface 1 and
 * opens "Dual RS232 B" through the fixture, which closes it at tear-down. The tests check that
 * bytes reach the peer on the calling thread, that bad arguments are refused, that a refused write
 * ends at its time-out or when the handle closes, and that writes from several threads arrive
 * whole.
 */
#include <future>
#include <utility>

#include "Dotfield/tests/Support/Eventually.hpp"
#include "adapterdriver/tests/Support/SimulatedBusFixture.hpp"

namespace adapterdriver::testing {
namespace {

using Simulators::AdapterDescription;
using namespace std::chrono_literals;

class Writing : public SimulatedBusTest {
protected:
    void SetUp() override {
        SimulatedBusTest::SetUp();
        adapter = bus->plugIn(AdapterDescription::chip2232H("Dual RS232", "FT1234"));
        peer = std::make_shared<RecordingPeer>();
        // Only interface 1 gets a peer, so the first test can check that nothing was written to
        // interface 0.
        adapter->attachPeer(1, peer);
        handle = openByDescription("Dual RS232 B");
        ASSERT_NE(handle, nullptr);
    }

    std::shared_ptr<Simulators::SimulatedAdapter> adapter;
    std::shared_ptr<RecordingPeer> peer;
    AD_HANDLE handle = nullptr;
};

TEST_F(Writing, BytesWrittenComeOutAtThePeerOfTheInterface) {
    std::uint8_t bytes[] = {0x02, 'V', '1', '2', 0x03};
    std::uint32_t written = 0;
    ASSERT_EQ(AD_Write(handle, bytes, sizeof bytes, &written), AD_OK);
    EXPECT_EQ(written, sizeof bytes);
    EXPECT_EQ(peer->bytes(), std::vector<std::uint8_t>(std::begin(bytes), std::end(bytes)));
    EXPECT_EQ(peer->writerThread(), std::this_thread::get_id());
    EXPECT_TRUE(adapter->unclaimedWrites(0).empty());
}

TEST_F(Writing, EmptyWritesAndMissingArguments) {
    std::uint8_t byte = 0;
    std::uint32_t written = 99;
    EXPECT_EQ(AD_Write(handle, &byte, 0, &written), AD_OK);
    // A zero-length write succeeds without storing a count, so the 99 set above is left as it was.
    EXPECT_EQ(written, 99u);
    EXPECT_EQ(AD_Write(handle, nullptr, 1, &written), AD_INVALID_PARAMETER);
    EXPECT_EQ(AD_Write(handle, &byte, 1, nullptr), AD_INVALID_PARAMETER);
    EXPECT_TRUE(peer->bytes().empty());
}

TEST_F(Writing, AWriteTheAdapterDoesNotTakeEndsAtItsTimeOutWithNothingWritten) {
    adapter->setAcceptsWrites(false);
    // The 30 is the write time-out in milliseconds, and the elapsed-time check below expects at
    // least that long.
    ASSERT_EQ(AD_SetTimeouts(handle, 0, 30), AD_OK);
    std::uint8_t bytes[] = {1, 2, 3};
    std::uint32_t written = 99;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(AD_Write(handle, bytes, 3, &written), AD_OK);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 30ms);
    EXPECT_EQ(written, 0u);
    adapter->setAcceptsWrites(true);
}

// A write the adapter does not take, with no write time-out, would hold the
// handle for good: closing the handle cuts it short instead of waiting.
TEST_F(Writing, ClosingCutsShortAWriteTheAdapterHolds) {
    adapter->setAcceptsWrites(false);
    // With a write time-out of 0 the write has no limit, so only the close can end it.
    ASSERT_EQ(AD_SetTimeouts(handle, 0, 0), AD_OK);
    auto writing = std::async(std::launch::async, [this] {
        std::uint8_t bytes[] = {1, 2, 3};
        std::uint32_t written = 99;
        const AD_STATUS status = AD_Write(handle, bytes, 3, &written);
        return std::make_pair(status, written);
    });
    // Waiting until the adapter holds the write makes the close meet a write already under way,
    // not one that has yet to start.
    ASSERT_TRUE(Dotfield::Testing::eventually([&] { return adapter->heldWrites() == 1; }));
    auto closing = std::async(std::launch::async, [this] { return AD_Close(handle); });
    ASSERT_EQ(closing.wait_for(30s), std::future_status::ready) << "the close waits behind the write";
    EXPECT_EQ(closing.get(), AD_OK);
    ASSERT_EQ(writing.wait_for(30s), std::future_status::ready);
    const auto [status, written] = writing.get();
    EXPECT_EQ(status, AD_IO_ERROR);
    EXPECT_EQ(written, 0u);
    EXPECT_TRUE(peer->bytes().empty());
    handle = nullptr;
    adapter->setAcceptsWrites(true);
}

TEST_F(Writing, AWriteToAnUnpluggedAdapterFails) {
    adapter->unplug();
    std::uint8_t byte = 1;
    std::uint32_t written = 0;
    EXPECT_EQ(AD_Write(handle, &byte, 1, &written), AD_IO_ERROR);
}

TEST_F(Writing, WritesFromSeveralThreadsTakeTurns) {
    constexpr int threads = 4;
    constexpr int writesPerThread = 200;
    std::vector<std::thread> writers;
    for (int t = 0; t < threads; ++t) {
        writers.emplace_back([&, t] {
            // Each thread writes two copies of its own index, so a write split by another thread's
            // bytes shows up as a pair that does not match.
            std::uint8_t pair[2] = {static_cast<std::uint8_t>(t), static_cast<std::uint8_t>(t)};
            for (int i = 0; i < writesPerThread; ++i) {
                std::uint32_t written = 0;
                EXPECT_EQ(AD_Write(handle, pair, 2, &written), AD_OK);
            }
        });
    }
    for (auto& writer : writers) {
        writer.join();
    }
    const auto bytes = peer->bytes();
    // 4 threads × 200 writes × 2 bytes gives 1,600 bytes.
    ASSERT_EQ(bytes.size(), static_cast<std::size_t>(threads * writesPerThread * 2));
    // Stepping by two keeps each pair aligned, which holds only if every write landed whole.
    for (std::size_t i = 0; i < bytes.size(); i += 2) {
        EXPECT_EQ(bytes[i], bytes[i + 1]) << "interleaved at " << i;
    }
}

} // namespace
} // namespace adapterdriver::testing
