/*
 * Checks that work posted to the main queue runs only when the test's main-thread pump is run, and
 * in the order it was posted. It also checks that sync from another thread waits until the pump
 * runs the work, then returns its value or rethrows its exception. Each test owns a
 * ScopedMainThreadPump for its whole length. The tests cover a nested pump taking over waiting
 * work, what becomes of work left when a pump ends, and the main thread serving a waiting thread
 * while it blocks on a serial queue.
 */
#include "Dotfield/Platform/MainQueue.hpp"
#include "Dotfield/Platform/SerialQueue.hpp"
#include "Dotfield/tests/Support/Eventually.hpp"
#include "Dotfield/tests/Support/ThreadBlocking.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace Dotfield {
namespace {

class MainQueueTest : public ::testing::Test {
  protected:
    // Declared before mainQueue, so it is built first; every test runs its main-queue work through
    // this pump.
    ScopedMainThreadPump mainThread;
    MainQueue& mainQueue = MainQueue::main();
};

TEST_F(MainQueueTest, AsyncWorkRunsOnThePumpInOrder) {
    std::vector<int> order;
    mainQueue.async([&] { order.push_back(1); });
    mainQueue.async([&] {
        order.push_back(2);
        // Work posted from running work goes to the back of the queue: it still runs within the
        // same runPending call, after 3.
        mainQueue.async([&] { order.push_back(4); });
    });
    mainQueue.async([&] { order.push_back(3); });
    // async never runs work inline, even when called on the main thread.
    EXPECT_TRUE(order.empty());
    mainThread.pump().runPending();
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4}));
}

TEST_F(MainQueueTest, SyncFromAnotherThreadWaitsForTheMainThreadAndHandsBackResults) {
    EXPECT_TRUE(mainQueue.isCurrent());
    std::atomic<bool> finished{false};
    int result = 0;
    bool threw = false;
    std::thread worker([&] {
        EXPECT_FALSE(mainQueue.isCurrent());
        // 42 only if the work ran on the main queue, -1 if it ran anywhere else.
        result = mainQueue.sync([&] { return mainQueue.isCurrent() ? 42 : -1; });
        try {
            mainQueue.sync([] { throw std::runtime_error("alert failed"); });
        } catch (const std::runtime_error&) {
            threw = true;
        }
        finished = true;
    });
    EXPECT_TRUE(
        mainThread.pump().runUntil([&] { return finished.load(); }, Dotfield::Testing::eventuallyLimit));
    worker.join();
    EXPECT_EQ(result, 42);
    EXPECT_TRUE(threw);
}

TEST_F(MainQueueTest, SyncOnTheMainThreadRunsDirectly) {
    EXPECT_EQ(mainQueue.sync([] { return 5; }), 5);
    EXPECT_EQ(mainThread.pump().runPending(), 0U);
}

TEST_F(MainQueueTest, RebindingHandsWaitingWorkToTheNewBinding) {
    bool ran = false;
    mainQueue.async([&] { ran = true; });
    {
        // The inner pump takes over work queued under the outer one, so running it here runs the
        // earlier async.
        ScopedMainThreadPump inner;
        inner.pump().runPending();
        EXPECT_TRUE(ran);
    }
}

// A test's pump ends with work still waiting (a display the test's locals
// would receive): it must never run under the next test's pump. Work a thread
// waits for is handed on, or that thread would wait for ever.
TEST_F(MainQueueTest, WorkLeftWhenAScopedPumpEndsIsDroppedButWorkAThreadWaitsForIsHandedOn) {
    auto held = std::make_shared<int>(0);
    std::atomic<bool> waitedWorkRan{false};
    std::atomic<pid_t> workerId{0};
    std::thread worker;
    {
        ScopedMainThreadPump ended;
        // The lambda keeps a copy of held, so use_count shows whether the queued work is still
        // stored.
        mainQueue.async([held] { ++*held; });
        worker = std::thread([&] {
            workerId = Testing::currentThreadId();
            mainQueue.sync([&] { waitedWorkRan = true; });
        });
        EXPECT_TRUE(Testing::eventually([&] { return workerId.load() != 0; }));
        // Waits until the worker is blocked inside sync, so its work is queued before the scoped
        // pump ends.
        EXPECT_TRUE(Testing::waitUntilBlocked(workerId.load()));
    }
    // A count of 1 means the left async work was destroyed without running.
    EXPECT_EQ(held.use_count(), 1) << "the left work is still held";
    EXPECT_TRUE(mainThread.pump().runUntil([&] { return waitedWorkRan.load(); }, Testing::eventuallyLimit));
    worker.join();
    mainThread.pump().runPending();
    // Still 0: the dropped work never runs, not even under a later pump.
    EXPECT_EQ(*held, 0);
}

// While the main thread waits for a queue it serves the work a thread waits
// for; what that thread posted before it still runs first.
TEST_F(MainQueueTest, WorkAThreadPostedRunsBeforeItsLaterWorkServedWhileTheMainThreadWaits) {
    SerialQueue queue("com.veltrane.Dotfield.mainQueueTestQueue", QueueRank::electronics);
    std::latch releaseWorker(1);
    // The queue's first item waits on the latch, so the main thread's queue.sync below blocks
    // behind it.
    queue.async([&] { releaseWorker.wait(); });
    std::vector<std::string> order; // the main thread's
    const pid_t mainThreadId = Testing::currentThreadId();
    std::thread reporter([&] {
        // Posts only once the main thread is blocked, so the main-queue work must be served while
        // it waits.
        EXPECT_TRUE(Testing::waitUntilBlocked(mainThreadId));
        mainQueue.async([&] { order.push_back("posted"); });
        mainQueue.sync([&] {
            order.push_back("waited for");
            releaseWorker.count_down();
        });
    });
    // While blocked here, the main thread runs the reporter's waited-for work after the earlier
    // "posted" work; the latch release then lets the queue reach this item.
    queue.sync([&] { order.push_back("queue"); });
    reporter.join();
    EXPECT_EQ(order, (std::vector<std::string>{"posted", "waited for", "queue"}));
}

} // namespace
} // namespace Dotfield
