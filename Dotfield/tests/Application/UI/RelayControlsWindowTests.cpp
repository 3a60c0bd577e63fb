// The relay controls window through its widgets on the simulated relay box.

#include <atomic>
#include <cmath>
#include <future>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include "Dotfield/Application/Humidity/HumidityPollingLoop.hpp"
#include "Dotfield/Application/UI/RelayControlsWindowController.hpp"
#include "Dotfield/Instrument/Errors/RelayError.hpp"
#include "Dotfield/Instrument/Humidity/HumiditySensor.hpp"
#include "Dotfield/Instrument/Relay/Relay.hpp"
#include "Dotfield/tests/Application/UI/DeviceWindowFixture.hpp"

using namespace Dotfield;
using RelayCommand = Simulators::SimulatedRelayBox::Command;

namespace {

class RelayControlsWindowTest : public Dotfield::testing::DeviceWindowFixture {
  protected:
    void SetUp() override {
        DeviceWindowFixture::SetUp();
        controller = std::make_unique<RelayControlsWindowController>(store);
        controller->relay()->setSerialPort(openPort(properties(SerialPortType::relay)));
        controller->setErrorHandler([this](std::exception_ptr) { ++errorHandlerCalls; });
        window = controller->window();
        window->show();
        button = window->findChild<QPushButton*>("relayButton");
        ASSERT_NE(button, nullptr);
    }

    // Resetting the controller before the fixture's own teardown makes the window and relay go
    // while the fixture's instrument and store still exist.
    void TearDown() override {
        // Let queued switches finish before the link closes.
        controller->relay()->serialDispatchQueue().sync([] {});
        controller.reset();
        DeviceWindowFixture::TearDown();
    }

    // Presses the button and waits until the relay's queue has run the switch
    // and the main thread has shown its outcome.
    void press() {
        QTest::mouseClick(button, Qt::LeftButton);
        controller->relay()->serialDispatchQueue().sync([] {});
        mainThread.pump().runPending();
    }

    // findChild returns null when no line edit has that object name, and callers dereference the
    // result directly, so a misspelt name crashes the test rather than failing it.
    QLineEdit* field(const char* name) const { return window->findChild<QLineEdit*>(name); }

    // Built fresh in each SetUp with the fixture's store, and its relay is wired to the simulated
    // relay box's serial port.
    std::unique_ptr<RelayControlsWindowController> controller;
    QWidget* window = nullptr;
    QPushButton* button = nullptr;
    // Atomic, so the error handler can bump it whichever thread reports the error; tests compare
    // it with the number of failed presses.
    std::atomic<int> errorHandlerCalls{0};
};

} // namespace

// The box starts open, so the first title offers to close. The first press sends close then query,
// and the title flips to offer opening.
TEST_F(RelayControlsWindowTest, TheButtonSwitchesToTheOppositeOfTheKnownStateAndNamesTheNextAction) {
    EXPECT_EQ(button->text(), "Manually close relay");
    press();
    EXPECT_TRUE(instrument->relayBox()->isClosed());
    EXPECT_EQ(button->text(), "Manually open relay");

    // A stuck contact: one error per press, the title stays.
    instrument->relayBox()->setStuck(true);
    press();
    press();
    EXPECT_EQ(errorHandlerCalls.load(), 2);
    EXPECT_EQ(button->text(), "Manually open relay");
    // Every switch is followed by a query that reads the state back, so three presses give six
    // commands in close, query, open, query, open, query order.
    EXPECT_EQ(instrument->relayBox()->commands(),
              (std::vector<RelayCommand>{RelayCommand::close, RelayCommand::query, RelayCommand::open,
                                         RelayCommand::query, RelayCommand::open, RelayCommand::query}));
    instrument->relayBox()->setStuck(false);

    // grabAndSave renders the shown window to an image. A black pixel shows the text was actually
    // drawn, not just a blank frame.
    const QImage image = grabAndSave(window, "relay-controls-window");
    EXPECT_FALSE(image.isNull());
    EXPECT_TRUE(containsColour(image, QColor(Qt::black))) << "the window's text is drawn";
}

// The humidity rule opens the relay that the button closed: the button then
// offers to close it again.
TEST_F(RelayControlsWindowTest, TheTitleFollowsTheHumidityRule) {
    // The first press closes the relay, so the loop below has something to open.
    press();
    ASSERT_EQ(button->text(), "Manually open relay");
    // The band of 40 to 45 together with the simulated sensor's reading is what makes the humidity
    // loop open the relay.
    store->setDouble(40.0, "minHumidity");
    store->setDouble(45.0, "maxHumidity");
    instrument->humiditySensor()->setReading(21.0, 50.0);
    auto loop = std::make_shared<HumidityPollingLoop>(HumiditySensor::connectToHumiditySensor(), *store,
                                                      HumidityPollingLoop::Handlers{});
    loop->setRelay(controller->relay());
    // The loop runs on its own thread while pumpUntil keeps serving main-thread events here.
    // stopReading and join come before the ASSERT, so a failed wait never leaves the thread
    // running past the test.
    std::thread thread([&loop] { loop->run(); });
    const bool opened = pumpUntil([&] { return !instrument->relayBox()->isClosed(); });
    loop->stopReading();
    thread.join();
    ASSERT_TRUE(opened);
    // The title changes through main-thread work the relay posts, so it needs its own pump after
    // the relay has opened.
    EXPECT_TRUE(pumpUntil([&] { return button->text() == "Manually close relay"; }));
}

TEST_F(RelayControlsWindowTest, FieldsStoreTheValueAndRefuseWhatIsOutOfRange) {
    // The default curing type is none, so no mode is offered yet.
    EXPECT_EQ(controller->uvCuringMode(), std::nullopt) << "curing type none";
    type(field("positionOffsetForX"), "1000");
    // An accepted entry is stored as a double and the field reformats it with one decimal, so
    // "1000" shows as "1000.0".
    EXPECT_EQ(store->doubleForKey("offsetForX"), 1000.0);
    EXPECT_EQ(field("positionOffsetForX")->text(), "1000.0");

    struct Refused {
        const char* field;
        const char* key;
        const char* entry;
        const char* shown;
    };
    // Each refused entry leaves its key unset and puts back the value the field showed before: 0
    // and -5 for speeds, 3600.5 past the duration limit, infinity, and "1,5" with a comma. The
    // shown values match the defaults checked in the next test.
    for (const auto& [name, key, entry, shown] : {Refused{"xSpeed", "speedForX", "0", "1000.0"},
                                                  Refused{"zSpeed", "speedForZ", "-5", "10000.0"},
                                                  Refused{"duration", "curingDuration", "3600.5", "1000.0"},
                                                  Refused{"positionOffsetForY", "offsetForY", "inf", "0.0"},
                                                  Refused{"positionOffsetForZ", "offsetForZ", "1,5", "0.0"}}) {
        type(field(name), entry);
        EXPECT_EQ(field(name)->text(), shown) << name << " " << entry;
        EXPECT_EQ(store->doubleForKey(key), std::nullopt) << name << " " << entry;
    }

    type(field("positionOffsetForZ"), "500");
    type(field("duration"), "3");
    // Menu index 2 is stored as integer 2 and reads as the after-each-solution mode.
    window->findChild<QComboBox*>("curingOptions")->setCurrentIndex(2);
    EXPECT_EQ(store->integerForKey("selectedUVCuringType"), 2);
    // X comes from the first entry, Y keeps its default of 0, and Z comes from the entry just
    // made, giving (1000, 0, 500).
    EXPECT_EQ(controller->settings().offset(), (VeltranePatterns::Coordinate{1000.0, 0.0, 500.0}));
    EXPECT_EQ(controller->settings().value(UVCuringSettings::Field::curingDuration), 3.0);
    const auto mode = controller->uvCuringMode();
    ASSERT_TRUE(mode.has_value());
    EXPECT_EQ(mode->kind, UVCuringPatternMode::Kind::afterEachSolution);
    EXPECT_EQ(mode->relay, controller->relay());
    EXPECT_EQ(mode->offset, (VeltranePatterns::Coordinate{1000.0, 0.0, 500.0}));
    EXPECT_EQ(mode->duration, 3.0);

    // Every field's group names its unit.
    for (const auto& [name, unit] :
         {std::pair{"positionOffsetForX", "(µm)"}, std::pair{"ySpeed", "(µm/s)"}}) {
        // Each field sits directly inside a group box whose title carries the unit. A null cast
        // means the layout no longer nests it that way.
        const auto* group = qobject_cast<const QGroupBox*>(field(name)->parentWidget());
        ASSERT_NE(group, nullptr) << name;
        EXPECT_TRUE(group->title().endsWith(QString::fromUtf8(unit))) << group->title().toStdString();
    }
}

TEST(UVCuringSettings, DefaultsAndAStoredCuringTypeOutsideTheMenuReadsAsNone) {
    auto store = std::make_shared<UserDefaults>(UserDefaults::CustomDictionary{});
    // 7 lies outside the curing menu, so the raw value reads as 0 (none). The stored integer
    // itself is left as written.
    store->setInteger(7, "selectedUVCuringType");
    const UVCuringSettings settings(store);
    EXPECT_EQ(settings.curingTypeRawValue(), 0);
    EXPECT_EQ(settings.offset(), (VeltranePatterns::Coordinate{0.0, 0.0, 0.0}));
    EXPECT_EQ(settings.value(UVCuringSettings::Field::speedForX), 1000.0);
    EXPECT_EQ(settings.value(UVCuringSettings::Field::speedForY), 1000.0);
    EXPECT_EQ(settings.value(UVCuringSettings::Field::speedForZ), 10000.0);
    EXPECT_EQ(settings.value(UVCuringSettings::Field::curingDuration), 1000.0);
}

// A damaged settings file may hold any number; an infinite curing duration
// would keep the UV source on and the robot's queue asleep for good.
TEST(UVCuringSettings, AStoredValueItsFieldWouldRefuseReadsAsTheDefault) {
    using Field = UVCuringSettings::Field;
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // For each field, every refused stored value reads as the default, and the kept value reads
    // back unchanged. Durations up to 3600 pass while 3600.5 is refused; offsets take any finite
    // value, even -1e300.
    const struct {
        Field field;
        std::vector<double> refused;
        double kept;
        double defaultValue;
    } cases[]{
        {Field::offsetForX, {inf, -inf, nan}, -1e300, 0.0},
        {Field::offsetForZ, {inf, -inf, nan}, 250.0, 0.0},
        {Field::speedForY, {inf, -inf, nan, 0.0, -5.0}, 1e300, 1000.0},
        {Field::speedForZ, {inf, -inf, nan, 0.0, -5.0}, 2.5, 10000.0},
        {Field::curingDuration, {inf, -inf, nan, -1.0, 3600.5, 1e300}, 3600.0, 1000.0},
    };
    for (const auto& entry : cases) {
        const char* key = UVCuringSettings::key(entry.field);
        for (const double stored : entry.refused) {
            SCOPED_TRACE(std::string(key) + " = " + std::to_string(stored));
            // Each case gets a fresh store, so one refused value cannot leak into the next.
            auto store = std::make_shared<UserDefaults>(UserDefaults::CustomDictionary{});
            store->setDouble(stored, key);
            EXPECT_EQ(UVCuringSettings(store).value(entry.field), entry.defaultValue);
            const auto kept = store->doubleForKey(key);
            ASSERT_TRUE(kept.has_value()) << "nothing is written back";
            // NaN never compares equal to itself, so a stored NaN is checked with isnan instead of
            // ==.
            EXPECT_TRUE(std::isnan(stored) ? std::isnan(*kept) : *kept == stored);
        }
        auto store = std::make_shared<UserDefaults>(UserDefaults::CustomDictionary{});
        store->setDouble(entry.kept, key);
        EXPECT_EQ(UVCuringSettings(store).value(entry.field), entry.kept) << key;
    }
}

// A print cures through the relay: while work runs on the robot the manual
// switch waits, and it comes back when the work has ended.
TEST_F(RelayControlsWindowTest, TheManualSwitchWaitsWhileWorkRunsOnTheRobot) {
    // The button is first waited on until it is enabled. That way its later disabling can only
    // come from the blocking work below.
    controller->followRobot(*robot);
    ASSERT_TRUE(pumpUntil([&] { return button->isEnabled(); }));
    std::promise<void> finish;
    // The shared_future can be copied into the queued lambda. The lambda holds the robot's queue
    // until set_value.
    std::shared_future<void> finished = finish.get_future().share();
    robot->runOnRoboticsQueue([finished] { finished.wait(); });
    ASSERT_TRUE(pumpUntil([&] { return !button->isEnabled(); }));
    // A press on the disabled button sends nothing to the box, so the command list stays empty.
    press();
    EXPECT_TRUE(instrument->relayBox()->commands().empty());
    EXPECT_TRUE(field("duration")->isEnabled()) << "the curing settings reach only later documents";
    grabAndSave(window, "relay-controls-window-robot-busy");

    // Releasing the queue ends the work. Once the button re-enables, a press switches the relay
    // again.
    finish.set_value();
    ASSERT_TRUE(pumpUntil([&] { return button->isEnabled(); }));
    press();
    EXPECT_TRUE(instrument->relayBox()->isClosed());
}
