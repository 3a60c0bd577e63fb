// The menu side of AppDelegate: which window commands are enabled, the
// commands themselves, the window-closing operation and the support notice.

#include <array>
#include <string>

#include "Dotfield/Application/AppDelegate.hpp"
#include "Dotfield/Application/InstalledReadme.hpp"
#include "Dotfield/Instrument/Electronics/Electronics.hpp"
#include "Dotfield/Instrument/HelperFunctions/PresentError.hpp"
#include "Dotfield/Robotics/Robot.hpp"

#ifndef DOTFIELD_VERSION
// Used when the build does not define a version, so the support text and the log's first line
// still show one.
#define DOTFIELD_VERSION "0.0"
#endif

namespace Dotfield {

namespace {

// What a window command needs before its item is enabled.
enum Needs : unsigned {
    // Bit flags combined with |; electronicsLink | robotLink is 3, and each set bit is checked on
    // its own.
    electronicsLink = 1U << 0U,
    robotLink = 1U << 1U,
    // The window came with its device (relay controls, humidity).
    windowExists = 1U << 2U,
};

// action must match the menu item's action exactly, trailing colon included.
struct WindowCommand {
    std::string_view action;
    OperatorWindow window;
    unsigned needs;
};

// The twelve commands that performMenuCommand and reopenWindow know; a window appears at most once
// here, so reopenWindow finds at most one entry.
constexpr std::array<WindowCommand, 12> windowCommands{{
    {"showDispenserCalibration:", OperatorWindow::dispenserCalibration, electronicsLink},
    {"showSurfaceCantCalibration:", OperatorWindow::surfaceCantCalibration, electronicsLink | robotLink},
    {"showRotationalCalibration:", OperatorWindow::rotationalCalibration, robotLink},
    {"showDispenserControls:", OperatorWindow::dispenserControls, electronicsLink},
    {"showSolutionWells:", OperatorWindow::solutionWells, robotLink},
    {"showTopographyMap:", OperatorWindow::topographyMap, electronicsLink | robotLink},
    {"showDispenserDiagnostics:", OperatorWindow::dispenserDiagnostics, electronicsLink},
    {"showPreferences:", OperatorWindow::preferences, robotLink},
    {"showPerformanceTesting:", OperatorWindow::performanceTesting, robotLink},
    {"showRelayControls:", OperatorWindow::relayControls, windowExists},
    {"showHumidity:", OperatorWindow::humidity, windowExists},
    // The camera window the launch opens, brought back once closed.
    {"showCamera:", OperatorWindow::camera, windowExists},
}};

// Handled before the table lookup, since it opens an alert rather than a window;
// validateUserInterfaceItem does not find it in the table, so its item is always enabled and
// logged.
constexpr std::string_view showContactInfo = "showContactInfo:";

// A linear search over the twelve entries. The pointer returned points into the static table and
// stays valid for the whole run; unknown actions give nullptr.
const WindowCommand* windowCommand(std::string_view action) {
    for (const auto& command : windowCommands) {
        if (command.action == action) {
            return &command;
        }
    }
    return nullptr;
}

// The windows the window-closing operation closes, in its order.
constexpr std::array<OperatorWindow, 11> closingOrder{OperatorWindow::dispenserCalibration,
                                                      OperatorWindow::dispenserDiagnostics,
                                                      OperatorWindow::camera,
                                                      OperatorWindow::solutionWells,
                                                      OperatorWindow::surfaceCantCalibration,
                                                      OperatorWindow::topographyMap,
                                                      OperatorWindow::dispenserControls,
                                                      OperatorWindow::rotationalCalibration,
                                                      OperatorWindow::preferences,
                                                      OperatorWindow::humidity,
                                                      OperatorWindow::relayControls};

} // namespace

// The checks run in order: registered, then the window existing when windowExists is set, then
// each link needed. For example, showTopographyMap with the electronics connected but a robot
// without a serial port fails at the robot check and returns false.
bool AppDelegate::validateUserInterfaceItem(std::string_view action, std::string_view item) const {
    const auto* command = windowCommand(action);
    if (!command) {
        devices_.log("Validating selector: " + std::string(action) + " for item: " + std::string(item));
        return true;
    }
    if (!windows_->isRegistered(command->window)) {
        return false;
    }
    // These windows come with their device, so an unregistered or not yet existing one has nothing
    // to show.
    if ((command->needs & windowExists) != 0U && !windows_->exists(command->window)) {
        return false;
    }
    if ((command->needs & electronicsLink) != 0U) {
        const auto electronics = this->electronics();
        if (!electronics || !electronics->serialPort()) {
            return false;
        }
    }
    if ((command->needs & robotLink) != 0U) {
        const auto robot = this->robot();
        if (!robot || !robot->serialPort()) {
            return false;
        }
    }
    return true;
}

// Returns true for every recognised action, even one ignored while disabled; false means only that
// the action is not one of these commands.
bool AppDelegate::performMenuCommand(std::string_view action) {
    if (action == showContactInfo) {
        presentError({.content = supportInformation(), .defaultAction = {}, .alternateAction = {}});
        return true;
    }
    const auto* command = windowCommand(action);
    if (!command) {
        return false;
    }
    // A shortcut may arrive before the menu caught up with a link that went.
    if (!validateUserInterfaceItem(action, "")) {
        devices_.log("Ignored while its item is disabled: " + std::string(action));
        return true;
    }
    windows_->show(command->window, *this);
    // Only the motion test starts extra work after its window is shown, and only when that hook is
    // set.
    if (command->window == OperatorWindow::performanceTesting) {
        if (const auto start = windows_->hooks().startPerformanceTestingLoop) {
            start();
        }
    }
    return true;
}

// Both checks must pass: the command enabled, and then show() succeeding. A window without a
// command, such as the manual controls, gives false without being shown.
bool AppDelegate::reopenWindow(OperatorWindow window) {
    for (const auto& command : windowCommands) {
        if (command.window == window) {
            return validateUserInterfaceItem(command.action, "") && windows_->show(window, *this);
        }
    }
    return false;
}

// manualControls and performanceTesting are not in closingOrder, so this loop does not close them.
void AppDelegate::closeOperatorWindows() {
    for (const auto window : closingOrder) {
        windows_->close(window);
    }
    // The documents too: with the main window gone the program would live on
    // in them, a print running without its Abort.
    if (const auto closeDocuments = windows_->hooks().closeEveryDocument) {
        closeDocuments();
    }
}

// The README's path is looked up only when the running program is known; otherwise the text points
// to README.md with the sources.
ErrorAlertContent AppDelegate::supportInformation() {
    const auto program = runningProgram();
    const auto readme = program ? installedReadme(*program) : std::nullopt;
    return {.defaultButtonTitle = "OK",
            .alternateButtonTitle = std::nullopt,
            .messageText = "Support Information",
            .informativeText =
                std::string("Dotfield ") + DOTFIELD_VERSION +
                "\n\nHelp with the program: run \"dotfield --help\" for its options, and read its README" +
                (readme ? ", installed as " + readme->string() : std::string(" (README.md with its sources)")) +
                ". For help with the instrument itself, turn to the supplier of your Dropwright.",
            .style = AlertStyle::informational};
}

} // namespace Dotfield
