#include "VeltranePatterns/Source/Import/DXF/DXFHatchHoles.hpp"

#include <algorithm>
#include <cmath>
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

// Whether the diagonal from the ring's vertex at the index toward the point
// starts into the ring's inside (the ring counter-clockwise).
bool startsInside(const std::vector<Coordinate>& ring, std::size_t index, const Coordinate& toward) {
    const std::size_t n = ring.size();
    const Coordinate& a = ring[index];
    const Coordinate& before = ring[(index + n - 1) % n];
    const Coordinate& after = ring[(index + 1) % n];
    if (hatchCross(before, a, after) >= 0.0) {
        return hatchCross(a, after, toward) >= 0.0 && hatchCross(a, toward, before) >= 0.0;
    }
    return !(hatchCross(a, after, toward) < 0.0 && hatchCross(a, before, toward) > 0.0);
}

bool inTriangle(const Coordinate& a, const Coordinate& b, const Coordinate& c, const Coordinate& p) {
    const double ab = hatchCross(a, b, p), bc = hatchCross(b, c, p), ca = hatchCross(c, a, p);
    return (ab >= 0.0 && bc >= 0.0 && ca >= 0.0) || (ab <= 0.0 && bc <= 0.0 && ca <= 0.0);
}

// The vertex of the counter-clockwise ring that the point inside it can be
// joined to without crossing the ring: the nearest edge hit by a ray from the
// point toward -x gives a candidate, its end with the lesser x; a vertex of
// the ring inside the triangle of the point, the hit and the candidate would
// block the way, and the one of them nearest in angle to the ray is taken instead.
std::optional<std::size_t> bridgeVertex(const std::vector<Coordinate>& ring, const Coordinate& m) {
    const std::size_t n = ring.size();
    double hitX = -std::numeric_limits<double>::infinity();
    std::optional<std::size_t> candidate;
    for (std::size_t i = 0; i < n; ++i) {
        const Coordinate& p = ring[i];
        const Coordinate& q = ring[(i + 1) % n];
        // On a counter-clockwise ring the edges that face the point from its
        // left run downward.
        if (p.y >= m.y && m.y >= q.y && p.y != q.y) {
            const double x = p.x + (m.y - p.y) * (q.x - p.x) / (q.y - p.y);
            if (x <= m.x && x > hitX) {
                hitX = x;
                candidate = p.x < q.x ? i : (i + 1) % n;
            }
        }
    }
    if (!candidate) {
        return std::nullopt;
    }
    const Coordinate hit{hitX, m.y, 0.0};
    const Coordinate corner = ring[*candidate];
    std::size_t best = *candidate;
    double leastTangent = std::numeric_limits<double>::infinity();
    for (std::size_t k = 0; k < n; ++k) {
        const Coordinate& p = ring[k];
        if (p.x > m.x || p.x < corner.x || p.x == m.x || !inTriangle(m, hit, corner, p)) {
            continue;
        }
        const double tangent = std::fabs(m.y - p.y) / (m.x - p.x);
        if (startsInside(ring, k, m) &&
            (tangent < leastTangent || (tangent == leastTangent && p.x > ring[best].x))) {
            best = k;
            leastTangent = tangent;
        }
    }
    return best;
}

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
    // The rings holding each ring.
    std::vector<std::vector<std::size_t>> holders(count);
    for (std::size_t i = 0; i < count; ++i) {
        if (rings[i].size() < 2) {
            continue;
        }
        const Coordinate probe{(rings[i][0].x + rings[i][1].x) * 0.5, (rings[i][0].y + rings[i][1].y) * 0.5,
                               0.0};
        for (std::size_t j = 0; j < count; ++j) {
            if (j != i && areas[j] > 0.0 && boxes[j].holds(probe) && ringHolds(rings[j], probe)) {
                holders[i].push_back(j);
            }
        }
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
    for (const auto& [hole, start] : ordered) {
        const auto bridge = bridgeVertex(ring, hole[start]);
        if (!bridge) {
            continue;
        }
        // ..., bridge vertex, the hole from its leftmost vertex round to it
        // again, the bridge vertex again, ...
        std::vector<Coordinate> detour;
        detour.reserve(hole.size() + 2);
        for (std::size_t k = 0; k <= hole.size(); ++k) {
            detour.push_back(hole[(start + k) % hole.size()]);
        }
        detour.push_back(ring[*bridge]);
        ring.insert(ring.begin() + static_cast<std::ptrdiff_t>(*bridge) + 1, detour.begin(), detour.end());
    }
    return ring;
}

} // namespace VeltranePatterns
