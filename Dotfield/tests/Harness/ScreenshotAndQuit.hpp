#pragma once
// Once every device has reported and the camera's live views have settled
// (at most two minutes after the start), saves the main window to the file,
// every other shown window with an object name beside it (the file's name
// with "-" and the object name), and quits with status 0, or 1 when a file
// could not be saved. On standard output it lists, a line each with tabs
// between the fields, every shown window with an object name ("shown", the
// name, its frame's x, y, width and height) and every open panel ("open",
// the panel's name), tabbed behind another or not. Main thread, after the QApplication is made.

#include <QString>

namespace Dotfield::Harness {

void screenshotAndQuit(const QString& file);

} // namespace Dotfield::Harness
