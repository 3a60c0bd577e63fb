// Hatches of random loop sets (nested, overlapping, crossing themselves or
// each other, touching, repeated, without area) fill what their style names,
// checked against areas worked out here independently of the import: the
// plane is cut into vertical slabs at every vertex and crossing, inside
// which no edges cross, so that the covered length along a slab's middle
// line times its width is its area exactly.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "VeltranePatterns/Source/Import/DXF/DXFImport.hpp"
#include "VeltranePatterns/tests/DXF/DXFItemAreas.hpp"
#include "VeltranePatterns/tests/DXF/DXFItemDescriptions.hpp"
#include "VeltranePatterns/tests/DXF/DXFTestSupport.hpp"

using namespace VeltranePatterns;
using namespace DXFTestSupport;

namespace HatchLoopSetCases {

using Point = std::array<double, 2>;
using Loop = std::vector<Point>;
// Whether a place is filled, from which loops hold it (each by the even-odd rule).
using Rule = std::function<bool(const std::vector<bool>&)>;

struct Segment {
    Point a, b;
    std::size_t loop;
};

std::vector<Segment> segmentsOf(const std::vector<Loop>& loops) {
    std::vector<Segment> segments;
    for (std::size_t l = 0; l < loops.size(); ++l) {
        for (std::size_t i = 0; i < loops[l].size(); ++i) {
            segments.push_back({loops[l][i], loops[l][(i + 1) % loops[l].size()], l});
        }
    }
    return segments;
}

// The area of the places where the rule holds.
double areaWhere(const std::vector<Loop>& loops, const Rule& rule) {
    const auto segments = segmentsOf(loops);
    std::vector<double> xs;
    for (const Segment& s : segments) {
        xs.push_back(s.a[0]);
    }
    for (std::size_t i = 0; i < segments.size(); ++i) {
        for (std::size_t j = i + 1; j < segments.size(); ++j) {
            const Point &p = segments[i].a, &q = segments[i].b, &r = segments[j].a, &s = segments[j].b;
            const double d = (q[0] - p[0]) * (s[1] - r[1]) - (q[1] - p[1]) * (s[0] - r[0]);
            if (d == 0.0) {
                continue;
            }
            const double t = ((r[0] - p[0]) * (s[1] - r[1]) - (r[1] - p[1]) * (s[0] - r[0])) / d;
            const double u = ((r[0] - p[0]) * (q[1] - p[1]) - (r[1] - p[1]) * (q[0] - p[0])) / d;
            if (t > 0.0 && t < 1.0 && u > 0.0 && u < 1.0) {
                xs.push_back(p[0] + t * (q[0] - p[0]));
            }
        }
    }
    std::sort(xs.begin(), xs.end());
    double area = 0.0;
    for (std::size_t k = 0; k + 1 < xs.size(); ++k) {
        const double width = xs[k + 1] - xs[k];
        if (!(width > 1e-12)) {
            continue;
        }
        const double x = 0.5 * (xs[k] + xs[k + 1]);
        std::vector<std::pair<double, std::size_t>> crossings;
        for (const Segment& s : segments) {
            if ((s.a[0] < x) != (s.b[0] < x)) {
                crossings.emplace_back(s.a[1] + (x - s.a[0]) * (s.b[1] - s.a[1]) / (s.b[0] - s.a[0]), s.loop);
            }
        }
        std::sort(crossings.begin(), crossings.end());
        std::vector<bool> inside(loops.size(), false);
        for (std::size_t c = 0; c + 1 < crossings.size(); ++c) {
            inside[crossings[c].second] = !inside[crossings[c].second];
            if (rule(inside)) {
                area += width * (crossings[c + 1].first - crossings[c].first);
            }
        }
    }
    return area;
}

bool loopHolds(const Loop& loop, double x, double y) {
    bool inside = false;
    for (std::size_t i = 0, j = loop.size() - 1; i < loop.size(); j = i++) {
        const Point &a = loop[i], &b = loop[j];
        if ((a[1] > y) != (b[1] > y) && x < (b[0] - a[0]) * (y - a[1]) / (b[1] - a[1]) + a[0]) {
            inside = !inside;
        }
    }
    return inside;
}

// How many other loops hold each loop: those outside which at most a
// millionth of its area lies; of two that hold the same area, the later
// lies inside the earlier.
std::vector<std::size_t> levelsOf(const std::vector<Loop>& loops) {
    std::vector<double> areas;
    for (std::size_t l = 0; l < loops.size(); ++l) {
        areas.push_back(areaWhere(loops, [l](const std::vector<bool>& in) { return bool(in[l]); }));
    }
    const auto inside = [&](std::size_t a, std::size_t b) {
        const double outside =
            areaWhere(loops, [a, b](const std::vector<bool>& in) { return in[a] && !in[b]; });
        return areas[a] > 1e-9 && areas[b] > 1e-9 && outside <= 1e-6 * areas[a];
    };
    std::vector<std::size_t> levels(loops.size(), 0);
    for (std::size_t a = 0; a < loops.size(); ++a) {
        for (std::size_t b = 0; b < loops.size(); ++b) {
            if (a != b && inside(a, b) && (!inside(b, a) || b < a)) {
                ++levels[a];
            }
        }
    }
    return levels;
}

Rule ruleOfStyle(int style, const std::vector<std::size_t>& levels) {
    if (style == 2) {
        return [levels](const std::vector<bool>& in) {
            for (std::size_t l = 0; l < in.size(); ++l) {
                if (in[l] && levels[l] == 0) {
                    return true;
                }
            }
            return false;
        };
    }
    const std::size_t deepest = style == 1 ? 1 : levels.size();
    return [levels, deepest](const std::vector<bool>& in) {
        std::size_t count = 0;
        for (std::size_t l = 0; l < in.size(); ++l) {
            count += in[l] && levels[l] <= deepest ? 1 : 0;
        }
        return count % 2 == 1;
    };
}

// A set of up to six loops on a coarse grid, so that edges often touch,
// meet at vertices or run along each other.
std::vector<Loop> randomLoops(std::mt19937& random) {
    const auto grid = [&random](int most) { return static_cast<double>(random() % (most + 1)); };
    std::vector<Loop> loops;
    const std::size_t count = 1 + random() % 6;
    while (loops.size() < count) {
        switch (random() % 8) {
        case 0:
        case 1: { // a rectangle
            const double x = grid(14), y = grid(14), w = 1 + grid(8), h = 1 + grid(8);
            loops.push_back({{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}});
            break;
        }
        case 2: // a triangle, perhaps without area
            loops.push_back({{grid(20), grid(20)}, {grid(20), grid(20)}, {grid(20), grid(20)}});
            break;
        case 3: // four places in any order: a bow tie where they cross
            loops.push_back(
                {{grid(20), grid(20)}, {grid(20), grid(20)}, {grid(20), grid(20)}, {grid(20), grid(20)}});
            break;
        case 4: // a loop inside an earlier one: shrunk toward its first corner's neighbourhood
            if (!loops.empty()) {
                const Loop& other = loops[random() % loops.size()];
                double cx = 0, cy = 0;
                for (const Point& p : other) {
                    cx += p[0] / static_cast<double>(other.size());
                    cy += p[1] / static_cast<double>(other.size());
                }
                const double f = random() % 2 == 0 ? 0.5 : 0.25;
                Loop inner;
                for (const Point& p : other) {
                    inner.push_back({cx + f * (p[0] - cx), cy + f * (p[1] - cy)});
                }
                loops.push_back(inner);
            }
            break;
        case 5: // an earlier loop again, perhaps the other way round
            if (!loops.empty()) {
                Loop again = loops[random() % loops.size()];
                if (random() % 2 == 0) {
                    std::reverse(again.begin(), again.end());
                }
                loops.push_back(again);
            }
            break;
        case 6: // a rectangle against the right side of an earlier one
            if (!loops.empty()) {
                const Loop& other = loops[random() % loops.size()];
                double right = other.front()[0], low = other.front()[1];
                for (const Point& p : other) {
                    right = std::max(right, p[0]);
                    low = std::min(low, p[1]);
                }
                loops.push_back({{right, low}, {right + 3, low}, {right + 3, low + 2}, {right, low + 2}});
            }
            break;
        default: // there and back: no area
            loops.push_back({{grid(20), grid(20)}, {grid(20), grid(20)}});
            break;
        }
    }
    return loops;
}

Groups polylineLoop(const Loop& loop) {
    Groups path{{92, "2"}, {72, "0"}, {73, "1"}, {93, std::to_string(loop.size())}};
    for (const Point& p : loop) {
        path.insert(path.end(), {{10, num(p[0])}, {20, num(p[1])}});
    }
    return path;
}

double nearestEdge(const std::vector<Loop>& loops, double x, double y) {
    double nearest = 1e300;
    for (const Segment& s : segmentsOf(loops)) {
        const double dx = s.b[0] - s.a[0], dy = s.b[1] - s.a[1];
        const double length2 = dx * dx + dy * dy;
        const double t =
            length2 > 0 ? std::clamp(((x - s.a[0]) * dx + (y - s.a[1]) * dy) / length2, 0.0, 1.0) : 0.0;
        nearest = std::min(nearest, std::hypot(x - s.a[0] - t * dx, y - s.a[1] - t * dy));
    }
    return nearest;
}

} // namespace HatchLoopSetCases

TEST(DXFHatchLoopSets, RandomLoopSetsFillWhatTheirStyleNames) {
    using namespace HatchLoopSetCases;
    std::mt19937 random(20261213);
    for (int set = 0; set < 150; ++set) {
        const std::vector<Loop> loops = randomLoops(random);
        const std::vector<std::size_t> levels = levelsOf(loops);
        std::vector<Groups> paths;
        for (const Loop& loop : loops) {
            paths.push_back(polylineLoop(loop));
        }
        for (const int style : {0, 1, 2}) {
            SCOPED_TRACE(testing::Message() << "set " << set << " style " << style);
            const Rule rule = ruleOfStyle(style, levels);
            Groups hatch = hatchOf("H", paths);
            hatch.push_back({75, std::to_string(style)});
            const auto state = readDXFDrawing(writeTemporaryFile("loop-set.dxf", entitiesSection(hatch)));
            ASSERT_TRUE(state.has_value());
            std::vector<PatternItemPtr> items;
            for (const auto& layer : state->layers()) {
                items.insert(items.end(), layer.items.begin(), layer.items.end());
            }
            const double expected = areaWhere(loops, rule);
            const auto [polygons, slices] = polygonAndSliceAreas(items);
            EXPECT_NEAR(polygons + slices, expected, 1e-7 * (1.0 + expected));
            // Only a hatch that fills nothing at all is told, as one without area.
            if (expected > 1e-9) {
                EXPECT_TRUE(state->notes.empty());
            } else {
                EXPECT_EQ(state->notes, std::vector<std::string>{"1 polygon has no area and was left out"});
            }
            // Places clear of every edge are covered exactly where the rule holds.
            for (int probe = 0; probe < 40; ++probe) {
                const double x = static_cast<double>(random() % 2400) / 100.0 - 1.0;
                const double y = static_cast<double>(random() % 2400) / 100.0 - 1.0;
                if (nearestEdge(loops, x, y) < 1e-3) {
                    continue;
                }
                std::vector<bool> in;
                for (const Loop& loop : loops) {
                    in.push_back(loopHolds(loop, x, y));
                }
                EXPECT_EQ(covered(items, x, -y), rule(in)) << "at (" << x << ", " << y << ")";
            }
        }
    }
}
