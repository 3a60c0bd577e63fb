#pragma once
// Keeps the keyboard with the window the operator works in. A window the
// program shows by itself (a device's window as the device connects, a state
// panel, a calibration window, an alert that only tells) never takes it, for
// any length of time and under any window manager that follows the
// freedesktop hints: it is mapped with no user time (_NET_WM_USER_TIME 0)
// and, until the window manager has mapped it, refusing the keyboard
// (WM_HINTS input false), which window managers that ignore the user time
// honour too; from then on it takes the keyboard when the operator clicks in
// it. A window shown while the operator's click or key is handled (a menu
// item, a button, a shortcut), the main window and a question (an alert with
// more than one answer) take it as usual. Main thread.

#include <QObject>
#include <QPointer>

class QWidget;
class QWindow;

namespace Dotfield {

class KeyboardKeeper final : public QObject {
  public:
    // Watches every window of the application while it lives.
    explicit KeyboardKeeper(QWidget& mainWindow);
    ~KeyboardKeeper() override;
    KeyboardKeeper(const KeyboardKeeper&) = delete;
    KeyboardKeeper& operator=(const KeyboardKeeper&) = delete;

    // Whether the operator's click or key is being handled now (and no
    // event loop has run meanwhile, a modal dialog's): what is shown now, the
    // operator asked for. False while no keeper lives.
    static bool answeringOperator();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // The window is about to be mapped.
    void showing(QWidget& window);
    // The window manager has mapped a window shown refusing the keyboard.
    void mapped(QWindow& window);

    QPointer<QWidget> mainWindow_;
    // How deep in the handling of the operator's input the program is.
    int inputDepth_ = 0;
    // Counts the event loop's wakes; the count when the latest input's
    // handling began.
    unsigned long wakes_ = 0;
    unsigned long inputWake_ = 0;
};

// Shows the window in front of the others; it takes the keyboard only when
// the operator asked for it (KeyboardKeeper::answeringOperator()).
void bringWindowForward(QWidget& window);

} // namespace Dotfield
