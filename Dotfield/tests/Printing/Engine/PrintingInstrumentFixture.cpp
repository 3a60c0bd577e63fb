/*
 * Builds the simulated instrument from the options a test chose before SetUp, then attaches the
 * host side to it: a robot model for the positioner, the electronics with its printing wrapper,
 * and the relay, each on a port the instrument opens. The world-time sleeper links the
 * electronics' manual clock to the world's clock. TearDown disconnects and releases these parts,
 * then closes the instrument's ports and drops the instrument last.
 */
#include "Dotfield/tests/Printing/Engine/PrintingInstrumentFixture.hpp"

#include "Dotfield/Instrument/DispenserStatus/DispenserStatusPoll.hpp"
#include "Dotfield/Instrument/HelperFunctions/TimerTicks.hpp"
#include "Dotfield/Instrument/SerialLink/SerialPortProperties.hpp"
#include "simulators/instrument/Positioners/Gilson/SimulatedGilsonController.hpp"
#include "simulators/instrument/Positioners/Proto/SimulatedProtoControllers.hpp"
#include "Dotfield/tests/Support/RobotModels.hpp"
#include "Dotfield/tests/Support/SampledDispenser.hpp"

namespace Dotfield::testing {

void PrintingInstrumentFixture::startStatusPoll() {
    startRepeatingTimer(*electronics, dispenserStatusPollInterval, dispenserStatusPollLeeway, [] {});
}

Simulators::SimulatedInstrumentOptions PrintingInstrumentFixture::optionsFor(const std::string& model) {
    // The plane's last two numbers equal the surfaceCant {0.01, -0.005} the print tests pass.
    return Testing::SimulatedInstrumentBuilder(model)
        .worldClock(std::make_shared<Simulators::SteppedWorldClock>())
        .start({20000.0, 30000.0, 20000.0})
        .surface(Simulators::SimulatedSurface::plane(3000.0, 0.01, -0.005))
        .options();
}

std::size_t PrintingInstrumentFixture::framesHeardByPositioner() const {
    // The IIb's bus is checked first; the other models are found by asking the instrument for each
    // controller type.
    if (bus) {
        return bus->transcript().size();
    }
    if (const auto gilson = instrument->positionerAs<Simulators::SimulatedGilsonController>()) {
        return gilson->transcript().size();
    }
    if (const auto proto = instrument->positionerAs<Simulators::SimulatedProtoControllers>()) {
        return proto->transcript().size();
    }
    // A non-fatal failure, so the test goes on with a count of 0.
    ADD_FAILURE() << "no transcript for this positioner";
    return 0;
}

void PrintingInstrumentFixture::SetUp() {
    instrument = std::make_unique<Testing::TestInstrument>(options);
    world = instrument->world();
    // Made once the world exists and before the electronics, which takes it in its timing.
    worldTime = std::make_shared<WorldRateSleeper>(electronicsClock, world->clock());
    positioner = instrument->positioner();
    // On failure SetUp returns early, which is why TearDown checks robot and instrument before
    // use.
    ASSERT_TRUE(positioner);
    bus = instrument->positionerAs<Simulators::SimulatedSmartMotorBus>();

    robot = Testing::makeRobotModel(options.positionerModel, store);
    robot->setSerialPort(robot->retrieveSerialPort(instrument->opener()));
    // The robot's current coordinate now matches the simulated start position.
    robot->readAndStoreCurrentPosition();

    electronics = std::make_shared<Electronics>(store, ElectronicsTiming{electronicsClock, worldTime});
    electronics->setSerialPort(instrument->openPort(properties(SerialPortType::electronics)));
    electronics->setHardwareGeneration(ElectronicsHardwareGeneration::redesign2016);
    printingElectronics = std::make_unique<ElectronicsForPrinting>(*electronics, worldTime);

    relay->setSerialPort(instrument->openPort(properties(SerialPortType::relay)));
}

void PrintingInstrumentFixture::sampleReferenceStatistics() {
    instrument->electronics()->setMeasurementNoise(2.0, 0.002, 11);
    sampleDispenserReferenceStatistics(*electronics);
}

void PrintingInstrumentFixture::TearDown() {
    if (robot) {
        robot->disconnectFromSerialPort();
    }
    // Released before the electronics it was built over.
    printingElectronics.reset();
    electronics.reset();
    if (instrument) {
        instrument->closePorts();
    }
    relay->setSerialPort(nullptr);
    robot.reset();
    instrument.reset();
}

} // namespace Dotfield::testing
