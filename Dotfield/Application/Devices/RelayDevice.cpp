/*
 * Connects the relay over its own serial port and keeps the Relay object on the main thread. The
 * port is opened on the calling thread, then the main thread creates the Relay, hands it to the
 * humidity device and shows the relay window. Recovery reopens the port under the same Relay
 * object. A reopen that fails drops the relay, its window and its place in the humidity control.
 * release only closes the port.
 */
#include "Dotfield/Application/Devices/RelayDevice.hpp"

#include <utility>

#include "Dotfield/Application/Devices/HumidityDevice.hpp"
#include "Dotfield/Application/RecoveryAlerts.hpp"
#include "Dotfield/Instrument/Errors/RelayError.hpp"
#include "Dotfield/Instrument/Relay/Relay.hpp"
#include "Dotfield/Instrument/SerialLink/OpenSerialPort.hpp"
#include "Dotfield/Instrument/SerialLink/SerialPortProperties.hpp"
#include "Dotfield/Platform/MainQueue.hpp"

namespace Dotfield {

RelayDevice::RelayDevice(std::shared_ptr<DeviceContext> context, std::shared_ptr<HumidityDevice> humidity)
    : context_(std::move(context)), humidity_(std::move(humidity)) {}

// Port name, baud rate and parity come from the relay's serial-port properties, and the time-outs
// from the environment. Failure to open throws to the caller.
std::shared_ptr<SerialPort> RelayDevice::openLink() const {
    const auto link = properties(SerialPortType::relay);
    return openSerialPort(link.portName, link.baudRate, link.evenParity, context_->environment().serialPortTiming);
}

void RelayDevice::connect() {
    try {
        auto port = openLink();
        // relay_ is written only on the main thread. If the device is gone by then, the port just
        // opened is closed rather than left holding the adapter.
        MainQueue::main().async([weak = weak_from_this(), port] {
            const auto self = weak.lock();
            if (!self) {
                port->closeSerialPort();
                return;
            }
            self->relay_ = std::make_shared<Relay>();
            self->relay_->setSerialPort(port);
            // Whichever of the relay and the sensor comes first, the humidity
            // control gets the relay.
            self->humidity_->relayConnected(self->relay_);
            self->context_->windowStep(OperatorWindow::relayControls, "show the relay controls", false);
            self->context_->reportStatus(ShellDevice::relay, "Relay: connected");
        });
    } catch (...) {
        // No relay: no window, no alert.
        context_->reportStatus(ShellDevice::relay, "Relay: not connected");
    }
}

std::optional<RecoveryAlert> RelayDevice::recoveryAlert(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const RelayError& e) {
        return RecoveryAlert{
            AlertDevice::relay,
            ErrorAlertRequest{.content = relayRecoveryAlertContent(e),
                              .defaultAction = [this] { reconnect(); },
                              .alternateAction = [this] { context_->log(userCancelledErrorRecovery); }}};
    } catch (...) {
        return std::nullopt;
    }
}

void RelayDevice::reconnect() {
    const auto relay = relay_;
    if (!relay) {
        context_->log("No relay to reconnect");
        return;
    }
    // The old port is closed before a new one is opened on the same adapter.
    if (const auto port = relay->serialPort()) {
        port->closeSerialPort();
    }
    try {
        // The same Relay object takes the new port, so the humidity loop that holds it switches
        // through the new link with no hand-over.
        relay->setSerialPort(openLink());
        context_->reportStatus(ShellDevice::relay, "Relay: connected");
    } catch (...) {
        drop();
    }
}

void RelayDevice::drop() {
    // relay_ may already be null here. relayDropped then gets nullptr, which matches only a loop
    // that has no relay.
    const auto relay = std::exchange(relay_, nullptr);
    if (relay) {
        relay->setSerialPort(nullptr);
    }
    humidity_->relayDropped(relay);
    context_->dropWindow(OperatorWindow::relayControls);
    context_->reportStatus(ShellDevice::relay, "Relay: not connected");
}

void RelayDevice::release() {
    // Only closes the port: the humidity device, the window and the status line are left as they
    // are.
    if (const auto relay = std::exchange(relay_, nullptr)) {
        if (const auto port = relay->serialPort()) {
            port->closeSerialPort();
        }
    }
}

} // namespace Dotfield
