// The program's one window, offscreen on two screens (1280 x 720 and
// 1920 x 1080), through its real widgets: every operator window registered as
// in the program on the simulated instrument (its camera on a simulated
// FireWire bus), each shown as a panel docked in the main window, documents
// as its tabs, Abort in its strip. Each test saves what the window shows in
// screenshots/one-window-*.png.

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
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
#include "Dotfield/Application/UI/Shell/ShellWindowPresenter.hpp"
#include "Dotfield/Application/Windows/OperatorWindowRegistry.hpp"
#include "Dotfield/Calibration/UI/DispenserCalibrationController.hpp"
#include "Dotfield/Camera/IIDC/IIDCBackendSelection.hpp"
#include "Dotfield/Instrument/HelperFunctions/StoppingQuestion.hpp"
#include "Dotfield/Instrument/Settings/UserDefaults.hpp"
#include "Dotfield/Platform/Qt/QtAlertPresenter.hpp"
#include "Dotfield/Platform/Qt/QuestionSheet.hpp"
#include "Dotfield/tests/Application/ShellFixture.hpp"
#include "Dotfield/tests/Application/UI/Shell/OneWindowChecks.hpp"
#include "simulators/camera/SimulatedIIDCBus.hpp"

using namespace Dotfield;
using Dotfield::Testing::abortButton;
using Dotfield::Testing::abortInSight;
using Dotfield::Testing::visibleTopLevelWindows;

namespace {

namespace fs = std::filesystem;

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
    EXPECT_TRUE(window.grab().save(QString::fromStdString(std::string(DOTFIELD_SCREENSHOT_DIR) + "/one-window-" +
                                                          name + ".png")));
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
                               {.make = [](AppDelegate&) {},
                                .show = [this] { calibration->showCalibrationWindow(); },
                                .close = [this] { calibration->closeCalibrationWindow(); }});
            made.windows().setWindowsChangedObserver([this] { menu->revalidate(); });
            window->setWindowClosingOperation([&made] { made.closeOperatorWindows(); });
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
        launch();
        window->setScreen(&screen);
        window->move(screen.availableGeometry().topLeft());
        showMainWindowAsLeft(*window, *settings);
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        menu->revalidate();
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
};

// The motion test's entry asks before it starts the robot; declined, the test
// window closes again.
constexpr const char* motionTestEntry = "showPerformanceTesting:";

// Each Windows entry (and Preferences…) shows its window as a panel of the
// main window and gives it the keyboard; closed by its close button the panel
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
    // Declined, so no motion test runs.
    alerts->setResponder([](const ErrorAlertContent& alert) {
        return alert.messageText == "Beginning system test." ? AlertResponse::alternateButton
                                                             : AlertResponse::defaultButton;
    });

    const QList<QAction*> entries = windowEntries();
    ASSERT_GE(entries.size(), 10);
    for (QAction* entry : entries) {
        SCOPED_TRACE(entry->text().toStdString());
        entry->trigger();
        QApplication::processEvents();
        if (entry->objectName() == motionTestEntry) {
            continue;
        }
        QDockWidget* panel = panelWithKeyboard();
        ASSERT_NE(panel, nullptr) << "the panel shown has the keyboard";
        EXPECT_TRUE(panel->isVisible());
        EXPECT_FALSE(panel->windowTitle().isEmpty()) << "titled as its window";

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
    EXPECT_TRUE(abortInSight(*window)) << "at the smallest size, " << window->width() << " x " << window->height();
    EXPECT_LE(window->width(), 1280);
    EXPECT_LE(window->height(), 720);
    saveScreenshot(*window, "smallest");
}

// On the 1920 x 1080 screen the window opens at its preferred size, inside
// the screen, with the launch's camera and humidity panels beside the manual
// controls and Abort in sight.
TEST_F(OneWindow, OnALargeScreenTheWindowOpensAtItsOwnSizeWithTheLaunchsPanels) {
    QScreen* large = screenOfSize(1920, 1080);
    ASSERT_NE(large, nullptr);
    launchOn(*large);
    ASSERT_TRUE(pumpUntil([this] { return delegate->windows().exists(OperatorWindow::humidity); }));
    QApplication::processEvents();
    EXPECT_FALSE(window->isMaximized());
    EXPECT_TRUE(large->availableGeometry().contains(window->frameGeometry()));
    std::set<std::string> shown;
    for (QDockWidget* panel : window->panels().docks()) {
        if (panel->isVisible()) {
            shown.insert(panel->objectName().toStdString());
        }
    }
    for (const char* launched :
         {"ManualControlsWindowControllerPanel", "CameraWindowControllerPanel", "HumidityWindowControllerPanel"}) {
        EXPECT_EQ(shown.count(launched), 1u) << launched;
    }
    EXPECT_EQ(visibleTopLevelWindows(), QList<QWidget*>{window.get()});
    EXPECT_EQ(QApplication::focusWidget(), window->findChild<ManualControlsWindowController*>())
        << "the manual controls hold the keyboard, typing nothing; no panel the program opened took it";
    EXPECT_TRUE(abortInSight(*window));
    saveScreenshot(*window, "launch-1920x1080");
}

// Ctrl+. presses Abort whichever panel or document has the keyboard, and
// Abort shows the key.
TEST_F(OneWindow, TheAbortKeyPressesAbortFromWhicheverPanelOrDocumentHasTheKeyboard) {
    launchOn(*QGuiApplication::primaryScreen());
    QPushButton* abort = abortButton(*window);
    ASSERT_NE(abort, nullptr);
    ASSERT_TRUE(pumpUntil([abort] { return abort->isEnabled(); })) << "enabled once the positioner is connected";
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

// An alert that only tells and the dispenser's state go to the main window's
// messages, not to windows of their own: the alert is answered with its one
// button at once, and Dismiss takes it away.
TEST_F(OneWindowAlone, MessagesThatOnlyTellGoToTheMainWindow) {
    window->resize(900, 500);
    window->show();
    QtAlertPresenter presenter;
    presenter.setQuestionSheet(std::make_shared<QuestionSheet>(*window, [this] { return window->questionArea(); }));
    const ErrorAlertContent alert{"OK", std::nullopt, "The connection to the relay was lost.", "Check its cable."};
    EXPECT_EQ(presenter.runModalAlert(alert), AlertResponse::defaultButton);

    DispenserCalibrationController calibration(
        DispenserCalibrationEnvironment{std::make_shared<UserDefaults>(UserDefaults::CustomDictionary{}),
                                        std::nullopt,
                                        {}});
    calibration.displayDispenserStatePanel(DispenserStatePanel::connected);
    EXPECT_EQ(window->messages().messages(),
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

} // namespace

// Two screens, 1280 x 720 and 1920 x 1080, side by side.
int main(int argc, char** argv) {
    const fs::path screens = fs::temp_directory_path() / ("dotfield-one-window-screens-" + std::to_string(getpid()) + ".json");
    std::ofstream(screens) << R"({"screens": [
        {"name": "small", "x": 0, "y": 0, "width": 1280, "height": 720, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1},
        {"name": "large", "x": 1280, "y": 0, "width": 1920, "height": 1080, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})";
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
