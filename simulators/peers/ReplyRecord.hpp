#pragma once
// What a simulated positioner's reply told of its axes, and when the peer made
// it: the world's time at which the controller took the positions it put into
// the reply. A test weighs a reading the host believed against where the axes
// truly were when each reply of its question was made.

#include <array>
#include <chrono>
#include <cstddef>
#include <optional>

namespace Simulators {

struct ReplyRecord {
    // The reply's number among all the peer produced, from 0 (replyCount()
    // before it).
    std::size_t reply = 0;
    // The world's time when the peer made it.
    std::chrono::nanoseconds madeAt{0};
    // The position of each axis (X, Y, Z) it reported, in the world's frame
    // (µm); none for an axis it did not report.
    std::array<std::optional<double>, 3> positions{};
};

} // namespace Simulators
