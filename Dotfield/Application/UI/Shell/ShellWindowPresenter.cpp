/*
 * Forwards each request to the main window's panels, documents or message area while the main
 * window lives.
 */
#include "Dotfield/Application/UI/Shell/ShellWindowPresenter.hpp"

#include "Dotfield/Application/UI/Shell/DocumentTabs.hpp"
#include "Dotfield/Application/UI/Shell/MainWindow.hpp"
#include "Dotfield/Application/UI/Shell/MessageArea.hpp"
#include "Dotfield/Application/UI/Shell/PanelDocks.hpp"
#include "Dotfield/Platform/Log.hpp"

namespace Dotfield {

void ShellWindowPresenter::showPanel(QWidget& window) {
    // window_ is a QPointer, so it reads null once the main window is destroyed.
    if (window_) {
        window_->panels().show(window);
    }
}

void ShellWindowPresenter::showDocument(QWidget& window) {
    if (window_) {
        window_->documents().showDocument(window);
    }
}

void ShellWindowPresenter::tell(const QString& message, std::chrono::milliseconds shownFor) {
    if (window_) {
        window_->messages().add(message, shownFor);
    } else {
        // shownFor is dropped here: only the text is logged.
        writeLogLine("Message: " + message.toStdString());
    }
}

} // namespace Dotfield
