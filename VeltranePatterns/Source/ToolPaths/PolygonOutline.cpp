#include "VeltranePatterns/Source/ToolPaths/PolygonOutline.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace VeltranePatterns {

namespace {

constexpr double zeroLength = 0.01;

double turnAt(const Coordinate& a, const Coordinate& p, const Coordinate& b) {
    return (a.x - p.x) * (b.y - p.y) - (b.x - p.x) * (a.y - p.y);
}

// How far short of the next edge's line a walk along this edge has to stop to
// land on that line shifted inward by the distance: distance / sin(angle at the
// corner). Stepping back by the distance alone at slight corners, or at sharp
// tips, would move a ring in by only distance * sin(angle) there, so a
// tessellated curve would get ten or more rings per spacing. A corner whose
// sine is too small to divide by (a straight one) steps back by the distance.
double stepBackLength(double cosine, double distance) {
    const double sine = std::sqrt(std::max(0.0, 1.0 - cosine * cosine));
    if (sine > parallelEdgeSine) {
        return distance / sine;
    }
    return distance;
}

// The chords from one kept vertex (the anchor) that pass within the tolerance
// of every vertex dropped since it: in x and y a cone of directions, narrowed
// by each dropped vertex to those whose line passes it within the tolerance,
// and in z a range of slopes. A chord must also reach at least as far as the
// farthest dropped vertex, so that each of them lies beside the chord rather
// than beyond its end; the outline then moves by no more than the tolerance
// however many vertices in a row are dropped.
class ChordSleeve {
  public:
    ChordSleeve(const Coordinate& anchor, double tolerance) : anchor_(anchor), tolerance_(tolerance) {}

    // Whether the vertex can go, with the chord then running on to the next
    // vertex; narrows the sleeve by the vertex when it can.
    bool admitsDropping(const Coordinate& vertex, const Coordinate& next) {
        ChordSleeve narrowed = *this;
        narrowed.narrowBy(vertex);
        if (!narrowed.holdsChordTo(next)) {
            return false;
        }
        *this = narrowed;
        return true;
    }

    const Coordinate& anchor() const { return anchor_; }

  private:
    void narrowBy(const Coordinate& vertex) {
        const double dx = vertex.x - anchor_.x;
        const double dy = vertex.y - anchor_.y;
        const double reach = std::hypot(dx, dy);
        farthest_ = std::max(farthest_, reach);
        const double dz = vertex.z - anchor_.z;
        if (reach > 0.0) {
            lowestSlope_ = std::max(lowestSlope_, (dz - tolerance_) / reach);
            highestSlope_ = std::min(highestSlope_, (dz + tolerance_) / reach);
        } else if (std::fabs(dz) > tolerance_) {
            lowestSlope_ = 1.0, highestSlope_ = -1.0; // no chord passes it
        }
        if (reach <= tolerance_) {
            return; // every chord passes within the tolerance of it
        }
        // The directions whose line passes the vertex within the tolerance:
        // its own direction turned either way by asin(tolerance / reach).
        const double sine = tolerance_ / reach;
        const double cosine = std::sqrt(1.0 - sine * sine);
        const double ux = dx / reach, uy = dy / reach;
        const Direction clockwise{ux * cosine + uy * sine, uy * cosine - ux * sine};
        const Direction counterClockwise{ux * cosine - uy * sine, uy * cosine + ux * sine};
        if (!narrowed_) {
            narrowed_ = true;
            clockwiseBound_ = clockwise;
            counterClockwiseBound_ = counterClockwise;
            return;
        }
        // The vertex's own direction lies in the cone (its chord passed), so
        // the bounds to compare are less than half a turn apart.
        if (cross(clockwiseBound_, clockwise) > 0.0) {
            clockwiseBound_ = clockwise;
        }
        if (cross(counterClockwise, counterClockwiseBound_) > 0.0) {
            counterClockwiseBound_ = counterClockwise;
        }
        if (cross(clockwiseBound_, counterClockwiseBound_) < 0.0) {
            lowestSlope_ = 1.0, highestSlope_ = -1.0; // the cone is empty
        }
    }

    bool holdsChordTo(const Coordinate& end) const {
        if (lowestSlope_ > highestSlope_) {
            return false;
        }
        const double dx = end.x - anchor_.x;
        const double dy = end.y - anchor_.y;
        const double length = std::hypot(dx, dy);
        if (length < farthest_) {
            return false;
        }
        const double dz = end.z - anchor_.z;
        if (length > 0.0 ? (dz < lowestSlope_ * length - tolerance_ * 1e-9 ||
                            dz > highestSlope_ * length + tolerance_ * 1e-9)
                         : std::fabs(dz) > tolerance_) {
            return false;
        }
        if (!narrowed_) {
            return true;
        }
        const Direction direction{dx, dy};
        return cross(clockwiseBound_, direction) >= 0.0 && cross(direction, counterClockwiseBound_) >= 0.0;
    }

    struct Direction {
        double x;
        double y;
    };
    static double cross(const Direction& a, const Direction& b) { return a.x * b.y - a.y * b.x; }

    Coordinate anchor_;
    double tolerance_;
    double farthest_ = 0.0;
    double lowestSlope_ = -std::numeric_limits<double>::infinity();
    double highestSlope_ = std::numeric_limits<double>::infinity();
    bool narrowed_ = false;
    Direction clockwiseBound_{};
    Direction counterClockwiseBound_{};
};

// A cheap test that proves a vertex stays without building the sleeve: the
// vertex lies farther than twice the tolerance from the line from the anchor
// to its successor. The sleeve narrowed by the vertex then holds only
// directions within asin(tolerance / reach) of the vertex's own, and the
// successor's lies outside them by far more than any rounding, so the exact
// test would keep the vertex as well. Outlines whose size makes the squares
// overflow or lose precision, points without a finite place and successors
// within the tolerance of the anchor are left to the exact test.
class KeptCorner {
  public:
    KeptCorner(double size, double tolerance)
        : usable_(size >= 1e-50 && size <= 1e50), squaredTolerance_(tolerance * tolerance) {}

    bool certain(const Coordinate& anchor, const Coordinate& vertex, const Coordinate& next) const {
        if (!usable_) {
            return false;
        }
        const double ex = vertex.x - anchor.x, ey = vertex.y - anchor.y;
        const double fx = next.x - anchor.x, fy = next.y - anchor.y;
        const double squaredLength = fx * fx + fy * fy;
        if (!(squaredLength >= squaredTolerance_)) {
            return false;
        }
        const double cross = ex * fy - ey * fx;
        return cross * cross > 4.0 * squaredTolerance_ * squaredLength;
    }

  private:
    bool usable_;
    double squaredTolerance_;
};

// One flag per vertex, on the stack for the few vertices most outlines have.
class SmallFlags {
  public:
    explicit SmallFlags(std::size_t n) {
        if (n > local_.size()) {
            heap_.assign(n, 0);
            flags_ = heap_.data();
        }
    }
    SmallFlags(const SmallFlags&) = delete;
    SmallFlags& operator=(const SmallFlags&) = delete;

    unsigned char& operator[](std::size_t i) { return flags_[i]; }

  private:
    std::array<unsigned char, 64> local_{};
    std::vector<unsigned char> heap_;
    unsigned char* flags_ = local_.data();
};

} // namespace

std::vector<PolygonVertexTurn> polygonVertexTurns(const std::vector<Coordinate>& points) {
    const std::size_t n = points.size();
    std::vector<PolygonVertexTurn> turns;
    turns.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        const Coordinate& a = points[(i + n - 1) % n];
        const Coordinate& b = points[(i + 1) % n];
        turns.push_back({points[i], turnAt(a, points[i], b)});
    }
    return turns;
}

std::vector<PolygonInsetStep> insetPolygonOutline(const std::vector<Coordinate>& points, double distance) {
    const std::size_t n = points.size();
    std::vector<PolygonInsetStep> steps;
    if (n < 3) {
        return steps;
    }
    steps.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        const Coordinate& a = points[i];
        const Coordinate& b = points[(i + 1) % n];
        const Coordinate& c = points[(i + 2) % n];
        const Coordinate edge = b - a;
        const double edgeLength = edge.magnitude();
        const Coordinate direction = edgeLength > zeroLength ? edge / edgeLength : Coordinate::zero;

        const Coordinate toA = a - b;
        const Coordinate toC = c - b;
        const double lengths = toA.magnitude() * toC.magnitude();
        const double cosine = lengths == 0.0 ? 0.0 : dotProduct(toA, toC) / lengths;
        steps.push_back({direction, stepBackLength(cosine, distance)});
    }
    return steps;
}

std::size_t nearestNonAdjacentVertex(std::size_t vertexIndex, const std::vector<Coordinate>& points) {
    const std::size_t n = points.size();
    if (vertexIndex >= n) {
        return vertexIndex;
    }
    const std::size_t predecessor = (vertexIndex + n - 1) % n;
    const std::size_t successor = (vertexIndex + 1) % n;
    std::size_t nearest = vertexIndex;
    double nearestDistance = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < n; ++i) {
        if (i == vertexIndex || i == predecessor || i == successor) {
            continue;
        }
        const double d = distance(points[vertexIndex], points[i]);
        if (nearest == vertexIndex || d < nearestDistance) {
            nearest = i;
            nearestDistance = d;
        }
    }
    return nearest;
}

double signedArea(const std::vector<Coordinate>& points) {
    double twice = 0.0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const Coordinate& a = points[i];
        const Coordinate& b = points[(i + 1) % points.size()];
        twice += a.x * b.y - b.x * a.y;
    }
    return twice / 2.0;
}

PolygonWindingType polygonWindingType(const std::vector<Coordinate>& points) {
    std::size_t negative = 0;
    std::size_t nonNegative = 0;
    for (const PolygonVertexTurn& entry : polygonVertexTurns(points)) {
        if (entry.turn < 0.0) {
            ++negative;
        } else {
            ++nonNegative;
        }
    }
    if (nonNegative == 0) {
        return PolygonWindingType::clockwiseConvex;
    }
    if (negative == 0) {
        return PolygonWindingType::counterclockwiseConvex;
    }
    if (nonNegative < negative) {
        return PolygonWindingType::clockwiseConcave;
    }
    return PolygonWindingType::counterclockwiseConcave;
}

namespace {

enum class DroppedArea : bool { bounded, unbounded };

// Marks in keep the vertices removeCollinearPolygonPoints keeps, of an
// outline of 3 or more points, and gives how many it keeps; with the area
// dropped unbounded, every vertex within the tolerance goes.
std::size_t markKeptPolygonPoints(const std::vector<Coordinate>& points, SmallFlags& keep,
                                  DroppedArea droppedArea = DroppedArea::bounded) {
    const std::size_t n = points.size();
    // The walk starts at the lowest vertex in x, then y (the first of equal
    // ones): a corner of the outline's hull, so it stays.
    const auto lower = [](const Coordinate& a, const Coordinate& b) {
        return a.x < b.x || (a.x == b.x && a.y < b.y);
    };
    std::size_t first = 0;
    double minX = points[0].x, maxX = minX, minY = points[0].y, maxY = minY;
    for (std::size_t i = 0; i < n; ++i) {
        const Coordinate& p = points[i];
        if (lower(p, points[first])) {
            first = i;
        }
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    }
    const double size = std::max(maxX - minX, maxY - minY);
    const double tolerance = relativeCollinearTolerance * size;
    const KeptCorner keptCorner(size, tolerance);

    // What dropping may take off the outline's area or add to it, in all:
    // a sliver along a long edge can move it by little and still hold much
    // of a thin outline's area.
    const double areaBudget = 2.0 * droppedAreaShare * std::fabs(signedArea(points));
    double droppedTwiceArea = 0.0;

    keep[first] = 1;
    std::size_t kept = 1;
    ChordSleeve sleeve(points[first], tolerance);
    // Twice the area between the run of vertices dropped since the anchor and
    // the chord to the last of them, and what rounding may make of it.
    double runTwiceArea = 0.0;
    double runRounding = 0.0;
    std::size_t lastDropped = first;
    for (std::size_t step = 1; step < n; ++step) {
        const std::size_t i = first + step < n ? first + step : first + step - n;
        const std::size_t j = i + 1 < n ? i + 1 : 0;
        const Coordinate& anchor = sleeve.anchor();
        const auto cross = [&anchor](const Coordinate& a, const Coordinate& b) {
            return (a.x - anchor.x) * (b.y - anchor.y) - (a.y - anchor.y) * (b.x - anchor.x);
        };
        const auto rounding = [&anchor](const Coordinate& a, const Coordinate& b) {
            return 8.0 * std::numeric_limits<double>::epsilon() *
                   (std::fabs((a.x - anchor.x) * (b.y - anchor.y)) + std::fabs((a.y - anchor.y) * (b.x - anchor.x)));
        };
        // The vertex goes when the chord from the last vertex kept to its
        // successor passes within the tolerance of it and of every vertex
        // dropped since, and the area between them is within what is left to
        // drop (or no more than rounding makes of none).
        const double stepTwiceArea = lastDropped == first ? 0.0 : cross(points[lastDropped], points[i]);
        const double stepRounding = lastDropped == first ? 0.0 : rounding(points[lastDropped], points[i]);
        const double twiceArea = runTwiceArea + stepTwiceArea + cross(points[i], points[j]);
        const double twiceRounding = runRounding + stepRounding + rounding(points[i], points[j]);
        const bool areaAllows = droppedArea == DroppedArea::unbounded || std::fabs(twiceArea) <= twiceRounding ||
                                droppedTwiceArea + std::fabs(twiceArea) <= areaBudget;
        if (keptCorner.certain(anchor, points[i], points[j]) || !areaAllows ||
            !sleeve.admitsDropping(points[i], points[j])) {
            if (lastDropped != first && std::fabs(runTwiceArea + stepTwiceArea) > runRounding + stepRounding) {
                droppedTwiceArea += std::fabs(runTwiceArea + stepTwiceArea);
            }
            keep[i] = 1;
            ++kept;
            sleeve = ChordSleeve(points[i], tolerance);
            runTwiceArea = runRounding = 0.0;
            lastDropped = first;
            continue;
        }
        runTwiceArea += stepTwiceArea;
        runRounding += stepRounding;
        lastDropped = i;
    }
    return kept;
}

// The vertices marked in keep, kept of them; none when fewer than 2 are.
std::vector<Coordinate> keptPolygonPoints(const std::vector<Coordinate>& points, SmallFlags& keep,
                                          std::size_t kept) {
    std::vector<Coordinate> result;
    if (kept < 2) {
        return result; // every vertex at one place: no outline is left
    }
    result.reserve(kept);
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (keep[i] != 0) {
            result.push_back(points[i]);
        }
    }
    return result;
}

} // namespace

std::vector<Coordinate> removeCollinearPolygonPoints(const std::vector<Coordinate>& points) {
    if (points.size() < 3) {
        return points;
    }
    SmallFlags keep(points.size());
    const std::size_t kept = markKeptPolygonPoints(points, keep);
    return keptPolygonPoints(points, keep, kept);
}

namespace {

// (P - A) x (B - A) of the vertex P between A and B: exactly 0 where the
// outline does not turn.
double flatnessAt(const std::vector<Coordinate>& outline, std::size_t previous, std::size_t i, std::size_t next) {
    const Coordinate& a = outline[previous];
    const Coordinate& p = outline[i];
    const Coordinate& b = outline[next];
    return (p.x - a.x) * (b.y - a.y) - (p.y - a.y) * (b.x - a.x);
}

} // namespace

bool hasFlatCorner(const std::vector<Coordinate>& outline) {
    const std::size_t n = outline.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (flatnessAt(outline, i == 0 ? n - 1 : i - 1, i, i + 1 == n ? 0 : i + 1) == 0.0) {
            return true;
        }
    }
    return false;
}

std::vector<Coordinate> withoutFlatCorners(std::vector<Coordinate>&& outline) {
    if (outline.size() >= 3 && !hasFlatCorner(outline)) {
        return std::move(outline); // nothing goes: the outline keeps its room
    }
    return withoutFlatCorners(outline);
}

std::vector<Coordinate> withoutFlatCorners(const std::vector<Coordinate>& outline) {
    const std::size_t n = outline.size();
    if (n < 3) {
        return {};
    }
    const auto turnAtVertex = [&outline](std::size_t previous, std::size_t i, std::size_t next) {
        return flatnessAt(outline, previous, i, next);
    };
    if (!hasFlatCorner(outline)) {
        return outline;
    }
    std::vector<std::size_t> next(n);
    std::vector<std::size_t> previous(n);
    std::vector<unsigned char> dropped(n, 0);
    std::vector<std::size_t> pending(n);
    for (std::size_t i = 0; i < n; ++i) {
        next[i] = i + 1 == n ? 0 : i + 1;
        previous[i] = i == 0 ? n - 1 : i - 1;
        pending[i] = n - 1 - i;
    }
    std::size_t left = n;
    while (!pending.empty() && left >= 3) {
        const std::size_t i = pending.back();
        pending.pop_back();
        if (dropped[i] != 0 || turnAtVertex(previous[i], i, next[i]) != 0.0) {
            continue;
        }
        dropped[i] = 1;
        --left;
        next[previous[i]] = next[i];
        previous[next[i]] = previous[i];
        pending.push_back(next[i]);
        pending.push_back(previous[i]);
    }
    if (left < 3) {
        return {};
    }
    std::vector<Coordinate> kept;
    kept.reserve(left);
    for (std::size_t i = 0; i < n; ++i) {
        if (dropped[i] == 0) {
            kept.push_back(outline[i]);
        }
    }
    return kept;
}

bool areaWithinRounding(const std::vector<Coordinate>& points) {
    const std::size_t n = points.size();
    if (n < 3) {
        return true;
    }
    const Coordinate& origin = points.front();
    double largest = 0.0;
    double perimeter = 0.0;
    double twiceFan = 0.0;
    double products = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        const Coordinate& a = points[i];
        const Coordinate& b = points[i + 1 == n ? 0 : i + 1];
        largest = std::max({largest, std::fabs(a.x), std::fabs(a.y)});
        perimeter += std::fabs(b.x - a.x) + std::fabs(b.y - a.y);
        const double p = (a.x - origin.x) * (b.y - origin.y);
        const double q = (a.y - origin.y) * (b.x - origin.x);
        twiceFan += std::fabs(p - q);
        products += std::fabs(p) + std::fabs(q);
    }
    if (!std::isfinite(twiceFan) || !std::isfinite(products) || !std::isfinite(largest * perimeter)) {
        return false;
    }
    // Each coordinate is off its exact value by up to half an epsilon of the
    // largest, which moves each triangle by that times its edge; the cross
    // products round by a few epsilons of their terms.
    constexpr double epsilon = std::numeric_limits<double>::epsilon();
    return twiceFan <= 8.0 * epsilon * (products + largest * perimeter);
}

bool liesAlongALine(const std::vector<Coordinate>& points) {
    const std::vector<Coordinate> turning = withoutFlatCorners(points);
    if (turning.size() < 3 || areaWithinRounding(turning)) {
        return true;
    }
    SmallFlags keep(turning.size());
    return markKeptPolygonPoints(turning, keep, DroppedArea::unbounded) < 3;
}

bool keepsEveryPolygonPoint(const std::vector<Coordinate>& points) {
    if (points.size() < 3) {
        return true;
    }
    SmallFlags keep(points.size());
    return markKeptPolygonPoints(points, keep) == points.size();
}

std::vector<Coordinate> removeCollinearPolygonPoints(std::vector<Coordinate>&& points) {
    if (points.size() < 3) {
        return std::move(points);
    }
    SmallFlags keep(points.size());
    const std::size_t kept = markKeptPolygonPoints(points, keep);
    if (kept == points.size()) {
        return std::move(points); // nothing to drop: the outline keeps its room
    }
    return keptPolygonPoints(points, keep, kept);
}

} // namespace VeltranePatterns
