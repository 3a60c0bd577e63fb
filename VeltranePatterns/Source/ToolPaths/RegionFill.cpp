#include "VeltranePatterns/Source/ToolPaths/RegionFill.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <optional>
#include <ranges>
#include <utility>
#include <vector>

#include "VeltranePatterns/Source/Import/ImportBudget.hpp"
#include "VeltranePatterns/Source/ToolPaths/ConvexPolygons.hpp"
#include "VeltranePatterns/Source/ToolPaths/EvenOddRegion.hpp"
#include "VeltranePatterns/Source/ToolPaths/PolygonOutline.hpp"

namespace VeltranePatterns {

namespace {

double cross(const Coordinate& a, const Coordinate& b, const Coordinate& c) {
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

bool samePlace(const Coordinate& a, const Coordinate& b) {
    return a.x == b.x && a.y == b.y;
}

// The vertices in a uniform grid over their box, so that the vertices near a
// triangle are found without looking at the others. Each row of cells keeps
// copies of its vertices' places beside their indices, from left to right,
// so that a search reads only the vertices near the triangle.
class VertexGrid {
  public:
    struct Entry {
        double x;
        double y;
        std::uint32_t index;
    };

    explicit VertexGrid(const std::vector<Coordinate>& points) {
        minX_ = maxX_ = points.front().x;
        minY_ = maxY_ = points.front().y;
        for (const Coordinate& p : points) {
            minX_ = std::min(minX_, p.x);
            maxX_ = std::max(maxX_, p.x);
            minY_ = std::min(minY_, p.y);
            maxY_ = std::max(maxY_, p.y);
        }
        // About two vertices a cell; the cells as much taller than wide (or
        // wider than tall) as the edges run farther up and down than across,
        // within limits. The triangles cut from an outline run much as its
        // edges do, and a search reads every row of cells a triangle
        // crosses: cells of the box's own shape would have the long thin
        // triangles of an outline whose edge runs in deep teeth cross
        // hundreds of rows each.
        double run = 0.0;
        double rise = 0.0;
        for (std::size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
            run += std::fabs(points[i].x - points[j].x);
            rise += std::fabs(points[i].y - points[j].y);
        }
        const double width = maxX_ - minX_;
        const double height = maxY_ - minY_;
        constexpr double mostStretch = 64.0;
        // Columns for each row, against a grid of the box's shape.
        const double ratio = rise / run * (width / height);
        const double stretch = std::isnan(ratio) ? 1.0 : std::clamp(ratio, 1.0 / mostStretch, mostStretch);
        const double cellCount = static_cast<double>(points.size()) / 2.0;
        constexpr std::size_t mostPerSide = std::numeric_limits<std::uint16_t>::max();
        columns_ =
            std::clamp<std::size_t>(static_cast<std::size_t>(std::sqrt(cellCount * stretch)), 1, mostPerSide);
        rows_ =
            std::clamp<std::size_t>(static_cast<std::size_t>(std::sqrt(cellCount / stretch)), 1, mostPerSide);
        cellWidth_ = std::max((maxX_ - minX_) / static_cast<double>(columns_), 1e-300);
        cellHeight_ = std::max((maxY_ - minY_) / static_cast<double>(rows_), 1e-300);
        cellStart_.assign(columns_ * rows_ + 1, 0);
        std::vector<std::size_t> cells(points.size());
        places_.resize(points.size());
        for (std::size_t i = 0; i < points.size(); ++i) {
            const std::size_t c = column(points[i].x);
            const std::size_t r = row(points[i].y);
            places_[i] = {static_cast<std::uint16_t>(c), static_cast<std::uint16_t>(r)};
            cells[i] = r * columns_ + c;
            ++cellStart_[cells[i] + 1];
        }
        for (std::size_t c = 1; c < cellStart_.size(); ++c) {
            cellStart_[c] += cellStart_[c - 1];
        }
        entries_.resize(points.size());
        std::vector<std::size_t> fill(cellStart_.begin(), cellStart_.end() - 1);
        for (std::size_t i = 0; i < points.size(); ++i) {
            entries_[fill[cells[i]]++] = {points[i].x, points[i].y, static_cast<std::uint32_t>(i)};
        }
        // Columns follow x, so sorting each cell by x sorts its row by x. Most
        // cells hold a few vertices, which insertion sorts at once.
        const auto byX = [](const Entry& a, const Entry& b) { return a.x < b.x; };
        for (std::size_t cell = 0; cell + 1 < cellStart_.size(); ++cell) {
            const auto begin = entries_.begin() + static_cast<std::ptrdiff_t>(cellStart_[cell]);
            const auto end = entries_.begin() + static_cast<std::ptrdiff_t>(cellStart_[cell + 1]);
            if (end - begin > 16) {
                std::sort(begin, end, byX);
                continue;
            }
            for (auto i = begin; i != end; ++i) {
                const Entry entry = *i;
                auto j = i;
                for (; j != begin && byX(entry, *(j - 1)); --j) {
                    *j = *(j - 1);
                }
                *j = entry;
            }
        }
        inverseCellWidth_ = 1.0 / cellWidth_;
        // For each row, the first row from it on that holds a vertex: a long
        // triangle over rows without vertices (a pour's inside, where its
        // edge runs in teeth along one side) passes them over at once.
        rowWithVertices_.resize(rows_ + 1);
        rowWithVertices_[rows_] = rows_;
        for (std::size_t r = rows_; r-- > 0;) {
            const bool holds = cellStart_[(r + 1) * columns_] > cellStart_[r * columns_];
            rowWithVertices_[r] = holds ? r : rowWithVertices_[r + 1];
        }
        const double largest =
            std::max({std::fabs(minX_), std::fabs(maxX_), std::fabs(minY_), std::fabs(maxY_)});
        nearness_ = 1e-10 * (largest + (maxX_ - minX_) + (maxY_ - minY_));
    }

    // Calls visit with every vertex in the cells the triangle's box touches,
    // cell by cell, until it answers true, for a visit that answers true only
    // for places in the triangle or on its sides (as rounding finds them);
    // gives the index of the vertex it answered true for, or none.
    // Adds to the work what the search reads: one for each row of the box
    // that holds a vertex, one for each vertex stepped over or passed to the
    // visit, and one for each step of a binary search. Every cell and vertex
    // of the box would be many times that for a long thin triangle, or a row
    // where vertices crowd (a pour whose edge runs in teeth along one line),
    // and would run such outlines out of the cutter's budget while the
    // searches themselves take little.
    static constexpr std::uint32_t none = std::numeric_limits<std::uint32_t>::max();

    // The triangle's corners are the vertices ia, ib and ic, at a, b and c.
    template <typename Visit>
    std::uint32_t firstInTriangle(std::size_t ia, std::size_t ib, std::size_t ic, const Coordinate& a,
                                  const Coordinate& b, const Coordinate& c, std::size_t& work,
                                  Visit visit) const {
        // The cells of the corners' box: as a column and a row never decrease
        // with x and y, those of the corners' smallest and largest.
        const Place& pa = places_[ia];
        const Place& pb = places_[ib];
        const Place& pc = places_[ic];
        const std::size_t c0 = std::min({pa.column, pb.column, pc.column});
        const std::size_t c1 = std::max({pa.column, pb.column, pc.column});
        const std::size_t r0 = std::min({pa.row, pb.row, pc.row});
        const std::size_t r1 = std::max({pa.row, pb.row, pc.row});
        // Rounding in the visit's sides takes in no place farther than the
        // nearness from a triangle whose corners are all far from straight.
        // A flatter one may take in places farther along its longest side's
        // line, but none farther from that line than the triangle's height
        // over it and a few times the nearness.
        const double twiceArea = std::fabs((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x));
        const auto square = [](double x, double y) { return x * x + y * y; };
        const double ab = square(b.x - a.x, b.y - a.y), bc = square(c.x - b.x, c.y - b.y),
                     ca = square(a.x - c.x, a.y - c.y);
        const double longest = std::max({ab, bc, ca});
        const bool flat = !(twiceArea >= 1e-3 * longest);
        // The longest side, its length, the reach and whether the side runs
        // along a row serve only a flat triangle.
        Coordinate lineFrom;
        double lineDx = 0.0;
        double lineDy = 0.0;
        double length = 0.0;
        double reach = 0.0;
        bool alongRow = false;
        if (flat) {
            lineFrom = ab == longest ? a : (bc == longest ? b : c);
            const Coordinate& lineTo = ab == longest ? b : (bc == longest ? c : a);
            lineDx = lineTo.x - lineFrom.x;
            lineDy = lineTo.y - lineFrom.y;
            length = std::sqrt(longest);
            reach = (length > 0.0 ? twiceArea / length : 0.0) + 4.0 * nearness_;
            alongRow = !(std::fabs(lineDy) >= 1e-6 * length);
        }
        const Side sides[3] = {sideOf(a, b), sideOf(b, c), sideOf(c, a)};
        // Nor does it take in a place farther than the nearness below or
        // above a triangle that is not flat: the vertices of the span that
        // lie so are passed over without the visit. A flat one may take in
        // places along its longest side's line beyond its corners.
        const double bottom =
            flat ? -std::numeric_limits<double>::infinity() : std::min({a.y, b.y, c.y}) - 2.0 * nearness_;
        const double top =
            flat ? std::numeric_limits<double>::infinity() : std::max({a.y, b.y, c.y}) + 2.0 * nearness_;
        for (std::size_t r = rowWithVertices_[r0]; r <= r1; r = rowWithVertices_[r + 1]) {
            const std::size_t first = r * columns_ + c0;
            const std::size_t last = r * columns_ + c1;
            const std::size_t begin = cellStart_[first];
            const std::size_t end = cellStart_[last + 1];
            ++work;
            if (begin == end) {
                continue; // no vertex in the row's cells
            }
            // The part of the row where the visit may answer true: the row's
            // vertices lie between low and high.
            const double low = minY_ + (static_cast<double>(r) - 0.01) * cellHeight_ - nearness_;
            const double high = minY_ + (static_cast<double>(r) + 1.01) * cellHeight_ + nearness_;
            double left = std::numeric_limits<double>::infinity();
            double right = -left;
            if (!flat) {
                // Found with the sides' inverse rises, which is some units
                // in the last place off: the nearness once more holds every
                // vertex of the span found by division (exactSpanHolds).
                for (const Side& side : sides) {
                    spanInBand(side, low, high, left, right, true);
                }
                left -= 2.0 * nearness_;
                right += 2.0 * nearness_;
            } else if (!alongRow) {
                const double xLow = lineFrom.x + (low - lineFrom.y) * (lineDx / lineDy);
                const double xHigh = lineFrom.x + (high - lineFrom.y) * (lineDx / lineDy);
                const double halfWidth = reach * length / std::fabs(lineDy) + nearness_;
                left = std::min(xLow, xHigh) - halfWidth;
                right = std::max(xLow, xHigh) + halfWidth;
            } else {
                // Flat along the row: rounding may take in any vertex of the
                // row's cells the box touches.
                left = -std::numeric_limits<double>::infinity();
                right = std::numeric_limits<double>::infinity();
            }
            if (!(left <= right)) {
                continue; // no part of the triangle in the row
            }
            // Vertices in columns before left's lie before left: the search
            // starts from the cell a column before the one left is found in
            // by a product, which is at most a column off the grid's own.
            const auto from = entries_.begin() + static_cast<std::ptrdiff_t>(
                                                     cellStart_[r * columns_ + columnAtMost(left, c0, c1)]);
            const auto stop = entries_.begin() + static_cast<std::ptrdiff_t>(end);
            // A cell holds two vertices or so: stepping over the first few
            // before left costs less than the branches of a binary search,
            // which finds the rest where vertices crowd.
            auto e = from;
            for (int step = 0; step < 8 && e != stop && e->x < left; ++step) {
                ++e;
                ++work;
            }
            if (e != stop && e->x < left) {
                work += static_cast<std::size_t>(std::bit_width(static_cast<std::size_t>(stop - e)));
                e = std::lower_bound(e, stop, left, [](const Entry& entry, double x) { return entry.x < x; });
            }
            for (; e != stop && e->x <= right; ++e) {
                ++work;
                if (e->y < bottom || e->y > top) {
                    continue;
                }
                if (visit(*e) && (flat || exactSpanHolds(sides, low, high, e->x))) {
                    return e->index;
                }
            }
        }
        return none;
    }

  private:
    std::size_t column(double x) const {
        const double c = std::floor((x - minX_) / cellWidth_);
        return static_cast<std::size_t>(std::clamp(c, 0.0, static_cast<double>(columns_ - 1)));
    }
    std::size_t row(double y) const {
        const double r = std::floor((y - minY_) / cellHeight_);
        return static_cast<std::size_t>(std::clamp(r, 0.0, static_cast<double>(rows_ - 1)));
    }
    // A column from c0 to c1 and no later than column(x), or c0: the product
    // by the cell width's inverse is at most a column off the quotient.
    std::size_t columnAtMost(double x, std::size_t c0, std::size_t c1) const {
        const double c = std::floor((x - minX_) * inverseCellWidth_) - 1.0;
        if (!(c > static_cast<double>(c0))) {
            return c0;
        }
        return std::min(c1, static_cast<std::size_t>(std::min(c, static_cast<double>(columns_))));
    }

    // A side of a triangle, from p to q, with the inverse of its rise where
    // that is a normal number and the nearness is far above rounding's
    // smallest steps, so that a product by it is as near as the quotient.
    struct Side {
        const Coordinate& p;
        const Coordinate& q;
        // 0 where the side has none.
        double inverseRise;
    };
    Side sideOf(const Coordinate& p, const Coordinate& q) const {
        const double inverse = 1.0 / (q.y - p.y);
        if (p.y != q.y && std::isnormal(inverse) && nearness_ > 1e-200) {
            return {p, q, inverse};
        }
        return {p, q, 0.0};
    }

    // Widens [left, right] to hold the x of the side's points with y between
    // low and high, found by dividing by the side's rise, or roughly, by
    // multiplying by its inverse where it has one.
    static void spanInBand(const Side& side, double low, double high, double& left, double& right,
                           bool roughly = false) {
        const double inverseRise = roughly ? side.inverseRise : 0.0;
        const Coordinate& p = side.p;
        const Coordinate& q = side.q;
        const double bottom = std::max(std::min(p.y, q.y), low);
        const double top = std::min(std::max(p.y, q.y), high);
        if (bottom > top) {
            return;
        }
        if (p.y == q.y) {
            left = std::min({left, p.x, q.x});
            right = std::max({right, p.x, q.x});
            return;
        }
        for (const double y : {bottom, top}) {
            const double ratio = inverseRise != 0.0 ? (y - p.y) * inverseRise : (y - p.y) / (q.y - p.y);
            const double t = std::clamp(ratio, 0.0, 1.0);
            const double x = p.x + t * (q.x - p.x);
            left = std::min(left, x);
            right = std::max(right, x);
        }
    }

    // Whether x lies in the span of a triangle that is not flat in the band
    // from low to high, as found by division.
    bool exactSpanHolds(const Side (&sides)[3], double low, double high, double x) const {
        double left = std::numeric_limits<double>::infinity();
        double right = -left;
        for (const Side& side : sides) {
            spanInBand(side, low, high, left, right);
        }
        return left - nearness_ <= x && x <= right + nearness_;
    }

    double minX_, maxX_, minY_, maxY_;
    std::size_t columns_, rows_;
    double cellWidth_, cellHeight_;
    double inverseCellWidth_ = 1.0;
    // Where each cell's entries start, and where the next's do.
    std::vector<std::size_t> cellStart_;
    std::vector<std::size_t> rowWithVertices_;
    std::vector<Entry> entries_;
    // Farther than this from a triangle that is not flat, no rounding takes
    // a place into it.
    double nearness_ = 0.0;
    // Each vertex's column and row.
    struct Place {
        std::uint16_t column;
        std::uint16_t row;
    };
    std::vector<Place> places_;
};

// Cuts convex pieces off a ring of vertices. Turns are taken in the outline's
// own direction (orientation +1 for counter-clockwise, -1 for clockwise), so
// that a turn of 0 or more is convex.
class PieceCutter {
  public:
    PieceCutter(const std::vector<Coordinate>& points, double orientation)
        : points_(points), orientation_(orientation), grid_(points), next_(points.size()),
          previous_(points.size()), alive_(points.size(), 1), inPiece_(points.size(), 0),
          notConvex_(points.size(), 0), blocked_(points.size()), remaining_(points.size()) {
        const auto n = static_cast<std::uint32_t>(points.size());
        for (std::uint32_t i = 0; i < n; ++i) {
            next_[i] = i + 1;
            previous_[i] = i - 1;
        }
        next_[n - 1] = 0;
        previous_[0] = n - 1;
    }

    // All pieces, or nothing when the ring cannot be tiled this way.
    std::optional<std::vector<std::vector<Coordinate>>> cut() {
        std::vector<std::vector<Coordinate>> pieces;
        std::size_t start = 0;
        std::size_t misses = 0;
        // Ordinary outlines look at a few dozen vertices per vertex; one built
        // to make every search long is handed to the convex split instead.
        const std::size_t budget = 256 * points_.size() + 1'000'000;
        while (remaining_ >= 3) {
            if (work_ > budget) {
                return std::nullopt;
            }
            // A vertex looked at costs about 5 ns.
            const std::size_t workBefore = work_;
            growFrom(start);
            ImportBudget::drawFromCurrent(ImportStage::pieceCutting, 1 + (work_ - workBefore) / 2);
            const std::vector<std::size_t>& chain = chain_;
            if (chain.size() < 3) {
                start = next_[start];
                if (++misses > remaining_ || !passNotConvex(start, misses, budget)) {
                    return std::nullopt; // no piece can be cut anywhere, or the budget ran out
                }
                continue;
            }
            misses = 0;
            const auto placeOf = [this](std::size_t v) -> const Coordinate& { return points_[v]; };
            const auto places = std::views::transform(chain, placeOf);
            pieces.emplace_back(places.begin(), places.end());
            if (chain.size() == remaining_) {
                break; // the rest was one convex piece
            }
            // Take out the vertices inside the run; its ends stay, joined.
            for (std::size_t k = 1; k + 1 < chain.size(); ++k) {
                alive_[chain[k]] = 0;
            }
            next_[chain.front()] = static_cast<std::uint32_t>(chain.back());
            previous_[chain.back()] = static_cast<std::uint32_t>(chain.front());
            // The turns from the front and from the one before it now take
            // other vertices.
            notConvex_[chain.front()] = 0;
            notConvex_[previous_[chain.front()]] = 0;
            remaining_ -= chain.size() - 2;
            start = chain.back();
        }
        return pieces;
    }

  private:
    // Passes on from the start over the starts known not to be convex, as
    // the loop in cut would, counting each as a search and a miss; false
    // where the loop would give up on the way. The ring keeps the outline's
    // order, so its vertices are met in the order of their indices, here
    // eight at a time.
    bool passNotConvex(std::size_t& start, std::size_t& misses, std::size_t budget) {
        const std::size_t n = points_.size();
        std::size_t passed = 0;
        std::size_t i = start;
        while (passed <= remaining_) {
            if (i + 8 <= n) {
                std::uint64_t alive = 0;
                std::uint64_t notConvex = 0;
                std::memcpy(&alive, alive_.data() + i, 8);
                std::memcpy(&notConvex, notConvex_.data() + i, 8);
                // A byte of 1 for each vertex left that may start a piece.
                const std::uint64_t starts = alive & ~notConvex;
                if (starts != 0) {
                    const int before = std::countr_zero(starts) / 8 * 8;
                    passed += bytesSet(alive & ((std::uint64_t{1} << before) - 1));
                    i += static_cast<std::size_t>(before / 8);
                    break;
                }
                passed += bytesSet(alive);
                i += 8;
            } else {
                if (alive_[i] != 0 && notConvex_[i] == 0) {
                    break;
                }
                passed += alive_[i];
                ++i;
            }
            if (i == n) {
                i = 0;
            }
        }
        if (passed == 0) {
            return true;
        }
        if (work_ + passed - 1 > budget || misses + passed > remaining_) {
            return false;
        }
        work_ += passed;
        misses += passed;
        start = i;
        return true;
    }

    // How many of the word's bytes, each 0 or 1, are 1: their sum, gathered
    // in the top byte by a product.
    static std::size_t bytesSet(std::uint64_t bytes) {
        return static_cast<std::size_t>((bytes * 0x0101010101010101) >> 56);
    }

    double turn(std::size_t a, std::size_t b, std::size_t c) const {
        return orientation_ * cross(points_[a], points_[b], points_[c]);
    }

    // Whether a vertex outside the run lies in the triangle (a, b, c) or on
    // its sides; vertices at the very place of a corner do not count, so that
    // the two ends of a cut-in line do not block each other.
    bool holdsOtherVertex(std::size_t a, std::size_t b, std::size_t c) {
        return otherVertexIn(a, b, c) != VertexGrid::none;
    }

    // Whether a vertex outside the run lies in a start's first triangle, as
    // holdsOtherVertex. A start whose triangle held one is often tried again
    // with the same triangle; vertices only ever leave the ring, so while
    // the one found is left it is still the first the search meets, and the
    // search is counted as the work it took before instead of made again.
    bool firstTriangleHoldsOtherVertex(std::size_t a, std::size_t b, std::size_t c) {
        Blocked& known = blocked_[a];
        if (known.by != VertexGrid::none && known.b == b && known.c == c && alive_[known.by] != 0) {
            work_ += known.work;
            return true;
        }
        const std::size_t before = work_;
        const std::uint32_t by = otherVertexIn(a, b, c);
        if (by == VertexGrid::none) {
            return false;
        }
        known = {static_cast<std::uint32_t>(b), static_cast<std::uint32_t>(c), by, work_ - before};
        return true;
    }

    // The index of the first vertex outside the run the grid's search meets
    // in the triangle (a, b, c) or on its sides, or none.
    std::uint32_t otherVertexIn(std::size_t a, std::size_t b, std::size_t c) {
        const Coordinate& pa = points_[a];
        const Coordinate& pb = points_[b];
        const Coordinate& pc = points_[c];
        const InnerSide sides[3] = {innerSide(pa, pb), innerSide(pb, pc), innerSide(pc, pa)};
        return grid_.firstInTriangle(a, b, c, pa, pb, pc, work_, [&](const VertexGrid::Entry& entry) {
            // The place first: it rules out most vertices
            // without reading the flags kept per vertex.
            if (!(sides[0].holds(entry.x, entry.y) && sides[1].holds(entry.x, entry.y) &&
                  sides[2].holds(entry.x, entry.y))) {
                return false;
            }
            const Coordinate p{entry.x, entry.y, 0.0};
            if (samePlace(p, pa) || samePlace(p, pb) || samePlace(p, pc)) {
                return false;
            }
            return alive_[entry.index] != 0 && inPiece_[entry.index] == 0;
        });
    }

    // A side of a triangle from p to q, as a search tests the places it
    // meets against it: its start, and its run turned by the orientation.
    // For a place c, holds gives orientation_ * cross(p, q, c) >= 0.0 with
    // the very same number: the run is cross's own difference, and turning
    // it by -1 turns each product and their difference exactly.
    struct InnerSide {
        double fromX;
        double fromY;
        double runX;
        double runY;

        bool holds(double x, double y) const { return runX * (y - fromY) - runY * (x - fromX) >= 0.0; }
    };
    InnerSide innerSide(const Coordinate& p, const Coordinate& q) const {
        return {p.x, p.y, orientation_ * (q.x - p.x), orientation_ * (q.y - p.y)};
    }

    // The longest convex run from the start that holds no other vertex, grown
    // one fan triangle at a time; fewer than three vertices when none is.
    // The run is left in chain_, whose room serves every run.
    void growFrom(std::size_t a) {
        ++work_;
        std::vector<std::size_t>& chain = chain_;
        chain.clear();
        if (notConvex_[a] != 0) {
            return;
        }
        const std::size_t b = next_[a];
        const std::size_t c = next_[b];
        if (turn(a, b, c) <= 0.0) {
            notConvex_[a] = 1;
            return;
        }
        chain.assign({a, b, c});
        for (const std::size_t v : chain) {
            inPiece_[v] = 1;
        }
        if (firstTriangleHoldsOtherVertex(a, b, c)) {
            release(chain);
            chain.clear();
            return;
        }
        while (chain.size() < maximumRegionPieceVertices) {
            const std::size_t e = chain.back();
            const std::size_t d = next_[e];
            if (d == a) {
                break; // the whole ring
            }
            const std::size_t beforeE = chain[chain.size() - 2];
            if (turn(beforeE, e, d) < 0.0 || turn(e, d, a) < 0.0 || turn(d, a, b) < 0.0) {
                break;
            }
            inPiece_[d] = 1;
            if (holdsOtherVertex(a, e, d)) {
                inPiece_[d] = 0;
                break;
            }
            chain.push_back(d);
        }
        release(chain);
    }

    void release(const std::vector<std::size_t>& chain) {
        for (const std::size_t v : chain) {
            inPiece_[v] = 0;
        }
    }

    const std::vector<Coordinate>& points_;
    double orientation_;
    VertexGrid grid_;
    // The ring as it is cut: each vertex's neighbours among those left.
    std::vector<std::uint32_t> next_;
    std::vector<std::uint32_t> previous_;
    std::vector<std::uint8_t> alive_;
    std::vector<std::uint8_t> inPiece_;
    // Set (1) for a start whose first turn was found not convex; cleared
    // where a cut changes the vertices that turn takes.
    std::vector<std::uint8_t> notConvex_;
    // For each start, the first triangle last found to hold another vertex
    // (by), and the work that search counted.
    struct Blocked {
        std::uint32_t b = 0;
        std::uint32_t c = 0;
        std::uint32_t by = VertexGrid::none;
        std::size_t work = 0;
    };
    std::vector<Blocked> blocked_;
    std::size_t remaining_;
    std::size_t work_ = 0;
    std::vector<std::size_t> chain_;
};

} // namespace

namespace {

// The pieces; refused is set when the outline has places enough for an area
// but no pieces can be given for it.
// The outline's own room holds its places while it is cut: a large outline
// is not copied.
std::vector<std::vector<Coordinate>> piecesOfRegion(std::vector<Coordinate> points, bool& refused) {
    refused = false;
    // Repeated places in a row (and a closing point equal to the first) say nothing.
    points.erase(std::unique(points.begin(), points.end(), samePlace), points.end());
    while (points.size() > 1 && samePlace(points.back(), points.front())) {
        points.pop_back();
    }
    if (points.size() < 3) {
        return {};
    }
    const double area = signedArea(points);
    if (!std::isfinite(area)) {
        refused = true; // a coordinate that is no finite number, or an area beyond them
        return {};
    }
    EvenOddPieces region =
        evenOddPieces(points, maximumRegionPieceVertices, area >= 0.0, PiecesWanted::whenCrossing);
    if (!region.tiled) {
        refused = true;
        return {};
    }
    const double tolerance = 1e-9 * std::fabs(area) + 1e-12 * region.area;
    const auto sameArea = [tolerance](double a, double b) { return std::fabs(a - b) <= tolerance; };
    if (area != 0.0 && !region.crossesItself && sameArea(region.area, std::fabs(area))) {
        // The pieces are convex and run the outline's way, and their edges
        // other than the outline's cancel out, so together they cover each
        // place as often as the outline winds round it. Their areas add up
        // to the outline's only when none runs the other way; the outline's
        // area equals the region's only when it winds round no place more
        // than once. Then the pieces tile the region.
        auto pieces = PieceCutter(points, area > 0.0 ? 1.0 : -1.0).cut();
        if (pieces) {
            double total = 0.0;
            for (const auto& piece : *pieces) {
                total += std::fabs(signedArea(piece));
            }
            if (sameArea(total, std::fabs(area))) {
                return std::move(*pieces);
            }
        }
    }
    // An outline that crosses itself, or one the cutter cannot tile within
    // its budget: the pieces of the swept region, swept again for them where
    // the first sweep only found that it tiles the region.
    if (!region.crossesItself) {
        EvenOddPieces swept = evenOddPieces(points, maximumRegionPieceVertices, area >= 0.0);
        refused = !swept.tiled;
        return std::move(swept.pieces);
    }
    return std::move(region.pieces);
}

} // namespace

std::vector<std::vector<Coordinate>> convexPiecesOfRegion(const std::vector<Coordinate>& outline) {
    return regionPieces(outline).pieces;
}

RegionPieces regionPieces(const std::vector<Coordinate>& outline) {
    RegionPieces region;
    region.pieces = piecesOfRegion(outline, region.refused);
    return region;
}

FilledRegion fillRegion(std::vector<Coordinate> outline) {
    if (areaWithinRounding(outline)) {
        return {};
    }
    bool refused = false;
    std::vector<std::vector<Coordinate>> pieces = piecesOfRegion(std::move(outline), refused);
    if (refused) {
        return {{}, true};
    }
    return polygonsOfParts(std::move(pieces));
}

std::vector<PatternItemPtr> regionFillPolygons(const std::vector<Coordinate>& outline) {
    return fillRegion(outline).polygons;
}

namespace {

bool loopsAreFinite(const std::vector<std::vector<Coordinate>>& loops) {
    return std::all_of(loops.begin(), loops.end(), [](const std::vector<Coordinate>& loop) {
        return std::all_of(loop.begin(), loop.end(),
                           [](const Coordinate& p) { return std::isfinite(p.x) && std::isfinite(p.y); });
    });
}

// Loops that each enclose no area beyond rounding enclose none together:
// whatever they enclose lies in the triangles that bound each one's.
bool loopsWithinRounding(const std::vector<std::vector<Coordinate>>& loops) {
    return std::all_of(loops.begin(), loops.end(),
                       [](const std::vector<Coordinate>& loop) { return areaWithinRounding(loop); });
}

FilledRegion filledFromPieces(EvenOddPieces&& region) {
    if (!region.tiled) {
        return {{}, true, region.tooLarge};
    }
    return polygonsOfParts(std::move(region.pieces));
}

} // namespace

FilledRegion fillEvenOddLoops(const std::vector<std::vector<Coordinate>>& loops,
                              std::size_t mostPieceVertices) {
    if (!loopsAreFinite(loops)) {
        return {{}, true};
    }
    if (loopsWithinRounding(loops)) {
        return {};
    }
    return filledFromPieces(regionOfLoops(loops, FillRule::evenOdd, maximumRegionPieceVertices, true,
                                          PiecesWanted::always, mostPieceVertices));
}

FilledRegion fillUnionOfLoops(const std::vector<std::vector<Coordinate>>& loops,
                              std::size_t mostPieceVertices) {
    if (!loopsAreFinite(loops)) {
        return {{}, true};
    }
    if (loopsWithinRounding(loops)) {
        return {};
    }
    // Each loop's own region as counter-clockwise pieces that tile it: each
    // winds once round what the loop encloses and nowhere else, so together
    // they wind round a place as often as loops enclose it.
    std::vector<std::vector<Coordinate>> pieces;
    std::size_t ownVertices = 0;
    for (const auto& loop : loops) {
        EvenOddPieces own = evenOddPieces(loop, maximumRegionPieceVertices, true, PiecesWanted::always,
                                          mostPieceVertices - std::min(ownVertices, mostPieceVertices));
        if (!own.tiled) {
            return {{}, true, own.tooLarge};
        }
        for (const auto& piece : own.pieces) {
            ownVertices += piece.size();
        }
        std::move(own.pieces.begin(), own.pieces.end(), std::back_inserter(pieces));
    }
    return filledFromPieces(regionOfLoops(pieces, FillRule::nonZero, maximumRegionPieceVertices, true,
                                          PiecesWanted::always, mostPieceVertices));
}

} // namespace VeltranePatterns
