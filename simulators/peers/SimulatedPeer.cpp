/*
 * Base of each simulated serial device: filters incoming bytes by line settings, lets the derived
 * decode() answer through reply(), and hands the queued replies to the adapter port. receive()
 * decodes under the state lock, then wakes the delivery thread and sends anything already due on
 * the writer's own thread. reply() uses up the next queued fault and queues the result with a due
 * time no earlier than the last queued reply's. Every send goes through sendTakenReplies(), which
 * takes sendMutex_ before mutex_, so batches reach the port in queue order. The plug listener has
 * its own lock and is always called with no other lock held.
 */
#include "simulators/peers/SimulatedPeer.hpp"

#include <algorithm>
#include <utility>

#include <pthread.h>

namespace Simulators {

// delivery_ is declared last, so every other member is built before the thread starts reading
// them.
SimulatedPeer::SimulatedPeer(SerialLineSettings expectedLine)
    : expectedLine_(expectedLine), delivery_([this] { runDelivery(); }) {}

// stopping_ is set under the lock so the delivery thread cannot miss it between its check and its
// wait.
SimulatedPeer::~SimulatedPeer() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    deliveryWake_.notify_all();
    delivery_.join();
}

SerialLineSettings SimulatedPeer::expectedLine() const {
    std::lock_guard lock(mutex_);
    return expectedLine_;
}

// Callers hold mutex_, because setExpectedBaudRate changes expectedLine_. baudNear lets an
// adapter's near rate pass, such as 115384 for 115200.
bool SimulatedPeer::understands(const SerialLineSettings& line) const {
    return line.baudNear(expectedLine_.baudRate) && line.dataBits == expectedLine_.dataBits &&
           line.parity == expectedLine_.parity && line.stopBits == expectedLine_.stopBits;
}

// The port is remembered even for noise or an unplugged peer, so that later deliveries have a
// target.
void SimulatedPeer::receive(std::span<const std::uint8_t> bytes, SimulatedSerialPort& port) {
    const SerialLineSettings line = port.lineSettings();
    {
        std::lock_guard lock(mutex_);
        port_ = &port;
        if (unplugged_ || bytes.empty()) {
            return;
        }
        if (!understands(line)) {
            noiseBytes_ += bytes.size();
            return;
        }
        understood_.insert(understood_.end(), bytes.begin(), bytes.end());
        decode(bytes);
        // A position taken for no reply reports nothing.
        reportInReply_.reset();
    }
    deliveryWake_.notify_all();
    // Replies due at once leave here, on the writer's thread, before receive returns.
    sendDueReplies();
}

void SimulatedPeer::lineSettingsChanged(const SerialLineSettings&, SimulatedSerialPort& port) {
    {
        std::lock_guard lock(mutex_);
        port_ = &port;
    }
    deliveryWake_.notify_all();
}

// Takes the locks in the same order as sendTakenReplies, and waits for any send in progress before
// forgetting the port.
void SimulatedPeer::detachFromAdapter() {
    std::lock_guard sendLock(sendMutex_);
    std::lock_guard lock(mutex_);
    port_ = nullptr;
    replies_.clear();
}

void SimulatedPeer::sendUnprompted(std::vector<std::uint8_t> bytes, std::chrono::nanoseconds after) {
    {
        std::lock_guard lock(mutex_);
        reply(std::move(bytes), after);
    }
    deliveryWake_.notify_all();
    sendDueReplies();
}

// Axes past Z are ignored. Only the first note of a reply sets madeAt; later notes only fill in
// positions.
void SimulatedPeer::noteReportedPosition(std::size_t axis, double position, std::chrono::nanoseconds madeAt) {
    if (!recordingReplies_ || axis >= 3) {
        return;
    }
    if (!reportInReply_) {
        reportInReply_ = ReplyRecord{.madeAt = madeAt};
    }
    reportInReply_->positions[axis] = position;
}

// The record gets the number before the count is raised, so numbering starts at 0. A fault is used
// up even when the reply is then discarded for silence or unplugging.
void SimulatedPeer::reply(std::vector<std::uint8_t> bytes, std::chrono::nanoseconds after) {
    if (reportInReply_) {
        reportInReply_->reply = repliesProduced_;
        replyRecords_.push_back(*reportInReply_);
        reportInReply_.reset();
    }
    ++repliesProduced_;
    ReplyFault fault;
    if (!faults_.empty()) {
        fault = faults_.front();
        faults_.pop_front();
    }
    if (silent_ || unplugged_) {
        return;
    }
    auto due = Clock::now() + replyDelay_ + after;
    switch (fault.kind) {
    case ReplyFault::Kind::pass:
        break;
    case ReplyFault::Kind::drop:
        return;
    case ReplyFault::Kind::corrupt:
        if (fault.index < bytes.size()) {
            bytes[fault.index] ^= fault.mask;
        }
        break;
    case ReplyFault::Kind::cutShort:
        // For example, keeping 2 bytes of {1,2,3} leaves {1,2}; a count past the size keeps every
        // byte.
        bytes.resize(std::min(bytes.size(), fault.index));
        break;
    case ReplyFault::Kind::lengthen:
        bytes.insert(bytes.end(), fault.trailing.begin(), fault.trailing.end());
        break;
    case ReplyFault::Kind::lengthenHeld:
        break;
    case ReplyFault::Kind::noise:
        // An index past the end, such as 7 for a 3-byte reply, puts the noise after the reply.
        bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(std::min(fault.index, bytes.size())),
                     fault.trailing.begin(), fault.trailing.end());
        break;
    case ReplyFault::Kind::scatteredNoise: {
        // Each byte at its offset of the reply's own bytes: the latest first,
        // so that the earlier offsets still count the reply's bytes alone.
        std::vector<std::pair<std::size_t, std::uint8_t>> noise;
        // Only as many pairs as the shorter list are used. For example, {1,2,3} with offsets {0,2}
        // and noise {a,b}: b goes in at 2, then a at 0, giving {a,1,2,b,3}.
        for (std::size_t i = 0; i < std::min(fault.offsets.size(), fault.trailing.size()); ++i) {
            noise.emplace_back(std::min(fault.offsets[i], bytes.size()), fault.trailing[i]);
        }
        std::stable_sort(noise.begin(), noise.end(),
                         [](const auto& a, const auto& b) { return a.first > b.first; });
        for (const auto& [offset, byte] : noise) {
            bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(offset), byte);
        }
        break;
    }
    case ReplyFault::Kind::delay:
        due += fault.delay;
        break;
    }
    // A reply cut to nothing, or empty from the start, is counted but queues nothing.
    if (bytes.empty()) {
        return;
    }
    // Keeps the order: a reply due now, queued behind one 60 ms late, becomes due when that one
    // is.
    if (!replies_.empty()) {
        due = std::max(due, replies_.back().due);
    }
    replies_.push_back({due, std::move(bytes)});
    // The held part shares the reply's due time, but its flag stops it, and everything behind it,
    // until a release.
    if (fault.kind == ReplyFault::Kind::lengthenHeld && !fault.trailing.empty()) {
        replies_.push_back({due, fault.trailing, true});
    }
}

bool SimulatedPeer::sendTakenReplies(const std::function<std::vector<std::uint8_t>()>& take) {
    std::lock_guard sendLock(sendMutex_);
    std::vector<std::uint8_t> bytes;
    SimulatedSerialPort* port = nullptr;
    {
        std::lock_guard lock(mutex_);
        port = port_;
        if (port == nullptr) {
            return false;
        }
        // take runs with the state lock held; the port is sent to only after that lock is let go.
        bytes = take();
        if (bytes.empty()) {
            return false;
        }
        // Still pending until the adapter has them: a line that looked idle
        // in between would let a waiting host take the reply for silence.
        ++handingOver_;
    }
    // The port cannot be detached meanwhile, because detachFromAdapter waits for sendMutex_.
    port->send(bytes);
    std::lock_guard lock(mutex_);
    --handingOver_;
    return true;
}

void SimulatedPeer::sendDueReplies() {
    sendTakenReplies([this] {
        std::vector<std::uint8_t> due;
        const auto now = Clock::now();
        // Stops at the first held or not-yet-due reply; all due replies before it leave as one
        // batch.
        while (!holding_ && !replies_.empty() && !replies_.front().held && replies_.front().due <= now) {
            due.insert(due.end(), replies_.front().bytes.begin(), replies_.front().bytes.end());
            replies_.pop_front();
        }
        return due;
    });
}

void SimulatedPeer::runDelivery() {
    ::pthread_setname_np(::pthread_self(), "sim-peer");
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        // Nothing can be sent, so this waits for a notify from the code that changes these
        // conditions.
        if (replies_.empty() || port_ == nullptr || holding_ || replies_.front().held) {
            deliveryWake_.wait(lock);
            continue;
        }
        // A copy: while the wait lets go of the lock, another thread may send
        // or drop the reply, and the wait reads its deadline again on waking.
        const Clock::time_point due = replies_.front().due;
        if (due > Clock::now()) {
            // Wakes early on a notify or spuriously; the loop checks everything again.
            deliveryWake_.wait_until(lock, due);
        } else {
            // sendDueReplies takes sendMutex_ before mutex_, so keeping mutex_ held here would
            // invert the lock order.
            lock.unlock();
            sendDueReplies();
            lock.lock();
        }
    }
}

void SimulatedPeer::setPlugListener(std::function<void(bool)> listener) {
    std::lock_guard lock(listenerMutex_);
    plugListener_ = std::move(listener);
}

void SimulatedPeer::queueReplyFault(const ReplyFault& fault) {
    std::lock_guard lock(mutex_);
    faults_.push_back(fault);
}

void SimulatedPeer::setReplyDelay(std::chrono::nanoseconds delay) {
    std::lock_guard lock(mutex_);
    replyDelay_ = delay;
}

void SimulatedPeer::holdReplies() {
    std::lock_guard lock(mutex_);
    holding_ = true;
}

void SimulatedPeer::releaseHeldReplies() {
    {
        std::lock_guard lock(mutex_);
        holding_ = false;
        const auto now = Clock::now();
        for (PendingReply& pending : replies_) {
            // Makes every reply due at once without changing the order, which was already by due
            // time.
            pending.due = std::min(pending.due, now);
            pending.held = false;
        }
    }
    deliveryWake_.notify_all();
}

// Ignores holding_, held flags and due times; holding_ stays set for later replies.
bool SimulatedPeer::releaseNextReply() {
    return sendTakenReplies([this] {
        std::vector<std::uint8_t> next;
        if (!replies_.empty()) {
            next = std::move(replies_.front().bytes);
            replies_.pop_front();
        }
        return next;
    });
}

void SimulatedPeer::goSilent() {
    std::lock_guard lock(mutex_);
    silent_ = true;
}

void SimulatedPeer::speakAgain() {
    std::lock_guard lock(mutex_);
    silent_ = false;
}

void SimulatedPeer::unplug() {
    {
        std::lock_guard lock(mutex_);
        if (unplugged_) {
            return;
        }
        unplugged_ = true;
        // The plug listener is called outside both locks and through a copy, so it may call back
        // into the peer.
        replies_.clear();
    }
    std::function<void(bool)> listener;
    {
        std::lock_guard lock(listenerMutex_);
        listener = plugListener_;
    }
    if (listener) {
        listener(true);
    }
}

void SimulatedPeer::plugBackIn() {
    {
        std::lock_guard lock(mutex_);
        if (!unplugged_) {
            return;
        }
        unplugged_ = false;
    }
    std::function<void(bool)> listener;
    {
        std::lock_guard lock(listenerMutex_);
        listener = plugListener_;
    }
    if (listener) {
        listener(false);
    }
}

// Leaves holding_ and the unplugged state as they are.
void SimulatedPeer::clearFaults() {
    std::lock_guard lock(mutex_);
    faults_.clear();
    replyDelay_ = std::chrono::nanoseconds{0};
    silent_ = false;
}

bool SimulatedPeer::isUnplugged() const {
    std::lock_guard lock(mutex_);
    return unplugged_;
}

std::vector<std::uint8_t> SimulatedPeer::bytesFromHost() const {
    std::lock_guard lock(mutex_);
    return understood_;
}

std::size_t SimulatedPeer::noiseByteCount() const {
    std::lock_guard lock(mutex_);
    return noiseBytes_;
}

std::size_t SimulatedPeer::replyCount() const {
    std::lock_guard lock(mutex_);
    return repliesProduced_;
}

void SimulatedPeer::recordReplies() {
    std::lock_guard lock(mutex_);
    recordingReplies_ = true;
}

std::vector<ReplyRecord> SimulatedPeer::takeReplyRecords() {
    std::lock_guard lock(mutex_);
    return std::exchange(replyRecords_, {});
}

bool SimulatedPeer::hasPendingReplies() const {
    std::lock_guard lock(mutex_);
    // handingOver_ also counts a batch already taken off the queue that the port has not received
    // yet.
    return !replies_.empty() || handingOver_ > 0;
}

} // namespace Simulators
