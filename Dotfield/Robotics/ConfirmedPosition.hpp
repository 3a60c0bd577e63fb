#pragma once
// A position the program acts on or shows must be one the line could not have
// made. The controllers' position replies carry no check that would reveal an
// added or changed digit: a stray '1' inside "8000" still reads as a number,
// and so does a reply cut short by a stray carriage return. So, beyond the
// strict reading of each reply against its form:
//
//  - a reading outside the axes' travel, widened by a margin, is refused as
//    garbled (Robot::isPlausiblePosition);
//  - a reading is taken when the next one agrees with it exactly, which is
//    what two reads of standing axes do;
//  - two readings that differ are weighed axis by axis against the axes'
//    status, read as two status reads in a row agree on it (AgreedReading.hpp):
//    an axis that stands must read the same count twice (within one count:
//    exactly), with no allowance for speed; an axis that moves may differ
//    by no more than it can travel (AxisTravel.hpp) between the start of the
//    first read and the end of the second on the link's own clock, plus one
//    count. The axis was where a reading says at some moment inside that
//    read, so nothing more is allowed: the reads' own line time is inside the
//    span, and a read that comes late lends only what the axis can travel in
//    that time, which its move bounds;
//  - an axis that stopped between the two readings (an agreed status of this
//    confirmation saw it standing after the first read began and before the
//    second began) may differ by what it can travel from the start of the
//    first read until it was seen standing, plus one count: the second
//    reading is of the axis at rest. Without this, an axis that comes to rest
//    while its position is confirmed costs a reading more, and with a reply
//    the line disturbed, the reads can run out;
//  - a refused reply or reading is dropped (the line settled by the reader)
//    and the position read again, at most mostPositionReads times.
//
// What no check can reveal: the same wrong digits twice in a row; two
// statuses garbled alike; while an axis moves, a wrong reading within its
// reach of the one before.
//
// A controller that answered nothing at all to the first read has stopped
// answering: that error ends the confirmation at once. A silence after the
// controller answered in the same confirmation is taken for a disturbed line
// once; a second silence in a row ends it.

#include <cstddef>
#include <functional>

#include "Dotfield/Platform/Clock.hpp"
#include "VeltranePatterns/Source/Geometry/Coordinate.hpp"

namespace Dotfield {

inline constexpr int mostPositionReads = 5;

// A point's component on an axis: 0 is x, 1 is y, 2 is z.
inline double axisOf(const VeltranePatterns::Coordinate& point, std::size_t axis) {
    return axis == 0 ? point.x : axis == 1 ? point.y : point.z;
}

struct PositionReadChecks {
    // One reading of the position (µm). Throws CommunicationsError.
    std::function<VeltranePatterns::Coordinate()> read;
    // One read of every axis's status: which axes the controllers say move
    // now. Asked only when two readings differ, and agreed before it counts.
    // Throws CommunicationsError.
    std::function<VeltranePatterns::AxisFlags()> axesMoving;
    // How far (µm) each axis can travel from the first time to the second.
    std::function<VeltranePatterns::Coordinate(Clock::TimePoint, Clock::TimePoint)> reach;
    // The step (µm) in which each axis's controller reports it.
    VeltranePatterns::Coordinate oneCount;
    // Whether a reading can be a position of the axes at all.
    std::function<bool(const VeltranePatterns::Coordinate&)> plausible;
    // Told the agreed status and the time its reads ended; may be empty.
    std::function<void(const VeltranePatterns::AxisFlags&, Clock::TimePoint)> statusAgreed;
};

// The confirmed position, the reads timed on the link's clock. Throws the
// CommunicationsError of the last failed read, or corruptedResponse when the
// readings kept disagreeing.
VeltranePatterns::Coordinate confirmedPosition(const PositionReadChecks& checks, const Clock& linkClock);

} // namespace Dotfield
