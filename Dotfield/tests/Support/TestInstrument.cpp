#include "Dotfield/tests/Support/TestInstrument.hpp"

#include <utility>

#include "Dotfield/Instrument/SerialLink/OpenSerialPort.hpp"
#include "Dotfield/tests/Support/WorldLinkClock.hpp"
#include "adapterdriver/Device/DeviceExtension.hpp"

namespace Dotfield::Testing {

TestInstrument::TestInstrument(Simulators::SimulatedInstrumentOptions options)
    : SimulatedDropwright(std::move(options)) {}

TestInstrument::~TestInstrument() {
    closePorts();
}

std::shared_ptr<SerialPort> TestInstrument::openPort(const SerialPortProperties& properties,
                                                     const SerialPortTiming& timing) {
    // On a stepped world, unless the test gives its links a clock of its
    // own, the positioner's runs on the world's: the time between two
    // position reads is the time the axes moved in. So do the others where
    // idle links move the world. (Links to a world in real time keep the
    // machine's clock unless the test gives them a WorldLinkClock.)
    SerialPortTiming onWorldTime = timing;
    const auto& worldClock = world()->clock();
    const bool stepped = std::dynamic_pointer_cast<Simulators::SteppedWorldClock>(worldClock) != nullptr;
    const bool moving = stepped && idleLinksMoveTheWorld_;
    const bool positionerLine = properties.portName.rfind(
                                    Simulators::SimulatedInstrument::dualAdapterDescription().product + " B", 0) == 0;
    if (onWorldTime.clock == systemClock() && stepped && (positionerLine || moving)) {
        onWorldTime.clock = std::make_shared<WorldLinkClock>(
            worldClock, moving ? lineIdle(properties.portName) : std::function<bool()>{});
    }
    auto port = openSerialPort(properties.portName, properties.baudRate, properties.evenParity,
                               std::move(onWorldTime));
    std::lock_guard lock(portsMutex_);
    ports_.push_back(port);
    return port;
}

std::function<bool()> TestInstrument::lineIdle(const std::string& portName) const {
    const auto startsWith = [&](const std::string& prefix) { return portName.rfind(prefix, 0) == 0; };
    const bool relay = startsWith(Simulators::SimulatedInstrument::relayAdapterDescription().product);
    const bool electronicsLine = startsWith(Simulators::SimulatedInstrument::dualAdapterDescription().product + " A");
    const int interface = relay || electronicsLine ? Simulators::SimulatedInstrument::electronicsInterface
                                                   : Simulators::SimulatedInstrument::positionerInterface;
    std::shared_ptr<Simulators::SimulatedPeer> peer = positioner();
    if (relay) {
        peer = relayBox();
    } else if (electronicsLine) {
        peer = electronics();
    }
    return [this, relay, interface, peer] {
        const auto adapter = relay ? cabling().relayAdapter() : cabling().dualAdapter();
        // Upstream first: the peer, the adapter, then the driver's transfers.
        return adapter && (!peer || !peer->hasPendingReplies()) && adapter->bytesTowardsHost(interface) == 0 &&
               cabling().bus()->bulkInTransfersWaiting(*adapter, interface) == adapterdriver::receiveSlotCount;
    };
}

TestInstrument::PortOpener TestInstrument::opener(SerialPortTiming timing) {
    return [this, timing = std::move(timing)](const SerialPortProperties& properties) {
        return openPort(properties, timing);
    };
}

void TestInstrument::closePorts() {
    std::vector<std::shared_ptr<SerialPort>> ports;
    {
        std::lock_guard lock(portsMutex_);
        ports.swap(ports_);
    }
    for (const auto& port : ports) {
        port->closeSerialPort();
    }
}

} // namespace Dotfield::Testing
