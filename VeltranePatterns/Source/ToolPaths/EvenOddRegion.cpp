#include "VeltranePatterns/Source/ToolPaths/EvenOddRegion.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <set>

#include <polyclipping/clipper.hpp>

namespace VeltranePatterns {

namespace {

using ClipperLib::IntPoint;

// Sweep order: by y, then by x, so that a horizontal edge counts as rising
// slightly to the right and every edge has a lower and an upper end.
bool sweepsBefore(const IntPoint& a, const IntPoint& b) {
    return a.Y < b.Y || (a.Y == b.Y && a.X < b.X);
}

bool samePoint(const IntPoint& a, const IntPoint& b) {
    return a.X == b.X && a.Y == b.Y;
}

// Products of two coordinate differences, exactly.
__extension__ using WideInteger = __int128;

// The sign of (b - a) x (c - a), exact for coordinates below 2^62.
int orientation(const IntPoint& a, const IntPoint& b, const IntPoint& c) {
    const WideInteger cross =
        static_cast<WideInteger>(b.X - a.X) * (c.Y - a.Y) - static_cast<WideInteger>(b.Y - a.Y) * (c.X - a.X);
    return cross > 0 ? 1 : (cross < 0 ? -1 : 0);
}

struct SweepEdge {
    IntPoint lower;
    IntPoint upper;
    // Whether the region lies to the edge's right (greater x): the loops run
    // with the region on their left, so an edge run downward bounds it on the left.
    bool boundsOnLeft = false;
    std::size_t piece = 0;
};

// Left to right along the sweep line; edges that neither cross nor touch
// keep this order while both are met by it.
struct LeftToRight {
    bool operator()(const SweepEdge* a, const SweepEdge* b) const {
        if (a == b) {
            return false;
        }
        int side = 0;
        if (samePoint(a->lower, b->lower)) {
            side = orientation(a->lower, b->upper, a->upper);
        } else if (sweepsBefore(b->lower, a->lower)) {
            side = orientation(b->lower, b->upper, a->lower);
            side = side != 0 ? side : orientation(b->lower, b->upper, a->upper);
        } else {
            side = -orientation(a->lower, a->upper, b->lower);
            side = side != 0 ? side : -orientation(a->lower, a->upper, b->upper);
        }
        // Edges on one line meet only end to end, where one ends and the
        // other starts: either order serves, as long as it is always the same.
        return side != 0 ? side > 0 : a < b;
    }
};

struct PiecePoint {
    double x;
    double y;
};

// A piece being swept: its left and its right side, each from the bottom up.
struct OpenPiece {
    std::vector<PiecePoint> left;
    std::vector<PiecePoint> right;
};

PiecePoint pointOf(const IntPoint& p) {
    return {static_cast<double>(p.X), static_cast<double>(p.Y)};
}

// The point of a (not horizontal) edge at the height y.
PiecePoint pointAt(const SweepEdge& edge, double y) {
    const double dy = static_cast<double>(edge.upper.Y - edge.lower.Y);
    if (dy == 0.0) {
        return pointOf(edge.lower);
    }
    const double t = (y - static_cast<double>(edge.lower.Y)) / dy;
    return {static_cast<double>(edge.lower.X) + t * static_cast<double>(edge.upper.X - edge.lower.X), y};
}

enum class VertexKind : std::uint8_t { bothEnd, oneEndsOneStarts, bothStart };

struct SweepVertex {
    IntPoint point;
    SweepEdge* first;
    SweepEdge* second;
    VertexKind kind;
};

class PieceSweep {
  public:
    PieceSweep(const ClipperLib::Paths& loops, std::size_t mostVertices, double scale, double z,
               bool counterClockwise)
        : mostVertices_(std::max<std::size_t>(mostVertices, 4)), scale_(scale), z_(z),
          counterClockwise_(counterClockwise) {
        std::size_t count = 0;
        for (const auto& loop : loops) {
            count += loop.size();
        }
        edges_.reserve(count);
        vertices_.reserve(count);
        for (const auto& loop : loops) {
            const std::size_t first = edges_.size();
            for (std::size_t i = 0; i < loop.size(); ++i) {
                const IntPoint& from = loop[i];
                const IntPoint& to = loop[(i + 1) % loop.size()];
                const bool upward = sweepsBefore(from, to);
                edges_.push_back({upward ? from : to, upward ? to : from, !upward, 0});
            }
            for (std::size_t i = 0; i < loop.size(); ++i) {
                SweepEdge* before = &edges_[first + (i + loop.size() - 1) % loop.size()];
                SweepEdge* after = &edges_[first + i];
                const int ends =
                    (samePoint(before->upper, loop[i]) ? 1 : 0) + (samePoint(after->upper, loop[i]) ? 1 : 0);
                const VertexKind kind =
                    ends == 2 ? VertexKind::bothEnd
                              : (ends == 1 ? VertexKind::oneEndsOneStarts : VertexKind::bothStart);
                vertices_.push_back({loop[i], before, after, kind});
            }
        }
        std::sort(vertices_.begin(), vertices_.end(), [](const SweepVertex& a, const SweepVertex& b) {
            if (!samePoint(a.point, b.point)) {
                return sweepsBefore(a.point, b.point);
            }
            return a.kind < b.kind;
        });
    }

    // The vertices at one place at a time: first every edge that ends there
    // leaves the sweep line, then the edges that start there join it, so
    // that loops touching at a vertex never compare an edge that ends there
    // with one that starts there.
    std::optional<std::vector<std::vector<Coordinate>>> run() {
        for (std::size_t first = 0; first < vertices_.size();) {
            std::size_t last = first;
            while (last < vertices_.size() && samePoint(vertices_[last].point, vertices_[first].point)) {
                ++last;
            }
            for (std::size_t i = first; i < last; ++i) {
                if (vertices_[i].kind == VertexKind::bothEnd) {
                    closeAt(vertices_[i]);
                } else if (vertices_[i].kind == VertexKind::oneEndsOneStarts) {
                    status_.erase(endingEdge(vertices_[i]));
                }
            }
            // The starting edges all join first; their vertices then go
            // left to right, so that the piece to the left of each is known.
            std::vector<const SweepVertex*> starting;
            for (std::size_t i = first; i < last; ++i) {
                const SweepVertex& v = vertices_[i];
                if (v.kind != VertexKind::bothEnd) {
                    starting.push_back(&v);
                    status_.insert(leftStartingEdge(v));
                    if (v.kind == VertexKind::bothStart) {
                        status_.insert(rightStartingEdge(v));
                    }
                }
            }
            std::sort(starting.begin(), starting.end(), [](const SweepVertex* a, const SweepVertex* b) {
                return LeftToRight{}(leftStartingEdge(*a), leftStartingEdge(*b));
            });
            for (const SweepVertex* v : starting) {
                if (v->kind == VertexKind::bothStart) {
                    openAt(*v);
                } else {
                    passAt(*v);
                }
            }
            first = last;
        }
        if (failed_) {
            return std::nullopt;
        }
        return std::move(pieces_);
    }

  private:
    using Status = std::set<SweepEdge*, LeftToRight>;

    std::size_t newPiece(std::vector<PiecePoint> left, std::vector<PiecePoint> right) {
        open_.push_back({std::move(left), std::move(right)});
        return open_.size() - 1;
    }

    static SweepEdge* endingEdge(const SweepVertex& v) {
        return samePoint(v.first->upper, v.point) ? v.first : v.second;
    }

    // The starting edge of a vertex where one edge ends, or the left one of
    // the two that start at a vertex; the right one of those two.
    static SweepEdge* leftStartingEdge(const SweepVertex& v) {
        if (v.kind == VertexKind::oneEndsOneStarts) {
            return endingEdge(v) == v.first ? v.second : v.first;
        }
        return LeftToRight{}(v.second, v.first) ? v.second : v.first;
    }
    static SweepEdge* rightStartingEdge(const SweepVertex& v) {
        return leftStartingEdge(v) == v.first ? v.second : v.first;
    }

    // The edges beside one on the sweep line; none at either end.
    SweepEdge* leftOf(Status::iterator it) const { return it == status_.begin() ? nullptr : *std::prev(it); }
    SweepEdge* rightOf(Status::iterator it) const {
        const auto next = std::next(it);
        return next == status_.end() ? nullptr : *next;
    }

    bool full(const OpenPiece& piece) const {
        return piece.left.size() + piece.right.size() + 2 >= mostVertices_;
    }

    // Two edges end at the vertex: a piece ends in it, or two pieces meet
    // there and go on as one above it.
    void closeAt(const SweepVertex& v) {
        auto a = status_.find(v.first);
        auto b = status_.find(v.second);
        if (a == status_.end() || b == status_.end()) {
            failed_ = true;
            return;
        }
        if (std::next(a) != b) {
            std::swap(a, b);
        }
        if (std::next(a) != b) {
            failed_ = true;
            return;
        }
        SweepEdge* left = *a;
        SweepEdge* right = *b;
        const PiecePoint at = pointOf(v.point);
        if (left->boundsOnLeft) {
            OpenPiece& piece = open_[left->piece];
            piece.left.push_back(at);
            emit(piece);
        } else {
            SweepEdge* outerLeft = leftOf(a);
            SweepEdge* outerRight = rightOf(b);
            if (outerLeft == nullptr || outerRight == nullptr) {
                failed_ = true;
                return;
            }
            const PiecePoint l = pointAt(*outerLeft, at.y);
            const PiecePoint r = pointAt(*outerRight, at.y);
            OpenPiece& leftPiece = open_[outerLeft->piece];
            leftPiece.right.push_back(at);
            leftPiece.left.push_back(l);
            emit(leftPiece);
            OpenPiece& rightPiece = open_[right->piece];
            rightPiece.left.push_back(at);
            rightPiece.right.push_back(r);
            emit(rightPiece);
            outerLeft->piece = newPiece({l}, {r});
        }
        status_.erase(a);
        status_.erase(b);
    }

    // Two edges start at the vertex: a piece starts there, or the piece
    // around it is cut across and goes on as two, one on either side.
    void openAt(const SweepVertex& v) {
        SweepEdge* left = leftStartingEdge(v);
        SweepEdge* right = rightStartingEdge(v);
        const auto l = status_.find(left);
        const auto r = status_.find(right);
        if (l == status_.end() || r == status_.end()) {
            failed_ = true;
            return;
        }
        const PiecePoint at = pointOf(v.point);
        if (left->boundsOnLeft) {
            left->piece = newPiece({at}, {at});
            return;
        }
        SweepEdge* outerLeft = leftOf(l);
        SweepEdge* outerRight = rightOf(r);
        if (outerLeft == nullptr || outerRight == nullptr) {
            failed_ = true;
            return;
        }
        const PiecePoint lp = pointAt(*outerLeft, at.y);
        const PiecePoint rp = pointAt(*outerRight, at.y);
        OpenPiece& piece = open_[outerLeft->piece];
        piece.left.push_back(lp);
        piece.right.push_back(rp);
        emit(piece);
        outerLeft->piece = newPiece({lp}, {at});
        right->piece = newPiece({at}, {rp});
    }

    // One edge ends at the vertex and the next starts there: the piece on
    // the region's side goes on through it where it stays convex, and is cut
    // across there where it would not.
    // (The ending edge has already left the sweep line, the starting one joined it.)
    void passAt(const SweepVertex& v) {
        SweepEdge* ending = endingEdge(v);
        SweepEdge* starting = leftStartingEdge(v);
        const auto s = status_.find(starting);
        SweepEdge* outerLeft = s == status_.end() ? nullptr : leftOf(s);
        SweepEdge* outerRight = s == status_.end() ? nullptr : rightOf(s);
        if (starting->boundsOnLeft ? outerRight == nullptr : outerLeft == nullptr) {
            failed_ = true;
            return;
        }
        const PiecePoint at = pointOf(v.point);
        const int turn = orientation(ending->lower, v.point, starting->upper);
        if (starting->boundsOnLeft) {
            OpenPiece& piece = open_[ending->piece];
            piece.left.push_back(at);
            if (turn <= 0 && !full(piece)) {
                starting->piece = ending->piece;
                return;
            }
            const PiecePoint r = pointAt(*outerRight, at.y);
            piece.right.push_back(r);
            emit(piece);
            starting->piece = newPiece({at}, {r});
        } else {
            OpenPiece& piece = open_[outerLeft->piece];
            piece.right.push_back(at);
            if (turn >= 0 && !full(piece)) {
                return;
            }
            const PiecePoint l = pointAt(*outerLeft, at.y);
            piece.left.push_back(l);
            emit(piece);
            outerLeft->piece = newPiece({l}, {at});
        }
    }

    // The finished piece as an outline: up its right side and down its left,
    // without repeated points; pieces without area are left out.
    void emit(OpenPiece& piece) {
        std::vector<PiecePoint> ring = std::move(piece.right);
        ring.insert(ring.end(), piece.left.rbegin(), piece.left.rend());
        piece.left.clear();
        std::vector<Coordinate> outline;
        outline.reserve(ring.size());
        double twiceArea = 0.0;
        for (std::size_t i = 0; i < ring.size(); ++i) {
            const PiecePoint& p = ring[i];
            const PiecePoint& q = ring[(i + 1) % ring.size()];
            twiceArea += p.x * q.y - q.x * p.y;
            if (p.x != q.x || p.y != q.y) {
                outline.push_back({p.x / scale_, p.y / scale_, z_});
            }
        }
        if (outline.size() < 3 || !(twiceArea > 0.0)) {
            return;
        }
        if (!counterClockwise_) {
            std::reverse(outline.begin(), outline.end());
        }
        pieces_.push_back(std::move(outline));
    }

    std::size_t mostVertices_;
    double scale_;
    double z_;
    bool counterClockwise_;
    std::vector<SweepEdge> edges_;
    std::vector<SweepVertex> vertices_;
    std::vector<OpenPiece> open_;
    Status status_;
    std::vector<std::vector<Coordinate>> pieces_;
    // Set when loops that touch, or lie within rounding of each other, leave
    // the sweep line without a neighbour it needs.
    bool failed_ = false;
};

} // namespace

struct EvenOddRegion::Loops {
    ClipperLib::Paths paths;
    double scale = 1.0;
    double z = 0.0;
};

EvenOddRegion::EvenOddRegion(const std::vector<Coordinate>& outline) : loops_(std::make_unique<Loops>()) {
    double largest = 0.0;
    for (const Coordinate& p : outline) {
        largest = std::max({largest, std::fabs(p.x), std::fabs(p.y)});
    }
    if (outline.empty() || !(largest > 0.0) || !std::isfinite(largest)) {
        return;
    }
    // A power of two, so that the grid is the coordinates' own to within
    // their last bits and taking it off again is exact.
    int exponent = 0;
    std::frexp(largest, &exponent);
    loops_->scale = std::ldexp(1.0, 52 - exponent);
    loops_->z = outline.front().z;
    ClipperLib::Path path;
    path.reserve(outline.size());
    for (const Coordinate& p : outline) {
        path.emplace_back(static_cast<ClipperLib::cInt>(std::llround(p.x * loops_->scale)),
                          static_cast<ClipperLib::cInt>(std::llround(p.y * loops_->scale)));
    }
    ClipperLib::SimplifyPolygon(path, loops_->paths, ClipperLib::pftEvenOdd);
}

EvenOddRegion::~EvenOddRegion() = default;

double EvenOddRegion::area() const {
    double total = 0.0;
    for (const auto& loop : loops_->paths) {
        total += ClipperLib::Area(loop);
    }
    return std::fabs(total) / (loops_->scale * loops_->scale);
}

std::vector<std::vector<Coordinate>> EvenOddRegion::convexPieces(std::size_t mostVertices,
                                                                 bool counterClockwise) const {
    auto pieces = PieceSweep(loops_->paths, mostVertices, loops_->scale, loops_->z, counterClockwise).run();
    if (!pieces) {
        return {};
    }
    // Pieces that do not add up to the region's area are not printed.
    double total = 0.0;
    for (const auto& piece : *pieces) {
        double twice = 0.0;
        for (std::size_t i = 0, j = piece.size() - 1; i < piece.size(); j = i++) {
            twice += piece[j].x * piece[i].y - piece[i].x * piece[j].y;
        }
        total += std::fabs(twice) * 0.5;
    }
    const double expected = area();
    if (std::fabs(total - expected) > 1e-9 * expected) {
        return {};
    }
    return std::move(*pieces);
}

} // namespace VeltranePatterns
