#include "VeltranePatterns/Source/ToolPaths/EvenOddRegion.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <deque>
#include <limits>
#include <memory_resource>
#include <optional>
#include <set>

#include "VeltranePatterns/Source/Import/ImportBudget.hpp"
#include "VeltranePatterns/Source/ToolPaths/CompensatedSum.hpp"
#include "VeltranePatterns/Source/ToolPaths/EdgeCrossings.hpp"
#include "VeltranePatterns/Source/ToolPaths/SweepNodePool.hpp"

namespace VeltranePatterns {

namespace {

// Sweep order: by y, then by x, so that a horizontal edge counts as rising
// slightly to the right and every edge has a lower and an upper end.
bool sweepsBefore(const GridPoint& a, const GridPoint& b) {
    return a.y < b.y || (a.y == b.y && a.x < b.x);
}

bool samePoint(const GridPoint& a, const GridPoint& b) {
    return a.x == b.x && a.y == b.y;
}

// Products of two coordinate differences, exactly.
__extension__ using WideInteger = __int128;

// The sign of (b - a) x (c - a), exact for coordinates below 2^62.
int orientation(const GridPoint& a, const GridPoint& b, const GridPoint& c) {
    const WideInteger cross =
        static_cast<WideInteger>(b.x - a.x) * (c.y - a.y) - static_cast<WideInteger>(b.y - a.y) * (c.x - a.x);
    return cross > 0 ? 1 : (cross < 0 ? -1 : 0);
}

struct SweepEdge {
    GridPoint lower;
    GridPoint upper;
    // The edges in the order they were made, which orders edges on one line.
    std::uint32_t number = 0;
    // The place (index into the sweep's places) where the edge ends.
    std::uint32_t upperPlace = 0;
    // The piece being swept in the span to the edge's right, while that span
    // is inside the region.
    std::uint32_t piece = 0;
    // Whether the region lies just to the edge's right (greater x), and just
    // to its left: by the rule, from the winding number there.
    bool insideRight = false;
    bool insideLeft = false;
    // What crossing the edge toward greater x adds to the winding number: -1
    // where the outline runs upward along it, +1 where it runs downward, so
    // that a counter-clockwise loop winds once round what it encloses.
    std::int8_t step = 0;
    // The winding number just to the edge's right: the steps of the edges on
    // the sweep line up to and including this one.
    std::int32_t winding = 0;
};

// Edges are numbered with 32 bits; a sweep that would make more refuses.
constexpr std::size_t mostSweepEdges = std::numeric_limits<std::uint32_t>::max();

// How far (grid steps) across a corner may lie where a piece is cut across an
// edge: its x, interpolated along the edge for coordinates below 2^52, rounds
// by up to two steps; twice that is allowed.
constexpr double cutCornerSteps = 4.0;

// Left to right along the sweep line; edges that do not cross keep this order
// while both are met by it. An edge also compares with a point on the sweep
// line: it comes before the point when the point lies to its right.
struct LeftToRight {
    using is_transparent = void;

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
        // Edges on one line either meet end to end or run along each other;
        // either order serves, as long as it is always the same: the order
        // they were made in, which, unlike their addresses, does not hang on
        // what was allocated before.
        return side != 0 ? side > 0 : a->number < b->number;
    }
    bool operator()(const SweepEdge* edge, const GridPoint& point) const {
        return orientation(edge->lower, edge->upper, point) < 0;
    }
    bool operator()(const GridPoint& point, const SweepEdge* edge) const {
        return orientation(edge->lower, edge->upper, point) > 0;
    }
};

// Whether the two edges cross at a point inside both; touching, or running
// along each other, is no crossing.
bool crossProperly(const SweepEdge* a, const SweepEdge* b) {
    if (a == nullptr || b == nullptr) {
        return false;
    }
    return orientation(a->lower, a->upper, b->lower) * orientation(a->lower, a->upper, b->upper) < 0 &&
           orientation(b->lower, b->upper, a->lower) * orientation(b->lower, b->upper, a->upper) < 0;
}

struct PiecePoint {
    double x;
    double y;
};

// A piece being swept: its left and its right side, each from the bottom up.
struct OpenPiece {
    std::vector<PiecePoint> left;
    std::vector<PiecePoint> right;
};

PiecePoint pointOf(const GridPoint& p) {
    return {static_cast<double>(p.x), static_cast<double>(p.y)};
}

// The point of a (not horizontal) edge at the height y.
PiecePoint pointAt(const SweepEdge& edge, double y) {
    const double dy = static_cast<double>(edge.upper.y - edge.lower.y);
    if (dy == 0.0) {
        return pointOf(edge.lower);
    }
    const double t = (y - static_cast<double>(edge.lower.y)) / dy;
    return {static_cast<double>(edge.lower.x) + t * static_cast<double>(edge.upper.x - edge.lower.x), y};
}

enum class SweepOutcome : std::uint8_t { tiled, crossing, failed, tooLarge };

// Sorts records with a GridPoint named point by sweep order: by y, then by x;
// records at one point may come in any order. Runs of more than a few hundred
// records are sorted by the digits of y, from the lowest up, eleven bits at a
// time, skipping the digits all records share, and then each run of one y by
// x; that takes a few passes over them instead of the many mispredicted
// branches of comparisons. The passes need a second buffer as large: below
// some tens of thousands of records each thread keeps one for its sweeps,
// whose pages are then faulted in once rather than on every sort; larger
// sorts take a fresh one, so that what a thread keeps stays small. Fewer than
// 2^32 records.
//
// Below this many records, comparisons cost less than counting the digits.
constexpr std::size_t smallestDigitSort = 256;

template <typename Record> void sortInSweepOrder(std::vector<Record>& records) {
    if (records.size() < smallestDigitSort) {
        std::sort(records.begin(), records.end(),
                  [](const Record& a, const Record& b) { return sweepsBefore(a.point, b.point); });
        return;
    }
    constexpr int digitBits = 11;
    constexpr std::size_t buckets = std::size_t{1} << digitBits;
    constexpr int digits = (64 + digitBits - 1) / digitBits;
    // Flipping the sign bit orders signed coordinates as unsigned ones.
    const auto key = [](const Record& r) {
        return static_cast<std::uint64_t>(r.point.y) ^ (std::uint64_t{1} << 63);
    };
    // How many records have each value of each digit, all counted in one read.
    thread_local std::vector<std::uint32_t> counts;
    counts.assign(digits * buckets, 0);
    for (const Record& r : records) {
        const std::uint64_t k = key(r);
        for (int d = 0; d < digits; ++d) {
            ++counts[d * buckets + ((k >> (d * digitBits)) & (buckets - 1))];
        }
    }
    constexpr std::size_t largestKept = 32768;
    thread_local std::vector<Record> kept;
    std::vector<Record> fresh;
    std::vector<Record>& other = records.size() <= largestKept ? kept : fresh;
    other.resize(records.size());
    for (int d = 0; d < digits; ++d) {
        std::uint32_t* count = counts.data() + d * buckets;
        const int shift = d * digitBits;
        const auto digit = [&](const Record& r) {
            return static_cast<std::size_t>((key(r) >> shift) & (buckets - 1));
        };
        if (count[digit(records.front())] == records.size()) {
            continue; // every record has this digit
        }
        std::uint32_t start = 0;
        for (std::size_t b = 0; b < buckets; ++b) {
            const std::uint32_t n = count[b];
            count[b] = start;
            start += n;
        }
        for (const Record& r : records) {
            other[count[digit(r)]++] = r;
        }
        records.swap(other);
    }
    // Each run of one y by x; along an outline such a run often comes in
    // order already, or in the reverse order.
    const auto byX = [](const Record& a, const Record& b) { return a.point.x < b.point.x; };
    for (auto run = records.begin(); run != records.end();) {
        auto runEnd = run + 1;
        while (runEnd != records.end() && runEnd->point.y == run->point.y) {
            ++runEnd;
        }
        if (runEnd - run > 1) {
            if (std::is_sorted(run, runEnd, [&byX](const Record& a, const Record& b) { return byX(b, a); })) {
                std::reverse(run, runEnd);
            } else if (!std::is_sorted(run, runEnd, byX)) {
                std::sort(run, runEnd, byX);
            }
        }
        run = runEnd;
    }
}

// Sweeps a set of closed loops upward. The region between two neighbouring
// edges on the sweep line is inside when an odd number of edges lie to its
// left, so the loops' directions and how they nest do not matter. At each
// place where edges end, start or pass through, every inside span below it is
// closed and every inside span above it opened, except at a vertex where one
// edge ends and the next starts: there the piece goes on through while it
// stays convex and is cut across where it would not.
class PieceSweep {
  public:
    // The loops are given as count segments, segmentAt(i) the i-th, each
    // loop's in their order along it.
    template <typename SegmentAt>
    PieceSweep(std::size_t count, const SegmentAt& segmentAt, std::size_t mostVertices, double scale,
               double z, bool counterClockwise, bool keepPieces, FillRule rule, std::size_t mostPieceVertices)
        : mostVertices_(std::max<std::size_t>(mostVertices, 4)), piecesVerticesLeft_(mostPieceVertices),
          scale_(scale), z_(z), counterClockwise_(counterClockwise), keepPieces_(keepPieces), rule_(rule) {
        // Every edge's lower end is a place where it starts; its upper end is
        // a place too, which is another's lower end unless both edges at a
        // vertex end there. One sort by sweep order gives the places and the
        // edges in the order they start. A place tells the edge that starts
        // there, or, marked, one that ends there; where one edge ends and the
        // next along the outline starts, only the start is a place, and the
        // ending edge is told to look for its end at its neighbour's start.
        struct Place {
            GridPoint point;
            std::size_t edge;
        };
        constexpr std::size_t endMark = std::size_t{1} << 63;
        constexpr std::uint32_t endAtNext = std::numeric_limits<std::uint32_t>::max();
        constexpr std::uint32_t endAtPrevious = endAtNext - 1;
        if (count > mostSweepEdges / 2) {
            tooManyEdges_ = true; // places and edges would outrun their numbers
            return;
        }
        // Setting the edges out costs about 80 ns and 150 bytes an edge
        // (its place, its edge, its event and where it starts).
        constexpr std::uint64_t workPerEdge = 8;
        constexpr std::uint64_t bytesPerEdge = 150;
        held_.draw(ImportStage::pieceCutting, workPerEdge * count, bytesPerEdge * count);
        std::vector<Place> places;
        places.reserve(count + count / 4);
        edges_.reserve(count);
        bool originSet = false;
        for (std::size_t i = 0; i < count; ++i) {
            const GridSegment segment = segmentAt(i);
            const auto& [from, to] = segment;
            if (samePoint(from, to)) {
                continue;
            }
            if (!originSet) {
                gridOrigin_ = from;
                originSet = true;
            }
            const bool upward = sweepsBefore(from, to);
            places.push_back({upward ? from : to, edges_.size()});
            // The upper end needs a place of its own unless the segment next
            // to it along the outline starts upward from there; that segment
            // has a length, so its edge is the next or the previous one.
            const GridSegment beside =
                segmentAt(upward ? (i + 1 == count ? 0 : i + 1) : (i == 0 ? count : i) - 1);
            const GridPoint& besideEnd = upward ? beside.first : beside.second;
            const GridPoint& besideOther = upward ? beside.second : beside.first;
            std::uint32_t upperPlace = upward ? endAtNext : endAtPrevious;
            if (!samePoint(besideEnd, upward ? to : from) || !sweepsBefore(besideEnd, besideOther)) {
                places.push_back({upward ? to : from, edges_.size() | endMark});
                upperPlace = 0;
            }
            edges_.push_back({upward ? from : to, upward ? to : from,
                              static_cast<std::uint32_t>(edges_.size()), upperPlace, 0, false, false,
                              static_cast<std::int8_t>(upward ? -1 : 1), 0});
        }
        sortInSweepOrder(places);
        events_.reserve(places.size());
        starting_.reserve(edges_.size());
        std::vector<std::uint32_t> lowerPlaces(edges_.size());
        for (const Place& place : places) {
            if (events_.empty() || !samePoint(events_.back(), place.point)) {
                events_.push_back(place.point);
            }
            const auto at = static_cast<std::uint32_t>(events_.size() - 1);
            if ((place.edge & endMark) != 0) {
                edges_[place.edge & ~endMark].upperPlace = at;
            } else {
                starting_.push_back(&edges_[place.edge]);
                lowerPlaces[place.edge] = at;
            }
        }
        for (std::size_t k = 0; k < edges_.size(); ++k) {
            SweepEdge& edge = edges_[k];
            if (edge.upperPlace == endAtNext) {
                edge.upperPlace = lowerPlaces[k + 1 == edges_.size() ? 0 : k + 1];
            } else if (edge.upperPlace == endAtPrevious) {
                edge.upperPlace = lowerPlaces[k == 0 ? edges_.size() - 1 : k - 1];
            }
        }
    }

    SweepOutcome run() {
        if (tooManyEdges_) {
            return SweepOutcome::failed;
        }
        std::size_t nextStarting = 0;
        endingAt_.assign(events_.size(), status_.end());
        for (std::size_t index = 0; index < events_.size(); ++index) {
            // A place costs about 100 ns and 10 ns an edge through it, beside
            // what the pieces made there draw; the edges that go on through
            // it are held until the sweep ends.
            constexpr std::uint64_t workPerPlace = 10;
            constexpr std::uint64_t workPerEdgeThrough = 1;
            const std::size_t goingOnBefore = goingOn_.size();
            const GridPoint& at = events_[index];
            // Every edge on the sweep line through this place leaves it here:
            // those that pass through go on as new edges starting here.
            const auto [first, last, left, one] = edgesThrough(index, nextStarting);
            SweepEdge* right = last == status_.end() ? nullptr : *last;
            std::size_t startingTo = nextStarting;
            while (startingTo < starting_.size() && samePoint(starting_[startingTo]->lower, at)) {
                ++startingTo;
            }
            if (one && samePoint((*first)->upper, at) && startingTo == nextStarting + 1) {
                // One edge ends here and one starts: the one starting lies
                // between the same neighbours, so it takes the place of the
                // one ending in the status, which keeps its order.
                // (Cleared and refilled: assign is a call of its own, and
                // this is most places of an outline.)
                below_.clear();
                below_.push_back(*first);
                above_.clear();
                above_.push_back(starting_[nextStarting]);
                addEdgeArea(*below_.front(), at);
                const_cast<SweepEdge*&>(*first) = above_.front();
                noteEnd(first);
            } else {
                below_.assign(first, last);
                // The edges above go where those below were, in their order: a
                // hint there spares the status the search.
                const auto place = status_.erase(first, last);
                above_.clear();
                for (SweepEdge* edge : below_) {
                    addEdgeArea(*edge, at);
                    if (!samePoint(edge->upper, at)) {
                        const std::size_t number = edges_.size() + goingOn_.size();
                        if (number >= mostSweepEdges) {
                            return SweepOutcome::failed;
                        }
                        goingOn_.push_back({at, edge->upper, static_cast<std::uint32_t>(number),
                                            edge->upperPlace, 0, false, false, edge->step, 0});
                        above_.push_back(&goingOn_.back());
                    }
                }
                above_.insert(above_.end(), starting_.begin() + static_cast<std::ptrdiff_t>(nextStarting),
                              starting_.begin() + static_cast<std::ptrdiff_t>(startingTo));
                std::sort(above_.begin(), above_.end(), LeftToRight{});
                for (SweepEdge* edge : above_) {
                    noteEnd(status_.emplace_hint(place, edge));
                }
            }
            nextStarting = startingTo;
            held_.draw(ImportStage::pieceCutting,
                       workPerPlace + workPerEdgeThrough * (below_.size() + above_.size()),
                       (goingOn_.size() - goingOnBefore) * sizeof(SweepEdge));
            // Edges that cross are found when they first lie side by side.
            if (above_.empty() ? crossProperly(left, right)
                               : crossProperly(left, above_.front()) || crossProperly(above_.back(), right)) {
                return SweepOutcome::crossing;
            }
            std::int32_t winding = left != nullptr ? left->winding : 0;
            for (SweepEdge* edge : above_) {
                edge->insideLeft = filled(winding);
                winding += edge->step;
                edge->winding = winding;
                edge->insideRight = filled(winding);
            }
            const std::int32_t windingBeforeRight = right == nullptr ? 0 : right->winding - right->step;
            if (!sameFill(winding, windingBeforeRight) ||
                !(keepPieces_ ? piecesAt(at, left, right) : spansClosedAt(at, left, right))) {
                return SweepOutcome::failed;
            }
            if (piecesOverrun_) {
                return SweepOutcome::tooLarge;
            }
        }
        if (!status_.empty()) {
            return SweepOutcome::failed;
        }
        if (!keepPieces_) {
            return SweepOutcome::tiled;
        }
        // The pieces' areas must add up to the area the edges enclose, but
        // for the rounding of the corners where they are cut across an edge.
        const double edges = edgeTwiceArea_.value();
        const double tolerance = 1e-9 * std::fabs(edges) + piecesRoundingAllowance_;
        if (std::fabs(pieceTwiceArea_.value() - edges) > tolerance) {
            return SweepOutcome::failed;
        }
        return SweepOutcome::tiled;
    }

    std::vector<std::vector<Coordinate>>& pieces() { return pieces_; }
    double area() const { return std::fabs(edgeTwiceArea_.value()) * 0.5 / (scale_ * scale_); }

  private:
    // The edges the sweep line meets, in their order along it, in which the
    // edges through a place lie together.
    using Status = std::pmr::set<SweepEdge*, LeftToRight>;

    // The edges of the status through a place, from first up to last.
    struct Through {
        Status::iterator first;
        Status::iterator last;
        // The edge before first on the sweep line, or none.
        SweepEdge* left;
        // Whether one edge passes through, alone.
        bool one;
    };

    // The edges of the status through the place: round an edge known to end
    // there, or else searched for. The walk round the known edge meets the
    // edge before them and tells whether it is alone on the way, so that
    // neither takes a step through the status again. Edges starting at the
    // place from nextStarting on.
    Through edgesThrough(std::size_t index, std::size_t nextStarting) {
        const GridPoint& at = events_[index];
        const Status::iterator known = endingAt_[index];
        if (known == status_.end()) {
            // Where no edge of the status ends, an edge of it that ends where
            // an edge starting here ends (the outline's next edge, from a
            // place swept before) most often lies a step or two away: found
            // from there, the place needs no search down the status, each
            // of whose steps misses the cache once the status is large.
            for (std::size_t k = nextStarting; k < starting_.size() && samePoint(starting_[k]->lower, at);
                 ++k) {
                const std::uint32_t upper = starting_[k]->upperPlace;
                if (upper < endingAt_.size() && endingAt_[upper] != status_.end()) {
                    if (const std::optional<Through> near = throughNear(endingAt_[upper], at)) {
                        return *near;
                    }
                }
            }
            const auto [first, last] = status_.equal_range(at);
            return {first, last, first == status_.begin() ? nullptr : *std::prev(first),
                    first != last && std::next(first) == last};
        }
        const LeftToRight order;
        auto first = known;
        SweepEdge* left = nullptr;
        while (first != status_.begin()) {
            const auto before = std::prev(first);
            if (order(*before, at)) {
                left = *before;
                break;
            }
            first = before;
        }
        const auto afterKnown = std::next(known);
        auto last = afterKnown;
        while (last != status_.end() && !order(at, *last)) {
            ++last;
        }
        return {first, last, left, first == known && last == afterKnown};
    }

    // The edges of the status through the place, as equal_range finds them,
    // found by stepping along the status from an edge of it; nothing where
    // that takes more than a few steps.
    std::optional<Through> throughNear(Status::iterator from, const GridPoint& at) const {
        constexpr int mostSteps = 16;
        const LeftToRight order;
        int steps = 0;
        auto first = from;
        if (order(*first, at)) {
            do {
                ++first;
                if (++steps > mostSteps) {
                    return std::nullopt;
                }
            } while (first != status_.end() && order(*first, at));
        } else {
            while (first != status_.begin() && !order(*std::prev(first), at)) {
                --first;
                if (++steps > mostSteps) {
                    return std::nullopt;
                }
            }
        }
        auto last = first;
        while (last != status_.end() && !order(at, *last)) {
            ++last;
            if (++steps > mostSteps) {
                return std::nullopt;
            }
        }
        return Through{first, last, first == status_.begin() ? nullptr : *std::prev(first),
                       first != last && std::next(first) == last};
    }

    // Notes the edge just put in the status as one that ends at its upper place.
    void noteEnd(Status::iterator node) {
        const std::uint32_t upper = (*node)->upperPlace;
        if (upper < endingAt_.size()) {
            endingAt_[upper] = node;
        }
    }

    // A piece starting from the cut across between the two points; it takes
    // the place of one already emitted where there is one, so that its sides
    // keep the room they had.
    std::uint32_t newPiece(const PiecePoint& left, const PiecePoint& right) {
        auto index = static_cast<std::uint32_t>(open_.size());
        if (emitted_.empty()) {
            open_.emplace_back();
        } else {
            index = emitted_.back();
            emitted_.pop_back();
        }
        OpenPiece& piece = open_[index];
        piece.left.push_back(left);
        piece.right.push_back(right);
        return index;
    }

    bool full(const OpenPiece& piece) const {
        return piece.left.size() + piece.right.size() + 2 >= mostVertices_;
    }

    bool filled(std::int32_t winding) const {
        return rule_ == FillRule::evenOdd ? (winding & 1) != 0 : winding != 0;
    }
    // Whether two winding numbers fill alike and could be the same place's:
    // by the even-odd rule only their parity counts.
    bool sameFill(std::int32_t a, std::int32_t b) const {
        return rule_ == FillRule::evenOdd ? ((a ^ b) & 1) == 0 : a == b;
    }
    // Whether the edge bounds the region: inside on one side only.
    static bool bounds(const SweepEdge& edge) { return edge.insideLeft != edge.insideRight; }

    // The edge's part from its lower end up to the place, run with the
    // region on its left, adds to twice the region's area; an edge with the
    // region on both sides or neither bounds nothing.
    void addEdgeArea(const SweepEdge& edge, const GridPoint& to) {
        if (!bounds(edge)) {
            return;
        }
        // As a trapezoid down to the line x = origin, exactly: the sides are
        // integers, and the sum keeps what a double would round away.
        const GridWideInteger twice =
            static_cast<GridWideInteger>((edge.lower.x - gridOrigin_.x) + (to.x - gridOrigin_.x)) *
            (to.y - edge.lower.y);
        edgeTwiceArea_.add(edge.insideRight ? -twice : twice);
    }

    // One edge ends at the place and the next along the outline starts there,
    // both bounding the region: the piece beside them can go on through.
    bool passesThrough(const GridPoint& place) const {
        return below_.size() == 1 && above_.size() == 1 && samePoint(below_.front()->upper, place) &&
               bounds(*below_.front()) && bounds(*above_.front());
    }

    // The place where a span's side meets the sweep line: the event place
    // itself for an edge through it, the cut across for a neighbour beside it.
    static PiecePoint sideAt(const SweepEdge* edge, const SweepEdge* neighbour, const PiecePoint& at) {
        return edge == neighbour ? pointAt(*edge, at.y) : at;
    }

    // Whether every span inside the region at the place has an edge on each
    // side, as piecesAt needs, without making pieces.
    bool spansClosedAt(const GridPoint& place, const SweepEdge* left, const SweepEdge* right) const {
        if (passesThrough(place)) {
            return below_.front()->insideRight ? right != nullptr : left != nullptr && left->insideRight;
        }
        const auto closed = [left, right](const std::vector<SweepEdge*>& edges) {
            const SweepEdge* last = edges.empty() ? left : edges.back();
            return right != nullptr || last == nullptr || !last->insideRight;
        };
        return closed(below_) && closed(above_);
    }

    bool piecesAt(const GridPoint& place, SweepEdge* left, SweepEdge* right) {
        const PiecePoint at = pointOf(place);
        if (passesThrough(place)) {
            return passAt(*below_.front(), *above_.front(), left, right, at);
        }
        for (std::size_t i = 0; i <= below_.size(); ++i) {
            SweepEdge* low = i == 0 ? left : below_[i - 1];
            SweepEdge* high = i == below_.size() ? right : below_[i];
            if (low == nullptr || !low->insideRight) {
                continue;
            }
            if (high == nullptr) {
                return false;
            }
            OpenPiece& piece = open_[low->piece];
            piece.left.push_back(sideAt(low, left, at));
            piece.right.push_back(sideAt(high, right, at));
            emit(low->piece);
        }
        for (std::size_t i = 0; i <= above_.size(); ++i) {
            SweepEdge* low = i == 0 ? left : above_[i - 1];
            SweepEdge* high = i == above_.size() ? right : above_[i];
            if (low == nullptr || !low->insideRight) {
                continue;
            }
            if (high == nullptr) {
                return false;
            }
            low->piece = newPiece(sideAt(low, left, at), sideAt(high, right, at));
        }
        return true;
    }

    // One edge ends at the vertex and the next starts there: the piece on
    // the region's side goes on through it where it stays convex, and is cut
    // across there where it would not.
    bool passAt(const SweepEdge& ending, SweepEdge& starting, SweepEdge* left, SweepEdge* right,
                const PiecePoint& at) {
        const GridPoint place = starting.lower;
        const int turn = orientation(ending.lower, place, starting.upper);
        if (ending.insideRight) {
            if (right == nullptr) {
                return false;
            }
            OpenPiece& piece = open_[ending.piece];
            piece.left.push_back(at);
            if (turn <= 0 && !full(piece)) {
                starting.piece = ending.piece;
                return true;
            }
            const PiecePoint r = pointAt(*right, at.y);
            piece.right.push_back(r);
            emit(ending.piece);
            starting.piece = newPiece(at, r);
            return true;
        }
        if (left == nullptr || !left->insideRight) {
            return false;
        }
        OpenPiece& piece = open_[left->piece];
        piece.right.push_back(at);
        if (turn >= 0 && !full(piece)) {
            return true;
        }
        const PiecePoint l = pointAt(*left, at.y);
        piece.left.push_back(l);
        emit(left->piece);
        left->piece = newPiece(l, at);
        return true;
    }

    // The finished piece as an outline: up its right side and down its left,
    // without repeated points; pieces without area are left out. Its area
    // counts toward the pieces' total whether or not its outline is kept.
    void emit(std::uint32_t index) {
        OpenPiece& piece = open_[index];
        ring_.assign(piece.right.begin(), piece.right.end());
        ring_.insert(ring_.end(), piece.left.rbegin(), piece.left.rend());
        piece.right.clear();
        piece.left.clear();
        emitted_.push_back(index);
        // Twice the area as the sum of each corner's x times the rise from
        // the corner before it to the one after: the heights are integers, so
        // the rises are exact and only the products round, which the sum
        // keeps. A corner where the piece is cut across an edge lies off the
        // edge by the rounding of its x, a few grid steps at most: that moves
        // twice the area by at most those steps times the rise, kept apart.
        std::size_t corners = 0;
        CompensatedSum twiceArea;
        double roundingAllowance = 0.0;
        for (std::size_t i = 0; i < ring_.size(); ++i) {
            const PiecePoint& before = ring_[i == 0 ? ring_.size() - 1 : i - 1];
            const PiecePoint& p = ring_[i];
            const PiecePoint& q = ring_[i + 1 == ring_.size() ? 0 : i + 1];
            const double rise = q.y - before.y;
            twiceArea.addProduct(p.x, rise);
            roundingAllowance += cutCornerSteps * std::fabs(rise);
            corners += p.x != q.x || p.y != q.y ? 1 : 0;
        }
        if (corners < 3 || !(twiceArea.value() > 0.0)) {
            return;
        }
        pieceTwiceArea_.add(twiceArea.value());
        piecesRoundingAllowance_ += roundingAllowance;
        if (corners > piecesVerticesLeft_) {
            piecesOverrun_ = true;
            return;
        }
        piecesVerticesLeft_ -= corners;
        // A piece's outline, held until the fill makes it an item.
        constexpr std::uint64_t workPerCorner = 2;
        held_.draw(ImportStage::pieceCutting, workPerCorner * corners,
                   corners * sizeof(Coordinate) + sizeof(std::vector<Coordinate>));
        std::vector<Coordinate> outline;
        outline.reserve(corners);
        for (std::size_t i = 0; i < ring_.size(); ++i) {
            const PiecePoint& p = ring_[i];
            const PiecePoint& q = ring_[i + 1 == ring_.size() ? 0 : i + 1];
            if (p.x != q.x || p.y != q.y) {
                outline.push_back({p.x / scale_, p.y / scale_, z_});
            }
        }
        if (!counterClockwise_) {
            std::reverse(outline.begin(), outline.end());
        }
        pieces_.push_back(std::move(outline));
    }

    // What the sweep holds of the import's budget, given back when it ends.
    ImportBudget::Account held_;
    std::size_t mostVertices_;
    std::size_t piecesVerticesLeft_;
    bool piecesOverrun_ = false;
    double scale_;
    double z_;
    bool counterClockwise_;
    // The outline's edges, and the edges that go on through a place; those
    // are added as the sweep goes and keep their places in a deque.
    std::vector<SweepEdge> edges_;
    std::deque<SweepEdge> goingOn_;
    std::vector<SweepEdge*> starting_;
    std::vector<GridPoint> events_;
    // The first point: edges' areas are reckoned from it.
    GridPoint gridOrigin_{};
    std::vector<SweepEdge*> below_;
    std::vector<SweepEdge*> above_;
    std::vector<OpenPiece> open_;
    // Pieces of open_ already emitted, whose places new pieces take.
    std::vector<std::uint32_t> emitted_;
    std::vector<PiecePoint> ring_;
    // Without pieces, the sweep only finds whether the edges cross, whether
    // every span inside the region is closed, and the area they enclose.
    bool keepPieces_;
    FillRule rule_;
    bool tooManyEdges_ = false;
    // The status's nodes come from a pool of the sweep's own: one is taken
    // and given back at every place where edges do more than pass on.
    SweepNodePool statusNodes_;
    Status status_{statusNodes_.resource()};
    // For each place, an edge of the status that ends there, once one is in it.
    std::vector<Status::iterator> endingAt_;
    std::vector<std::vector<Coordinate>> pieces_;
    CompensatedSum edgeTwiceArea_;
    CompensatedSum pieceTwiceArea_;
    double piecesRoundingAllowance_ = 0.0;
};

// The integer nearest to a value below 2^62 in size, halves away from zero, as
// std::llround gives it, without a call: the part after the point is taken off
// and looked at exactly. Only coordinates times a scale of gridScale come
// here, which lie below 2^52.
GridInteger nearestGridInteger(double value) {
    const auto whole = static_cast<GridInteger>(value);
    const double rest = value - static_cast<double>(whole);
    return whole + (rest >= 0.5 ? 1 : 0) - (rest <= -0.5 ? 1 : 0);
}

// The outline on an integer grid: a power of two per unit, so that the grid is
// the coordinates' own to within their last bits and taking it off is exact.
// Every coordinate times the scale then lies below 2^bits in size. Nothing
// for a coordinate that is no finite number, or for coordinates so near 0
// (all below about 2^(bits - 1024)) that the scale itself is beyond the
// doubles: no area between such points is a double other than 0.
std::optional<double> gridScale(const std::vector<Coordinate>& outline, int bits) {
    double largest = 0.0;
    for (const Coordinate& p : outline) {
        largest = std::max({largest, std::fabs(p.x), std::fabs(p.y)});
    }
    if (!std::isfinite(largest)) {
        return std::nullopt;
    }
    if (largest == 0.0) {
        return 1.0;
    }
    int exponent = 0;
    std::frexp(largest, &exponent);
    const double scale = std::ldexp(1.0, bits - exponent);
    return std::isfinite(scale) ? std::optional<double>(scale) : std::nullopt;
}

// Whether the sweep of the ring's edges should go across, along x instead of
// y: the sweep holds every edge its line meets, in a tree, and an outline
// whose edges run mostly up and down side by side (a pour whose edge runs in
// teeth along one side) has its line meet a great many of them at once
// while a line across meets few. Counted on a few lines at even steps over
// the ring's box, each way: the sweep goes across only where the lines
// along y meet many edges, and many times more than those across.
template <typename NextOf> bool sweepsAcross(const std::vector<GridPoint>& ring, const NextOf& nextOf) {
    constexpr std::size_t lines = 64;
    constexpr std::size_t fewEdges = 256;
    constexpr std::size_t timesMore = 8;
    if (ring.size() < fewEdges) {
        return false;
    }
    GridInteger minX = ring.front().x, maxX = minX, minY = ring.front().y, maxY = minY;
    for (const GridPoint& p : ring) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    // The most edges one of the lines at heights from + (k + 1/2) step meets,
    // for the ends' heights given by along.
    const auto mostMet = [&](GridInteger from, GridInteger to, auto along) {
        const double step = static_cast<double>(to - from) / static_cast<double>(lines);
        if (!(step > 0.0)) {
            return std::size_t{0};
        }
        // The first line at or above a height, from 0 to lines.
        const auto lineFrom = [&](GridInteger height) {
            const double k = std::ceil(static_cast<double>(height - from) / step - 0.5);
            return static_cast<std::size_t>(std::clamp(k, 0.0, static_cast<double>(lines)));
        };
        std::array<std::int64_t, lines + 1> starts{};
        for (std::size_t i = 0; i < ring.size(); ++i) {
            const GridInteger a = along(ring[i]);
            const GridInteger b = along(ring[nextOf(i)]);
            ++starts[lineFrom(std::min(a, b))];
            --starts[lineFrom(std::max(a, b))];
        }
        std::int64_t met = 0;
        std::int64_t most = 0;
        for (const std::int64_t start : starts) {
            met += start;
            most = std::max(most, met);
        }
        return static_cast<std::size_t>(most);
    };
    const std::size_t alongY = mostMet(minY, maxY, [](const GridPoint& p) { return p.y; });
    const std::size_t alongX = mostMet(minX, maxX, [](const GridPoint& p) { return p.x; });
    return alongY >= fewEdges && alongY > timesMore * alongX;
}

// The region of closed loops whose points are given in one list, each point
// followed by nextOf(its index) along its loop.
template <typename NextOf>
EvenOddPieces sweptRegion(const std::vector<Coordinate>& outline, const NextOf& nextOf, FillRule rule,
                          std::size_t mostVertices, bool counterClockwise, PiecesWanted wanted,
                          std::size_t mostPieceVertices) {
    EvenOddPieces result;
    if (outline.empty()) {
        result.tiled = true;
        return result;
    }
    const double z = outline.front().z;
    // The outline's places on a grid of the given scale.
    const auto placesOnGrid = [&outline](double scale) {
        std::vector<GridPoint> places(outline.size());
        for (std::size_t i = 0; i < outline.size(); ++i) {
            places[i] = {nearestGridInteger(outline[i].x * scale), nearestGridInteger(outline[i].y * scale)};
        }
        return places;
    };
    const auto sweep = [&](std::size_t count, const auto& segmentAt, double scale, bool keepPieces,
                           bool across = false) {
        // Swept across, the edges are given with x and y exchanged: a mirror
        // image, whose pieces run the other way round and come back mirrored.
        PieceSweep pieceSweep(count, segmentAt, mostVertices, scale, z, counterClockwise != across,
                              keepPieces, rule, mostPieceVertices);
        const SweepOutcome outcome = pieceSweep.run();
        if (outcome == SweepOutcome::tiled) {
            result.pieces = std::move(pieceSweep.pieces());
            if (across) {
                for (auto& piece : result.pieces) {
                    for (Coordinate& p : piece) {
                        std::swap(p.x, p.y);
                    }
                }
            }
            result.area = pieceSweep.area();
            result.tiled = true;
        }
        result.tooLarge = outcome == SweepOutcome::tooLarge;
        return outcome;
    };
    // The outline's own edges on the finest grid its coordinates allow.
    const std::optional<double> fine = gridScale(outline, 52);
    if (!fine) {
        // Coordinates too near 0 enclose no area a double can hold: a region
        // without area. One that is no finite number cannot be swept.
        result.tiled = std::all_of(outline.begin(), outline.end(), [](const Coordinate& p) {
            return std::isfinite(p.x) && std::isfinite(p.y);
        });
        return result;
    }
    const double fineScale = *fine;
    {
        std::vector<GridPoint> ring = placesOnGrid(fineScale);
        const bool across = sweepsAcross(ring, nextOf);
        if (across) {
            for (GridPoint& p : ring) {
                std::swap(p.x, p.y);
            }
        }
        const auto edge = [&ring, &nextOf](std::size_t i) { return GridSegment{ring[i], ring[nextOf(i)]}; };
        if (sweep(ring.size(), edge, fineScale, wanted == PiecesWanted::always, across) !=
            SweepOutcome::crossing) {
            return result;
        }
    }
    // Edges that cross: split where they do, on a grid coarse enough for the
    // crossings to be found exactly (snap rounded, so that rounding the
    // crossings leaves none; split again should one remain all the same).
    result.crossesItself = true;
    // A coarser grid than the finest, so its scale is a finite number too.
    const double scale = *gridScale(outline, 39);
    const std::vector<GridPoint> ring = placesOnGrid(scale);
    std::vector<GridSegment> segments;
    segments.reserve(ring.size());
    for (std::size_t i = 0; i < ring.size(); ++i) {
        segments.emplace_back(ring[i], ring[nextOf(i)]);
    }
    for (int round = 0; round < 8; ++round) {
        // Mostly the edges split at their rounded crossings alone cross no
        // more, which the sweep for the pieces finds as it cuts them: they
        // are taken then, without a sweep of their own to check them first.
        // Where that sweep finds any that cross (it stops at the first pair
        // side by side that does) or fails, the split goes on as it would
        // have, and its pieces are swept instead: the same pieces either way.
        {
            std::optional<std::vector<GridSegment>> through =
                splitAtRoundedCrossings(segments, mostRegionCrossings);
            if (!through) {
                result.tooLarge = true;
                break;
            }
            const auto edge = [&through](std::size_t i) { return (*through)[i]; };
            if (sweep(through->size(), edge, scale, true) == SweepOutcome::tiled) {
                break;
            }
        }
        std::optional<std::vector<GridSegment>> split = splitAtCrossings(segments, mostRegionCrossings);
        if (!split) {
            result.tooLarge = true;
            break;
        }
        segments = std::move(*split);
        const auto edge = [&segments](std::size_t i) { return segments[i]; };
        if (sweep(segments.size(), edge, scale, true) != SweepOutcome::crossing) {
            break;
        }
    }
    return result;
}

} // namespace

EvenOddPieces evenOddPieces(const std::vector<Coordinate>& outline, std::size_t mostVertices,
                            bool counterClockwise, PiecesWanted wanted, std::size_t mostPieceVertices) {
    const std::size_t n = outline.size();
    const auto nextOf = [n](std::size_t i) { return i + 1 == n ? 0 : i + 1; };
    return sweptRegion(outline, nextOf, FillRule::evenOdd, mostVertices, counterClockwise, wanted,
                       mostPieceVertices);
}

EvenOddPieces regionOfLoops(const std::vector<std::vector<Coordinate>>& loops, FillRule rule,
                            std::size_t mostVertices, bool counterClockwise, PiecesWanted wanted,
                            std::size_t mostPieceVertices) {
    std::size_t total = 0;
    for (const auto& loop : loops) {
        total += loop.size();
    }
    std::vector<Coordinate> points;
    std::vector<std::size_t> next;
    points.reserve(total);
    next.reserve(total);
    for (const auto& loop : loops) {
        const std::size_t first = points.size();
        points.insert(points.end(), loop.begin(), loop.end());
        for (std::size_t i = first; i < points.size(); ++i) {
            next.push_back(i + 1 == points.size() ? first : i + 1);
        }
    }
    const auto nextOf = [&next](std::size_t i) { return next[i]; };
    return sweptRegion(points, nextOf, rule, mostVertices, counterClockwise, wanted, mostPieceVertices);
}

} // namespace VeltranePatterns
