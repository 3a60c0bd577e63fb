#include "VeltranePatterns/Source/ToolPaths/CrossingSweep.hpp"

#include <algorithm>
#include <iterator>
#include <memory_resource>
#include <optional>
#include <set>

#include "VeltranePatterns/Source/Import/ImportBudget.hpp"
#include "VeltranePatterns/Source/ToolPaths/GridArithmetic.hpp"
#include "VeltranePatterns/Source/ToolPaths/SweepNodePool.hpp"

namespace VeltranePatterns {

namespace {

// A place the sweep stops at: an end of an edge, or where two edges cross,
// at (x / denominator, y / denominator) with a positive denominator.
struct SweepPlace {
    GridWideInteger x = 0;
    GridWideInteger y = 0;
    GridWideInteger denominator = 1;
};

SweepPlace sweepPlaceOf(const GridPoint& p) {
    return {p.x, p.y, 1};
}

int compareFractions(GridWideInteger a, GridWideInteger aDenominator, GridWideInteger b,
                     GridWideInteger bDenominator) {
    if (aDenominator == 1 && bDenominator == 1) {
        return a < b ? -1 : (a > b ? 1 : 0);
    }
    return productDifferenceSign(a, bDenominator, b, aDenominator);
}

// -1, 0 or 1 as the sweep meets a before b, with it or after it: by x, and of
// two places with the same x the lower first (as though the sweep line leaned
// a little), so that a vertical edge is met from its bottom to its top.
int compareSweepPlaces(const SweepPlace& a, const SweepPlace& b) {
    const int byX = compareFractions(a.x, a.denominator, b.x, b.denominator);
    return byX != 0 ? byX : compareFractions(a.y, a.denominator, b.y, b.denominator);
}

struct SweepsBefore {
    bool operator()(const SweepPlace& a, const SweepPlace& b) const { return compareSweepPlaces(a, b) < 0; }
};

bool meetsBefore(const GridPoint& a, const GridPoint& b) {
    return a.x < b.x || (a.x == b.x && a.y < b.y);
}

// An edge with length, from the end the sweep meets first to the other.
struct SweptEdge {
    GridPoint first;
    GridPoint last;
    GridInteger dx = 0;
    GridInteger dy = 0;
    std::size_t segment = 0;
};

// 1 when the place lies above the edge's line (left of it, going along the
// edge), -1 below it, 0 on it.
int sideOfEdge(const SweptEdge& edge, const SweepPlace& place) {
    if (place.denominator == 1) {
        return gridOrientation(
            edge.first, edge.last,
            GridPoint{static_cast<GridInteger>(place.x), static_cast<GridInteger>(place.y)});
    }
    return productDifferenceSign(edge.dx, place.y - GridWideInteger{edge.first.y} * place.denominator,
                                 edge.dy, place.x - GridWideInteger{edge.first.x} * place.denominator);
}

// 1 when b turns left from a (so that, leaving a place both pass through, a
// runs below b), -1 when it turns right, 0 when they run the same way.
int turnBetween(const SweptEdge& a, const SweptEdge& b) {
    const GridWideInteger cross = GridWideInteger{a.dx} * b.dy - GridWideInteger{a.dy} * b.dx;
    return cross > 0 ? 1 : (cross < 0 ? -1 : 0);
}

// Where two edges that cross properly do so, exactly.
SweepPlace crossingPlace(const SweptEdge& s, const SweptEdge& t) {
    GridWideInteger denominator = GridWideInteger{s.dx} * t.dy - GridWideInteger{s.dy} * t.dx;
    GridWideInteger numerator =
        GridWideInteger{t.first.x - s.first.x} * t.dy - GridWideInteger{t.first.y - s.first.y} * t.dx;
    if (denominator < 0) {
        denominator = -denominator;
        numerator = -numerator;
    }
    return {GridWideInteger{s.first.x} * denominator + numerator * s.dx,
            GridWideInteger{s.first.y} * denominator + numerator * s.dy, denominator};
}

// The sweep over x. Its status holds the edges the sweep line cuts, from
// bottom to top; at each place it stops at, the edges through the place form
// one run of the status, whose order is turned round to the order they leave
// the place in. Edges can only cross after they come next to each other, so
// each new pair of neighbours is looked at and their crossing, if ahead, is a
// place to stop at; a crossing is reported at its place, between the edges
// that go on through it in different directions.
class CrossingSearch {
  public:
    CrossingSearch(const std::vector<GridSegment>& segments, std::size_t mostCrossings)
        : mostCrossings_(mostCrossings), status_(BottomToTop{this}, pool_.resource()) {
        edges_.reserve(segments.size());
        lasts_.reserve(segments.size());
        for (std::size_t i = 0; i < segments.size(); ++i) {
            GridPoint first = segments[i].first;
            GridPoint last = segments[i].second;
            if (first == last) {
                continue;
            }
            if (meetsBefore(last, first)) {
                std::swap(first, last);
            }
            edges_.push_back({first, last, last.x - first.x, last.y - first.y, i});
            lasts_.push_back(last);
        }
        // Edges that start at one place come together.
        std::sort(edges_.begin(), edges_.end(),
                  [](const SweptEdge& a, const SweptEdge& b) { return meetsBefore(a.first, b.first); });
        std::sort(lasts_.begin(), lasts_.end(),
                  [](const GridPoint& a, const GridPoint& b) { return meetsBefore(a, b); });
    }

    CrossingSearch(const CrossingSearch&) = delete;
    CrossingSearch& operator=(const CrossingSearch&) = delete;

    std::optional<std::vector<std::pair<std::size_t, std::size_t>>> run() {
        std::size_t nextStart = 0;
        std::size_t nextLast = 0;
        while (true) {
            if (crossings_.size() > mostCrossings_) {
                return std::nullopt;
            }
            // The first of the next start, the next end and the next crossing.
            bool any = false;
            const auto consider = [&](const SweepPlace& place) {
                if (!any || compareSweepPlaces(place, place_) < 0) {
                    place_ = place;
                    any = true;
                }
            };
            if (nextStart < edges_.size()) {
                consider(sweepPlaceOf(edges_[nextStart].first));
            }
            if (nextLast < lasts_.size()) {
                consider(sweepPlaceOf(lasts_[nextLast]));
            }
            if (!crossingPlaces_.empty()) {
                consider(*crossingPlaces_.begin());
            }
            if (!any) {
                return std::move(crossings_);
            }
            while (nextLast < lasts_.size() &&
                   compareSweepPlaces(sweepPlaceOf(lasts_[nextLast]), place_) == 0) {
                ++nextLast;
            }
            if (!crossingPlaces_.empty() && compareSweepPlaces(*crossingPlaces_.begin(), place_) == 0) {
                crossingPlaces_.erase(crossingPlaces_.begin());
            }
            const std::size_t startFrom = nextStart;
            while (nextStart < edges_.size() &&
                   compareSweepPlaces(sweepPlaceOf(edges_[nextStart].first), place_) == 0) {
                ++nextStart;
            }
            const std::size_t crossingsBefore = crossings_.size();
            stopAtPlace(startFrom, nextStart);
            // A stop costs about 300 ns and 30 ns an edge through it; each
            // crossing found is held (twice over, for the room a growing
            // list keeps) with the place it was looked for at.
            constexpr std::uint64_t workPerStop = 30;
            constexpr std::uint64_t workPerEdgeThrough = 3;
            constexpr std::uint64_t bytesPerCrossing = 2 * sizeof(std::pair<std::size_t, std::size_t>) + 64;
            const std::uint64_t found = crossings_.size() - crossingsBefore;
            held_.draw(ImportStage::crossingSweep, workPerStop + workPerEdgeThrough * through_.size() + found,
                       found * bytesPerCrossing);
        }
    }

  private:
    // Compares edges in the status against the place the sweep is at.
    struct ThePlace {};

    // The status's order where the sweep is: edges below the place, then those
    // through it in the order they leave it (by direction, and edges that run
    // along each other by their index), then those above it. Edges are only
    // ever compared with one through the place, as that is all that is added.
    struct BottomToTop {
        using is_transparent = void;
        const CrossingSearch* search;

        bool operator()(std::size_t a, std::size_t b) const {
            const int aSide = search->sideAt(a);
            const int bSide = search->sideAt(b);
            if (aSide != bSide) {
                return aSide > bSide;
            }
            return search->leavesBelow(a, b);
        }
        bool operator()(std::size_t edge, ThePlace) const { return search->sideAt(edge) > 0; }
        bool operator()(ThePlace, std::size_t edge) const { return search->sideAt(edge) < 0; }
    };

    // 1 when the sweep's place lies above the edge, -1 below, 0 on it.
    int sideAt(std::size_t edge) const { return sideOfEdge(edges_[edge], place_); }

    // Of two edges through one place, whether a runs below b after it.
    bool leavesBelow(std::size_t a, std::size_t b) const {
        const int turn = turnBetween(edges_[a], edges_[b]);
        return turn != 0 ? turn > 0 : a < b;
    }

    // Stops where the edges from startFrom up to startTo start, if any.
    void stopAtPlace(std::size_t startFrom, std::size_t startTo) {
        // The run of edges through the place; those that end here leave.
        const auto runStart = status_.lower_bound(ThePlace{});
        auto runEnd = runStart;
        through_.clear();
        for (; runEnd != status_.end() && sideAt(*runEnd) == 0; ++runEnd) {
            if (compareSweepPlaces(sweepPlaceOf(edges_[*runEnd].last), place_) != 0) {
                through_.push_back(*runEnd);
            }
        }
        const auto above = status_.erase(runStart, runEnd);
        const auto leavesBelowOrder = [this](std::size_t a, std::size_t b) { return leavesBelow(a, b); };
        std::sort(through_.begin(), through_.end(), leavesBelowOrder);
        reportCrossingsOfThrough();
        // Those that go on and those that start here, in the order they leave.
        const auto goOn = static_cast<std::ptrdiff_t>(through_.size());
        for (std::size_t edge = startFrom; edge < startTo; ++edge) {
            through_.push_back(edge);
        }
        std::sort(through_.begin() + goOn, through_.end(), leavesBelowOrder);
        std::inplace_merge(through_.begin(), through_.begin() + goOn, through_.end(), leavesBelowOrder);
        for (const std::size_t edge : through_) {
            status_.emplace_hint(above, edge);
        }
        // The new neighbours.
        if (through_.empty()) {
            if (above != status_.begin() && above != status_.end()) {
                lookForCrossing(*std::prev(above), *above);
            }
            return;
        }
        const auto lowest = std::prev(above, static_cast<std::ptrdiff_t>(through_.size()));
        if (lowest != status_.begin()) {
            lookForCrossing(*std::prev(lowest), *lowest);
        }
        if (above != status_.end()) {
            lookForCrossing(*std::prev(above), *above);
        }
    }

    // Edges through the place in different directions cross there; through_
    // is in the order they leave it, so those of one direction are together.
    void reportCrossingsOfThrough() {
        std::size_t group = 0;
        for (std::size_t i = 1; i < through_.size(); ++i) {
            if (turnBetween(edges_[through_[i - 1]], edges_[through_[i]]) != 0) {
                group = i;
            }
            for (std::size_t j = 0; j < group && crossings_.size() <= mostCrossings_; ++j) {
                const std::size_t a = edges_[through_[j]].segment;
                const std::size_t b = edges_[through_[i]].segment;
                crossings_.emplace_back(std::min(a, b), std::max(a, b));
            }
        }
    }

    void lookForCrossing(std::size_t a, std::size_t b) {
        const SweptEdge& s = edges_[a];
        const SweptEdge& t = edges_[b];
        const auto [sBottom, sTop] = std::minmax(s.first.y, s.last.y);
        const auto [tBottom, tTop] = std::minmax(t.first.y, t.last.y);
        if (sTop < tBottom || tTop < sBottom || !crossProperly({s.first, s.last}, {t.first, t.last})) {
            return;
        }
        const SweepPlace at = crossingPlace(s, t);
        if (compareSweepPlaces(at, place_) > 0) {
            crossingPlaces_.insert(at);
        }
    }

    // What the search holds of the import's budget, given back when it ends.
    ImportBudget::Account held_;
    std::size_t mostCrossings_;
    // The sets' nodes come from a pool: edges come and go at every place.
    SweepNodePool pool_;
    std::vector<SweptEdge> edges_;
    // The places to stop at: where edges start (edges_ is in that order), where
    // they end, in order, and the crossings ahead.
    std::vector<GridPoint> lasts_;
    std::pmr::set<SweepPlace, SweepsBefore> crossingPlaces_{pool_.resource()};
    SweepPlace place_;
    std::pmr::set<std::size_t, BottomToTop> status_;
    std::vector<std::size_t> through_;
    std::vector<std::pair<std::size_t, std::size_t>> crossings_;
};

} // namespace

std::optional<std::vector<std::pair<std::size_t, std::size_t>>>
crossingPairs(const std::vector<GridSegment>& segments, std::size_t mostCrossings) {
    CrossingSearch search(segments, mostCrossings);
    return search.run();
}

} // namespace VeltranePatterns
