#pragma once
// The convex parts of a macro aperture's outlines, worked out once per
// aperture: a board flashes the same macro pad thousands of times, and
// cutting each flash's outlines into convex parts anew was most of the time
// such a file took to import.

#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "VeltranePatterns/Source/Geometry/Coordinate.hpp"
#include "VeltranePatterns/Source/Geometry/Limits.hpp"
#include "VeltranePatterns/Source/Import/Gerber/GerberApertureTemplate.hpp"
#include "VeltranePatterns/Source/ToolPaths/RegionFill.hpp"

namespace VeltranePatterns {

// The convex parts of a macro's outlines, and the box of each part.
struct GerberMacroParts {
    // For each outline of the macro, in order, its convex parts as
    // stableConvexParts gives them, mirrored in y about the macro's origin
    // as the flashes are; an outline that gives none is refused, or encloses
    // no area.
    std::vector<RegionPieces> outlines;
    // boxes[o][k] is the box of outlines[o].pieces[k], as limits() gives it.
    // Moved to a flash, a part's box is its box moved: rounding keeps the
    // order of the sums, so the least and greatest coordinates stay so.
    std::vector<std::vector<Limits>> boxes;
};

class GerberMacroOutlineParts {
  public:
    const GerberMacroParts&
    mirroredPartsOf(const std::shared_ptr<const GerberApertureTemplate::MacroShapes>& shapes);

  private:
    // Each entry keeps its macro alive, so that its address names no other.
    std::unordered_map<
        const GerberApertureTemplate::MacroShapes*,
        std::pair<std::shared_ptr<const GerberApertureTemplate::MacroShapes>, GerberMacroParts>>
        parts_;
};

} // namespace VeltranePatterns
