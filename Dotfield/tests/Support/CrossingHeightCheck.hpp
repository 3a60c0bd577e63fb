#pragma once
// Catches a crossing between two points made at any height but the one it
// should keep, wherever the tip went, however fast the moves ran: between the
// points stands a block whose top is just under the height, clear of both
// points, over a floor far below them, and Z is obstructed just above the
// height. The world follows the tip along its whole path, so a crossing made
// lower presses into the block (its deepest press) and one made higher runs
// Z into the obstruction (a fault).

#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "simulators/instrument/World/InstrumentWorld.hpp"

namespace Dotfield::Testing {

class CrossingHeightCheck {
  public:
    // Replaces the world's surface. The points must lie further apart in X
    // and in Y than twice the clearance, and below the height.
    CrossingHeightCheck(Simulators::InstrumentWorld& world, Simulators::WorldPoint from, Simulators::WorldPoint to,
                        double height, double tolerance)
        : world_(world) {
        constexpr double clearance = 2000.0;
        constexpr double spacing = 1000.0;
        const double left = std::min(from.x, to.x) + clearance;
        const double right = std::max(from.x, to.x) - clearance;
        const double bottom = std::min(from.y, to.y) + clearance;
        const double top = std::max(from.y, to.y) - clearance;
        EXPECT_LT(left, right);
        EXPECT_LT(bottom, top);
        EXPECT_LT(std::max(from.z, to.z), height - tolerance);
        Simulators::SimulatedSurface surface =
            Simulators::SimulatedSurface::plane(world.travelFrom().z - 2.0 * world.travel().z);
        surface.bumps.originU = left;
        surface.bumps.originV = bottom;
        surface.bumps.spacing = spacing;
        const auto columns = static_cast<std::size_t>(std::floor((right - left) / spacing)) + 1;
        const auto rows = static_cast<std::size_t>(std::floor((top - bottom) / spacing)) + 1;
        // Heights are added to the floor's.
        surface.bumps.heights.assign(rows, std::vector<double>(columns, height - tolerance - surface.height));
        world.setSurface(surface);
        world.placeObstruction(Simulators::WorldAxis::z, height + tolerance, world.travelFrom().z + world.travel().z);
    }

    // Every crossing so far kept to the height.
    ::testing::AssertionResult keptToHeight() const {
        if (const double press = world_.deepestPress(); press > 0.0) {
            return ::testing::AssertionFailure() << "crossed " << press << " µm below the block's top";
        }
        if (world_.axis(Simulators::WorldAxis::z).faulted) {
            return ::testing::AssertionFailure() << "Z rose into the obstruction above the height";
        }
        return ::testing::AssertionSuccess();
    }

  private:
    Simulators::InstrumentWorld& world_;
};

} // namespace Dotfield::Testing
