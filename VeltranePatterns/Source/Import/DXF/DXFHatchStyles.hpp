#pragma once
// Which of a hatch's boundary loops fill its area, and by which rule, from the
// hatch's style and how the loops lie inside one another.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "VeltranePatterns/Source/Geometry/Coordinate.hpp"

namespace VeltranePatterns {

// The hatch styles (group 75). A loop's level is how many of the other loops
// contain it (see hatchLoopLevels). "normal" fills by the even-odd rule over
// all loops, so that nested levels alternate between filled and empty;
// "outer" the same over the loops of levels 0 and 1 only (the outermost
// loops and their first islands); "ignore" fills the union of the outermost
// loops (level 0). Other values count as "normal".
enum class HatchStyle : std::int64_t { normal = 0, outer = 1, ignore = 2 };

// The loops of a hatch that fill its area, in groups that share no place, by
// the rule each group fills by.
struct HatchFill {
    // Indices of the rings; each group in the rings' order, groups in the
    // order of their first ring. Loops whose boxes overlap share a group.
    std::vector<std::vector<std::size_t>> groups;
    // Whether each group fills the union of its loops' regions; else the
    // region its loops enclose together by the even-odd rule.
    bool unionOfLoops = false;
    // Set when telling how the loops nest would take more than an import
    // allows: then there are no groups, and the hatch is left out and told.
    bool tooCostly = false;
};

// How many other rings contain each ring. A ring lies inside another when at
// most a millionth of the area it encloses lies outside the area the other
// encloses (each by the even-odd rule): nested rings, whether or not they
// touch, are inside; rings that overlap only in part, cross or lie apart are
// not, whichever of their points lie inside the other. Of rings that enclose
// the same area, each lies inside those listed before it. A ring without
// area contains none and lies inside none.
// Rings that nest as a tree are told by one sweep (hatchLoopNesting), each
// ring checked against its parent at a cost of their vertices and some.
// Otherwise telling whether one ring lies inside another sweeps both, at a
// cost of their vertices and some for the sweep itself, and only pairs whose
// boxes overlap along the axis where fewer do are looked at, each at a cost
// of 1.
// Past mostWork for one hatch (thousands of loops nested in one another, or
// stacked along both axes) there are no levels: no file makes the import
// take without bound, and none is filled by a guess.
inline constexpr std::size_t mostHatchNestingWork = 64'000'000;

std::optional<std::vector<std::size_t>> hatchLoopLevels(const std::vector<std::vector<Coordinate>>& rings,
                                                        std::size_t mostWork = mostHatchNestingWork);

// How the rings nest: their levels, and, where they nest as a tree (no two
// rings' edges cross and no two start at one corner), each ring's parent
// (the ring right outside it), found by one sweep over their edges at a cost
// of about n log n in their vertices and checked ring by ring. Rings that
// cross are compared by pairs within mostWork, and have no parents; without
// comparePairs they are not, and there is no nesting.
struct HatchNesting {
    std::vector<std::size_t> levels;
    std::optional<std::vector<std::optional<std::size_t>>> parents;
};
std::optional<HatchNesting> hatchLoopNesting(const std::vector<std::vector<Coordinate>>& rings,
                                             std::size_t mostWork = mostHatchNestingWork, bool comparePairs = true);

// Where the loops nest as a tree, each loop of a level the style fills is a
// group with the loops right inside it; else "ignore" fills the union of
// every loop's region, which is that of the outermost ones, and "outer" and
// "normal" the loops whose boxes overlap together.
HatchFill hatchFill(const std::vector<std::vector<Coordinate>>& rings, HatchStyle style);

} // namespace VeltranePatterns
