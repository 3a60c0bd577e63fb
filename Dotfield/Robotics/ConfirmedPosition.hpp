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
//    travel, at the speed it was last given, between the start of the first
//    read and the end of the second on the link's own clock, plus one count
//    of its controller (each reading rounds the axis to a whole count). The
//    axis was where a reading says at some moment inside that read, so
//    nothing more is allowed: the reads' own line time is inside the span;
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
    // How far apart (µm) two readings of each axis may lie when the first
    // read began the time given before the second one ended.
    std::function<VeltranePatterns::Coordinate(Clock::Duration)> reach;
    // Whether a reading can be a position of the axes at all.
    std::function<bool(const VeltranePatterns::Coordinate&)> plausible;
};

// How far axes running at these speeds (µm/s) travel in the time, plus one
// count (µm) of each axis's controller.
VeltranePatterns::Coordinate reachAtSpeeds(const AxisValues& speeds, Clock::Duration elapsed,
                                           const VeltranePatterns::Coordinate& oneCount);

// The confirmed position, the reads timed on the link's clock. Throws the
// CommunicationsError of the last failed read, or corruptedResponse when the
// readings kept disagreeing.
VeltranePatterns::Coordinate confirmedPosition(const PositionReadChecks& checks, const Clock& linkClock);

} // namespace Dotfield
