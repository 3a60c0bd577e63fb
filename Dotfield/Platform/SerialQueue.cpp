#include "Dotfield/Platform/SerialQueue.hpp"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>
#include <variant>
#include <vector>

#include "Dotfield/Platform/Log.hpp"
#include "Dotfield/Platform/MainQueue.hpp"
#include "Dotfield/Platform/ThreadName.hpp"

namespace Dotfield {

// A caller of sync waiting for its turn. The worker grants the turn when it
// reaches the ticket and then waits until the caller releases the queue.
struct SerialQueue::Ticket {
    std::mutex mutex;
    std::condition_variable condition;
    std::atomic<bool> granted{false};
    bool released = false;
};

struct SerialQueue::State {
    State(std::string name, QueueRank queueRank) : label(std::move(name)), rank(queueRank) {}

    using Entry = std::variant<std::function<void()>, std::shared_ptr<Ticket>>;

    const std::string label;
    const QueueRank rank;
    std::mutex mutex;
    std::condition_variable submitted;
    std::deque<Entry> entries;
    bool stopping = false;
    // The worker is running an entry, or waiting for a caller it granted
    // the queue to.
    bool running = false;
    // A sync caller found the queue idle and holds it without the worker.
    bool heldByCaller = false;
    std::thread worker;
};

namespace {

// The queues the calling thread holds, innermost last.
thread_local std::vector<const void*> heldQueues;

// Marks the queue held by the calling thread, for isCurrent() and the wait
// order.
class MarkHeld {
  public:
    MarkHeld(const void* queue, QueueRank rank, const std::string& label)
        : queue_(queue), claim_(queue, rank, label, WaitOrder::Claim::Kind::held) {
        heldQueues.push_back(queue);
    }
    ~MarkHeld() { heldQueues.erase(std::find(heldQueues.begin(), heldQueues.end(), queue_)); }
    MarkHeld(const MarkHeld&) = delete;
    MarkHeld& operator=(const MarkHeld&) = delete;

  private:
    const void* queue_;
    WaitOrder::ScopedClaim claim_;
};

// The worker's thread name: the label's last part without "Queue"
// ("com.veltrane.Dotfield.imageProcessingQueue" names "imageProcessing").
std::string_view workerName(std::string_view label) {
    if (const auto dot = label.rfind('.'); dot != std::string_view::npos) {
        label.remove_prefix(dot + 1);
    }
    constexpr std::string_view suffix = "Queue";
    if (label.size() > suffix.size() && label.substr(label.size() - suffix.size()) == suffix) {
        label.remove_suffix(suffix.size());
    }
    return label;
}

void runLoggingFailure(const std::string& label, const std::function<void()>& work) {
    try {
        work();
    } catch (const std::exception& error) {
        writeLogLine("Uncaught error in work on queue " + label + ": " + error.what());
    } catch (...) {
        writeLogLine("Uncaught error in work on queue " + label);
    }
}

} // namespace

SerialQueue::SerialQueue(std::string label, QueueRank rank)
    : state_(std::make_shared<State>(std::move(label), rank)) {
    state_->worker = std::thread([state = state_] { runWorker(state); });
}

SerialQueue::~SerialQueue() {
    {
        std::lock_guard lock(state_->mutex);
        state_->stopping = true;
    }
    state_->submitted.notify_all();
    if (state_->worker.get_id() == std::this_thread::get_id()) {
        state_->worker.detach();
    } else {
        state_->worker.join();
    }
}

const std::string& SerialQueue::label() const {
    return state_->label;
}

bool SerialQueue::isCurrent() const {
    return std::find(heldQueues.begin(), heldQueues.end(), state_.get()) != heldQueues.end();
}

void SerialQueue::async(std::function<void()> work) {
    {
        std::lock_guard lock(state_->mutex);
        state_->entries.emplace_back(std::move(work));
    }
    state_->submitted.notify_one();
}

SerialQueue::Hold::Hold(SerialQueue& queue) : state_(queue.state_) {
    // Before anything is queued: a refused wait leaves the queue as it was.
    WaitOrder::checkWait(state_.get(), state_->rank, state_->label);
    // This thread's own waits for this queue further up its stack: they give
    // their places up to this wait and queue again behind it.
    std::vector<Hold*> outer;
    for (Hold* waiting : waitingHolds()) {
        if (waiting->state_ == state_) {
            outer.push_back(waiting);
        }
    }
    std::vector<std::shared_ptr<Ticket>> turnsGivenBack;
    {
        std::lock_guard lock(state_->mutex);
        if (outer.empty() && !state_->running && !state_->heldByCaller && state_->entries.empty()) {
            // Nothing submitted before is left to run: the caller takes the
            // queue at once, without handing a ticket to the worker and
            // waiting for it to wake up.
            state_->heldByCaller = true;
        } else {
            for (Hold* waiting : outer) {
                if (!removeEntry(*state_, waiting->ticket_)) {
                    // The worker has reached it: the turn goes back unused.
                    turnsGivenBack.push_back(waiting->ticket_);
                }
            }
            ticket_ = std::make_shared<Ticket>();
            state_->entries.emplace_back(ticket_);
            // Innermost first: an outer wait goes on only after the ones
            // nested in it.
            for (auto waiting = outer.rbegin(); waiting != outer.rend(); ++waiting) {
                (*waiting)->ticket_ = std::make_shared<Ticket>();
                state_->entries.emplace_back((*waiting)->ticket_);
            }
        }
    }
    for (const auto& turn : turnsGivenBack) {
        release(*turn);
    }
    if (ticket_) {
        state_->submitted.notify_one();
        waitingHolds().push_back(this);
        try {
            const WaitOrder::ScopedClaim awaiting(state_.get(), state_->rank, state_->label,
                                                  WaitOrder::Claim::Kind::awaited);
            waitForGrant();
        } catch (...) {
            waitingHolds().pop_back();
            withdraw();
            throw;
        }
        waitingHolds().pop_back();
    }
    claim_.emplace(state_.get(), state_->rank, state_->label, WaitOrder::Claim::Kind::held);
    heldQueues.push_back(state_.get());
}

void SerialQueue::Hold::waitForGrant() {
    MainQueue& mainQueue = MainQueue::main();
    if (mainQueue.isCurrent()) {
        mainQueue.waitServicingSyncWork([this] { return ticket_->granted.load(); });
    } else {
        std::unique_lock lock(ticket_->mutex);
        ticket_->condition.wait(lock, [this] { return ticket_->granted.load(); });
    }
}

// The wait ended without the queue (the waiting thread was cancelled): the
// ticket leaves the queue, or, when the worker has already taken it, the
// turn is handed straight back, so the work behind it goes on.
void SerialQueue::Hold::withdraw() {
    {
        std::lock_guard lock(state_->mutex);
        if (removeEntry(*state_, ticket_)) {
            return;
        }
    }
    release(*ticket_);
}

std::vector<SerialQueue::Hold*>& SerialQueue::waitingHolds() {
    thread_local std::vector<Hold*> holds;
    return holds;
}

bool SerialQueue::removeEntry(State& state, const std::shared_ptr<Ticket>& ticket) {
    const auto queued = std::find_if(state.entries.begin(), state.entries.end(), [&](const auto& entry) {
        const auto* queuedTicket = std::get_if<std::shared_ptr<Ticket>>(&entry);
        return queuedTicket && *queuedTicket == ticket;
    });
    if (queued == state.entries.end()) {
        return false;
    }
    state.entries.erase(queued);
    return true;
}

void SerialQueue::release(Ticket& ticket) {
    {
        std::lock_guard lock(ticket.mutex);
        ticket.released = true;
    }
    ticket.condition.notify_all();
}

SerialQueue::Hold::~Hold() {
    heldQueues.erase(std::find(heldQueues.begin(), heldQueues.end(), state_.get()));
    claim_.reset();
    if (!ticket_) {
        bool workWaits = false;
        {
            std::lock_guard lock(state_->mutex);
            state_->heldByCaller = false;
            workWaits = state_->stopping || !state_->entries.empty();
        }
        if (workWaits) {
            state_->submitted.notify_one();
        }
        return;
    }
    release(*ticket_);
}

void SerialQueue::grantAndWaitForRelease(Ticket& ticket) {
    {
        std::lock_guard lock(ticket.mutex);
        ticket.granted = true;
    }
    ticket.condition.notify_all();
    // The waiter may be the main thread, which waits on the main queue's signal.
    MainQueue::main().wakeWaitingMainThread();
    std::unique_lock lock(ticket.mutex);
    ticket.condition.wait(lock, [&] { return ticket.released; });
}

void SerialQueue::runWorker(const std::shared_ptr<State>& state) {
    nameCurrentThread(workerName(state->label));
    for (;;) {
        State::Entry entry;
        {
            std::unique_lock lock(state->mutex);
            state->running = false;
            state->submitted.wait(
                lock, [&] { return !state->heldByCaller && (state->stopping || !state->entries.empty()); });
            if (state->entries.empty()) {
                return;
            }
            entry = std::move(state->entries.front());
            state->entries.pop_front();
            state->running = true;
        }
        if (auto* work = std::get_if<std::function<void()>>(&entry)) {
            MarkHeld held(state.get(), state->rank, state->label);
            runLoggingFailure(state->label, *work);
        } else {
            grantAndWaitForRelease(*std::get<std::shared_ptr<Ticket>>(entry));
        }
    }
}

} // namespace Dotfield
