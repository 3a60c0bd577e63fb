#include "Dotfield/Instrument/Errors/RoboticsError.hpp"
#include "Dotfield/Printing/Items/ItemKindPrinting.hpp"
#include "Diagnostics/DiagnosticHooks.hpp"
#include "VeltranePatterns/Source/Items/Fill.hpp"
#include "VeltranePatterns/Source/ToolPaths/FillToolPath.hpp"

namespace Dotfield {

void printFill(const VeltranePatterns::Fill& fill, const ItemPrinting& printing) {
    // A rectangle without area has nothing to cover, though its path would
    // run the tip along one of its sides.
    if (!fill.enclosesArea()) {
        return;
    }
    // A path too long to be made is no path: printed, it would leave a spot
    // where the area was to be covered.
    if (VeltranePatterns::fillToolPathExceedsLimit(fill, printing.featureWidth, printing.scaleFactor)) {
        throw Diagnostics::logAndReturnError(RoboticsError(RoboticsError::Kind::abortedDuringMove));
    }
    printToolPath(fill.startingCoordinate(),
                  VeltranePatterns::calculateFillDrawingCoordinates(fill, printing.featureWidth, printing.scaleFactor),
                  fill.velocity(), fill.acceleration(), printing);
}

} // namespace Dotfield
