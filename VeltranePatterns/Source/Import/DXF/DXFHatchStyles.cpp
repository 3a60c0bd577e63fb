#include "VeltranePatterns/Source/Import/DXF/DXFHatchStyles.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

#include "VeltranePatterns/Source/ToolPaths/EvenOddRegion.hpp"
#include "VeltranePatterns/Source/ToolPaths/RegionFill.hpp"

namespace VeltranePatterns {

namespace {

// The part of a ring's area that may lie outside another that still holds it:
// room for the chords of two arcs that touch to stray across each other.
constexpr double outsideShareOfContained = 1e-6;

struct RingBox {
    double minX = std::numeric_limits<double>::infinity();
    double maxX = -std::numeric_limits<double>::infinity();
    double minY = std::numeric_limits<double>::infinity();
    double maxY = -std::numeric_limits<double>::infinity();

    explicit RingBox(const std::vector<Coordinate>& ring) {
        for (const Coordinate& p : ring) {
            minX = std::min(minX, p.x);
            maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y);
            maxY = std::max(maxY, p.y);
        }
    }
    bool holds(const RingBox& other) const {
        return other.minX >= minX && other.maxX <= maxX && other.minY >= minY && other.maxY <= maxY;
    }
    bool meets(const RingBox& other) const {
        return other.minX <= maxX && other.maxX >= minX && other.minY <= maxY && other.maxY >= minY;
    }
};

// The area the loops enclose together by the even-odd rule; nothing counted
// where the sweep cannot tile it.
double evenOddArea(const std::vector<std::vector<Coordinate>>& loops) {
    const EvenOddPieces region =
        regionOfLoops(loops, FillRule::evenOdd, maximumRegionPieceVertices, true, PiecesWanted::whenCrossing);
    return region.tiled ? region.area : 0.0;
}

// The indices sorted by the left side of their boxes, with a call for every
// pair (i, j), i before j in that order, whose boxes' x ranges overlap.
template <typename Visit>
void forPairsOverlappingInX(std::vector<std::size_t> indices, const std::vector<RingBox>& boxes,
                            Visit visit) {
    std::sort(indices.begin(), indices.end(),
              [&boxes](std::size_t a, std::size_t b) { return boxes[a].minX < boxes[b].minX; });
    for (std::size_t p = 0; p < indices.size(); ++p) {
        const RingBox& box = boxes[indices[p]];
        for (std::size_t q = p + 1; q < indices.size() && boxes[indices[q]].minX <= box.maxX; ++q) {
            visit(indices[p], indices[q]);
        }
    }
}

std::size_t rootOf(std::vector<std::size_t>& parent, std::size_t i) {
    while (parent[i] != i) {
        parent[i] = parent[parent[i]];
        i = parent[i];
    }
    return i;
}

// The rings in groups of overlapping boxes, each group in the rings' order,
// the groups in the order of their first ring.
std::vector<std::vector<std::size_t>> groupsOfOverlapping(const std::vector<std::size_t>& rings,
                                                          const std::vector<RingBox>& boxes) {
    std::vector<std::size_t> parent(boxes.size());
    std::iota(parent.begin(), parent.end(), std::size_t{0});
    forPairsOverlappingInX(rings, boxes, [&](std::size_t a, std::size_t b) {
        if (boxes[a].meets(boxes[b])) {
            parent[rootOf(parent, a)] = rootOf(parent, b);
        }
    });
    std::vector<std::vector<std::size_t>> groups;
    std::vector<std::size_t> groupOfRoot(boxes.size(), boxes.size());
    for (const std::size_t ring : rings) {
        std::size_t& group = groupOfRoot[rootOf(parent, ring)];
        if (group == boxes.size()) {
            group = groups.size();
            groups.emplace_back();
        }
        groups[group].push_back(ring);
    }
    return groups;
}

} // namespace

std::vector<std::size_t> hatchLoopLevels(const std::vector<std::vector<Coordinate>>& rings) {
    std::vector<RingBox> boxes;
    std::vector<double> areas;
    std::vector<std::size_t> withArea;
    boxes.reserve(rings.size());
    areas.reserve(rings.size());
    for (std::size_t i = 0; i < rings.size(); ++i) {
        boxes.emplace_back(rings[i]);
        areas.push_back(rings[i].size() >= 3 ? evenOddArea({rings[i]}) : 0.0);
        if (areas[i] > 0.0) {
            withArea.push_back(i);
        }
    }
    // Whether the ring lies inside the other: the part of its area outside
    // the other's, from the area of the two together by the even-odd rule
    // (the places in one of them only).
    const auto inside = [&](std::size_t ring, std::size_t other, double together) {
        const double outside = 0.5 * (together - areas[other] + areas[ring]);
        return outside <= outsideShareOfContained * areas[ring];
    };
    std::vector<std::size_t> levels(rings.size(), 0);
    forPairsOverlappingInX(withArea, boxes, [&](std::size_t a, std::size_t b) {
        const bool boxAInB = boxes[b].holds(boxes[a]);
        const bool boxBInA = boxes[a].holds(boxes[b]);
        if (!boxAInB && !boxBInA) {
            return;
        }
        const double together = evenOddArea({rings[a], rings[b]});
        const bool aInB = boxAInB && inside(a, b, together);
        const bool bInA = boxBInA && inside(b, a, together);
        if (aInB && bInA) {
            ++levels[std::max(a, b)]; // one area twice: the later lies inside the earlier
        } else if (aInB) {
            ++levels[a];
        } else if (bInA) {
            ++levels[b];
        }
    });
    return levels;
}

HatchFill hatchFill(const std::vector<std::vector<Coordinate>>& rings, HatchStyle style) {
    std::vector<std::size_t> taking(rings.size());
    std::iota(taking.begin(), taking.end(), std::size_t{0});
    if (style == HatchStyle::outer || style == HatchStyle::ignore) {
        const std::size_t deepest = style == HatchStyle::outer ? 1 : 0;
        const std::vector<std::size_t> levels = hatchLoopLevels(rings);
        std::erase_if(taking, [&](std::size_t ring) { return levels[ring] > deepest; });
    }
    std::vector<RingBox> boxes;
    boxes.reserve(rings.size());
    for (const auto& ring : rings) {
        boxes.emplace_back(ring);
    }
    return HatchFill{groupsOfOverlapping(taking, boxes), style == HatchStyle::ignore};
}

} // namespace VeltranePatterns
