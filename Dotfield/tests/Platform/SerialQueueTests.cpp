#include "Dotfield/Platform/SerialQueue.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <chrono>
#include <latch>
#include <mutex>
#include <string>
#include <stdexcept>
#include <thread>
#include <vector>

#include <pthread.h>

#include "Dotfield/Platform/MainQueue.hpp"
#include "Dotfield/tests/Support/Eventually.hpp"
#include "Dotfield/tests/Support/ThreadBlocking.hpp"

namespace Dotfield {
namespace {

class SerialQueueTest : public ::testing::Test {
  protected:
    ScopedMainThreadPump mainThread;
    SerialQueue queue{"com.veltrane.Dotfield.testQueue"};
};

TEST_F(SerialQueueTest, RunsAsyncAndSyncWorkInSubmissionOrder) {
    std::mutex mutex;
    std::vector<int> order;
    auto record = [&](int value) {
        std::lock_guard lock(mutex);
        order.push_back(value);
    };
    for (int i = 0; i < 50; ++i) {
        queue.async([&, i] { record(i); });
    }
    queue.sync([&] { record(50); });
    queue.async([&] { record(51); });
    queue.sync([&] { record(52); });

    std::vector<int> expected;
    for (int i = 0; i <= 52; ++i) {
        expected.push_back(i);
    }
    EXPECT_EQ(order, expected);
}

TEST_F(SerialQueueTest, SyncRunsOnTheCallingThreadAndMarksTheQueueCurrent) {
    EXPECT_FALSE(queue.isCurrent());
    const auto caller = std::this_thread::get_id();
    const auto [thread, current] = queue.sync([&] {
        return std::pair{std::this_thread::get_id(), queue.isCurrent()};
    });
    EXPECT_EQ(thread, caller);
    EXPECT_TRUE(current);
    EXPECT_FALSE(queue.isCurrent());

    std::atomic<bool> currentInAsync{false};
    queue.async([&] { currentInAsync = queue.isCurrent(); });
    queue.sync([] {});
    EXPECT_TRUE(currentInAsync);
}

TEST_F(SerialQueueTest, NestedSyncOnTheOwnQueueRunsDirectly) {
    int depth = queue.sync([&] { return queue.sync([&] { return queue.sync([] { return 3; }); }); });
    EXPECT_EQ(depth, 3);

    std::atomic<int> fromAsync{0};
    queue.async([&] { fromAsync = queue.sync([] { return 7; }); });
    queue.sync([] {});
    EXPECT_EQ(fromAsync, 7);
}

TEST_F(SerialQueueTest, SyncHandsBackTheWorksException) {
    EXPECT_THROW(queue.sync([]() -> int { throw std::runtime_error("failed"); }), std::runtime_error);
    // The queue is released again and keeps working.
    EXPECT_EQ(queue.sync([] { return 1; }), 1);
}

TEST_F(SerialQueueTest, AsyncFailureIsLoggedAndTheQueueGoesOn) {
    queue.async([] { throw std::runtime_error("lost"); });
    EXPECT_EQ(queue.sync([] { return 2; }), 2);
}

TEST_F(SerialQueueTest, SyncWorkIsExclusiveWithAsyncWork) {
    // Several threads increment an unguarded counter through the queue; with the
    // queue serialising them the count is exact (and ThreadSanitizer stays quiet).
    int counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 200; ++i) {
                if (i % 2 == 0) {
                    queue.sync([&] { ++counter; });
                } else {
                    queue.async([&] { ++counter; });
                }
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(queue.sync([&] { return counter; }), 800);
}

TEST_F(SerialQueueTest, WorkSubmittedWhileACallerHoldsTheIdleQueueWaitsForIt) {
    // The sync caller takes the idle queue itself; work another thread
    // submits meanwhile runs only once the caller let go, and in order.
    std::mutex mutex;
    std::vector<int> order;
    auto record = [&](int value) {
        std::lock_guard lock(mutex);
        order.push_back(value);
    };
    std::atomic<pid_t> worker{0};
    queue.async([&] { worker = Dotfield::Testing::currentThreadId(); });
    queue.sync([] {});
    queue.sync([&] {
        record(1);
        std::thread([&] {
            queue.async([&] { record(3); });
            queue.async([&] { record(4); });
        }).join();
        // A worker that would not wait has run the work by the time it sleeps.
        EXPECT_TRUE(Dotfield::Testing::waitUntilBlocked(worker));
        record(2);
    });
    queue.sync([&] { record(5); });
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4, 5}));
}

TEST_F(SerialQueueTest, SyncFromTheMainThreadServesQueuedWorkThatNeedsTheMainThread) {
    // The queued work waits for the main thread while the main thread waits for
    // the queue: the main thread must run that work meanwhile.
    std::atomic<bool> ranOnMain{false};
    queue.async([&] { ranOnMain = MainQueue::main().sync([] { return MainQueue::main().isCurrent(); }); });
    const bool sawResult = queue.sync([&] { return ranOnMain.load(); });
    EXPECT_TRUE(sawResult);
}

TEST_F(SerialQueueTest, WorkTheMainThreadServesWhileWaitingForTheQueueMayAskForTheQueueAgain) {
    // The main thread waits for the busy queue; meanwhile another thread hands
    // it work that needs the same queue (a device's status report that makes
    // a window reading the device). A second turn would wait behind the
    // first, which cannot be taken before the served work returns.
    std::vector<std::string> order;
    std::latch releaseWorker(1);
    queue.async([&] { releaseWorker.wait(); });
    const pid_t mainThreadId = Testing::currentThreadId();
    std::thread reporter([&] {
        EXPECT_TRUE(Testing::waitUntilBlocked(mainThreadId));
        MainQueue::main().sync([&] {
            releaseWorker.count_down();
            queue.sync([&] { order.push_back("served"); });
        });
    });
    queue.sync([&] { order.push_back("waited"); });
    reporter.join();
    EXPECT_EQ(order, (std::vector<std::string>{"served", "waited"}));
    // The queue is free again afterwards.
    queue.sync([&] { order.push_back("after"); });
    EXPECT_EQ(order.back(), "after");
}

// Over random rounds: the main thread waits for one of three queues whose
// worker is busy, while one to three threads hand it work that asks for a
// random nesting of the queues, the awaited one among them or not, some
// queues given other work of their own. Every round ends, with every piece of
// work run once.
TEST(SerialQueueNesting, ServedWorkMayAskForAnyNestingOfQueuesWhileTheMainThreadWaits) {
    ScopedMainThreadPump mainThread;
    std::vector<std::unique_ptr<SerialQueue>> queues;
    for (int i = 0; i < 3; ++i) {
        queues.push_back(std::make_unique<SerialQueue>("com.veltrane.Dotfield.nestingQueue" + std::to_string(i)));
    }
    constexpr std::uint32_t seed = 20261214;
    std::mt19937 random(seed);
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE("seed " + std::to_string(seed) + ", round " + std::to_string(round));
        const auto awaited = std::uniform_int_distribution<std::size_t>(0, 2)(random);
        auto workerReleased = std::make_shared<std::latch>(1);
        std::atomic<bool> released{false};
        queues[awaited]->async([workerReleased] { workerReleased->wait(); });
        for (std::size_t other = 0; other < queues.size(); ++other) {
            if (other != awaited && random() % 2 == 0) {
                queues[other]->async([] {});
            }
        }
        std::vector<std::vector<std::size_t>> chains(std::uniform_int_distribution<std::size_t>(1, 3)(random));
        for (auto& chain : chains) {
            chain.resize(std::uniform_int_distribution<std::size_t>(1, 4)(random));
            for (auto& queue : chain) {
                queue = std::uniform_int_distribution<std::size_t>(0, 2)(random);
            }
        }
        std::vector<int> innermostRuns(chains.size(), 0);
        std::atomic<std::size_t> reportersDone{0};
        std::vector<std::thread> reporters;
        for (std::size_t c = 0; c < chains.size(); ++c) {
            reporters.emplace_back([&, c] {
                MainQueue::main().sync([&] {
                    if (!released.exchange(true)) {
                        workerReleased->count_down();
                    }
                    std::function<void(std::size_t)> enter = [&](std::size_t depth) {
                        if (depth == chains[c].size()) {
                            ++innermostRuns[c];
                            return;
                        }
                        queues[chains[c][depth]]->sync([&] { enter(depth + 1); });
                    };
                    enter(0);
                });
                ++reportersDone;
            });
        }
        bool outerRan = false;
        queues[awaited]->sync([&] { outerRan = true; });
        EXPECT_TRUE(mainThread.pump().runUntil([&] { return reportersDone.load() == chains.size(); },
                                               Testing::eventuallyLimit));
        for (auto& reporter : reporters) {
            reporter.join();
        }
        EXPECT_TRUE(outerRan);
        EXPECT_EQ(innermostRuns, std::vector<int>(chains.size(), 1));
    }
}

TEST(SerialQueueWorker, IsNamedAfterTheLastPartOfItsLabel) {
    struct Case {
        const char* label;
        const char* name;
    };
    const Case cases[] = {
        {"com.veltrane.Dotfield.imageProcessingQueue", "imageProcessing"},
        {"com.veltrane.Dotfield.safeStateQueue", "safeState"},
        {"com.veltrane.Dotfield.electronicsCommunicationQueue", "electronicsComm"}, // cut to 15
        {"plain", "plain"},
    };
    for (const Case& c : cases) {
        SerialQueue queue(c.label);
        std::string name;
        queue.async([&] {
            char text[16] = {};
            ::pthread_getname_np(::pthread_self(), text, sizeof text);
            name = text;
        });
        queue.sync([] {}); // after the work submitted before it
        EXPECT_EQ(name, c.name) << c.label;
    }
}

TEST(SerialQueueLifetime, DestructionRunsTheWorkAlreadySubmitted) {
    std::atomic<int> ran{0};
    {
        SerialQueue queue("com.veltrane.Dotfield.shortLived");
        for (int i = 0; i < 10; ++i) {
            queue.async([&] { ++ran; });
        }
    }
    EXPECT_EQ(ran, 10);
}

TEST(SerialQueueLifetime, TheLastOwnerMayReleaseTheQueueFromItsOwnWork) {
    auto queue = std::make_shared<SerialQueue>("com.veltrane.Dotfield.selfReleasing");
    std::atomic<bool> done{false};
    queue->async([&done, owner = queue]() mutable {
        owner.reset();
        done = true;
    });
    queue.reset();
    while (!done) {
        std::this_thread::yield();
    }
}

} // namespace
} // namespace Dotfield
