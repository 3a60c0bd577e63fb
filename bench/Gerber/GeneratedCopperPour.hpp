#pragma once
// A copper pour for the benchmarks: one region of about 60,000 vertices, half
// of them in 450 fingers with round ends along its top (the pour between
// parallel tracks), half in 450 round clearances inside it, joined to its edge
// by cut-in lines as PCB programs write a pour without holes; and the text of a
// Gerber file that fills a contour as one region.

#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

namespace GerberBenchmarks::Pour {

constexpr double pi = 3.141592653589793;
constexpr double boardWidth = 100.0;
constexpr double boardHeight = 80.0;
constexpr int rows = 15;
constexpr int columns = 30;
constexpr int fingers = 865;
constexpr int segmentsPerCircle = 64;
constexpr double clearanceRadius = 0.8;
constexpr double fingerLength = 3.0;

struct Point {
    double x;
    double y;
};

// The pour's contour: counter-clockwise around the board, over the fingers
// along its top from right to left, and on the way down its left edge, one
// cut-in per row that runs over the upper halves of the row's clearances and
// back under their lower halves.
inline std::vector<Point> copperPourContour() {
    std::vector<Point> contour{{0, 0}, {boardWidth, 0}};
    const auto arc = [&contour](double cx, double cy, double radius, double from, double to, int steps) {
        for (int k = 0; k <= steps; ++k) {
            const double a = from + (to - from) * k / steps;
            contour.push_back({cx + radius * std::cos(a), cy + radius * std::sin(a)});
        }
    };
    const double fingerPitch = boardWidth / fingers;
    const double fingerRadius = fingerPitch * 0.35;
    for (int finger = fingers - 1; finger >= 0; --finger) {
        const double center = (finger + 0.5) * fingerPitch;
        contour.push_back({center + fingerRadius, boardHeight});
        arc(center, boardHeight + fingerLength, fingerRadius, 0.0, pi, segmentsPerCircle / 2);
        contour.push_back({center - fingerRadius, boardHeight});
    }
    const double rowPitch = boardHeight / (rows + 1);
    const double columnPitch = boardWidth / (columns + 1);
    for (int row = rows; row >= 1; --row) {
        const double y = row * rowPitch;
        contour.push_back({0, y});
        for (int column = 1; column <= columns; ++column) {
            arc(column * columnPitch, y, clearanceRadius, pi, 0.0, segmentsPerCircle / 2);
        }
        for (int column = columns; column >= 1; --column) {
            arc(column * columnPitch, y, clearanceRadius, 2 * pi, pi, segmentsPerCircle / 2);
        }
        contour.push_back({0, y});
    }
    return contour;
}

inline double area(const std::vector<Point>& contour) {
    double twice = 0.0;
    for (std::size_t i = 0; i < contour.size(); ++i) {
        const Point& a = contour[i];
        const Point& b = contour[(i + 1) % contour.size()];
        twice += a.x * b.y - b.x * a.y;
    }
    return std::fabs(twice) * 0.5;
}

inline std::string coordinate(double value) {
    return std::to_string(std::llround(value * 1e6));
}

// A file that fills the contour as one region.
inline std::string regionText(const std::vector<Point>& contour) {
    std::string out = "%FSLAX46Y46*%\n%MOMM*%\n%ADD10C,0.1*%\nD10*\nG01*\nG36*\n";
    for (std::size_t i = 0; i <= contour.size(); ++i) {
        const Point& p = contour[i % contour.size()];
        out += "X" + coordinate(p.x) + "Y" + coordinate(p.y) + (i == 0 ? "D02*\n" : "D01*\n");
    }
    out += "G37*\nM02*\n";
    return out;
}

} // namespace GerberBenchmarks::Pour
