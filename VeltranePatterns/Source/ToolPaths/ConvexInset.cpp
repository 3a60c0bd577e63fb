#include "VeltranePatterns/Source/ToolPaths/ConvexInset.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "VeltranePatterns/Source/ToolPaths/PolygonOutline.hpp"

namespace VeltranePatterns {

namespace {

double insetCross(const Coordinate& a, const Coordinate& b) {
    return a.x * b.y - a.y * b.x;
}

Coordinate insetUnitXY(const Coordinate& from, const Coordinate& to) {
    const double length = distanceXY(from, to);
    return {(to.x - from.x) / length, (to.y - from.y) / length, 0.0};
}

// A corner that goes straight on: its edges turn by a sine of parallelEdgeSine
// or less and do not double back.
bool isStraightCorner(const Coordinate& a, const Coordinate& b, const Coordinate& c) {
    const Coordinate in = insetUnitXY(a, b);
    const Coordinate out = insetUnitXY(b, c);
    return std::fabs(insetCross(in, out)) <= parallelEdgeSine && dotProduct(in, out) > 0.0;
}

// The outline without repeated points (closer than the given length) and
// without straight corners, starting at the first point kept.
std::vector<Coordinate> ringCorners(const std::vector<Coordinate>& points, double shortest) {
    std::vector<Coordinate> corners;
    for (const Coordinate& p : points) {
        if (!corners.empty() && distanceXY(p, corners.back()) <= shortest) {
            continue;
        }
        while (corners.size() >= 2 && isStraightCorner(corners[corners.size() - 2], corners.back(), p)) {
            corners.pop_back();
        }
        corners.push_back(p);
    }
    while (corners.size() > 1 && distanceXY(corners.back(), corners.front()) <= shortest) {
        corners.pop_back();
    }
    while (corners.size() >= 3) {
        if (isStraightCorner(corners[corners.size() - 2], corners.back(), corners.front())) {
            corners.pop_back();
        } else if (isStraightCorner(corners.back(), corners.front(), corners[1])) {
            corners.erase(corners.begin());
        } else {
            break;
        }
    }
    return corners;
}

struct InsetLine {
    Coordinate point;
    Coordinate direction;
};

Coordinate meetOf(const InsetLine& a, const InsetLine& b) {
    const double along = insetCross(b.point - a.point, b.direction) / insetCross(a.direction, b.direction);
    return a.point + along * a.direction;
}

} // namespace

double outlineExtent(const std::vector<Coordinate>& points) {
    double extent = 0.0;
    for (const Coordinate& p : points) {
        extent = std::max({extent, std::fabs(p.x - points.front().x), std::fabs(p.y - points.front().y)});
    }
    return extent;
}

std::optional<ConvexRing> convexRingOf(const std::vector<Coordinate>& points) {
    if (points.size() < 3 || !std::all_of(points.begin(), points.end(), isFinite)) {
        return std::nullopt;
    }
    ConvexRing ring;
    ring.vertices = ringCorners(points, 1e-9 * outlineExtent(points));
    const std::size_t n = ring.vertices.size();
    const double area = signedArea(ring.vertices);
    if (n < 3 || area == 0.0) {
        return std::nullopt;
    }
    ring.sense = area > 0.0 ? 1.0 : -1.0;
    for (std::size_t j = 0; j < n; ++j) {
        ring.directions.push_back(insetUnitXY(ring.vertices[j], ring.vertices[(j + 1) % n]));
    }
    // Every corner turns the ring's way, and all together once round.
    double turned = 0.0;
    for (std::size_t j = 0; j < n; ++j) {
        const Coordinate& in = ring.directions[(j + n - 1) % n];
        const Coordinate& out = ring.directions[j];
        const double sine = ring.sense * insetCross(in, out);
        if (!(sine > 0.0)) {
            return std::nullopt;
        }
        turned += std::atan2(sine, dotProduct(in, out));
    }
    if (std::fabs(turned - 2.0 * std::numbers::pi) > 1e-6) {
        return std::nullopt;
    }
    return ring;
}

// The intersection of the half-planes inside the ring's edge lines moved in,
// taken in the ring's order, which is the order of their directions' angles:
// a line whose corner with the line before lies outside the new line's
// half-plane has shrunk away and leaves the queue at either end.
ConvexRing insetConvexRing(const ConvexRing& ring, double distance, double tolerance) {
    const std::size_t n = ring.size();
    std::vector<InsetLine> lines;
    lines.reserve(n);
    for (std::size_t j = 0; j < n; ++j) {
        const Coordinate& u = ring.directions[j];
        const Coordinate inward{-u.y * ring.sense, u.x * ring.sense, 0.0};
        lines.push_back({ring.vertices[j] + distance * inward, u});
    }
    const auto outside = [&](const InsetLine& line, const Coordinate& p) {
        return ring.sense * insetCross(line.direction, p - line.point) < -tolerance;
    };
    // Adjacent edges of a convex ring turn by less than half a turn.
    const auto turnsOn = [&](const InsetLine& a, const InsetLine& b) {
        return ring.sense * insetCross(a.direction, b.direction) > 0.0;
    };
    // The lines kept, and at each but the first the corner with the one before.
    std::vector<std::size_t> queue(n);
    std::vector<Coordinate> corners(n);
    std::size_t head = 0;
    std::size_t tail = 0;
    ConvexRing inset;
    inset.sense = ring.sense;
    for (std::size_t j = 0; j < n; ++j) {
        while (tail - head >= 2 && outside(lines[j], corners[tail - 1])) {
            --tail;
        }
        while (tail - head >= 2 && outside(lines[j], corners[head + 1])) {
            ++head;
        }
        if (tail > head) {
            if (!turnsOn(lines[queue[tail - 1]], lines[j])) {
                return inset;
            }
            corners[tail] = meetOf(lines[queue[tail - 1]], lines[j]);
        }
        queue[tail++] = j;
    }
    while (tail - head >= 3 && outside(lines[queue[head]], corners[tail - 1])) {
        --tail;
    }
    while (tail - head >= 3 && outside(lines[queue[tail - 1]], corners[head + 1])) {
        ++head;
    }
    if (tail - head < 3 || !turnsOn(lines[queue[tail - 1]], lines[queue[head]])) {
        return inset;
    }
    corners[head] = meetOf(lines[queue[tail - 1]], lines[queue[head]]);
    inset.vertices.reserve(tail - head);
    inset.directions.reserve(tail - head);
    for (std::size_t k = head; k < tail; ++k) {
        if (!isFinite(corners[k])) {
            return ConvexRing{{}, {}, ring.sense};
        }
        inset.vertices.push_back(corners[k]);
        inset.directions.push_back(lines[queue[k]].direction);
    }
    return inset;
}

} // namespace VeltranePatterns
