#pragma once
// The simulated instrument's time as the clock of the links to it: what the
// link measures (the time between two position reads, how long a reply took)
// is the time the world's axes and lines moved in, at any world rate.
//
// On a world that runs by itself a wait is never shorter in the machine's
// time than the time it is given (a world run faster than real time does not
// shorten a time-out, which a loaded machine would then miss), and ends once
// the world has reached its deadline too.
//
// A stepped world moves only when told: bytes on its lines move it to the
// time they arrive. Given how to tell that the link's line is idle, a wait
// on it ends at once when the signal comes, and moves the world to its
// deadline as soon as the line is idle (no byte on its way to the host, none
// the peer still has to send, and every transfer the driver got back from
// the bus handed to it again): then no byte can come before the deadline,
// and the machine's load changes nothing the link sees. While the line is
// busy it waits for it. Without it, a wait is the machine's time, and a
// wait that runs out moves the world to its deadline.

#include <functional>
#include <memory>

#include "Dotfield/Platform/Clock.hpp"
#include "simulators/instrument/World/WorldClock.hpp"

namespace Dotfield::Testing {

class WorldLinkClock final : public Clock {
  public:
    // lineIdle: for a stepped world, whether the link's line is idle.
    explicit WorldLinkClock(std::shared_ptr<Simulators::WorldClock> world, std::function<bool()> lineIdle = {})
        : world_(std::move(world)), lineIdle_(std::move(lineIdle)) {}
    TimePoint now() const override;
    bool waitUntil(TimePoint deadline, WakeSignal& signal) override;

  private:
    bool waitOnStepped(std::chrono::nanoseconds due, WakeSignal& signal);

    const std::shared_ptr<Simulators::WorldClock> world_;
    const std::function<bool()> lineIdle_;
};

} // namespace Dotfield::Testing
