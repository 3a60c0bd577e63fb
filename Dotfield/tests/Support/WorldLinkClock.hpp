#pragma once
// The simulated instrument's time as the clock of the links to it: what the
// link measures (the time between two position reads, how long a reply took)
// is the time the world's axes and lines moved in, at any world rate.
//
// A wait is never shorter in the machine's time than the time it is given
// (a world run faster than real time does not shorten a time-out, which a
// loaded machine would then miss), and ends once the world has reached its
// deadline too: a world that moves only when told is moved there.

#include <memory>

#include "Dotfield/Platform/Clock.hpp"
#include "simulators/instrument/World/WorldClock.hpp"

namespace Dotfield::Testing {

class WorldLinkClock final : public Clock {
  public:
    explicit WorldLinkClock(std::shared_ptr<Simulators::WorldClock> world) : world_(std::move(world)) {}
    TimePoint now() const override;
    bool waitUntil(TimePoint deadline, WakeSignal& signal) override;

  private:
    const std::shared_ptr<Simulators::WorldClock> world_;
};

} // namespace Dotfield::Testing
