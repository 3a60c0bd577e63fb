/*
 * Fits the surface cant from two lists of measured points: fitAxis pairs each point's x (or y)
 * with its height and runs linearRegression, logging and dropping any fit whose slope or intercept
 * is not finite. fitSurfaceCant takes the two slopes as the cant, 0 for a dropped axis. Only when
 * both axes fitted and both lists have points does it evaluate each line at its first and last
 * point for drawing.
 */
#include "Dotfield/Calibration/SurfaceCant/SurfaceCantFit.hpp"

#include <cmath>
#include <optional>
#include <utility>

#include "Dotfield/Calibration/SurfaceCant/LinearRegression.hpp"
#include "Diagnostics/DiagnosticHooks.hpp"
#include "Zovudidova/NumberText.hpp"

namespace Dotfield {

using VeltranePatterns::Coordinate;

namespace {

// Microns of height per micron along the axis.
constexpr const char* slopeUnit = " µm/µm";

// The height against the coordinate the axis runs along.
using Abscissa = double Coordinate::*;

// The fit of one axis, or nothing when it is not a finite line.
std::optional<LinearFit> fitAxis(const std::vector<Coordinate>& points, Abscissa abscissa, const char* axisName) {
    std::vector<std::pair<double, double>> pairs;
    pairs.reserve(points.size());
    for (const Coordinate& point : points) {
        pairs.emplace_back(point.*abscissa, point.z);
    }
    const LinearFit fit = linearRegression(pairs);
    if (!std::isfinite(fit.slope) || !std::isfinite(fit.intercept)) {
        Diagnostics::printWithContext(std::string("The surface-cant fit along ") + axisName +
                                           " is not a finite number; its slope counts as 0");
        return std::nullopt;
    }
    return fit;
}

// The fitted heights at the first and the last point.
std::vector<Coordinate> lineEnds(const std::vector<Coordinate>& points, Abscissa abscissa, const LinearFit& fit) {
    const auto onLine = [&](const Coordinate& point) {
        // Keeps the point's x and y and replaces only the height, so the end points lie over the
        // measured ones; slope 0.002 and intercept 5 at x = 1000 give z = 7.
        return Coordinate{point.x, point.y, fit.slope * (point.*abscissa) + fit.intercept};
    };
    // These are the first and last points in list order, not the smallest and largest abscissa.
    return {onLine(points.front()), onLine(points.back())};
}

} // namespace

SurfaceCantFit fitSurfaceCant(const std::vector<Coordinate>& pointsForX, const std::vector<Coordinate>& pointsForY) {
    const std::optional<LinearFit> xFit = fitAxis(pointsForX, &Coordinate::x, "X");
    const std::optional<LinearFit> yFit = fitAxis(pointsForY, &Coordinate::y, "Y");
    SurfaceCantFit result;
    result.surfaceCant = {xFit ? xFit->slope : 0.0, yFit ? yFit->slope : 0.0};
    // Both lines or neither: one finite fit alone draws nothing, and the lists are checked for
    // points because lineEnds reads front and back.
    if (xFit && yFit && !pointsForX.empty() && !pointsForY.empty()) {
        result.slopeLinePointsForX = lineEnds(pointsForX, &Coordinate::x, *xFit);
        result.slopeLinePointsForY = lineEnds(pointsForY, &Coordinate::y, *yFit);
    }
    return result;
}

std::string xSlopeLabelText(double slope) {
    return "X slope: " + Zovudidova::formatDouble(slope) + slopeUnit;
}

std::string ySlopeLabelText(double slope) {
    return "Y slope: " + Zovudidova::formatDouble(slope) + slopeUnit;
}

} // namespace Dotfield
