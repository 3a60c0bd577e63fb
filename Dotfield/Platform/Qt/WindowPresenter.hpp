#pragma once
// Where the program's windows appear. Each operator window is a QWidget its
// controller makes; the controller shows it with showPanel() (a device view,
// a calibration, a settings window) or showDocument() (a pattern document),
// and a message that only tells goes to tellOperator(). The program installs
// a presenter that puts panels and documents into its one main window and
// messages into its message area; without one (a window test) each window is
// a top-level window of its own, shown and raised, and a message goes to the
// log. A window closes with its own close(); its panel or tab goes with it.
// Main thread.

#include <chrono>
#include <memory>

class QString;
class QWidget;

namespace Dotfield {

class WindowPresenter {
  public:
    virtual ~WindowPresenter() = default;
    virtual void showPanel(QWidget& window) = 0;
    virtual void showDocument(QWidget& window) = 0;
    // Shown for `shownFor`, or until the operator dismisses it when zero.
    virtual void tell(const QString& message, std::chrono::milliseconds shownFor) = 0;
};

// Replaces the process's presenter and answers the previous one.
std::shared_ptr<WindowPresenter> installWindowPresenter(std::shared_ptr<WindowPresenter> presenter);
// The installed presenter, or none.
std::shared_ptr<WindowPresenter> currentWindowPresenter();

void showPanel(QWidget& window);
void showDocument(QWidget& window);
void tellOperator(const QString& message, std::chrono::milliseconds shownFor = std::chrono::milliseconds(0));

} // namespace Dotfield
