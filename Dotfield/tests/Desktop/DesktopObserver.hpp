#pragma once
// For the desktop check: watches a program's windows from inside Qt, types
// stray keys and uses its Windows menu as an operator would, and writes what
// it saw to a report that dotfield-desktop-judge judges (DesktopReport.hpp
// describes the records). Besides looking it only does what an operator
// does: it triggers menu entries, closes panels, presses Print, clicks in a
// panel (gives it the keyboard and asks for its window to be active) and
// types; it never places or stacks a window.
//
// The run, each step once the windows have stood still (the same geometry,
// exposure and keyboard focus for two turns of its 50 ms timer):
//   "start"     once the subject is ready: the windows, Abort, a screenshot,
//               then stray keys typed to the window with the keyboard;
//   the Windows menu, once the subject is idle: each entry triggered and its
//               panel recorded as soon as it shows with the keyboard in it
//               (else after five seconds); a docked panel is then closed and
//               its entry triggered again (an entry that asked a question,
//               whose panel closes on the answer, is triggered again instead);
//   "document"  the windows, Abort and a screenshot with every panel open;
//   Print pressed (the keyboard going to it, as with a click) once the
//               subject can print;
//   "printing"  the windows, Abort, a screenshot and stray keys while it
//               prints; then a click in a docked panel and Abort's shortcut
//               typed there, and whether the print stopped within ten
//               seconds recorded.
// A question (a dialog with a choice, in a window of its own or inside one)
// is recorded and answered by a key typed where its keyboard is: Enter the
// first time that question is asked, Escape the next (an entry that asked a
// question is triggered a second time, so its question gets both keys); a
// question the key leaves open is rejected. Each phase and each question
// records where the positioner stands. A message box with at most one
// button in a window of its own is recorded as an alert and closed (inside
// the main window, as a question). Then the report is written and the main
// window closed, as an operator quits (where a question keeps it open, the
// application exits with status 0); when a step did not come about in time
// the report says which and the application exits with status 1. Main
// thread, after the QApplication is made.

#include <functional>
#include <map>
#include <string>

#include <QList>
#include <QString>

class QAbstractButton;
class QMainWindow;
class QWidget;

namespace Dotfield::DesktopCheck {

struct Subject {
    // The main window, or null until it is made.
    std::function<QMainWindow*()> mainWindow;
    // True once the program has started up: its devices reported and its
    // documents shown.
    std::function<bool()> ready;
    // True once the work the program starts by itself and that shows and
    // closes panels of its own accord has ended (the Windows menu is used
    // after it, so that a panel the operator chose is not closed under it).
    std::function<bool()> idle;
    // The Print button of the document to print (null while there is none)
    // and whether that document can print now and prints now.
    std::function<QAbstractButton*()> printButton;
    std::function<bool()> canPrint;
    std::function<bool()> printing;
    // The open documents' views, shown or not.
    std::function<QList<QWidget*>()> documents;
    // Every stored setting by key, each value as text.
    std::function<std::map<std::string, std::string>()> settings;
};

// `picturePrefix` + "-<phase>.png" names each phase's screenshot.
void observeDesktop(Subject subject, const QString& reportFile, const QString& picturePrefix);

} // namespace Dotfield::DesktopCheck
