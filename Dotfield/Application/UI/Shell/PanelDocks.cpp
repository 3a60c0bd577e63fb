#include "Dotfield/Application/UI/Shell/PanelDocks.hpp"

#include <algorithm>
#include <utility>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDockWidget>
#include <QFontMetrics>
#include <QLayout>
#include <QMainWindow>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>

#include "Dotfield/Application/UI/Shell/PanelTitle.hpp"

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
    return panelNameFor(window.objectName().isEmpty() ? QString::fromLatin1(window.metaObject()->className())
                                                      : window.objectName());
}

QScrollArea* scrollAreaOf(QDockWidget& dock) {
    return qobject_cast<QScrollArea*>(dock.widget());
}

} // namespace

QString panelNameFor(const QString& windowName) {
    return windowName + QStringLiteral("Panel");
}

PanelDocks::PanelDocks(QMainWindow& window) : QObject(&window), window_(window) {}

void PanelDocks::show(QWidget& window) {
    if (focusShown_ > 0) {
        focus(window);
    } else {
        showDock(dock(window, true));
    }
}

void PanelDocks::showFixed(QWidget& window, Qt::DockWidgetArea area, Size size) {
    QDockWidget& made = dock(window, false, area, size);
    showDock(made);
}

void PanelDocks::focus(QWidget& window) {
    keptInFront_.clear();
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

QDockWidget& PanelDocks::dock(QWidget& window, bool closable, Qt::DockWidgetArea area, Size size) {
    if (QDockWidget* existing = dockFor(window)) {
        return *existing;
    }
    auto* made = new PanelDock(panelTitleOf(window), window, &window_);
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
    if (size == Size::whole) {
        whole_.append(made);
        connect(made, &QObject::destroyed, this, [this, made] { whole_.removeAll(made); });
        keepWhole(*made);
    }
    if (!window_.restoreDockWidget(made)) {
        if (area == Qt::RightDockWidgetArea) {
            place(*made);
        } else {
            window_.addDockWidget(area, made);
        }
    } else if (made->isFloating()) {
        keepOnScreen(*made);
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
    if (beside != nullptr && (tabsHoldTheirTitles(*beside, dock) || !rowsOfTabsFit())) {
        window_.tabifyDockWidget(beside, &dock);
    } else {
        // The first beside the first panel, or, when one more tab would cut
        // the titles down to a letter or two, the first of a new row of tabs
        // at the bottom.
        window_.addDockWidget(Qt::RightDockWidgetArea, &dock, Qt::Vertical);
    }
    widenTheRightFor(dock);
}

bool PanelDocks::tabsHoldTheirTitles(QDockWidget& beside, const QDockWidget& added) const {
    QList<QDockWidget*> tabs = window_.tabifiedDockWidgets(&beside);
    tabs.append(&beside);
    const QFontMetrics metrics = window_.fontMetrics();
    // A tab's frame and the style's padding around its title, with room to
    // spare: the tab bar is somewhat narrower than the side.
    const int frame = window_.style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, &window_) +
                      3 * metrics.averageCharWidth();
    int width = metrics.size(Qt::TextShowMnemonic, added.windowTitle()).width() + frame;
    for (const QDockWidget* tab : tabs) {
        width += metrics.size(Qt::TextShowMnemonic, tab->windowTitle()).width() + frame;
    }
    // The width the right side is given; before any, the panel's own.
    return width <= (rightWidth_ > 0 ? rightWidth_ : beside.width());
}

bool PanelDocks::rowsOfTabsFit() const {
    // A side too narrow for three titles of twenty letters would need a row
    // for every two panels, more than a screen's height holds (1024 x 768):
    // its tabs narrow instead.
    const QFontMetrics metrics = window_.fontMetrics();
    const int frame = window_.style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, &window_);
    return rightWidth_ >= 3 * (20 * metrics.averageCharWidth() + frame);
}

void PanelDocks::keepOnScreen(QDockWidget& dock) const {
    // Saved on a larger screen, or another one, a floated panel would come
    // back partly or wholly out of reach.
    const QScreen* screen = window_.screen();
    if (screen == nullptr) {
        return;
    }
    const QRect room = screen->availableGeometry();
    // Its frame, title bar included, lies wholly on the screen.
    const QRect frame = dock.frameGeometry();
    const QMargins margins(dock.geometry().left() - frame.left(), dock.geometry().top() - frame.top(),
                           frame.right() - dock.geometry().right(),
                           frame.bottom() - dock.geometry().bottom());
    QRect place = frame;
    place.setSize(place.size().boundedTo(room.size()));
    place.moveLeft(std::clamp(place.left(), room.left(), room.right() + 1 - place.width()));
    place.moveTop(std::clamp(place.top(), room.top(), room.bottom() + 1 - place.height()));
    dock.setGeometry(place.marginsRemoved(margins));
}

void PanelDocks::widenTheRightFor(QDockWidget& dock) {
    QScrollArea* scroll = scrollAreaOf(dock);
    const QWidget* content = scroll->widget();
    if (content == nullptr) {
        return;
    }
    // A window laid out by a layout scrolls sideways below its least width;
    // one that places its own contents, below its own width.
    const int contentWidth =
        content->layout() != nullptr ? content->minimumSizeHint().width() : content->width();
    const int needed =
        contentWidth + scroll->verticalScrollBar()->sizeHint().width() + 2 * scroll->frameWidth();
    // The documents keep the larger part of the screen: a wider window
    // scrolls sideways in its panel there.
    const QScreen* screen = window_.screen();
    const int room = screen != nullptr ? screen->availableGeometry().width() * 2 / 5 : needed;
    rightWidth_ = std::max(rightWidth_, std::min(needed, room));
    window_.resizeDocks({&dock}, {rightWidth_}, Qt::Horizontal);
}

void PanelDocks::keepWhole(QDockWidget& dock) {
    QScrollArea* scroll = scrollAreaOf(dock);
    const QWidget* window = scroll->widget();
    if (window == nullptr) {
        return;
    }
    // Never smaller than its window, in whatever font: the fixed panel keeps
    // the manual controls whole, wherever it is docked.
    const QSize least = window->minimumSizeHint() + QSize(scroll->verticalScrollBar()->sizeHint().width(),
                                                          scroll->horizontalScrollBar()->sizeHint().height());
    if (scroll->minimumSize() != least) {
        scroll->setMinimumSize(least);
    }
}

void PanelDocks::showDock(QDockWidget& dock) {
    if (QWidget* content = scrollAreaOf(dock)->widget(); content && content->isHidden()) {
        content->show();
    }
    dock.show();
    dock.raise();
    keepFrontsInFront(dock);
}

void PanelDocks::keepFrontsInFront(QDockWidget& shown) {
    if (keptInFront_.contains(shown.objectName())) {
        return;
    }
    for (QDockWidget* tab : window_.tabifiedDockWidgets(&shown)) {
        if (keptInFront_.contains(tab->objectName()) && tab->toggleViewAction()->isChecked()) {
            tab->raise();
            return;
        }
    }
}

bool PanelDocks::eventFilter(QObject* watched, QEvent* event) {
    auto* window = qobject_cast<QWidget*>(watched);
    QDockWidget* dock = window ? dockFor(*window) : nullptr;
    if (dock != nullptr && !adopting_) {
        switch (event->type()) {
        case QEvent::LayoutRequest:
            // Its least size may have changed with a font or a style.
            if (keepsItsSize(*dock)) {
                keepWhole(*dock);
            }
            break;
        case QEvent::WindowTitleChange:
            dock->setWindowTitle(panelTitleOf(*window));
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
