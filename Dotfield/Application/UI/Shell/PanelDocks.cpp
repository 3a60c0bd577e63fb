#include "Dotfield/Application/UI/Shell/PanelDocks.hpp"

#include <algorithm>
#include <utility>

#include <QApplication>
#include <QCloseEvent>
#include <QDockWidget>
#include <QLayout>
#include <QMainWindow>
#include <QScrollArea>
#include <QScreen>
#include <QScrollBar>

namespace Dotfield {

namespace {

// A panel whose close button closes its window first: the window's close
// may ask, or refuse.
class PanelDock final : public QDockWidget {
  public:
    PanelDock(const QString& title, QWidget& content, QWidget* parent)
        : QDockWidget(title, parent), content_(&content) {}

  protected:
    void closeEvent(QCloseEvent* event) override {
        if (content_ && content_->isVisibleTo(this) && !content_->close()) {
            event->ignore();
            return;
        }
        QDockWidget::closeEvent(event);
    }

  private:
    QPointer<QWidget> content_;
};

QString panelName(const QWidget& window) {
    const QString name = window.objectName().isEmpty() ? QString::fromLatin1(window.metaObject()->className())
                                                       : window.objectName();
    return name + QStringLiteral("Panel");
}

QScrollArea* scrollAreaOf(QDockWidget& dock) { return qobject_cast<QScrollArea*>(dock.widget()); }

} // namespace

PanelDocks::PanelDocks(QMainWindow& window) : QObject(&window), window_(window) {}

void PanelDocks::show(QWidget& window) {
    if (focusShown_ > 0) {
        focus(window);
    } else {
        showDock(dock(window, true));
    }
}

void PanelDocks::showFixed(QWidget& window, Qt::DockWidgetArea area) {
    QDockWidget& made = dock(window, false, area);
    showDock(made);
}

void PanelDocks::focus(QWidget& window) {
    QDockWidget& shown = dock(window, true);
    showDock(shown);
    if (shown.isFloating()) {
        shown.activateWindow();
    } else {
        window_.activateWindow();
    }
    // The panel's frame takes the keyboard, not one of its fields: keys
    // typed before the operator chooses a field change nothing.
    scrollAreaOf(shown)->setFocus(Qt::OtherFocusReason);
}

bool PanelDocks::closePanelWithKeyboard() {
    const QWidget* focused = QApplication::focusWidget();
    for (const auto& [window, dock] : docks_) {
        if (dock && focused && dock->isAncestorOf(focused) &&
            dock->features().testFlag(QDockWidget::DockWidgetClosable)) {
            dock->close();
            return true;
        }
    }
    return false;
}

void PanelDocks::releaseWindows() {
    for (QDockWidget* dock : docks()) {
        if (dock->features().testFlag(QDockWidget::DockWidgetClosable)) {
            if (QWidget* window = scrollAreaOf(*dock)->takeWidget()) {
                window->removeEventFilter(this);
                docks_.erase(window);
            }
        }
    }
}

QDockWidget* PanelDocks::dockFor(const QWidget& window) const {
    const auto found = docks_.find(&window);
    return found == docks_.end() ? nullptr : found->second.data();
}

QList<QDockWidget*> PanelDocks::docks() const {
    QList<QDockWidget*> all;
    for (const QPointer<QDockWidget>& dock : made_) {
        if (dock) {
            all.append(dock.data());
        }
    }
    return all;
}

QDockWidget& PanelDocks::dock(QWidget& window, bool closable, Qt::DockWidgetArea area) {
    if (QDockWidget* existing = dockFor(window)) {
        return *existing;
    }
    auto* made = new PanelDock(window.windowTitle(), window, &window_);
    made->setObjectName(panelName(window));
    made->setFeatures(closable ? QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable |
                                     QDockWidget::DockWidgetFloatable
                               : QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    auto* scroll = new QScrollArea(made);
    scroll->setObjectName(panelName(window) + QStringLiteral("Scroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    // A window laid out by a layout follows the panel's size; one that places
    // its own contents keeps its size.
    scroll->setWidgetResizable(window.layout() != nullptr);
    {
        const bool wasAdopting = std::exchange(adopting_, true);
        scroll->setWidget(&window);
        window.show();
        adopting_ = wasAdopting;
    }
    made->setWidget(scroll);
    docks_[&window] = made;
    made_.append(made);
    window.installEventFilter(this);
    connect(&window, &QObject::destroyed, this, [this, key = &window] { docks_.erase(key); });
    if (!closable) {
        // Never smaller than its window: the fixed panel keeps the manual
        // controls whole, wherever it is docked.
        scroll->setMinimumSize(window.minimumSizeHint() + QSize(scroll->verticalScrollBar()->sizeHint().width(),
                                                                scroll->horizontalScrollBar()->sizeHint().height()));
    }
    if (!window_.restoreDockWidget(made)) {
        if (area == Qt::RightDockWidgetArea) {
            place(*made);
        } else {
            window_.addDockWidget(area, made);
        }
    }
    return *made;
}

void PanelDocks::place(QDockWidget& dock) {
    if (!first_) {
        first_ = &dock;
        window_.addDockWidget(Qt::RightDockWidgetArea, &dock);
        return;
    }
    // The latest panel still docked at the right beside the first, if any.
    QDockWidget* beside = nullptr;
    for (QDockWidget* other : docks()) {
        if (other != &dock && other != first_ && other->isVisible() && !other->isFloating() &&
            window_.dockWidgetArea(other) == Qt::RightDockWidgetArea) {
            beside = other;
        }
    }
    if (beside != nullptr) {
        window_.tabifyDockWidget(beside, &dock);
    } else {
        window_.addDockWidget(Qt::RightDockWidgetArea, &dock, Qt::Vertical);
    }
    widenTheRightFor(dock);
}

void PanelDocks::widenTheRightFor(QDockWidget& dock) {
    QScrollArea* scroll = scrollAreaOf(dock);
    const QWidget* content = scroll->widget();
    if (content == nullptr) {
        return;
    }
    // A window laid out by a layout scrolls sideways below its least width;
    // one that places its own contents, below its own width.
    const int contentWidth = content->layout() != nullptr ? content->minimumSizeHint().width() : content->width();
    const int needed = contentWidth + scroll->verticalScrollBar()->sizeHint().width() + 2 * scroll->frameWidth();
    // The documents keep the larger part of the screen: a wider window
    // scrolls sideways in its panel there.
    const QScreen* screen = window_.screen();
    const int room = screen != nullptr ? screen->availableGeometry().width() * 2 / 5 : needed;
    rightWidth_ = std::max(rightWidth_, std::min(needed, room));
    window_.resizeDocks({&dock}, {rightWidth_}, Qt::Horizontal);
}

void PanelDocks::showDock(QDockWidget& dock) {
    if (QWidget* content = scrollAreaOf(dock)->widget(); content && content->isHidden()) {
        content->show();
    }
    dock.show();
    dock.raise();
}

bool PanelDocks::eventFilter(QObject* watched, QEvent* event) {
    auto* window = qobject_cast<QWidget*>(watched);
    QDockWidget* dock = window ? dockFor(*window) : nullptr;
    if (dock != nullptr && !adopting_) {
        switch (event->type()) {
        case QEvent::WindowTitleChange:
            dock->setWindowTitle(window->windowTitle());
            break;
        case QEvent::ShowToParent:
            dock->show();
            break;
        case QEvent::HideToParent:
            dock->hide();
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace Dotfield
