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

// The boxes' range along one axis.
struct BoxRange {
    double RingBox::*low;
    double RingBox::*high;
};

// How many pairs of the boxes overlap along the axis: for each box in the
// order of its low side, those after it whose low side lies within its range.
std::size_t pairsOverlappingAlong(const std::vector<std::size_t>& indices, const std::vector<RingBox>& boxes,
                                  BoxRange axis) {
    std::vector<double> lows;
    lows.reserve(indices.size());
    for (const std::size_t i : indices) {
        lows.push_back(boxes[i].*axis.low);
    }
    std::sort(lows.begin(), lows.end());
    std::size_t pairs = 0;
    for (const std::size_t i : indices) {
        const auto from = std::lower_bound(lows.begin(), lows.end(), boxes[i].*axis.low);
        const auto to = std::upper_bound(lows.begin(), lows.end(), boxes[i].*axis.high);
        pairs += static_cast<std::size_t>(to - from) - 1;
    }
    return pairs;
}

// A call for every pair (i, j) whose boxes overlap along the axis where
// fewer pairs do (a column of loops overlaps along x only, a row along y
// only), until visit returns false; false then.
template <typename Visit>
bool forPairsOverlapping(std::vector<std::size_t> indices, const std::vector<RingBox>& boxes, Visit visit) {
    const BoxRange xs{&RingBox::minX, &RingBox::maxX};
    const BoxRange ys{&RingBox::minY, &RingBox::maxY};
    const BoxRange axis =
        pairsOverlappingAlong(indices, boxes, ys) < pairsOverlappingAlong(indices, boxes, xs) ? ys : xs;
    std::sort(indices.begin(), indices.end(),
              [&](std::size_t a, std::size_t b) { return boxes[a].*axis.low < boxes[b].*axis.low; });
    for (std::size_t p = 0; p < indices.size(); ++p) {
        const RingBox& box = boxes[indices[p]];
        for (std::size_t q = p + 1; q < indices.size() && boxes[indices[q]].*axis.low <= box.*axis.high; ++q) {
            if (!visit(indices[p], indices[q])) {
                return false;
            }
        }
    }
    return true;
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

std::optional<std::vector<std::size_t>> hatchLoopLevels(const std::vector<std::vector<Coordinate>>& rings,
                                                        std::size_t mostWork) {
    std::vector<RingBox> boxes;
    std::vector<double> areas;
    std::vector<std::size_t> withArea;
    boxes.reserve(rings.size());
    areas.reserve(rings.size());
    std::size_t work = 0;
    for (std::size_t i = 0; i < rings.size(); ++i) {
        boxes.emplace_back(rings[i]);
        work += rings[i].size() + containmentSweepCost;
        if (work > mostWork) {
            return std::nullopt;
        }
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
    const bool told = forPairsOverlapping(withArea, boxes, [&](std::size_t a, std::size_t b) {
        ++work;
        const bool boxAInB = boxes[b].holds(boxes[a]);
        const bool boxBInA = boxes[a].holds(boxes[b]);
        if (!boxAInB && !boxBInA) {
            return work <= mostWork;
        }
        work += rings[a].size() + rings[b].size() + containmentSweepCost;
        if (work > mostWork) {
            return false;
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
        return true;
    });
    if (!told) {
        return std::nullopt;
    }
    return levels;
}

HatchFill hatchFill(const std::vector<std::vector<Coordinate>>& rings, HatchStyle style) {
    std::vector<std::size_t> taking(rings.size());
    std::iota(taking.begin(), taking.end(), std::size_t{0});
    if (style == HatchStyle::outer) {
        const std::optional<std::vector<std::size_t>> levels = hatchLoopLevels(rings);
        if (!levels) {
            return HatchFill{{}, false, true};
        }
        std::erase_if(taking, [&](std::size_t ring) { return (*levels)[ring] > 1; });
    }
    std::vector<RingBox> boxes;
    boxes.reserve(rings.size());
    for (const auto& ring : rings) {
        boxes.emplace_back(ring);
    }
    return HatchFill{groupsOfOverlapping(std::move(taking), boxes), style == HatchStyle::ignore};
}

} // namespace VeltranePatterns
