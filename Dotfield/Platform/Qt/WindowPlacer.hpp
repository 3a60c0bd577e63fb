#pragma once
// Applies the placement rules (WindowPlacement.hpp) to the application's
// windows as they are shown, as frames (title bar and borders included):
// - the main window starts at the top left of its screen's available area,
//   its whole frame on screen (made smaller, down to what its controls need,
//   where the screen is smaller than it), whatever the window manager would
//   choose; a window shown again whose position lies off every screen is
//   brought back;
// - any other window shown for the first time goes into the free space beside
//   the main window and the windows already shown, else where it covers
//   least, never over the main window (it stays behind it where it must) nor
//   over the control the main window keeps in sight (Abort).
// A window once placed stays where it is: opening, closing or growing
// another does not move it. It moves only when the main window moves or
// changes size (the windows still where the rule put them, untouched by the
// operator, take their places again beside it, in the order they were first
// shown), when its own frame or size changes so that it would cover what it
// did not (its window manager framing it, its contents arriving), and when it
// is shown again where another window now stands.
// A window manager frames each window some time after it is shown, and may
// move it as it does: until a window's frame is known, it is placed with the
// frame margins of a window already framed (so its title bar lands where the
// rule meant, on screen).
// A window its window manager held elsewhere as it framed it while the main
// window moved takes its place beside the main window once it stands where it
// was placed again.
// A window placed behind the main window stays behind it, even when clicked
// or brought forward, until the operator moves it. A window the operator has
// moved, or clicked or typed in, stays where it is, and the others keep clear
// of it.
// Which window takes the keyboard is KeyboardKeeper's.
// Dialogs, alerts and menus are left where Qt puts them, floating panels (a
// dispenser state panel) where their owners put them unless that is over
// Abort: then they move the least distance off it. Main thread.

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QStringList>

#include "Dotfield/Platform/Qt/WindowPlacement.hpp"

class QWidget;

namespace Dotfield {

// What the placer knows of the application's windows, by kind (a window's
// object name, else its class name).
struct WindowRoles {
    // The kinds that may overlap each other and go behind the others where
    // the screen is short of room (the camera, the humidity graph).
    QStringList lessUrgent;
    // The object name of the main window's control that no window may cover.
    QString keepInSight;
};

class WindowPlacer final : public QObject {
  public:
    // Watches every window of the application while it lives.
    explicit WindowPlacer(QWidget& mainWindow, WindowRoles roles = {});
    ~WindowPlacer() override;
    WindowPlacer(const WindowPlacer&) = delete;
    WindowPlacer& operator=(const WindowPlacer&) = delete;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void place(QWidget& window);
    // A window's frame became known (its window manager framed it).
    void framed(QWidget& window);
    // Places one window among the others; `stayIfFree`: it keeps its place
    // unless that now covers what it did not.
    void placeOne(QWidget& window, bool stayIfFree);
    // A window still where the rule put it: one that stood elsewhere when the
    // others last took their places takes its place among them; else, where
    // its frame or size `changed`, it stays unless it now covers another.
    void settle(QWidget& window, bool changed);
    // Places every window still where the rule put it again, in the order
    // they were first shown (the main window moved or changed size).
    void placeAll();
    // Stacks a placed window as its place asks: under the main window, and
    // under every other or over those shown before it.
    void restack(QWidget& window);
    // A window placed behind the main window took the keyboard.
    void keepMainWindowOver(const QWidget& window);
    // Still where the rule put it.
    bool wherePlaced(const QWidget& window) const;
    // Placed, shown, still where the rule put it and untouched by the operator.
    bool rearrangeable(const QWidget& window) const;
    // The desktop a window is placed on: the screen, the main window and the
    // control it keeps in sight.
    PlacementDesk desk() const;
    // The placed windows on the desktop but this one, in the order they were
    // first shown.
    QList<QWidget*> placedWindows(const QWidget* besides) const;
    QList<ShownWindow> shownBesides(const QWidget* window) const;
    bool lessUrgent(const QWidget& window) const;

    QPointer<QWidget> mainWindow_;
    WindowRoles roles_;
    // The main window's frame the windows were last placed beside.
    QRect placedBeside_;
    // Counts the times the windows took their places beside the main window.
    int arrangement_ = 0;
    // Counts the windows shown for the first time.
    int windowsShown_ = 0;
    // Placing moves windows; their moves and resizes meanwhile place nothing.
    bool arranging_ = false;
    // The main window's frame was known once and put on screen.
    bool mainWindowFramed_ = false;
};

} // namespace Dotfield
