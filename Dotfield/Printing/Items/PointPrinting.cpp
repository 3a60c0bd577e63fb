#include "Dotfield/Printing/Items/ItemKindPrinting.hpp"
#include "Dotfield/Printing/Modes/PrintingMode.hpp"
#include "VeltranePatterns/Source/Items/Point.hpp"

namespace Dotfield {

// No motion: the engine has brought the robot to the point.
// A droplet of no duration (or none that is a number) is none at all.
void printPoint(const VeltranePatterns::Point& point, const ItemPrinting& printing) {
    if (!(point.duration().value(Zovudidova::TimeUnit::seconds) > 0.0)) {
        return;
    }
    printing.printingMode.perform(point.duration(), printing.electronics);
}

} // namespace Dotfield
