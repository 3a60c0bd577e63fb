#pragma once
// The registry entry of a window whose controller is itself the window (a
// QWidget), held in a shared holder that the entry and the hooks read: `show`
// shows it as a panel of the main window (WindowPresenter.hpp), `close` closes it
// and `release` drops the controller. `make` fills the holder.

#include <functional>
#include <memory>
#include <utility>

#include "Dotfield/Application/Windows/OperatorWindowRegistry.hpp"
#include "Dotfield/Platform/Qt/WindowPresenter.hpp"

namespace Dotfield {

template <typename Controller>
OperatorWindowEntry widgetWindowEntry(std::shared_ptr<std::unique_ptr<Controller>> holder,
                                      std::function<void(AppDelegate&, WindowCallbacks&)> make) {
    return {
        .make = std::move(make),
        .show =
            [holder] { showPanel(**holder); },
        .close = [holder] { (*holder)->close(); },
        .release = [holder] { holder->reset(); },
    };
}

} // namespace Dotfield
