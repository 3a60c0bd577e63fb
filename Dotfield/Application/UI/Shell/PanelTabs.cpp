#include "Dotfield/Application/UI/Shell/PanelTabs.hpp"

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QChildEvent>
#include <QCoreApplication>
#include <QDockWidget>
#include <QMainWindow>
#include <QProxyStyle>
#include <QStyleOptionTab>
#include <QTabBar>
#include <QWidget>

#include "Dotfield/Application/UI/Shell/PanelDocks.hpp"
#include "Dotfield/Instrument/Settings/UserDefaults.hpp"

namespace Dotfield {

namespace {

constexpr const char* frontPanelsKey = "mainWindowFrontPanels";

// The letters a narrowed tab keeps at least, about "Dispe…ation": enough
// to read what a panel is, not only to tell its tab from its neighbours'.
constexpr int lettersKeptInANarrowedTab = 10;

// A tab bar lays its tabs out between the width of their whole titles and
// the least width of each; where the tabs do not fit even at their least,
// it scrolls them. The least width Qt gives a tab keeps two letters of its
// title, which at a large font on a narrow screen leaves tabs that read
// "C…a" and "H…y". This style raises a tab's least width to what shows
// lettersKeptInANarrowedTab letters of its title (or the whole of a shorter
// one), so such tabs scroll rather than lose what says what they are.
class ReadableTabs final : public QProxyStyle {
  public:
    using QProxyStyle::QProxyStyle;

    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& contents,
                           const QWidget* widget) const override {
        const QSize size = QProxyStyle::sizeFromContents(type, option, contents, widget);
        const auto* tab = qstyleoption_cast<const QStyleOptionTab*>(option);
        const auto* bar = qobject_cast<const QTabBar*>(widget);
        if (type != CT_TabBarTab || tab == nullptr || bar == nullptr || tab->tabIndex < 0 ||
            tab->tabIndex >= bar->count()) {
            return size;
        }
        // Asked for the tab's least size, the bar names the tab by a shortened
        // title for the while; the panel's own title is whole.
        const QDockWidget* panel =
            bar->parentWidget() == nullptr
                ? nullptr
                : panelOfTab(*bar, tab->tabIndex,
                             bar->parentWidget()->findChildren<QDockWidget*>(Qt::FindDirectChildrenOnly));
        if (panel == nullptr || tab->text == panel->windowTitle()) {
            return size;
        }
        const QString title = panel->windowTitle();
        const QFontMetrics metrics = bar->fontMetrics();
        const int shortened = metrics.size(Qt::TextShowMnemonic, tab->text).width();
        const int kept =
            std::min(metrics.size(Qt::TextShowMnemonic, title).width(),
                     metrics.horizontalAdvance(QString(lettersKeptInANarrowedTab, QLatin1Char('n'))) +
                         metrics.horizontalAdvance(QChar(0x2026)));
        if (kept <= shortened) {
            return size;
        }
        const bool vertical = tab->shape == QTabBar::RoundedWest || tab->shape == QTabBar::RoundedEast ||
                              tab->shape == QTabBar::TriangularWest || tab->shape == QTabBar::TriangularEast;
        return vertical ? size + QSize(0, kept - shortened) : size + QSize(kept - shortened, 0);
    }
};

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
    bar.setUsesScrollButtons(true);
    if (dynamic_cast<ReadableTabs*>(bar.style()) == nullptr) {
        // Over a style of the application's kind, so the tabs look as every other.
        auto* style = new ReadableTabs(QApplication::style()->name());
        style->setParent(&bar);
        bar.setStyle(style);
    }
}

QDockWidget* panelOfTab(const QTabBar& bar, int index, const QList<QDockWidget*>& panels) {
    const auto address = bar.tabData(index).value<quintptr>();
    for (QDockWidget* panel : panels) {
        if (reinterpret_cast<quintptr>(panel) == address) {
            return panel;
        }
    }
    for (QDockWidget* panel : panels) {
        if (panel->windowTitle() == bar.tabText(index)) {
            return panel;
        }
    }
    return nullptr;
}

QStringList panelsInFront(const QMainWindow& window) {
    // A panel tabbed behind another is still visible to Qt (placed out of
    // sight), so the panel in front is read from its tabs: the current tab
    // of each group the window shows. The window keeps the bars of groups
    // that have gone, hidden.
    const QList<QDockWidget*> panels = window.findChildren<QDockWidget*>(Qt::FindDirectChildrenOnly);
    QStringList front;
    for (const QTabBar* bar : window.findChildren<QTabBar*>(Qt::FindDirectChildrenOnly)) {
        if (bar->isHidden() || bar->count() < 2) {
            continue;
        }
        if (const QDockWidget* panel = panelOfTab(*bar, bar->currentIndex(), panels);
            panel != nullptr && !panel->isFloating()) {
            front.append(panel->objectName());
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
