#include "VeltranePatterns/Source/Import/DXF/DXFHatchStyles.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <utility>

#include "VeltranePatterns/Source/ToolPaths/EvenOddRegion.hpp"
#include "VeltranePatterns/Source/ToolPaths/RegionFill.hpp"

namespace VeltranePatterns {

namespace {

// The part of a ring's area that may lie outside another that still holds it:
// room for the chords of two arcs that touch to stray across each other.
constexpr double outsideShareOfContained = 1e-6;
// What one containment sweep costs beyond its rings' vertices.
constexpr std::size_t containmentSweepCost = 64;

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

// Even-odd: whether a ray from the point crosses the ring an odd number of times.
bool ringHolds(const std::vector<Coordinate>& ring, const Coordinate& p) {
    bool inside = false;
    for (std::size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
        const Coordinate& a = ring[i];
        const Coordinate& b = ring[j];
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) {
            inside = !inside;
        }
    }
    return inside;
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

// The rings in groups whose boxes overlap, each group in the rings' order,
// the groups in the order of their first ring. Rings whose x ranges chain
// together share a run; a run of a few rings is split further where their
// boxes do not meet, so that a ring alone keeps its arcs whole, while a long
// run stays one group: each pair in it is never compared.
std::vector<std::vector<std::size_t>> groupsOfOverlapping(std::vector<std::size_t> rings,
                                                          const std::vector<RingBox>& boxes) {
    constexpr std::size_t mostSplitRun = 64;
    std::sort(rings.begin(), rings.end(),
              [&boxes](std::size_t a, std::size_t b) { return boxes[a].minX < boxes[b].minX; });
    std::vector<std::vector<std::size_t>> groups;
    std::vector<std::size_t> parent(boxes.size());
    for (std::size_t first = 0; first < rings.size();) {
        std::size_t end = first + 1;
        double reach = boxes[rings[first]].maxX;
        while (end < rings.size() && boxes[rings[end]].minX <= reach) {
            reach = std::max(reach, boxes[rings[end]].maxX);
            ++end;
        }
        if (end - first > mostSplitRun) {
            groups.emplace_back(rings.begin() + static_cast<std::ptrdiff_t>(first),
                                rings.begin() + static_cast<std::ptrdiff_t>(end));
        } else {
            for (std::size_t p = first; p < end; ++p) {
                parent[rings[p]] = rings[p];
            }
            for (std::size_t p = first; p < end; ++p) {
                for (std::size_t q = p + 1; q < end; ++q) {
                    if (boxes[rings[p]].meets(boxes[rings[q]])) {
                        parent[rootOf(parent, rings[p])] = rootOf(parent, rings[q]);
                    }
                }
            }
            const std::size_t runGroups = groups.size();
            for (std::size_t p = first; p < end; ++p) {
                const std::size_t root = rootOf(parent, rings[p]);
                auto group = std::find_if(
                    groups.begin() + static_cast<std::ptrdiff_t>(runGroups), groups.end(),
                    [&](const std::vector<std::size_t>& g) { return rootOf(parent, g.front()) == root; });
                if (group == groups.end()) {
                    groups.emplace_back();
                    group = groups.end() - 1;
                }
                group->push_back(rings[p]);
            }
        }
        first = end;
    }
    for (auto& group : groups) {
        std::sort(group.begin(), group.end());
    }
    std::sort(groups.begin(), groups.end(),
              [](const std::vector<std::size_t>& a, const std::vector<std::size_t>& b) {
                  return a.front() < b.front();
              });
    return groups;
}

} // namespace

std::vector<std::size_t> hatchLoopLevels(const std::vector<std::vector<Coordinate>>& rings,
                                         std::size_t mostWork) {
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
    std::size_t work = 0;
    forPairsOverlappingInX(withArea, boxes, [&](std::size_t a, std::size_t b) {
        const bool boxAInB = boxes[b].holds(boxes[a]);
        const bool boxBInA = boxes[a].holds(boxes[b]);
        if (!boxAInB && !boxBInA) {
            return;
        }
        bool aInB = false;
        bool bInA = false;
        const std::size_t cost = rings[a].size() + rings[b].size() + containmentSweepCost;
        if (work + cost <= mostWork) {
            work += cost;
            const double together = evenOddArea({rings[a], rings[b]});
            aInB = boxAInB && inside(a, b, together);
            bInA = boxBInA && inside(b, a, together);
        } else {
            const auto firstMidpoint = [&rings](std::size_t ring) {
                const Coordinate& p = rings[ring][0];
                const Coordinate& q = rings[ring][1];
                return Coordinate{(p.x + q.x) * 0.5, (p.y + q.y) * 0.5, 0.0};
            };
            aInB = boxAInB && ringHolds(rings[b], firstMidpoint(a));
            bInA = boxBInA && ringHolds(rings[a], firstMidpoint(b));
        }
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
    return HatchFill{groupsOfOverlapping(std::move(taking), boxes), style == HatchStyle::ignore};
}

} // namespace VeltranePatterns
