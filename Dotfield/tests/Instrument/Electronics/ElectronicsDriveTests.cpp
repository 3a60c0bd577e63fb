/*
 * Checks how Electronics takes its drive settings and drives the dispenser. The first two tests
 * build Electronics straight on a fresh in-memory UserDefaults store: its defaults, stored values,
 * a resonance update that is either handed to an observer or applied and stored, and which stored
 * values each hardware generation accepts. The rest run on ElectronicsObjectFixture, once per
 * generation, calling the object on its serial queue against simulated electronics and a manual
 * clock. They then check the relay position, voltage code, frequency, commands sent and total time
 * slept; a replaced Sleeper cancels one dispense part way through.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Dotfield/Instrument/Errors/ElectronicsError.hpp"
#include "Dotfield/Instrument/SafeState/EnergisedOutputs.hpp"
#include "Dotfield/Instrument/SafeState/UnsafeOutputReport.hpp"
#include "Dotfield/tests/Instrument/Electronics/ElectronicsObjectFixture.hpp"
#include "Dotfield/tests/Support/ConsoleCapture.hpp"
#include "Dotfield/tests/Support/ErrorCapture.hpp"

namespace Dotfield::testing {
namespace {

using namespace std::chrono_literals;
using Simulators::ReplyFault;
using Relay = Simulators::SimulatedElectronics::RelayPosition;
using Kind = Simulators::SimulatedElectronics::Command::Kind;
using Zovudidova::FrequencyUnit;
using Zovudidova::kilohertz;

TEST(ElectronicsDriveSettings, DefaultsStoredValuesAndTheChosenResonance) {
    // Starts empty, so the first object can only show built-in defaults.
    auto store = std::make_shared<UserDefaults>(UserDefaults::CustomDictionary{});
    {
        // The block ends this object before the store is written, so the next Electronics is built
        // on the four stored values.
        Electronics fresh(store);
        EXPECT_EQ(fresh.dispensingFrequency(), kilohertz(460.0));
        EXPECT_EQ(fresh.sprayingFrequency(), kilohertz(460.0));
        EXPECT_EQ(fresh.dispensingVoltage(), 0.5);
        EXPECT_EQ(fresh.sprayingVoltage(), 10.0);
        EXPECT_EQ(fresh.hardwareGeneration(), ElectronicsHardwareGeneration::originalDesign);
        EXPECT_FALSE(fresh.serialPort());
        EXPECT_FALSE(fresh.sprayingOrDispensingCancelled());
        EXPECT_TRUE(fresh.dispatchTimer().isSuspended());
        EXPECT_EQ(fresh.serialDispatchQueue().label(), "com.veltrane.Dotfield.electronicsCommunicationQueue");
    }

    store->setDouble(412.5, "dispensingFrequency");
    store->setDouble(398.0, "sprayingFrequency");
    store->setDouble(1.5, "dispensingVoltage");
    store->setDouble(12.0, "sprayingVoltage");
    Electronics electronics(store);
    EXPECT_EQ(electronics.dispensingFrequency(), kilohertz(412.5));
    EXPECT_EQ(electronics.sprayingFrequency(), kilohertz(398.0));
    EXPECT_EQ(electronics.dispensingVoltage(), 1.5);
    EXPECT_EQ(electronics.sprayingVoltage(), 12.0);

    // Its frequency is 301500 Hz, that is 301.5 kHz, the value both drive frequencies take below
    // once no observer is set.
    const ImpedanceMeasurement resonance{350.0, 0.0, {Zovudidova::hertz(301500.0), 2}};
    std::vector<double> observed;
    // While an observer is set, the update only hands it the frequency: the dispensing frequency
    // and its stored value stay at 412.5.
    electronics.setResonantFrequencyObserver([&](const Zovudidova::Frequency& frequency) {
        observed.push_back(frequency.value(FrequencyUnit::hertz));
    });
    electronics.updateResonantFrequency(resonance);
    EXPECT_EQ(observed, std::vector<double>{301500.0});
    EXPECT_EQ(electronics.dispensingFrequency(), kilohertz(412.5));
    EXPECT_EQ(store->doubleForKey("dispensingFrequency"), 412.5);

    // With the observer cleared, the same update sets both frequencies to 301.5 kHz and writes
    // both to the store; the old observer is not called again, so it still holds one value.
    electronics.setResonantFrequencyObserver(nullptr);
    electronics.updateResonantFrequency(resonance);
    EXPECT_EQ(electronics.dispensingFrequency(), kilohertz(301.5));
    EXPECT_EQ(electronics.sprayingFrequency(), kilohertz(301.5));
    EXPECT_EQ(store->doubleForKey("dispensingFrequency"), 301.5);
    EXPECT_EQ(store->doubleForKey("sprayingFrequency"), 301.5);
    EXPECT_EQ(observed.size(), 1u);
}

// A stored drive value the generator cannot produce (a damaged settings
// file, or one written for the other generation) reads as the default and the
// log says so, rather than failing every dispense or being driven as
// something else; nothing is written back. The limits are the generator's
// own: 0 to 20 V in both generations, frequencies above 0 and below the
// register clock, 4194.304 kHz on the original electronics and 3686.4 kHz on
// the redesigned ones. Values at, just inside and beyond each limit.
TEST(ElectronicsDriveSettings, AStoredDriveValueTheGeneratorCannotProduceReadsAsTheDefaultAndIsLogged) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    using G = ElectronicsHardwareGeneration;
    // One drive setting: its store key, how to read it back from Electronics (frequencies in kHz)
    // and the default a refused value falls back to.
    struct Drive {
        const char* key;
        double (*read)(const Electronics&);
        double defaultValue;
    };
    const Drive dispensingFrequency{
        "dispensingFrequency",
        [](const Electronics& e) { return e.dispensingFrequency().value(FrequencyUnit::kilohertz); }, 460.0};
    const Drive sprayingFrequency{
        "sprayingFrequency",
        [](const Electronics& e) { return e.sprayingFrequency().value(FrequencyUnit::kilohertz); }, 460.0};
    const Drive dispensingVoltage{"dispensingVoltage",
                                  [](const Electronics& e) { return e.dispensingVoltage(); }, 0.5};
    const Drive sprayingVoltage{"sprayingVoltage", [](const Electronics& e) { return e.sprayingVoltage(); },
                                10.0};
    // Each case stores one value under one key for one generation and says whether it reads back
    // unchanged; 4194.304 kHz on the original design equals its register clock and is refused,
    // while 4194.303 is kept.
    const struct {
        G generation;
        const Drive* drive;
        double stored;
        bool kept;
    } cases[]{
        // Voltages, alike in both generations.
        {G::originalDesign, &dispensingVoltage, 0.0, true},
        {G::originalDesign, &dispensingVoltage, 19.9, true},
        {G::redesign2016, &dispensingVoltage, 20.0, true},
        {G::originalDesign, &dispensingVoltage, 20.05, false},
        {G::redesign2016, &dispensingVoltage, 25.0, false},
        {G::originalDesign, &dispensingVoltage, 1000.0, false},
        {G::redesign2016, &dispensingVoltage, 429496729.5, false},
        {G::originalDesign, &dispensingVoltage, 1e300, false},
        {G::redesign2016, &sprayingVoltage, 20.0, true},
        {G::originalDesign, &sprayingVoltage, 20.1, false},
        {G::redesign2016, &sprayingVoltage, -0.5, false},
        {G::originalDesign, &sprayingVoltage, nan, false},
        {G::redesign2016, &sprayingVoltage, inf, false},
        {G::originalDesign, &sprayingVoltage, -inf, false},
        // Frequencies, each generation against its own clock.
        {G::originalDesign, &dispensingFrequency, 4194.303, true},
        {G::originalDesign, &dispensingFrequency, 4194.304, false},
        {G::originalDesign, &sprayingFrequency, 4000.0, true},
        {G::redesign2016, &sprayingFrequency, 4000.0, false},
        {G::redesign2016, &dispensingFrequency, 3686.399, true},
        {G::redesign2016, &dispensingFrequency, 3686.4, false},
        {G::originalDesign, &dispensingFrequency, 120000.0, false},
        {G::redesign2016, &sprayingFrequency, 1e12, false},
        {G::originalDesign, &sprayingFrequency, 0.001, true},
        {G::redesign2016, &sprayingFrequency, 0.0, false},
        {G::originalDesign, &dispensingFrequency, -400.0, false},
        {G::redesign2016, &dispensingFrequency, nan, false},
        {G::originalDesign, &sprayingFrequency, inf, false},
    };
    // A fresh store per case, so no case reads a value another one stored.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.drive->key) + " = " + std::to_string(c.stored) +
                     (c.generation == G::redesign2016 ? " on the redesign" : " on the original design"));
        auto store = std::make_shared<UserDefaults>(UserDefaults::CustomDictionary{});
        store->setDouble(c.stored, c.drive->key);
        double read = 0.0;
        // The log is watched across construction, the generation change and the read together, so
        // a message from any of the three counts.
        const bool logged = consoleShows(
            [&] {
                Electronics electronics(store);
                // The value is judged against the generation set here, not the one at
                // construction: 4000 kHz is kept on the original design but reads as the 460 kHz
                // default on the redesign, although that object was built as the original design.
                electronics.setHardwareGeneration(c.generation);
                read = c.drive->read(electronics);
            },
            "beyond what the waveform generator can produce");
        EXPECT_EQ(logged, !c.kept);
        // A refused value reads as exactly the default, so 25 V stored reads 0.5 V, not the 20 V
        // limit.
        EXPECT_EQ(read, c.kept ? c.stored : c.drive->defaultValue);
        EXPECT_TRUE(store->doubleForKey(c.drive->key).has_value()) << "nothing is written back";
    }
}

// onQueue runs work through performOnQueueSync on the object's queue; expectUndriven checks the
// relay is back on the electronics with voltage code 0.
class ElectronicsDrive : public ElectronicsObjectFixture {
  protected:
    void onQueue(const std::function<void()>& work) { performOnQueueSync(work, *object); }

    void expectUndriven() {
        EXPECT_EQ(electronics->relay(), Relay::electronics);
        EXPECT_EQ(electronics->voltageCode(), 0);
    }
};

TEST_P(ElectronicsDrive, StartAndStopDispensing) {
    onQueue([&] { object->startDispensing(); });
    EXPECT_EQ(electronics->relay(), Relay::waveformGenerator);
    // Codes go at 204.8 per volt: 0.5 V gives 102.4, sent as 102, and 10 V in the spray test gives
    // 2048.
    EXPECT_EQ(electronics->voltageCode(), 102) << "0.5 V";
    EXPECT_NEAR(electronics->frequencyHz(), 460000.0, 1.0);
    onQueue([&] { object->stopDispensing(); });
    expectUndriven();
}

// A stored voltage beyond the generator drives the default, not the
// generator's top code.
// A link let go while the dispenser is driven can no longer switch it off:
// when a link then fails, the operator is told the drive may still be on,
// instead of nothing happening.
TEST_P(ElectronicsDrive, ALinkLetGoWithTheDriveOnIsReportedWhenALinkFails) {
    // The drive is switched on first, so the port is let go while the dispenser is driven.
    onQueue([&] { object->startDispensing(); });
    // The observer may be called off the test's thread, so its list is guarded.
    std::mutex reportedMutex;
    std::vector<std::string> reported;
    const auto previous = installUnsafeOutputObserver([&](const std::string& message) {
        std::lock_guard lock(reportedMutex);
        reported.push_back(message);
    });
    // The object, the instrument and the fixture's own pointer all release the port; the weak
    // pointer then proves nothing else holds it, so no link is left that could switch the drive
    // off.
    object->setSerialPort(nullptr);
    instrument->closePorts();
    std::weak_ptr<SerialPort> letGo = port;
    port.reset();
    ASSERT_TRUE(letGo.expired());

    // The switching off is awaited before the previous observer goes back, so its one report lands
    // in this test's list.
    EnergisedOutputs::shared().linkFailed();
    EnergisedOutputs::shared().waitForSwitchingOff();
    // Put back before the assertions, since a failing ASSERT returns at once and would leave
    // installed an observer that writes to this test's locals.
    installUnsafeOutputObserver(previous);
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_TRUE(reported[0].starts_with("Could not set the drive voltage to 0: ")) << reported[0];
}

TEST_P(ElectronicsDrive, AStoredVoltageBeyondTheGeneratorDispensesAtTheDefault) {
    for (const double stored : {25.0, 1000.0, 429496729.5}) {
        // A new Electronics is built after each value is written, on the fixture's store, port,
        // clock for both timings and the object's generation, so only the stored voltage differs.
        store->setDouble(stored, "dispensingVoltage");
        auto electronicsFromStore = std::make_shared<Electronics>(store, ElectronicsTiming{clock, clock});
        electronicsFromStore->setSerialPort(port);
        electronicsFromStore->setHardwareGeneration(object->hardwareGeneration());
        performOnQueueSync([&] { electronicsFromStore->startDispensing(); }, *electronicsFromStore);
        EXPECT_EQ(electronics->voltageCode(), 102) << stored << " V stored: 0.5 V driven";
        // Stopped before the next value, so each start begins from an undriven dispenser.
        performOnQueueSync([&] { electronicsFromStore->stopDispensing(); }, *electronicsFromStore);
    }
}

TEST_P(ElectronicsDrive, TimedDispenseSleepsInTenthsOfASecond) {
    // A zero-length dispense sleeps nothing, yet still switches the relay to the generator once
    // and back.
    onQueue([&] { object->dispense(Zovudidova::seconds(0.0)); });
    EXPECT_EQ(clock->totalSleep(), 0ns);
    EXPECT_EQ(commandCount(Kind::relayToGenerator), 1u);
    expectUndriven();

    // Adds exactly 1 s to the clock's total and one more relay switch.
    onQueue([&] { object->dispense(Zovudidova::seconds(1.0)); });
    EXPECT_EQ(clock->totalSleep(), 1s);
    EXPECT_EQ(commandCount(Kind::relayToGenerator), 2u);
    expectUndriven();

    // The last step is what is left: a droplet is driven as long as it asks,
    // not up to a step longer.
    onQueue([&] { object->dispense(Zovudidova::milliseconds(250.0)); });
    // 250 ms adds exactly 250 ms, and 30 ms, under one tenth, adds 30 ms rather than 100.
    EXPECT_EQ(clock->totalSleep(), 1250ms);
    onQueue([&] { object->dispense(Zovudidova::milliseconds(30.0)); });
    EXPECT_EQ(clock->totalSleep(), 1280ms);
    expectUndriven();

    // A cancel request set before the dispense is seen after the first sleep.
    object->setSprayingOrDispensingCancelled(true);
    onQueue([&] { object->dispense(Zovudidova::milliseconds(250.0)); });
    // The flag was set outside the queue before the call; the 250 ms dispense stops after one
    // tenth, so the total grows by 100 ms to 1380.
    EXPECT_EQ(clock->totalSleep(), 1380ms);
    EXPECT_TRUE(object->sprayingOrDispensingCancelled()) << "the flag is left for its owner to clear";
    expectUndriven();
}

TEST_P(ElectronicsDrive, ADispenseThatFailsToStartLeavesTheDispenserUndriven) {
    // The relay answers; the voltage command's echo is garbled.
    electronics->queueReplyFault(ReplyFault::pass());
    electronics->queueReplyFault(ReplyFault::corrupt(0));
    // The error raised on the queue is caught around onQueue, so it reaches the calling thread.
    const auto error = errorThrownBy<ElectronicsError>(
        [&] { onQueue([&] { object->dispense(Zovudidova::seconds(5.0)); }); });
    // No time is slept and the relay is back on the electronics with voltage 0, so a start that
    // fails at the voltage step does not leave the dispenser driven.
    EXPECT_EQ(error.kind(), ElectronicsErrorKind::unrecoverableCommunicationNoise);
    EXPECT_EQ(clock->totalSleep(), 0ns);
    expectUndriven();
}

TEST_P(ElectronicsDrive, TimedSprayAtTheSprayingSettings) {
    // Set before the spray, so the frequency command carries 440 kHz, not the 460 kHz default.
    object->setSprayingFrequency(kilohertz(440.0));
    onQueue([&] { object->spray(Zovudidova::seconds(2.0)); });
    EXPECT_EQ(clock->totalSleep(), 2s);
    // The voltage is set twice around the frequency; index 1 is the first, carrying the spraying
    // voltage.
    const std::vector<Kind> expected{Kind::relayToGenerator, Kind::setVoltage, Kind::setFrequency,
                                     Kind::setVoltage, Kind::relayToElectronics};
    EXPECT_EQ(commandKinds(), expected);
    EXPECT_EQ(electronics->commands()[1].value, 2048u) << "10 V";
    EXPECT_NEAR(electronics->frequencyHz(), 440000.0, 1.0);
    expectUndriven();
}

// Sleeps on the test's clock and, at the third sleep, asks the running
// dispense to stop, as the operator would.
class CancellingSleeper final : public Sleeper {
  public:
    CancellingSleeper(std::shared_ptr<ManualClock> clock) : clock_(std::move(clock)) {}
    using Sleeper::sleep;
    // The clock moves by the whole duration first, so the cancel is set only after the third sleep
    // has passed; target must be set before a third sleep.
    void sleep(Clock::Duration duration) override {
        clock_->sleep(duration);
        if (++sleeps_ == 3) {
            target->setSprayingOrDispensingCancelled(true);
        }
    }
    // The Electronics to cancel, null until the test sets it.
    Electronics* target = nullptr;

  private:
    std::shared_ptr<ManualClock> clock_;
    // Counts calls over the sleeper's whole life, not per dispense.
    int sleeps_ = 0;
};

// Gives the fixture the cancelling sleeper in place of its own, keeping the ElectronicsDrive
// helpers.
class ElectronicsCancelledDispense : public ElectronicsDrive {
  protected:
    std::shared_ptr<Sleeper> sleeper() override { return cancellingSleeper; }
    std::shared_ptr<CancellingSleeper> cancellingSleeper = std::make_shared<CancellingSleeper>(clock);
};

TEST_P(ElectronicsCancelledDispense, ACancelEndsTheDispenseAfterTheCurrentSleep) {
    // Pointed at the fixture's object before dispensing, since the third sleep writes through it.
    cancellingSleeper->target = object.get();
    onQueue([&] { object->dispense(Zovudidova::seconds(5.0)); });
    // Three tenths are slept before the cancel set during the third is seen: 300 ms of the 5 s
    // asked.
    EXPECT_EQ(clock->totalSleep(), 300ms);
    expectUndriven();
}

// Each suite runs once per generation, its tests named by generationName.
INSTANTIATE_TEST_SUITE_P(Generations, ElectronicsDrive,
                         ::testing::Values(Generation::originalDesign, Generation::redesign2016),
                         generationName);
INSTANTIATE_TEST_SUITE_P(Generations, ElectronicsCancelledDispense,
                         ::testing::Values(Generation::originalDesign, Generation::redesign2016),
                         generationName);

} // namespace
} // namespace Dotfield::testing
