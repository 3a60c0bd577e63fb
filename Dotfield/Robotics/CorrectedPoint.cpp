#include "Dotfield/Robotics/CorrectedPoint.hpp"

#include "Dotfield/Robotics/SurfaceTopographyMap.hpp"

namespace Dotfield {

using VeltranePatterns::Coordinate;

Coordinate correctedPoint(const Coordinate& q, const PatternCorrections& corrections) {
    const Coordinate& anchor = corrections.patternStart;
    const Coordinate p =
        (q * corrections.scaleFactor).correctForRotation(corrections.rotation, Coordinate::zero) + anchor;
    // Heights count from where the height was set: the map's as well as the
    // slopes', or an origin that moves the anchor away from there would lift
    // the whole pattern by the surface's rise between the two.
    const Coordinate reference = corrections.surfaceCant.origin.value_or(anchor);
    if (corrections.topographyMap) {
        const auto heightAtPoint = corrections.topographyMap->height(p.x, p.y);
        const auto heightAtReference = corrections.topographyMap->height(reference.x, reference.y);
        if (heightAtPoint && heightAtReference) {
            return p.coordinateByIncreasingHeight(*heightAtPoint - *heightAtReference);
        }
    }
    const Coordinate offset = p - reference;
    return p.coordinateByIncreasingHeight(offset.x * corrections.surfaceCant.xSlope +
                                          offset.y * corrections.surfaceCant.ySlope);
}

} // namespace Dotfield
