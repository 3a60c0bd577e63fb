#include "Dotfield/Application/UI/Shell/MainMenu.hpp"

#include <memory>
#include <utility>

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QList>
#include <QMenu>
#include <QMenuBar>

#include "Dotfield/Application/AppDelegate.hpp"
#include "Dotfield/Application/UI/Shell/DocumentTabs.hpp"
#include "Dotfield/Application/UI/Shell/MainWindow.hpp"
#include "Dotfield/Application/UI/Shell/MainWindowLayout.hpp"
#include "Dotfield/Application/UI/Shell/PanelDocks.hpp"
#include "Dotfield/Application/UI/Shell/PanelTabs.hpp"

namespace Dotfield {

namespace {

constexpr const char* openAction = "openDocument:";
constexpr const char* closeWindowAction = "performClose:";
constexpr const char* quitAction = "terminate:";

struct WindowItem {
    const char* title;
    const char* action;
};

constexpr WindowItem windowItems[] = {
    {"Dispenser Calibration", "showDispenserCalibration:"},
    {"Dispenser Diagnostics", "showDispenserDiagnostics:"},
    {"Dispenser Controls", "showDispenserControls:"},
    {"Rotational Calibration", "showRotationalCalibration:"},
    {"Solution Wells", "showSolutionWells:"},
    {"Surface Cant Calibration", "showSurfaceCantCalibration:"},
    {"Relay Controls", "showRelayControls:"},
    {"Topography Map", "showTopographyMap:"},
    {"Camera", "showCamera:"},
    {"Humidity", "showHumidity:"},
    {"Performance Test…", "showPerformanceTesting:"},
};

// The desktop's standard keys for a command, with the usual Linux one added
// when the desktop's scheme has none (a Windows-style scheme has no Quit key).
QList<QKeySequence> standardKeys(QKeySequence::StandardKey command, const QKeySequence& linuxKey) {
    QList<QKeySequence> keys = QKeySequence::keyBindings(command);
    if (!keys.contains(linuxKey)) {
        keys.append(linuxKey);
    }
    return keys;
}

} // namespace

MainMenu::MainMenu(MainWindow& window, AppDelegate& delegate)
    : QObject(&window), window_(window), delegate_(delegate), leftOpen_(windowsLeftOpen(*delegate.userDefaults())) {
    // The panels left in front of their tabs come back in front as the
    // windows left open come back.
    window.panels().keepInFront(frontPanelsLeft(*delegate.userDefaults()));
    auto* bar = window.menuBar();

    auto* file = bar->addMenu("File");
    file->setObjectName("fileMenu");
    open_ = addCommand(*file, "Open…", openAction);
    open_->setShortcuts(standardKeys(QKeySequence::Open, QKeySequence(Qt::CTRL | Qt::Key_O)));
    openRecent_ = file->addMenu("Open Recent");
    openRecent_->setObjectName("openRecentMenu");
    file->addSeparator();
    addCommand(*file, "Close Window", closeWindowAction)
        ->setShortcuts(standardKeys(QKeySequence::Close, QKeySequence(Qt::CTRL | Qt::Key_W)));
    addCommand(*file, "Quit", quitAction)
        ->setShortcuts(standardKeys(QKeySequence::Quit, QKeySequence(Qt::CTRL | Qt::Key_Q)));

    auto* edit = bar->addMenu("Edit");
    edit->setObjectName("editMenu");
    addCommand(*edit, "Preferences…", "showPreferences:")->setShortcut(QKeySequence("Ctrl+,"));

    auto* windows = bar->addMenu("Windows");
    windows->setObjectName("windowsMenu");
    for (const auto& item : windowItems) {
        addCommand(*windows, item.title, item.action);
    }

    auto* help = bar->addMenu("Help");
    help->setObjectName("helpMenu");
    addCommand(*help, "Support Information", "showContactInfo:");

    for (auto* menu : {file, edit, windows, help}) {
        connect(menu, &QMenu::aboutToShow, this, &MainMenu::revalidate);
    }
    // Closing the main window ends the program as Quit does, and asks as it
    // does while the robot moves or a print runs: once for the whole close.
    window.setCloseScope([&delegate] { return std::make_shared<AppDelegate::QuitUnderWay>(delegate); });
    window.setCloseCheck([&delegate] { return delegate.shouldTerminate(); });
    revalidate();
}

QAction* MainMenu::addCommand(QMenu& menu, const QString& title, const char* action) {
    auto* item = menu.addAction(title);
    item->setObjectName(action);
    item->setShortcutContext(Qt::ApplicationShortcut);
    const QString name = action;
    connect(item, &QAction::triggered, this, [this, name] { perform(name); });
    // The main window carries the actions too, so their shortcuts work
    // without the menu bar shown (offscreen, or a native menu bar).
    window_.addAction(item);
    return item;
}

void MainMenu::revalidate() {
    const auto hooks = delegate_.windows().hooks();
    for (auto* item : window_.menuBar()->findChildren<QAction*>()) {
        const QString action = item->objectName();
        if (action.isEmpty()) {
            continue;
        }
        if (action == openAction) {
            item->setEnabled(static_cast<bool>(hooks.openDocument));
        } else {
            item->setEnabled(
                delegate_.validateUserInterfaceItem(action.toStdString(), item->text().toStdString()));
        }
    }
    reopenWindowsLeftOpen();
}

void MainMenu::reopenWindowsLeftOpen() {
    // Showing a window makes it, which revalidates the menus again.
    if (leftOpen_.empty() || reopening_) {
        return;
    }
    const bool wasReopening = std::exchange(reopening_, true);
    std::erase_if(leftOpen_, [this](OperatorWindow window) { return delegate_.reopenWindow(window); });
    reopening_ = wasReopening;
}

void MainMenu::perform(const QString& action) {
    if (action == openAction) {
        if (const auto open = delegate_.windows().hooks().openDocument) {
            open();
        }
    } else if (action == closeWindowAction) {
        // The panel with the keyboard, else the document in front, else the
        // main window (which quits).
        if (!window_.panels().closePanelWithKeyboard()) {
            if (QWidget* document = window_.documents().currentDocument()) {
                document->close();
            } else {
                window_.close();
            }
        }
    } else if (action == quitAction) {
        // While the robot moves or a print runs, only when the operator
        // agrees; the windows it closes do not ask again.
        const AppDelegate::QuitUnderWay quit(delegate_);
        if (delegate_.shouldTerminate()) {
            QApplication::quit();
        }
    } else {
        // A window the operator opens from a menu takes the keyboard.
        const PanelDocks::FocusShown focus(window_.panels());
        delegate_.performMenuCommand(action.toStdString());
    }
    revalidate();
}

} // namespace Dotfield
