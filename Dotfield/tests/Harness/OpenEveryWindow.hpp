#pragma once
// For the tests of where the windows open and how small they may get: once
// every device has reported (and the pattern documents named on the command
// line are shown), opens each entry of the Windows menu and then
// Preferences, one per turn of the event loop as an operator would, and
// records every window the program shows, as it last stood while shown
// (an alert is recorded and dismissed with its last button; the performance
// test's confirmation so closes its window), then floats the Topography Map's
// panel out into the bottom right corner of the screen, as an operator may
// leave it for the next run. Then writes the report to the
// file and quits with status 0 (1 when the devices did not report within
// two minutes or the report could not be written). Beside the report it
// saves the main window as "<file>.png" and the desktop as
// "<file>-desktop.png" (<file> without its ".txt"). Main thread, after the
// QApplication is made.
//
// The report, one record a line, fields separated by tabs:
//   screen   x y width height                  the main window's screen, available area
//   window   name x y width height  insideWidth insideHeight  layoutMinWidth layoutMinHeight
//            declaredMinWidth declaredMinHeight
//                                               a window's frame, its inside, the least
//                                               size its layout needs (0 0: no layout)
//                                               and the minimum it tells the window system
//   button   name textWidth contentsWidth insideWindow
//                                               each push button of the main window: its
//                                               text's width, the width its frame leaves for
//                                               the text, whether it lies inside the window
//   opened   action / skipped action            each menu entry, opened or disabled
//   alert    text                               an alert that was shown
//   floated  name x y width height               the panel floated out, where it stands
//   open     name                               each panel open at the end, tabbed or not

#include <QString>

namespace Dotfield::Harness {

void openEveryWindowAndQuit(const QString& reportFile);

} // namespace Dotfield::Harness
