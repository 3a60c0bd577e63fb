#pragma once
// The humidity control that runs for the life of the application: it reads
// the sensor over and over on the thread that calls run(), hands every
// reading on, shows it in the humidity window, and keeps the humidity inside
// the band of "minHumidity" and "maxHumidity" by switching the relay (open
// above the maximum, closed below the minimum) on the relay's serial queue.
// It pauses 0.1 s after every pass, a failed one too, so a sensor that keeps
// failing is asked no more often than a good one.
//
// Failures come in episodes, one for the sensor and one for the relay: the
// first failure of an episode goes to the failure handler, the ones after it
// are only counted, until the sensor gives a reading again or a switch of
// the relay goes through. While the sensor gives no readings the band
// cannot be held, so the relay is opened (and opened again on every failed
// reading until it is seen open) before the failure is handed on.
//
// The stop flag is looked at before every reading; once the loop has seen
// it, it opens the relay (ignoring a failure) and releases the sensor, so the
// handle is never given back while a reading may still use it.

#include <atomic>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>

#include "Dotfield/Instrument/Humidity/HumiditySensor.hpp"
#include "Dotfield/Instrument/Relay/Relay.hpp"
#include "Dotfield/Instrument/Relay/RelayState.hpp"
#include "Dotfield/Platform/Clock.hpp"
#include "Dotfield/Platform/Semaphore.hpp"

namespace Dotfield {

class UserDefaults;

// What a failure of the humidity control came from.
enum class HumidityFailureSource { sensor, relay };

class HumidityPollingLoop {
  public:
    struct Handlers {
        // Every good reading, on the loop's thread.
        std::function<void(const HumidityReading&)> reading;
        // The first failure of an episode (a HumiditySensorError of the
        // reading, a RelayError of a switch), on the loop's thread; the loop
        // waits until it returns.
        std::function<void(std::exception_ptr)> failure;
        // The episode of the source ended after that many failed passes: a
        // reading came, or a switch went through. On the loop's thread.
        std::function<void(HumidityFailureSource source, std::size_t failedPasses)> recovered;
    };
    // Shows one reading; called on the main thread.
    using Display = std::function<void(const HumidityReading&)>;

    static constexpr Clock::Duration pauseAfterReading = std::chrono::milliseconds(100);

    // Reads the band's limits from the settings store as HumidityLimits::storedBand
    // does (0.0 and 85.0 when absent).
    HumidityPollingLoop(std::shared_ptr<HumiditySensor> sensor, const UserDefaults& userDefaults,
                        Handlers handlers, std::shared_ptr<Sleeper> sleeper = systemSleeper());
    HumidityPollingLoop(const HumidityPollingLoop&) = delete;
    HumidityPollingLoop& operator=(const HumidityPollingLoop&) = delete;

    std::shared_ptr<HumiditySensor> humiditySensor() const;
    void setHumiditySensor(std::shared_ptr<HumiditySensor> sensor);
    // Takes the sensor from the loop while its handle is exchanged: until
    // setHumiditySensor, passes read nothing and report nothing, and a pass
    // that was reading the old handle does not report its failure.
    std::shared_ptr<HumiditySensor> detachHumiditySensor();
    // The relay the band switches; none leaves the relay alone.
    std::shared_ptr<Relay> relay() const;
    void setRelay(std::shared_ptr<Relay> relay);
    // Where readings are shown. At most one display waits for the main
    // thread: a reading that comes while one is pending is not shown.
    void setDisplay(Display display);

    double minHumidity() const { return minHumidity_.load(); }
    double maxHumidity() const { return maxHumidity_.load(); }
    // The band from the next reading on (the humidity window's limits).
    void setLimits(double minHumidity, double maxHumidity);

    // Runs the loop on the calling thread until stopReading(); at most once.
    void run();
    // Any thread: the loop ends after the reading under way (or does not start).
    void stopReading();
    bool readingFromHumiditySensor() const { return running_.load() && !stopRequested_.load(); }
    // True once run() has returned, the relay opened and the sensor released.
    bool ended() const { return ended_.load(); }

  private:
    struct DisplaySlot {
        Semaphore pending{1};
        Display display;
    };

    // The failures of one source since it last worked; the loop's thread only.
    struct FailureEpisode {
        std::size_t failedPasses = 0;
    };

    struct PassSensor {
        std::shared_ptr<HumiditySensor> sensor;
        bool detached = false;
    };

    void readOnce();
    PassSensor sensorForPass() const;
    static HumidityReading readSensor(const std::shared_ptr<HumiditySensor>& sensor);
    void showReading(const HumidityReading& reading);
    // Runs one relay step (true when it switched the relay) and keeps the
    // relay's episode; answers the failure when it begins an episode.
    std::exception_ptr relayStep(const std::function<bool()>& step);
    // The band rule for one humidity value, against the relay's known state;
    // true when it switched. Throws RelayError.
    bool triggerRelayBasedOnHumidity(double humidity);
    // Opens the relay unless it is known open; true when it switched.
    bool holdRelayOpen();
    // Counts a failure; answers it when it begins an episode.
    static std::exception_ptr failed(FailureEpisode& episode, std::exception_ptr error);
    void succeeded(FailureEpisode& episode, HumidityFailureSource source) const;
    void report(const std::exception_ptr& firstFailure) const;
    void finish();

    const Handlers handlers_;
    const std::shared_ptr<Sleeper> sleeper_;
    std::atomic<double> minHumidity_;
    std::atomic<double> maxHumidity_;

    mutable std::mutex mutex_;
    std::shared_ptr<HumiditySensor> sensor_;
    bool sensorDetached_ = false;
    std::shared_ptr<Relay> relay_;
    std::shared_ptr<DisplaySlot> displaySlot_;

    FailureEpisode sensorEpisode_;
    FailureEpisode relayEpisode_;

    std::atomic<bool> running_{false};
    std::atomic<bool> stopRequested_{false};
    std::atomic<bool> ended_{false};
};

} // namespace Dotfield
