// The end-point index answers every lookup as a table of every position at
// every point would, whatever order its points are read in.

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <optional>
#include <random>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "VeltranePatterns/Source/Optimiser/EndpointIndex.hpp"

using namespace VeltranePatterns;

namespace {

struct Position {
    Coordinate start;
    std::optional<Coordinate> end;
};

// x and y as the index compares them: -0.0 and 0.0 alike, z not at all.
std::pair<double, double> keyOf(const Coordinate& point) {
    return {point.x + 0.0, point.y + 0.0};
}

} // namespace

TEST(EndpointIndex, EveryLookupFindsTheSmallestPositionLeftAtThePoint) {
    // Crowded grids, where most points are shared by many positions, then
    // sparse ones of many positions, where most points are a position's own
    // and the short hashes the index sorts by, and their top bits the more,
    // are bound to meet by chance: once where points meet only by chance,
    // once where about half the positions start where an earlier one lies.
    // Each read in the positions' order and in a shuffled order among items
    // that are no position.
    std::mt19937 random(20261215);
    struct Case {
        int side;
        std::size_t count;
        bool sharing;
    };
    for (const Case& c : {Case{1, 300, false}, Case{4, 2000, false}, Case{30, 5000, false},
                          Case{100'000, 200'000, false}, Case{100'000, 200'000, true}}) {
        for (const bool shuffled : {false, true}) {
            SCOPED_TRACE(testing::Message()
                         << "side " << c.side << ", sharing " << c.sharing << ", shuffled " << shuffled);
            std::uniform_int_distribution<int> corner(-c.side, c.side);
            const auto at = [&] {
                const auto value = [&] {
                    const int v = corner(random);
                    return v == 0 && random() % 2 == 0 ? -0.0 : static_cast<double>(v);
                };
                return Coordinate{value(), value(), static_cast<double>(random() % 2)};
            };
            std::vector<Position> positions(c.count);
            for (std::size_t k = 0; k < positions.size(); ++k) {
                Position& p = positions[k];
                p.start = at();
                if (c.sharing && k > 0 && random() % 2 == 0) {
                    const Position& earlier = positions[random() % k];
                    p.start = earlier.end && random() % 2 == 0 ? *earlier.end : earlier.start;
                }
                switch (random() % 4) {
                case 0:
                    break;
                case 1:
                    p.end = p.start;
                    break;
                default:
                    p.end = at();
                }
            }
            // Every position at every point, sorted by point and position.
            std::vector<std::pair<std::pair<double, double>, std::size_t>> table;
            for (std::size_t p = 0; p < positions.size(); ++p) {
                table.emplace_back(keyOf(positions[p].start), p);
                if (positions[p].end && keyOf(*positions[p].end) != keyOf(positions[p].start)) {
                    table.emplace_back(keyOf(*positions[p].end), p);
                }
            }
            std::sort(table.begin(), table.end());
            const auto positionsAt = [&table](const Coordinate& point) {
                return std::equal_range(table.begin(), table.end(),
                                        std::make_pair(keyOf(point), std::size_t{0}),
                                        [](const auto& a, const auto& b) { return a.first < b.first; });
            };
            const auto startOf = [&positions](std::size_t p) { return positions[p].start; };
            const auto endOf = [&positions](std::size_t p) { return positions[p].end; };
            std::optional<EndpointIndex::Reading> reading;
            if (shuffled) {
                // Items 0 to 2 * count - 1, every other one no position.
                std::vector<std::uint32_t> positionOf(2 * positions.size(), EndpointIndex::noPosition);
                std::vector<std::uint32_t> places(positions.size());
                std::iota(places.begin(), places.end(), 0U);
                std::shuffle(places.begin(), places.end(), random);
                std::vector<std::size_t> positionAt(positionOf.size(), 0);
                for (std::size_t p = 0; p < positions.size(); ++p) {
                    positionOf[2 * places[p] + 1] = static_cast<std::uint32_t>(p);
                    positionAt[2 * places[p] + 1] = p;
                }
                reading = EndpointIndex::Reading{
                    std::move(positionOf),
                    [startOf, positionAt](std::size_t k) { return startOf(positionAt[k]); },
                    [endOf, positionAt](std::size_t k) { return endOf(positionAt[k]); }};
            }
            EndpointIndex index(positions.size(), startOf, endOf, std::move(reading));

            // Whether a lookup at one of the position's points can find another.
            const auto shared = [&](std::size_t p) {
                const auto sharedAt = [&](const Coordinate& point) {
                    const auto [first, last] = positionsAt(point);
                    return last - first > 1 && std::any_of(first, last, [&](const auto& there) {
                               return positions[there.second].end;
                           });
                };
                return sharedAt(positions[p].start) || (positions[p].end && sharedAt(*positions[p].end));
            };
            for (std::size_t p = 0; p < positions.size(); ++p) {
                ASSERT_EQ(index.hasEnd(p), positions[p].end.has_value()) << "position " << p;
                ASSERT_EQ(index.isEntered(p), shared(p)) << "position " << p;
            }
            std::vector<std::size_t> order(positions.size());
            std::iota(order.begin(), order.end(), std::size_t{0});
            std::shuffle(order.begin(), order.end(), random);
            std::vector<bool> removed(positions.size(), false);
            for (const std::size_t p : order) {
                index.removeEndpoints(p);
                removed[p] = true;
                if (!positions[p].end) {
                    continue;
                }
                for (const Coordinate& point : {positions[p].start, *positions[p].end}) {
                    const auto [first, last] = positionsAt(point);
                    const auto left =
                        std::find_if(first, last, [&](const auto& there) { return !removed[there.second]; });
                    const std::optional<std::size_t> expected =
                        left == last ? std::nullopt : std::optional<std::size_t>(left->second);
                    ASSERT_EQ(index.firstItemIndex(point), expected) << "after position " << p;
                }
            }
        }
    }
}
