/*
 * Runs the preferences window against a simulated instrument for gtest. The constructor builds the
 * instrument options for the model and binds the main queue to Qt. SetUp creates the instrument,
 * the robot and the window in that order and waits until the window reports the robot ready;
 * TearDown drains the robot's queue and then takes them down. Work posted to the main queue runs
 * only while Qt events are served, so each wait goes through waitUntil. ScriptedAuthorizer answers
 * authorization requests from a preset list, and errors given to the window's handler are kept
 * under a mutex.
 */
#include "Dotfield/tests/Application/UI/PreferencesWindowFixture.hpp"

#include <filesystem>

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "Dotfield/Instrument/Errors/RoboticsError.hpp"
#include "Dotfield/Platform/Qt/QtMainThreadBinding.hpp"
#include "Dotfield/Robotics/RobotConnection.hpp"
#include "Dotfield/tests/Support/Eventually.hpp"
#include "Dotfield/tests/Support/RobotModels.hpp"

// Fontconfig keeps a cache for the life of a process that draws text; the
// leak checker would report it when the process ends. It is not ours to free.
extern "C" const char* __lsan_default_suppressions();
// The leak sanitizer runtime calls this for its suppressions, one pattern per line.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

namespace Dotfield::testing {

void ScriptedAuthorizer::requestAuthorization(std::function<void(bool granted)> completion) {
    // The request count indexes the answers, and anything past the end is a refusal. With answers
    // {true}, the first request is granted and the second is refused.
    const bool granted =
        static_cast<std::size_t>(requests) < answers.size() && answers[static_cast<std::size_t>(requests)];
    ++requests;
    // The completion is posted to the main queue, so it never runs inside requestAuthorization
    // itself, only once Qt events are served.
    auto answer = [completion = std::move(completion), granted] {
        MainQueue::main().async([completion, granted] { completion(granted); });
    };
    if (holdAnswers) {
        held_.push_back(std::move(answer));
    } else {
        answer();
    }
}

// Runs the held answers in request order. Each one only posts its completion, so the window sees
// the result on a later event-loop pass.
void ScriptedAuthorizer::release() {
    for (const auto& answer : held_) {
        answer();
    }
    held_.clear();
}

PreferencesWindowFixture::PreferencesWindowFixture(std::string modelName)
    : model(std::move(modelName)),
      options(Testing::SimulatedInstrumentBuilder(model).worldRate(worldRate).withoutSurface().options()) {
    // The previous binding is kept so the destructor can restore it for whatever runs after this
    // test.
    previousBinding_ = MainQueue::main().bind(std::make_shared<QtMainThreadBinding>());
}

PreferencesWindowFixture::~PreferencesWindowFixture() {
    MainQueue::main().bind(previousBinding_);
}

void PreferencesWindowFixture::SetUp() {
    instrument = std::make_unique<Testing::TestInstrument>(options);
    world = instrument->world();
    robot = Testing::makeRobotModel(model, store);
    bus = instrument->positionerAs<Simulators::SimulatedSmartMotorBus>();
    // Only the IIa and IIb positioners are the SmartMotor bus; for the other models bus is null
    // and nothing is connected here.
    if (bus) {
        try {
            initializeConnectionToRobot(*robot, instrument->opener());
        } catch (const RoboticsError& error) {
            // A robot that still needs homing counts as connected; any other robotics error fails
            // SetUp.
            ASSERT_EQ(error.kind(), RoboticsError::Kind::needsToHome);
        }
        // Connecting sends commands too, so the transcript is cleared and tests see only what the
        // window sends.
        bus->clearTranscript();
    }
    window = std::make_unique<PreferencesWindowController>(authorizer);
    // The handler may be called off the main thread, hence the lock shared with errors().
    window->setErrorHandler([this](std::exception_ptr error) {
        std::lock_guard lock(errorsMutex_);
        errors_.push_back(std::move(error));
    });
    window->setRobot(robot);
    window->observeRobotReadiness();
    window->show();
    ASSERT_TRUE(waitUntil([this] { return window->robotReadyToMove(); }));
}

void PreferencesWindowFixture::TearDown() {
    // Each member is checked because SetUp may have stopped before creating it. The robot's queue
    // is drained before the window goes, and the serial port is closed before the instrument's
    // ports.
    if (robot) {
        waitForRobotQueue();
    }
    window.reset();
    if (robot) {
        robot->disconnectFromSerialPort();
    }
    if (instrument) {
        instrument->closePorts();
    }
    robot.reset();
    // Runs what teardown posted while the instrument still exists.
    QCoreApplication::processEvents();
    instrument.reset();
}

bool PreferencesWindowFixture::waitUntil(const std::function<bool()>& condition) {
    // Polls the condition, serving Qt events for 1 ms between checks.
    return Dotfield::Testing::eventually(condition, [] { QTest::qWait(1); });
}

void PreferencesWindowFixture::waitForRobotQueue() {
    bool drained = false;
    // Two hops: the robot queue runs this after everything queued earlier, and it then posts the
    // flag to the main queue behind what that earlier work posted.
    robot->serialDispatchQueue().async(
        [&drained] { MainQueue::main().async([&drained] { drained = true; }); });
    EXPECT_TRUE(waitUntil([&drained] { return drained; }));
    QCoreApplication::processEvents();
}

std::vector<std::exception_ptr> PreferencesWindowFixture::errors() const {
    std::lock_guard lock(errorsMutex_);
    return errors_;
}

QLineEdit& PreferencesWindowFixture::field(const char* name) const {
    // Searches every descendant of the window by object name.
    auto* found = window->findChild<QLineEdit*>(name);
    EXPECT_NE(found, nullptr) << name;
    return *found;
}

const QLabel* PreferencesWindowFixture::refusalReason(const char* name) const {
    const QWidget* pane = field(name).parentWidget();
    // The reason label is looked up only among the direct children of the field's own pane.
    return pane ? pane->findChild<QLabel*>("refusalReason", Qt::FindDirectChildrenOnly) : nullptr;
}

void PreferencesWindowFixture::type(const char* name, const QString& text) {
    QLineEdit& edited = field(name);
    edited.setFocus();
    // Selecting all and pressing Backspace empties the field even when it holds text. Return then
    // ends the editing, which is when the window takes the entry.
    edited.selectAll();
    QTest::keyClick(&edited, Qt::Key_Backspace);
    QTest::keyClicks(&edited, text);
    QTest::keyClick(&edited, Qt::Key_Return);
}

void PreferencesWindowFixture::unlock() {
    // Queues a grant so the request made by the unlock click succeeds.
    authorizer->answers.push_back(true);
    QTest::mouseClick(window->unlockButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([this] { return window->userAuthenticated(); }));
}

int PreferencesWindowFixture::saveScreenshot(const std::string& name, const QWidget& child) {
    std::filesystem::create_directories(DOTFIELD_SCREENSHOT_DIR);
    const std::string path = std::string(DOTFIELD_SCREENSHOT_DIR) + "/" + name + ".png";
    const QImage image = window->grab().toImage();
    EXPECT_TRUE(image.save(QString::fromStdString(path), "PNG")) << path;
    // The child's rectangle is mapped into window coordinates, because the grab is of the whole
    // window.
    const QRect area(child.mapTo(window.get(), QPoint(0, 0)), child.size());
    int dark = 0;
    // QRect's bottom and right are inclusive, hence <=. A 10×20 child scans 200 pixels.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            // A pixel whose gray level is below 100 counts as dark.
            dark += qGray(image.pixel(x, y)) < 100 ? 1 : 0;
        }
    }
    return dark;
}

} // namespace Dotfield::testing
