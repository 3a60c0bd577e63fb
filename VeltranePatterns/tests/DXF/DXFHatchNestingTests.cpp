// How hatch loops nest, told by one sweep: random trees of loops (rectangles,
// diamonds and many-sided loops, either way round, from any corner, in any
// order), each loop inside its parent's cell and apart from its siblings,
// get the parents and levels they were built with.

#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "VeltranePatterns/Source/Import/DXF/DXFHatchStyles.hpp"

using namespace VeltranePatterns;

namespace DXFHatchNesting {

struct Tree {
    std::vector<std::vector<Coordinate>> rings;
    std::vector<std::optional<std::size_t>> parents;
    std::vector<std::size_t> levels;
};

class TreeBuilder {
  public:
    explicit TreeBuilder(unsigned seed) : random_(seed) {}

    Tree build() {
        Tree tree;
        const int roots = pick(1, 3);
        for (int k = 0; k < roots; ++k) {
            grow(tree, 100.0 * k, 0.0, 100.0 * k + 90.0, 90.0, std::nullopt, 0);
        }
        return tree;
    }

  private:
    // A loop in the cell, then its children in a grid of cells inside it.
    void grow(Tree& tree, double x0, double y0, double x1, double y1, std::optional<std::size_t> parent,
              std::size_t level) {
        const std::size_t index = tree.rings.size();
        tree.rings.push_back(loopIn(x0, y0, x1, y1));
        tree.parents.push_back(parent);
        tree.levels.push_back(level);
        if (level >= 4 || unit() < 0.25) {
            return;
        }
        // The inside of every loop holds the middle half of its cell.
        const double w = x1 - x0, h = y1 - y0;
        const double ix0 = x0 + 0.3 * w, iy0 = y0 + 0.3 * h, iw = 0.4 * w, ih = 0.4 * h;
        const int columns = pick(1, 3), rows = pick(1, 2);
        for (int c = 0; c < columns; ++c) {
            for (int r = 0; r < rows; ++r) {
                const double cx0 = ix0 + iw * c / columns, cy0 = iy0 + ih * r / rows;
                const double cw = iw / columns, ch = ih / rows;
                grow(tree, cx0 + 0.05 * cw, cy0 + 0.05 * ch, cx0 + 0.95 * cw, cy0 + 0.95 * ch, index, level + 1);
            }
        }
    }

    // A rectangle filling the cell, a diamond touching its sides' middles,
    // or a many-sided loop round its middle; it holds the cell's middle half.
    std::vector<Coordinate> loopIn(double x0, double y0, double x1, double y1) {
        const double mx = 0.5 * (x0 + x1), my = 0.5 * (y0 + y1), rx = 0.5 * (x1 - x0), ry = 0.5 * (y1 - y0);
        std::vector<Coordinate> ring;
        switch (pick(0, 2)) {
        case 0: ring = {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}}; break;
        case 1: ring = {{mx, y0, 0}, {x1, my, 0}, {mx, y1, 0}, {x0, my, 0}}; break;
        default: {
            const int sides = pick(5, 40);
            const double turn = unit();
            for (int k = 0; k < sides; ++k) {
                const double a = 2 * 3.141592653589793 * (k + turn) / sides;
                ring.push_back({mx + rx * std::cos(a), my + ry * std::sin(a), 0});
            }
        }
        }
        std::rotate(ring.begin(), ring.begin() + pick(0, static_cast<int>(ring.size()) - 1), ring.end());
        if (unit() < 0.5) {
            std::reverse(ring.begin(), ring.end());
        }
        return ring;
    }

    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
    double unit() { return std::uniform_real_distribution<double>(0.0, 1.0)(random_); }

    std::mt19937 random_;
};

} // namespace DXFHatchNesting

TEST(DXFHatchNesting, RandomTreesOfLoopsGetTheParentsTheyWereBuiltWith) {
    using namespace DXFHatchNesting;
    TreeBuilder builder(8706);
    std::mt19937 shuffle(8706);
    for (int t = 0; t < 200; ++t) {
        SCOPED_TRACE(t);
        const Tree built = builder.build();
        // The rings in another order, the parents renumbered to it.
        std::vector<std::size_t> order(built.rings.size());
        std::iota(order.begin(), order.end(), std::size_t{0});
        std::shuffle(order.begin(), order.end(), shuffle);
        std::vector<std::size_t> placeOf(order.size());
        Tree tree;
        for (std::size_t k = 0; k < order.size(); ++k) {
            placeOf[order[k]] = k;
        }
        for (const std::size_t ring : order) {
            tree.rings.push_back(built.rings[ring]);
            tree.levels.push_back(built.levels[ring]);
            tree.parents.push_back(built.parents[ring] ? std::optional(placeOf[*built.parents[ring]]) : std::nullopt);
        }
        const std::optional<HatchNesting> nesting = hatchLoopNesting(tree.rings);
        ASSERT_TRUE(nesting.has_value());
        ASSERT_TRUE(nesting->parents.has_value());
        EXPECT_EQ(*nesting->parents, tree.parents);
        EXPECT_EQ(nesting->levels, tree.levels);
    }
}
