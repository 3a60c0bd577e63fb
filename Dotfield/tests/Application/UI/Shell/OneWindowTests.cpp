// The program's one window, offscreen on screens from 640 x 480 to
// 2560 x 1440 side by side, through its real widgets: every operator window registered as
// in the program on the simulated instrument (its camera on a simulated
// FireWire bus), each shown as a panel docked in the main window, documents
// as its tabs, Abort in its strip. Each test saves what the window shows in
// screenshots/one-window-*.png.

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSize>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionTab>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <gtest/gtest.h>

#include "Dotfield/Application/UI/ManualControlsWindowController.hpp"
#include "Dotfield/Application/UI/Shell/DocumentTabs.hpp"
#include "Dotfield/Application/UI/Shell/MainMenu.hpp"
#include "Dotfield/Application/UI/Shell/MainWindow.hpp"
#include "Dotfield/Application/UI/Shell/MainWindowLayout.hpp"
#include "Dotfield/Application/UI/Shell/MessageArea.hpp"
#include "Dotfield/Application/UI/Shell/OperatorWindowRegistration.hpp"
#include "Dotfield/Application/UI/Shell/PanelDocks.hpp"
#include "Dotfield/Application/UI/Shell/PanelTabs.hpp"
#include "Dotfield/Application/UI/Shell/ShellWindowPresenter.hpp"
#include "Dotfield/Application/Windows/OperatorWindowRegistry.hpp"
#include "Dotfield/Calibration/UI/DispenserCalibrationController.hpp"
#include "Dotfield/Camera/IIDC/IIDCBackendSelection.hpp"
#include "Dotfield/Instrument/HelperFunctions/StoppingQuestion.hpp"
#include "Dotfield/Instrument/Settings/UserDefaults.hpp"
#include "Dotfield/Platform/Qt/QtAlertPresenter.hpp"
#include "Dotfield/Platform/Qt/QuestionSheet.hpp"
#include "Dotfield/Printing/UI/PatternDocumentWindow.hpp"
#include "Dotfield/tests/Application/ShellFixture.hpp"
#include "Dotfield/tests/Application/UI/Shell/OneWindowChecks.hpp"
#include "Dotfield/tests/Support/SampledDispenser.hpp"
#include "simulators/camera/SimulatedIIDCBus.hpp"

using namespace Dotfield;
using Dotfield::Testing::abortButton;
using Dotfield::Testing::abortInSight;
using Dotfield::Testing::visibleTopLevelWindows;

namespace {

namespace fs = std::filesystem;

// The screens main() sets up begin with the common sizes, 1280 x 720 first.
const std::vector<QSize> commonScreenSizes{{1280, 720}, {1920, 1080}, {640, 480},  {800, 600},
                                           {1024, 768}, {1366, 768},  {2560, 1440}};
// The screens the window must fit whatever the font, at scale 1 and 1.5.
const std::vector<QSize> scaledScreenSizes{{1280, 720}, {1366, 768}, {1024, 768}};

QScreen* screenOfSize(int width, int height) {
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen->geometry().size() == QSize(width, height)) {
            return screen;
        }
    }
    return nullptr;
}

void saveScreenshot(QWidget& window, const std::string& name) {
    fs::create_directories(DOTFIELD_SCREENSHOT_DIR);
    EXPECT_TRUE(window.grab().save(
        QString::fromStdString(std::string(DOTFIELD_SCREENSHOT_DIR) + "/one-window-" + name + ".png")));
}

// A group of tabbed panels as its tab bar draws it: each tab's title, the
// title as drawn in the tab's width, and the tab in front.
struct TabGroup {
    const QTabBar* bar = nullptr;
    QStringList titles;
    QStringList shown;
    QString front;
};

std::vector<TabGroup> tabGroups(const QMainWindow& window) {
    std::vector<TabGroup> groups;
    for (const QTabBar* bar : window.findChildren<QTabBar*>(Qt::FindDirectChildrenOnly)) {
        if (!bar->isVisible()) {
            continue;
        }
        TabGroup group;
        group.bar = bar;
        group.front = bar->tabText(bar->currentIndex());
        for (int index = 0; index < bar->count(); ++index) {
            QStyleOptionTab option;
            option.initFrom(bar);
            option.rect = bar->tabRect(index);
            option.text = bar->tabText(index);
            option.shape = bar->shape();
            const QRect text = bar->style()->subElementRect(QStyle::SE_TabBarTabText, &option, bar);
            group.titles.append(option.text);
            group.shown.append(bar->fontMetrics().elidedText(option.text, bar->elideMode(), text.width(),
                                                             Qt::TextShowMnemonic));
        }
        groups.push_back(group);
    }
    return groups;
}

// Every panel's tab reads as what it is: its title whole, or narrowed to
// letters enough to read (a few letters from each end of a longer title),
// and drawn as no other tab is.
void expectTabsReadable(const QMainWindow& window) {
    constexpr int lettersToRead = 8;
    std::set<QString> drawn;
    for (const TabGroup& group : tabGroups(window)) {
        for (int index = 0; index < group.titles.size(); ++index) {
            const QString& title = group.titles[index];
            const QString& shown = group.shown[index];
            const qsizetype letters =
                shown.size() - shown.count(QChar(0x2026)) - shown.count(QLatin1Char('.'));
            EXPECT_TRUE(shown == title || letters >= lettersToRead)
                << title.toStdString() << "'s tab reads " << shown.toStdString();
            EXPECT_TRUE(drawn.insert(shown).second)
                << title.toStdString() << "'s tab is drawn as another is: " << shown.toStdString();
        }
    }
}

// The main window alone, with its presenter installed, for what needs no
// instrument.
class OneWindowAlone : public ::testing::Test {
  protected:
    void SetUp() override {
        window = std::make_unique<MainWindow>(true);
        previousPresenter = installWindowPresenter(std::make_shared<ShellWindowPresenter>(*window));
    }
    void TearDown() override {
        installWindowPresenter(previousPresenter);
        window.reset();
    }

    std::unique_ptr<MainWindow> window;
    std::shared_ptr<WindowPresenter> previousPresenter;
};

// Every operator window of the program on the simulated instrument.
class OneWindow : public ShellFixture {
  protected:
    void SetUp() override {
        ShellFixture::SetUp();
        bus = std::make_shared<Simulators::SimulatedIIDCBus>();
        bus->plugIn(Simulators::SimulatedCameraKind::format7WithoutMode79, 0x00B09D0100A1B2C3ULL, 0);
        ASSERT_TRUE(setIIDCBackend(bus));
        beforeLaunch = [this](AppDelegate& made) {
            window = std::make_unique<MainWindow>(true);
            previousPresenter = installWindowPresenter(std::make_shared<ShellWindowPresenter>(*window));
            menu = std::make_unique<MainMenu>(*window, made);
            made.setDeviceStatusObserver([this](ShellDevice device, const std::string& text) {
                statusReports.emplace_back(device, text);
                window->showDeviceStatus(device, QString::fromStdString(text));
                menu->revalidate();
            });
            OperatorWindowRegistration registration{made.windows(), *window, menu->openRecentMenu()};
            registerOperatorWindows(registration);
            calibration = std::make_unique<DispenserCalibrationController>(
                DispenserCalibrationEnvironment{made.userDefaults(), std::nullopt, {}});
            made.setDispenserCalibration(calibration->sharedCalibration());
            made.windows().add(OperatorWindow::dispenserCalibration,
                               {.make = [](AppDelegate&, WindowCallbacks&) {},
                                .show = [this] { calibration->showCalibrationWindow(); },
                                .close = [this] { calibration->closeCalibrationWindow(); }});
            made.windows().setWindowsChangedObserver([this] { menu->revalidate(); });
            window->setWindowClosingOperation([&made] { made.closeOperatorWindows(); });
            // As in the program, the window stands on its screen before the
            // launch shows its panels.
            if (launchScreen != nullptr) {
                window->setScreen(launchScreen);
                window->move(launchScreen->availableGeometry().topLeft());
                showMainWindowAsLeft(*window, *settings);
            }
        };
    }
    void TearDown() override {
        if (delegate) {
            delegate->windows().clear();
        }
        QApplication::processEvents();
        ShellFixture::TearDown();
        installWindowPresenter(previousPresenter);
        menu.reset();
        window.reset();
        calibration.reset();
        EXPECT_TRUE(setIIDCBackend(nullptr)) << "the camera was left open";
    }

    // Launches with the main window shown on the screen as the program shows it.
    void launchOn(QScreen& screen) {
        launchScreen = &screen;
        launch();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        menu->revalidate();
    }

    // Launches on the screen and waits for the panels the launch opens (the
    // humidity sensor's comes last).
    void launchWithItsPanelsOn(QScreen& screen) {
        launchOn(screen);
        ASSERT_TRUE(pumpUntil([this] { return delegate->windows().exists(OperatorWindow::humidity); }));
    }

    // Quits as the program does, saving the layout, and starts again on the
    // screen with the same settings; waits until the panels left open that
    // the program brings back by itself are back.
    void restartOn(QScreen& screen) {
        saveMainWindowLayout(*window, *settings);
        delegate->windows().clear();
        QApplication::processEvents();
        delegate->shutDown();
        delegate.reset();
        installWindowPresenter(previousPresenter);
        menu.reset();
        window.reset();
        calibration.reset();
        statusReports.clear();
        launchWithItsPanelsOn(screen);
        const std::vector<OperatorWindow> leftOpen = windowsLeftOpen(*settings);
        ASSERT_TRUE(pumpUntil([&] {
            return std::all_of(leftOpen.begin(), leftOpen.end(), [this](OperatorWindow each) {
                const std::string_view name = windowControllerName(each);
                const auto* panel = window->findChild<QDockWidget*>(
                    panelNameFor(QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()))));
                return panel != nullptr && panel->toggleViewAction()->isChecked();
            });
        }));
        QApplication::processEvents();
    }

    // The Windows menu's entries and Preferences… that are enabled.
    QList<QAction*> windowEntries() const {
        QList<QAction*> entries;
        for (const char* name : {"windowsMenu", "editMenu"}) {
            for (QAction* action : window->menuBar()->findChild<QMenu*>(name)->actions()) {
                if (!action->isSeparator() && action->isEnabled()) {
                    entries.append(action);
                }
            }
        }
        return entries;
    }

    // Opens every panel from its menu entry, the motion test declined.
    void openEveryPanel() {
        alerts->setResponder([](const ErrorAlertContent& alert) {
            return alert.messageText == "Beginning system test." ? AlertResponse::alternateButton
                                                                 : AlertResponse::defaultButton;
        });
        for (QAction* entry : windowEntries()) {
            entry->trigger();
        }
        QApplication::processEvents();
    }

    // The panels shown at the right that scroll sideways.
    std::vector<std::string> rightPanelsScrollingSideways() const {
        std::vector<std::string> scrolling;
        for (QDockWidget* each : window->panels().docks()) {
            auto* scroll = qobject_cast<QScrollArea*>(each->widget());
            if (each->isVisible() && window->dockWidgetArea(each) == Qt::RightDockWidgetArea &&
                scroll != nullptr && scroll->horizontalScrollBar()->isVisible()) {
                scrolling.push_back(each->objectName().toStdString());
            }
        }
        return scrolling;
    }

    // Whose panel holds the keyboard, if any.
    QDockWidget* panelWithKeyboard() const {
        for (QDockWidget* panel : window->panels().docks()) {
            if (panel->isAncestorOf(QApplication::focusWidget())) {
                return panel;
            }
        }
        return nullptr;
    }

    std::shared_ptr<Simulators::SimulatedIIDCBus> bus;
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<MainMenu> menu;
    std::unique_ptr<DispenserCalibrationController> calibration;
    std::shared_ptr<WindowPresenter> previousPresenter;
    QScreen* launchScreen = nullptr;
};

// The motion test's entry asks before it starts the robot; declined, the test
// window closes again.
constexpr const char* motionTestEntry = "showPerformanceTesting:";

// Each Windows entry (and Preferences…) shows its window as a panel of the
// main window, titled as the entry, and gives it the keyboard; closed by its close button the panel
// goes and the entry brings it back. With every panel open, docked and
// tabbed or floating, and at the smallest size the window allows, the program
// has one window on the 1280 x 720 screen, maximised there, and Abort is in
// sight and what a click at its centre reaches.
TEST_F(OneWindow, EveryPanelOpensInTheOneWindowAndAbortStaysInSight) {
    QScreen* small = screenOfSize(1280, 720);
    ASSERT_NE(small, nullptr);
    launchOn(*small);
    EXPECT_TRUE(window->isMaximized()) << "its preferred size does not fit 1280 x 720";
    EXPECT_TRUE(small->availableGeometry().contains(window->frameGeometry()));
    EXPECT_TRUE(abortInSight(*window));
    const QList<QAction*> entries = windowEntries();
    ASSERT_GE(entries.size(), 10);
    openEveryPanel();
    for (QAction* entry : entries) {
        SCOPED_TRACE(entry->text().toStdString());
        if (entry->objectName() == motionTestEntry) {
            continue;
        }
        entry->trigger();
        QApplication::processEvents();
        QDockWidget* panel = panelWithKeyboard();
        ASSERT_NE(panel, nullptr) << "the panel shown has the keyboard";
        EXPECT_TRUE(panel->isVisible());
        EXPECT_EQ(panel->windowTitle(), QString(entry->text()).remove(QStringLiteral("…")))
            << "the panel and its tab are titled as the entry that shows it";

        panel->close();
        QApplication::processEvents();
        EXPECT_FALSE(panel->isVisible()) << "its close button closes it";
        entry->trigger();
        EXPECT_TRUE(panel->isVisible()) << "the entry brings it back";
    }
    EXPECT_EQ(visibleTopLevelWindows(), QList<QWidget*>{window.get()});
    EXPECT_TRUE(small->availableGeometry().contains(window->frameGeometry()));
    EXPECT_TRUE(abortInSight(*window)) << "every panel docked";
    saveScreenshot(*window, "every-panel-1280x720");
    // Each panel's tab shows its title whole, as the tab bar draws it.
    QStringList tabs;
    for (const TabGroup& group : tabGroups(*window)) {
        EXPECT_EQ(group.shown, group.titles) << "a tab's title is cut";
        for (int index = 0; index < group.bar->count(); ++index) {
            EXPECT_TRUE(group.bar->rect().contains(group.bar->tabRect(index)))
                << group.titles[index].toStdString() << "'s tab is in sight";
        }
        tabs.append(group.titles);
    }
    EXPECT_GE(tabs.size(), 10) << tabs.join(", ").toStdString();

    for (QDockWidget* panel : window->panels().docks()) {
        panel->setFloating(true);
    }
    QApplication::processEvents();
    EXPECT_TRUE(abortInSight(*window)) << "every panel floating";
    for (QDockWidget* panel : window->panels().docks()) {
        panel->setFloating(false);
    }

    window->showNormal();
    window->resize(window->minimumSizeHint());
    QApplication::processEvents();
    EXPECT_TRUE(abortInSight(*window))
        << "at the smallest size, " << window->width() << " x " << window->height();
    EXPECT_LE(window->width(), 1280);
    EXPECT_LE(window->height(), 720);
    saveScreenshot(*window, "smallest");
}

// On the 1920 x 1080 screen the window opens at its preferred size, inside
// the screen, with the launch's panels, none scrolling sideways, and Abort
// in sight.
TEST_F(OneWindow, OnALargeScreenTheWindowOpensAtItsOwnSizeWithTheLaunchsPanels) {
    QScreen* large = screenOfSize(1920, 1080);
    ASSERT_NE(large, nullptr);
    launchWithItsPanelsOn(*large);
    QApplication::processEvents();
    EXPECT_FALSE(window->isMaximized());
    EXPECT_TRUE(large->availableGeometry().contains(window->frameGeometry()));
    std::set<std::string> shown;
    for (QDockWidget* panel : window->panels().docks()) {
        if (panel->isVisible()) {
            shown.insert(panel->objectName().toStdString());
        }
    }
    for (const char* launched : {"ManualControlsWindowControllerPanel", "CameraWindowControllerPanel",
                                 "HumidityWindowControllerPanel"}) {
        EXPECT_EQ(shown.count(launched), 1u) << launched;
    }
    EXPECT_EQ(visibleTopLevelWindows(), QList<QWidget*>{window.get()});
    EXPECT_EQ(QApplication::focusWidget(), window->findChild<ManualControlsWindowController*>())
        << "the manual controls hold the keyboard, typing nothing; no panel the program opened took it";
    EXPECT_EQ(rightPanelsScrollingSideways(), std::vector<std::string>{});
    EXPECT_TRUE(abortInSight(*window));
    saveScreenshot(*window, "launch-1920x1080");
}

// On the 1280 x 720 screen, with the launch's panels and a document open,
// the document is the main area: its tab is at least as wide as the manual
// controls, which keep their own size below it; Camera and Humidity are
// tabbed together at the right; Abort is in sight.
TEST_F(OneWindow, OnA1280By720ScreenTheDocumentIsTheMainArea) {
    QScreen* small = screenOfSize(1280, 720);
    ASSERT_NE(small, nullptr);
    launchWithItsPanelsOn(*small);
    delegate->windows().hooks().openDocumentFile(fs::path(DOTFIELD_EXAMPLES_DIR) / "two-solutions.pattern");
    QApplication::processEvents();
    QWidget* document = window->documents().currentDocument();
    ASSERT_NE(document, nullptr);
    ASSERT_TRUE(document->isVisible());
    auto* controls = window->findChild<ManualControlsWindowController*>();
    ASSERT_NE(controls, nullptr);
    EXPECT_GE(document->width(), controls->width());
    EXPECT_EQ(controls->height(), controls->sizeHint().height()) << "the manual controls keep their own size";
    EXPECT_LE(controls->width(), controls->sizeHint().width()) << "the manual controls keep their own size";
    auto* controlsScroll = qobject_cast<QScrollArea*>(window->panels().dockFor(*controls)->widget());
    ASSERT_NE(controlsScroll, nullptr);
    EXPECT_TRUE(controlsScroll->viewport()->rect().contains(QRect(QPoint(0, 0), controls->size())))
        << "the manual controls are shown whole";

    const auto panel = [this](const char* name) { return window->findChild<QDockWidget*>(name); };
    QDockWidget* camera = panel("CameraWindowControllerPanel");
    QDockWidget* humidity = panel("HumidityWindowControllerPanel");
    ASSERT_NE(camera, nullptr);
    ASSERT_NE(humidity, nullptr);
    EXPECT_TRUE(window->tabifiedDockWidgets(camera).contains(humidity));
    EXPECT_TRUE(abortInSight(*window));
    saveScreenshot(*window, "document-1280x720");
}

// A document's print controls shown whole inside the main window, nothing
// of them cut off by a scroll area, and what a click at each one's centre
// reaches.
::testing::AssertionResult shownWhole(QWidget& window, QWidget& control) {
    if (!control.isVisible()) {
        return ::testing::AssertionFailure() << control.objectName().toStdString() << " is hidden";
    }
    const QRect inWindow(control.mapTo(&window, QPoint(0, 0)), control.size());
    if (control.visibleRegion() != QRegion(control.rect()) || !window.rect().contains(inWindow)) {
        return ::testing::AssertionFailure() << control.objectName().toStdString() << " is cut to "
                                             << control.visibleRegion().boundingRect().height() << " of "
                                             << control.height() << " pixels' height";
    }
    if (window.childAt(inWindow.center()) != &control) {
        return ::testing::AssertionFailure() << control.objectName().toStdString() << " is covered";
    }
    return ::testing::AssertionSuccess();
}

// On the smaller common screens, with the launch's panels and a document
// open, the document's print controls are in sight without scrolling, and
// Print, clicked where it shows, starts the print.
class DocumentOnAScreen : public OneWindow, public ::testing::WithParamInterface<QSize> {};

TEST_P(DocumentOnAScreen, ThePrintControlsAreInSightAndPrintStartsThePrint) {
    QScreen* screen = screenOfSize(GetParam().width(), GetParam().height());
    ASSERT_NE(screen, nullptr);
    launchWithItsPanelsOn(*screen);
    delegate->windows().hooks().openDocumentFile(fs::path(DOTFIELD_EXAMPLES_DIR) / "two-solutions.pattern");
    QApplication::processEvents();
    auto* document = qobject_cast<PatternDocumentWindow*>(window->documents().currentDocument());
    ASSERT_NE(document, nullptr);
    auto* print = document->findChild<QPushButton*>("pauseButton");
    ASSERT_NE(print, nullptr);
    ASSERT_TRUE(pumpUntil([print] { return print->isEnabled(); })) << "enabled once the positioner is free";
    ASSERT_TRUE(shownWhole(*window, *print));
    EXPECT_TRUE(shownWhole(*window, *document->findChild<QWidget*>("progressIndicator")));
    saveScreenshot(*window, "document-print-" + std::to_string(GetParam().width()) + "x" +
                                std::to_string(GetParam().height()));

    QTest::mouseClick(window->childAt(print->mapTo(window.get(), print->rect().center())), Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([document] { return document->document().currentlyPrinting(); }));
    auto* cancel = document->findChild<QPushButton*>("cancelButton");
    ASSERT_NE(cancel, nullptr);
    EXPECT_TRUE(shownWhole(*window, *print)) << "as Pause";
    EXPECT_TRUE(shownWhole(*window, *cancel));
    cancel->click();
    EXPECT_TRUE(pumpUntil([document] { return !document->document().currentlyPrinting(); }));
}

INSTANTIATE_TEST_SUITE_P(SmallerScreens, DocumentOnAScreen,
                         ::testing::Values(QSize(1280, 720), QSize(1366, 768)),
                         [](const ::testing::TestParamInfo<QSize>& screenSize) {
                             return std::to_string(screenSize.param.width()) + "x" +
                                    std::to_string(screenSize.param.height());
                         });

// On every screen, with every panel open, the window opens maximised (or at
// its own size where that fits) with its top left on the screen and Abort in
// sight; from 1024 x 720 up it fits the screen and is no smaller than its
// layout needs (below, its layout keeps that size and runs off the screen's
// edge). No button shows its text cut (the jog pad's captions were once cut
// on an 800-pixel screen). The common sizes are saved as
// one-window-screen-<width>x<height>.png.
TEST_F(OneWindow, OnEveryScreenSizeTheControlsKeepTheSizeTheyNeed) {
    launchOn(*QGuiApplication::primaryScreen());
    openEveryPanel();
    // From screen to screen as they lie side by side, the scaled ones last: a
    // window that leaves a scaled screen for a small one at another scale
    // lands, in Qt, where its old size in device pixels reaches.
    QList<QScreen*> screens = QGuiApplication::screens();
    std::sort(screens.begin(), screens.end(),
              [](const QScreen* a, const QScreen* b) { return a->geometry().x() < b->geometry().x(); });
    for (QScreen* screen : screens) {
        const QSize size = screen->geometry().size();
        SCOPED_TRACE(std::to_string(size.width()) + " x " + std::to_string(size.height()));
        window->showNormal();
        window->setScreen(screen);
        // Arriving at its least size: a larger window put at the screen's
        // corner reaches the screen beside it, where Qt would place it.
        window->resize(window->minimumSize());
        window->move(screen->availableGeometry().topLeft());
        showMainWindowAsLeft(*window, *settings);
        QApplication::processEvents();
        if (size.width() >= 1024 && size.height() >= 720) {
            EXPECT_TRUE(screen->availableGeometry().contains(window->frameGeometry()));
            EXPECT_GE(window->width(), window->minimumSizeHint().width());
            EXPECT_GE(window->height(), window->minimumSizeHint().height());
        }
        EXPECT_TRUE(screen->availableGeometry().contains(window->frameGeometry().topLeft()));
        EXPECT_TRUE(abortInSight(*window));
        int jogButtons = 0;
        for (const QPushButton* button : window->findChildren<QPushButton*>()) {
            if (!button->isVisible() || button->text().isEmpty()) {
                continue;
            }
            QStyleOptionButton option;
            option.initFrom(button);
            option.text = button->text();
            const QRect contents =
                button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
            EXPECT_LE(button->fontMetrics().horizontalAdvance(button->text()), contents.width())
                << button->objectName().toStdString() << "'s text is cut";
            jogButtons +=
                button->objectName().endsWith("LargeButton") || button->objectName().endsWith("SmallButton");
        }
        EXPECT_EQ(jogButtons, 12);
        if (std::find(commonScreenSizes.begin(), commonScreenSizes.end(), size) != commonScreenSizes.end()) {
            saveScreenshot(*window,
                           "screen-" + std::to_string(size.width()) + "x" + std::to_string(size.height()));
        }
    }
}

// Ctrl+. presses Abort whichever panel or document has the keyboard, and
// Abort shows the key.
TEST_F(OneWindow, TheAbortKeyPressesAbortFromWhicheverPanelOrDocumentHasTheKeyboard) {
    launchOn(*QGuiApplication::primaryScreen());
    QPushButton* abort = abortButton(*window);
    ASSERT_NE(abort, nullptr);
    ASSERT_TRUE(pumpUntil([abort] { return abort->isEnabled(); }))
        << "enabled once the positioner is connected";
    EXPECT_TRUE(abort->text().contains("Ctrl+.")) << abort->text().toStdString();
    QSignalSpy pressed(abort, &QPushButton::clicked);

    auto* document = new QWidget;
    document->setWindowTitle("A document");
    auto* field = new QPushButton("A field", document);
    showDocument(*document);
    const struct {
        const char* where;
        std::function<QWidget*()> focus;
    } places[] = {
        {"the Topography Map panel",
         [this] {
             window->menuBar()->findChild<QAction*>("showTopographyMap:")->trigger();
             return QApplication::focusWidget();
         }},
        {"a document",
         [field] {
             field->setFocus();
             return field;
         }},
    };
    int presses = 0;
    for (const auto& place : places) {
        SCOPED_TRACE(place.where);
        QWidget* focused = place.focus();
        ASSERT_NE(focused, nullptr);
        ASSERT_EQ(QApplication::focusWidget(), focused);
        QTest::keyClick(focused, Qt::Key_Period, Qt::ControlModifier);
        EXPECT_EQ(pressed.count(), ++presses);
    }
    document->close();
}

// A question asked while the robot works is shown inside the main window,
// below the Abort strip: no second window opens, Abort stays in sight and
// takes clicks and its key, while every other click and shortcut waits for
// the answer; Enter answers the safe choice.
TEST_F(OneWindow, AQuestionLeavesAbortClickableAndHoldsBackEverythingElse) {
    launchOn(*QGuiApplication::primaryScreen());
    QPushButton* abort = abortButton(*window);
    ASSERT_TRUE(pumpUntil([abort] { return abort->isEnabled(); }));
    auto presenter = std::make_shared<QtAlertPresenter>();
    auto sheet = std::make_shared<QuestionSheet>(*window, [this] { return window->questionArea(); });
    sheet->keepUsable(window->abortStrip());
    sheet->keepUsable(window->abortAction());
    presenter->setQuestionSheet(sheet);
    installAlertPresenter(presenter);

    QSignalSpy aborted(abort, &QPushButton::clicked);
    QAction* quit = window->findChild<QAction*>("terminate:");
    QSignalSpy quitting(quit, &QAction::triggered);
    auto* home = window->findChild<QPushButton*>("homeButton");
    QSignalSpy homing(home, &QPushButton::clicked);
    bool checked = false;
    QTimer::singleShot(0, [&] {
        QMessageBox* box = Dotfield::Testing::shownQuestion();
        checked = box != nullptr;
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->window(), window.get()) << "asked inside the main window";
        EXPECT_EQ(visibleTopLevelWindows(), QList<QWidget*>{window.get()});
        EXPECT_FALSE(box->parentWidget()->geometry().intersects(window->abortStrip().geometry()));
        EXPECT_TRUE(abortInSight(*window));
        saveScreenshot(*window, "question");

        QTest::mouseClick(abort, Qt::LeftButton);
        QTest::keyClick(box, Qt::Key_Period, Qt::ControlModifier);
        EXPECT_EQ(aborted.count(), 2) << "Abort's click and its key";
        QTest::mouseClick(home, Qt::LeftButton);
        QTest::keyClick(box, Qt::Key_Q, Qt::ControlModifier);
        EXPECT_EQ(homing.count(), 0);
        EXPECT_EQ(quitting.count(), 0);
        QTest::keyClick(box, Qt::Key_Return);
        if (box->isVisible()) {
            ADD_FAILURE() << "Enter did not answer";
            box->reject();
        }
    });
    const bool agreed = askBeforeStopping({.command = "Close",
                                           .work = "a print is running",
                                           .consequence = "Closing cancels the print.",
                                           .stopped = "the print is cancelled"});
    EXPECT_TRUE(checked);
    EXPECT_FALSE(agreed) << "Enter answers Cancel";
    EXPECT_EQ(Dotfield::Testing::shownQuestion(), nullptr);
    installAlertPresenter(alerts);
}

// Every panel is dropped and made again, round after round, while the status
// poll tells the panels of each change of the dispenser and the humidity
// sensor and the camera report on. Each change is one tick that calls every
// slot the poll has, so the dropped panels' slots are called as often as the
// live ones': none may reach a released panel (the sanitized build tells a
// call into a freed one), and the panels made again are told.
TEST_F(OneWindow, PanelsDroppedAndMadeAgainWhileTheDevicesReportAreNeverReachedOnceReleased) {
    launchWithItsPanelsOn(*QGuiApplication::primaryScreen());
    openEveryPanel();
    // The poll tells the panels whether the dispenser is connected once it
    // has reference statistics; they are sampled on the electronics' queue
    // while the main thread goes on serving the poll.
    const auto sampleStatistics = [this] {
        auto sampled = std::async(std::launch::async, [electronics = delegate->electronics()] {
            Dotfield::testing::sampleDispenserReferenceStatistics(*electronics);
        });
        ASSERT_TRUE(pumpUntil(
            [&] { return sampled.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
        sampled.get();
    };
    // Waits until the poll's latest report on the dispenser is one `wanted` takes.
    const auto dispenserReported = [this](const std::function<bool(const std::string&)>& wanted) {
        return pumpUntil([this, &wanted] {
            const auto last =
                std::find_if(statusReports.rbegin(), statusReports.rend(),
                             [](const auto& report) { return report.first == ShellDevice::dispenser; });
            return last != statusReports.rend() && wanted(last->second);
        });
    };
    const std::string uncalibrated = "Dispenser: connected (not calibrated)";
    const auto connectedWithStatistics = [&](const std::string& text) {
        return text.starts_with("Dispenser: connected") && text != uncalibrated;
    };
    // The dispenser calibrated, shorted and connected again: the poll tells
    // the panels "connected" and "not connected" (a shorted dispenser loses
    // its statistics). Each report comes before the poll's next tick, which
    // waits until the panels were told.
    const auto shortAndReconnect = [&] {
        sampleStatistics();
        ASSERT_TRUE(dispenserReported(connectedWithStatistics));
        electronicsPeer->setDispenser(Simulators::DispenserImpedanceModel::flat(1.0));
        ASSERT_TRUE(
            dispenserReported([](const std::string& text) { return text == "Dispenser: short circuit"; }));
        electronicsPeer->setDispenser(Simulators::DispenserImpedanceModel::typicalDispenser());
        ASSERT_TRUE(dispenserReported([&](const std::string& text) { return text == uncalibrated; }));
    };
    std::vector<OperatorWindow> panels;
    for (std::size_t i = 0; i < static_cast<std::size_t>(OperatorWindow::count); ++i) {
        const auto each = static_cast<OperatorWindow>(i);
        if (each != OperatorWindow::manualControls && each != OperatorWindow::dispenserCalibration &&
            delegate->windows().exists(each)) {
            panels.push_back(each);
        }
    }
    ASSERT_GE(panels.size(), 10u);
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        for (const OperatorWindow panel : panels) {
            delegate->windows().drop(panel);
        }
        shortAndReconnect();
        ASSERT_FALSE(HasFatalFailure());
        for (const OperatorWindow panel : panels) {
            ASSERT_TRUE(delegate->windows().show(panel, *delegate)) << windowControllerName(panel);
        }
        QApplication::processEvents();
        shortAndReconnect();
        ASSERT_FALSE(HasFatalFailure());
    }
    EXPECT_TRUE(abortInSight(*window));
    saveScreenshot(*window, "panels-made-again");
}

// The motion test's entry asks before the test moves the robot, inside the
// main window with the keyboard on the question; Enter and Escape, typed
// there, each decline: no command moves the positioner and no test runs.
TEST_F(OneWindow, EnterAndEscapeOnTheMotionTestsQuestionMoveNothing) {
    launchOn(*QGuiApplication::primaryScreen());
    ASSERT_TRUE(pumpUntil([this] { return abortButton(*window)->isEnabled(); }));
    auto presenter = std::make_shared<QtAlertPresenter>();
    auto sheet = std::make_shared<QuestionSheet>(*window, [this] { return window->questionArea(); });
    sheet->keepUsable(window->abortStrip());
    presenter->setQuestionSheet(sheet);
    installAlertPresenter(presenter);
    QAction* entry = window->menuBar()->findChild<QAction*>(motionTestEntry);
    ASSERT_NE(entry, nullptr);
    ASSERT_TRUE(entry->isEnabled());
    const auto moves = [this] {
        std::size_t count = 0;
        for (const std::string& command : positionerCommands()) {
            count += command.rfind("M ", 0) == 0 || command.rfind("H", 0) == 0;
        }
        return count;
    };
    const std::size_t movesBefore = moves();
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
        SCOPED_TRACE(key == Qt::Key_Return ? "Enter" : "Escape");
        QString asked;
        QTimer::singleShot(0, [&] {
            QMessageBox* box = Dotfield::Testing::shownQuestion();
            ASSERT_NE(box, nullptr);
            asked = box->text();
            EXPECT_EQ(box->window(), window.get()) << "asked inside the main window";
            if (key == Qt::Key_Return) {
                saveScreenshot(*window, "motion-test-question");
            }
            auto* focused = qobject_cast<QPushButton*>(QApplication::focusWidget());
            ASSERT_NE(focused, nullptr) << "the keyboard is on an answer";
            EXPECT_EQ(focused->text(), QString("Cancel"));
            QTest::keyClick(focused, key);
            if (box->isVisible()) {
                ADD_FAILURE() << "the key did not answer";
                box->reject();
            }
        });
        entry->trigger();
        QApplication::processEvents();
        EXPECT_EQ(asked, QString("Beginning system test."));
        auto* start = window->findChild<QPushButton*>("startPerformanceTestingLoop");
        ASSERT_NE(start, nullptr);
        EXPECT_FALSE(start->isVisible()) << "the declined test's panel closes";
        auto* cancel = window->findChild<QPushButton*>("cancelPerformanceTestingLoop");
        EXPECT_FALSE(cancel->isEnabled()) << "no test runs";
        EXPECT_EQ(moves(), movesBefore) << "nothing moved";
    }
    installAlertPresenter(alerts);
}

// Left with every panel open on a 2560 x 1440 screen, each group of tabs
// with a panel in front that the operator chose (not the one opened last),
// the window restarts on a 1024 x 768 screen: each group has the same panel
// in front, also after a device that connects late shows its panel, and its
// narrowed tabs still read apart (none drawn as another is), until the
// operator acts in the window. Saved as
// one-window-restarted-1024x768.png.
TEST_F(OneWindow, ARestartOnASmallerScreenKeepsTheTabsInFrontAndTabsThatReadApart) {
    QScreen* large = screenOfSize(2560, 1440);
    QScreen* small = screenOfSize(1024, 768);
    ASSERT_NE(large, nullptr);
    ASSERT_NE(small, nullptr);
    launchWithItsPanelsOn(*large);
    openEveryPanel();
    // The dispenser calibration closes itself once its calibration ends.
    delegate->windows().close(OperatorWindow::dispenserCalibration);
    QApplication::processEvents();
    std::set<std::string> chosen;
    for (const TabGroup& group : tabGroups(*window)) {
        if (group.titles.size() < 2) {
            continue;
        }
        // The operator clicks the first tab, or the second where the first
        // is in front already.
        const int index = group.front == group.titles.front() ? 1 : 0;
        QTest::mouseClick(const_cast<QTabBar*>(group.bar), Qt::LeftButton, {},
                          group.bar->tabRect(index).center());
        QApplication::processEvents();
    }
    for (const TabGroup& group : tabGroups(*window)) {
        if (group.titles.size() >= 2) {
            chosen.insert(group.front.toStdString());
        }
    }
    ASSERT_GE(chosen.size(), 2u) << "groups of tabs at 2560 x 1440";
    // What the restart brings back in front is each group's front panel
    // only: a panel tabbed behind another is kept visible by Qt, out of
    // sight, and must not count as in front.
    std::set<std::string> saved;
    for (const QString& name : panelsInFront(*window)) {
        const auto* panel = window->findChild<QDockWidget*>(name);
        ASSERT_NE(panel, nullptr) << name.toStdString();
        saved.insert(panel->windowTitle().toStdString());
    }
    EXPECT_EQ(saved, chosen);
    saveScreenshot(*window, "left-2560x1440");

    restartOn(*small);
    // Restored at its size on the larger screen, the window is as large as
    // the smaller one at most, as the desktop makes it.
    window->resize(window->size().boundedTo(small->availableGeometry().size()));
    QApplication::processEvents();
    // A device that connects late shows its panel by itself, after the
    // panels left open have come back: it comes behind the one left in front.
    ASSERT_TRUE(delegate->windows().show(OperatorWindow::humidity, *delegate));
    QApplication::processEvents();
    std::set<std::string> front;
    std::set<std::string> shown;
    for (const TabGroup& group : tabGroups(*window)) {
        SCOPED_TRACE(group.titles.join(", ").toStdString());
        if (group.titles.size() >= 2) {
            front.insert(group.front.toStdString());
        }
        for (int index = 0; index < group.bar->count(); ++index) {
            EXPECT_TRUE(shown.insert(group.shown[index].toStdString()).second)
                << group.titles[index].toStdString()
                << " is drawn as another tab is: " << group.shown[index].toStdString();
        }
    }
    EXPECT_EQ(front, chosen);
    EXPECT_TRUE(abortInSight(*window));
    saveScreenshot(*window, "restarted-1024x768");

    // A panel the program shows by itself comes behind the one left in
    // front of its tabs until the operator acts in the window; then, in front.
    const auto calibrationInFront = [this] {
        for (const TabGroup& group : tabGroups(*window)) {
            if (group.titles.contains(QStringLiteral("Dispenser Calibration"))) {
                return group.front == QStringLiteral("Dispenser Calibration");
            }
        }
        return false;
    };
    calibration->showCalibrationWindow();
    QApplication::processEvents();
    EXPECT_FALSE(calibrationInFront());
    QTest::mouseClick(window->statusBar(), Qt::LeftButton);
    calibration->showCalibrationWindow();
    QApplication::processEvents();
    EXPECT_TRUE(calibrationInFront());
}

// An alert that only tells and the dispenser's state go to the main window's
// messages, not to windows of their own: the alert is answered with its one
// button at once, and Dismiss takes it away.
TEST_F(OneWindowAlone, MessagesThatOnlyTellGoToTheMainWindow) {
    window->resize(900, 500);
    window->show();
    QtAlertPresenter presenter;
    presenter.setQuestionSheet(
        std::make_shared<QuestionSheet>(*window, [this] { return window->questionArea(); }));
    const ErrorAlertContent alert{"OK", std::nullopt, "The connection to the relay was lost.",
                                  "Check its cable."};
    EXPECT_EQ(presenter.runModalAlert(alert), AlertResponse::defaultButton);

    DispenserCalibrationController calibration(DispenserCalibrationEnvironment{
        std::make_shared<UserDefaults>(UserDefaults::CustomDictionary{}), std::nullopt, {}});
    calibration.displayDispenserStatePanel(DispenserStatePanel::connected);
    EXPECT_EQ(
        window->messages().messages(),
        (QStringList{"Dispenser connected", "The connection to the relay was lost.\nCheck its cable."}));
    EXPECT_EQ(visibleTopLevelWindows(), QList<QWidget*>{window.get()});
    EXPECT_EQ(Dotfield::Testing::shownQuestion(), nullptr);
    saveScreenshot(*window, "messages");

    const QList<QPushButton*> dismiss = window->messages().findChildren<QPushButton*>("dismissMessage");
    ASSERT_EQ(dismiss.size(), 2);
    dismiss.front()->click(); // the alert's, made first
    QApplication::processEvents();
    EXPECT_EQ(window->messages().messages(), QStringList{"Dispenser connected"});
}

// The window's size and its panels' places are kept in the settings store
// when it closes, and the next window opens as it was left, each panel
// taking its saved place when it is shown.
TEST_F(OneWindowAlone, TheLayoutIsSavedWithTheSettingsAndRestored) {
    UserDefaults settings{UserDefaults::CustomDictionary{}};
    const auto panel = [](const char* name) {
        auto* made = new QWidget;
        made->setObjectName(name);
        made->setWindowTitle(name);
        return made;
    };
    window->setLayoutSaver([this, &settings] { saveMainWindowLayout(*window, settings); });
    showMainWindowAsLeft(*window, settings);
    window->showNormal();
    window->resize(1100, 650);
    QWidget* first = panel("First");
    QWidget* second = panel("Second");
    showPanel(*first);
    showPanel(*second);
    window->addDockWidget(Qt::LeftDockWidgetArea, window->panels().dockFor(*second));
    ASSERT_TRUE(window->close());
    EXPECT_TRUE(settings.stringForKey("mainWindowGeometry").has_value());
    EXPECT_TRUE(settings.stringForKey("mainWindowPanels").has_value());
    delete first;
    delete second;

    MainWindow next(true);
    installWindowPresenter(std::make_shared<ShellWindowPresenter>(next));
    showMainWindowAsLeft(next, settings);
    EXPECT_EQ(next.size(), QSize(1100, 650));
    QWidget* again = panel("Second");
    showPanel(*again);
    EXPECT_EQ(next.dockWidgetArea(next.panels().dockFor(*again)), Qt::LeftDockWidgetArea);
    delete again;
    installWindowPresenter(std::make_shared<ShellWindowPresenter>(*window));
}

// With every panel open, the window's least size stays within the screen's
// room, whatever the font's family and size and the screen's scale: the
// panels give up height as tabs and the documents as they must, the manual
// controls keep theirs, Abort stays in sight and every tab still reads as
// its panel (a group whose tabs do not fit scrolls them). Saved as
// one-window-fonts-<screen>@<scale>.png in Noto Sans at 11 points.
TEST_F(OneWindow, TheWindowFitsTheScreenWhateverTheFont) {
    QScreen* primary = screenOfSize(1280, 720);
    ASSERT_NE(primary, nullptr);
    launchOn(*primary);
    openEveryPanel();
    const QFont original = QApplication::font();
    int checked = 0;
    for (QScreen* screen : QGuiApplication::screens()) {
        const QSize size = screen->geometry().size();
        if (std::find(scaledScreenSizes.begin(), scaledScreenSizes.end(), size) == scaledScreenSizes.end()) {
            continue;
        }
        const std::string screenName = std::to_string(size.width()) + "x" + std::to_string(size.height()) +
                                       "@" + std::to_string(screen->devicePixelRatio()).substr(0, 3);
        window->showNormal();
        window->setScreen(screen);
        window->move(screen->availableGeometry().topLeft());
        showMainWindowAsLeft(*window, *settings);
        for (const char* family : {"DejaVu Sans", "Noto Sans", "Liberation Sans"}) {
            for (const int points : {9, 11, 13}) {
                SCOPED_TRACE(screenName + ", " + family + " " + std::to_string(points) + " pt");
                QApplication::setFont(QFont(family, points));
                // The layout takes the font in over a few passes of the event loop.
                QSize before;
                for (int pass = 0; pass < 50 && (pass < 3 || before != window->minimumSizeHint()); ++pass) {
                    before = window->minimumSizeHint();
                    QApplication::processEvents();
                }
                const QSize room = screen->availableGeometry().size();
                EXPECT_LE(window->minimumSizeHint().height(), room.height()) << "the layout's least height";
                EXPECT_LE(window->minimumSizeHint().width(), room.width()) << "the layout's least width";
                EXPECT_TRUE(QRect(QPoint(), room).contains(QRect(QPoint(), window->minimumSize())))
                    << "the least size the window asks for, " << window->minimumWidth() << " x "
                    << window->minimumHeight();
                EXPECT_TRUE(abortInSight(*window));
                const QDockWidget* controls =
                    window->findChild<QDockWidget*>("ManualControlsWindowControllerPanel");
                const auto* controlsScroll = qobject_cast<const QScrollArea*>(controls->widget());
                EXPECT_FALSE(controlsScroll->verticalScrollBar()->isVisible() ||
                             controlsScroll->horizontalScrollBar()->isVisible())
                    << "the manual controls are whole";
                expectTabsReadable(*window);
                ++checked;
                if (points == 11 && std::string(family) == "Noto Sans") {
                    saveScreenshot(*window, "fonts-" + screenName);
                }
            }
        }
    }
    QApplication::setFont(original);
    QApplication::processEvents();
    EXPECT_EQ(checked, 3 * 3 * static_cast<int>(2 * scaledScreenSizes.size()))
        << "every screen at both scales";
}

} // namespace

// The screens, side by side: the common sizes, then sizes drawn from a fixed
// seed between 640 x 480 and 1920 x 1080. 1280 x 720 comes first, the primary.
int main(int argc, char** argv) {
    std::vector<QSize> sizes = commonScreenSizes;
    std::mt19937 random(20261214);
    for (int drawn = 0; drawn < 6; ++drawn) {
        sizes.emplace_back(std::uniform_int_distribution(640, 1920)(random),
                           std::uniform_int_distribution(480, 1080)(random));
    }
    std::string list;
    int x = 0;
    const auto addScreen = [&](QSize size, int dpi) {
        list += (list.empty() ? "" : ", ") + std::string(R"({"name": "screen)") + std::to_string(x) +
                R"(", "x": )" + std::to_string(x) + R"(, "y": 0, "width": )" + std::to_string(size.width()) +
                R"(, "height": )" + std::to_string(size.height()) + R"(, "logicalDpi": )" +
                std::to_string(dpi) + R"(, "logicalBaseDpi": 96, "dpr": 1})";
        x += size.width();
    };
    for (const QSize& size : sizes) {
        addScreen(size, 96);
    }
    // The small screens again at one and a half times the scale: larger
    // screens whose room, in the program's pixels, is theirs.
    for (const QSize& size : scaledScreenSizes) {
        addScreen(size * 3 / 2, 144);
    }
    const fs::path screens =
        fs::temp_directory_path() / ("dotfield-one-window-screens-" + std::to_string(getpid()) + ".json");
    std::ofstream(screens) << R"({"screens": [)" << list << "]}";
    setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + screens.string()).c_str(), 1);
    int status = 0;
    {
        QApplication application(argc, argv);
        ::testing::InitGoogleTest(&argc, argv);
        status = RUN_ALL_TESTS();
    }
    fs::remove(screens);
    return status;
}
