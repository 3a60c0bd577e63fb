/*
 * Wraps each document window in a scroll area inside its own tab, found again by scanning the
 * tabs. An event filter on each window keeps the tab's title in step and drops the tab once the
 * window hides. The window itself is never deleted here: its tab goes when it hides, is destroyed
 * or is released.
 */
#include "Dotfield/Application/UI/Shell/DocumentTabs.hpp"

#include <QEvent>
#include <QScrollArea>

namespace Dotfield {

DocumentTabs::DocumentTabs(QWidget* parent) : QTabWidget(parent) {
    setObjectName("documentTabs");
    setDocumentMode(true);
    setTabsClosable(true);
    setMovable(true);
    // The close button only asks the window to close; the tab goes through eventFilter once it
    // hides, so a refused close keeps it.
    connect(this, &QTabWidget::tabCloseRequested, this, [this](int index) {
        if (QWidget* window = document(index)) {
            window->close();
        }
    });
}

void DocumentTabs::showDocument(QWidget& window) {
    int index = tabOf(window);
    if (index < 0) {
        auto* scroll = new QScrollArea;
        scroll->setObjectName("documentScroll");
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setWidget(&window);
        window.show();
        // Watches for title changes and for the hide that ends the tab.
        window.installEventFilter(this);
        // A window deleted without closing (at the end of the run) takes its tab along.
        connect(&window, &QObject::destroyed, scroll, [this, scroll] {
            if (const int at = QTabWidget::indexOf(scroll); at >= 0) {
                removeTab(at);
            }
            scroll->deleteLater();
        });
        index = addTab(scroll, window.windowTitle());
    }
    setCurrentIndex(index);
}

QWidget* DocumentTabs::currentDocument() const { return document(currentIndex()); }

QWidget* DocumentTabs::document(int index) const {
    const auto* scroll = qobject_cast<QScrollArea*>(widget(index));
    return scroll != nullptr ? scroll->widget() : nullptr;
}

void DocumentTabs::releaseDocuments() {
    while (count() > 0) {
        auto* scroll = qobject_cast<QScrollArea*>(widget(0));
        removeTab(0);
        // takeWidget unparents the window, so deleting the scroll area leaves it to its owner; the
        // filter goes so a later hide cannot reach this.
        if (QWidget* window = scroll->takeWidget()) {
            window->removeEventFilter(this);
        }
        delete scroll;
    }
}

// Linear scan; -1 means the window has no tab, which showDocument uses to make one.
int DocumentTabs::tabOf(const QWidget& window) const {
    for (int index = 0; index < count(); ++index) {
        if (document(index) == &window) {
            return index;
        }
    }
    return -1;
}

void DocumentTabs::removeDocument(QWidget& window) {
    const int index = tabOf(window);
    if (index < 0) {
        return;
    }
    QWidget* scroll = widget(index);
    removeTab(index);
    window.removeEventFilter(this);
    // The window may be closing still (deleted later on close): its scroll
    // area, which holds it, goes after it.
    scroll->deleteLater();
}

bool DocumentTabs::eventFilter(QObject* watched, QEvent* event) {
    if (auto* window = qobject_cast<QWidget*>(watched)) {
        if (event->type() == QEvent::WindowTitleChange) {
            if (const int index = tabOf(*window); index >= 0) {
                setTabText(index, window->windowTitle());
            }
        } else if (event->type() == QEvent::HideToParent) {
            // A window closing hides, so its tab goes; a window shown again gets a new one.
            removeDocument(*window);
        }
    }
    return QTabWidget::eventFilter(watched, event);
}

} // namespace Dotfield
