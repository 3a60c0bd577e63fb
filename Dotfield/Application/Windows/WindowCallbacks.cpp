/*
 * Ends a window's callback set and detects an end from inside its own callback: each guarded call
 * records its set on a per-thread stack while it runs, and it holds the set's mutex throughout.
 * Ending checks that stack, then takes the same mutex, so a call under way on another thread
 * finishes before the live flag clears.
 */
#include "Dotfield/Application/Windows/WindowCallbacks.hpp"

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "Dotfield/Platform/Log.hpp"

namespace Dotfield {

namespace {

// The sets whose callbacks the calling thread is inside, innermost last.
thread_local std::vector<const void*> callsUnderWay;

constexpr const char* endInsideOwnCallback =
    "A window's callbacks were ended from inside one of their own callbacks";

} // namespace

WindowCallbacks::InsideCall::InsideCall(const Liveness* liveness) {
    callsUnderWay.push_back(liveness);
}

WindowCallbacks::InsideCall::~InsideCall() {
    callsUnderWay.pop_back();
}

bool WindowCallbacks::insideCallOf(const Liveness* liveness) {
    return std::find(callsUnderWay.begin(), callsUnderWay.end(), liveness) != callsUnderWay.end();
}

WindowCallbacks::~WindowCallbacks() {
    // A destructor cannot throw, so here the end is only logged and then carried out anyway.
    if (insideCallOf(liveness_.get())) {
        writeLogLine(endInsideOwnCallback);
    }
    std::lock_guard lock(liveness_->mutex);
    liveness_->live = false;
}

void WindowCallbacks::end() {
    if (insideCallOf(liveness_.get())) {
        writeLogLine(endInsideOwnCallback);
        throw std::logic_error(endInsideOwnCallback);
    }
    std::lock_guard lock(liveness_->mutex);
    liveness_->live = false;
}

bool WindowCallbacks::ended() const {
    std::lock_guard lock(liveness_->mutex);
    return !liveness_->live;
}

} // namespace Dotfield
