#include "VeltranePatterns/Source/ToolPaths/EdgeCrossings.hpp"

#include <algorithm>
#include <optional>
#include <vector>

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

// Each segment in pieces from its start through the places on it to its end.
std::vector<GridSegment> piecesThrough(const std::vector<GridSegment>& segments,
                                       std::vector<std::vector<GridPoint>>& crossings) {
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

// The crossings on each segment: each pair's place rounded once, from the
// pair in the order of their indices, and put on both; and every rounded
// crossing, in hot.
struct RoundedCrossings {
    std::vector<std::vector<GridPoint>> onSegment;
    std::vector<GridPoint> hot;
};

// Nothing when the segments cross more than mostCrossings times.
std::optional<RoundedCrossings> roundedCrossings(const std::vector<GridSegment>& segments,
                                                 std::size_t mostCrossings) {
    const auto pairs = crossingPairs(segments, mostCrossings);
    if (!pairs) {
        return std::nullopt;
    }
    RoundedCrossings found;
    found.onSegment.assign(segments.size(), {});
    found.hot.reserve(2 * segments.size());
    for (const auto& [first, second] : *pairs) {
        GridPoint at;
        if (crossingOf(segments[first], segments[second], at)) {
            found.onSegment[first].push_back(at);
            found.onSegment[second].push_back(at);
            found.hot.push_back(at);
        }
    }
    return found;
}

} // namespace

std::optional<std::vector<GridSegment>> splitAtRoundedCrossings(const std::vector<GridSegment>& segments,
                                                                std::size_t mostCrossings) {
    std::optional<RoundedCrossings> found = roundedCrossings(segments, mostCrossings);
    if (!found) {
        return std::nullopt;
    }
    return found->hot.empty() ? segments : piecesThrough(segments, found->onSegment);
}

std::optional<std::vector<GridSegment>> splitAtCrossings(const std::vector<GridSegment>& segments,
                                                         std::size_t mostCrossings) {
    if (segments.empty()) {
        return segments;
    }
    std::optional<RoundedCrossings> found = roundedCrossings(segments, mostCrossings);
    if (!found) {
        return std::nullopt;
    }
    if (found->hot.empty()) {
        return segments;
    }
    std::vector<std::vector<GridPoint>>& crossings = found->onSegment;
    std::vector<GridPoint>& hot = found->hot;
    // Mostly, rounding the crossings moves no piece across another: the
    // pieces through the rounded crossings alone are taken when a sweep
    // finds none of them crossing, at the cost of a sweep over them. Leading
    // every segment through the squares it passes (below) costs a sweep over
    // three times as many segments, for the rare outline that needs it.
    {
        std::vector<GridSegment> split = piecesThrough(segments, crossings);
        const auto remaining = crossingPairs(split, mostCrossings);
        if (remaining && remaining->empty()) {
            return split;
        }
    }
    // Rounding a crossing moves the pieces of its edges off their lines, by
    // less than a grid step: past a vertex or another rounded crossing close
    // by they could then cross what they only passed before. So every
    // segment is also led through the grid point of each vertex or rounded
    // crossing whose square of one grid step it passes through (snap
    // rounding): then no two pieces cross. The squares are found by the same
    // sweep, on a grid of half steps, each as its two diagonals: a segment
    // that enters a square's inside crosses one of them inside both (one at
    // exactly 45° through the point crosses the other at the point), and a
    // segment ending at the point, which needs no leading through it, only
    // touches them. The sides would do it too but cost twice the segments,
    // and every edge would cross those of its own ends' squares.
    for (const GridSegment& segment : segments) {
        hot.push_back(segment.first);
        hot.push_back(segment.second);
    }
    std::sort(hot.begin(), hot.end(),
              [](const GridPoint& a, const GridPoint& b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
    hot.erase(std::unique(hot.begin(), hot.end()), hot.end());
    std::vector<GridSegment> doubled;
    doubled.reserve(segments.size() + 2 * hot.size());
    const auto twice = [](const GridPoint& p) { return GridPoint{2 * p.x, 2 * p.y}; };
    for (const GridSegment& segment : segments) {
        doubled.emplace_back(twice(segment.first), twice(segment.second));
    }
    for (const GridPoint& p : hot) {
        const GridPoint c = twice(p);
        doubled.emplace_back(GridPoint{c.x - 1, c.y - 1}, GridPoint{c.x + 1, c.y + 1});
        doubled.emplace_back(GridPoint{c.x - 1, c.y + 1}, GridPoint{c.x + 1, c.y - 1});
    }
    const auto passing = crossingPairs(doubled, mostCrossings + 8 * segments.size());
    if (!passing) {
        return std::nullopt;
    }
    for (const auto& [first, second] : *passing) {
        if (first < segments.size() && second >= segments.size()) {
            crossings[first].push_back(hot[(second - segments.size()) / 2]);
        }
    }
    return piecesThrough(segments, crossings);
}

} // namespace VeltranePatterns
