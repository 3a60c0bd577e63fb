/*
 * Prints a straight line from the item's start to its end point inside the printing mode, skipping
 * a line whose corrected ends lie within leastPrintedTravel.
 */
#include "Dotfield/Printing/Items/ItemKindPrinting.hpp"
#include "Dotfield/Printing/Modes/PrintingMode.hpp"
#include "Dotfield/Robotics/Robot.hpp"
#include "VeltranePatterns/Source/Items/Line.hpp"

namespace Dotfield {

void printLine(const VeltranePatterns::Line& line, const ItemPrinting& printing) {
    // The end point is passed as a one-point span built from its address.
    if (!tipMoves(line.startingPoint(), {&line.endingPoint(), 1}, printing)) {
        return;
    }
    printing.printingMode.run(printing.electronics, [&] {
        // Only the end is sent: the robot already stands at the item's corrected start.
        printing.robot.drawLineToCoordinate(printing.correctedPoint(line.endingPoint()), printing.topographyMap,
                                            line.velocity(), line.acceleration());
    });
}

} // namespace Dotfield
