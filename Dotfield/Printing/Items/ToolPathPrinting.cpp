/*
 * Walks a tool path with straight moves to each corrected point inside the printing mode,
 * reporting progress after each move and letting the progress handler stop the walk.
 */
#include <cstddef>

#include "Dotfield/Printing/Items/ItemKindPrinting.hpp"
#include "Dotfield/Printing/Modes/PrintingMode.hpp"
#include "Dotfield/Robotics/Robot.hpp"

namespace Dotfield {

void printToolPath(const VeltranePatterns::Coordinate& start, const std::vector<VeltranePatterns::Coordinate>& path,
                   std::optional<double> velocity, std::optional<double> acceleration, const ItemPrinting& printing) {
    // An empty path also lands here, since tipMoves finds no point, so n below is never zero.
    if (!tipMoves(start, path, printing)) {
        return;
    }
    printing.printingMode.run(printing.electronics, [&] {
        // With 4 points the handler is told 0, 0.25, 0.5 and 0.75, never 1.
        const auto n = static_cast<double>(path.size());
        for (std::size_t i = 0; i < path.size(); ++i) {
            printing.robot.drawLineToCoordinate(printing.correctedPoint(path[i]), printing.topographyMap, velocity,
                                                acceleration);
            if (printing.progressHandler && printing.progressHandler(static_cast<double>(i) / n)) {
                // Leaving the lambda ends the walk; the mode itself still ends normally.
                return;
            }
        }
    });
}

} // namespace Dotfield
