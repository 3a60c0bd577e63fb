#include "Dotfield/Application/UI/Shell/MainWindowLayout.hpp"

#include <optional>
#include <string>

#include <QAction>
#include <QByteArray>
#include <QDockWidget>
#include <QMainWindow>
#include <QScreen>
#include <QStringList>

#include "Dotfield/Application/UI/Shell/PanelDocks.hpp"
#include "Dotfield/Application/UI/Shell/PanelTabs.hpp"
#include "Dotfield/Instrument/Settings/UserDefaults.hpp"

namespace Dotfield {

namespace {

constexpr const char* geometryKey = "mainWindowGeometry";
constexpr const char* panelsKey = "mainWindowPanels";
constexpr const char* openPanelsKey = "mainWindowOpenPanels";

// Room for the manual controls, a document and the camera side by side.
constexpr QSize preferredSize(1600, 900);

std::optional<QByteArray> stored(const UserDefaults& settings, const char* key) {
    const auto text = settings.stringForKey(key);
    if (!text || text->empty()) {
        return std::nullopt;
    }
    return QByteArray::fromBase64(QByteArray::fromStdString(*text));
}

void store(UserDefaults& settings, const char* key, const QByteArray& bytes) {
    settings.setString(bytes.toBase64().toStdString(), key);
}

} // namespace

void showMainWindowAsLeft(QMainWindow& window, const UserDefaults& settings) {
    if (const auto panels = stored(settings, panelsKey)) {
        window.restoreState(*panels);
    }
    if (const auto geometry = stored(settings, geometryKey); geometry && window.restoreGeometry(*geometry)) {
        window.show();
        return;
    }
    const QSize wanted = preferredSize.expandedTo(window.minimumSizeHint());
    const QScreen* screen = window.screen();
    const QSize room = screen != nullptr ? screen->availableGeometry().size() : wanted;
    // The window has its size before it shows, maximised or not: a window
    // manager that leaves a new window's maximised state alone still shows
    // it filling the room, and under Wayland a least size that grows before
    // the compositor's maximised size has reached the widget never resizes
    // it from a smaller default size (a maximised surface of another size is
    // a fatal protocol error there).
    window.resize(wanted.boundedTo(room));
    if (room.width() < wanted.width() || room.height() < wanted.height()) {
        window.showMaximized();
    } else {
        window.show();
    }
}

void saveMainWindowLayout(const QMainWindow& window, UserDefaults& settings) {
    store(settings, geometryKey, window.saveGeometry());
    store(settings, panelsKey, window.saveState());
    // A panel tabbed behind another is open too: its view action says so,
    // where its visibility does not.
    QStringList open;
    for (const QDockWidget* dock : window.findChildren<QDockWidget*>(Qt::FindDirectChildrenOnly)) {
        if (dock->features().testFlag(QDockWidget::DockWidgetClosable) && dock->toggleViewAction()->isChecked()) {
            open.append(dock->objectName());
        }
    }
    settings.setString(open.join(QLatin1Char('\n')).toStdString(), openPanelsKey);
    saveFrontPanels(window, settings);
}

std::vector<OperatorWindow> windowsLeftOpen(const UserDefaults& settings) {
    const auto text = settings.stringForKey(openPanelsKey);
    if (!text) {
        return {};
    }
    const QStringList open = QString::fromStdString(*text).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    std::vector<OperatorWindow> windows;
    for (std::size_t index = 0; index < static_cast<std::size_t>(OperatorWindow::count); ++index) {
        const auto window = static_cast<OperatorWindow>(index);
        if (open.contains(panelNameFor(QString::fromLatin1(windowControllerName(window).data(),
                                                           static_cast<qsizetype>(windowControllerName(window).size()))))) {
            windows.push_back(window);
        }
    }
    return windows;
}

} // namespace Dotfield
