#include <cmath>

#include "Dotfield/Printing/Items/ItemKindPrinting.hpp"

namespace Dotfield {

bool tipMoves(const VeltranePatterns::Coordinate& start, std::span<const VeltranePatterns::Coordinate> path,
              const ItemPrinting& printing) {
    const VeltranePatterns::Coordinate from = printing.correctedPoint(start);
    for (const auto& point : path) {
        // A point that is no number moves the tip nowhere one can tell.
        if (VeltranePatterns::distance(from, printing.correctedPoint(point)) > leastPrintedTravel) {
            return true;
        }
    }
    return false;
}

bool arcMoves(double radius, double sweepRadians, const ItemPrinting& printing) {
    return std::fabs(radius) * std::fabs(printing.scaleFactor) * std::fabs(sweepRadians) > leastPrintedTravel;
}

} // namespace Dotfield
