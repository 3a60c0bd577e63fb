#include "VeltranePatterns/Source/Import/Gerber/GerberMacroOutlineParts.hpp"

#include "VeltranePatterns/Source/ToolPaths/ConvexPolygons.hpp"

namespace VeltranePatterns {

const std::vector<RegionPieces>& GerberMacroOutlineParts::mirroredPartsOf(
    const std::shared_ptr<const GerberApertureTemplate::MacroShapes>& shapes) {
    auto [entry, added] = parts_.try_emplace(shapes.get());
    if (added) {
        entry->second.first = shapes;
        std::vector<Coordinate> mirrored;
        for (const std::vector<Coordinate>& outline : shapes->outlines) {
            mirrored.clear();
            for (const Coordinate& p : outline) {
                mirrored.push_back({p.x, -p.y, 0.0});
            }
            entry->second.second.push_back(stableConvexParts(mirrored));
        }
    }
    return entry->second.second;
}

} // namespace VeltranePatterns
