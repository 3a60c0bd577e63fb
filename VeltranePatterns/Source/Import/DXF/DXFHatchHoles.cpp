#include "VeltranePatterns/Source/Import/DXF/DXFHatchHoles.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <utility>

#include "VeltranePatterns/Source/ToolPaths/PolygonOutline.hpp"

namespace VeltranePatterns {

namespace {

// (b - a) x (c - a): positive when c lies left of the line from a to b.
double hatchCross(const Coordinate& a, const Coordinate& b, const Coordinate& c) {
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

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
    bool holds(const Coordinate& p) const { return p.x >= minX && p.x <= maxX && p.y >= minY && p.y <= maxY; }
};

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

bool inTriangle(const Coordinate& a, const Coordinate& b, const Coordinate& c, const Coordinate& p) {
    const double ab = hatchCross(a, b, p), bc = hatchCross(b, c, p), ca = hatchCross(c, a, p);
    return (ab >= 0.0 && bc >= 0.0 && ca >= 0.0) || (ab <= 0.0 && bc <= 0.0 && ca <= 0.0);
}

// A uniform grid of cells over a box, about one cell per item it will hold,
// so that a query looks only at what lies near the place it asks about.
class HatchGrid {
public:
    HatchGrid(double minX, double maxX, double minY, double maxY, std::size_t items)
        : minX_(minX), minY_(minY),
          side_(std::clamp<std::size_t>(static_cast<std::size_t>(std::ceil(std::sqrt(static_cast<double>(items)))),
                                        1, 1024)),
          cells_(side_ * side_) {
        scaleX_ = maxX > minX ? static_cast<double>(side_) / (maxX - minX) : 0.0;
        scaleY_ = maxY > minY ? static_cast<double>(side_) / (maxY - minY) : 0.0;
    }

    // The cell column and row of a place, clamped to the grid; monotonic in
    // the place, so whatever spans a place is filed in its cell.
    std::size_t column(double x) const { return clampCell((x - minX_) * scaleX_); }
    std::size_t row(double y) const { return clampCell((y - minY_) * scaleY_); }

    std::vector<std::uint32_t>& cell(std::size_t column, std::size_t row) { return cells_[row * side_ + column]; }

    // Files the item in every cell the box covers.
    void file(std::uint32_t item, double minX, double maxX, double minY, double maxY) {
        for (std::size_t r = row(minY), lastRow = row(maxY); r <= lastRow; ++r) {
            for (std::size_t c = column(minX), lastColumn = column(maxX); c <= lastColumn; ++c) {
                cell(c, r).push_back(item);
            }
        }
    }
    std::size_t cellsCovered(double minX, double maxX, double minY, double maxY) const {
        return (column(maxX) - column(minX) + 1) * (row(maxY) - row(minY) + 1);
    }

private:
    std::size_t clampCell(double t) const {
        if (!(t > 0.0)) {
            return 0;
        }
        return t >= static_cast<double>(side_) ? side_ - 1 : static_cast<std::size_t>(t);
    }

    double minX_;
    double minY_;
    double scaleX_ = 0.0;
    double scaleY_ = 0.0;
    std::size_t side_;
    std::vector<std::vector<std::uint32_t>> cells_;
};

// The counter-clockwise outer ring as a linked list that holes are spliced
// into, with a grid over its vertices and its downward edges. Each vertex
// carries a label that grows along the ring from its first vertex, so that
// ties are settled by the order of the ring as a plain scan of it would.
class SplicedRing {
public:
    SplicedRing(const std::vector<Coordinate>& ring, const std::vector<const std::vector<Coordinate>*>& holes,
                std::size_t finalSize)
        : grid_(makeGrid(ring, holes, finalSize)), edges_(makeGrid(ring, holes, finalSize)),
          step_(finalSize > 0 ? (std::uint64_t{1} << 62U) / finalSize : 1) {
        points_.reserve(finalSize);
        next_.reserve(finalSize);
        prev_.reserve(finalSize);
        labels_.reserve(finalSize);
        const auto n = static_cast<std::uint32_t>(ring.size());
        for (std::uint32_t i = 0; i < n; ++i) {
            points_.push_back(ring[i]);
            next_.push_back((i + 1) % n);
            prev_.push_back((i + n - 1) % n);
            labels_.push_back(i * step_);
        }
        for (std::uint32_t i = 0; i < n; ++i) {
            fileVertex(i);
            fileEdge(i);
        }
    }

    // The vertex that the point inside the ring can be joined to without
    // crossing it: the nearest edge hit by a ray from the point toward -x
    // gives a candidate, its end with the lesser x; a vertex of the ring
    // inside the triangle of the point, the hit and the candidate would block
    // the way, and the one of them nearest in angle to the ray is taken instead.
    std::optional<std::uint32_t> bridgeVertex(const Coordinate& m) {
        if (points_.empty()) {
            return std::nullopt;
        }
        double hitX = -std::numeric_limits<double>::infinity();
        std::optional<std::uint32_t> hitEdge;
        const std::size_t row = edges_.row(m.y);
        for (std::size_t c = edges_.column(m.x) + 1; c-- > 0;) {
            for (const std::uint32_t i : edges_.cell(c, row)) {
                const Coordinate& p = points_[i];
                const Coordinate& q = points_[next_[i]];
                // On a counter-clockwise ring the edges that face the point
                // from its left run downward.
                if (p.y >= m.y && m.y >= q.y && p.y != q.y) {
                    const double x = p.x + (m.y - p.y) * (q.x - p.x) / (q.y - p.y);
                    if (x <= m.x && (x > hitX || (x == hitX && hitEdge && labels_[i] < labels_[*hitEdge]))) {
                        hitX = x;
                        hitEdge = i;
                    }
                }
            }
            // Any edge hit further right than the cells still to look at
            // would have been filed in one already seen.
            if (hitEdge && edges_.column(hitX) >= c) {
                break;
            }
        }
        if (!hitEdge) {
            return std::nullopt;
        }
        const std::uint32_t candidate =
            points_[*hitEdge].x < points_[next_[*hitEdge]].x ? *hitEdge : next_[*hitEdge];
        const Coordinate hit{hitX, m.y, 0.0};
        const Coordinate corner = points_[candidate];
        struct Blocker {
            std::uint64_t label;
            std::uint32_t vertex;
            double tangent;
        };
        std::vector<Blocker> blockers;
        for (std::size_t r = grid_.row(std::min(corner.y, m.y)), lastRow = grid_.row(std::max(corner.y, m.y));
             r <= lastRow; ++r) {
            for (std::size_t c = grid_.column(corner.x), lastColumn = grid_.column(m.x); c <= lastColumn; ++c) {
                for (const std::uint32_t k : grid_.cell(c, r)) {
                    const Coordinate& p = points_[k];
                    if (p.x > m.x || p.x < corner.x || p.x == m.x || !inTriangle(m, hit, corner, p) ||
                        !startsInside(k, m)) {
                        continue;
                    }
                    blockers.push_back(Blocker{labels_[k], k, std::fabs(m.y - p.y) / (m.x - p.x)});
                }
            }
        }
        std::sort(blockers.begin(), blockers.end(),
                  [](const Blocker& a, const Blocker& b) { return a.label < b.label; });
        std::uint32_t best = candidate;
        double leastTangent = std::numeric_limits<double>::infinity();
        for (const Blocker& blocker : blockers) {
            if (blocker.tangent < leastTangent ||
                (blocker.tangent == leastTangent && points_[blocker.vertex].x > points_[best].x)) {
                best = blocker.vertex;
                leastTangent = blocker.tangent;
            }
        }
        return best;
    }

    // Splices the points in after the vertex.
    void spliceAfter(std::uint32_t vertex, const std::vector<Coordinate>& detour) {
        if (detour.empty()) {
            return;
        }
        const std::uint32_t after = next_[vertex];
        const std::uint64_t low = labels_[vertex];
        const std::uint64_t high = after == 0 ? (std::uint64_t{1} << 63U) : labels_[after];
        const std::uint64_t unit = (high - low) / (detour.size() + 1);
        std::uint32_t previous = vertex;
        for (std::size_t k = 0; k < detour.size(); ++k) {
            const auto added = static_cast<std::uint32_t>(points_.size());
            points_.push_back(detour[k]);
            labels_.push_back(low + unit * (k + 1));
            prev_.push_back(previous);
            next_.push_back(after);
            next_[previous] = added;
            previous = added;
        }
        prev_[after] = previous;
        if (unit == 0) {
            relabel();
        }
        fileEdge(vertex);
        for (auto added = static_cast<std::uint32_t>(points_.size() - detour.size()); added < points_.size();
             ++added) {
            fileVertex(added);
            fileEdge(added);
        }
    }

    std::vector<Coordinate> ring() const {
        std::vector<Coordinate> result;
        result.reserve(points_.size());
        if (!points_.empty()) {
            std::uint32_t i = 0;
            do {
                result.push_back(points_[i]);
                i = next_[i];
            } while (i != 0);
        }
        return result;
    }

    const Coordinate& point(std::uint32_t vertex) const { return points_[vertex]; }

private:
    static HatchGrid makeGrid(const std::vector<Coordinate>& ring,
                              const std::vector<const std::vector<Coordinate>*>& holes, std::size_t items) {
        RingBox box(ring);
        for (const auto* hole : holes) {
            const RingBox holeBox(*hole);
            box.minX = std::min(box.minX, holeBox.minX);
            box.maxX = std::max(box.maxX, holeBox.maxX);
            box.minY = std::min(box.minY, holeBox.minY);
            box.maxY = std::max(box.maxY, holeBox.maxY);
        }
        return HatchGrid(box.minX, box.maxX, box.minY, box.maxY, items);
    }

    void fileVertex(std::uint32_t i) {
        const Coordinate& p = points_[i];
        grid_.cell(grid_.column(p.x), grid_.row(p.y)).push_back(i);
    }

    // Files the edge from the vertex to the next one where it can face a
    // point to its right; an edge that changes stays filed where it was, and
    // a query there sees the edge as it is now.
    void fileEdge(std::uint32_t i) {
        const Coordinate& p = points_[i];
        const Coordinate& q = points_[next_[i]];
        if (p.y > q.y) {
            edges_.file(i, std::min(p.x, q.x), std::max(p.x, q.x), q.y, p.y);
        }
    }

    void relabel() {
        std::uint32_t i = 0;
        std::uint64_t label = 0;
        do {
            labels_[i] = label;
            label += step_;
            i = next_[i];
        } while (i != 0);
    }

    // Whether the diagonal from the vertex toward the point starts into the
    // ring's inside.
    bool startsInside(std::uint32_t index, const Coordinate& toward) const {
        const Coordinate& a = points_[index];
        const Coordinate& before = points_[prev_[index]];
        const Coordinate& after = points_[next_[index]];
        if (hatchCross(before, a, after) >= 0.0) {
            return hatchCross(a, after, toward) >= 0.0 && hatchCross(a, toward, before) >= 0.0;
        }
        return !(hatchCross(a, after, toward) < 0.0 && hatchCross(a, before, toward) > 0.0);
    }

    HatchGrid grid_;
    HatchGrid edges_;
    std::uint64_t step_;
    std::vector<Coordinate> points_;
    std::vector<std::uint32_t> next_;
    std::vector<std::uint32_t> prev_;
    std::vector<std::uint64_t> labels_;
};

std::size_t leftmostVertex(const std::vector<Coordinate>& ring) {
    std::size_t least = 0;
    for (std::size_t i = 1; i < ring.size(); ++i) {
        if (ring[i].x < ring[least].x || (ring[i].x == ring[least].x && ring[i].y < ring[least].y)) {
            least = i;
        }
    }
    return least;
}

} // namespace

std::vector<HatchArea> hatchAreas(const std::vector<std::vector<Coordinate>>& rings, HatchStyle style) {
    const std::size_t count = rings.size();
    std::vector<RingBox> boxes;
    std::vector<double> areas;
    boxes.reserve(count);
    areas.reserve(count);
    for (const auto& ring : rings) {
        boxes.emplace_back(ring);
        areas.push_back(ring.size() >= 3 ? std::fabs(signedArea(ring)) : 0.0);
    }
    // A grid over the boxes of the rings that can hold others; a box that
    // would cover many cells is kept aside and tried for every ring.
    RingBox all(std::vector<Coordinate>{});
    for (std::size_t j = 0; j < count; ++j) {
        if (areas[j] > 0.0) {
            all.minX = std::min(all.minX, boxes[j].minX);
            all.maxX = std::max(all.maxX, boxes[j].maxX);
            all.minY = std::min(all.minY, boxes[j].minY);
            all.maxY = std::max(all.maxY, boxes[j].maxY);
        }
    }
    HatchGrid grid(all.minX, all.maxX, all.minY, all.maxY, count);
    std::vector<std::uint32_t> large;
    constexpr std::size_t largeBox = 64;
    for (std::size_t j = 0; j < count; ++j) {
        if (areas[j] <= 0.0) {
            continue;
        }
        const RingBox& box = boxes[j];
        if (grid.cellsCovered(box.minX, box.maxX, box.minY, box.maxY) > largeBox) {
            large.push_back(static_cast<std::uint32_t>(j));
        } else {
            grid.file(static_cast<std::uint32_t>(j), box.minX, box.maxX, box.minY, box.maxY);
        }
    }
    // The rings holding each ring, in the order of the rings.
    std::vector<std::vector<std::size_t>> holders(count);
    for (std::size_t i = 0; i < count; ++i) {
        if (rings[i].size() < 2) {
            continue;
        }
        const Coordinate probe{(rings[i][0].x + rings[i][1].x) * 0.5, (rings[i][0].y + rings[i][1].y) * 0.5,
                               0.0};
        const auto holdsProbe = [&](std::size_t j) {
            if (j != i && boxes[j].holds(probe) && ringHolds(rings[j], probe)) {
                holders[i].push_back(j);
            }
        };
        for (const std::uint32_t j : grid.cell(grid.column(probe.x), grid.row(probe.y))) {
            holdsProbe(j);
        }
        for (const std::uint32_t j : large) {
            holdsProbe(j);
        }
        std::sort(holders[i].begin(), holders[i].end());
    }
    const std::size_t deepest = style == HatchStyle::ignore ? 0 : (style == HatchStyle::outer ? 1 : count);
    std::vector<HatchArea> result;
    std::vector<std::optional<std::size_t>> areaOfRing(count);
    for (std::size_t i = 0; i < count; ++i) {
        if (holders[i].size() % 2 == 0 && holders[i].size() <= deepest) {
            areaOfRing[i] = result.size();
            result.push_back(HatchArea{i, {}});
        }
    }
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t depth = holders[i].size();
        if (depth % 2 == 0 || depth > deepest || areas[i] == 0.0) {
            continue;
        }
        // The innermost filled ring that holds it: one level up, the smallest.
        std::optional<std::size_t> parent;
        for (const std::size_t j : holders[i]) {
            if (holders[j].size() + 1 == depth && areaOfRing[j] && (!parent || areas[j] < areas[*parent])) {
                parent = j;
            }
        }
        if (parent) {
            result[*areaOfRing[*parent]].holes.push_back(i);
        }
    }
    return result;
}

std::vector<Coordinate> ringWithHoles(const std::vector<Coordinate>& outer,
                                      const std::vector<const std::vector<Coordinate>*>& holes) {
    std::vector<Coordinate> ring = outer;
    if (signedArea(ring) < 0.0) {
        std::reverse(ring.begin(), ring.end());
    }
    // Holes from left to right, so that whatever a ray toward -x from a hole
    // meets is part of the ring by then.
    struct OrderedHole {
        std::vector<Coordinate> points;
        std::size_t start;
    };
    std::vector<OrderedHole> ordered;
    for (const auto* hole : holes) {
        if (hole->size() >= 3) {
            std::vector<Coordinate> points = *hole;
            if (signedArea(points) > 0.0) {
                std::reverse(points.begin(), points.end());
            }
            const std::size_t start = leftmostVertex(points);
            ordered.push_back(OrderedHole{std::move(points), start});
        }
    }
    std::sort(ordered.begin(), ordered.end(), [](const OrderedHole& a, const OrderedHole& b) {
        return a.points[a.start].x < b.points[b.start].x;
    });
    std::size_t finalSize = ring.size();
    for (const auto& hole : ordered) {
        finalSize += hole.points.size() + 2;
    }
    SplicedRing spliced(ring, holes, finalSize);
    std::vector<Coordinate> detour;
    for (const auto& [hole, start] : ordered) {
        const auto bridge = spliced.bridgeVertex(hole[start]);
        if (!bridge) {
            continue;
        }
        // ..., bridge vertex, the hole from its leftmost vertex round to it
        // again, the bridge vertex again, ...
        detour.clear();
        for (std::size_t k = 0; k <= hole.size(); ++k) {
            detour.push_back(hole[(start + k) % hole.size()]);
        }
        detour.push_back(spliced.point(*bridge));
        spliced.spliceAfter(*bridge, detour);
    }
    ring = spliced.ring();
    return ring;
}

} // namespace VeltranePatterns
