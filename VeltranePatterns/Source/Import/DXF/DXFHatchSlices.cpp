#include "VeltranePatterns/Source/Import/DXF/DXFHatchSlices.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <vector>

#include "VeltranePatterns/Source/ToolPaths/PolygonOutline.hpp"

namespace VeltranePatterns {

namespace {

constexpr double fullTurn = 2.0 * std::numbers::pi;

struct PlanePoint {
    double x;
    double y;
};

PlanePoint planeOf(const Coordinate& c) {
    return {c.x, c.y};
}

double crossOf(PlanePoint a, PlanePoint b) {
    return a.x * b.y - a.y * b.x;
}

PlanePoint minus(PlanePoint a, PlanePoint b) {
    return {a.x - b.x, a.y - b.y};
}

// Where two edges of a loop meet, tested with a margin that counts near
// misses as meetings: a loop taken for one that meets itself is only
// followed in chords, which is always right.
class EdgeMeetings {
  public:
    explicit EdgeMeetings(double margin) : margin_(margin) {}

    // The places where the edges meet, into places; false when they run
    // along each other for a stretch.
    bool meetings(const HatchLoopEdge& e, const HatchLoopEdge& f, std::vector<PlanePoint>& places) const {
        if (e.arc == nullptr && f.arc == nullptr) {
            return lineLine(e, f, places);
        }
        if (e.arc == nullptr || f.arc == nullptr) {
            const HatchLoopEdge& line = e.arc == nullptr ? e : f;
            const HatchLoopEdge& arc = e.arc == nullptr ? f : e;
            lineArc(line, arc, places);
            return true;
        }
        return arcArc(e, f, places);
    }

  private:
    bool lineLine(const HatchLoopEdge& e, const HatchLoopEdge& f, std::vector<PlanePoint>& places) const {
        const PlanePoint a = planeOf(e.from), b = planeOf(e.to), c = planeOf(f.from), d = planeOf(f.to);
        const PlanePoint r = minus(b, a), s = minus(d, c);
        const double rr = std::hypot(r.x, r.y), ss = std::hypot(s.x, s.y);
        if (rr <= margin_ || ss <= margin_) {
            places.push_back(rr <= margin_ ? a : c);
            return true;
        }
        const double denominator = crossOf(r, s);
        const double cOff = crossOf(r, minus(c, a)) / rr, dOff = crossOf(r, minus(d, a)) / rr;
        if (std::fabs(denominator) <= 1e-12 * rr * ss) {
            if (std::fabs(cOff) > margin_ && std::fabs(dOff) > margin_) {
                return true; // parallel apart
            }
            // Along one line: how far the two overlap along it.
            const double c0 = ((c.x - a.x) * r.x + (c.y - a.y) * r.y) / rr;
            const double d0 = ((d.x - a.x) * r.x + (d.y - a.y) * r.y) / rr;
            const double low = std::max(0.0, std::min(c0, d0)), high = std::min(rr, std::max(c0, d0));
            if (high - low > margin_) {
                return false;
            }
            if (high - low >= -margin_) {
                places.push_back({a.x + r.x * low / rr, a.y + r.y * low / rr});
            }
            return true;
        }
        const double t = crossOf(minus(c, a), s) / denominator;
        const double u = crossOf(minus(c, a), r) / denominator;
        if (t >= -margin_ / rr && t <= 1.0 + margin_ / rr && u >= -margin_ / ss && u <= 1.0 + margin_ / ss) {
            places.push_back({a.x + t * r.x, a.y + t * r.y});
        }
        return true;
    }

    // Whether the point, on the arc's circle, lies on the arc (with the margin).
    bool onArc(const HatchLoopEdge& arc, PlanePoint p) const {
        const double angle = std::atan2(p.y - arc.arc->center.y, p.x - arc.arc->center.x);
        double along = std::fmod(arc.sweepRadians > 0.0 ? angle - arc.startRadians : arc.startRadians - angle,
                                 fullTurn);
        if (along < 0.0) {
            along += fullTurn;
        }
        const double slack = margin_ / arc.arc->radius;
        return along <= std::fabs(arc.sweepRadians) + slack || along >= fullTurn - slack;
    }

    void lineArc(const HatchLoopEdge& line, const HatchLoopEdge& arc, std::vector<PlanePoint>& places) const {
        const PlanePoint a = planeOf(line.from), b = planeOf(line.to), c = planeOf(arc.arc->center);
        const double r = arc.arc->radius;
        const PlanePoint d = minus(b, a), f = minus(a, c);
        const double length = std::hypot(d.x, d.y);
        if (length <= margin_) {
            return;
        }
        // The foot of the centre on the line, and how far the circle reaches
        // along it from there, the circle widened by the margin.
        const double along = -(f.x * d.x + f.y * d.y) / length;
        const double off = crossOf(d, f) / length;
        const double reach = r + margin_;
        if (std::fabs(off) > reach) {
            return;
        }
        const double half = std::sqrt(std::max(0.0, reach * reach - off * off));
        for (const double s : {along - half, along + half, along}) {
            if (s < -margin_ || s > length + margin_) {
                continue;
            }
            const PlanePoint p{a.x + d.x * s / length, a.y + d.y * s / length};
            if (std::fabs(std::hypot(p.x - c.x, p.y - c.y) - r) <= 2.0 * margin_ + (reach - r) &&
                onArc(arc, p)) {
                places.push_back(p);
            }
        }
    }

    bool arcArc(const HatchLoopEdge& e, const HatchLoopEdge& f, std::vector<PlanePoint>& places) const {
        const PlanePoint c1 = planeOf(e.arc->center), c2 = planeOf(f.arc->center);
        const double r1 = e.arc->radius, r2 = f.arc->radius;
        const double dx = c2.x - c1.x, dy = c2.y - c1.y;
        const double d = std::hypot(dx, dy);
        if (d <= margin_ && std::fabs(r1 - r2) <= margin_) {
            // One circle: the arcs meet where one's ends lie on the other,
            // and run along each other where more than that is shared.
            int shared = 0;
            for (const auto& [arc, other] : {std::pair{&e, &f}, std::pair{&f, &e}}) {
                for (const Coordinate& end : {arc->from, arc->to}) {
                    if (onArc(*other, planeOf(end))) {
                        places.push_back(planeOf(end));
                        ++shared;
                    }
                }
            }
            const double middle1 = e.startRadians + 0.5 * e.sweepRadians;
            const double middle2 = f.startRadians + 0.5 * f.sweepRadians;
            return !onArc(f, {c1.x + r1 * std::cos(middle1), c1.y + r1 * std::sin(middle1)}) &&
                   !onArc(e, {c2.x + r2 * std::cos(middle2), c2.y + r2 * std::sin(middle2)}) && shared <= 4;
        }
        if (d > r1 + r2 + 2.0 * margin_ || d < std::fabs(r1 - r2) - 2.0 * margin_ || d <= margin_) {
            return true;
        }
        const double a = (d * d + r1 * r1 - r2 * r2) / (2.0 * d);
        const double h = std::sqrt(std::max(0.0, r1 * r1 - a * a));
        const PlanePoint m{c1.x + a * dx / d, c1.y + a * dy / d};
        for (const double side : {h, -h}) {
            const PlanePoint p{m.x - side * dy / d, m.y + side * dx / d};
            if (onArc(e, p) && onArc(f, p)) {
                places.push_back(p);
            }
        }
        return true;
    }

    double margin_;
};

// The size of the loop: the largest extent of its ends and circles.
double loopSize(const HatchLoopPath& path) {
    double size = 0.0;
    for (const HatchLoopEdge& edge : path.edges()) {
        for (const Coordinate& p : {edge.from, edge.to}) {
            size = std::max({size, std::fabs(p.x), std::fabs(p.y)});
        }
        if (edge.arc != nullptr) {
            size = std::max({size, std::fabs(edge.arc->center.x) + edge.arc->radius,
                             std::fabs(edge.arc->center.y) + edge.arc->radius});
        }
    }
    return size;
}

// Whether no two of the edges of a closed loop meet, but neighbours at
// their common end.
bool runsClearOfItself(const std::vector<HatchLoopEdge>& edges, double margin) {
    const std::size_t n = edges.size();
    const EdgeMeetings meetings(margin);
    std::vector<PlanePoint> places;
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = i + 1; j < n; ++j) {
            places.clear();
            if (!meetings.meetings(edges[i], edges[j], places)) {
                return false;
            }
            // Neighbours meet at their common end: i's end and j's start, or,
            // round the loop's close, j's end and i's start.
            std::vector<PlanePoint> ends;
            if (j == i + 1) {
                ends.push_back(planeOf(edges[i].to));
            }
            if (i == 0 && j == n - 1) {
                ends.push_back(planeOf(edges[0].from));
            }
            for (const PlanePoint& p : places) {
                const bool atEnd = std::any_of(ends.begin(), ends.end(), [&](const PlanePoint& end) {
                    return std::hypot(p.x - end.x, p.y - end.y) <= 4.0 * margin;
                });
                if (!atEnd) {
                    return false;
                }
            }
        }
    }
    return true;
}

// The loop as its ring and notched outline run it: each line from its start
// to its end and on to the next edge's start (an edge that does not reach the
// next is joined to it straight; one of no length is left out), each arc
// along itself. Nothing when an arc does not end
// where the next edge starts: the notched outline, which goes from the arc's
// centre to the next edge's start, would then not meet the arc's slice.
std::optional<std::vector<HatchLoopEdge>> traversedEdges(const HatchLoopPath& path, double margin) {
    const std::vector<HatchLoopEdge>& edges = path.edges();
    std::vector<HatchLoopEdge> traversed;
    traversed.reserve(edges.size());
    for (std::size_t i = 0; i < edges.size(); ++i) {
        const Coordinate& next = edges[i + 1 == edges.size() ? 0 : i + 1].from;
        if (edges[i].arc == nullptr) {
            // A line that does not reach the next edge keeps its end, and
            // the loop runs straight on from there.
            Coordinate at = edges[i].from;
            for (const Coordinate& to : {edges[i].to, next}) {
                if (std::hypot(to.x - at.x, to.y - at.y) > margin) {
                    traversed.push_back(HatchLoopEdge{.from = at, .to = to});
                    at = to;
                }
            }
        } else if (std::hypot(edges[i].to.x - next.x, edges[i].to.y - next.y) <= margin) {
            traversed.push_back(edges[i]);
        } else {
            return std::nullopt;
        }
    }
    return traversed;
}

// Twice the signed area of the traversed loop: its corners' polygon and each
// arc's segment beyond its chord, positive counter-clockwise.
double twiceLoopArea(const std::vector<HatchLoopEdge>& traversed) {
    double twice = 0.0;
    for (const HatchLoopEdge& edge : traversed) {
        twice += edge.from.x * edge.to.y - edge.to.x * edge.from.y;
        if (edge.arc != nullptr) {
            const double r = edge.arc->radius;
            twice += r * r * (edge.sweepRadians - std::sin(edge.sweepRadians));
        }
    }
    return twice;
}

} // namespace

bool slicesFillLoopExactly(const HatchLoopPath& path) {
    const std::vector<HatchLoopEdge>& edges = path.edges();
    if (std::any_of(edges.begin(), edges.end(),
                    [](const HatchLoopEdge& edge) { return edge.arc != nullptr && !(edge.arc->radius > 0.0); })) {
        return false; // a slice without area: the chords tell the loop's area
    }
    if (edges.size() == 1 && edges.front().arc != nullptr) {
        return std::fabs(edges.front().sweepRadians) >= fullTurn - 1e-12; // a full circle
    }
    if (std::none_of(edges.begin(), edges.end(), [](const HatchLoopEdge& edge) { return edge.arc != nullptr; })) {
        return true; // the notched outline is the loop itself
    }
    if (path.hasCurves()) {
        return false; // arcs beside ellipses or splines: the chords tell the loop's area
    }
    if (edges.size() > mostSlicedLoopEdges) {
        return false;
    }
    const double margin = 1e-9 * loopSize(path);
    const std::optional<std::vector<HatchLoopEdge>> traversed = traversedEdges(path, margin);
    if (!traversed) {
        return false;
    }
    const double turning = twiceLoopArea(*traversed);
    if (!std::isfinite(turning) || turning == 0.0) {
        return false;
    }
    const double way = turning > 0.0 ? 1.0 : -1.0;
    if (!std::all_of(edges.begin(), edges.end(), [way](const HatchLoopEdge& edge) {
            return edge.arc == nullptr || (edge.sweepRadians * way > 0.0 && std::fabs(edge.sweepRadians) < fullTurn);
        })) {
        return false;
    }
    if (!runsClearOfItself(*traversed, margin)) {
        return false;
    }
    const std::vector<Coordinate> notched = path.outlineWithArcCentres();
    if (areaWithinRounding(notched)) {
        return true;
    }
    // The notched outline as straight edges, repeated places dropped: it
    // winds once round what it encloses, the loop's way, when it runs clear
    // of itself too.
    std::vector<HatchLoopEdge> sides;
    for (std::size_t i = 0; i < notched.size(); ++i) {
        const Coordinate& to = notched[i + 1 == notched.size() ? 0 : i + 1];
        if (std::hypot(to.x - notched[i].x, to.y - notched[i].y) > margin) {
            sides.push_back(HatchLoopEdge{.from = notched[i], .to = to});
        }
    }
    return signedArea(notched) * way > 0.0 && runsClearOfItself(sides, margin);
}

} // namespace VeltranePatterns
