/*
 * Switches the relay box through its serial port and remembers the last state the box confirmed,
 * telling one observer whenever that known state changes. The port, the known state and the
 * observer share one mutex. Switching runs on the relay's own serial queue, and the observer is
 * always called with the lock released.
 */
#include "Dotfield/Instrument/Relay/Relay.hpp"

#include <utility>

#include "Dotfield/Instrument/Relay/RelayControl.hpp"

namespace Dotfield {

Relay::Relay() : serialDispatchQueue_("com.veltrane.Dotfield.relayCommunicationQueue", QueueRank::relay) {}

std::shared_ptr<SerialPort> Relay::serialPort() const {
    std::lock_guard lock(mutex_);
    return serialPort_;
}

void Relay::setSerialPort(std::shared_ptr<SerialPort> serialPort) {
    {
        std::lock_guard lock(mutex_);
        serialPort_ = std::move(serialPort);
        // A new link has confirmed nothing yet, so the old state is forgotten together with the
        // old port.
        knownState_.reset();
    }
    // Called after the lock is released, so the observer sees the state as unknown.
    knownStateChanged(std::nullopt);
}

std::optional<RelayState> Relay::knownState() const {
    std::lock_guard lock(mutex_);
    return knownState_;
}

void Relay::switchRelay(RelayState state) {
    serialDispatchQueue_.sync([this, state] {
        const auto port = serialPort();
        // When this throws, the lambda leaves before the known state is written, so a failed
        // switch keeps whatever state was known before.
        switchExternalRelay(state, port);
        {
            std::lock_guard lock(mutex_);
            // A port replaced during the exchange leaves the new link's state unknown.
            if (serialPort_ != port) {
                return;
            }
            knownState_ = state;
        }
        knownStateChanged(state);
    });
}

void Relay::setKnownStateObserver(KnownStateObserver observer) {
    std::lock_guard lock(mutex_);
    knownStateObserver_ = std::move(observer);
}

void Relay::knownStateChanged(std::optional<RelayState> state) const {
    // The observer is copied under the lock and run outside it, so an observer that calls back
    // into this Relay does not deadlock on the non-recursive mutex.
    KnownStateObserver observer;
    {
        std::lock_guard lock(mutex_);
        observer = knownStateObserver_;
    }
    if (observer) {
        observer(state);
    }
}

} // namespace Dotfield
