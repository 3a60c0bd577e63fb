/*
 * Runs the loading, emptying, rinsing and solution-change sequences over a fixed copy of the
 * wells. Each public sequence first gathers every well it will visit and checks their positions
 * and times, and only then moves the robot, so a refusal leaves the robot and the record
 * untouched. Moves go through moveTo at the travel height, dwells through the sleeper, sprays
 * through sprayAtWell. The roles D, W and R are looked up by name in wells_ each time they are
 * needed.
 */
#include "Dotfield/Printing/SolutionWells/SolutionWellSequences.hpp"

#include <cmath>

#include "Diagnostics/DiagnosticHooks.hpp"
#include "Dotfield/Printing/SolutionWells/SolutionWellError.hpp"
#include "Dotfield/Printing/SolutionWells/SolutionWellList.hpp"
#include "Dotfield/Printing/SolutionWells/SolutionWellPosition.hpp"
#include "Dotfield/Printing/SolutionWells/WellNames.hpp"
#include "Dotfield/Robotics/Robot.hpp"

namespace Dotfield {

using VeltranePatterns::Coordinate;

// The spray and the wells are moved in; the robot, sleeper and record are held by reference and
// must outlive the sequences.
SolutionWellSequences::SolutionWellSequences(Robot& robot, WellSpray spray, Sleeper& sleeper,
                                             SolutionInDispenserRecord& record,
                                             std::vector<SolutionWell> wells, Coordinate a1WellPosition)
    : robot_(robot), spray_(std::move(spray)), sleeper_(sleeper), record_(record), wells_(std::move(wells)),
      a1WellPosition_(a1WellPosition) {}

// ---- Roles ---------------------------------------------------------------------------

std::optional<SolutionWell> SolutionWellSequences::solutionInDispenser() const {
    // None when nothing is recorded or no well in wells_ has the recorded name.
    return solutionWell(wells_, record_.name());
}

SolutionWell SolutionWellSequences::wasteWell(const SolutionWell& solution) const {
    // A waste name that matches no well falls back to the solution's own well.
    return solutionWell(wells_, solution.wasteWell).value_or(solution);
}

SolutionWell SolutionWellSequences::rinseWell(const SolutionWell& solution) const {
    return solutionWell(wells_, solution.rinseWell).value_or(solution);
}

std::vector<SolutionWell> SolutionWellSequences::emptyingWells(const SolutionWell& solution,
                                                               bool rinsing) const {
    // Waste first, then rinse only when rinsing and at least one cycle is set, so the checks cover
    // exactly the wells the sequence will visit.
    std::vector<SolutionWell> visited{wasteWell(solution)};
    if (rinsing && solution.rinseCycles > 0) {
        visited.push_back(rinseWell(solution));
    }
    return visited;
}

void SolutionWellSequences::requirePositions(const std::vector<SolutionWell>& wells) {
    for (const auto& well : wells) {
        requireDeckPosition(well, a1WellPosition_, robot_);
    }
}

void SolutionWellSequences::requireFiniteTimes(const SolutionWell* emptied, bool rinsing,
                                               const SolutionWell* dwelledIn) const {
    // A time counts as finite when its value in seconds is neither infinite nor NaN.
    const auto finite = [](const Zovudidova::Duration& time) {
        return std::isfinite(time.value(Zovudidova::TimeUnit::seconds));
    };
    if (emptied != nullptr) {
        if (!finite(emptied->timeToEmpty)) {
            throw Diagnostics::logAndReturnError(SolutionWellError::timeToEmptyNotFinite(emptied->name));
        }
        // The rinse well's reload time matters only when a cycle will dwell there.
        if (rinsing && emptied->rinseCycles > 0) {
            const SolutionWell rinse = rinseWell(*emptied);
            if (!finite(rinse.reloadTime)) {
                throw Diagnostics::logAndReturnError(SolutionWellError::reloadTimeNotFinite(rinse.name));
            }
        }
    }
    if (dwelledIn != nullptr && !finite(dwelledIn->reloadTime)) {
        throw Diagnostics::logAndReturnError(SolutionWellError::reloadTimeNotFinite(dwelledIn->name));
    }
}

// ---- Steps ---------------------------------------------------------------------------

double SolutionWellSequences::travelHeight() const {
    // Falls back to the robot's default when no safe pickup height is set.
    return robot_.safePickupHeight().value_or(robot_.defaultSafePickupHeight());
}

void SolutionWellSequences::moveTo(const Coordinate& position) {
    robot_.moveToPosition(position, travelHeight());
}

void SolutionWellSequences::moveToWell(const SolutionWell& well) {
    // The position lookup repeats the check, so a well not passed to requirePositions still cannot
    // send the robot off its plate.
    moveTo(requireDeckPosition(well, a1WellPosition_, robot_));
}

void SolutionWellSequences::dwell(const Zovudidova::Duration& duration) {
    sleeper_.sleep(nonNegativeDuration(duration));
}

void SolutionWellSequences::emptyInto(const SolutionWell& solution, const SolutionWell& target,
                                      bool returnToStart) {
    sprayAtWell(solution, target, returnToStart, robot_, spray_, a1WellPosition_, travelHeight());
}

void SolutionWellSequences::rinseCycles(const SolutionWell& solution) {
    const SolutionWell rinse = rinseWell(solution);
    const SolutionWell waste = wasteWell(solution);
    // Zero cycles skips the loop; 3 cycles make rinse, dwell, empty three times, every spray going
    // into W.
    for (std::uint64_t cycle = 0; cycle < solution.rinseCycles; ++cycle) {
        moveToWell(rinse);
        dwell(rinse.reloadTime);
        emptyInto(solution, waste, false);
    }
}

// ---- Sequences ---------------------------------------------------------------------------

void SolutionWellSequences::load(const SolutionWell& selected) {
    // Taken before any move so the sequence can end where it began.
    const Coordinate start = robot_.currentCoordinate();
    const auto inDispenser = solutionInDispenser();
    // Loading the well already in the dispenser skips emptying and only reloads.
    const bool emptying = inDispenser && !wellNamesEqual(inDispenser->name, selected.name);
    std::vector<SolutionWell> visited =
        emptying ? emptyingWells(*inDispenser, false) : std::vector<SolutionWell>{};
    visited.push_back(selected);
    requirePositions(visited);
    // The check runs before the first move below, so a bad well stops the sequence with nothing
    // moved.
    requireFiniteTimes(emptying ? &*inDispenser : nullptr, false, &selected);

    if (emptying) {
        emptyInto(*inDispenser, wasteWell(*inDispenser), false);
    }
    moveToWell(selected);
    dwell(selected.reloadTime);
    moveTo(start);
    // The record changes only after the robot is back at the start; an error on the way leaves the
    // old record.
    record_.set(selected.name);
}

void SolutionWellSequences::empty() {
    // With nothing in the dispenser nothing moves, yet the record is still cleared.
    if (const auto inDispenser = solutionInDispenser()) {
        requirePositions(emptyingWells(*inDispenser, false));
        requireFiniteTimes(&*inDispenser, false, nullptr);
        // returnToStart is true here since no further step follows.
        emptyInto(*inDispenser, wasteWell(*inDispenser), true);
    }
    record_.set(std::nullopt);
}

void SolutionWellSequences::rinse() {
    if (const auto inDispenser = solutionInDispenser()) {
        requirePositions(emptyingWells(*inDispenser, true));
        requireFiniteTimes(&*inDispenser, true, nullptr);
        const Coordinate start = robot_.currentCoordinate();
        // No return here: the rinse cycles follow, and the move back to start comes after them.
        emptyInto(*inDispenser, wasteWell(*inDispenser), false);
        rinseCycles(*inDispenser);
        moveTo(start);
    }
    record_.set(std::nullopt);
}

void SolutionWellSequences::changeSolutionInDispenser(const SolutionWell& well, bool reloading) {
    const auto recorded = record_.name();
    // Only a non-reloading change can be skipped; a reload always dwells again.
    if (!reloading && recorded && wellNamesEqual(*recorded, well.name)) {
        return;
    }
    // Reloading never empties, so no D is looked up and no emptying wells join the checks.
    const auto inDispenser = reloading ? std::nullopt : solutionInDispenser();
    std::vector<SolutionWell> visited =
        inDispenser ? emptyingWells(*inDispenser, true) : std::vector<SolutionWell>{};
    visited.push_back(well);
    requirePositions(visited);
    requireFiniteTimes(inDispenser ? &*inDispenser : nullptr, true, &well);

    // Manual parameters are set after all checks; an error after this leaves them in place.
    robot_.useManualPositioningMovementParameters();
    if (!reloading) {
        // A fresh reading, not the last known position, is the point the change returns to.
        const Coordinate start = robot_.readAndStoreCurrentPosition();
        if (inDispenser) {
            emptyInto(*inDispenser, wasteWell(*inDispenser), false);
            rinseCycles(*inDispenser);
        }
        moveToWell(well);
        dwell(well.reloadTime);
        // Here the record is set before the move back, unlike the reload branch, which records
        // after it.
        record_.set(well.name);
        moveTo(start);
    } else {
        const Coordinate start = robot_.currentCoordinate();
        moveToWell(well);
        dwell(well.reloadTime);
        moveTo(start);
        record_.set(well.name);
    }
    // Reached only when every step succeeded.
    robot_.usePatternPrintingMovementParameters();
}

} // namespace Dotfield
