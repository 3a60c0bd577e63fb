// A polygon prints as a filled area: its tool path of concentric inset rings
// traced point by point with straight moves while the printing mode is on.

#include "Dotfield/Instrument/Errors/RoboticsError.hpp"
#include "Dotfield/Printing/Items/ItemKindPrinting.hpp"
#include "Diagnostics/DiagnosticHooks.hpp"
#include "VeltranePatterns/Source/Items/Polygon.hpp"
#include "VeltranePatterns/Source/ToolPaths/PolygonToolPath.hpp"

namespace Dotfield {

void printPolygon(const VeltranePatterns::Polygon& polygon, const ItemPrinting& printing) {
    VeltranePatterns::PolygonToolPath path =
        VeltranePatterns::polygonToolPath(polygon, printing.featureWidth, printing.scaleFactor);
    // A path too long to be made is no path: printed, it would leave a spot
    // where the area was to be covered.
    if (path.exceedsLimit) {
        throw Diagnostics::logAndReturnError(RoboticsError(RoboticsError::Kind::abortedDuringMove));
    }
    printToolPath(polygon.startingCoordinate(), path.points, polygon.velocity(), polygon.acceleration(), printing);
}

} // namespace Dotfield
