/*
 * Builds, for each test, a test instrument with a simulated Gilson controller and a
 * DropwrightDesktop robot, and supplies helpers that open links on the simulated world's time and
 * inspect what the host sent. SetUp creates the instrument, world and controller before makeRobot,
 * which builds the robot from the fixture's store and pauses; TearDown releases the robot and the
 * instrument in one call. bytesSince, occurrences and bufferedCommands read the controller's
 * record of host bytes and its transcript, and waitForWorldToStand polls until no axis moves.
 */
#include "Dotfield/tests/Robotics/Gilson/GilsonFixture.hpp"

#include <algorithm>
#include <cstdlib>

#include "Dotfield/tests/Support/Eventually.hpp"
#include "Dotfield/tests/Support/TestTiming.hpp"
#include "Dotfield/tests/Support/WorldLinkClock.hpp"

namespace Dotfield::testing {

namespace {

// Console messages go to standard error only with diagnostics on; the switch
// is read once, so it is set before any test runs.
const bool diagnosticsOn = [] {
    // Overwrite is 1, so a value already in the environment is replaced.
    setenv("DOTFIELD_DIAGNOSTICS", "1", 1);
    return true;
}();

} // namespace

GilsonFixture::GilsonFixture() {
    (void)diagnosticsOn;
}

void GilsonFixture::SetUp() {
    instrument = std::make_unique<Testing::TestInstrument>(options);
    world = instrument->world();
    controller = instrument->positionerAs<Controller>();
    // On failure ASSERT_TRUE returns from SetUp at once, so no robot is made when the positioner
    // is not a Controller.
    ASSERT_TRUE(controller);
    makeRobot();
}

void GilsonFixture::TearDown() {
    Testing::releaseRobotAndInstrument(robot, instrument);
}

void GilsonFixture::makeRobot() {
    robot = Robot::make<DropwrightDesktop>(store, systemClock(), pauses);
}

namespace {

// The link on the world's time: the time between two position reads is the
// time the axes moved in, at the world's rate.
SerialPortTiming onWorldTime(const Testing::TestInstrument& instrument) {
    auto timing = Testing::serialPortTiming();
    // Timeouts and waits on the link follow the world's clock, not wall time.
    timing.clock = std::make_shared<Testing::WorldLinkClock>(instrument.world()->clock());
    return timing;
}

} // namespace

std::shared_ptr<SerialPort> GilsonFixture::openPort(std::shared_ptr<Clock> clock) {
    auto timing = onWorldTime(*instrument);
    if (clock) {
        // A caller's clock, such as a ManualClock, replaces the world clock.
        timing.clock = std::move(clock);
    }
    return instrument->openPort({"Dual RS232 B", Controller::baudRate, true}, timing);
}

Robot::SerialPortOpener GilsonFixture::opener() {
    return instrument->opener(onWorldTime(*instrument));
}

void GilsonFixture::connect() {
    robot->setSerialPort(robot->retrieveSerialPort(opener()));
}

std::vector<std::uint8_t> GilsonFixture::bytesSince(std::size_t count) const {
    const std::vector<std::uint8_t> all = controller->bytesFromHost();
    // Clamping with min gives an empty result for a mark past the end: a mark of 10 over 7
    // recorded bytes yields nothing, not an out-of-range iterator.
    return std::vector<std::uint8_t>(all.begin() + static_cast<std::ptrdiff_t>(std::min(count, all.size())),
                                     all.end());
}

std::size_t GilsonFixture::occurrences(const std::vector<std::uint8_t>& bytes,
                                       const std::vector<std::uint8_t>& part) {
    std::size_t count = 0;
    // Each search restarts one byte past the last match's start, so overlapping matches count: {06
    // 06 06} holds {06 06} twice. An empty part matches at every position, giving bytes.size().
    for (auto at = bytes.begin();
         (at = std::search(at, bytes.end(), part.begin(), part.end())) != bytes.end(); ++at) {
        ++count;
    }
    return count;
}

std::vector<std::string> GilsonFixture::bufferedCommands() const {
    std::vector<std::string> commands;
    for (const std::string& entry : controller->transcript()) {
        if (entry.starts_with("buffered ")) {
            // Nine characters is the length of "buffered ", so only the command text is kept.
            commands.push_back(entry.substr(9));
        }
    }
    return commands;
}

void GilsonFixture::waitForWorldToStand() const {
    // An ASSERT in a helper returns only from this helper; the calling test carries on, with the
    // failure recorded.
    ASSERT_TRUE(Testing::eventually([&] {
        return !world->axis(Simulators::WorldAxis::x).moving && !world->axis(Simulators::WorldAxis::y).moving &&
               !world->axis(Simulators::WorldAxis::z).moving;
    })) << "an axis still moves";
}

} // namespace Dotfield::testing
