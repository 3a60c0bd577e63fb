// The pattern documents plugged into the shell on the simulated instrument:
// what the launch wires into the document controller, files opened by path
// (the command line) and from Open Recent, the curing mode of the relay
// controls taken over, the prints told to stop at shutdown, quitting while
// the robot moves or a print runs, and closing a printing or paused
// document. The documents are tabs of the main window, as in the program.

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

#include <gtest/gtest.h>

#include "Dotfield/Application/UI/Shell/MainMenu.hpp"
#include "Dotfield/Application/UI/Shell/DocumentTabs.hpp"
#include "Dotfield/Application/UI/Shell/MainWindow.hpp"
#include "Dotfield/Application/UI/Shell/ShellWindowPresenter.hpp"
#include "Dotfield/Application/UI/Shell/OperatorWindowRegistration.hpp"
#include "Dotfield/Instrument/Settings/UserDefaults.hpp"
#include "Dotfield/Printing/UI/PatternDocumentWindow.hpp"
#include "Dotfield/Robotics/Robot.hpp"
#include "simulators/instrument/World/InstrumentWorld.hpp"
#include "Dotfield/tests/Application/ShellFixture.hpp"
#include "Dotfield/tests/Printing/UI/IIbInstrumentFixture.hpp"
#include "Dotfield/tests/Printing/UI/PrintControlFixture.hpp"

namespace Dotfield {
void registerPatternDocumentController(OperatorWindowRegistration& registration);
void registerRelayControlsWindow(OperatorWindowRegistration& registration);
} // namespace Dotfield

namespace PrintControlTests {
namespace {

using Dotfield::PatternDocumentWindow;

class DocumentsInTheShell : public ShellFixture {
  protected:
    void SetUp() override {
        ShellFixture::SetUp();
        folder = testFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
        settings = std::make_shared<Dotfield::UserDefaults>(Dotfield::UserDefaults::CustomDictionary{});
        // After each solution, 3 s, offset (1000, 0, 500).
        settings->setInteger(2, "selectedUVCuringType");
        settings->setDouble(3.0, "curingDuration");
        settings->setDouble(1000.0, "offsetForX");
        settings->setDouble(500.0, "offsetForZ");
        beforeLaunch = [this](Dotfield::AppDelegate& made) {
            window = std::make_unique<Dotfield::MainWindow>(true);
            previousPresenter = Dotfield::installWindowPresenter(std::make_shared<Dotfield::ShellWindowPresenter>(*window));
            menu = std::make_unique<Dotfield::MainMenu>(*window, made);
            Dotfield::OperatorWindowRegistration registration{made.windows(), *window, menu->openRecentMenu()};
            Dotfield::registerPatternDocumentController(registration);
            Dotfield::registerRelayControlsWindow(registration);
        };
    }
    void TearDown() override {
        if (delegate) {
            delegate->windows().clear();
        }
        QApplication::processEvents();
        ShellFixture::TearDown();
        Dotfield::installWindowPresenter(previousPresenter);
        menu.reset();
        window.reset();
    }

    std::filesystem::path write(const std::string& name, const std::string& text) const {
        const auto file = folder / name;
        std::ofstream(file, std::ios::binary) << text;
        return file;
    }
    std::vector<PatternDocumentWindow*> documentWindows() const {
        std::vector<PatternDocumentWindow*> found;
        for (auto* documentWindow : window ? window->findChildren<PatternDocumentWindow*>()
                                           : QList<PatternDocumentWindow*>()) {
            if (!documentWindow->isHidden()) {
                found.push_back(documentWindow);
            }
        }
        return found;
    }

    std::shared_ptr<Dotfield::WindowPresenter> previousPresenter;
    std::filesystem::path folder;
    std::unique_ptr<Dotfield::MainWindow> window;
    std::unique_ptr<Dotfield::MainMenu> menu;
};

TEST_F(DocumentsInTheShell, AFileOpensWithTheDelegatesDevicesAndTheRelayControlsCuring) {
    launch();
    ASSERT_TRUE(pumpUntil([this] { return delegate->windows().exists(Dotfield::OperatorWindow::relayControls); }));
    menu->revalidate();
    EXPECT_TRUE(window->menuBar()->findChild<QAction*>("openDocument:")->isEnabled());

    const auto hooks = delegate->windows().hooks();
    ASSERT_TRUE(hooks.openDocumentFile);
    hooks.openDocumentFile(write("one.pattern", patternXML(pointXML("A", 0, 0, 1))));
    ASSERT_EQ(documentWindows().size(), 1u);
    auto& document = documentWindows().front()->document();
    EXPECT_EQ(document.robot(), delegate->robot());
    EXPECT_EQ(document.electronics(), delegate->electronics());
    EXPECT_TRUE(document.errorHandler);
    EXPECT_TRUE(document.recalibrationOperation);
    const auto curing = document.uvCuringMode();
    ASSERT_TRUE(curing.has_value());
    EXPECT_EQ(curing->kind, Dotfield::UVCuringPatternMode::Kind::afterEachSolution);
    EXPECT_EQ(curing->relay, delegate->relay());
    EXPECT_EQ(curing->offset, (VeltranePatterns::Coordinate{1000.0, 0.0, 500.0}));
    EXPECT_EQ(curing->duration, 3.0);

    // Open Recent lists it; choosing it brings the same window forward.
    QMenu& recent = menu->openRecentMenu();
    emit recent.aboutToShow();
    QAction* entry = nullptr;
    for (auto* action : recent.actions()) {
        if (action->text() == "one.pattern") {
            entry = action;
        }
    }
    ASSERT_NE(entry, nullptr);
    entry->trigger();
    EXPECT_EQ(documentWindows().size(), 1u);

    // Shutdown tells every print to stop.
    hooks.cancelEveryPrint();
    EXPECT_TRUE(document.printingCancelled());
}

TEST_F(DocumentsInTheShell, AFileThatDoesNotOpenIsReportedAndOpensNoWindow) {
    launch();
    const auto hooks = delegate->windows().hooks();
    ASSERT_TRUE(hooks.openDocumentFile);
    hooks.openDocumentFile(folder / "missing.pattern");
    EXPECT_TRUE(documentWindows().empty());
    const auto shown = alerts->shownAlerts();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back().messageText, "The document \u201Cmissing.pattern\u201D could not be opened.");
}

// Holds the robot's queue, as a move under way does, until released.
class RobotHeld {
  public:
    explicit RobotHeld(Dotfield::Robot& robot) {
        robot.runOnRoboticsQueue([this] {
            std::unique_lock lock(mutex_);
            released_.wait(lock, [this] { return !held_; });
        });
    }
    ~RobotHeld() { release(); }
    RobotHeld(const RobotHeld&) = delete;
    RobotHeld& operator=(const RobotHeld&) = delete;
    void release() {
        {
            const std::lock_guard lock(mutex_);
            held_ = false;
        }
        released_.notify_all();
    }

  private:
    std::mutex mutex_;
    std::condition_variable released_;
    bool held_ = true;
};

TEST_F(DocumentsInTheShell, QuittingWhileTheRobotMovesOrAPrintRunsOrIsPausedAsksFirstAndLogsWhatItStops) {
    enum class Work { none, paused, motion, print };
    using Dotfield::AlertResponse;
    const char* const stoppedWork =
        "the motion is stopped, the dispenser switched off and the UV relay opened";
    // In this order: the paused print first, while the robot is free to pause
    // it; then the robot is held, as a move under way holds it. The harness's
    // main window has no closing operation, so an agreed quit only hides it.
    const struct {
        const char* what;
        Work work;
        AlertResponse answer;
        const char* question; // none: quits without asking
        bool quits;
        std::string logged; // when the operator agrees
    } cases[] = {
        {"idle: closes at once", Work::none, AlertResponse::alternateButton, nullptr, true, {}},
        {"paused, Cancel: keeps running", Work::paused, AlertResponse::alternateButton,
         "Quit while a print is paused?", false, {}},
        {"paused, Quit: quits", Work::paused, AlertResponse::defaultButton, "Quit while a print is paused?", true,
         "Quit while a print is paused: the paused print is ended"},
        {"moving, Cancel: keeps running", Work::motion, AlertResponse::alternateButton,
         "Quit while the robot is moving?", false, {}},
        {"printing, Cancel: keeps running", Work::print, AlertResponse::alternateButton,
         "Quit while a print is running?", false, {}},
        {"printing, Quit: quits", Work::print, AlertResponse::defaultButton, "Quit while a print is running?",
         true, std::string("Quit while a print is running: ") + stoppedWork},
    };
    launch();
    // The launch's own work on the robot (its connection) ends before the
    // idle case: a loaded machine can still be at it here.
    ASSERT_TRUE(pumpUntil([this] { return !delegate->robot()->operationsUnderWay(); }));
    QAction* quit = window->findChild<QAction*>("terminate:");
    ASSERT_NE(quit, nullptr);
    const auto hooks = delegate->windows().hooks();
    const auto world = instrument->world();
    std::optional<RobotHeld> held;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        window->show();
        if (c.work == Work::paused && !hooks.anyDocumentPaused()) {
            // Ten droplets of 4 s: the print is still under way when paused.
            std::string items;
            for (int i = 0; i < 10; ++i) {
                items += pointXML("A", 1000.0 * i, 0.0, 4000.0);
            }
            hooks.openDocumentFile(write("paused.pattern", patternXML(items)));
            ASSERT_EQ(documentWindows().size(), 1u);
            auto& document = documentWindows().front()->document();
            auto* pause = documentWindows().front()->findChild<QPushButton*>("pauseButton");
            ASSERT_NE(pause, nullptr);
            const std::size_t drivesBefore = world->dispenserDrives().size();
            pause->click();
            ASSERT_TRUE(pumpUntil([&] { return world->dispenserDrives().size() > drivesBefore; }));
            pause->click();
            ASSERT_TRUE(pumpUntil([&] { return document.canResumeFromHere(); }));
            ASSERT_TRUE(pumpUntil([this] { return !delegate->robot()->operationsUnderWay(); }));
        }
        if ((c.work == Work::motion || c.work == Work::print) && !held) {
            held.emplace(*delegate->robot());
        }
        if (c.work == Work::print && !hooks.anyDocumentPrinting()) {
            hooks.openDocumentFile(write("printing.pattern", patternXML(pointXML("A", 0, 0, 1))));
            auto* printing = documentWindows().back();
            auto* print = printing->findChild<QPushButton*>("pauseButton");
            ASSERT_NE(print, nullptr);
            print->setEnabled(true);
            print->click();
            ASSERT_TRUE(printing->document().currentlyPrinting());
        }
        alerts->setResponder([&c](const Dotfield::ErrorAlertContent&) { return c.answer; });
        const std::size_t alertsBefore = alerts->shownAlerts().size();

        // Quit (Ctrl+Q, the File menu) asks the same question as closing the
        // main window; both keep the program running on Cancel.
        if (!c.quits) {
            quit->trigger();
            EXPECT_EQ(alerts->shownAlerts().size(), alertsBefore + (c.question ? 1 : 0));
        }
        const std::size_t asked = alerts->shownAlerts().size();
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(window->close(), c.quits);
        const std::string log = ::testing::internal::GetCapturedStderr();

        const auto shown = alerts->shownAlerts();
        if (c.question == nullptr) {
            EXPECT_EQ(shown.size(), asked);
        } else {
            ASSERT_EQ(shown.size(), asked + 1);
            EXPECT_EQ(shown.back().messageText, c.question);
            EXPECT_EQ(shown.back().defaultButtonTitle, "Quit");
            EXPECT_EQ(shown.back().alternateButtonTitle, "Cancel") << "Enter's answer keeps the program running";
        }
        EXPECT_EQ(window->isVisible(), !c.quits);
        // The always-on log says what quitting stopped, and only when agreed.
        EXPECT_EQ(log.find("Quit while") != std::string::npos, !c.logged.empty()) << log;
        if (!c.logged.empty()) {
            EXPECT_NE(log.find(c.logged), std::string::npos) << log;
        }
    }
    delegate->windows().hooks().cancelEveryPrint();
    held->release();
    EXPECT_TRUE(pumpUntil([this] { return !delegate->robot()->operationsUnderWay(); }));
}


// A quit the operator agreed to that then did not happen (here no event loop
// ends; on the desktop a window that refused to close) leaves the next quit
// to ask again, whichever way it comes.
TEST_F(DocumentsInTheShell, AnAgreedQuitThatDidNotHappenLeavesTheNextOneToAsk) {
    launch();
    RobotHeld held(*delegate->robot());
    QAction* quit = window->findChild<QAction*>("terminate:");
    ASSERT_NE(quit, nullptr);
    window->show();
    const auto questions = [this] {
        std::size_t asked = 0;
        for (const auto& alert : alerts->shownAlerts()) {
            asked += alert.messageText == "Quit while the robot is moving?" ? 1 : 0;
        }
        return asked;
    };
    alerts->setResponder([](const Dotfield::ErrorAlertContent&) { return Dotfield::AlertResponse::defaultButton; });
    quit->trigger();
    ASSERT_EQ(questions(), 1u);
    EXPECT_FALSE(delegate->terminationAgreed());
    quit->trigger();
    EXPECT_EQ(questions(), 2u);
    alerts->setResponder([](const Dotfield::ErrorAlertContent&) { return Dotfield::AlertResponse::alternateButton; });
    EXPECT_FALSE(window->close());
    EXPECT_EQ(questions(), 3u);
    EXPECT_TRUE(window->isVisible());
    held.release();
    EXPECT_TRUE(pumpUntil([this] { return !delegate->robot()->operationsUnderWay(); }));
}

// Closing a document while its print runs or is paused, by Ctrl+W, by its
// tab's close button or by File > Close Window, asks first: Cancel (and
// Enter) keeps the print; Close cancels a running print as its Cancel button
// does (it stops after the current droplet and returns to its start, the
// dispenser off and the UV relay open), or ends a paused one, and says so in
// the log.
TEST_F(DocumentsInTheShell, ClosingARunningOrPausedPrintsDocumentAsksFirstAndStopsThePrintWhenAgreed) {
    // Curing while printing, so the UV relay works during the print.
    settings->setInteger(1, "selectedUVCuringType");
    settings->setDouble(0.5, "curingDuration");
    launch();
    ASSERT_TRUE(pumpUntil([this] { return delegate->windows().exists(Dotfield::OperatorWindow::relayControls); }));
    ASSERT_TRUE(pumpUntil([this] { return !delegate->robot()->operationsUnderWay(); }));
    QAction* closeWindow = window->findChild<QAction*>("performClose:");
    ASSERT_NE(closeWindow, nullptr);
    auto& tabs = window->documents();
    // Forty droplets of 4 s, 1 mm apart: a print the test never lets end by itself.
    std::string items;
    for (int i = 0; i < 40; ++i) {
        items += pointXML("A", 1000.0 * i, 0.0, 4000.0);
    }
    const auto file = write("forty.pattern", patternXML(items));
    const auto world = instrument->world();

    const struct {
        const char* way;
        std::function<void(PatternDocumentWindow&)> close;
    } ways[] = {
        {"Ctrl+W", [](PatternDocumentWindow& w) { QTest::keyClick(&w, Qt::Key_W, Qt::ControlModifier); }},
        {"its tab's close button",
         [&tabs](PatternDocumentWindow&) {
             auto* button = qobject_cast<QAbstractButton*>(
                 tabs.tabBar()->tabButton(tabs.currentIndex(), QTabBar::RightSide));
             ASSERT_NE(button, nullptr);
             button->click();
         }},
        {"File > Close Window", [closeWindow](PatternDocumentWindow&) { closeWindow->trigger(); }},
    };
    const struct {
        bool paused;
        const char* question;
        const char* logged;
    } states[] = {
        {false, "Close while a print is running?",
         "Close while a print is running: the print is cancelled: it stops after the current item, with the "
         "dispenser switched off and the UV relay opened"},
        {true, "Close while a print is paused?", "Close while a print is paused: the paused print is ended"},
    };
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    for (const auto& state : states) {
        for (const auto& way : ways) {
            SCOPED_TRACE(std::string(way.way) + (state.paused ? ", paused" : ", running"));
            delegate->windows().hooks().openDocumentFile(file);
            ASSERT_EQ(documentWindows().size(), 1u);
            PatternDocumentWindow* documentWindow = documentWindows().front();
            auto& document = documentWindow->document();
            const auto start = delegate->robot()->currentCoordinate();
            const std::size_t drivesBefore = world->dispenserDrives().size();
            auto* pause = documentWindow->findChild<QPushButton*>("pauseButton");
            pause->click();
            ASSERT_TRUE(pumpUntil([&] { return world->dispenserDrives().size() > drivesBefore; }));
            if (state.paused) {
                pause->click();
                ASSERT_TRUE(pumpUntil([&] { return document.canResumeFromHere(); }));
            }

            // Cancel: the print goes on (or stays paused), nothing logged.
            alerts->setResponder(
                [](const Dotfield::ErrorAlertContent&) { return Dotfield::AlertResponse::alternateButton; });
            std::size_t asked = alerts->shownAlerts().size();
            ::testing::internal::CaptureStderr();
            way.close(*documentWindow);
            std::string log = ::testing::internal::GetCapturedStderr();
            auto shown = alerts->shownAlerts();
            ASSERT_EQ(shown.size(), asked + 1);
            EXPECT_EQ(shown.back().messageText, state.question);
            EXPECT_EQ(shown.back().defaultButtonTitle, "Close");
            EXPECT_EQ(shown.back().alternateButtonTitle, "Cancel");
            EXPECT_EQ(documentWindows().size(), 1u);
            EXPECT_EQ(document.currentlyPrinting(), !state.paused);
            EXPECT_EQ(document.canResumeFromHere(), state.paused);
            EXPECT_FALSE(document.printingCancelled());
            EXPECT_EQ(log.find("Close while"), std::string::npos) << log;
            if (!state.paused) {
                const std::size_t drivesAtCancel = world->dispenserDrives().size();
                EXPECT_TRUE(pumpUntil([&] { return world->dispenserDrives().size() > drivesAtCancel; }))
                    << "the print goes on after Cancel";
            }

            // Close: the print is stopped and the log says so.
            alerts->setResponder(
                [](const Dotfield::ErrorAlertContent&) { return Dotfield::AlertResponse::defaultButton; });
            asked = alerts->shownAlerts().size();
            ::testing::internal::CaptureStderr();
            way.close(*documentWindow);
            log = ::testing::internal::GetCapturedStderr();
            EXPECT_EQ(alerts->shownAlerts().size(), asked + 1);
            EXPECT_NE(log.find(state.logged), std::string::npos) << log;
            EXPECT_TRUE(document.printingCancelled());
            ASSERT_TRUE(pumpUntil([&] { return documentWindows().empty() && !document.currentlyPrinting(); }));
            EXPECT_TRUE(pumpUntil([&] { return tabs.count() == 0; })) << "its tab goes with it";
            ASSERT_TRUE(pumpUntil([this] { return !delegate->robot()->operationsUnderWay(); }));
            const auto drives = world->dispenserDrives();
            EXPECT_LT(drives.size() - drivesBefore, 40u) << "stopped before its end";
            for (const auto& drive : drives) {
                EXPECT_TRUE(drive.finished) << "the dispenser is off";
            }
            for (const auto& exposure : world->uvExposures()) {
                EXPECT_TRUE(exposure.finished) << "the UV relay is open";
            }
            if (!state.paused) {
                const auto back = delegate->robot()->currentCoordinate();
                EXPECT_NEAR(back.x, start.x, 1.0);
                EXPECT_NEAR(back.y, start.y, 1.0);
            }
        }
    }
}

// Closing the main window while a document prints ends the program as Quit
// does: asked once, the document closes with it (its print cancelled), so no
// print runs on without the main window's Abort.
TEST_F(DocumentsInTheShell, ClosingTheMainWindowWhileADocumentPrintsClosesTheDocumentAfterOneQuestion) {
    launch();
    // As the program wires it.
    window->setWindowClosingOperation([this] { delegate->closeOperatorWindows(); });
    RobotHeld held(*delegate->robot());
    window->show();
    delegate->windows().hooks().openDocumentFile(write("printing.pattern", patternXML(pointXML("A", 0, 0, 1))));
    ASSERT_EQ(documentWindows().size(), 1u);
    auto& document = documentWindows().front()->document();
    // Pressed as the operator does once the robot is free; held, the run waits.
    auto* print = documentWindows().front()->findChild<QPushButton*>("pauseButton");
    print->setEnabled(true);
    print->click();
    ASSERT_TRUE(document.currentlyPrinting());
    alerts->setResponder([](const Dotfield::ErrorAlertContent&) { return Dotfield::AlertResponse::defaultButton; });
    const std::size_t asked = alerts->shownAlerts().size();
    EXPECT_TRUE(window->close());
    const auto shown = alerts->shownAlerts();
    ASSERT_EQ(shown.size(), asked + 1);
    EXPECT_EQ(shown.back().messageText, "Quit while a print is running?");
    EXPECT_TRUE(documentWindows().empty());
    EXPECT_TRUE(document.printingCancelled());
    EXPECT_FALSE(delegate->terminationAgreed()) << "the agreement ends with the close it answered";
    held.release();
    EXPECT_TRUE(pumpUntil([&] { return !document.currentlyPrinting(); }));
}

} // namespace
} // namespace PrintControlTests
