// Flashes of a macro aperture whose outlines are cut into convex parts once
// per macro and moved to each flash: over seeded random outlines (stars and
// combs, convex or not) flashed at random places, every flash gives strictly
// convex pieces that read back as themselves where they stand, which cover
// the same area as cutting the outline at the flash's own place does.

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "VeltranePatterns/Source/Import/Gerber/GerberPatternBuilder.hpp"
#include "VeltranePatterns/Source/ToolPaths/ConvexPolygons.hpp"
#include "VeltranePatterns/Source/ToolPaths/PolygonOutline.hpp"

using namespace VeltranePatterns;

namespace {

// A star of the given points about the origin with radii drawn at random, or
// a comb of teeth of random depths: many of each are not convex.
std::vector<Coordinate> randomOutline(std::mt19937& random) {
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<Coordinate> outline;
    const int corners = 3 + static_cast<int>(unit(random) * 14);
    const double size = std::pow(10.0, unit(random) * 4 - 2); // 0.01 to 100
    if (unit(random) < 0.5) {
        for (int k = 0; k < corners; ++k) {
            const double angle = 2.0 * 3.141592653589793 * k / corners;
            const double radius = size * (0.3 + unit(random));
            outline.push_back({radius * std::cos(angle), radius * std::sin(angle), 0.0});
        }
    } else {
        outline.push_back({0.0, 0.0, 0.0});
        outline.push_back({size * corners, 0.0, 0.0});
        for (int k = corners; k > 0; --k) {
            outline.push_back({size * k, size * (1.0 + unit(random)), 0.0});
            outline.push_back({size * (k - 0.5), size * unit(random) * 0.9, 0.0});
        }
    }
    return outline;
}

// The pieces' area, measured about the flash's place: about the origin, the
// products of the far coordinates would lose the area of a small pad.
double totalArea(const std::vector<PatternItemPtr>& items, std::size_t from, std::size_t to,
                 const Coordinate& about) {
    double area = 0.0;
    for (std::size_t i = from; i < to; ++i) {
        std::vector<Coordinate> moved;
        for (const Coordinate& p : patternItemAs<Polygon>(items[i])->points()) {
            moved.push_back({p.x - about.x, p.y - about.y, 0.0});
        }
        area += std::fabs(signedArea(moved));
    }
    return area;
}

TEST(GerberMacroFlashes, PiecesStandWhereverTheMacroIsFlashed) {
    std::mt19937 random(20261213u);
    std::uniform_real_distribution<double> place(-1000.0, 1000.0);
    for (int macro = 0; macro < 60; ++macro) {
        GerberApertureTemplate::MacroShapes shapes;
        shapes.name = "RANDOM";
        shapes.outlines = {randomOutline(random), randomOutline(random)};
        const GerberApertureTemplate aperture = GerberApertureTemplate::macro(shapes);
        GerberItemBlocks blocks;
        GerberMacroOutlineParts parts;
        std::vector<PatternItemPtr> items;
        for (int flash = 0; flash < 8; ++flash) {
            const Coordinate location{place(random), place(random), 0.0};
            const std::size_t first = items.size();
            appendPatternItemsFromGerberCommand(blocks, GerberDrawingCommand::flash(location, aperture),
                                                items, nullptr, &parts);
            double expectedArea = 0.0;
            for (const std::vector<Coordinate>& outline : shapes.outlines) {
                std::vector<Coordinate> placed;
                for (const Coordinate& p : outline) {
                    placed.push_back({location.x + p.x, location.y - p.y, location.z});
                }
                const FilledRegion direct = convexPolygonsForOutline(placed);
                expectedArea += totalArea(direct.polygons, 0, direct.polygons.size(), location);
            }
            for (std::size_t i = first; i < items.size(); ++i) {
                const auto polygon = patternItemAs<Polygon>(items[i]);
                ASSERT_NE(polygon, nullptr);
                const RegionPieces again = stableConvexParts(polygon->points());
                ASSERT_EQ(again.pieces.size(), 1u)
                    << "macro " << macro << " flash " << flash << " piece " << i;
                EXPECT_EQ(again.pieces.front(), polygon->points());
            }
            EXPECT_NEAR(totalArea(items, first, items.size(), location), expectedArea,
                        1e-9 * expectedArea + 1e-12)
                << "macro " << macro << " flash " << flash;
        }
    }
}

} // namespace
