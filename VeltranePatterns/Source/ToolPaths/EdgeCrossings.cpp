#include "VeltranePatterns/Source/ToolPaths/EdgeCrossings.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace VeltranePatterns {

namespace {

// Products of two coordinate differences, and of those with a third, exactly.
__extension__ using CrossingInteger = __int128;

int crossingSign(const GridPoint& a, const GridPoint& b, const GridPoint& c) {
    const CrossingInteger cross = static_cast<CrossingInteger>(b.x - a.x) * (c.y - a.y) -
                                  static_cast<CrossingInteger>(b.y - a.y) * (c.x - a.x);
    return cross > 0 ? 1 : (cross < 0 ? -1 : 0);
}

// numerator / denominator rounded to the nearest integer.
GridInteger roundedQuotient(CrossingInteger numerator, CrossingInteger denominator) {
    if (denominator < 0) {
        numerator = -numerator;
        denominator = -denominator;
    }
    CrossingInteger quotient = numerator / denominator;
    const CrossingInteger remainder = numerator % denominator;
    if (2 * (remainder < 0 ? -remainder : remainder) >= denominator) {
        quotient += numerator < 0 ? -1 : 1;
    }
    return static_cast<GridInteger>(quotient);
}

// The place, on the grid, where the two segments cross inside both; none
// where they only touch or run along each other.
bool crossingOf(const GridSegment& s, const GridSegment& t, GridPoint& at) {
    if (crossingSign(s.first, s.second, t.first) * crossingSign(s.first, s.second, t.second) >= 0 ||
        crossingSign(t.first, t.second, s.first) * crossingSign(t.first, t.second, s.second) >= 0) {
        return false;
    }
    const GridInteger sx = s.second.x - s.first.x, sy = s.second.y - s.first.y;
    const GridInteger tx = t.second.x - t.first.x, ty = t.second.y - t.first.y;
    const CrossingInteger denominator =
        static_cast<CrossingInteger>(sx) * ty - static_cast<CrossingInteger>(sy) * tx;
    const CrossingInteger numerator = static_cast<CrossingInteger>(t.first.x - s.first.x) * ty -
                                      static_cast<CrossingInteger>(t.first.y - s.first.y) * tx;
    at.x = s.first.x + roundedQuotient(numerator * sx, denominator);
    at.y = s.first.y + roundedQuotient(numerator * sy, denominator);
    return true;
}

} // namespace

std::vector<GridSegment> splitAtCrossings(const std::vector<GridSegment>& segments) {
    if (segments.empty()) {
        return segments;
    }
    GridInteger minX = segments.front().first.x, maxX = minX;
    GridInteger minY = segments.front().first.y, maxY = minY;
    for (const GridSegment& s : segments) {
        for (const GridPoint& p : {s.first, s.second}) {
            minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
        }
    }
    // About one segment a cell.
    const auto side = static_cast<GridInteger>(
        std::clamp(std::sqrt(static_cast<double>(segments.size())), 1.0, 1024.0));
    const GridInteger cellWidth = (maxX - minX) / side + 1;
    const GridInteger cellHeight = (maxY - minY) / side + 1;
    const auto forEachCell = [&](const GridSegment& s, auto visit) {
        const GridInteger c0 = (std::min(s.first.x, s.second.x) - minX) / cellWidth;
        const GridInteger c1 = (std::max(s.first.x, s.second.x) - minX) / cellWidth;
        const GridInteger r0 = (std::min(s.first.y, s.second.y) - minY) / cellHeight;
        const GridInteger r1 = (std::max(s.first.y, s.second.y) - minY) / cellHeight;
        for (GridInteger r = r0; r <= r1; ++r) {
            for (GridInteger c = c0; c <= c1; ++c) {
                visit(static_cast<std::size_t>(r * side + c));
            }
        }
    };
    std::vector<std::size_t> cellStart(static_cast<std::size_t>(side * side) + 1, 0);
    for (const GridSegment& s : segments) {
        forEachCell(s, [&](std::size_t cell) { ++cellStart[cell + 1]; });
    }
    for (std::size_t c = 1; c < cellStart.size(); ++c) {
        cellStart[c] += cellStart[c - 1];
    }
    std::vector<std::size_t> entries(cellStart.back());
    std::vector<std::size_t> fill(cellStart.begin(), cellStart.end() - 1);
    for (std::size_t i = 0; i < segments.size(); ++i) {
        forEachCell(segments[i], [&](std::size_t cell) { entries[fill[cell]++] = i; });
    }
    // The crossings on each segment; a pair met in several cells adds its
    // crossing more than once, which the sorting below folds.
    std::vector<std::vector<GridPoint>> crossings(segments.size());
    for (std::size_t cell = 0; cell + 1 < cellStart.size(); ++cell) {
        for (std::size_t a = cellStart[cell]; a < cellStart[cell + 1]; ++a) {
            for (std::size_t b = a + 1; b < cellStart[cell + 1]; ++b) {
                GridPoint at;
                if (crossingOf(segments[entries[a]], segments[entries[b]], at)) {
                    crossings[entries[a]].push_back(at);
                    crossings[entries[b]].push_back(at);
                }
            }
        }
    }
    std::vector<GridSegment> split;
    split.reserve(segments.size());
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const GridPoint from = segments[i].first;
        const GridPoint to = segments[i].second;
        std::vector<GridPoint>& places = crossings[i];
        // Along the segment, by the distance from its start.
        const auto along = [&](const GridPoint& p) {
            return static_cast<CrossingInteger>(p.x - from.x) * (to.x - from.x) +
                   static_cast<CrossingInteger>(p.y - from.y) * (to.y - from.y);
        };
        std::sort(places.begin(), places.end(),
                  [&](const GridPoint& a, const GridPoint& b) { return along(a) < along(b); });
        GridPoint last = from;
        for (const GridPoint& p : places) {
            if (!(p == last) && !(p == to)) {
                split.emplace_back(last, p);
                last = p;
            }
        }
        split.emplace_back(last, to);
    }
    return split;
}

} // namespace VeltranePatterns
