#include "Dotfield/Platform/WaitOrder.hpp"

#include <mutex>
#include <utility>

#include <pthread.h>
#include <unistd.h>

#include "Dotfield/Platform/Log.hpp"

namespace Dotfield {

namespace {

// The calling thread's claims, outermost first; claims of a thread it serves
// are copied in while it serves them.
thread_local WaitOrder::Claims claims;

std::mutex handlerMutex;
WaitOrderBreachHandler breachHandler;

std::string threadDescription() {
    char name[16] = {};
    ::pthread_getname_np(::pthread_self(), name, sizeof name);
    return std::string("thread ") + std::to_string(::gettid()) + " (" + name + ")";
}

std::string describeQueue(const std::string& label, int rank) {
    return "queue " + label + " (rank " + std::to_string(rank) + ")";
}

std::string describeClaim(const WaitOrder::Claim& claim) {
    std::string text = describeQueue(claim.label, claim.rank);
    text += claim.kind == WaitOrder::Claim::Kind::held ? ", held by " : ", awaited by ";
    text += claim.servedFor.empty() ? "this thread" : claim.servedFor + ", which this thread serves";
    return text;
}

} // namespace

WaitOrderBreach::WaitOrderBreach(std::string waiter, std::string blocker)
    : std::logic_error("Wait refused, it could close a cycle: " + waiter + " while it is behind " + blocker),
      waiter_(std::move(waiter)), blocker_(std::move(blocker)) {}

WaitOrderBreachHandler setWaitOrderBreachHandler(WaitOrderBreachHandler handler) {
    std::lock_guard lock(handlerMutex);
    return std::exchange(breachHandler, std::move(handler));
}

namespace WaitOrder {

void checkWait(const void* queue, QueueRank queueRank, const std::string& label) {
    const int rank = static_cast<int>(queueRank);
    for (const Claim& claim : claims) {
        if (rank < claim.rank) {
            continue;
        }
        if (claim.queue == queue && claim.kind == Claim::Kind::awaited && claim.servedFor.empty()) {
            // This thread's own wait for the same queue: it gives its place
            // up to this one.
            continue;
        }
        // The queue itself among the claims is a wait for a turn that can
        // only come after this thread goes on; one ranked at or above a
        // claim could be waiting, through its own holder, for this thread.
        WaitOrderBreach breach(threadDescription() + " waits for " + describeQueue(label, rank),
                               describeClaim(claim));
        writeLogLine(breach.what());
        WaitOrderBreachHandler handler;
        {
            std::lock_guard lock(handlerMutex);
            handler = breachHandler;
        }
        if (handler) {
            handler(breach);
        }
        throw breach;
    }
}

std::shared_ptr<const Claims> currentClaims() {
    if (claims.empty()) {
        static const auto none = std::make_shared<const Claims>();
        return none;
    }
    auto copy = std::make_shared<Claims>(claims);
    const std::string self = threadDescription();
    for (Claim& claim : *copy) {
        if (claim.servedFor.empty()) {
            claim.servedFor = self;
        }
    }
    return copy;
}

ScopedClaim::ScopedClaim(const void* queue, QueueRank rank, const std::string& label, Claim::Kind kind)
    : depth_(claims.size()) {
    claims.push_back(Claim{queue, static_cast<int>(rank), label, kind, {}});
}

ScopedClaim::~ScopedClaim() {
    claims.resize(depth_);
}

ScopedServing::ScopedServing(const std::shared_ptr<const Claims>& served) : depth_(claims.size()) {
    if (served) {
        claims.insert(claims.end(), served->begin(), served->end());
    }
}

ScopedServing::~ScopedServing() {
    claims.resize(depth_);
}

} // namespace WaitOrder

} // namespace Dotfield
