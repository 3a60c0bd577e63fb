#include "VeltranePatterns/Source/Import/DXF/DXFHatchStyles.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numeric>
#include <set>
#include <utility>

#include "VeltranePatterns/Source/Import/ImportBudget.hpp"
#include "VeltranePatterns/Source/ToolPaths/EvenOddRegion.hpp"
#include "VeltranePatterns/Source/ToolPaths/PolygonOutline.hpp"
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

// One edge of a ring in the nesting sweep, from its left end to its right.
struct SweepEdge {
    double leftX, leftY, rightX, rightY;
    std::size_t ring;
    // The ring's inside lies above the edge.
    bool insideAbove;

    double yAt(double x) const {
        if (x <= leftX) {
            return leftY;
        }
        if (x >= rightX) {
            return rightY;
        }
        return leftY + (rightY - leftY) * ((x - leftX) / (rightX - leftX));
    }
    double slope() const { return (rightY - leftY) / (rightX - leftX); }
};

// The sign of the turn from a through b to c.
int turn(double ax, double ay, double bx, double by, double cx, double cy) {
    const double cross = (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
    return cross > 0.0 ? 1 : (cross < 0.0 ? -1 : 0);
}

// Whether the edges cross at a place inside both: touching, meeting at an
// end and running along each other are not crossing.
bool crossProperly(const SweepEdge& e, const SweepEdge& f) {
    const int a = turn(e.leftX, e.leftY, e.rightX, e.rightY, f.leftX, f.leftY);
    const int b = turn(e.leftX, e.leftY, e.rightX, e.rightY, f.rightX, f.rightY);
    const int c = turn(f.leftX, f.leftY, f.rightX, f.rightY, e.leftX, e.leftY);
    const int d = turn(f.leftX, f.leftY, f.rightX, f.rightY, e.rightX, e.rightY);
    return a * b < 0 && c * d < 0;
}

// The parent of every ring with area (the ring whose inside holds it
// nearest), found by one sweep from left to right over the rings' edges:
// at each ring's leftmost (then lowest) corner, the edge right below it
// tells it, the place lying inside that edge's ring when the ring's inside
// lies above the edge, else beside it, in its parent. Cost about n log n in
// the rings' vertices. Nothing where two rings' edges cross (found as a
// sweep finds them, among neighbours) or two rings start at one corner: the
// rings do not then nest as a tree this can tell.
std::optional<std::vector<std::optional<std::size_t>>>
sweptParents(const std::vector<std::vector<Coordinate>>& rings, const std::vector<std::size_t>& withArea) {
    std::vector<SweepEdge> edges;
    double extent = 0.0;
    for (const std::size_t r : withArea) {
        for (const Coordinate& p : rings[r]) {
            extent = std::max({extent, std::fabs(p.x), std::fabs(p.y)});
        }
    }
    const double tolerance = 1e-9 * extent;
    struct Vertical {
        double x, low, high;
    };
    std::vector<Vertical> verticals;
    struct Start {
        double x, y;
        std::size_t ring;
    };
    std::vector<Start> starts;
    for (const std::size_t r : withArea) {
        const auto& ring = rings[r];
        const bool counterClockwise = signedArea(ring) > 0.0;
        Start start{ring.front().x, ring.front().y, r};
        for (std::size_t k = 0; k < ring.size(); ++k) {
            const Coordinate& a = ring[k];
            const Coordinate& b = ring[k + 1 == ring.size() ? 0 : k + 1];
            if (a.x < start.x || (a.x == start.x && a.y < start.y)) {
                start = {a.x, a.y, r};
            }
            if (a.x == b.x) {
                // A vertical edge is met by no ray up or down beside it; it
                // is only looked at for edges that cross it.
                verticals.push_back({a.x, std::min(a.y, b.y), std::max(a.y, b.y)});
                continue;
            }
            const bool rightward = a.x < b.x;
            const Coordinate& left = rightward ? a : b;
            const Coordinate& right = rightward ? b : a;
            edges.push_back({left.x, left.y, right.x, right.y, r, rightward == counterClockwise});
        }
        starts.push_back(start);
    }
    std::sort(starts.begin(), starts.end(),
              [](const Start& a, const Start& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    for (std::size_t k = 1; k < starts.size(); ++k) {
        if (starts[k].x == starts[k - 1].x && starts[k].y == starts[k - 1].y) {
            return std::nullopt;
        }
    }
    // Every edge's ends and every ring's start, in the order the sweep meets
    // them: at one x, the edges ending there leave, then those starting there
    // come in, then the starts are told from the lowest up.
    struct Event {
        double x;
        int kind; // 0 an edge leaves, 1 an edge comes in, 2 a vertical edge, 3 a ring's start
        double y;
        std::size_t index;
    };
    std::vector<Event> events;
    events.reserve(2 * edges.size() + starts.size());
    for (std::size_t e = 0; e < edges.size(); ++e) {
        events.push_back({edges[e].rightX, 0, 0.0, e});
        events.push_back({edges[e].leftX, 1, 0.0, e});
    }
    for (std::size_t k = 0; k < verticals.size(); ++k) {
        events.push_back({verticals[k].x, 2, verticals[k].low, k});
    }
    for (std::size_t k = 0; k < starts.size(); ++k) {
        events.push_back({starts[k].x, 3, starts[k].y, k});
    }
    std::sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
        return a.x < b.x || (a.x == b.x && (a.kind < b.kind || (a.kind == b.kind && a.y < b.y)));
    });

    // The edges the sweep line crosses, from bottom to top where it stands;
    // the probe, a level edge through a ring's start, goes before every edge
    // at its height.
    const std::size_t probe = edges.size();
    edges.push_back({0.0, 0.0, 1.0, 0.0, 0, false});
    double sweepX = 0.0;
    const auto below = [&](std::size_t a, std::size_t b) {
        const double ya = edges[a].yAt(sweepX), yb = edges[b].yAt(sweepX);
        if (ya != yb) {
            return ya < yb;
        }
        if (a == probe || b == probe) {
            return a == probe && b != probe;
        }
        const double sa = edges[a].slope(), sb = edges[b].slope();
        return sa != sb ? sa < sb : a < b;
    };
    std::set<std::size_t, decltype(below)> crossed(below);
    std::vector<std::set<std::size_t, decltype(below)>::iterator> where(edges.size(), crossed.end());
    const auto crossingBeside = [&](std::set<std::size_t, decltype(below)>::iterator at) {
        if (at != crossed.begin() && crossProperly(edges[*std::prev(at)], edges[*at])) {
            return true;
        }
        const auto next = std::next(at);
        return next != crossed.end() && crossProperly(edges[*at], edges[*next]);
    };

    std::vector<std::optional<std::size_t>> parents(rings.size());
    for (const Event& event : events) {
        // A step of the sweep costs about 200 ns.
        constexpr std::uint64_t workPerEvent = 20;
        ImportBudget::drawFromCurrent(ImportStage::nesting, workPerEvent);
        sweepX = event.x;
        if (event.kind == 0) {
            const auto next = crossed.erase(where[event.index]);
            if (next != crossed.begin() && next != crossed.end() &&
                crossProperly(edges[*std::prev(next)], edges[*next])) {
                return std::nullopt;
            }
            continue;
        }
        if (event.kind == 1) {
            where[event.index] = crossed.insert(event.index).first;
            if (crossingBeside(where[event.index])) {
                return std::nullopt;
            }
            continue;
        }
        if (event.kind == 2) {
            // An edge that passes the vertical one's x strictly between its
            // ends crosses it; one that ends on it only touches it.
            const Vertical& vertical = verticals[event.index];
            edges[probe] = {vertical.x - 1.0, vertical.low, vertical.x + 1.0, vertical.low, 0, false};
            for (auto at = crossed.lower_bound(probe);
                 at != crossed.end() && edges[*at].yAt(vertical.x) < vertical.high; ++at) {
                const SweepEdge& edge = edges[*at];
                if (edge.yAt(vertical.x) > vertical.low && edge.leftX < vertical.x && vertical.x < edge.rightX) {
                    return std::nullopt;
                }
            }
            continue;
        }
        const Start& start = starts[event.index];
        // The highest edge strictly below the start. Another ring's edge
        // through the start, or within rounding of it, leaves open which ring
        // holds the start: the rings touch there.
        edges[probe] = {start.x - 1.0, start.y, start.x + 1.0, start.y, 0, false};
        const auto above = crossed.lower_bound(probe);
        for (auto at = above; at != crossed.end() && edges[*at].yAt(start.x) <= start.y + tolerance; ++at) {
            if (edges[*at].ring != start.ring) {
                return std::nullopt;
            }
        }
        if (above == crossed.begin()) {
            continue; // nothing below: outermost
        }
        const SweepEdge& edge = edges[*std::prev(above)];
        if (edge.yAt(start.x) >= start.y - tolerance) {
            return std::nullopt;
        }
        parents[start.ring] = edge.insideAbove ? std::optional<std::size_t>(edge.ring) : parents[edge.ring];
    }
    return parents;
}

} // namespace

std::optional<HatchNesting> hatchLoopNesting(const std::vector<std::vector<Coordinate>>& rings,
                                             std::size_t mostWork, bool comparePairs) {
    std::vector<RingBox> boxes;
    std::vector<double> areas;
    std::vector<std::size_t> withArea;
    boxes.reserve(rings.size());
    areas.reserve(rings.size());
    std::size_t work = 0;
    // Each step is drawn from the import's budget too: a vertex of a
    // containment sweep costs about 5 ns.
    ImportBudget::Account account;
    const auto spend = [&work, &account](std::size_t steps) {
        work += steps;
        account.draw(ImportStage::nesting, (steps + 1) / 2, 0);
    };
    for (std::size_t i = 0; i < rings.size(); ++i) {
        boxes.emplace_back(rings[i]);
        spend(rings[i].size() + containmentSweepCost);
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
    // Rings that nest as a tree: each ring's parent by the sweep, each
    // checked to hold its ring, the level the depth in the tree.
    if (const auto parents = sweptParents(rings, withArea)) {
        bool held = true;
        for (const std::size_t ring : withArea) {
            if (const auto parent = (*parents)[ring]) {
                spend(rings[ring].size() + rings[*parent].size() + containmentSweepCost);
                if (work > mostWork) {
                    return std::nullopt;
                }
                if (!inside(ring, *parent, evenOddArea({rings[ring], rings[*parent]}))) {
                    held = false;
                    break;
                }
            }
        }
        if (held) {
            // Each ring's depth, the chain up followed only to a ring whose
            // depth is known: every ring is walked once.
            std::vector<bool> known(rings.size(), false);
            std::vector<std::size_t> chain;
            for (const std::size_t ring : withArea) {
                std::size_t at = ring;
                while (!known[at] && (*parents)[at]) {
                    chain.push_back(at);
                    at = *(*parents)[at];
                }
                known[at] = true; // an outermost ring, level 0, or one told before
                for (auto k = chain.rbegin(); k != chain.rend(); ++k) {
                    levels[*k] = levels[at] + 1;
                    known[*k] = true;
                    at = *k;
                }
                chain.clear();
            }
            return HatchNesting{std::move(levels), std::move(*parents)};
        }
    }
    if (!comparePairs) {
        return std::nullopt;
    }
    const bool told = forPairsOverlapping(withArea, boxes, [&](std::size_t a, std::size_t b) {
        spend(1);
        const bool boxAInB = boxes[b].holds(boxes[a]);
        const bool boxBInA = boxes[a].holds(boxes[b]);
        if (!boxAInB && !boxBInA) {
            return work <= mostWork;
        }
        spend(rings[a].size() + rings[b].size() + containmentSweepCost);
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
    return HatchNesting{std::move(levels), std::nullopt};
}

std::optional<std::vector<std::size_t>> hatchLoopLevels(const std::vector<std::vector<Coordinate>>& rings,
                                                        std::size_t mostWork) {
    auto nesting = hatchLoopNesting(rings, mostWork);
    return nesting ? std::optional<std::vector<std::size_t>>(std::move(nesting->levels)) : std::nullopt;
}

namespace {

// The groups of loops that nest as a tree: each loop of an even level up to
// the deepest with the loops right inside it (which the even-odd rule leaves
// empty), in the order of their first loop. Groups share no place, so each
// fills on its own: a hatch of thousands of concentric loops is as many
// rings filled one by one.
std::vector<std::vector<std::size_t>> groupsOfTree(const HatchNesting& nesting, std::size_t deepest) {
    const std::vector<std::size_t>& levels = nesting.levels;
    const auto& parents = *nesting.parents;
    std::vector<std::vector<std::size_t>> byOwner(levels.size());
    for (std::size_t ring = 0; ring < levels.size(); ++ring) {
        if (levels[ring] > deepest) {
            continue;
        }
        if (levels[ring] % 2 == 0) {
            byOwner[ring].push_back(ring);
        } else if (parents[ring]) {
            byOwner[*parents[ring]].push_back(ring);
        }
    }
    std::vector<std::vector<std::size_t>> groups;
    for (auto& group : byOwner) {
        if (!group.empty()) {
            std::sort(group.begin(), group.end());
            groups.push_back(std::move(group));
        }
    }
    std::sort(groups.begin(), groups.end(),
              [](const std::vector<std::size_t>& a, const std::vector<std::size_t>& b) { return a.front() < b.front(); });
    return groups;
}

} // namespace

HatchFill hatchFill(const std::vector<std::vector<Coordinate>>& rings, HatchStyle style) {
    // "ignore" fills the outermost loops, which hold every other, "outer"
    // those and the loops right inside them: where the loops nest as a tree,
    // those deeper take no part at all.
    const std::size_t deepest = style == HatchStyle::outer    ? 1
                                : style == HatchStyle::ignore ? 0
                                                              : std::numeric_limits<std::size_t>::max();
    // Only "outer" needs the levels of loops that do not nest as a tree; the
    // others fill all loops together then, without comparing them by pairs.
    const std::optional<HatchNesting> nesting =
        hatchLoopNesting(rings, mostHatchNestingWork, style == HatchStyle::outer);
    if (nesting && nesting->parents) {
        return HatchFill{groupsOfTree(*nesting, deepest), false};
    }
    std::vector<std::size_t> taking(rings.size());
    std::iota(taking.begin(), taking.end(), std::size_t{0});
    if (style == HatchStyle::outer) {
        if (!nesting) {
            return HatchFill{{}, false, true};
        }
        std::erase_if(taking, [&](std::size_t ring) { return nesting->levels[ring] > deepest; });
    }
    std::vector<RingBox> boxes;
    boxes.reserve(rings.size());
    for (const auto& ring : rings) {
        boxes.emplace_back(ring);
    }
    return HatchFill{groupsOfOverlapping(std::move(taking), boxes), style == HatchStyle::ignore};
}

} // namespace VeltranePatterns
