// The dispenser controls window through its widgets on the simulated
// electronics: timed dispenses and sprays, cancelling, failures at the
// switch-off, the drive values and the advanced panel.

#include <climits>
#include <condition_variable>
#include <future>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include "Dotfield/Application/UI/DispenserControlsWindowController.hpp"
#include "Dotfield/Instrument/Electronics/Electronics.hpp"
#include "Dotfield/Instrument/Settings/UserDefaults.hpp"
#include "Dotfield/Platform/Qt/Widgets/NumberField.hpp"
#include "Dotfield/tests/Application/UI/DeviceWindowFixture.hpp"
#include "simulators/peers/ReplyFault.hpp"

using namespace Dotfield;
using Relay = Simulators::SimulatedElectronics::RelayPosition;

namespace {

// Each sleep moves a manual clock on; the sleep numbered `holdAt` waits
// until the test lets it go, so the test can act while a dispense waits.
class SteppedSleeper final : public Sleeper {
  public:
    // The clock is shared with the dispenser operation, so each sleep moves the operation's time
    // forward by exactly the duration it asked for, without waiting in real time.
    explicit SteppedSleeper(std::shared_ptr<ManualClock> clock) : clock_(std::move(clock)) {}

    void sleep(Clock::Duration duration) override {
        // One mutex and one condition variable cover the count, the hold point and the release
        // flag, so the test thread and the sleeping operation always see the same values.
        std::unique_lock lock(mutex_);
        // The count goes up and waiters are woken before this sleep decides whether to block. This
        // lets waitUntilHeld return as soon as the held sleep has begun.
        ++sleeps_;
        changed_.notify_all();
        // Only the sleep whose number equals holdAt_ blocks, and only until release(). For
        // example, after holdAt(3) the first two sleeps pass straight through and the third waits.
        // Every later sleep passes, because its count no longer matches.
        changed_.wait(lock, [&] { return sleeps_ != holdAt_ || released_; });
        // The clock moves only after the hold ends, so while the test acts during a held sleep,
        // the operation's time still stands at the start of that sleep.
        clock_->advance(duration);
    }
    void holdAt(int sleep) {
        std::lock_guard lock(mutex_);
        // Setting a new hold point clears any earlier release. Call this before starting the
        // operation, or the wanted sleep may already have passed.
        holdAt_ = sleep;
        released_ = false;
    }
    void waitUntilHeld() {
        std::unique_lock lock(mutex_);
        // The wait ends once the count reaches the hold point, including when it has already
        // passed it. It would wait forever if the operation never took that many sleeps.
        changed_.wait(lock, [&] { return sleeps_ >= holdAt_; });
    }
    void release() {
        std::lock_guard lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }
    int sleeps() const {
        std::lock_guard lock(mutex_);
        return sleeps_;
    }

  private:
    std::shared_ptr<ManualClock> clock_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    int sleeps_ = 0;
    // INT_MAX means no sleep is held until a test calls holdAt.
    int holdAt_ = INT_MAX;
    bool released_ = false;
};

// The time is taken on the test side when the listener is called, so the gaps between entries are
// measured in real time, not in the simulated instrument's time.
struct Output {
    std::chrono::steady_clock::time_point at;
    Relay relay;
    double volts;
    double frequencyHz;
};

class DispenserControlsWindowTest : public Dotfield::testing::DeviceWindowFixture {
  protected:
    void SetUp() override {
        DeviceWindowFixture::SetUp();
        peer = instrument->electronics();
        // Each report of relay, voltage and frequency is appended under the lock, so outputsSoFar
        // can copy the list while reports are still arriving.
        peer->setOutputListener([this](Relay relay, double volts, double frequencyHz) {
            std::lock_guard lock(outputsMutex);
            outputs.push_back({std::chrono::steady_clock::now(), relay, volts, frequencyHz});
        });
        electronics = std::make_shared<Electronics>(store);
        // The redesign2016 generation sets the spraying-frequency ceiling that the range test
        // checks, which is below the generator's 3686.4 kHz clock.
        electronics->setHardwareGeneration(ElectronicsHardwareGeneration::redesign2016);
        electronics->setSerialPort(openPort(properties(SerialPortType::electronics)));
        // These are the drive values the window should show when it opens: 5.0 V and 420.0 kHz.
        electronics->setDispensingVoltage(5.0);
        electronics->setDispensingFrequency(Zovudidova::kilohertz(420.0));
    }

    void makeWindow(std::unique_ptr<ManualDispenserOperation> operation = nullptr) {
        // A null operation is passed through to the controller unchanged. The first test runs this
        // way and expects its dispense to take about a real second.
        controller = std::make_unique<DispenserControlsWindowController>(store, std::move(operation));
        controller->setElectronics(electronics);
        // Errors are only counted, so a test can tell that a failure was reported exactly once.
        controller->setErrorHandler([this](std::exception_ptr) { ++errorHandlerCalls; });
        // After this call, changes to the electronics' drive values and resonance reach the
        // window's fields and read-outs.
        controller->observeElectronicsDispenserSettings();
        window = controller->window();
        window->show();
        // The buttons are found by object name. Their texts switch between the idle titles and
        // "Cancel", which idle() reads.
        dispensingButton = window->findChild<QPushButton*>("dispensingButton");
        sprayingButton = window->findChild<QPushButton*>("sprayingButton");
    }

    void makeWindowWithSteppedTime() {
        sleeper = std::make_shared<SteppedSleeper>(clock);
        // A fresh SteppedSleeper is made for each window, and the operation shares its clock with
        // the fixture.
        makeWindow(std::make_unique<ManualDispenserOperation>(clock, sleeper));
    }

    void TearDown() override {
        if (controller) {
            // A dispense still running is allowed to finish first, so that the generator is
            // switched off before the controller is destroyed.
            pumpUntil([&] { return !controller->isOperationInProgress(); });
        }
        // The empty block runs only after every job already queued on the electronics' serial
        // queue, so no queued job is left for the teardown that follows.
        electronics->serialDispatchQueue().sync([] {});
        controller.reset();
        DeviceWindowFixture::TearDown();
    }

    QLineEdit* field(const char* name) const { return window->findChild<QLineEdit*>(name); }
    // Why the field refused its last entry; empty when it took it.
    std::string refusal(const char* name) const {
        return window->findChild<NumberField*>(name)->refusal().toStdString();
    }
    QString label(const char* name) const { return window->findChild<QLabel*>(name)->text(); }
    bool idle() const {
        // The window is idle only when both buttons show their idle titles. During any operation,
        // both read "Cancel".
        return dispensingButton->text() == "Manually dispense" && sprayingButton->text() == "Manually spray";
    }
    std::vector<Output> outputsSoFar() {
        std::lock_guard lock(outputsMutex);
        // The list is returned as a copy, so callers can read it while the listener keeps
        // appending.
        return outputs;
    }

    std::shared_ptr<Simulators::SimulatedElectronics> peer;
    std::shared_ptr<Electronics> electronics;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<SteppedSleeper> sleeper;
    std::unique_ptr<DispenserControlsWindowController> controller;
    QWidget* window = nullptr;
    QPushButton* dispensingButton = nullptr;
    QPushButton* sprayingButton = nullptr;
    std::atomic<int> errorHandlerCalls{0};
    std::mutex outputsMutex;
    std::vector<Output> outputs;
};

} // namespace

// In real time: the generator drives the dispenser at the window's voltage
// and frequency for about the second asked, then the voltage drops to 0 and
// the relay goes back; the read-outs follow the electronics' reports.
TEST_F(DispenserControlsWindowTest, ADispenseDrivesTheDispenserForItsDuration) {
    makeWindow();
    EXPECT_EQ(field("dispensingDuration")->text(), "1.0");
    QTest::mouseClick(dispensingButton, Qt::LeftButton);
    EXPECT_EQ(dispensingButton->text(), "Cancel");
    EXPECT_EQ(sprayingButton->text(), "Cancel");
    ASSERT_TRUE(pumpUntil([&] { return idle(); }));

    const auto seen = outputsSoFar();
    // At least three reports are needed: the switch to the generator, the drive itself, and the
    // switch-off.
    ASSERT_GE(seen.size(), 3u);
    EXPECT_EQ(seen.front().relay, Relay::waveformGenerator);
    // A 20 Hz tolerance accepts a driven frequency of 420 kHz that the simulator reports
    // inexactly. The volts test accepts anything above 4.9 for the 5 V drive.
    const auto driving = std::find_if(seen.begin(), seen.end(), [](const Output& o) {
        return o.relay == Relay::waveformGenerator && o.volts > 4.9 &&
               std::abs(o.frequencyHz - 420000.0) < 20.0;
    });
    ASSERT_NE(driving, seen.end()) << "5 V at 420 kHz through the generator";
    EXPECT_EQ(seen.back().relay, Relay::electronics);
    EXPECT_EQ(peer->voltage(), 0.0);
    // The time from the first report to the last is checked against the 1.0 s default duration.
    // The upper bound leaves room for serial round trips.
    const double seconds = std::chrono::duration<double>(seen.back().at - seen.front().at).count();
    EXPECT_GE(seconds, 0.95);
    EXPECT_LT(seconds, 1.6);
    EXPECT_EQ(errorHandlerCalls.load(), 0);
    // The voltage read-out is updated later than the peer's output, so the test serves the main
    // thread until it shows 0.0 V.
    EXPECT_TRUE(pumpUntil(
        [&] { return label("currentDispenserVoltageReadout") == "Current dispenser voltage: 0.0 V"; }));
    EXPECT_EQ(label("currentDispenserFrequencyReadout"), "Current dispenser frequency: 420.0 kHz");

    const QImage image = grabAndSave(window, "dispenser-controls-window");
    EXPECT_TRUE(containsColour(image, QColor(Qt::black))) << "the window's text is drawn";
}

// While a print (or other work) runs on the robot, the manual operations and
// the drive values the print uses wait; a dispense already running keeps its
// Cancel; the durations serve only the manual operations and stay editable.
TEST_F(DispenserControlsWindowTest, TheManualOperationsAndDriveValuesWaitWhileWorkRunsOnTheRobot) {
    makeWindowWithSteppedTime();
    controller->showOrHideAdvancedOptions(); // the frequencies' panel
    // Once the window follows the robot, its buttons stay disabled until the robot reports that it
    // is ready. That is why the test waits until the dispense button is enabled.
    controller->followRobot(*robot);
    ASSERT_TRUE(pumpUntil([&] { return dispensingButton->isEnabled(); }));
    // The dispense is held in its first sleep, so it is still running when the robot work starts.
    sleeper->holdAt(1);
    QTest::mouseClick(dispensingButton, Qt::LeftButton);
    sleeper->waitUntilHeld();

    std::promise<void> finish;
    std::shared_future<void> finished = finish.get_future().share();
    // The queued job blocks the robotics queue until finish is set, which keeps the robot busy for
    // as long as the test needs.
    robot->runOnRoboticsQueue([finished] { finished.wait(); });
    ASSERT_TRUE(pumpUntil([&] { return !controller->robotReadyToMove(); }));
    EXPECT_TRUE(dispensingButton->isEnabled()) << "the running dispense's Cancel";
    // Releasing lets the held dispense run to its end while the robot is still busy, so the checks
    // below see the state after a dispense.
    sleeper->release();
    ASSERT_TRUE(pumpUntil([&] { return idle(); }));
    EXPECT_FALSE(dispensingButton->isEnabled());
    EXPECT_FALSE(sprayingButton->isEnabled());
    for (const char* name :
         {"dispensingVoltage", "sprayingVoltage", "dispensingFrequency", "sprayingFrequency"}) {
        EXPECT_FALSE(field(name)->isEnabled()) << name;
    }
    EXPECT_TRUE(field("dispensingDuration")->isEnabled());
    EXPECT_TRUE(field("sprayingDuration")->isEnabled());
    const QImage image = grabAndSave(window, "dispenser-controls-window-robot-busy");
    EXPECT_TRUE(containsColour(image, QColor(Qt::black))) << "the window's text is drawn";

    finish.set_value();
    ASSERT_TRUE(pumpUntil([&] { return dispensingButton->isEnabled(); }));
    EXPECT_TRUE(sprayingButton->isEnabled());
    EXPECT_TRUE(field("dispensingVoltage")->isEnabled());
}

// Cancel during the third 0.1 s wait: the dispense stops at that step and
// still switches the generator off.
TEST_F(DispenserControlsWindowTest, CancelStopsTheDispenseAtTheNextStep) {
    makeWindowWithSteppedTime();
    // With a 0.1 s step, the third sleep is the third of the waits.
    sleeper->holdAt(3);
    QTest::mouseClick(dispensingButton, Qt::LeftButton);
    sleeper->waitUntilHeld();
    QTest::mouseClick(sprayingButton, Qt::LeftButton); // either button cancels
    sleeper->release();
    ASSERT_TRUE(pumpUntil([&] { return idle(); }));
    // A count of exactly 3 shows that, after the cancel, the operation took no further sleep
    // before switching off.
    EXPECT_EQ(sleeper->sleeps(), 3);
    EXPECT_EQ(peer->relay(), Relay::electronics);
    EXPECT_EQ(peer->voltage(), 0.0);
    EXPECT_EQ(errorHandlerCalls.load(), 0);
}

// The reply to the switch-off's voltage command is corrupted: one error,
// the window back to idle, and the dispenser left undriven anyway.
TEST_F(DispenserControlsWindowTest, AFailedSwitchOffIsReportedOnceAndTheDispenserIsLeftUndriven) {
    makeWindowWithSteppedTime();
    sleeper->holdAt(1);
    QTest::mouseClick(dispensingButton, Qt::LeftButton);
    sleeper->waitUntilHeld();
    ASSERT_EQ(peer->relay(), Relay::waveformGenerator);
    // The fault is queued only after the relay is seen on the generator, so it affects a reply
    // that comes after the switch-on has completed.
    peer->queueReplyFault(Simulators::ReplyFault::corrupt(0));
    sleeper->release();
    ASSERT_TRUE(pumpUntil([&] { return idle(); }));
    // Exactly one error is counted, even though the switch-off also has to restore the relay.
    EXPECT_EQ(errorHandlerCalls.load(), 1);
    EXPECT_EQ(peer->voltage(), 0.0);
    EXPECT_EQ(peer->relay(), Relay::electronics);
}

// A spray sweeps the drive frequency in 20 kHz steps around its centre and
// ends with the voltage at 0.
TEST_F(DispenserControlsWindowTest, ASpraySweepsAroundTheCentreAndEndsUndriven) {
    makeWindow();
    // The new duration is written to the store as soon as it is entered.
    type(field("sprayingDuration"), "0.3");
    EXPECT_EQ(store->doubleForKey("sprayingDurationInSeconds"), 0.3);
    controller->settings().setSprayingFrequency(400.0);
    QTest::mouseClick(sprayingButton, Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return idle(); }));

    std::vector<double> kilohertz;
    for (const auto& output : outputsSoFar()) {
        if (output.frequencyHz == 0.0) {
            continue; // before the first frequency command
        }
        // Reports are rounded to 0.1 kHz and repeats in a row are dropped. For example, 420037 Hz
        // gives 4200.37, which rounds to 4200 and becomes 420.0 kHz. Each different frequency then
        // counts once.
        const double value = std::round(output.frequencyHz / 100.0) / 10.0;
        if (kilohertz.empty() || kilohertz.back() != value) {
            kilohertz.push_back(value);
        }
    }
    ASSERT_GE(kilohertz.size(), 4u);
    for (std::size_t i = 1; i < kilohertz.size(); ++i) {
        // Neighbouring frequencies must differ by 20 kHz and stay within 40 kHz of 400. With a 0.2
        // margin for rounding, that allows the values 360, 380, 400, 420 and 440.
        EXPECT_NEAR(std::abs(kilohertz[i] - kilohertz[i - 1]), 20.0, 0.2) << i;
        EXPECT_LE(std::abs(kilohertz[i] - 400.0), 40.2) << i;
    }
    EXPECT_EQ(peer->voltage(), 0.0);
    EXPECT_EQ(peer->relay(), Relay::electronics);
    EXPECT_EQ(errorHandlerCalls.load(), 0);
}

TEST_F(DispenserControlsWindowTest, DriveValuesComeFromTheElectronicsAndOutOfRangeEntriesAreRefused) {
    makeWindow();
    EXPECT_EQ(field("dispensingVoltage")->text(), "5.0");
    EXPECT_EQ(label("dispensingVoltageReadout"), "5.0 V");
    EXPECT_EQ(label("dispensingFrequencyReadout"), "420.0 kHz");

    type(field("dispensingVoltage"), "25");
    // A refused entry leaves the field showing the kept value. The electronics and the store keep
    // 5.0, as the next two checks show.
    EXPECT_EQ(field("dispensingVoltage")->text(), "5.0");
    EXPECT_NE(refusal("dispensingVoltage").find("0 to 20 V"), std::string::npos)
        << refusal("dispensingVoltage");
    EXPECT_EQ(electronics->dispensingVoltage(), 5.0);
    EXPECT_EQ(store->doubleForKey("dispensingVoltage"), 5.0);
    // 3601 s is just past the one-hour limit on durations, so the field keeps showing 1.0.
    type(field("dispensingDuration"), "3601");
    EXPECT_EQ(field("dispensingDuration")->text(), "1.0");
    // The frequency fields exist only in the advanced panel, so the panel is opened before they
    // are looked up.
    controller->showOrHideAdvancedOptions();
    const QString sprayingFrequency = field("sprayingFrequency")->text();
    for (const char* entry : {"0", "-400", "1e9"}) {
        type(field("sprayingFrequency"), entry);
        EXPECT_EQ(field("sprayingFrequency")->text(), sprayingFrequency) << entry;
    }
    // The redesigned electronics' generator stays below its 3686.4 kHz clock.
    for (const char* entry : {"3686.4", "4000"}) {
        type(field("sprayingFrequency"), entry);
        EXPECT_EQ(field("sprayingFrequency")->text(), sprayingFrequency) << entry;
        EXPECT_NE(refusal("sprayingFrequency").find("below 3686.4 kHz"), std::string::npos)
            << refusal("sprayingFrequency");
    }
    // Since refused entries never reach the store, the stored frequency still matches what the
    // field showed before the entries.
    EXPECT_EQ(store->doubleForKey("sprayingFrequency").value_or(0.0), sprayingFrequency.toDouble());
    // 3686.3 kHz is the highest value below the limit that can be typed to 0.1 kHz. It is accepted
    // and clears the refusal.
    type(field("sprayingFrequency"), "3686.3");
    EXPECT_EQ(electronics->sprayingFrequency().value(Zovudidova::FrequencyUnit::kilohertz), 3686.3);
    EXPECT_EQ(refusal("sprayingFrequency"), "");

    type(field("sprayingVoltage"), "12.5");
    EXPECT_EQ(electronics->sprayingVoltage(), 12.5);
    EXPECT_EQ(store->doubleForKey("sprayingVoltage"), 12.5);
    EXPECT_EQ(label("sprayingVoltageReadout"), "12.5 V");

    // A resonance found by calibration (on the electronics' queue) becomes
    // both drive frequencies.
    const ImpedanceMeasurement resonance{.magnitude = 1000.0,
                                         .phase = 0.0,
                                         .measurementSettings = {.frequency = Zovudidova::kilohertz(437.5)}};
    // The resonance is applied on the serial queue, as calibration would do, and the window then
    // learns of it through the main thread.
    electronics->serialDispatchQueue().sync([&] { electronics->updateResonantFrequency(resonance); });
    ASSERT_TRUE(pumpUntil([&] { return label("sprayingFrequencyReadout") == "437.5 kHz"; }));
    EXPECT_EQ(label("dispensingFrequencyReadout"), "437.5 kHz");
    EXPECT_EQ(electronics->dispensingFrequency().value(Zovudidova::FrequencyUnit::kilohertz), 437.5);
    EXPECT_EQ(store->doubleForKey("sprayingFrequency"), 437.5);

    controller.reset();
    // After the controller is destroyed, a further update must not reach the window. Pumping the
    // main thread would run any update still queued for it.
    electronics->updateResonantFrequency(resonance);
    EXPECT_NO_FATAL_FAILURE(mainThread.pump().runPending()) << "the receiver went with the window";
}

// A damaged settings file may hold any number; an infinite duration would
// drive the dispenser until someone pressed Cancel.
TEST(DispenserControlSettings, AStoredDurationOutOfItsRangeReadsAsTheDefault) {
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        const char* key;
        // A pointer to a const member function lets one loop check both durations against their
        // own key and default.
        double (DispenserControlSettings::*read)() const;
        double defaultSeconds;
    } durations[]{{"dispensingDurationInSeconds", &DispenserControlSettings::dispensingDuration, 1.0},
                  {"sprayingDurationInSeconds", &DispenserControlSettings::sprayingDuration, 10.0}};
    for (const auto& duration : durations) {
        for (const double stored :
             {inf, -inf, std::numeric_limits<double>::quiet_NaN(), -0.5, 3600.5, 1e300}) {
            SCOPED_TRACE(std::string(duration.key) + " = " + std::to_string(stored));
            auto store = std::make_shared<UserDefaults>(UserDefaults::CustomDictionary{});
            store->setDouble(stored, duration.key);
            const DispenserControlSettings settings(store);
            EXPECT_EQ((settings.*duration.read)(), duration.defaultSeconds);
            // The stored bad value stays in the store: reading it falls back to the default
            // without overwriting it.
            EXPECT_TRUE(store->doubleForKey(duration.key).has_value()) << "nothing is written back";
        }
        // The range includes both ends, so 0 and 3600 are read back exactly as they were stored.
        for (const double stored : {0.0, 0.25, 3600.0}) {
            auto store = std::make_shared<UserDefaults>(UserDefaults::CustomDictionary{});
            store->setDouble(stored, duration.key);
            EXPECT_EQ((DispenserControlSettings(store).*duration.read)(), stored) << duration.key;
        }
    }
}

// The advanced panel grows the window downward by its own height, sits 20
// from the window's left and bottom edges, and hiding it restores the frame.
TEST_F(DispenserControlsWindowTest, TheAdvancedPanelGrowsTheWindowAtTheBottom) {
    makeWindow();
    const QRect start = window->geometry();
    auto* panel = window->findChild<QWidget*>("advancedOptionsView");
    // The panel is built only when it is first shown, so before the click there is no child with
    // its name.
    EXPECT_EQ(panel, nullptr);
    QTest::mouseClick(window->findChild<QPushButton*>("advancedOptionsButton"), Qt::LeftButton);
    panel = window->findChild<QWidget*>("advancedOptionsView");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(window->geometry().top(), start.top());
    EXPECT_EQ(window->height(), start.height() + panel->height());
    EXPECT_EQ(panel->x(), 20);
    // QRect::bottom is top + height − 1, so 1 is added to get the panel's lower edge, which must
    // sit 20 above the window's bottom.
    EXPECT_EQ(panel->geometry().bottom() + 1, window->height() - 20);
    grabAndSave(window, "dispenser-controls-window-advanced");
    controller->showOrHideAdvancedOptions();
    EXPECT_EQ(window->geometry(), start);
    // A second hide-and-show cycle must also return the window to its starting frame, so the
    // growth does not build up over repeated toggles.
    controller->showOrHideAdvancedOptions();
    controller->showOrHideAdvancedOptions();
    EXPECT_EQ(window->geometry(), start);
}
