#include "Dotfield/Application/UI/Shell/WindowFit.hpp"

#include <algorithm>
#include <utility>

#include <QAction>
#include <QDockWidget>
#include <QEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QList>
#include <QMainWindow>
#include <QMargins>
#include <QRect>
#include <QScreen>
#include <QTabBar>
#include <QTimer>
#include <QWindow>

#include "Dotfield/Application/UI/Shell/PanelDocks.hpp"
#include "Dotfield/Application/UI/Shell/PanelTabs.hpp"

namespace Dotfield {

namespace {

// A title bar and borders, until the window's own frame is known (a window
// manager frames a window only once it is shown), and where it is thinner.
constexpr QMargins assumedFrame(4, 32, 4, 4);
// A desktop's panels that a Wayland compositor keeps clear of a maximised
// window without telling the window's screen: a top bar and a dock at a side.
constexpr QSize waylandPanels(72, 48);
// The least height the documents keep, however little room there is: a tab
// and a few lines of a document.
constexpr int documentsFloor = 80;

// Panels shown together as tabs, and where the one in front of them lies.
struct PanelGroup {
    QList<QDockWidget*> panels;
    QDockWidget* front = nullptr;
    QRect place;
};

bool isOpenDocked(const QMainWindow& window, QDockWidget& dock) {
    return !dock.isFloating() && dock.toggleViewAction()->isChecked() &&
           window.dockWidgetArea(&dock) != Qt::NoDockWidgetArea;
}

QList<PanelGroup> groupsIn(const QMainWindow& window, Qt::DockWidgetArea area) {
    QList<QDockWidget*> open;
    for (QDockWidget* dock : window.findChildren<QDockWidget*>(Qt::FindDirectChildrenOnly)) {
        if (isOpenDocked(window, *dock) && window.dockWidgetArea(dock) == area) {
            open.append(dock);
        }
    }
    QList<PanelGroup> groups;
    QList<QDockWidget*> grouped;
    // Panels shown as tabs: a tab bar of the main window a group.
    for (const QTabBar* bar : window.findChildren<QTabBar*>(Qt::FindDirectChildrenOnly)) {
        if (!bar->isVisibleTo(&window)) {
            continue;
        }
        PanelGroup group;
        for (int index = 0; index < bar->count(); ++index) {
            if (QDockWidget* panel = panelOfTab(*bar, index, open);
                panel != nullptr && !grouped.contains(panel)) {
                group.panels.append(panel);
                grouped.append(panel);
                if (index == bar->currentIndex() || group.front == nullptr) {
                    group.front = panel;
                }
            }
        }
        if (group.front != nullptr) {
            group.place = group.front->geometry();
            groups.append(group);
        }
    }
    // Each other panel alone.
    for (QDockWidget* panel : open) {
        if (!grouped.contains(panel)) {
            groups.append(PanelGroup{{panel}, panel, panel->geometry()});
        }
    }
    return groups;
}

// The height of a row of panels' tabs.
int tabBarHeight(const QMainWindow& window) {
    for (const QTabBar* bar : window.findChildren<QTabBar*>(Qt::FindDirectChildrenOnly)) {
        if (bar->isVisibleTo(&window)) {
            return bar->sizeHint().height();
        }
    }
    return QTabBar().sizeHint().height();
}

// Whether `above` lies over `below` in one column.
bool stackedOver(const QRect& above, const QRect& below) {
    return above.bottom() < below.top() && above.left() <= below.right() && below.left() <= above.right();
}

} // namespace

WindowFit::WindowFit(QMainWindow& window, PanelDocks& panels, QWidget& documents, QSize documentsLeast)
    : QObject(&window), window_(window), panels_(panels), documents_(&documents),
      documentsLeast_(documentsLeast) {
    documents.setMinimumSize(documentsLeast);
    // The window's least size is the one set here, never the layout's own.
    window.layout()->setSizeConstraint(QLayout::SetNoConstraint);
    window.installEventFilter(this);
}

QSize WindowFit::room() const {
    const QScreen* screen = window_.screen();
    if (screen == nullptr) {
        return {QWIDGETSIZE_MAX, QWIDGETSIZE_MAX};
    }
    QSize room = screen->availableGeometry().size();
    QMargins frame = assumedFrame;
    if (const QWindow* handle = window_.windowHandle(); handle != nullptr && handle->isVisible()) {
        const QMargins measured = handle->frameMargins();
        frame =
            QMargins(std::max(frame.left(), measured.left()), std::max(frame.top(), measured.top()),
                     std::max(frame.right(), measured.right()), std::max(frame.bottom(), measured.bottom()));
    }
    room -= QSize(frame.left() + frame.right(), frame.top() + frame.bottom());
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
        room -= waylandPanels;
    }
    return room;
}

QSize WindowFit::layoutLeast() const {
    // The layout's own least size, not the one set on the window.
    return window_.minimumSizeHint();
}

bool WindowFit::mergeOneGroup() {
    for (const Qt::DockWidgetArea area :
         {Qt::RightDockWidgetArea, Qt::LeftDockWidgetArea, Qt::BottomDockWidgetArea, Qt::TopDockWidgetArea}) {
        QList<PanelGroup> groups = groupsIn(window_, area);
        // The lowest group first: the panels placed last give up their row.
        std::sort(groups.begin(), groups.end(),
                  [](const PanelGroup& a, const PanelGroup& b) { return a.place.top() > b.place.top(); });
        const auto keepsItsSize = [this](const PanelGroup& group) {
            return std::any_of(group.panels.begin(), group.panels.end(),
                               [this](const QDockWidget* panel) { return panels_.keepsItsSize(*panel); });
        };
        for (const PanelGroup& below : groups) {
            if (keepsItsSize(below)) {
                continue;
            }
            // The nearest group above it in its column.
            const PanelGroup* above = nullptr;
            for (const PanelGroup& other : groups) {
                if (&other != &below && !keepsItsSize(other) && stackedOver(other.place, below.place) &&
                    (above == nullptr || other.place.top() > above->place.top())) {
                    above = &other;
                }
            }
            if (above == nullptr) {
                continue;
            }
            for (QDockWidget* panel : below.panels) {
                window_.tabifyDockWidget(above->front, panel);
            }
            // The panel in front below, often the one just shown, stays in front.
            below.front->raise();
            return true;
        }
    }
    return false;
}

void WindowFit::fit() {
    if (fitting_) {
        return;
    }
    const bool wasFitting = std::exchange(fitting_, true);
    const QSize room = this->room();
    window_.layout()->activate();
    // One group at a time: a merge reaches the layout's sizes only once the
    // event loop has run, and the request it posts brings the next pass.
    const bool merged = layoutLeast().height() > room.height() && panelsSetTheHeight() && mergeOneGroup();
    if (documents_ && !merged) {
        // The documents give up height where the panels could not, and take
        // it back, up to their own least height, as room comes.
        const int spare = room.height() - layoutLeast().height();
        const int height =
            std::clamp(documents_->minimumHeight() + spare,
                       std::min(documentsFloor, documentsLeast_.height()), documentsLeast_.height());
        if (height != documents_->minimumHeight()) {
            documents_->setMinimumSize(documentsLeast_.width(), height);
        }
    }
    const QSize least = layoutLeast().boundedTo(room);
    if (window_.minimumSize() != least) {
        window_.setMinimumSize(least);
    }
    fitting_ = wasFitting;
}

bool WindowFit::panelsSetTheHeight() const {
    // The panels at a side run the window's height beside the documents and
    // the panels above and below them: the taller of the two sets it.
    const auto columnHeight = [this](std::initializer_list<Qt::DockWidgetArea> areas) {
        int height = 0;
        for (const Qt::DockWidgetArea area : areas) {
            for (const PanelGroup& group : groupsIn(window_, area)) {
                height += group.front->minimumSizeHint().height() +
                          (group.panels.size() > 1 ? tabBarHeight(window_) : 0);
            }
        }
        return height;
    };
    const int sides =
        std::max(columnHeight({Qt::RightDockWidgetArea}), columnHeight({Qt::LeftDockWidgetArea}));
    const QWidget* centre = window_.centralWidget();
    const int middle = (centre != nullptr ? centre->minimumSizeHint().height() : 0) +
                       columnHeight({Qt::TopDockWidgetArea, Qt::BottomDockWidgetArea});
    return sides >= middle;
}

bool WindowFit::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &window_) {
        switch (event->type()) {
        case QEvent::LayoutRequest:
        case QEvent::ScreenChangeInternal:
        case QEvent::Show:
            fit();
            break;
        case QEvent::FontChange:
        case QEvent::StyleChange:
            // Sizes follow a font as each widget's layout takes it in, later.
            if (!fitLater_) {
                fitLater_ = true;
                QTimer::singleShot(0, this, [this] {
                    fitLater_ = false;
                    fit();
                });
            }
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace Dotfield
