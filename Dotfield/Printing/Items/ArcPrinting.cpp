/*
 * Prints one arc with the robot's own arc operation, inside the printing mode, once arcMoves has
 * found that its radius, the scale and its sweep give the tip some travel.
 */
#include "Dotfield/Printing/Items/ItemKindPrinting.hpp"
#include "Dotfield/Printing/Modes/PrintingMode.hpp"
#include "Dotfield/Robotics/Robot.hpp"
#include "VeltranePatterns/Source/Items/Arc.hpp"

namespace Dotfield {

void printArc(const VeltranePatterns::Arc& arc, const ItemPrinting& printing) {
    // The travel is |radius| × |scale| × |sweep|: a radius of 2 at scale 1 through 0 radians gives
    // 0, under leastPrintedTravel, so no mode begins.
    if (!arcMoves(arc.radius(),
                  VeltranePatterns::arcSweepRadians(arc.startAngle(), arc.endAngle(), arc.direction()),
                  printing)) {
        return;
    }
    printing.printingMode.run(printing.electronics, [&] {
        // The placement fields go to the robot with the centre and angles, so the arc is corrected
        // by the robot's drawing rather than here.
        printing.robot.drawArc(arc.startAngle(), arc.endAngle(), arc.centerPoint(), arc.radius(), arc.direction(),
                               printing.patternStart, printing.surfaceCant, printing.scaleFactor, printing.rotation,
                               printing.topographyMap, arc.velocity(), arc.acceleration());
    });
}

} // namespace Dotfield
