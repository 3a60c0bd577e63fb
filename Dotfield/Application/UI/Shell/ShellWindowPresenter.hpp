#pragma once
// Presents the program's windows in its main window: panels docked
// (PanelDocks), documents as tabs (DocumentTabs), messages in its message
// area. Once the main window has gone (the end of the run) a panel or
// document is left hidden and a message goes to the log. Main thread.

#include <QPointer>

#include "Dotfield/Platform/Qt/WindowPresenter.hpp"

namespace Dotfield {

class MainWindow;

class ShellWindowPresenter final : public WindowPresenter {
  public:
    explicit ShellWindowPresenter(MainWindow& window) : window_(&window) {}

    void showPanel(QWidget& window) override;
    void showDocument(QWidget& window) override;
    void tell(const QString& message, std::chrono::milliseconds shownFor) override;

  private:
    QPointer<MainWindow> window_;
};

} // namespace Dotfield
