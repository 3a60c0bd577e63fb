/*
 * Caches the convex parts of each macro outline, with a box for each part, working them out on the
 * first request for a macro and returning the stored result afterwards.
 */
#include "VeltranePatterns/Source/Import/Gerber/GerberMacroOutlineParts.hpp"

#include "VeltranePatterns/Source/ToolPaths/ConvexPolygons.hpp"

namespace VeltranePatterns {

const GerberMacroParts& GerberMacroOutlineParts::mirroredPartsOf(
    const std::shared_ptr<const GerberApertureTemplate::MacroShapes>& shapes) {
    // An entry is inserted only when the address is new, so later flashes of the same macro skip
    // the work below.
    auto [entry, added] = parts_.try_emplace(shapes.get());
    if (added) {
        entry->second.first = shapes;
        GerberMacroParts& parts = entry->second.second;
        std::vector<Coordinate> mirrored;
        for (const std::vector<Coordinate>& outline : shapes->outlines) {
            // The buffer is reused from one outline to the next.
            mirrored.clear();
            for (const Coordinate& p : outline) {
                // y is negated and z set to 0, matching the flashes' mirror about the x axis.
                mirrored.push_back({p.x, -p.y, 0.0});
            }
            parts.outlines.push_back(stableConvexParts(mirrored));
            std::vector<Limits>& boxes = parts.boxes.emplace_back();
            for (const std::vector<Coordinate>& piece : parts.outlines.back().pieces) {
                boxes.push_back(limits(piece));
            }
        }
    }
    // The reference stays valid while this object lives: an unordered_map keeps its elements in
    // place when others are inserted.
    return entry->second.second;
}

} // namespace VeltranePatterns
