// The main window's menus on the simulated instrument, through the real menu
// actions and key presses, with recording stand-ins for the operator windows.

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <set>

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QTest>

#include <gtest/gtest.h>

#include "Dotfield/Application/InstalledReadme.hpp"
#include "Dotfield/Application/UI/Shell/MainMenu.hpp"
#include "Dotfield/Application/UI/Shell/MainWindow.hpp"
#include "Dotfield/Application/Windows/OperatorWindowRegistry.hpp"
#include "Dotfield/Instrument/Electronics/Electronics.hpp"
#include "Dotfield/Instrument/Errors/RelayError.hpp"
#include "Dotfield/Instrument/HelperFunctions/PresentError.hpp"
#include "Dotfield/Instrument/SerialLink/SerialPort.hpp"
#include "Dotfield/Instrument/Settings/UserDefaults.hpp"
#include "Dotfield/tests/Application/ShellFixture.hpp"

using namespace Dotfield;

namespace {

constexpr auto allWindows = static_cast<std::size_t>(OperatorWindow::count);

// The object names of the eleven Windows-menu actions that enabledWindowItems reads; Preferences
// is not among them and is checked on its own through "showPreferences:".
const char* const windowActions[] = {
    "showDispenserCalibration:",  "showDispenserDiagnostics:", "showDispenserControls:",
    "showRotationalCalibration:", "showSolutionWells:",        "showSurfaceCantCalibration:",
    "showRelayControls:",         "showTopographyMap:",        "showCamera:",
    "showHumidity:",              "showPerformanceTesting:",
};

// A stand-in window per operator window: a plain top-level widget that
// counts how often it was made and records when it was closed.
struct StandInWindows {
    // Each make replaces the widget held here, and release erases it; show and close reach it with
    // at(), which throws for a window that was never made or has been released.
    std::map<OperatorWindow, std::unique_ptr<QWidget>> widgets;
    // Tests read this with operator[], which inserts a zero for a window never made, or with
    // count(), which checks that a window was never made without inserting it.
    std::map<OperatorWindow, int> made;
    std::vector<OperatorWindow> closed;

    void registerAll(OperatorWindowRegistry& registry) {
        for (std::size_t i = 0; i < allWindows; ++i) {
            const auto window = static_cast<OperatorWindow>(i);
            // Both this and the window are captured by value, because the hooks are called long
            // after the loop has ended.
            registry.add(window, {.make =
                                      [this, window](AppDelegate&, WindowCallbacks&) {
                                          ++made[window];
                                          widgets[window] = std::make_unique<QWidget>();
                                          widgets[window]->setWindowTitle(
                                              QString::fromUtf8(windowControllerName(window).data()));
                                          widgets[window]->resize(200, 100);
                                      },
                                  .show = [this, window] { widgets.at(window)->show(); },
                                  .close =
                                      [this, window] {
                                          closed.push_back(window);
                                          widgets.at(window)->close();
                                      },
                                  .release = [this, window] { widgets.erase(window); }});
        }
        // The testing window asks for confirmation each time it is started and
        // closes when declined.
        registry.updateHooks([this](ShellWindowHooks& hooks) {
            hooks.startPerformanceTestingLoop = [this] {
                presentError(
                    {.content = {.defaultButtonTitle = "OK",
                                 .alternateButtonTitle = "Cancel",
                                 .messageText = "Beginning system test.",
                                 .informativeText = ""},
                     .defaultAction = {},
                     .alternateAction = [this] { widgets.at(OperatorWindow::performanceTesting)->close(); }});
            };
        });
    }
};

class MenuTests : public ShellFixture {
  protected:
    // serialTiming and beforeLaunch only take effect at launch(), so a test may still change
    // either one before it calls launch().
    void SetUp() override {
        ShellFixture::SetUp();
        // The menus follow the devices' links: a reply late on a loaded
        // machine must not pass for a positioner that never answered.
        serialTiming = Dotfield::Testing::patientSerialPortTiming();
        beforeLaunch = [this](AppDelegate& made) {
            // The window and the menu are made anew at each launch, from the delegate that launch
            // just built.
            window = std::make_unique<MainWindow>(true);
            menu = std::make_unique<MainMenu>(*window, made);
            // As in the program: the items follow every window and link that comes or goes.
            made.windows().setWindowsChangedObserver([this] { menu->revalidate(); });
            // The status observer both records each report and revalidates, so statusReports holds
            // what the menu was validated against.
            made.setDeviceStatusObserver([this](ShellDevice device, const std::string& text) {
                statusReports.emplace_back(device, text);
                menu->revalidate();
            });
            standIns.registerAll(made.windows());
        };
    }
    void TearDown() override {
        ShellFixture::TearDown();
        menu.reset();
        window.reset();
        standIns.widgets.clear();
    }

    // The failure is non-fatal so the missing name appears in the test output; when the action is
    // missing the result is nullptr.
    QAction* action(const char* name) const {
        auto* found = window->menuBar()->findChild<QAction*>(name);
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // The items enabled once the Windows menu has opened.
    std::set<std::string> enabledWindowItems() const {
        // The popup is opened and the event loop is run once before the actions are read; the
        // result is the set of windowActions names that are enabled, and it is empty when none
        // are.
        auto* windows = window->menuBar()->findChild<QMenu*>("windowsMenu");
        windows->popup(QPoint(0, 0));
        QApplication::processEvents();
        std::set<std::string> enabled;
        for (const char* name : windowActions) {
            if (action(name)->isEnabled()) {
                enabled.insert(name);
            }
        }
        return enabled;
    }
    // Key clicks with shortcuts go to the active window. The ASSERT here returns only from this
    // helper, so callers carry on after a failure.
    void activateMainWindow() {
        window->show();
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    std::unique_ptr<MainWindow> window;
    std::unique_ptr<MainMenu> menu;
    StandInWindows standIns;
};

} // namespace

// Declared ahead so that MenuStateCase can take MenuStates& in its hooks before the class is
// defined.
class MenuStates;

namespace {

// One menu state. The name becomes the test's suffix. before runs on fresh settings ahead of
// launch, and after runs once the relay and humidity windows exist. A null hook is skipped, and
// enabled holds the Windows items expected to be enabled.
struct MenuStateCase {
    const char* name;
    void (*before)(MenuStates&);
    void (*after)(MenuStates&);
    std::set<std::string> enabled;
};

const std::set<std::string> everyWindowItem(std::begin(windowActions), std::end(windowActions));

// The items are taken by value so everyWindowItem stays whole, and erasing a name not in the set
// does nothing.
std::set<std::string> without(std::set<std::string> items, std::initializer_list<std::string> gone) {
    for (const auto& item : gone) {
        items.erase(item);
    }
    return items;
}

} // namespace

class MenuStates : public MenuTests, public ::testing::WithParamInterface<const MenuStateCase*> {
  public:
    // The electronics link lost and its recovery cancelled (the poll stopped).
    // (Unplugging the electronics would take the positioner's dual adapter too.)
    static void loseElectronics(MenuStates& test) {
        // The dispatch timer is suspended first so the poll stops. The port is closed and cleared
        // inside sync on the serial queue, so the closing does not interleave with that queue's
        // work and is finished when this returns.
        const auto electronics = test.delegate->electronics();
        electronics->dispatchTimer().suspend();
        electronics->serialDispatchQueue().sync([&electronics] {
            electronics->serialPort()->closeSerialPort();
            electronics->setSerialPort(nullptr);
        });
    }
    // The product type is written to the settings before launch, so launch comes up without a
    // robot.
    static void noRobot(MenuStates& test) { test.settings->setString("Ovra Dropwright", "productType"); }
    // The relay is unplugged, and its disconnection is then reported through the delegate's own
    // error handler, the way a failing relay link is reported.
    static void dropRelayWindow(MenuStates& test) {
        test.relayBox->unplug();
        test.delegate->errorHandler()(
            std::make_exception_ptr(RelayError(RelayErrorKind::electronicsDisconnected)));
    }
};

TEST_P(MenuStates, EnableTheItemsWhoseHardwareIsThere) {
    const auto& state = *GetParam();
    // The settings are replaced before the before hook runs, so a value the hook writes is the one
    // launch reads.
    settings = std::make_shared<UserDefaults>(UserDefaults::CustomDictionary{});
    if (state.before) {
        state.before(*this);
    }
    launch();
    // The relay-controls and humidity windows come late in the launch. Waiting for both means that
    // after acts on a finished launch and does not race it.
    ASSERT_TRUE(pumpUntil([this] { return delegate->windows().exists(OperatorWindow::relayControls); }));
    ASSERT_TRUE(pumpUntil([this] { return delegate->windows().exists(OperatorWindow::humidity); }));
    if (state.after) {
        state.after(*this);
    }
    EXPECT_EQ(enabledWindowItems(), state.enabled);
    // Contact information and Quit stay enabled in every state.
    EXPECT_TRUE(action("showContactInfo:")->isEnabled());
    EXPECT_TRUE(action("terminate:")->isEnabled());
}

namespace {

const MenuStateCase allConnected{"AllConnected", nullptr, nullptr, everyWindowItem};
// Without a robot, five items go: rotational calibration, solution wells, surface cant, topography
// and performance testing.
const MenuStateCase noRobot{"NoRobot", &MenuStates::noRobot, nullptr,
                            without(everyWindowItem, {"showRotationalCalibration:", "showSolutionWells:",
                                                      "showSurfaceCantCalibration:", "showTopographyMap:",
                                                      "showPerformanceTesting:"})};
// Without electronics, the three dispenser items, surface cant and the topography map go. Surface
// cant and topography are also in the no-robot list, so each of them needs both devices.
const MenuStateCase noElectronics{
    "NoElectronics", nullptr, &MenuStates::loseElectronics,
    without(everyWindowItem,
            {"showDispenserCalibration:", "showDispenserDiagnostics:", "showDispenserControls:",
             "showSurfaceCantCalibration:", "showTopographyMap:"})};
const MenuStateCase relayDropped{"RelayWindowDropped", nullptr, &MenuStates::dropRelayWindow,
                                 without(everyWindowItem, {"showRelayControls:"})};

} // namespace

// Each case's name becomes the test's suffix, as in
// States/MenuStates.EnableTheItemsWhoseHardwareIsThere/NoRobot.
INSTANTIATE_TEST_SUITE_P(States, MenuStates,
                         ::testing::Values(&allConnected, &noRobot, &noElectronics, &relayDropped),
                         [](const auto& testCase) { return std::string(testCase.param->name); });

TEST_F(MenuTests, AWindowNotBuiltHasItsItemDisabled) {
    // This replaces the beforeLaunch set in SetUp, so nothing is registered and no observer
    // revalidates the menu.
    beforeLaunch = [this](AppDelegate& made) {
        window = std::make_unique<MainWindow>(true);
        menu = std::make_unique<MainMenu>(*window, made);
    };
    launch();
    EXPECT_TRUE(enabledWindowItems().empty());
    EXPECT_FALSE(action("openDocument:")->isEnabled()) << "no document controller";
    EXPECT_TRUE(
        logged("DispenserCalibrationController is not built yet; skipped: load the previous calibration"));
}

TEST_F(MenuTests, ADisabledItemsShortcutDoesNothingAndWindowsMadeOnFirstUseAreMadeOnce) {
    settings = std::make_shared<UserDefaults>(UserDefaults::CustomDictionary{});
    settings->setString("Ovra Dropwright", "productType");
    launch();
    // The main window is activated so that Ctrl+comma reaches it; with the item disabled, the
    // shortcut must not make Preferences.
    activateMainWindow();
    QTest::keyClick(window.get(), Qt::Key_Comma, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_FALSE(action("showPreferences:")->isEnabled());
    EXPECT_EQ(standIns.made.count(OperatorWindow::preferences), 0u) << "no robot: preferences stay unmade";

    // The dispenser controls need the electronics alone.
    action("showDispenserControls:")->trigger();
    action("showDispenserControls:")->trigger();
    EXPECT_EQ(standIns.made[OperatorWindow::dispenserControls], 1);
    EXPECT_TRUE(standIns.widgets.at(OperatorWindow::dispenserControls)->isVisible());
    // Each of these windows is made exactly once, whether by the launch or by the menu.
    for (const auto launchWindow : {OperatorWindow::camera, OperatorWindow::dispenserCalibration,
                                    OperatorWindow::topographyMap, OperatorWindow::rotationalCalibration}) {
        EXPECT_EQ(standIns.made[launchWindow], 1) << windowControllerName(launchWindow);
    }
    EXPECT_TRUE(standIns.widgets.at(OperatorWindow::camera)->isVisible()) << "shown at launch";
}

TEST_F(MenuTests, PreferencesByShortcutWithARobotAndThePerformanceTestConfirmedEachTime) {
    launch();
    // This checks that the fixture's default settings give a robot, without which Preferences
    // stays disabled.
    ASSERT_TRUE(action("showPreferences:")->isEnabled()) << "the positioner connected";
    activateMainWindow();
    QTest::keyClick(window.get(), Qt::Key_Comma, Qt::ControlModifier);
    // Two presses of the shortcut must show a single Preferences window.
    QTest::keyClick(window.get(), Qt::Key_Comma, Qt::ControlModifier);
    EXPECT_EQ(standIns.made[OperatorWindow::preferences], 1);
    EXPECT_TRUE(standIns.widgets.at(OperatorWindow::preferences)->isVisible());

    alerts->setResponder([](const ErrorAlertContent&) { return AlertResponse::alternateButton; });
    for (int time = 0; time < 2; ++time) {
        action("showPerformanceTesting:")->trigger();
        EXPECT_FALSE(standIns.widgets.at(OperatorWindow::performanceTesting)->isVisible())
            << "Cancel closes it";
    }
    EXPECT_EQ(standIns.made[OperatorWindow::performanceTesting], 1);
    const auto shown = alerts->shownAlerts();
    EXPECT_EQ(std::count_if(shown.begin(), shown.end(),
                            [](const auto& alert) { return alert.messageText == "Beginning system test."; }),
              2);
}

TEST_F(MenuTests, TheFileMenuAnswersTheDesktopsStandardKeys) {
    int opened = 0;
    launch();
    // The openDocument hook is set after launch, so revalidate() must run before its item is
    // enabled and Ctrl+O can reach it.
    delegate->windows().updateHooks(
        [&opened](ShellWindowHooks& hooks) { hooks.openDocument = [&opened] { ++opened; }; });
    menu->revalidate();
    activateMainWindow();
    QTest::keyClick(window.get(), Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(opened, 1) << "Ctrl+O opens";
    // Close and Quit are checked through their shortcut lists rather than pressed, since Quit
    // would end the program under test.
    EXPECT_TRUE(action("performClose:")->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_W)));
    EXPECT_TRUE(action("terminate:")->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_Q)));
}

TEST_F(MenuTests, SupportInformationIsAnInformationalNotice) {
    launch();
    action("showContactInfo:")->trigger();
    const auto shown = alerts->shownAlerts();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].messageText, "Support Information");
    EXPECT_EQ(shown[0].style, AlertStyle::informational);
    EXPECT_EQ(shown[0].defaultButtonTitle, "OK");
    EXPECT_FALSE(shown[0].alternateButtonTitle);
    EXPECT_NE(shown[0].informativeText.find("Dotfield "), std::string::npos) << "the version";
    // The README where the install put it beside this program, found from
    // the program's place; a program run from its build tree has none there.
    const auto program = Dotfield::runningProgram();
    // The expected text depends on the run: the installed README's path when one is found beside
    // the running program, or the text that points to the README in the sources.
    const auto readme = program ? Dotfield::installedReadme(*program) : std::nullopt;
    EXPECT_NE(shown[0].informativeText.find(readme ? ", installed as " + readme->string()
                                                   : std::string("README (README.md with its sources)")),
              std::string::npos)
        << shown[0].informativeText;
}

TEST_F(MenuTests, ClosingTheMainWindowClosesTheOthersInOrder) {
    launch();
    // The main window's closing operation is what calls closeOperatorWindows, so closing the
    // window drives the order recorded in standIns.closed.
    window->setWindowClosingOperation([this] { delegate->closeOperatorWindows(); });
    // Preferences is not made at launch here, so it is triggered first to be among the windows
    // that close.
    action("showPreferences:")->trigger();
    window->show();
    window->close();
    const std::vector<OperatorWindow> expected{OperatorWindow::dispenserCalibration,
                                               OperatorWindow::dispenserDiagnostics,
                                               OperatorWindow::camera,
                                               OperatorWindow::solutionWells,
                                               OperatorWindow::surfaceCantCalibration,
                                               OperatorWindow::topographyMap,
                                               OperatorWindow::rotationalCalibration,
                                               OperatorWindow::preferences,
                                               OperatorWindow::humidity,
                                               OperatorWindow::relayControls};
    EXPECT_EQ(standIns.closed, expected);
}

// The camera window opens by itself at launch; once closed, the Windows menu
// brings it back.
TEST_F(MenuTests, TheCameraWindowClosedComesBackFromTheWindowsMenu) {
    launch();
    QWidget& camera = *standIns.widgets.at(OperatorWindow::camera);
    ASSERT_TRUE(camera.isVisible());
    camera.close();
    ASSERT_TRUE(action("showCamera:")->isEnabled());
    action("showCamera:")->trigger();
    EXPECT_TRUE(camera.isVisible());
    EXPECT_EQ(standIns.made[OperatorWindow::camera], 1) << "the same window";
}

TEST_F(MenuTests, TheOpenWindowsMenuShowsDisabledItemsGreyed) {
    settings = std::make_shared<UserDefaults>(UserDefaults::CustomDictionary{});
    // Without a robot, dispenser calibration stays enabled while rotational calibration is
    // disabled, which gives one item of each kind to compare.
    settings->setString("Ovra Dropwright", "productType");
    launch();
    auto* windows = window->menuBar()->findChild<QMenu*>("windowsMenu");
    windows->popup(QPoint(0, 0));
    QApplication::processEvents();
    const QImage image = windows->grab().toImage();
    std::filesystem::create_directories(DOTFIELD_SCREENSHOT_DIR);
    EXPECT_TRUE(image.save(QString(DOTFIELD_SCREENSHOT_DIR) + "/windows-menu-without-robot.png"));
    // An enabled and a disabled item look different.
    const auto darkest = [&image](const QRect& area) {
        int ink = 255;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                ink = std::min(ink, qGray(image.pixel(x, y)));
            }
        }
        return ink;
    };
    const int enabledInk = darkest(windows->actionGeometry(action("showDispenserCalibration:")));
    const int disabledInk = darkest(windows->actionGeometry(action("showRotationalCalibration:")));
    // The enabled ink must be darker by more than 40 levels. For example, an enabled 0 against a
    // disabled 120 passes, while an enabled 90 against a disabled 120 fails.
    EXPECT_LT(enabledInk + 40, disabledInk) << "the disabled item is drawn greyed";
    // The popup is hidden again so it does not stay open after the test.
    windows->hide();
}
