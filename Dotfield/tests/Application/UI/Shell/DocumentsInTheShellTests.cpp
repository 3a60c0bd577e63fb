// The pattern documents plugged into the shell on the simulated instrument:
// what the launch wires into the document controller, files opened by path
// (the command line) and from Open Recent, the curing mode of the relay
// controls taken over, the prints told to stop at shutdown, and quitting
// while the robot moves or a print runs.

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

#include <gtest/gtest.h>

#include "Dotfield/Application/UI/Shell/MainMenu.hpp"
#include "Dotfield/Application/UI/Shell/MainWindow.hpp"
#include "Dotfield/Application/UI/Shell/OperatorWindowRegistration.hpp"
#include "Dotfield/Instrument/Settings/UserDefaults.hpp"
#include "Dotfield/Printing/UI/PatternDocumentWindow.hpp"
#include "Dotfield/Robotics/Robot.hpp"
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
        for (auto* widget : QApplication::topLevelWidgets()) {
            if (auto* documentWindow = qobject_cast<PatternDocumentWindow*>(widget);
                documentWindow && documentWindow->isVisible()) {
                found.push_back(documentWindow);
            }
        }
        return found;
    }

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

TEST_F(DocumentsInTheShell, QuittingWhileTheRobotMovesOrAPrintRunsAsksFirstAndLogsWhatItStops) {
    enum class Work { none, motion, print };
    using Dotfield::AlertResponse;
    // In this order: once the operator has agreed to quit, the program ends.
    const struct {
        const char* what;
        Work work;
        AlertResponse answer;
        const char* question; // none: quits without asking
        bool quits;
    } cases[] = {
        {"idle: closes at once", Work::none, AlertResponse::alternateButton, nullptr, true},
        {"moving, Cancel: keeps running", Work::motion, AlertResponse::alternateButton,
         "Quit while the robot is moving?", false},
        {"printing, Cancel: keeps running", Work::print, AlertResponse::alternateButton,
         "Quit while a print is running?", false},
        {"printing, Quit: quits", Work::print, AlertResponse::defaultButton, "Quit while a print is running?",
         true},
    };
    launch();
    // The launch's own work on the robot (its connection) ends before the
    // idle case: a loaded machine can still be at it here.
    ASSERT_TRUE(pumpUntil([this] { return !delegate->robot()->operationsUnderWay(); }));
    QAction* quit = window->findChild<QAction*>("terminate:");
    ASSERT_NE(quit, nullptr);
    std::optional<RobotHeld> held;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        window->show();
        if (c.work != Work::none && !held) {
            held.emplace(*delegate->robot());
        }
        if (c.work == Work::print && documentWindows().empty()) {
            delegate->windows().hooks().openDocumentFile(
                write("printing.pattern", patternXML(pointXML("A", 0, 0, 1))));
            ASSERT_EQ(documentWindows().size(), 1u);
            auto* print = documentWindows().front()->findChild<QPushButton*>("pauseButton");
            ASSERT_NE(print, nullptr);
            print->setEnabled(true);
            print->click();
            ASSERT_TRUE(documentWindows().front()->document().currentlyPrinting());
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
            EXPECT_TRUE(shown.back().enterChoosesAlternate) << "Enter keeps the program running";
        }
        EXPECT_EQ(window->isVisible(), !c.quits);
        // The always-on log says what quitting stopped.
        EXPECT_EQ(
            log.find("Quit while a print is running: the motion is stopped, the dispenser switched off and "
                     "the UV relay opened") != std::string::npos,
            c.quits && c.question != nullptr)
            << log;
    }
    delegate->windows().hooks().cancelEveryPrint();
    held->release();
    EXPECT_TRUE(pumpUntil([this] { return !delegate->robot()->operationsUnderWay(); }));
}

} // namespace
} // namespace PrintControlTests
