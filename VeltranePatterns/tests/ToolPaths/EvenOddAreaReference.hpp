#pragma once
// The area of an outline's even-odd region, computed without the project's
// region code, for tests that check pieces against it.

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

#include "VeltranePatterns/Source/Geometry/Coordinate.hpp"

namespace EvenOddAreaReference {

using VeltranePatterns::Coordinate;

// The area of the even-odd region of closed loops together, computed on its
// own: between every two heights at which a vertex or a crossing lies, the
// loops' edges do not cross, so the region there is a row of trapezoids
// between alternate edges.
inline double evenOddAreaOfLoops(const std::vector<std::vector<Coordinate>>& loops) {
    std::vector<std::pair<Coordinate, Coordinate>> edges;
    std::vector<double> heights;
    for (const auto& loop : loops) {
        for (std::size_t i = 0; i < loop.size(); ++i) {
            edges.emplace_back(loop[i], loop[(i + 1) % loop.size()]);
            heights.push_back(loop[i].y);
        }
    }
    const std::size_t n = edges.size();
    for (std::size_t i = 0; i < n; ++i) {
        const auto& [a, b] = edges[i];
        for (std::size_t j = i + 1; j < n; ++j) {
            const auto& [c, d] = edges[j];
            const double denominator = (b.x - a.x) * (d.y - c.y) - (b.y - a.y) * (d.x - c.x);
            if (denominator == 0.0) {
                continue;
            }
            const double t = ((c.x - a.x) * (d.y - c.y) - (c.y - a.y) * (d.x - c.x)) / denominator;
            const double u = ((c.x - a.x) * (b.y - a.y) - (c.y - a.y) * (b.x - a.x)) / denominator;
            if (t > 0 && t < 1 && u > 0 && u < 1) {
                heights.push_back(a.y + t * (b.y - a.y));
            }
        }
    }
    std::sort(heights.begin(), heights.end());
    double total = 0.0;
    for (std::size_t h = 0; h + 1 < heights.size(); ++h) {
        const double y0 = heights[h], y1 = heights[h + 1];
        if (y1 <= y0) {
            continue;
        }
        const double mid = (y0 + y1) / 2;
        std::vector<double> xs;
        for (const auto& [a, b] : edges) {
            if ((a.y > mid) != (b.y > mid)) {
                xs.push_back(a.x + (mid - a.y) * (b.x - a.x) / (b.y - a.y));
            }
        }
        std::sort(xs.begin(), xs.end());
        for (std::size_t k = 0; k + 1 < xs.size(); k += 2) {
            total += (xs[k + 1] - xs[k]) * (y1 - y0);
        }
    }
    return total;
}

// The area of one outline's even-odd region.
inline double evenOddArea(const std::vector<Coordinate>& p) {
    return evenOddAreaOfLoops({p});
}

} // namespace EvenOddAreaReference
