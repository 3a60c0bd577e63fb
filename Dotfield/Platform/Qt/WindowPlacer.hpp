#pragma once
// Applies the placement rules (WindowPlacement.hpp) to the application's
// windows as they are shown, as frames (title bar and borders included):
// - the main window starts at the top left of its screen's available area,
//   its whole frame on screen, whatever the window manager would choose; a
//   window shown again whose position lies off every screen is brought back;
// - any other window shown for the first time goes beside the main window
//   and the windows already shown.
// A window manager frames each window some time after it is shown, and may
// move it as it does: until a window's frame is known, it is placed with the
// frame margins of a window already framed (so its title bar lands where the
// rule meant, on screen), and the places are worked out again once the frame
// is known, as they are whenever the main window moves or changes size.
// The windows the rule placed and that are still where it put them, untouched
// by the operator, take their places again, all together, whenever one of
// them is shown, framed, grows or shrinks (its layout or contents arriving)
// and when the main window moves or changes size: one after the other in a
// fixed order of their kinds (their object names, else their class names;
// kinds not named come last, in the order they were first shown). So the
// windows a run opens end in the same places whatever order they opened in:
// a device's window that connects first does not take the place of a window
// that comes before it in the order. A window the operator has moved, or
// clicked or typed in, stays where it is, and the others keep clear of it.
// Which window takes the keyboard is KeyboardKeeper's.
// Dialogs, alerts, menus and floating panels are left where Qt and their
// owners put them. Main thread.

#include <tuple>
#include <utility>

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QStringList>

class QWidget;

namespace Dotfield {

class WindowPlacer final : public QObject {
  public:
    // Watches every window of the application while it lives; `order` lists
    // the kinds of window in the order they take their places.
    explicit WindowPlacer(QWidget& mainWindow, QStringList order = {});
    ~WindowPlacer() override;
    WindowPlacer(const WindowPlacer&) = delete;
    WindowPlacer& operator=(const WindowPlacer&) = delete;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void place(QWidget& window);
    // A window's frame became known (its window manager framed it).
    void framed(QWidget& window);
    // Places every window still where the rule put it, in their order.
    void arrange();
    // Placed, shown, still where the rule put it and untouched by the operator.
    bool rearrangeable(const QWidget& window) const;
    // Where the window comes in the order: its kind's place, then its title
    // (documents opened together show in whatever order their reading ends),
    // then when it was first shown.
    std::tuple<qsizetype, QString, int> turnOf(const QWidget& window) const;

    QPointer<QWidget> mainWindow_;
    QStringList order_;
    // Counts the windows shown for the first time.
    int windowsShown_ = 0;
    // Placing moves windows; their moves and resizes meanwhile place nothing.
    bool arranging_ = false;
    // The main window's frame was known once and put on screen.
    bool mainWindowFramed_ = false;
};

} // namespace Dotfield
