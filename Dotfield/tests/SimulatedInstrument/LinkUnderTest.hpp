#pragma once
// One link of the simulated instrument (a positioner, the relay box or the
// electronics of either generation), with the one question the link tests
// ask it again and again, its answer as text, and the waits for the bytes
// its peer still owes.

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Dotfield/Instrument/Electronics/WaveformGenerator.hpp"
#include "Dotfield/Instrument/HelperFunctions/SerialDispatch.hpp"
#include "Dotfield/Instrument/Relay/RelayControl.hpp"
#include "Dotfield/Instrument/SerialLink/SerialCommunication.hpp"
#include "Dotfield/Robotics/RobotConnection.hpp"
#include "Dotfield/tests/Support/Eventually.hpp"
#include "Dotfield/tests/Support/RobotModels.hpp"
#include "Dotfield/tests/Support/SimulatedInstrumentBuilder.hpp"

namespace Dotfield::testing {

using Bytes = std::vector<std::uint8_t>;

enum class LinkKind { positioner, relay, electronics };

struct LinkCase {
    std::string name;
    LinkKind kind;
    std::string model = "Generic";
    Simulators::SimulatedElectronics::Generation generation =
        Simulators::SimulatedElectronics::Generation::redesign2016;
    // Bytes that look like an answer of this link, sent where none belongs.
    Bytes plausibleAnswer;
    // The relay box's output, for the relay link.
    bool relayClosed = false;
};

class LinkUnderTest {
  public:
    // The world in real time unless a clock is given; a stepped one moves
    // on while the link waits on an idle line.
    explicit LinkUnderTest(const LinkCase& link, std::shared_ptr<Simulators::WorldClock> clock = nullptr)
        : link_(link) {
        Testing::SimulatedInstrumentBuilder builder(
            link.kind == LinkKind::positioner ? link.model : std::string("Generic"));
        builder.start({20000.0, 30000.0, 20000.0}).withoutSurface().electronics(link.generation);
        if (clock) {
            builder.worldClock(std::move(clock));
        }
        instrument_ = builder.build();
        instrument_->letIdleLinksMoveTheWorld();
        switch (link.kind) {
        case LinkKind::positioner:
            robot_ = Testing::makeRobotModel(link.model, store_);
            initializeConnectionToRobot(*robot_, instrument_->opener());
            port_ = robot_->serialPort();
            peer_ = instrument_->positioner();
            break;
        case LinkKind::relay:
            port_ = instrument_->openPort(properties(SerialPortType::relay));
            instrument_->relayBox()->setClosed(link.relayClosed);
            peer_ = instrument_->relayBox();
            break;
        case LinkKind::electronics:
            port_ = instrument_->openPort(properties(SerialPortType::electronics));
            peer_ = instrument_->electronics();
            break;
        }
    }

    ~LinkUnderTest() { Testing::releaseRobotAndInstrument(robot_, instrument_); }

    std::string ask() {
        switch (link_.kind) {
        case LinkKind::positioner: {
            const auto at =
                performOnQueueSync([&] { return robot_->readAndStoreCurrentPosition(); }, *robot_);
            return std::to_string(at.x) + " " + std::to_string(at.y) + " " + std::to_string(at.z);
        }
        case LinkKind::relay:
            return readExternalRelayStatus(port_) ? "closed" : "open";
        case LinkKind::electronics:
            setElectronicsRelayState(ElectronicsRelayState::waveformGeneratorState, *port_);
            return "generator";
        }
        return "";
    }

    // Returns once every byte the peer still owes has left the adapter.
    void awaitOwedBytesSent() {
        ASSERT_TRUE(Testing::eventually([&] { return !peer_->hasPendingReplies(); }));
        ASSERT_TRUE(Testing::eventually([&] {
            return instrument_->cabling().dualAdapter()->bytesTowardsHost(0) == 0 &&
                   instrument_->cabling().dualAdapter()->bytesTowardsHost(1) == 0 &&
                   instrument_->cabling().relayAdapter()->bytesTowardsHost(0) == 0;
        }));
    }

    // Returns once every byte the peer still owes has reached the host.
    void awaitOwedBytes() {
        awaitOwedBytesSent();
        // The last USB packet on its way into the receive queue.
        Testing::eventually([&] { return bytesAvailableOnSerialPort(*port_) > 0; }, {},
                            std::chrono::milliseconds(200));
    }

    Simulators::SimulatedPeer& peer() { return *peer_; }
    SerialPort& port() { return *port_; }

  private:
    LinkCase link_;
    std::shared_ptr<UserDefaults> store_ = std::make_shared<UserDefaults>(UserDefaults::CustomDictionary{});
    std::unique_ptr<Testing::TestInstrument> instrument_;
    std::shared_ptr<Robot> robot_;
    std::shared_ptr<SerialPort> port_;
    std::shared_ptr<Simulators::SimulatedPeer> peer_;
};

} // namespace Dotfield::testing
