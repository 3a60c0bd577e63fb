// Droplets printed by the printing engine on the simulated DropwrightIIb,
// beside their floor: the moves at the speeds the robot commands (each
// droplet's lift, crossing and descent, as trapezoids of velocity) plus the
// dispense times. What lies between the two is the protocol: the commands,
// the waits for each move's end and the dispenser's switching.
//
// The instrument is the end-to-end tests' (ModelPrinting), connected as for
// a print; the engine prints the droplets from where the robot stands, in the
// air above the deck. Two clocks: the world in the machine's real time (what
// the operator waits for, the host's own work included), and a stepped world
// whose time passes only with the bytes on the lines and the waits the print
// asks for (the protocol's share alone, and quick enough for a thousand
// droplets). Both report the print's time, the floor and their ratio in
// seconds of their world.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

#include "Dotfield/Printing/Engine/PrintPattern.hpp"
#include "Dotfield/tests/EndToEnd/ModelPrintingFixture.hpp"
#include "VeltranePatterns/Source/Items/PatternItems.hpp"
#include "VeltranePatterns/Source/Pattern/Pattern.hpp"
#include "simulators/instrument/World/AxisProfile.hpp"

namespace {

using namespace Dotfield;
using Dotfield::testing::ModelPrinting;
using VeltranePatterns::Coordinate;

constexpr double dropletSpacing = 100.0; // µm, along X and Y
constexpr int dropletsPerRow = 10;
constexpr double dropletSeconds = 0.02;

// A row back and forth (so that every step is one spacing long and keeps the
// pattern-printing speeds), then the next row.
std::vector<Coordinate> dropletPlaces(std::size_t count) {
    std::vector<Coordinate> places;
    for (std::size_t i = 0; i < count; ++i) {
        const auto row = static_cast<int>(i) / dropletsPerRow;
        const auto along = static_cast<int>(i) % dropletsPerRow;
        const int column = row % 2 == 0 ? along : dropletsPerRow - 1 - along;
        places.push_back({column * dropletSpacing, row * dropletSpacing, 0.0});
    }
    return places;
}

VeltranePatterns::Pattern dropletPattern(const std::vector<Coordinate>& places) {
    std::vector<VeltranePatterns::PatternItemPtr> items;
    for (const Coordinate& place : places) {
        items.push_back(std::make_shared<VeltranePatterns::Point>(
            place, Zovudidova::milliseconds(dropletSeconds * 1000.0)));
    }
    std::vector<VeltranePatterns::SolutionLayer> layers;
    layers.emplace_back(std::move(items), "A");
    return VeltranePatterns::Pattern(Zovudidova::DistanceUnit::microns, 1.0, 1.0, 100.0, std::nullopt,
                                     std::nullopt, std::nullopt, std::nullopt, false, false, false,
                                     std::move(layers), {}, {});
}

double moveSeconds(double from, double to, double velocity, double acceleration) {
    return Simulators::AxisProfile(from, to, velocity, acceleration).duration();
}

// Each droplet after the first: up by the pickup distance, across in X and Y
// together, down again; then every droplet's dispense.
double floorSeconds(const std::vector<Coordinate>& places, const Robot& robot) {
    const AxisValues v = robot.patternPrintingVelocities();
    const AxisValues a = robot.patternPrintingAccelerations();
    const double lift = moveSeconds(0.0, robot.patternPickupDistance(), v.z, a.z);
    double seconds = 0.0;
    for (std::size_t i = 1; i < places.size(); ++i) {
        const Coordinate& from = places[i - 1];
        const Coordinate& to = places[i];
        seconds +=
            2.0 * lift + std::max(moveSeconds(from.x, to.x, v.x, a.x), moveSeconds(from.y, to.y, v.y, a.y));
    }
    return seconds + static_cast<double>(places.size()) * dropletSeconds;
}

// The world's seconds the print of the droplets took, from where the robot stands.
double printSeconds(ModelPrinting& printing, const VeltranePatterns::Pattern& pattern) {
    const auto& world = printing.instrument().world();
    Robot& robot = printing.robot();
    const std::chrono::nanoseconds start = world->now();
    const std::size_t drivesBefore = world->dispenserDrives().size();
    printing.onRobotQueue([&] {
        printPattern({.pattern = pattern,
                      .patternStartingPoint = robot.currentCoordinate(),
                      .robot = robot,
                      .featureWidth = ModelPrinting::featureWidth,
                      .shouldCancelOperation = [](int, int, double) { return false; }},
                     printing.printingElectronics());
    });
    const double seconds = std::chrono::duration<double>(world->now() - start).count();
    if (world->dispenserDrives().size() - drivesBefore !=
        pattern.solutionLayers().front().patternItems().size()) {
        throw std::runtime_error("The print did not dispense every droplet once");
    }
    return seconds;
}

// worldRate 1: real time; 0: the stepped world.
void printDroplets(benchmark::State& state, double worldRate) {
    const std::vector<Coordinate> places = dropletPlaces(static_cast<std::size_t>(state.range(0)));
    const VeltranePatterns::Pattern pattern = dropletPattern(places);
    double printed = 0.0;
    double floor = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        auto printing =
            std::make_unique<ModelPrinting>(Dotfield::testing::PrintSetup{"IIb", worldRate, false});
        printing->connect();
        floor = floorSeconds(places, printing->robot());
        state.ResumeTiming();
        printed = printSeconds(*printing, pattern);
        state.PauseTiming();
        printing.reset();
        state.ResumeTiming();
    }
    state.counters["print s"] = printed;
    state.counters["floor s"] = floor;
    state.counters["ratio"] = printed / floor;
    state.counters["beyond floor ms per droplet"] =
        (printed - floor) * 1000.0 / static_cast<double>(places.size());
}

void BM_DropletsOnSimulatedIIbInRealTime(benchmark::State& state) {
    printDroplets(state, 1.0);
}
BENCHMARK(BM_DropletsOnSimulatedIIbInRealTime)
    ->Arg(100)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

void BM_DropletsOnSimulatedIIbInSteppedTime(benchmark::State& state) {
    printDroplets(state, 0.0);
}
BENCHMARK(BM_DropletsOnSimulatedIIbInSteppedTime)
    ->Arg(1000)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

} // namespace
