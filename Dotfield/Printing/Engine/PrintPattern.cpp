/*
 * This is the engine's entry point. It checks the start position and the UV relay, works out the
 * pattern's anchor, switches the robot to pattern printing speeds, and hands the work to
 * PrintingRun. A PrintClosingSequence around the run resumes the poll and restores manual speeds
 * however the run ends, and any error is rethrown unchanged.
 */
#include "Dotfield/Printing/Engine/PrintPattern.hpp"

#include <stdexcept>
#include <string>

#include "Dotfield/Printing/Engine/PrintingRun.hpp"
#include "Dotfield/Printing/Engine/PrintClosingSequence.hpp"
#include "Dotfield/Printing/Modes/PrintingElectronics.hpp"
#include "Dotfield/Printing/Modes/RelaySwitching.hpp"
#include "Dotfield/Robotics/Robot.hpp"
#include "Diagnostics/DiagnosticHooks.hpp"

namespace Dotfield {

namespace {

// The starting layer and item must lie in the pattern; the item may be one
// past the layer's last (the layer's curing is then all that is left of it),
// and past the last layer only the curing after the pattern is left.
void requireStartInPattern(const VeltranePatterns::Pattern& pattern, int initialLayer, int initialPatternItem) {
    const auto& layers = pattern.solutionLayers();
    // The layer may equal the layer count. For example, with 3 layers, values 0 to 3 pass, and 3
    // leaves only the curing after the pattern.
    if (initialLayer < 0 || static_cast<std::size_t>(initialLayer) > layers.size()) {
        throw Diagnostics::logAndReturnError(std::out_of_range(
            "Starting layer " + std::to_string(initialLayer) + " is outside the pattern's " +
            std::to_string(layers.size()) + " layers"));
    }
    // Past the last layer there are no items, so the item must then be 0.
    const std::size_t items = static_cast<std::size_t>(initialLayer) < layers.size()
                                  ? layers[static_cast<std::size_t>(initialLayer)].patternItems().size()
                                  : 0;
    if (initialPatternItem < 0 || static_cast<std::size_t>(initialPatternItem) > items) {
        throw Diagnostics::logAndReturnError(std::out_of_range(
            "Starting item " + std::to_string(initialPatternItem) + " is outside the starting layer's " +
            std::to_string(items) + " items"));
    }
}

} // namespace

void printPattern(const PrintPatternArguments& arguments, PrintingElectronics& electronics) {
    const VeltranePatterns::Pattern& pattern = arguments.pattern;
    // An empty pattern returns before any check, even when the start values are out of range.
    if (pattern.solutionLayers().empty()) {
        return;
    }
    requireStartInPattern(pattern, arguments.initialLayer, arguments.initialPatternItem);
    if (const auto& uvCuringMode = arguments.uvCuringMode) {
        if (!uvCuringMode->relay) {
            throw Diagnostics::logAndReturnError(std::invalid_argument("UV curing needs a relay"));
        }
        requireOpenCuringRelay(*uvCuringMode->relay);
    }

    const double scale = arguments.scaleFactor;
    // The origin is scaled but not rotated. For example, starting point (1000,500,0), origin
    // (10,5,0) and scale 2 give (980,490,0).
    const VeltranePatterns::Coordinate patternStart =
        arguments.patternStartingPoint -
        arguments.origin.correctForScale({scale, scale, scale}, VeltranePatterns::Coordinate::zero);
    arguments.robot.usePatternPrintingMovementParameters();

    // The destructor runs both on a normal return and while the rethrow below unwinds.
    PrintClosingSequence closing(arguments.robot, electronics.statusPollTimer());
    try {
        PrintingRun(arguments, electronics, patternStart).run();
    } catch (...) {
        // The error is recorded only to decide whether the speeds are restored. The rethrow passes
        // the original exception on.
        closing.endingWith(std::current_exception());
        throw;
    }
}

void printPattern(const PrintPatternArguments& arguments, Electronics& electronics) {
    // The wrapper lives only for this call and puts plain electronics behind the printing
    // interface.
    ElectronicsForPrinting printingElectronics(electronics);
    printPattern(arguments, printingElectronics);
}

} // namespace Dotfield
