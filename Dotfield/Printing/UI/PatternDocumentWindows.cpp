/*
 * Keeps one window for each open pattern document, keyed by the document's address, and passes the
 * robot's readiness and the quit agreement on to every window. Opening goes through the
 * controller. A document that is already open brings its window to the front, and a new one gets a
 * window that deletes itself when closed and erases its map entry when destroyed. A window made
 * later starts with the current readiness and agreement.
 */
#include "Dotfield/Printing/UI/PatternDocumentWindows.hpp"

#include <utility>

#include <QAction>
#include <QFileDialog>
#include <QMenu>

#include "Dotfield/Platform/Qt/WindowPresenter.hpp"
#include "Dotfield/Platform/Qt/Widgets/RobotReadiness.hpp"
#include "Dotfield/Printing/Document/PatternFileTypes.hpp"
#include "Dotfield/Printing/UI/PatternDocumentWindow.hpp"
#include "Dotfield/Robotics/Robot.hpp"

namespace Dotfield {

// chooseFiles_ starts as the file dialog chooser. Readiness is observed only when the controller
// has a robot; otherwise robotReadyToMove_ keeps its initial value.
PatternDocumentWindows::PatternDocumentWindows(std::shared_ptr<PatternDocumentController> controller,
                                               QObject* parent)
    : QObject(parent), controller_(std::move(controller)), chooseFiles_(dialogChooser()) {
    // Made with the controller at launch, before any work on the robot.
    if (controller_->robot) {
        controller_->robot->addObserverForMovementCompletion(
            robotReadinessObserver(this, [this](bool ready) { setRobotReadyToMove(ready); }));
    }
}

PatternDocumentWindows::~PatternDocumentWindows() {
    // Each window's destroyed signal erases its entry from windows_, so the
    // map is taken out first and the windows deleted from the copy.
    const auto windows = std::exchange(windows_, {});
    for (const auto& [document, window] : windows) {
        delete window.data();
    }
}

// Returns null when the controller cannot open the file, or when the document is already open but
// no longer has a window.
PatternDocumentWindow* PatternDocumentWindows::openDocument(const std::filesystem::path& file) {
    const auto opened = controller_->openDocument(file);
    if (!opened) {
        return nullptr;
    }
    const PatternDocument* document = opened->document.get();
    if (opened->alreadyOpen) {
        // Without a window the document is closing (its print is stopping).
        PatternDocumentWindow* window = windowForDocument(document);
        if (window) {
            showDocument(*window);
        }
        return window;
    }
    // Readiness, agreement and self-deletion are set before the window is shown, so it never
    // appears with stale state.
    auto* window = new PatternDocumentWindow(opened->document);
    window->setRobotReadyToMove(robotReadyToMove_);
    window->setCloseAgreed(closeAgreed_);
    window->setAttribute(Qt::WA_DeleteOnClose);
    // The key stays valid because the window holds the document's shared pointer until the
    // destroyed signal erases the entry.
    windows_[document] = window;
    connect(window, &QObject::destroyed, this, [this, document] { windows_.erase(document); });
    showDocument(*window);
    return window;
}

void PatternDocumentWindows::openDocumentWithDialog(QWidget* parent) {
    // Without a chooser nothing is opened; each chosen file is opened in turn.
    for (const auto& file : chooseFiles_ ? chooseFiles_(parent) : std::vector<std::filesystem::path>{}) {
        openDocument(file);
    }
}

// Builds the filter string the way QFileDialog expects it, joined with ";;", from the pattern file
// types.
PatternDocumentWindows::OpenFileChooser PatternDocumentWindows::dialogChooser() {
    return [](QWidget* parent) {
        QStringList filters;
        for (const auto& filter : patternOpenDialogFilters()) {
            filters.append(QString::fromStdString(filter));
        }
        std::vector<std::filesystem::path> files;
        for (const QString& name : QFileDialog::getOpenFileNames(parent, QStringLiteral("Open"), QString(),
                                                                 filters.join(QStringLiteral(";;")))) {
            files.emplace_back(name.toStdString());
        }
        return files;
    };
}

// Rebuilds the menu each time it is called. Each action keeps its own copy of the path, with the
// file name as its text and the full path as its tooltip.
void PatternDocumentWindows::fillOpenRecentMenu(QMenu& menu) {
    menu.clear();
    for (const auto& file : controller_->recentDocumentURLs()) {
        QAction* action = menu.addAction(QString::fromStdString(file.filename().string()));
        action->setToolTip(QString::fromStdString(file.string()));
        connect(action, &QAction::triggered, this, [this, file] { openDocument(file); });
    }
    menu.addSeparator();
    QAction* clear = menu.addAction(QStringLiteral("Clear Menu"));
    // "Clear Menu" is disabled when there is nothing to clear.
    clear->setEnabled(!controller_->recentDocumentURLs().empty());
    connect(clear, &QAction::triggered, this, [this] { controller_->clearRecentDocuments(); });
}

void PatternDocumentWindows::setRobotReadyToMove(bool ready) {
    robotReadyToMove_ = ready;
    // Stored first, so that windows opened later start with this value too.
    for (PatternDocumentWindow* window : windows()) {
        window->setRobotReadyToMove(ready);
    }
}

void PatternDocumentWindows::setCloseAgreed(std::function<bool()> agreed) {
    closeAgreed_ = std::move(agreed);
    for (PatternDocumentWindow* window : windows()) {
        window->setCloseAgreed(closeAgreed_);
    }
}

void PatternDocumentWindows::closeAll() {
    // Each window may still refuse through its close question. The loop runs over a vector, so
    // windows deleted as they close do not disturb it.
    for (PatternDocumentWindow* window : windows()) {
        window->close();
    }
}

PatternDocumentWindow* PatternDocumentWindows::windowForDocument(const PatternDocument* document) const {
    const auto found = windows_.find(document);
    return found == windows_.end() ? nullptr : found->second.data();
}

// Entries whose window is already deleted hold a null pointer and are left out.
std::vector<PatternDocumentWindow*> PatternDocumentWindows::windows() const {
    std::vector<PatternDocumentWindow*> open;
    for (const auto& [document, window] : windows_) {
        if (window) {
            open.push_back(window.data());
        }
    }
    return open;
}

} // namespace Dotfield
