// How well a polygon's tool path covers it, measured with geometry of the
// test's own: a spot counts as printed when it lies within half a feature
// width of the path as the printer follows it (from the polygon's starting
// coordinate through every path point). A polygon must keep no unprinted
// region wider than one feature width, and no path point may lie outside it.

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "VeltranePatterns/Source/ToolPaths/PolygonToolPath.hpp"

using namespace VeltranePatterns;

namespace {

struct CoverageFigures {
    // Share of the polygon's sample spots farther than half a feature width from the path.
    double unprintedFraction = 0.0;
    // Diameter of the largest disc inside the polygon that the print misses.
    double widestHole = 0.0;
    // How far the farthest path point lies outside the outline.
    double farthestOutside = 0.0;
    // How far from the track the spot of the polygon (sample or corner)
    // farthest from it lies, in the polygon's units, up to three reaches.
    double farthestSpot = 0.0;
    std::size_t pathPoints = 0;
};

double segmentDistance(double px, double py, const Coordinate& a, const Coordinate& b) {
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double lengthSquared = dx * dx + dy * dy;
    double t = lengthSquared > 0 ? ((px - a.x) * dx + (py - a.y) * dy) / lengthSquared : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(px - a.x - t * dx, py - a.y - t * dy);
}

// Signed distance from the outline of a convex polygon: positive inside.
double depthInside(double px, double py, const std::vector<Coordinate>& outline) {
    double twiceArea = 0;
    for (std::size_t i = 0; i < outline.size(); ++i) {
        const Coordinate& a = outline[i];
        const Coordinate& b = outline[(i + 1) % outline.size()];
        twiceArea += a.x * b.y - b.x * a.y;
    }
    const double sense = twiceArea > 0 ? 1.0 : -1.0;
    double depth = INFINITY;
    for (std::size_t i = 0; i < outline.size(); ++i) {
        const Coordinate& a = outline[i];
        const Coordinate& b = outline[(i + 1) % outline.size()];
        const double length = std::hypot(b.x - a.x, b.y - a.y);
        if (length == 0) {
            continue;
        }
        depth = std::min(depth, sense * ((b.x - a.x) * (py - a.y) - (b.y - a.y) * (px - a.x)) / length);
    }
    return depth;
}

// Samples the polygon on a grid of a quarter of the reach: each sample's
// distance to the printed track, known up to three reaches.
CoverageFigures measureCoverage(const std::vector<Coordinate>& outline, double featureWidth,
                                double scaleFactor) {
    CoverageFigures figures;
    const Polygon polygon(outline);
    std::vector<Coordinate> track{polygon.startingCoordinate()};
    const std::vector<Coordinate> path =
        calculatePolygonDrawingCoordinates(polygon, featureWidth, scaleFactor);
    figures.pathPoints = path.size();
    track.insert(track.end(), path.begin(), path.end());
    const double reach = featureWidth / 2.0 / scaleFactor;
    for (const Coordinate& c : path) {
        figures.farthestOutside = std::max(figures.farthestOutside, -depthInside(c.x, c.y, outline));
    }

    double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    for (const Coordinate& c : outline) {
        minX = std::min(minX, c.x);
        minY = std::min(minY, c.y);
        maxX = std::max(maxX, c.x);
        maxY = std::max(maxY, c.y);
    }
    const double step = reach / 4.0;
    const auto columns = static_cast<std::size_t>((maxX - minX) / step) + 1;
    const auto rows = static_cast<std::size_t>((maxY - minY) / step) + 1;
    const double cap = 3.0 * reach;
    std::vector<float> nearest(columns * rows, static_cast<float>(cap));
    for (std::size_t i = 0; i + 1 < track.size(); ++i) {
        const Coordinate& a = track[i];
        const Coordinate& b = track[i + 1];
        const auto cell = [&](double v, double low) {
            return static_cast<std::ptrdiff_t>(std::floor((v - low) / step));
        };
        const std::ptrdiff_t x0 = std::max<std::ptrdiff_t>(0, cell(std::min(a.x, b.x) - cap, minX));
        const std::ptrdiff_t x1 = std::min<std::ptrdiff_t>(static_cast<std::ptrdiff_t>(columns) - 1,
                                                           cell(std::max(a.x, b.x) + cap, minX));
        const std::ptrdiff_t y0 = std::max<std::ptrdiff_t>(0, cell(std::min(a.y, b.y) - cap, minY));
        const std::ptrdiff_t y1 = std::min<std::ptrdiff_t>(static_cast<std::ptrdiff_t>(rows) - 1,
                                                           cell(std::max(a.y, b.y) + cap, minY));
        for (std::ptrdiff_t y = y0; y <= y1; ++y) {
            for (std::ptrdiff_t x = x0; x <= x1; ++x) {
                const double px = minX + (static_cast<double>(x) + 0.5) * step;
                const double py = minY + (static_cast<double>(y) + 0.5) * step;
                float& d = nearest[static_cast<std::size_t>(y) * columns + static_cast<std::size_t>(x)];
                d = std::min(d, static_cast<float>(segmentDistance(px, py, a, b)));
            }
        }
    }
    for (const Coordinate& corner : outline) {
        double d = cap;
        for (std::size_t i = 0; i + 1 < track.size(); ++i) {
            d = std::min(d, segmentDistance(corner.x, corner.y, track[i], track[i + 1]));
        }
        figures.farthestSpot = std::max(figures.farthestSpot, d);
    }
    std::size_t inside = 0;
    std::size_t unprinted = 0;
    double holeRadius = 0.0;
    for (std::size_t y = 0; y < rows; ++y) {
        for (std::size_t x = 0; x < columns; ++x) {
            const double px = minX + (static_cast<double>(x) + 0.5) * step;
            const double py = minY + (static_cast<double>(y) + 0.5) * step;
            const double depth = depthInside(px, py, outline);
            if (depth < 0) {
                continue;
            }
            ++inside;
            const double d = nearest[y * columns + x];
            figures.farthestSpot = std::max(figures.farthestSpot, d);
            if (d > reach) {
                ++unprinted;
                holeRadius = std::max(holeRadius, std::min(d - reach, depth));
            }
        }
    }
    figures.unprintedFraction =
        inside == 0 ? 0.0 : static_cast<double>(unprinted) / static_cast<double>(inside);
    figures.widestHole = 2.0 * holeRadius * scaleFactor;
    return figures;
}

// A random convex outline: points on a stretched, turned ellipse, in either
// orientation, starting at any of its vertices. Sizes in microns.
std::vector<Coordinate> randomConvexOutline(std::mt19937& random, double smallest, double largest,
                                            double unit) {
    std::uniform_real_distribution<double> uniform(0.0, 1.0);
    const int vertices = 3 + static_cast<int>(uniform(random) * 10);
    const double size = smallest * std::pow(largest / smallest, uniform(random));
    const double thinness = std::pow(0.05, uniform(random));
    const double turn = uniform(random) * 2 * std::numbers::pi;
    std::vector<double> angles;
    for (int i = 0; i < vertices; ++i) {
        angles.push_back(uniform(random) * 2 * std::numbers::pi);
    }
    std::sort(angles.begin(), angles.end());
    if (uniform(random) < 0.5) {
        std::reverse(angles.begin(), angles.end());
    }
    std::rotate(angles.begin(), angles.begin() + static_cast<std::ptrdiff_t>(uniform(random) * vertices),
                angles.end());
    const double offsetX = uniform(random) * 50000;
    const double offsetY = uniform(random) * 50000;
    std::vector<Coordinate> outline;
    for (const double angle : angles) {
        const double x = size / 2 * std::cos(angle);
        const double y = thinness * size / 2 * std::sin(angle);
        outline.emplace_back((offsetX + x * std::cos(turn) - y * std::sin(turn)) / unit,
                             (offsetY + x * std::sin(turn) + y * std::cos(turn)) / unit, 0.0);
    }
    return outline;
}

void expectCovered(const std::vector<Coordinate>& outline, double featureWidth, double scaleFactor,
                   const std::string& name) {
    const CoverageFigures figures = measureCoverage(outline, featureWidth, scaleFactor);
    EXPECT_LE(figures.widestHole, featureWidth) << name << ": unprinted " << figures.unprintedFraction;
    EXPECT_LE(figures.farthestOutside * scaleFactor, 1e-6 * featureWidth) << name;
}

} // namespace

// Outlines on which the spiral once stopped early: a thin triangle whose sharp
// corner comes first (the first ring's closing step has no room), and one
// whose inner ring lost a corner and then stayed empty.
TEST(PolygonCoverage, OutlinesThatStoppedTheSpiralEarlyAreCovered) {
    struct Case {
        const char* name;
        std::vector<Coordinate> outline;
        double featureWidth;
        double scaleFactor;
    };
    const std::vector<Coordinate> thinTriangle{{0, 0, 0}, {1800, 80, 0}, {1800, 237.5, 0}};
    std::vector<Case> cases{
        {"pentagon in microns",
         {{33562.75, 34439.49, 0},
          {34406.86, 36902.57, 0},
          {28996.16, 40646.90, 0},
          {23618.59, 31044.36, 0},
          {28435.22, 30512.90, 0}},
         200,
         1},
        {"thin triangle, sharp corner first", thinTriangle, 200, 1},
        {"thin triangle, blunt corner first", {thinTriangle[2], thinTriangle[0], thinTriangle[1]}, 200, 1},
        {"thin triangle, clockwise", {thinTriangle[0], thinTriangle[2], thinTriangle[1]}, 200, 1},
        {"triangle in millimetres", {{0, 0, 0}, {3.3, 0, 0}, {0.4, 1.2, 0}}, 200, 1000},
        {"flat triangle, 170 degree corner first", {{0, 87, 0}, {-1000, 0, 0}, {1000, 0, 0}}, 200, 1},
        {"narrower than the feature",
         {{0, 0, 0}, {100, 0, 0}, {150, 80, 0}, {50, 150, 0}, {-50, 80, 0}},
         400,
         1},
        {"square with a blunted first corner",
         {{0, 30, 0}, {30, 0, 0}, {1000, 0, 0}, {1000, 1000, 0}, {0, 1000, 0}},
         50,
         1},
        {"triangle in millimetres, narrow width", {{0, 0, 0}, {3.3, 0, 0}, {0.4, 1.2, 0}}, 50, 1000},
    };
    for (const Case& c : cases) {
        expectCovered(c.outline, c.featureWidth, c.scaleFactor, c.name);
    }
}

// Many random convex outlines, 0.5 to 5 mm, thin and round, in microns and in
// millimetres, at three feature widths.
TEST(PolygonCoverage, RandomConvexOutlinesAreCoveredAndNeverLeft) {
    std::mt19937 random(59);
    const double widths[] = {50, 100, 200};
    int uncovered = 0;
    double worstFraction = 0.0;
    constexpr int polygons = 600;
    for (int i = 0; i < polygons; ++i) {
        const bool millimetres = i % 2 == 1;
        const double scaleFactor = millimetres ? 1000.0 : 1.0;
        const double featureWidth = widths[i % 3];
        const std::vector<Coordinate> outline = randomConvexOutline(random, 500, 5000, scaleFactor);
        const CoverageFigures figures = measureCoverage(outline, featureWidth, scaleFactor);
        uncovered += figures.widestHole > featureWidth ? 1 : 0;
        worstFraction = std::max(worstFraction, figures.unprintedFraction);
        EXPECT_LE(figures.widestHole, featureWidth) << "polygon " << i;
        EXPECT_LE(figures.farthestOutside * scaleFactor, 1e-6 * featureWidth) << "polygon " << i;
    }
    RecordProperty("uncoveredPolygons", uncovered);
    RecordProperty("worstUnprintedFraction", std::to_string(worstFraction));
}

// The track the printer follows, from the polygon's first vertex through the
// path, passes within a ring spacing of every spot of a convex outline: the
// corners too, a sharp first one included, which only the way from the first
// vertex to the path's first point reaches.
TEST(PolygonCoverage, EverySpotOfAConvexOutlineLiesWithinASpacingOfTheTrack) {
    const auto expectWithinASpacing = [](const std::vector<Coordinate>& outline, double featureWidth,
                                         double scaleFactor, const std::string& name) {
        const double spacing = featureWidth * 0.5 / scaleFactor;
        const CoverageFigures figures = measureCoverage(outline, featureWidth, scaleFactor);
        EXPECT_LE(figures.farthestSpot, spacing * (1 + 1e-6)) << name;
    };
    expectWithinASpacing({{0, 0, 0}, {7, 8, 0}, {4, 7, 0}}, 4, 1, "sharp first corner");
    expectWithinASpacing({{0, 0, 0}, {4, 7, 0}, {7, 8, 0}}, 4, 1, "sharp first corner, clockwise");
    std::mt19937 random(83);
    const double widths[] = {50, 100, 200};
    for (int i = 0; i < 400; ++i) {
        const double scaleFactor = i % 2 == 1 ? 1000.0 : 1.0;
        expectWithinASpacing(randomConvexOutline(random, 100, 3000, scaleFactor), widths[i % 3], scaleFactor,
                             "polygon " + std::to_string(i));
    }
}
