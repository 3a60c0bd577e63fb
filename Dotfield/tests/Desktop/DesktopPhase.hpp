#pragma once
// What the desktop check records of a phase (DesktopReport.hpp): the screen's
// available area, every shown window, the main window's inside and Abort
// (the button named "abortButton"): where it is, the pieces of it in sight
// and any widget over it at nine points spread over it; and the picture of
// the phase. Main thread.

#include <QStringList>

class QMainWindow;
class QString;

namespace Dotfield::DesktopCheck {

QStringList phaseRecords(QMainWindow& main, const QString& phase);
// The whole screen where the platform lets a client read it (an X server);
// a Wayland compositor does not, so there the main window. False when the
// file could not be written.
bool savePicture(QMainWindow& main, const QString& file);

} // namespace Dotfield::DesktopCheck
