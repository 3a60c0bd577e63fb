#include "VeltranePatterns/Source/ToolPaths/EdgeCrossings.hpp"

#include <algorithm>
#include <compare>

#include "VeltranePatterns/Source/ToolPaths/CrossingSweep.hpp"
#include "VeltranePatterns/Source/ToolPaths/GridArithmetic.hpp"

namespace VeltranePatterns {

namespace {

// numerator / denominator rounded to the nearest integer.
GridInteger roundedQuotient(GridWideInteger numerator, GridWideInteger denominator) {
    if (denominator < 0) {
        numerator = -numerator;
        denominator = -denominator;
    }
    GridWideInteger quotient = numerator / denominator;
    const GridWideInteger remainder = numerator % denominator;
    if (2 * (remainder < 0 ? -remainder : remainder) >= denominator) {
        quotient += numerator < 0 ? -1 : 1;
    }
    return static_cast<GridInteger>(quotient);
}

// The place, on the grid, where the two segments cross inside both; none
// where they only touch or run along each other.
bool crossingOf(const GridSegment& s, const GridSegment& t, GridPoint& at) {
    if (!crossProperly(s, t)) {
        return false;
    }
    const GridInteger sx = s.second.x - s.first.x, sy = s.second.y - s.first.y;
    const GridInteger tx = t.second.x - t.first.x, ty = t.second.y - t.first.y;
    const GridWideInteger denominator =
        static_cast<GridWideInteger>(sx) * ty - static_cast<GridWideInteger>(sy) * tx;
    const GridWideInteger numerator = static_cast<GridWideInteger>(t.first.x - s.first.x) * ty -
                                      static_cast<GridWideInteger>(t.first.y - s.first.y) * tx;
    at.x = s.first.x + roundedQuotient(numerator * sx, denominator);
    at.y = s.first.y + roundedQuotient(numerator * sy, denominator);
    return true;
}

// A segment at exactly 45° through a grid point passes through two opposite
// corners of its square and crosses none of its sides inside: the sides'
// sweep misses it. (A segment of any other slope that enters the square
// crosses a side inside; one that ends inside it ends at the point itself.)
// Each such segment is led through every vertex or rounded crossing that
// lies inside it, found by the diagonal the point lies on (y - x for rising
// segments, y + x for falling ones) and its x.
void leadDiagonalsThroughHotPoints(const std::vector<GridSegment>& segments, const std::vector<GridPoint>& hot,
                                   std::vector<std::vector<GridPoint>>& crossings) {
    struct OnDiagonal {
        GridInteger diagonal;
        GridInteger x;
        auto operator<=>(const OnDiagonal&) const = default;
    };
    std::vector<OnDiagonal> rising;
    std::vector<OnDiagonal> falling;
    rising.reserve(hot.size());
    falling.reserve(hot.size());
    for (const GridPoint& p : hot) {
        rising.push_back({p.y - p.x, p.x});
        falling.push_back({p.y + p.x, p.x});
    }
    std::sort(rising.begin(), rising.end());
    std::sort(falling.begin(), falling.end());
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const GridPoint& from = segments[i].first;
        const GridPoint& to = segments[i].second;
        const GridInteger dx = to.x - from.x;
        const GridInteger dy = to.y - from.y;
        if (dx == 0 || (dx != dy && dx != -dy)) {
            continue;
        }
        const bool rises = dx == dy;
        const std::vector<OnDiagonal>& points = rises ? rising : falling;
        const GridInteger diagonal = rises ? from.y - from.x : from.y + from.x;
        const GridInteger low = std::min(from.x, to.x);
        const GridInteger high = std::max(from.x, to.x);
        for (auto p = std::upper_bound(points.begin(), points.end(), OnDiagonal{diagonal, low});
             p != points.end() && p->diagonal == diagonal && p->x < high; ++p) {
            crossings[i].push_back({p->x, rises ? diagonal + p->x : diagonal - p->x});
        }
    }
}

} // namespace

std::optional<std::vector<GridSegment>> splitAtCrossings(const std::vector<GridSegment>& segments,
                                                         std::size_t mostCrossings) {
    if (segments.empty()) {
        return segments;
    }
    // The crossings on each segment: each pair's place rounded once, from the
    // pair in the order of their indices, and put on both.
    std::vector<std::vector<GridPoint>> crossings(segments.size());
    std::vector<GridPoint> hot;
    hot.reserve(2 * segments.size());
    const auto pairs = crossingPairs(segments, mostCrossings);
    if (!pairs) {
        return std::nullopt;
    }
    for (const auto& [first, second] : *pairs) {
        GridPoint at;
        if (crossingOf(segments[first], segments[second], at)) {
            crossings[first].push_back(at);
            crossings[second].push_back(at);
            hot.push_back(at);
        }
    }
    // Rounding a crossing moves the pieces of its edges off their lines, by
    // less than a grid step: past a vertex or another rounded crossing close
    // by they could then cross what they only passed before. So every
    // segment is also led through the grid point of each vertex or rounded
    // crossing whose square of one grid step it passes through (snap
    // rounding): then no two pieces cross. The squares are found by the same
    // sweep, as segments on a grid of half steps: their sides crossing a
    // segment tell that it passes through them.
    for (const GridSegment& segment : segments) {
        hot.push_back(segment.first);
        hot.push_back(segment.second);
    }
    std::sort(hot.begin(), hot.end(), [](const GridPoint& a, const GridPoint& b) {
        return a.x != b.x ? a.x < b.x : a.y < b.y;
    });
    hot.erase(std::unique(hot.begin(), hot.end()), hot.end());
    std::vector<GridSegment> doubled;
    doubled.reserve(segments.size() + 4 * hot.size());
    const auto twice = [](const GridPoint& p) { return GridPoint{2 * p.x, 2 * p.y}; };
    for (const GridSegment& segment : segments) {
        doubled.emplace_back(twice(segment.first), twice(segment.second));
    }
    for (const GridPoint& p : hot) {
        const GridPoint c = twice(p);
        const GridPoint corners[4] = {{c.x - 1, c.y - 1}, {c.x + 1, c.y - 1}, {c.x + 1, c.y + 1}, {c.x - 1, c.y + 1}};
        for (int k = 0; k < 4; ++k) {
            doubled.emplace_back(corners[k], corners[(k + 1) % 4]);
        }
    }
    const auto passing = crossingPairs(doubled, mostCrossings + 8 * segments.size());
    if (!passing) {
        return std::nullopt;
    }
    for (const auto& [first, second] : *passing) {
        if (first < segments.size() && second >= segments.size()) {
            crossings[first].push_back(hot[(second - segments.size()) / 4]);
        }
    }
    leadDiagonalsThroughHotPoints(segments, hot, crossings);
    std::vector<GridSegment> split;
    split.reserve(segments.size());
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const GridPoint from = segments[i].first;
        const GridPoint to = segments[i].second;
        std::vector<GridPoint>& places = crossings[i];
        // Along the segment, by the distance from its start.
        const auto along = [&](const GridPoint& p) {
            return static_cast<GridWideInteger>(p.x - from.x) * (to.x - from.x) +
                   static_cast<GridWideInteger>(p.y - from.y) * (to.y - from.y);
        };
        // Rounded places can lie level along the segment; of those the lower
        // x (then y) first, so that the order does not hang on the search's.
        std::sort(places.begin(), places.end(), [&](const GridPoint& a, const GridPoint& b) {
            const GridWideInteger aAlong = along(a), bAlong = along(b);
            return aAlong != bAlong ? aAlong < bAlong : (a.x != b.x ? a.x < b.x : a.y < b.y);
        });
        GridPoint last = from;
        for (const GridPoint& p : places) {
            if (!(p == last) && !(p == to) && !(p == from)) {
                split.emplace_back(last, p);
                last = p;
            }
        }
        split.emplace_back(last, to);
    }
    return split;
}

} // namespace VeltranePatterns
