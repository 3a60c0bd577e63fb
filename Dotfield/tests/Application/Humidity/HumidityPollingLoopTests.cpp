// The humidity control's band rule against the simulated relay box, and its
// end: the relay opened, the loop's thread free again. (Failures: the
// humidity control tests.)

#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Dotfield/Application/Humidity/HumidityLimits.hpp"
#include "Dotfield/Application/Humidity/HumidityPollingLoop.hpp"
#include "Dotfield/Instrument/SerialLink/OpenSerialPort.hpp"
#include "Dotfield/Instrument/Settings/UserDefaults.hpp"
#include "Dotfield/tests/Application/ShellFixture.hpp"

using namespace Dotfield;
using RelayCommand = Simulators::SimulatedRelayBox::Command;

namespace {

class NoPause final : public Sleeper {
  public:
    void sleep(Clock::Duration) override { std::this_thread::yield(); }
};

// A loop on the simulated sensor that counts its readings and failures.
struct CountingLoop {
    CountingLoop(const UserDefaults& settings, std::shared_ptr<Sleeper> sleeper)
        : loop(std::make_shared<HumidityPollingLoop>(
              HumiditySensor::connectToHumiditySensor(), settings,
              HumidityPollingLoop::Handlers{.reading = [this](const HumidityReading&) { ++readings; },
                                            .failure = [this](std::exception_ptr) { ++failures; },
                                            .recovered = {}},
              std::move(sleeper))) {}

    std::atomic<int> readings{0};
    std::atomic<int> failures{0};
    std::shared_ptr<HumidityPollingLoop> loop;
};

} // namespace

using HumidityPollingLoopTests = ShellFixture;

TEST_F(HumidityPollingLoopTests, SwitchesTheRelayAtTheBandsEdgesOnlyAndOpensItWhenStopped) {
    UserDefaults settings{UserDefaults::CustomDictionary{}};
    settings.setDouble(30.0, "minHumidity");
    settings.setDouble(50.0, "maxHumidity");
    auto relay = std::make_shared<Relay>();
    relay->setSerialPort(openSerialPort("FT232R USB UART", 9600, false));
    CountingLoop counting(settings, std::make_shared<NoPause>());
    auto& [readings, failures, loop] = counting;
    loop->setRelay(relay);
    const auto readingsAt = [&](double humidity, int count) {
        humiditySensor->setReading(21.0, humidity);
        const int target = readings.load() + count;
        while (readings.load() < target) {
            std::this_thread::yield();
        }
    };

    std::thread thread([&] { loop->run(); });
    readingsAt(40.0, 3); // inside the band: nothing sent
    readingsAt(50.0, 3); // at the maximum: nothing
    EXPECT_TRUE(relayBox->commands().empty());
    readingsAt(20.0, 3); // below the minimum: closed once
    EXPECT_TRUE(relayBox->isClosed());
    readingsAt(30.0, 3); // at the minimum: nothing more
    readingsAt(60.0, 3); // above the maximum: opened once
    EXPECT_FALSE(relayBox->isClosed());
    readingsAt(25.0, 2); // closed again
    loop->stopReading();
    thread.join();

    EXPECT_EQ(failures.load(), 0);
    std::vector<RelayCommand> switches;
    for (const auto command : relayBox->commands()) {
        if (command != RelayCommand::query) {
            switches.push_back(command);
        }
    }
    EXPECT_EQ(switches, (std::vector<RelayCommand>{RelayCommand::close, RelayCommand::open, RelayCommand::close,
                                                   RelayCommand::open}))
        << "the last open is the loop's end";
    EXPECT_FALSE(relayBox->isClosed());
    relay->serialPort()->closeSerialPort();
}

TEST_F(HumidityPollingLoopTests, WithoutStoredLimitsTheBandIs0To85) {
    const UserDefaults settings{UserDefaults::CustomDictionary{}};
    const HumidityPollingLoop loop(HumiditySensor::connectToHumiditySensor(), settings, {});
    EXPECT_EQ(loop.minHumidity(), 0.0);
    EXPECT_EQ(loop.maxHumidity(), 85.0);
}

// A damaged settings file may hold any number. A limit that is not finite
// reads as its default, and a band whose minimum lies above its maximum (a
// humidity between them would close and open the relay on every pass) reads
// as the default band; a finite band is taken as it is. Nothing is written back.
TEST_F(HumidityPollingLoopTests, AStoredBandThatCannotBeHeldReadsAsTheDefault) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        double storedMin;
        double storedMax;
        double min;
        double max;
    } cases[]{
        {nan, 50.0, 0.0, 50.0},   {inf, 50.0, 0.0, 50.0},     {-inf, 50.0, 0.0, 50.0},
        {30.0, nan, 30.0, 85.0},  {30.0, inf, 30.0, 85.0},    {30.0, -inf, 30.0, 85.0},
        {60.0, 40.0, 0.0, 85.0},  {90.0, inf, 0.0, 85.0},     {nan, nan, 0.0, 85.0},
        {30.0, 30.2, 30.0, 30.2}, {-5.0, 150.0, -5.0, 150.0},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(std::to_string(entry.storedMin) + " to " + std::to_string(entry.storedMax));
        auto settings = std::make_shared<UserDefaults>(UserDefaults::CustomDictionary{});
        settings->setDouble(entry.storedMin, "minHumidity");
        settings->setDouble(entry.storedMax, "maxHumidity");
        const HumidityPollingLoop loop(HumiditySensor::connectToHumiditySensor(), *settings, {});
        EXPECT_EQ(loop.minHumidity(), entry.min);
        EXPECT_EQ(loop.maxHumidity(), entry.max);
        const HumidityLimits limits(settings);
        EXPECT_EQ(limits.minHumidity(), entry.min);
        EXPECT_EQ(limits.maxHumidity(), entry.max);
        const auto kept = settings->doubleForKey("minHumidity");
        ASSERT_TRUE(kept.has_value());
        EXPECT_TRUE(std::isnan(entry.storedMin) ? std::isnan(*kept) : *kept == entry.storedMin);
    }
}

TEST_F(HumidityPollingLoopTests, AnInfiniteStoredMinimumDoesNotSwitchTheRelayOnEveryPass) {
    UserDefaults settings{UserDefaults::CustomDictionary{}};
    settings.setDouble(std::numeric_limits<double>::infinity(), "minHumidity");
    auto relay = std::make_shared<Relay>();
    relay->setSerialPort(openSerialPort("FT232R USB UART", 9600, false));
    CountingLoop counting(settings, std::make_shared<NoPause>());
    auto& [readings, failures, loop] = counting;
    loop->setRelay(relay);
    humiditySensor->setReading(21.0, 90.0);
    std::thread thread([&] { loop->run(); });
    while (readings.load() < 5) {
        std::this_thread::yield();
    }
    loop->stopReading();
    thread.join();

    std::vector<RelayCommand> switches;
    for (const auto command : relayBox->commands()) {
        if (command != RelayCommand::query) {
            switches.push_back(command);
        }
    }
    EXPECT_EQ(switches, (std::vector<RelayCommand>{RelayCommand::open, RelayCommand::open}))
        << "opened above the maximum, and once more at the loop's end";
    relay->serialPort()->closeSerialPort();
}

// Reconnecting exchanges the sensor's handle under the running loop: the
// passes while it is away, and a pass that was reading the released handle,
// are not failures of the sensor, and readings go on with the new handle.
TEST_F(HumidityPollingLoopTests, ASensorExchangedUnderARunningLoopIsNotAFailure) {
    class CountingPause final : public Sleeper {
      public:
        void sleep(Clock::Duration) override {
            ++passes;
            std::this_thread::yield();
        }
        std::atomic<int> passes{0};
    };
    const UserDefaults settings{UserDefaults::CustomDictionary{}};
    const auto pause = std::make_shared<CountingPause>();
    CountingLoop counting(settings, pause);
    auto& [readings, failures, loop] = counting;
    const auto waitUntil = [](const std::atomic<int>& counter, int target) {
        while (counter.load() < target) {
            std::this_thread::yield();
        }
    };
    std::thread thread([&] { loop->run(); });
    for (int exchange = 0; exchange < 300; ++exchange) {
        const auto old = loop->detachHumiditySensor();
        ASSERT_TRUE(old->releaseHumiditySensor(std::chrono::seconds(5)));
        if (exchange % 30 == 0) {
            // Whole passes with no sensor at all.
            waitUntil(pause->passes, pause->passes.load() + 3);
        }
        loop->setHumiditySensor(HumiditySensor::connectToHumiditySensor());
        if (exchange % 30 == 0) {
            waitUntil(readings, readings.load() + 1);
        }
    }
    loop->stopReading();
    thread.join();
    EXPECT_EQ(failures.load(), 0);
}
