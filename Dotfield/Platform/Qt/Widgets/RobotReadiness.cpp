#include "Dotfield/Platform/Qt/Widgets/RobotReadiness.hpp"

#include <QPointer>

#include "Dotfield/Platform/MainQueue.hpp"

namespace Dotfield {

std::function<void(bool busy)> robotReadinessObserver(QObject* window,
                                                      std::function<void(bool ready)> apply) {
    return [window = QPointer(window), apply = std::move(apply)](bool busy) {
        const auto tell = [window, apply, busy] {
            if (window) {
                apply(!busy);
            }
        };
        if (MainQueue::main().isCurrent()) {
            tell();
        } else {
            MainQueue::main().async(tell);
        }
    };
}

} // namespace Dotfield
