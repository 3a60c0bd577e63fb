#include "Dotfield/Application/Windows/WindowCallbacks.hpp"

namespace Dotfield {

void WindowCallbacks::end() {
    std::lock_guard lock(liveness_->mutex);
    liveness_->live = false;
}

bool WindowCallbacks::ended() const {
    std::lock_guard lock(liveness_->mutex);
    return !liveness_->live;
}

} // namespace Dotfield
