#pragma once
// Items with nothing to print, of every kind that can have one: outlines
// without a tool path, fills without spacing or area, lines of no length, arcs and
// arc fills of next to no sweep or without radius, droplets of no duration. Each with the
// feature width it prints at (in µm; the scale factor is 1).

#include <memory>
#include <vector>

#include "VeltranePatterns/Source/Items/PatternItems.hpp"
#include "Zovudidova/Quantity.hpp"

namespace Dotfield::testing {

struct EmptyItem {
    const char* what;
    std::shared_ptr<const VeltranePatterns::PatternItem> item;
    double featureWidth = 100.0;
};

inline std::vector<EmptyItem> emptyItems() {
    using namespace VeltranePatterns;
    using Zovudidova::degrees;
    const std::vector<Coordinate> square{{0, 0, 0}, {400, 0, 0}, {400, 400, 0}, {0, 400, 0}};
    const auto horizontal = Fill::FillType::horizontal;
    const auto clockwise = RotationalDirection::clockwise;
    return {
        {"polygon without points", std::make_shared<Polygon>(std::vector<Coordinate>{})},
        {"polygon of one point", std::make_shared<Polygon>(std::vector<Coordinate>{{50, 50, 0}})},
        {"polygon of two points", std::make_shared<Polygon>(std::vector<Coordinate>{{0, 0, 0}, {300, 0, 0}})},
        {"polygon of three corners on one spot",
         std::make_shared<Polygon>(std::vector<Coordinate>{{80, 80, 0}, {80, 80, 0}, {80, 80, 0}})},
        {"polygon without spacing (feature width 0)", std::make_shared<Polygon>(square), 0.0},
        {"fill without size",
         std::make_shared<Fill>(Coordinate{100, 100, 0}, FillDimensions{0, 0, 0}, horizontal)},
        // Their paths would run the tip along the one side they have.
        {"horizontal fill without width",
         std::make_shared<Fill>(Coordinate{0, 0, 0}, FillDimensions{0, 400, 0}, horizontal)},
        {"vertical fill without width",
         std::make_shared<Fill>(Coordinate{0, 0, 0}, FillDimensions{0, -400, 0}, Fill::FillType::vertical)},
        {"horizontal fill without height",
         std::make_shared<Fill>(Coordinate{0, 0, 0}, FillDimensions{200, 0, 0}, horizontal)},
        {"fill without spacing (feature width 0)",
         std::make_shared<Fill>(Coordinate{0, 0, 0}, FillDimensions{400, 300, 0}, horizontal), 0.0},
        {"line of no length", std::make_shared<Line>(Coordinate{200, 100, 0}, Coordinate{200, 100, 0})},
        {"arc without radius",
         std::make_shared<Arc>(Coordinate{200, 200, 0}, degrees(0), degrees(90), 0.0, clockwise)},
        // Equal angles are a whole turn; these turn a hair's breadth.
        {"arc of next to no sweep",
         std::make_shared<Arc>(Coordinate{200, 200, 0}, degrees(45), degrees(45 + 1e-9), 150.0, clockwise)},
        {"arc of next to no sweep, the other way round",
         std::make_shared<Arc>(Coordinate{200, 200, 0}, degrees(1e-9), degrees(0), 150.0,
                               RotationalDirection::counterClockwise)},
        {"arc fill of next to no sweep",
         std::make_shared<ArcFill>(50.0, 250.0, Coordinate{200, 200, 0}, degrees(30), degrees(30 + 1e-9),
                                   clockwise)},
        {"arc fill without radii",
         std::make_shared<ArcFill>(0.0, 0.0, Coordinate{200, 200, 0}, degrees(0), degrees(180), clockwise)},
        {"point of no duration",
         std::make_shared<Point>(Coordinate{100, 300, 0}, Zovudidova::milliseconds(0.0))},
    };
}

} // namespace Dotfield::testing
