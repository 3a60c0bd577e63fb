#include "Dotfield/tests/Support/TestInstrument.hpp"

#include <utility>

#include "Dotfield/Instrument/SerialLink/OpenSerialPort.hpp"
#include "Dotfield/tests/Support/WorldLinkClock.hpp"

namespace Dotfield::Testing {

TestInstrument::TestInstrument(Simulators::SimulatedInstrumentOptions options)
    : SimulatedDropwright(std::move(options)) {}

TestInstrument::~TestInstrument() {
    closePorts();
}

std::shared_ptr<SerialPort> TestInstrument::openPort(const SerialPortProperties& properties,
                                                     const SerialPortTiming& timing) {
    // Unless the test gives its links a clock of its own, they run on the
    // world's: the time they measure is the time the world moved in. (A
    // world clock of a test's own making that moves as it is read keeps the
    // machine's time on its links.)
    SerialPortTiming onWorldTime = timing;
    const auto& worldClock = world()->clock();
    const bool stepsOrRuns = std::dynamic_pointer_cast<Simulators::SteppedWorldClock>(worldClock) ||
                             std::dynamic_pointer_cast<Simulators::RealTimeWorldClock>(worldClock);
    if (onWorldTime.clock == systemClock() && stepsOrRuns) {
        onWorldTime.clock = std::make_shared<WorldLinkClock>(worldClock);
    }
    auto port = openSerialPort(properties.portName, properties.baudRate, properties.evenParity,
                               std::move(onWorldTime));
    std::lock_guard lock(portsMutex_);
    ports_.push_back(port);
    return port;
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
