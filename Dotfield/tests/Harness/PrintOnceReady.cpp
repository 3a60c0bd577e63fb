/*
 * Polls every 50 ms until the program is ready, presses the shown document window's pause button
 * once, and then keeps the printing file as a marker of an ongoing print. Readiness needs all of
 * these: the go file exists (when one is named), every device has reported, and the document has
 * an enabled pause button and a robot ready to move. The marker is removed, and the polling stops,
 * once printing ends or the window is gone.
 */
#include "Dotfield/tests/Harness/PrintOnceReady.hpp"

#include <memory>

#include <QApplication>
#include <QFile>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include "Dotfield/Printing/Document/PatternDocument.hpp"
#include "Dotfield/Printing/UI/PatternDocumentWindow.hpp"
#include "Dotfield/tests/Harness/ProgramMainWindow.hpp"

namespace Dotfield::Harness {

namespace {

// Only visible document windows count, and the first one found among the top-level widgets is
// used.
PatternDocumentWindow* shownDocumentWindow() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* document = qobject_cast<PatternDocumentWindow*>(window); document && document->isVisible()) {
            return document;
        }
    }
    return nullptr;
}

} // namespace

void printOnceReady(const QString& printingFile, const QString& goFile) {
    struct Print {
        bool pressed = false;
        QPointer<PatternDocumentWindow> document;
    };
    auto* timer = new QTimer(qApp);
    // The shared state outlives each copy of the lambda. The QPointer turns null if the document
    // window is destroyed, and that also ends the polling.
    auto print = std::make_shared<Print>();
    QObject::connect(timer, &QTimer::timeout, [printingFile, goFile, print, timer] {
        if (!print->pressed) {
            if (!goFile.isEmpty() && !QFile::exists(goFile)) {
                return;
            }
            const MainWindow* main = programMainWindow();
            auto* document = shownDocumentWindow();
            auto* button = document ? document->findChild<QPushButton*>("pauseButton") : nullptr;
            if (main == nullptr || !main->everyDeviceReported() || button == nullptr || !button->isEnabled() ||
                !document->robotReadyToMove()) {
                return;
            }
            print->pressed = true;
            print->document = document;
            button->click();
            return;
        }
        QFile file(printingFile);
        if (print->document && print->document->document().currentlyPrinting()) {
            if (!file.exists() && file.open(QIODevice::WriteOnly)) {
                file.close();
            }
        } else if (file.exists() || !print->document) {
            file.remove();
            timer->stop();
        }
    });
    timer->start(50);
}

} // namespace Dotfield::Harness
