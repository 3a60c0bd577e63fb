/*
 * Sends panels, documents and messages to the presenter installed for the process, which is held
 * in one static shared pointer; with none installed, each window shows and raises itself and a
 * message goes to the log. Each call copies the pointer first, so a presenter replaced meanwhile
 * lives until the call returns.
 */
#include "Dotfield/Platform/Qt/WindowPresenter.hpp"

#include <utility>

#include <QString>
#include <QWidget>

#include "Dotfield/Platform/Log.hpp"

namespace Dotfield {

namespace {

std::shared_ptr<WindowPresenter>& installed() {
    static std::shared_ptr<WindowPresenter> presenter;
    return presenter;
}

void showOnItsOwn(QWidget& window) {
    window.show();
    window.raise();
}

} // namespace

std::shared_ptr<WindowPresenter> installWindowPresenter(std::shared_ptr<WindowPresenter> presenter) {
    // Installing an empty pointer removes the presenter, and the previous one is answered.
    return std::exchange(installed(), std::move(presenter));
}

std::shared_ptr<WindowPresenter> currentWindowPresenter() { return installed(); }

void showPanel(QWidget& window) {
    if (const auto presenter = installed()) {
        presenter->showPanel(window);
    } else {
        showOnItsOwn(window);
    }
}

void showDocument(QWidget& window) {
    if (const auto presenter = installed()) {
        presenter->showDocument(window);
    } else {
        showOnItsOwn(window);
    }
}

void tellOperator(const QString& message, std::chrono::milliseconds shownFor) {
    if (const auto presenter = installed()) {
        presenter->tell(message, shownFor);
    } else {
        writeLogLine("Message: " + message.toStdString());
    }
}

} // namespace Dotfield
