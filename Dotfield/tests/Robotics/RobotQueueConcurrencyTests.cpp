#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "Dotfield/Platform/MainQueue.hpp"
#include "Dotfield/tests/Robotics/RecordingRobot.hpp"
#include "Dotfield/tests/Support/Eventually.hpp"

namespace Dotfield {
namespace {

using testing::emptySettings;
using testing::RecordingRobot;
using VeltranePatterns::AxisFlags;
using VeltranePatterns::Coordinate;

class RobotQueueTest : public ::testing::Test {
  protected:
    void SetUp() override {
        robot->addObserverForMovementCompletion([this](bool busy) {
            EXPECT_TRUE(MainQueue::main().isCurrent());
            seen.push_back(busy);
        });
    }

    ScopedMainThreadPump mainThread;
    std::shared_ptr<RecordingRobot> robot = Robot::make<RecordingRobot>(emptySettings());
    // Touched on the main thread only.
    std::vector<bool> seen;
};

// The robot is free only when the last operation queued has ended: the first
// operation's end, with the second still to run, tells no one it is free.
TEST_F(RobotQueueTest, TwoOperationsRunInOrderAndTheRobotIsFreeOnlyAfterTheSecond) {
    std::mutex mutex;
    std::vector<int> ran;
    robot->runOnRoboticsQueue([&] {
        EXPECT_TRUE(robot->serialDispatchQueue().isCurrent());
        std::lock_guard lock(mutex);
        ran.push_back(1);
    });
    // Queued from the main thread, the first true is told before the call returns.
    EXPECT_EQ(seen, (std::vector<bool>{true}));
    robot->runOnRoboticsQueue([&] {
        std::lock_guard lock(mutex);
        ran.push_back(2);
    });
    ASSERT_TRUE(mainThread.pump().runUntil([&] { return !seen.empty() && !seen.back(); },
                                           Dotfield::Testing::eventuallyLimit));
    EXPECT_EQ(seen, (std::vector<bool>{true, true, false}));
    std::lock_guard lock(mutex);
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
}

// An operation queued while another runs, from another thread: the end of
// the running one leaves the robot busy until the queued one has ended.
TEST_F(RobotQueueTest, AnOperationQueuedWhileAnotherRunsKeepsTheRobotBusy) {
    std::promise<void> firstRunning;
    std::promise<void> releaseFirst;
    robot->runOnRoboticsQueue([&] {
        firstRunning.set_value();
        releaseFirst.get_future().wait();
    });
    firstRunning.get_future().wait();
    std::atomic<bool> secondRan{false};
    std::promise<void> secondRunning;
    std::promise<void> releaseSecond;
    std::thread caller([&] {
        robot->runOnRoboticsQueue([&] {
            secondRunning.set_value();
            releaseSecond.get_future().wait();
            secondRan.store(true);
        });
    });
    caller.join();
    // The second operation's true reaches the main thread, then the first ends.
    ASSERT_TRUE(
        mainThread.pump().runUntil([&] { return seen.size() == 2; }, Dotfield::Testing::eventuallyLimit));
    releaseFirst.set_value();
    // The first's end was posted to the main thread before the second began;
    // main-thread work runs in order, so it has been handled once a marker
    // posted now has run.
    secondRunning.get_future().wait();
    std::atomic<bool> marker{false};
    MainQueue::main().async([&] { marker.store(true); });
    ASSERT_TRUE(
        mainThread.pump().runUntil([&] { return marker.load(); }, Dotfield::Testing::eventuallyLimit));
    EXPECT_EQ(seen, (std::vector<bool>{true, true})) << "free while the second operation still waits";
    releaseSecond.set_value();
    ASSERT_TRUE(mainThread.pump().runUntil([&] { return !seen.back(); }, Dotfield::Testing::eventuallyLimit));
    EXPECT_TRUE(secondRan.load());
    EXPECT_EQ(seen, (std::vector<bool>{true, true, false}));
}

TEST_F(RobotQueueTest, AnOperationQueuedFromAnotherThreadIsToldOnTheMainThread) {
    std::thread caller([&] { robot->runOnRoboticsQueue([] {}); });
    caller.join();
    ASSERT_TRUE(
        mainThread.pump().runUntil([&] { return seen.size() == 2; }, Dotfield::Testing::eventuallyLimit));
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));
}

TEST_F(RobotQueueTest, AnOperationThatEndsByAnErrorStillEndsTheBusyState) {
    robot->runOnRoboticsQueue([] { throw std::runtime_error("escaped"); });
    ASSERT_TRUE(
        mainThread.pump().runUntil([&] { return seen.size() == 2; }, Dotfield::Testing::eventuallyLimit));
    robot->runOnRoboticsQueue([] {});
    ASSERT_TRUE(
        mainThread.pump().runUntil([&] { return seen.size() == 4; }, Dotfield::Testing::eventuallyLimit));
    EXPECT_EQ(seen, (std::vector<bool>{true, false, true, false}));
}

TEST_F(RobotQueueTest, AnAbortFromTheMainThreadStopsAQueuedMove) {
    robot->placeAxesAt(Coordinate::zero);
    std::atomic<bool> polling{false};
    // The axes keep moving until the abort is seen.
    robot->answerPollsWith([&](AxisFlags asked) {
        polling.store(true);
        return asked;
    });
    std::atomic<bool> aborted{false};
    robot->runOnRoboticsQueue([&] {
        try {
            robot->moveToPosition(Coordinate(10000.0, 0.0, 0.0));
        } catch (const RoboticsError& error) {
            aborted.store(error.kind() == RoboticsError::Kind::abortedDuringMove);
        }
    });
    ASSERT_TRUE(
        mainThread.pump().runUntil([&] { return polling.load(); }, Dotfield::Testing::eventuallyLimit));
    robot->setMovementAborted(true);
    ASSERT_TRUE(
        mainThread.pump().runUntil([&] { return seen.size() == 2; }, Dotfield::Testing::eventuallyLimit));
    EXPECT_TRUE(aborted.load());
    EXPECT_FALSE(robot->movementAborted());
    // The fake's axes went straight to the target; the position read back is believed.
    EXPECT_EQ(robot->currentCoordinate(), Coordinate(10000.0, 0.0, 0.0));
}

TEST_F(RobotQueueTest, FieldsCanBeUsedFromTheMainThreadWhileAMoveRuns) {
    std::atomic<bool> done{false};
    robot->setCoordinateUpdateObserver([](const Coordinate&) {});
    robot->runOnRoboticsQueue([&] {
        for (int i = 1; i <= 200; ++i) {
            robot->moveToPosition(Coordinate(static_cast<double>(i), 0.0, 0.0));
        }
        done.store(true);
    });
    double lastX = 0.0;
    while (!done.load()) {
        const Coordinate position = robot->currentCoordinate();
        EXPECT_GE(position.x, lastX);
        lastX = position.x;
        robot->setSafePickupHeight(robot->safePickupHeight().value_or(0.0) + 1.0);
        robot->setCoordinateUpdateObserver([](const Coordinate&) {});
        mainThread.pump().runPending();
    }
    ASSERT_TRUE(
        mainThread.pump().runUntil([&] { return seen.size() == 2; }, Dotfield::Testing::eventuallyLimit));
    EXPECT_EQ(robot->currentCoordinate(), Coordinate(200.0, 0.0, 0.0));
}

} // namespace
} // namespace Dotfield
