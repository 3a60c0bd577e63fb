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
//  - two readings that differ are taken only when the status of every axis
//    that differs says it moves, and it differs by no more than the axis can
//    travel between the start of the first read and the end of the second;
//  - a refused reply or reading is dropped (the line settled by the reader)
//    and the position read again, at most mostPositionReads times.
//
// What no check can reveal: the same wrong digits twice in a row, or, while
// an axis moves, a wrong reading within its reach of the one before.
//
// A controller that answered nothing at all to the first read has stopped
// answering: that error ends the confirmation at once. A silence after the
// controller answered in the same confirmation is taken for a disturbed line
// once; a second silence in a row ends it.

#include <functional>

#include "Dotfield/Instrument/Settings/UserDefaults.hpp"
#include "Dotfield/Platform/Clock.hpp"
#include "VeltranePatterns/Source/Geometry/Coordinate.hpp"

namespace Dotfield {

inline constexpr int mostPositionReads = 5;

struct PositionReadChecks {
    // One reading of the position (µm). Throws CommunicationsError.
    std::function<VeltranePatterns::Coordinate()> read;
    // Which axes the controllers say move now; asked only when two
    // readings differ. Throws CommunicationsError.
    std::function<VeltranePatterns::AxisFlags()> axesMoving;
    // The farthest (µm) each axis can travel in the time given.
    std::function<VeltranePatterns::Coordinate(Clock::Duration)> reach;
    // Whether a reading can be a position of the axes at all.
    std::function<bool(const VeltranePatterns::Coordinate&)> plausible;
};

// How far axes running at these speeds (µm/s) travel in the time, and in the
// time the line takes for two readings besides (the allowance), which the
// clock of a simulated instrument need not have seen pass.
VeltranePatterns::Coordinate reachAtSpeeds(const AxisValues& speeds, Clock::Duration elapsed,
                                           Clock::Duration allowance);

// The confirmed position. Throws the CommunicationsError of the last failed
// read, or corruptedResponse when the readings kept disagreeing.
VeltranePatterns::Coordinate confirmedPosition(const PositionReadChecks& checks, const Clock& clock);

} // namespace Dotfield
