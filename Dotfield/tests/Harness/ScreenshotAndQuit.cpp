#include "Dotfield/tests/Harness/ScreenshotAndQuit.hpp"

#include <iostream>
#include <memory>

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QPixmap>
#include <QScrollArea>
#include <QTimer>
#include <QWidget>

#include "Dotfield/Camera/UI/RenderView.hpp"
#include "Dotfield/tests/Harness/ProgramMainWindow.hpp"

namespace Dotfield::Harness {

namespace {

// The bound only keeps a device that never reports from holding the run
// forever: a loaded machine can take well over twenty seconds to bring up
// the simulated instrument.
constexpr qint64 longestWaitMilliseconds = 120000;

// Whether every live view in a shown window has run long enough for the
// automatic exposure to settle (its image starts dark).
bool liveViewsSettled() {
    constexpr std::size_t settledAfterFrames = 120;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible()) {
            continue;
        }
        for (const RenderView* view : window->findChildren<RenderView*>()) {
            if (view->framesShown() < settledAfterFrames) {
                return false;
            }
        }
    }
    return true;
}

bool saveWindows(MainWindow& main, const QString& file) {
    bool saved = main.grab().save(file, "PNG");
    const QString stem = file.endsWith(".png", Qt::CaseInsensitive) ? file.chopped(4) : file;
    for (QWidget* other : QApplication::topLevelWidgets()) {
        if (other->isVisible() && !other->objectName().isEmpty()) {
            const QRect frame = other->frameGeometry();
            std::cout << "shown\t" << other->objectName().toStdString() << "\t" << frame.x() << "\t" << frame.y()
                      << "\t" << frame.width() << "\t" << frame.height() << "\n";
        }
        if (other != &main && other->isVisible() && !other->objectName().isEmpty()) {
            saved = other->grab().save(stem + "-" + other->objectName() + ".png", "PNG") && saved;
        }
    }
    // The panels open, each by its name, those tabbed behind another too.
    for (const QDockWidget* panel : main.findChildren<QDockWidget*>()) {
        if (panel->toggleViewAction()->isChecked()) {
            std::cout << "open\t" << panel->objectName().toStdString() << "\n";
        }
    }
    std::cout.flush();
    // The windows shown as panels of the main window, each by its name.
    for (const QDockWidget* panel : main.findChildren<QDockWidget*>()) {
        const auto* scroll = qobject_cast<const QScrollArea*>(panel->widget());
        QWidget* window = scroll != nullptr ? scroll->widget() : nullptr;
        if (panel->isVisible() && window != nullptr && !window->objectName().isEmpty()) {
            saved = window->grab().save(stem + "-" + window->objectName() + ".png", "PNG") && saved;
        }
    }
    return saved;
}

} // namespace

void screenshotAndQuit(const QString& file) {
    auto* timer = new QTimer(qApp);
    auto elapsed = std::make_shared<QElapsedTimer>();
    elapsed->start();
    QObject::connect(timer, &QTimer::timeout, [file, elapsed, timer] {
        MainWindow* main = programMainWindow();
        const bool ready = main != nullptr && main->everyDeviceReported() && liveViewsSettled();
        if (!ready && elapsed->elapsed() < longestWaitMilliseconds) {
            return;
        }
        timer->stop();
        const bool saved = main != nullptr && saveWindows(*main, file);
        if (!saved) {
            std::cerr << "dotfield-test-harness: could not save " << file.toStdString() << "\n";
        }
        QApplication::exit(saved ? 0 : 1);
    });
    timer->start(20);
}

} // namespace Dotfield::Harness
