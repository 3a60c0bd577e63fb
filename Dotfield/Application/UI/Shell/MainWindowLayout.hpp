#pragma once
// The main window's size and the places of its panels, kept in the settings
// store ("mainWindowGeometry", "mainWindowPanels": Qt's own encodings, in
// base64) so that the next run opens as the operator left it, with the
// operator windows whose panels were open ("mainWindowOpenPanels": the
// panels' names, one a line). A panel made after the restore takes its saved
// place when it is first shown (QMainWindow::restoreDockWidget). Without a saved size the window opens at
// its preferred size where the screen's free area holds it, else maximised.
// Main thread.

#include <memory>
#include <vector>

#include "Dotfield/Application/Windows/OperatorWindowRegistry.hpp"

class QMainWindow;

namespace Dotfield {

class UserDefaults;

// Restores what was saved and shows the window.
void showMainWindowAsLeft(QMainWindow& window, const UserDefaults& settings);
void saveMainWindowLayout(const QMainWindow& window, UserDefaults& settings);
// The operator windows whose panels the operator had open, docked or
// floated, when the layout was saved (the fixed panels, always open, aside).
std::vector<OperatorWindow> windowsLeftOpen(const UserDefaults& settings);

} // namespace Dotfield
