#pragma once
// Who may wait for whom. Every serial queue has a rank (QueueRank below) and
// one rule keeps every wait from closing a cycle:
//
//   A thread may wait for a queue only when the queue ranks strictly below
//   every queue the thread holds, every queue it already waits for further up
//   its stack, and every queue held or awaited by a thread it serves.
//
// One wait is let through instead: for a queue the thread itself already
// waits for further up its stack (the main thread, waiting for a turn, runs
// work that asks for the same queue). The outer wait has not begun its work
// and cannot before the inner one ends, so it gives its place up: the inner
// wait queues behind everything submitted so far, and the outer one queues
// again behind it (SerialQueue.cpp). Every other thread's work keeps its
// order, and the outer wait still waits only for work on that queue.
//
// "Serves": the main thread runs work that another thread hands it with
// MainQueue::sync while that thread stands still, holding what it holds; the
// served work counts as that thread's for the rule, so it may not wait for
// what its caller holds (that would never be let go) nor for anything ranked
// at or above it. Running sync work on a queue the thread already holds is no
// wait and always allowed.
//
// Why this cannot hang: a thread blocked in a wait for queue Q waits for work
// on Q ahead of it and for Q's holder. Both wait, if at all, only for queues
// ranked below Q, or for the main thread. The main thread, whenever it waits
// for a queue, serves the work other threads hand it with MainQueue::sync,
// and that work waits only below everything its caller and the main thread
// hold or await. Every chain of waits therefore descends in rank and ends.
//
// Waits for the main thread. The main thread never waits for itself
// (MainQueue::sync runs directly there) and serves sync work whenever it
// waits for a queue, so any thread may wait for it; what matters is what the
// served work waits for, and the rule above covers that. The places that
// wait for the main thread, and why none closes a cycle:
//   - error questions (presentError): the question and the action of its
//     answer run on the main thread for a device's failing work, which may
//     hold its queue; the actions set flags, close links and hand work on to
//     queues asynchronously, so they wait for nothing the caller holds;
//   - printing's progress and its end: from the print run on the robot's
//     queue; the served work reads and writes the document and its preview
//     and waits for no queue;
//   - electronics work: the status poll's tick on the electronics queue hands
//     its readings and state to the windows; windows wait for no device queue;
//   - the humidity loop's start: from the electronics queue's launch work;
//     the served work registers the loop, shows the window and reports the
//     status, and may read the relay box, which ranks below the electronics;
//   - the robot's hand-over to the manual controls: at launch on the main
//     thread itself (run directly); the controls queue their work on the
//     robot's queue instead of waiting for it.
// The main thread's own waits are for device queues from windows and the
// shell (a device's state read, a link closed at shutdown) and the bounded
// waits at the end of a run (MainThreadWait); while it holds a queue's turn
// the rule applies to it like to any thread.
//
// A wait that would break the rule is refused when it begins: it is logged,
// handed to the breach handler when one is installed (test programs install
// one that fails the test), and thrown as a WaitOrderBreach to the caller,
// before anything is queued, so the queue's order is untouched and nothing
// hangs.

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace Dotfield {

// Lower ranks are waited for by higher ones, never the other way round.
enum class QueueRank : int {
    // A serial port's exchanges; waits for nothing.
    serialPort = 10,
    // The electronics' dispenser statistics; waits for nothing.
    dispenserStatistics = 15,
    // Frames being processed; waits for nothing.
    imageProcessing = 15,
    // The relay box's work; waits for its serial port.
    relay = 20,
    // Switching energised outputs off after a failed exchange; opens the
    // relay and stops the drive on the electronics' port.
    safeState = 30,
    // The electronics' work; waits for its port, its statistics and the safe
    // state.
    electronics = 40,
    // The robot's work, printing included; waits for its port, the
    // electronics, the relay and the safe state.
    robot = 50,
    // A camera's work; waits for frame processing.
    camera = 60,
    // Camera callbacks; may read the camera.
    cameraCallback = 70,
    // Working out a print order; waits for nothing but is ranked high so it
    // may read anything below.
    printOrder = 80,
};

// A wait refused because it could close a cycle. what() names both sides.
class WaitOrderBreach : public std::logic_error {
  public:
    WaitOrderBreach(std::string waiter, std::string blocker);
    // The wait that was refused ("main thread waits for queue X (rank 40)").
    const std::string& waiter() const { return waiter_; }
    // What it would have waited behind ("queue Y (rank 30), held by this thread").
    const std::string& blocker() const { return blocker_; }

  private:
    std::string waiter_;
    std::string blocker_;
};

// Called with every breach before it is thrown, on the thread that breached.
// None by default: the program logs the breach and the caller handles the
// error. Test programs install one that fails the test. Answers the previous
// handler.
using WaitOrderBreachHandler = std::function<void(const WaitOrderBreach&)>;
WaitOrderBreachHandler setWaitOrderBreachHandler(WaitOrderBreachHandler handler);

namespace WaitOrder {

// What a thread holds, awaits or serves.
struct Claim {
    enum class Kind { held, awaited };
    const void* queue = nullptr;
    int rank = 0;
    std::string label;
    Kind kind = Kind::held;
    // Empty for the thread's own claims; otherwise the thread it serves.
    std::string servedFor;
};

using Claims = std::vector<Claim>;

// Throws a WaitOrderBreach (after logging it and handing it to the handler)
// when the calling thread may not wait for the queue. Its own waits for the
// same queue further up its stack do not count (see above).
void checkWait(const void* queue, QueueRank rank, const std::string& label);

// Everything the calling thread holds, awaits or serves, for work it hands
// to the main thread while it waits.
std::shared_ptr<const Claims> currentClaims();

// A claim of the calling thread for its lifetime.
class ScopedClaim {
  public:
    ScopedClaim(const void* queue, QueueRank rank, const std::string& label, Claim::Kind kind);
    ~ScopedClaim();
    ScopedClaim(const ScopedClaim&) = delete;
    ScopedClaim& operator=(const ScopedClaim&) = delete;

  private:
    std::size_t depth_;
};

// The calling thread serves another thread's claims for its lifetime.
class ScopedServing {
  public:
    explicit ScopedServing(const std::shared_ptr<const Claims>& claims);
    ~ScopedServing();
    ScopedServing(const ScopedServing&) = delete;
    ScopedServing& operator=(const ScopedServing&) = delete;

  private:
    std::size_t depth_;
};

} // namespace WaitOrder

} // namespace Dotfield
