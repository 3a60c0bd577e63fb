#include "Dotfield/Platform/SerialQueue.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <latch>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <stdexcept>
#include <string>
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
    SerialQueue queue{"com.veltrane.Dotfield.testQueue", QueueRank::electronics};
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

// Cancelling a thread unwinds it by an exception; AddressSanitizer's runtime
// fails on that unwinding, so the builds under it leave cancellation out.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool cancellingThreadsWorks = false;
#else
constexpr bool cancellingThreadsWorks = true;
#endif

// Breaches reported while it lives are collected instead of failing the test.
class CollectedBreaches {
  public:
    CollectedBreaches()
        : previous_(setWaitOrderBreachHandler([this](const WaitOrderBreach& breach) {
              std::lock_guard lock(mutex_);
              reported_.push_back(breach.waiter() + " | " + breach.blocker());
          })) {}
    ~CollectedBreaches() { setWaitOrderBreachHandler(std::move(previous_)); }
    CollectedBreaches(const CollectedBreaches&) = delete;
    CollectedBreaches& operator=(const CollectedBreaches&) = delete;

    std::vector<std::string> reported() const {
        std::lock_guard lock(mutex_);
        return reported_;
    }

  private:
    mutable std::mutex mutex_;
    std::vector<std::string> reported_;
    WaitOrderBreachHandler previous_;
};

// A thread queues A, then hands the main thread work that asks for the queue
// (B) while the main thread waits for its own turn there, queued before A.
// B runs after A, in its place; the main thread's turn, whose work cannot
// begin before B's ends, queues again behind B. Whether or not the worker had
// already reached that turn, nothing is refused and nothing hangs.
TEST_F(SerialQueueTest, SyncWorkNeverRunsAheadOfWorkSubmittedBeforeIt) {
    for (const bool workerReachedTheTurn : {false, true}) {
        SCOPED_TRACE(workerReachedTheTurn ? "the worker had reached the main thread's turn"
                                          : "the main thread's turn still queued");
        CollectedBreaches breaches;
        std::vector<std::string> order; // touched only with the queue held
        std::latch releaseWorker(1);
        std::atomic<pid_t> workerId{0};
        queue.async([&] {
            workerId = Testing::currentThreadId();
            releaseWorker.wait();
        });
        const pid_t mainThreadId = Testing::currentThreadId();
        std::thread reporter([&] {
            EXPECT_TRUE(Testing::waitUntilBlocked(mainThreadId));
            queue.async([&] { order.push_back("A"); });
            MainQueue::main().sync([&] {
                std::thread opener;
                if (workerReachedTheTurn) {
                    releaseWorker.count_down();
                    // The worker takes the main thread's turn and waits for it
                    // to be used.
                    EXPECT_TRUE(Testing::waitUntilBlocked(workerId.load()));
                } else {
                    // Opened once the main thread waits for B's turn.
                    opener = std::thread([&] {
                        EXPECT_TRUE(Testing::waitUntilBlocked(mainThreadId));
                        releaseWorker.count_down();
                    });
                }
                queue.sync([&] { order.push_back("B"); });
                if (opener.joinable()) {
                    opener.join();
                }
            });
        });
        queue.sync([&] { order.push_back("waited"); });
        reporter.join();
        queue.sync([&] { order.push_back("after"); });
        EXPECT_EQ(order, (std::vector<std::string>{"A", "B", "waited", "after"}));
        EXPECT_EQ(breaches.reported(), std::vector<std::string>{});
    }
}

// Work holding the queue waits for the main thread, and what the main thread
// runs for it asks for that queue: refused at once instead of hanging,
// whether the main thread waits for the queue meanwhile or serves its events.
TEST_F(SerialQueueTest, ServedWorkAskingForTheQueueItsCallerHoldsIsRefusedInsteadOfHanging) {
    for (const bool mainThreadWaitsForTheQueue : {true, false}) {
        SCOPED_TRACE(mainThreadWaitsForTheQueue ? "main thread waits for the queue"
                                                : "main thread serves events");
        CollectedBreaches breaches;
        std::vector<std::string> order; // touched only with the queue held
        std::atomic<bool> refused{false};
        std::atomic<bool> holderDone{false};
        queue.async([&] {
            MainQueue::main().sync([&] {
                try {
                    queue.sync([&] { order.push_back("inner"); });
                } catch (const WaitOrderBreach&) {
                    refused = true;
                }
            });
            order.push_back("holder");
            holderDone = true;
        });
        if (mainThreadWaitsForTheQueue) {
            queue.sync([&] { order.push_back("waited"); });
        } else {
            EXPECT_TRUE(
                mainThread.pump().runUntil([&] { return holderDone.load(); }, Testing::eventuallyLimit));
            queue.sync([&] { order.push_back("waited"); });
        }
        EXPECT_TRUE(refused);
        EXPECT_EQ(order, (std::vector<std::string>{"holder", "waited"}));
        const auto reported = breaches.reported();
        ASSERT_EQ(reported.size(), 1U);
        EXPECT_NE(reported[0].find("testQueue (rank 40) |"), std::string::npos) << reported[0];
        EXPECT_NE(reported[0].find("| queue com.veltrane.Dotfield.testQueue (rank 40)"), std::string::npos)
            << reported[0];
    }
}

// A thread holding a queue may wait only for one ranked strictly below it. A
// refused wait queues nothing: both queues go on as before.
TEST(SerialQueueWaitOrder, AThreadWaitsOnlyForQueuesRankedBelowWhatItHolds) {
    ScopedMainThreadPump mainThread;
    struct Case {
        QueueRank held;
        QueueRank awaited;
        bool allowed;
    };
    const Case cases[] = {
        {QueueRank::electronics, QueueRank::serialPort, true},
        {QueueRank::serialPort, QueueRank::electronics, false},
        {QueueRank::electronics, QueueRank::electronics, false},
    };
    for (const Case& c : cases) {
        SerialQueue outer("com.veltrane.Dotfield.outerQueue", c.held);
        SerialQueue inner("com.veltrane.Dotfield.innerQueue", c.awaited);
        CollectedBreaches breaches;
        bool innerRan = false;
        bool refused = false;
        std::thread([&] {
            outer.sync([&] {
                try {
                    inner.sync([&] { innerRan = true; });
                } catch (const WaitOrderBreach&) {
                    refused = true;
                }
            });
        }).join();
        EXPECT_EQ(innerRan, c.allowed);
        EXPECT_EQ(refused, !c.allowed);
        ASSERT_EQ(breaches.reported().size(), c.allowed ? 0U : 1U);
        if (!c.allowed) {
            const std::string text = breaches.reported()[0];
            EXPECT_NE(text.find("innerQueue"), std::string::npos) << text;
            EXPECT_NE(text.find("outerQueue"), std::string::npos) << text;
        }
        EXPECT_EQ(inner.sync([] { return 1; }) + outer.sync([] { return 1; }), 2);
    }
}

// A thread cancelled while it waits for its turn leaves by an exception: its
// turn leaves the queue, and the work behind it goes on.
TEST_F(SerialQueueTest, AWaitLeftByAnExceptionGivesItsTurnBack) {
    if (!cancellingThreadsWorks) {
        GTEST_SKIP() << "AddressSanitizer fails on a cancelled thread's unwinding";
    }
    std::latch releaseWorker(1);
    queue.async([&] { releaseWorker.wait(); });
    std::atomic<pid_t> waiterId{0};
    std::atomic<bool> ran{false};
    std::thread waiter([&] {
        waiterId = Testing::currentThreadId();
        queue.sync([&] { ran = true; });
    });
    EXPECT_TRUE(Testing::eventually([&] { return waiterId.load() != 0; }));
    EXPECT_TRUE(Testing::waitUntilBlocked(waiterId.load()));
    ::pthread_cancel(waiter.native_handle());
    waiter.join();
    releaseWorker.count_down();
    EXPECT_EQ(queue.sync([] { return 1; }), 1);
    EXPECT_FALSE(ran);
}

// Seeded rounds against four queues ranked 10 to 40: the main thread waits for
// one whose worker is held, while one to three threads queue work, hand the
// main thread work, nest waits for random queues (in and out of order), wait
// and get cancelled (not under AddressSanitizer), and throw from their work;
// queued work does the same.
// Every wait is predicted from the rule alone (refused exactly when the queue
// is not held by the thread and ranks at or above anything the thread holds,
// awaits or serves, its own waits for that same queue aside) and must turn
// out so; no two turns on a queue overlap;
// every thread's work starts on each queue in the order it was submitted
// (work the main thread runs for a thread counting as that thread's); every
// refusal is reported as a breach; every round ends.
//
// Building this program with DOTFIELD_LOOSE_WAIT_ORDER_CHECK makes every
// refused wait all the same, as it would be without the check: the first
// round whose served work asks for a queue its caller holds then hangs, and
// the watchdog ends the program.
class WaitOrderStress {
  public:
    static constexpr int queueCount = 4;
    // The main queue's place in the order records.
    static constexpr int mainQueueIndex = queueCount;

    explicit WaitOrderStress(std::uint32_t seed) : random_(seed) {
        for (int i = 0; i < queueCount; ++i) {
            queues_.push_back(std::make_unique<SerialQueue>(
                "com.veltrane.Dotfield.stressQueue" + std::to_string(i), static_cast<QueueRank>(rankOf(i))));
        }
    }

    void runRound(MainThreadPump& pump);

    int overlaps() const { return overlaps_; }
    int mispredictions() const { return mispredictions_; }
    int refusals() const { return refusals_; }
    int placesGivenUp() const { return placesGivenUp_; }
    int cancellations() const { return cancellations_; }
    int thrown() const { return thrown_; }
    std::vector<std::string> reorders() const {
        std::lock_guard lock(mutex_);
        return reorders_;
    }

  private:
    struct Plan;
    struct Step {
        enum class Kind { sync, mainSync, async, mainAsync, cancelledWait } kind = Kind::sync;
        int queue = 0;
        std::shared_ptr<const Plan> plan;
    };
    struct Plan {
        std::vector<Step> steps;
        bool throws = false;
    };

    // What the calling thread holds and awaits, as the rule sees it, and whose
    // work it runs.
    struct ThreadView {
        int submitter = 0;
        struct Claim {
            int queue = 0;
            // Held or awaited by a thread this one serves.
            bool served = false;
        };
        std::vector<Claim> claims;
        std::vector<int> held;
    };
    static ThreadView& view() {
        thread_local ThreadView threadView;
        return threadView;
    }
    int submitterOfThisThread() {
        auto& self = view();
        if (self.submitter == 0) {
            self.submitter = ++submitters_;
        }
        return self.submitter;
    }

    static int rankOf(int queue) { return 10 * (queue + 1); }
    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

    std::shared_ptr<const Plan> makePlan(int depth);
    Step makeStep(int depth);
    void runPlan(const Plan& plan);
    void run(const Step& step);
    void runSync(const Step& step);
    void runMainSync(const Step& step);
    void runAsync(const Step& step);
    void runCancelledWait(const Step& step);
    void finishPiece(const Plan& plan);
#ifdef DOTFIELD_LOOSE_WAIT_ORDER_CHECK
    void waitAnyway(int queue, int submitter, std::uint64_t number);
#endif

    std::uint64_t nextNumber(int submitter, int queue);
    void started(int submitter, int queue, std::uint64_t number);
    void enterTurn(int queue);
    void leaveTurn(int queue);
    void releaseGate();

    std::mt19937 random_;
    std::vector<std::unique_ptr<SerialQueue>> queues_;
    std::array<std::atomic<bool>, queueCount> busy_{};
    std::atomic<int> submitters_{0};
    std::atomic<int> outstanding_{0};
    std::atomic<int> overlaps_{0};
    std::atomic<int> mispredictions_{0};
    std::atomic<int> refusals_{0};
    std::atomic<int> placesGivenUp_{0};
    std::atomic<int> cancellations_{0};
    std::atomic<int> thrown_{0};
    std::shared_ptr<std::latch> gate_;
    std::atomic<bool> gateReleased_{false};
    mutable std::mutex mutex_;
    std::map<std::pair<int, int>, std::uint64_t> submitted_;
    std::map<std::pair<int, int>, std::uint64_t> lastStarted_;
    std::vector<std::string> reorders_;
};

std::shared_ptr<const WaitOrderStress::Plan> WaitOrderStress::makePlan(int depth) {
    auto plan = std::make_shared<Plan>();
    plan->throws = pick(0, 5) == 0;
    if (depth < 3) {
        for (int i = pick(0, 2); i > 0; --i) {
            plan->steps.push_back(makeStep(depth + 1));
        }
    }
    return plan;
}

WaitOrderStress::Step WaitOrderStress::makeStep(int depth) {
    using Kind = Step::Kind;
    const int draw = pick(0, 9);
    const Kind kind = draw < 4   ? Kind::sync
                      : draw < 6 ? Kind::mainSync
                      : draw < 8 ? Kind::async
                      : draw < 9 ? Kind::mainAsync
                                 : Kind::cancelledWait;
    Step step{kind, pick(0, queueCount - 1), nullptr};
    step.plan = makePlan(depth);
    return step;
}

std::uint64_t WaitOrderStress::nextNumber(int submitter, int queue) {
    std::lock_guard lock(mutex_);
    return ++submitted_[{submitter, queue}];
}

void WaitOrderStress::started(int submitter, int queue, std::uint64_t number) {
    std::lock_guard lock(mutex_);
    auto& last = lastStarted_[{submitter, queue}];
    if (number < last) {
        reorders_.push_back("submitter " + std::to_string(submitter) + " on queue " + std::to_string(queue) +
                            ": work " + std::to_string(number) + " started after work " +
                            std::to_string(last));
    }
    last = std::max(last, number);
}

void WaitOrderStress::enterTurn(int queue) {
    if (busy_[queue].exchange(true)) {
        ++overlaps_;
    }
}

void WaitOrderStress::leaveTurn(int queue) {
    busy_[queue] = false;
}

void WaitOrderStress::releaseGate() {
    if (!gateReleased_.exchange(true)) {
        gate_->count_down();
    }
}

void WaitOrderStress::finishPiece(const Plan& plan) {
    if (plan.throws) {
        ++thrown_;
        throw std::runtime_error("thrown by the work");
    }
}

void WaitOrderStress::runPlan(const Plan& plan) {
    for (const Step& step : plan.steps) {
        run(step);
    }
}

void WaitOrderStress::run(const Step& step) {
    const bool onMainThread = MainQueue::main().isCurrent();
    switch (step.kind) {
    case Step::Kind::sync:
        runSync(step);
        break;
    case Step::Kind::mainSync:
        if (!onMainThread) {
            runMainSync(step);
        }
        break;
    case Step::Kind::async:
        runAsync(step);
        break;
    case Step::Kind::mainAsync:
        if (!onMainThread) {
            const int submitter = submitterOfThisThread();
            const auto number = nextNumber(submitter, mainQueueIndex);
            MainQueue::main().async(
                [this, submitter, number] { started(submitter, mainQueueIndex, number); });
        }
        break;
    case Step::Kind::cancelledWait:
        if (!onMainThread && cancellingThreadsWorks) {
            runCancelledWait(step);
        }
        break;
    }
}

void WaitOrderStress::runSync(const Step& step) {
    auto& self = view();
    SerialQueue& queue = *queues_[step.queue];
    if (std::find(self.held.begin(), self.held.end(), step.queue) != self.held.end()) {
        // Held already: runs directly, without a turn.
        try {
            queue.sync([&] {
                runPlan(*step.plan);
                finishPiece(*step.plan);
            });
        } catch (const std::runtime_error&) {
        }
        return;
    }
    // The queue is not held here, so a claim of it by this thread itself is
    // a wait further up the stack, which gives its place up to this one.
    const bool predictedRefusal =
        std::any_of(self.claims.begin(), self.claims.end(), [&](const ThreadView::Claim& claim) {
            return rankOf(step.queue) >= rankOf(claim.queue) && (claim.served || claim.queue != step.queue);
        });
    if (!predictedRefusal &&
        std::any_of(self.claims.begin(), self.claims.end(), [&](const ThreadView::Claim& claim) {
            return !claim.served && claim.queue == step.queue;
        })) {
        ++placesGivenUp_;
    }
    const int submitter = submitterOfThisThread();
    const auto number = nextNumber(submitter, step.queue);
    bool refused = false;
    self.claims.push_back({step.queue, false});
    try {
        queue.sync([&] {
            started(submitter, step.queue, number);
            enterTurn(step.queue);
            self.held.push_back(step.queue);
            runPlan(*step.plan);
            self.held.pop_back();
            leaveTurn(step.queue);
            finishPiece(*step.plan);
        });
    } catch (const WaitOrderBreach&) {
        refused = true;
        ++refusals_;
#ifdef DOTFIELD_LOOSE_WAIT_ORDER_CHECK
        waitAnyway(step.queue, submitter, number);
#endif
    } catch (const std::runtime_error&) {
    }
    self.claims.pop_back();
    if (refused != predictedRefusal) {
        ++mispredictions_;
    }
}

#ifdef DOTFIELD_LOOSE_WAIT_ORDER_CHECK
// The refused wait made all the same, as it would be without the check: on a
// thread of its own that the caller waits for (serving the main thread's
// work meanwhile, as a wait of the main thread does).
void WaitOrderStress::waitAnyway(int queue, int submitter, std::uint64_t number) {
    std::atomic<bool> done{false};
    std::thread helper([&] {
        queues_[queue]->sync([&] {
            started(submitter, queue, number);
            enterTurn(queue);
            leaveTurn(queue);
        });
        done = true;
        MainQueue::main().wakeWaitingMainThread();
    });
    if (MainQueue::main().isCurrent()) {
        MainQueue::main().waitServicingSyncWork([&] { return done.load(); });
    }
    helper.join();
}
#endif

void WaitOrderStress::runMainSync(const Step& step) {
    std::vector<ThreadView::Claim> callerClaims = view().claims;
    for (auto& claim : callerClaims) {
        claim.served = true;
    }
    const int caller = submitterOfThisThread();
    const auto number = nextNumber(caller, mainQueueIndex);
    try {
        MainQueue::main().sync([&] {
            releaseGate();
            auto& self = view();
            const int ownSubmitter = submitterOfThisThread();
            const std::size_t depth = self.claims.size();
            self.submitter = caller;
            self.claims.insert(self.claims.end(), callerClaims.begin(), callerClaims.end());
            started(caller, mainQueueIndex, number);
            runPlan(*step.plan);
            self.claims.resize(depth);
            self.submitter = ownSubmitter;
            finishPiece(*step.plan);
        });
    } catch (const std::runtime_error&) {
    }
}

void WaitOrderStress::runAsync(const Step& step) {
    const int submitter = submitterOfThisThread();
    const auto number = nextNumber(submitter, step.queue);
    ++outstanding_;
    queues_[step.queue]->async([this, step, submitter, number] {
        auto& self = view();
        started(submitter, step.queue, number);
        enterTurn(step.queue);
        self.claims.push_back({step.queue, false});
        self.held.push_back(step.queue);
        runPlan(*step.plan);
        self.held.pop_back();
        self.claims.pop_back();
        leaveTurn(step.queue);
        --outstanding_;
        // Logged by the queue, which goes on.
        finishPiece(*step.plan);
    });
}

void WaitOrderStress::runCancelledWait(const Step& step) {
    std::atomic<pid_t> waiterId{0};
    SerialQueue& queue = *queues_[step.queue];
    std::thread waiter([&] {
        waiterId = Testing::currentThreadId();
        queue.sync([] {});
    });
    EXPECT_TRUE(Testing::eventually([&] { return waiterId.load() != 0; }));
    EXPECT_TRUE(Testing::waitUntilBlocked(waiterId.load()));
    ::pthread_cancel(waiter.native_handle());
    waiter.join();
    ++cancellations_;
}

void WaitOrderStress::runRound(MainThreadPump& pump) {
    gate_ = std::make_shared<std::latch>(1);
    gateReleased_ = false;
    const int awaited = pick(0, queueCount - 1);
    queues_[awaited]->async([gate = gate_] { gate->wait(); });
    const auto mainPlan = makePlan(1);
    std::vector<std::vector<Step>> scripts(static_cast<std::size_t>(pick(1, 3)));
    for (auto& script : scripts) {
        for (int i = pick(0, 2); i > 0; --i) {
            script.push_back(makeStep(1));
            script.back().kind = pick(0, 1) == 0 ? Step::Kind::async : Step::Kind::mainAsync;
        }
        // The first wait hands the main thread work, which opens the gate.
        script.push_back(makeStep(1));
        script.back().kind = Step::Kind::mainSync;
        for (int i = pick(1, 3); i > 0; --i) {
            script.push_back(makeStep(1));
        }
    }
    const pid_t mainThreadId = Testing::currentThreadId();
    std::atomic<std::size_t> reportersDone{0};
    std::vector<std::thread> reporters;
    // The reporters start once the main thread waits for its turn.
    std::latch mainThreadWaits(1);
    for (std::size_t r = 0; r < scripts.size(); ++r) {
        reporters.emplace_back([&, r, script = scripts[r]] {
            if (r == 0) {
                EXPECT_TRUE(Testing::waitUntilBlocked(mainThreadId));
                mainThreadWaits.count_down();
            }
            mainThreadWaits.wait();
            for (const Step& step : script) {
                run(step);
            }
            ++reportersDone;
        });
    }
    run(Step{Step::Kind::sync, awaited, mainPlan});
    EXPECT_TRUE(
        pump.runUntil([&] { return reportersDone.load() == scripts.size() && outstanding_.load() == 0; },
                      Testing::eventuallyLimit));
    for (auto& reporter : reporters) {
        reporter.join();
    }
    pump.runPending();
}

TEST(SerialQueueWaitOrder, SeededStressKeepsTurnsApartOrderKeptAndEveryBreachReported) {
    ScopedMainThreadPump mainThread;
    constexpr std::uint32_t seed = 20261214;
    constexpr int rounds = 150;
    std::atomic<int> reported{0};
    std::atomic<int> unnamed{0};
    const auto previous = setWaitOrderBreachHandler([&](const WaitOrderBreach& breach) {
        ++reported;
        if (breach.waiter().find("stressQueue") == std::string::npos ||
            breach.blocker().find("stressQueue") == std::string::npos) {
            ++unnamed;
        }
    });
    // A round that never ends has hung: nothing else would end the program.
    std::mutex watchMutex;
    std::condition_variable watchCondition;
    int roundsDone = 0;
    std::thread watchdog([&] {
        std::unique_lock lock(watchMutex);
        for (int seen = 0; seen < rounds; seen = roundsDone) {
            if (!watchCondition.wait_for(lock, Testing::eventuallyLimit,
                                         [&] { return roundsDone != seen; })) {
                std::fprintf(stderr, "Wait order stress, seed %u: round %d hung\n", seed, seen);
                std::abort();
            }
        }
    });
    WaitOrderStress stress(seed);
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE("seed " + std::to_string(seed) + ", round " + std::to_string(round));
        stress.runRound(mainThread.pump());
        std::lock_guard lock(watchMutex);
        ++roundsDone;
        watchCondition.notify_all();
    }
    watchdog.join();
    setWaitOrderBreachHandler(previous);
    EXPECT_EQ(stress.overlaps(), 0);
    EXPECT_EQ(stress.reorders(), std::vector<std::string>{});
    EXPECT_EQ(stress.mispredictions(), 0);
    EXPECT_EQ(reported.load(), stress.refusals());
    EXPECT_EQ(unnamed.load(), 0);
    // The rounds reached what they are for.
    EXPECT_GT(stress.refusals(), 0);
    EXPECT_GT(stress.placesGivenUp(), 0);
    EXPECT_EQ(stress.cancellations() > 0, cancellingThreadsWorks);
    EXPECT_GT(stress.thrown(), 0);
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
        SerialQueue queue(c.label, QueueRank::serialPort);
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
        SerialQueue queue("com.veltrane.Dotfield.shortLived", QueueRank::serialPort);
        for (int i = 0; i < 10; ++i) {
            queue.async([&] { ++ran; });
        }
    }
    EXPECT_EQ(ran, 10);
}

TEST(SerialQueueLifetime, TheLastOwnerMayReleaseTheQueueFromItsOwnWork) {
    auto queue = std::make_shared<SerialQueue>("com.veltrane.Dotfield.selfReleasing", QueueRank::serialPort);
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
