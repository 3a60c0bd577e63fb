/*
 * Runs a handler repeatedly on a thread of its own, at deadlines spaced by the scheduled interval.
 * The public calls change only the shared State under its mutex and then raise the wake signal.
 * The timer thread re-reads that state after every wake and either sleeps with no deadline, sleeps
 * until the next deadline, or fires. A new timer is suspended, so it ticks only after schedule,
 * setEventHandler and one resume. The handler runs with the mutex released.
 */
#include "Dotfield/Platform/RepeatingTimer.hpp"

#include <exception>
#include <mutex>
#include <string>
#include <thread>

#include "Dotfield/Platform/Log.hpp"
#include "Dotfield/Platform/ThreadName.hpp"

namespace Dotfield {

// Shared by the timer object and its thread; the fields from handler to stopping are read and
// written only with mutex held.
struct RepeatingTimer::State {
    explicit State(std::shared_ptr<Clock> timeSource) : clock(std::move(timeSource)) {}

    const std::shared_ptr<Clock> clock;
    WakeSignal wake;
    mutable std::mutex mutex;
    std::function<void()> handler;
    Clock::Duration interval{0};
    Clock::Duration leeway{0};
    bool scheduled = false;
    Clock::TimePoint deadline{};
    // Starts at 1, so a new timer stays silent until resume is called once; each suspend needs one
    // more resume.
    int suspendCount = 1;
    bool stopping = false;
    std::thread thread;
};

namespace {

void runHandler(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const std::exception& error) {
        writeLogLine(std::string("Uncaught error in a timer tick: ") + error.what());
    } catch (...) {
        writeLogLine("Uncaught error in a timer tick");
    }
}

// The first deadline after now on the timer's grid.
Clock::TimePoint nextDeadline(Clock::TimePoint deadline, Clock::Duration interval, Clock::TimePoint now) {
    // A zero or negative interval makes every tick due at once: the handler runs again on the next
    // pass of the loop.
    if (interval <= Clock::Duration::zero()) {
        return now;
    }
    deadline += interval;
    if (deadline <= now) {
        // The deadline stays on the grid of the first one. With deadline 0, interval 10 and now
        // 35: deadline becomes 10, missed = (35 - 10) / 10 + 1 = 3, and the result is 40.
        const auto missed = (now - deadline) / interval + 1;
        deadline += missed * interval;
    }
    return deadline;
}

} // namespace

void RepeatingTimer::runTimerThread(const std::shared_ptr<State>& state) {
    nameCurrentThread("timer");
    std::unique_lock lock(state->mutex);
    while (!state->stopping) {
        const bool armed = state->suspendCount == 0 && state->scheduled && state->handler;
        if (!armed) {
            lock.unlock();
            // Nothing can fire, so the thread sleeps with no deadline until a call raises wake;
            // the loop re-checks every condition after each return.
            state->clock->waitUntil(Clock::TimePoint::max(), state->wake);
            lock.lock();
            continue;
        }
        const Clock::TimePoint deadline = state->deadline;
        if (state->clock->now() < deadline) {
            lock.unlock();
            state->clock->waitUntil(deadline, state->wake);
            lock.lock();
            continue;
        }
        // Copied under the lock, so setEventHandler during a tick cannot destroy the function
        // while it runs.
        const std::function<void()> handler = state->handler;
        // Set before the handler runs, so ticks missed during a long handler are skipped rather
        // than run back to back.
        state->deadline = nextDeadline(deadline, state->interval, state->clock->now());
        lock.unlock();
        runHandler(handler);
        lock.lock();
    }
}

RepeatingTimer::RepeatingTimer(std::shared_ptr<Clock> clock)
    : state_(std::make_shared<State>(std::move(clock))) {
    // The lambda holds its own reference, so State outlives the timer object even after a detach.
    state_->thread = std::thread([state = state_] { runTimerThread(state); });
}

RepeatingTimer::~RepeatingTimer() {
    {
        std::lock_guard lock(state_->mutex);
        state_->stopping = true;
    }
    state_->wake.raise();
    // Destroyed from inside the handler: the thread cannot join itself, so it is detached and
    // leaves its loop on seeing stopping.
    if (state_->thread.get_id() == std::this_thread::get_id()) {
        state_->thread.detach();
    } else {
        state_->thread.join();
    }
}

void RepeatingTimer::schedule(Clock::Duration interval, Clock::Duration leeway) {
    {
        std::lock_guard lock(state_->mutex);
        state_->interval = interval;
        state_->leeway = leeway;
        // The first tick is due at once when the timer is armed, and later ticks fall on a grid
        // starting from this moment.
        state_->deadline = state_->clock->now();
        state_->scheduled = true;
    }
    state_->wake.raise();
}

void RepeatingTimer::setEventHandler(std::function<void()> handler) {
    {
        std::lock_guard lock(state_->mutex);
        state_->handler = std::move(handler);
    }
    state_->wake.raise();
}

void RepeatingTimer::suspend() {
    {
        std::lock_guard lock(state_->mutex);
        ++state_->suspendCount;
    }
    state_->wake.raise();
}

void RepeatingTimer::resume() {
    {
        std::lock_guard lock(state_->mutex);
        // An extra resume is ignored, so the count never goes below zero.
        if (state_->suspendCount == 0) {
            writeLogLine(
                "A repeating timer was resumed more often than it was suspended; the resume is ignored");
            return;
        }
        --state_->suspendCount;
    }
    state_->wake.raise();
}

bool RepeatingTimer::isSuspended() const {
    std::lock_guard lock(state_->mutex);
    return state_->suspendCount > 0;
}

Clock::Duration RepeatingTimer::interval() const {
    std::lock_guard lock(state_->mutex);
    return state_->interval;
}

Clock::Duration RepeatingTimer::leeway() const {
    std::lock_guard lock(state_->mutex);
    return state_->leeway;
}

} // namespace Dotfield
