/*
 * Runs work on a main thread through a replaceable binding. MainThreadPump is a binding whose
 * thread drains posted closures itself. MainQueue keeps its own list of entries and posts one
 * runNextEntry to the current binding for each entry, so a post only ever makes the queue take its
 * oldest entry. Entries whose caller blocks in runAndWait carry that caller's claims, and a main
 * thread that is waiting itself can run them through waitServicingSyncWork. ScopedMainThreadPump
 * binds a fresh pump for its lifetime, then restores the previous binding and drops the queued
 * work nobody waits for.
 */
#include "Dotfield/Platform/MainQueue.hpp"

#include <algorithm>
#include <exception>
#include <iterator>
#include <string>
#include <unistd.h>

#include "Diagnostics/ProgramStop.hpp"
#include "Dotfield/Platform/Log.hpp"

namespace Dotfield {

namespace {

bool onProcessMainThread() {
    // On Linux the process's first thread has the process id as its thread id, so this recognises
    // the main thread without recording its id.
    return gettid() == getpid();
}

void runLoggingFailure(const std::function<void()>& work) {
    try {
        // Errors are logged and swallowed, so one failing closure cannot end the draining loop or
        // escape into the binding.
        work();
    } catch (const std::exception& error) {
        writeLogLine(std::string("Uncaught error in main-thread work: ") + error.what());
    } catch (...) {
        writeLogLine("Uncaught error in main-thread work");
    }
}

} // namespace

// MainThreadPump

MainThreadPump::MainThreadPump() : mainThread_(std::this_thread::get_id()) {}

MainThreadPump::MainThreadPump(ProcessMainThread) : processMainThread_(true) {}

std::shared_ptr<MainThreadPump> MainThreadPump::forProcessMainThread() {
    return std::shared_ptr<MainThreadPump>(new MainThreadPump(ProcessMainThread{}));
}

bool MainThreadPump::isMainThread() const {
    if (processMainThread_) {
        return onProcessMainThread();
    }
    return std::this_thread::get_id() == mainThread_;
}

void MainThreadPump::post(std::function<void()> work) {
    std::lock_guard lock(mutex_);
    work_.push_back(std::move(work));
    posted_.notify_all();
}

std::size_t MainThreadPump::runPending() {
    std::size_t count = 0;
    for (;;) {
        std::function<void()> next;
        {
            std::lock_guard lock(mutex_);
            // The lock is held only to take one closure; running it unlocked lets the work post
            // more, which this same loop runs before it returns.
            if (work_.empty()) {
                return count;
            }
            next = std::move(work_.front());
            work_.pop_front();
        }
        runLoggingFailure(next);
        ++count;
    }
}

bool MainThreadPump::runUntil(const std::function<bool()>& condition, std::chrono::nanoseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        runPending();
        if (condition()) {
            return true;
        }
        std::unique_lock lock(mutex_);
        if (work_.empty()) {
            // Conditions usually change on other threads without posting, so look
            // again after a short while even when nothing was posted.
            posted_.wait_for(lock, std::chrono::milliseconds(1));
        }
        // The deadline is checked only after a pass and a wait of at most a millisecond. Once it
        // has passed, pending work runs once more and the condition gives the result, so a
        // condition met at the last moment still counts.
        if (std::chrono::steady_clock::now() >= deadline) {
            lock.unlock();
            runPending();
            return condition();
        }
    }
}

// MainQueue

MainQueue::MainQueue() : binding_(MainThreadPump::forProcessMainThread()) {}

MainQueue& MainQueue::main() {
    // Never destroyed: worker threads may still hand work to it while the process exits.
    static auto* queue = new MainQueue();
    return *queue;
}

std::shared_ptr<MainThreadBinding> MainQueue::bind(const std::shared_ptr<MainThreadBinding>& binding) {
    return rebind(binding, false);
}

void MainQueue::bindAfterEnd(const std::shared_ptr<MainThreadBinding>& binding) {
    rebind(binding, true);
}

std::shared_ptr<MainThreadBinding> MainQueue::rebind(const std::shared_ptr<MainThreadBinding>& binding,
                                                     bool dropUnwaited) {
    if (!binding) {
        Diagnostics::stopProgram("The main queue needs a main-thread binding");
    }
    std::shared_ptr<MainThreadBinding> previous;
    std::size_t waiting = 0;
    // Destroyed after the lock is let go: what the work holds may post again.
    std::deque<Entry> dropped;
    {
        std::lock_guard lock(mutex_);
        previous = std::exchange(binding_, binding);
        if (dropUnwaited) {
            // Entries whose callers wait stay in order at the front; the rest move to dropped, so
            // only work someone blocks on reaches the new binding.
            const auto kept = std::stable_partition(pending_.begin(), pending_.end(),
                                                    [](const Entry& entry) { return entry.callerWaits; });
            std::move(kept, pending_.end(), std::back_inserter(dropped));
            pending_.erase(kept, pending_.end());
        }
        waiting = pending_.size();
    }
    // One post for each entry still pending, so that every kept entry has a post on the binding
    // that now runs work.
    for (std::size_t i = 0; i < waiting; ++i) {
        binding->post([this] { runNextEntry(); });
    }
    return previous;
}

std::shared_ptr<MainThreadBinding> MainQueue::currentBinding() const {
    std::lock_guard lock(mutex_);
    return binding_;
}

bool MainQueue::isCurrent() const {
    return currentBinding()->isMainThread();
}

void MainQueue::async(std::function<void()> work) {
    enqueue(std::move(work), nullptr);
}

std::uint64_t MainQueue::enqueue(std::function<void()> work,
                                 std::shared_ptr<const WaitOrder::Claims> claims) {
    std::shared_ptr<MainThreadBinding> binding;
    std::uint64_t number = 0;
    {
        std::lock_guard lock(mutex_);
        const bool callerWaits = claims != nullptr;
        // Numbers start at 1 and only grow, so withdraw finds this entry by number whatever has
        // run before it.
        number = ++entriesMade_;
        pending_.push_back(
            Entry{std::move(work), callerWaits, std::this_thread::get_id(), std::move(claims), number});
        binding = binding_;
        if (callerWaits) {
            waitingMainThread_.notify_all();
        }
    }
    // Every entry gets one post; a post whose entry was already taken by a
    // waiting main thread finds the next entry or nothing.
    binding->post([this] { runNextEntry(); });
    return number;
}

bool MainQueue::withdraw(std::uint64_t number) {
    std::lock_guard lock(mutex_);
    const auto found = std::find_if(pending_.begin(), pending_.end(),
                                    [number](const Entry& entry) { return entry.number == number; });
    if (found == pending_.end()) {
        return false;
    }
    pending_.erase(found);
    return true;
}

void MainQueue::runNextEntry() {
    Entry entry;
    {
        std::lock_guard lock(mutex_);
        if (pending_.empty()) {
            return;
        }
        entry = std::move(pending_.front());
        pending_.pop_front();
    }
    const WaitOrder::ScopedServing serving(entry.claims);
    runLoggingFailure(entry.work);
}

void MainQueue::runAndWait(const std::function<void()>& job) {
    struct Completion {
        std::mutex mutex;
        std::condition_variable condition;
        bool done = false;
    };
    auto completion = std::make_shared<Completion>();
    const std::uint64_t number = enqueue(
        [&job, completion] {
            // job is held by reference; this is sound only while runAndWait stays blocked, which
            // the catch below keeps true even on cancellation.
            job();
            std::lock_guard lock(completion->mutex);
            completion->done = true;
            completion->condition.notify_all();
        },
        WaitOrder::currentClaims());
    try {
        std::unique_lock lock(completion->mutex);
        completion->condition.wait(lock, [&] { return completion->done; });
    } catch (...) {
        // The waiting thread was cancelled: the job refers to its stack, so
        // it leaves the queue, or, once the main thread has begun it, the
        // thread lets go only after it has run.
        if (!withdraw(number)) {
            std::unique_lock lock(completion->mutex);
            completion->condition.wait(lock, [&] { return completion->done; });
        }
        throw;
    }
}

void MainQueue::waitServicingSyncWork(const std::function<bool()>& done) {
    std::unique_lock lock(mutex_);
    for (;;) {
        auto waitingEntry = pending_.end();
        // The predicate runs with mutex_ held on every wake, so done must not take mutex_. It
        // leaves waitingEntry at the first entry whose caller waits.
        waitingMainThread_.wait(lock, [&] {
            if (done()) {
                return true;
            }
            waitingEntry = std::find_if(pending_.begin(), pending_.end(),
                                        [](const Entry& entry) { return entry.callerWaits; });
            return waitingEntry != pending_.end();
        });
        if (done()) {
            return;
        }
        // What the same thread posted before the work it waits for runs
        // first, served as that thread's.
        auto claims = waitingEntry->claims;
        // The search stops at the waiting entry, which matches itself, so next is never the end.
        // An earlier entry from the same submitter, such as an async post, runs first and keeps
        // that thread's order.
        const auto next = std::find_if(pending_.begin(), waitingEntry, [&](const Entry& entry) {
            return entry.submitter == waitingEntry->submitter;
        });
        Entry entry = std::move(*next);
        pending_.erase(next);
        // Unlocked while the work runs, because the work may enqueue or withdraw, and both take
        // mutex_.
        lock.unlock();
        {
            const WaitOrder::ScopedServing serving(claims);
            runLoggingFailure(entry.work);
        }
        lock.lock();
    }
}

void MainQueue::wakeWaitingMainThread() {
    std::lock_guard lock(mutex_);
    // Notifying under the lock means a waiter between its check and its sleep cannot miss a change
    // made without queuing an entry.
    waitingMainThread_.notify_all();
}

// ScopedMainThreadPump

ScopedMainThreadPump::ScopedMainThreadPump()
    : pump_(std::make_shared<MainThreadPump>()), previous_(MainQueue::main().bind(pump_)) {}

ScopedMainThreadPump::~ScopedMainThreadPump() {
    // Restoring the previous binding drops queued work nobody waits for, so nothing meant for the
    // scoped pump runs later on the old binding; work a caller waits on moves across.
    MainQueue::main().bindAfterEnd(previous_);
}

} // namespace Dotfield
