#pragma once
// A serial work queue: one worker thread runs asynchronous work in submission
// order. Synchronous work waits until everything submitted before it has run and
// then runs on the calling thread while the queue counts as busy, so it is
// serialised with the queue's other work without a thread switch; on an idle
// queue it starts at once, without waking the worker. A thread that already
// holds the queue (its worker, or a caller inside sync) runs sync work directly
// instead of waiting for itself.
//
// Every queue has a rank, and a thread waits only for a queue ranked below all
// it holds, awaits or serves (WaitOrder.hpp, where the ranks and the waits for
// the main thread are listed); a wait that would break that order is refused
// with a WaitOrderBreach before it queues anything.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "Dotfield/Platform/WaitOrder.hpp"

namespace Dotfield {

class SerialQueue {
  public:
    SerialQueue(std::string label, QueueRank rank);
    // Runs the work already submitted, then ends the worker thread. Safe to run
    // from the queue's own work (the last owner released there): the worker then
    // finishes on its own.
    ~SerialQueue();
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    const std::string& label() const;

    // True while the calling thread runs work of this queue (async work on the
    // worker, or sync work on the caller's thread).
    bool isCurrent() const;

    // Runs the work later on the worker thread; never waits. An exception that
    // escapes the work is logged and the queue goes on.
    void async(std::function<void()> work);

    // Runs the work on the calling thread once everything submitted before it
    // has run, and hands back its result or exception. Directly when the
    // calling thread holds the queue. On the main thread, work that other
    // threads hand to the main queue synchronously is served while waiting, so
    // the queue's own work may wait for the main thread without a deadlock, as
    // long as that work keeps to the wait order. When that work asks for the
    // queue the main thread waits for, it queues behind everything submitted
    // so far and the main thread's own turn queues again behind it. Throws a
    // WaitOrderBreach, without queueing anything, when the wait would break
    // the order. A wait left by an exception (a cancelled thread) gives its
    // turn back.
    template <typename F> std::invoke_result_t<F&> sync(F&& work) {
        if (isCurrent()) {
            return work();
        }
        Hold hold(*this);
        return work();
    }

  private:
    struct State;
    struct Ticket;
    class Hold;

    static void runWorker(const std::shared_ptr<State>& state);
    static void grantAndWaitForRelease(Ticket& ticket);
    // Takes the ticket out of the queue's entries (the queue's mutex held);
    // false when the worker has reached it already.
    static bool removeEntry(State& state, const std::shared_ptr<Ticket>& ticket);
    // Lets the worker go on past the ticket's turn.
    static void release(Ticket& ticket);
    // The calling thread's waits for a turn, outermost first. Only the main
    // thread nests them: it runs other threads' work while it waits.
    static std::vector<Hold*>& waitingHolds();

    // Holds the queue exclusively on the calling thread for its lifetime.
    class Hold {
      public:
        explicit Hold(SerialQueue& queue);
        ~Hold();
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

      private:
        void waitForGrant();
        void withdraw();

        std::shared_ptr<State> state_;
        // None when the caller took the idle queue directly.
        std::shared_ptr<Ticket> ticket_;
        std::optional<WaitOrder::ScopedClaim> claim_;
    };

    std::shared_ptr<State> state_;
};

} // namespace Dotfield
