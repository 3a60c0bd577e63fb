/*
 * Each pass takes the sensor and the detach flag under the mutex, then reads outside it. It then
 * either hands the reading on and applies the band to the relay, or opens the relay and reports.
 * The mutex guards the sensor, the relay and the display slot. The limits are atomics, and the
 * failure episodes are touched only by the loop's thread. finish runs once, after the stop flag
 * ends the loop.
 */
#include "Dotfield/Application/Humidity/HumidityPollingLoop.hpp"

#include <optional>
#include <utility>

#include "Dotfield/Application/Humidity/HumidityLimits.hpp"
#include "Dotfield/Instrument/Errors/HumiditySensorError.hpp"
#include "Dotfield/Instrument/Settings/UserDefaults.hpp"
#include "Dotfield/Platform/MainQueue.hpp"

namespace Dotfield {

HumidityPollingLoop::HumidityPollingLoop(std::shared_ptr<HumiditySensor> sensor,
                                         const UserDefaults& userDefaults, Handlers handlers,
                                         std::shared_ptr<Sleeper> sleeper)
    : handlers_(std::move(handlers)), sleeper_(std::move(sleeper)), sensor_(std::move(sensor)) {
    // The limits come from the store, as HumidityLimits would read them; setLimits replaces them
    // later.
    const HumidityLimits::Band band = HumidityLimits::storedBand(userDefaults);
    minHumidity_.store(band.minHumidity);
    maxHumidity_.store(band.maxHumidity);
}

std::shared_ptr<HumiditySensor> HumidityPollingLoop::humiditySensor() const {
    std::lock_guard lock(mutex_);
    return sensor_;
}

void HumidityPollingLoop::setHumiditySensor(std::shared_ptr<HumiditySensor> sensor) {
    std::lock_guard lock(mutex_);
    sensor_ = std::move(sensor);
    // Attaching a sensor clears the detach flag, so the next pass reads again.
    sensorDetached_ = false;
}

std::shared_ptr<HumiditySensor> HumidityPollingLoop::detachHumiditySensor() {
    std::lock_guard lock(mutex_);
    sensorDetached_ = true;
    return std::exchange(sensor_, nullptr);
}

std::shared_ptr<Relay> HumidityPollingLoop::relay() const {
    std::lock_guard lock(mutex_);
    return relay_;
}

void HumidityPollingLoop::setRelay(std::shared_ptr<Relay> relay) {
    std::lock_guard lock(mutex_);
    relay_ = std::move(relay);
}

void HumidityPollingLoop::setDisplay(Display display) {
    std::shared_ptr<DisplaySlot> slot;
    if (display) {
        // Each display gets a new slot with its own permit, so a show still pending on the old
        // slot cannot block the new one. A null display clears the slot.
        slot = std::make_shared<DisplaySlot>();
        slot->display = std::move(display);
    }
    std::lock_guard lock(mutex_);
    displaySlot_ = std::move(slot);
}

void HumidityPollingLoop::setLimits(double minHumidity, double maxHumidity) {
    minHumidity_.store(minHumidity);
    maxHumidity_.store(maxHumidity);
}

void HumidityPollingLoop::run() {
    // The exchange makes a second call return at once.
    if (running_.exchange(true)) {
        return;
    }
    // When stop was requested before run, no pass runs, but finish still opens the relay and
    // releases the sensor.
    while (!stopRequested_.load()) {
        readOnce();
    }
    finish();
}

void HumidityPollingLoop::stopReading() {
    stopRequested_.store(true);
}

void HumidityPollingLoop::readOnce() {
    std::optional<HumidityReading> reading;
    std::exception_ptr sensorFailure;
    const auto [sensor, detached] = sensorForPass();
    if (!detached) {
        try {
            reading = readSensor(sensor);
        } catch (...) {
            sensorFailure = std::current_exception();
        }
    }
    // A null sensor that is not detached falls through and is reported as sensorDisconnected. A
    // sensor swapped during the read is compared against a fresh snapshot.
    if (!reading && (detached || (sensor && sensorForPass().sensor != sensor))) {
        // The sensor is being exchanged (reconnected), or was while this pass
        // read it and its handle was released under the read: a failure of a
        // handle that is gone is nobody's to hear; the next pass reads anew.
        sleeper_->sleep(pauseAfterReading);
        return;
    }
    if (reading) {
        succeeded(sensorEpisode_, HumidityFailureSource::sensor);
        if (handlers_.reading) {
            handlers_.reading(*reading);
        }
        showReading(*reading);
        report(relayStep(
            [this, humidity = reading->relativeHumidity] { return triggerRelayBasedOnHumidity(humidity); }));
    } else {
        // The relay is safe before the operator is asked anything.
        const auto relayFailure = relayStep([this] { return holdRelayOpen(); });
        // The sensor's failure is handed on before the relay's, and both only after the relay has
        // been tried.
        report(failed(sensorEpisode_, sensorFailure));
        report(relayFailure);
    }
    sleeper_->sleep(pauseAfterReading);
}

HumidityPollingLoop::PassSensor HumidityPollingLoop::sensorForPass() const {
    std::lock_guard lock(mutex_);
    return {sensor_, sensorDetached_};
}

HumidityReading HumidityPollingLoop::readSensor(const std::shared_ptr<HumiditySensor>& sensor) {
    if (!sensor) {
        throw HumiditySensorError(HumiditySensorErrorKind::sensorDisconnected);
    }
    return sensor->readFromHumiditySensor();
}

std::exception_ptr HumidityPollingLoop::relayStep(const std::function<bool()>& step) {
    try {
        if (step()) {
            // A relay episode ends only when a step switched. A pass with no relay, or one already
            // in the wanted state, leaves the count running.
            succeeded(relayEpisode_, HumidityFailureSource::relay);
        }
        return nullptr;
    } catch (...) {
        return failed(relayEpisode_, std::current_exception());
    }
}

std::exception_ptr HumidityPollingLoop::failed(FailureEpisode& episode, std::exception_ptr error) {
    // The post-increment makes the first failure see 0 and be returned. After three failed passes,
    // the next success calls recovered with 3.
    return episode.failedPasses++ == 0 ? std::move(error) : nullptr;
}

void HumidityPollingLoop::succeeded(FailureEpisode& episode, HumidityFailureSource source) const {
    const std::size_t failedPasses = std::exchange(episode.failedPasses, 0);
    if (failedPasses > 0 && handlers_.recovered) {
        handlers_.recovered(source, failedPasses);
    }
}

void HumidityPollingLoop::report(const std::exception_ptr& firstFailure) const {
    if (firstFailure && handlers_.failure) {
        handlers_.failure(firstFailure);
    }
}

void HumidityPollingLoop::showReading(const HumidityReading& reading) {
    std::shared_ptr<DisplaySlot> slot;
    {
        std::lock_guard lock(mutex_);
        slot = displaySlot_;
    }
    // tryWait takes the single permit and fails while the previous reading waits for the main
    // thread; the lambda gives it back.
    if (!slot || !slot->pending.tryWait()) {
        return;
    }
    // The slot is captured by value, so it outlives a setDisplay that replaces it.
    MainQueue::main().async([slot, reading] {
        slot->display(reading);
        slot->pending.signal();
    });
}

bool HumidityPollingLoop::triggerRelayBasedOnHumidity(double humidity) {
    const auto relay = this->relay();
    if (!relay) {
        return false;
    }
    // The box's state is unknown until something has switched it, so the
    // first reading outside the band switches whatever the box was left in.
    bool switched = false;
    // With a band of 40 to 60, a reading of 65 opens a relay known closed, 35 closes it, and 50
    // does nothing. An unknown state differs from both, so it is switched.
    if (humidity > maxHumidity_.load() && relay->knownState() != RelayState::open) {
        relay->switchRelay(RelayState::open);
        switched = true;
    }
    if (humidity < minHumidity_.load() && relay->knownState() != RelayState::closed) {
        relay->switchRelay(RelayState::closed);
        switched = true;
    }
    return switched;
}

bool HumidityPollingLoop::holdRelayOpen() {
    const auto relay = this->relay();
    if (!relay || relay->knownState() == RelayState::open) {
        return false;
    }
    relay->switchRelay(RelayState::open);
    return true;
}

void HumidityPollingLoop::finish() {
    if (const auto relay = this->relay()) {
        try {
            // The relay is opened without checking its known state, so the loop ends with it open
            // wherever that succeeds.
            relay->switchRelay(RelayState::open);
        } catch (...) {
            // The loop is ending; a relay that cannot be reached stays as it is.
        }
    }
    if (const auto sensor = humiditySensor()) {
        sensor->releaseHumiditySensor();
    }
    // The flag is set last, so ended() turns true only after the relay and the sensor have been
    // dealt with.
    ended_.store(true);
}

} // namespace Dotfield
