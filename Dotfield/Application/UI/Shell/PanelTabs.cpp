#include "Dotfield/Application/UI/Shell/PanelTabs.hpp"

#include <QAction>
#include <QChildEvent>
#include <QCoreApplication>
#include <QDockWidget>
#include <QMainWindow>
#include <QTabBar>
#include <QWidget>

#include "Dotfield/Application/UI/Shell/PanelDocks.hpp"
#include "Dotfield/Instrument/Settings/UserDefaults.hpp"

namespace Dotfield {

namespace {

constexpr const char* frontPanelsKey = "mainWindowFrontPanels";

} // namespace

PanelTabs::PanelTabs(QMainWindow& window, PanelDocks& docks)
    : QObject(&window), window_(window), docks_(docks) {
    window.installEventFilter(this);
    // Until the operator first acts in the window.
    QCoreApplication::instance()->installEventFilter(this);
}

bool PanelTabs::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::KeyPress) {
        if (const auto* widget = qobject_cast<QWidget*>(watched);
            widget != nullptr && widget->window() == &window_) {
            // The window is the operator's now: what is in front is theirs
            // to choose (a click on a tab is one choice).
            docks_.keepInFront({});
            QCoreApplication::instance()->removeEventFilter(this);
        }
        return false;
    }
    // The main window makes a tab bar for each group of tabbed panels, as
    // its child, when the group forms; it is polished before it shows.
    if (event->type() == QEvent::ChildPolished) {
        if (auto* bar = qobject_cast<QTabBar*>(static_cast<QChildEvent*>(event)->child());
            bar != nullptr && bar->parent() == watched) {
            adopt(*bar);
        }
    }
    return QObject::eventFilter(watched, event);
}

void PanelTabs::adopt(QTabBar& bar) {
    bar.setElideMode(Qt::ElideMiddle);
}

QStringList panelsInFront(const QMainWindow& window) {
    QStringList front;
    for (QDockWidget* dock : window.findChildren<QDockWidget*>(Qt::FindDirectChildrenOnly)) {
        // A panel tabbed behind another is open but not visible.
        if (!dock->isFloating() && dock->isVisible() && !window.tabifiedDockWidgets(dock).isEmpty()) {
            front.append(dock->objectName());
        }
    }
    return front;
}

void saveFrontPanels(const QMainWindow& window, UserDefaults& settings) {
    settings.setString(panelsInFront(window).join(QLatin1Char('\n')).toStdString(), frontPanelsKey);
}

QStringList frontPanelsLeft(const UserDefaults& settings) {
    const auto text = settings.stringForKey(frontPanelsKey);
    return text ? QString::fromStdString(*text).split(QLatin1Char('\n'), Qt::SkipEmptyParts) : QStringList{};
}

} // namespace Dotfield
