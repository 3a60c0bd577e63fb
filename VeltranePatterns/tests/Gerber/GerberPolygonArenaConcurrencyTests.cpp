// The polygons of one arena's chunks let go of on two threads at once: the
// chunks are freed once, when the last of their polygons goes.

#include <latch>
#include <memory>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "VeltranePatterns/Source/Import/Gerber/GerberPolygonArena.hpp"

using namespace VeltranePatterns;

TEST(GerberPolygonArenaConcurrency, PolygonsOfOneChunkFreedOnTwoThreads) {
    std::vector<std::shared_ptr<const Polygon>> even, odd;
    {
        GerberPolygonArena arena;
        for (int k = 0; k < 4000; ++k) {
            (k % 2 == 0 ? even : odd)
                .push_back(arena.make({{double(k), 0, 0}, {k + 1.0, 0, 0}, {double(k), 1, 0}}));
        }
    }
    std::latch start(2);
    const auto letGo = [&start](std::vector<std::shared_ptr<const Polygon>>& polygons) {
        start.arrive_and_wait();
        double sum = 0.0;
        while (!polygons.empty()) {
            sum += polygons.back()->points().front().x;
            polygons.pop_back();
        }
        return sum;
    };
    double evenSum = 0.0, oddSum = 0.0;
    std::thread other([&] { evenSum = letGo(even); });
    oddSum = letGo(odd);
    other.join();
    EXPECT_EQ(evenSum, 1999.0 * 2000.0);
    EXPECT_EQ(oddSum, 2000.0 * 2000.0);
}
