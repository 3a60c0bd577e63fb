#include "VeltranePatterns/Source/ToolPaths/EdgeCrossings.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace VeltranePatterns {

namespace {

using ClipperLib::IntPoint;

// Products of two coordinate differences, and of those with a third, exactly.
__extension__ using CrossingInteger = __int128;

int crossingSign(const IntPoint& a, const IntPoint& b, const IntPoint& c) {
    const CrossingInteger cross = static_cast<CrossingInteger>(b.X - a.X) * (c.Y - a.Y) -
                                  static_cast<CrossingInteger>(b.Y - a.Y) * (c.X - a.X);
    return cross > 0 ? 1 : (cross < 0 ? -1 : 0);
}

// numerator / denominator rounded to the nearest integer.
ClipperLib::cInt roundedQuotient(CrossingInteger numerator, CrossingInteger denominator) {
    if (denominator < 0) {
        numerator = -numerator;
        denominator = -denominator;
    }
    CrossingInteger quotient = numerator / denominator;
    const CrossingInteger remainder = numerator % denominator;
    if (2 * (remainder < 0 ? -remainder : remainder) >= denominator) {
        quotient += numerator < 0 ? -1 : 1;
    }
    return static_cast<ClipperLib::cInt>(quotient);
}

// The place, on the grid, where the two segments cross inside both; none
// where they only touch or run along each other.
bool crossingOf(const GridSegment& s, const GridSegment& t, IntPoint& at) {
    if (crossingSign(s.first, s.second, t.first) * crossingSign(s.first, s.second, t.second) >= 0 ||
        crossingSign(t.first, t.second, s.first) * crossingSign(t.first, t.second, s.second) >= 0) {
        return false;
    }
    const ClipperLib::cInt sx = s.second.X - s.first.X, sy = s.second.Y - s.first.Y;
    const ClipperLib::cInt tx = t.second.X - t.first.X, ty = t.second.Y - t.first.Y;
    const CrossingInteger denominator =
        static_cast<CrossingInteger>(sx) * ty - static_cast<CrossingInteger>(sy) * tx;
    const CrossingInteger numerator = static_cast<CrossingInteger>(t.first.X - s.first.X) * ty -
                                      static_cast<CrossingInteger>(t.first.Y - s.first.Y) * tx;
    at.X = s.first.X + roundedQuotient(numerator * sx, denominator);
    at.Y = s.first.Y + roundedQuotient(numerator * sy, denominator);
    return true;
}

} // namespace

std::vector<GridSegment> splitAtCrossings(const std::vector<GridSegment>& segments) {
    if (segments.empty()) {
        return segments;
    }
    ClipperLib::cInt minX = segments.front().first.X, maxX = minX;
    ClipperLib::cInt minY = segments.front().first.Y, maxY = minY;
    for (const GridSegment& s : segments) {
        for (const IntPoint& p : {s.first, s.second}) {
            minX = std::min(minX, p.X), maxX = std::max(maxX, p.X);
            minY = std::min(minY, p.Y), maxY = std::max(maxY, p.Y);
        }
    }
    // About one segment a cell.
    const auto side = static_cast<ClipperLib::cInt>(
        std::clamp(std::sqrt(static_cast<double>(segments.size())), 1.0, 1024.0));
    const ClipperLib::cInt cellWidth = (maxX - minX) / side + 1;
    const ClipperLib::cInt cellHeight = (maxY - minY) / side + 1;
    const auto forEachCell = [&](const GridSegment& s, auto visit) {
        const ClipperLib::cInt c0 = (std::min(s.first.X, s.second.X) - minX) / cellWidth;
        const ClipperLib::cInt c1 = (std::max(s.first.X, s.second.X) - minX) / cellWidth;
        const ClipperLib::cInt r0 = (std::min(s.first.Y, s.second.Y) - minY) / cellHeight;
        const ClipperLib::cInt r1 = (std::max(s.first.Y, s.second.Y) - minY) / cellHeight;
        for (ClipperLib::cInt r = r0; r <= r1; ++r) {
            for (ClipperLib::cInt c = c0; c <= c1; ++c) {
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
    std::vector<std::vector<IntPoint>> crossings(segments.size());
    for (std::size_t cell = 0; cell + 1 < cellStart.size(); ++cell) {
        for (std::size_t a = cellStart[cell]; a < cellStart[cell + 1]; ++a) {
            for (std::size_t b = a + 1; b < cellStart[cell + 1]; ++b) {
                IntPoint at;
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
        const IntPoint from = segments[i].first;
        const IntPoint to = segments[i].second;
        std::vector<IntPoint>& places = crossings[i];
        // Along the segment, by the distance from its start.
        const auto along = [&](const IntPoint& p) {
            return static_cast<CrossingInteger>(p.X - from.X) * (to.X - from.X) +
                   static_cast<CrossingInteger>(p.Y - from.Y) * (to.Y - from.Y);
        };
        std::sort(places.begin(), places.end(),
                  [&](const IntPoint& a, const IntPoint& b) { return along(a) < along(b); });
        IntPoint last = from;
        for (const IntPoint& p : places) {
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
