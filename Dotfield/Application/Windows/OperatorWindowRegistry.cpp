/*
 * Keeps one slot per OperatorWindow holding its entry, whether it is registered, whether its
 * window exists, and the WindowCallbacks given to make. Windows are made lazily by make or show
 * and torn down by drop or clear. The changed-windows observer is told only when a window is
 * actually made or dropped. hooks_ is guarded by hooksMutex_.
 */
#include "Dotfield/Application/Windows/OperatorWindowRegistry.hpp"

#include <utility>

#include "Diagnostics/ProgramStop.hpp"

namespace Dotfield {

// Gives each window its controller's class name, which windowPlacementOrder uses as the window's
// object name.
std::string_view windowControllerName(OperatorWindow window) {
    switch (window) {
    case OperatorWindow::manualControls:
        return "ManualControlsWindowController";
    case OperatorWindow::camera:
        return "CameraWindowController";
    case OperatorWindow::dispenserCalibration:
        return "DispenserCalibrationController";
    case OperatorWindow::dispenserDiagnostics:
        return "DispenserDiagnosticsController";
    case OperatorWindow::solutionWells:
        return "SolutionWellsWindowController";
    case OperatorWindow::surfaceCantCalibration:
        return "SurfaceCantCalibrationWindowController";
    case OperatorWindow::topographyMap:
        return "TopographyMappingWindowController";
    case OperatorWindow::rotationalCalibration:
        return "RotationalCalibrationWindowController";
    case OperatorWindow::relayControls:
        return "RelayControlsWindowController";
    case OperatorWindow::humidity:
        return "HumidityWindowController";
    case OperatorWindow::dispenserControls:
        return "DispenserControlsWindowController";
    case OperatorWindow::preferences:
        return "PreferencesWindowController";
    case OperatorWindow::performanceTesting:
        return "AutomatedTestingWindowController";
    case OperatorWindow::count:
        break;
    }
    // Reached only for count or a value outside the enum, since every real case returns.
    Diagnostics::stopProgram("Index out of bounds");
}

// make, show and close are called unchecked elsewhere, so they are required here. release is
// optional and checked before each call.
void OperatorWindowRegistry::add(OperatorWindow window, OperatorWindowEntry entry) {
    if (!entry.make || !entry.show || !entry.close) {
        Diagnostics::stopProgram("An operator window needs make, show and close");
    }
    auto& s = slot(window);
    s.entry = std::move(entry);
    s.registered = true;
    s.exists = false;
}

bool OperatorWindowRegistry::isRegistered(OperatorWindow window) const {
    return slot(window).registered;
}

bool OperatorWindowRegistry::exists(OperatorWindow window) const {
    return slot(window).exists;
}

// Returns false only for an unregistered window. Fresh callbacks are created before make so make
// can guard its closures with them. A second call does nothing and returns true.
bool OperatorWindowRegistry::make(OperatorWindow window, AppDelegate& delegate) {
    auto& s = slot(window);
    if (!s.registered) {
        return false;
    }
    if (!s.exists) {
        s.callbacks = std::make_unique<WindowCallbacks>();
        s.entry.make(delegate, *s.callbacks);
        s.exists = true;
        windowsChanged();
    }
    return true;
}

// Making first lets the menu show a window that has not yet been made.
bool OperatorWindowRegistry::show(OperatorWindow window, AppDelegate& delegate) {
    if (!make(window, delegate)) {
        return false;
    }
    slot(window).entry.show();
    return true;
}

// Closing keeps the slot existing, so a later show reuses the same controller. Only drop releases
// it.
void OperatorWindowRegistry::close(OperatorWindow window) {
    if (const auto& s = slot(window); s.exists) {
        s.entry.close();
    }
}

void OperatorWindowRegistry::drop(OperatorWindow window) {
    auto& s = slot(window);
    if (!s.exists) {
        return;
    }
    release(s);
    windowsChanged();
}

// The callbacks are ended before entry.release runs and are destroyed last. Manual controls
// registers no release, so their slot only closes.
void OperatorWindowRegistry::release(Slot& s) {
    s.entry.close();
    s.exists = false;
    if (s.callbacks) {
        s.callbacks->end();
    }
    if (s.entry.release) {
        s.entry.release();
    }
    s.callbacks.reset();
}

// Returns a copy so callers run hooks without holding the mutex.
ShellWindowHooks OperatorWindowRegistry::hooks() const {
    std::lock_guard lock(hooksMutex_);
    return hooks_;
}

void OperatorWindowRegistry::setWindowsChangedObserver(std::function<void()> observer) {
    windowsChangedObserver_ = std::move(observer);
}

void OperatorWindowRegistry::windowsChanged() const {
    if (windowsChangedObserver_) {
        windowsChangedObserver_();
    }
}

// The observer is cleared first, so releasing windows here notifies no one. Existing windows are
// not closed. Their callbacks are always non-null, because make creates them before setting
// exists. Each slot ends unregistered.
void OperatorWindowRegistry::clear() {
    {
        std::lock_guard lock(hooksMutex_);
        hooks_ = {};
    }
    windowsChangedObserver_ = nullptr;
    for (auto& s : slots_) {
        if (s.exists) {
            s.callbacks->end();
            if (s.entry.release) {
                s.entry.release();
            }
        }
        s = {};
    }
}

} // namespace Dotfield
