#pragma once
// The desktop check's judgement over an observer's report (DesktopReport.hpp):
// in every phase one shown top-level window besides questions, the main
// window no larger than its screen's available area, Abort shown, inside the
// main window, unobscured and covered by no widget (and on the screen's
// available area where the platform tells where windows are); stray keys
// that changed no field and no setting; every Windows menu entry showing its
// panel with the keyboard in it, also when reopened; Abort's shortcut
// stopping the print from within a panel; no message that only tells in a
// window of its own; a whole report.

#include <QString>
#include <QStringList>

namespace Dotfield::DesktopCheck {

// The faults the report shows, one sentence each; none when it shows none.
QStringList judgeDesktopReport(const QString& report);

} // namespace Dotfield::DesktopCheck
