#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "VeltranePatterns/Source/Items/PatternItems.hpp"
#include "VeltranePatterns/tests/Items/ArcSweepCases.hpp"

using namespace VeltranePatterns;
using Zovudidova::degrees;
using Zovudidova::radians;

namespace {
void expectNear(const Coordinate& actual, const Coordinate& expected) {
    EXPECT_TRUE(actual.matchesWithinTolerance(expected, 1e-9))
        << actual.preciseDescription() << " vs " << expected.preciseDescription();
}
} // namespace

TEST(Arc, EndsLengthAndLimitsOfTheWholeCircle) {
    for (const RotationalDirection direction :
         {RotationalDirection::clockwise, RotationalDirection::counterClockwise}) {
        const Arc arc({100, 100, 5}, degrees(0), degrees(90), 10, direction);
        expectNear(arc.startingCoordinate(), {110, 100, 5});
        expectNear(*arc.endingCoordinate(), {100, 110, 5});
        EXPECT_EQ(arc.limits(), (Limits{90, 110, 90, 110, 5, 5}));
    }
    // The length runs along the sweep, in the arc's direction.
    EXPECT_DOUBLE_EQ(Arc({0, 0, 0}, degrees(0), degrees(90), 10, RotationalDirection::clockwise)
                         .itemLengthForFeatureWidth(7, 3),
                     10 * std::numbers::pi / 2);
    EXPECT_DOUBLE_EQ(
        Arc({0, 0, 0}, radians(0), radians(std::numbers::pi / 2), 10, RotationalDirection::counterClockwise)
            .itemLengthForFeatureWidth(1, 1),
        10 * 3 * std::numbers::pi / 2);
}

// One rule for how far an arc turns: modulo a turn in its direction
// (clockwise towards larger angles), equal angles or whole turns apart one
// whole turn.
TEST(ArcSweep, RunsInTheDirectionModuloATurnAndMakesEqualAnglesAWholeTurn) {
    for (const ArcSweepTables::ArcSweepCase& c : ArcSweepTables::arcSweepCases()) {
        SCOPED_TRACE(c.name());
        EXPECT_NEAR(arcSweepRadians(c.start, c.end, c.direction), c.sweep, 1e-12);
        EXPECT_NEAR(signedArcSweepRadians(c.start, c.end, c.direction), c.signedSweep(), 1e-12);
        EXPECT_NEAR(Arc({0, 0, 0}, c.start, c.end, 3, c.direction).itemLengthForFeatureWidth(1, 1),
                    3 * c.sweep, 1e-11);
        EXPECT_NEAR(ArcFill(1, -3, {0, 0, 0}, c.start, c.end, c.direction).itemLengthForFeatureWidth(1, 1),
                    3 * c.sweep, 1e-11);
    }
    constexpr auto cw = RotationalDirection::clockwise;
    constexpr auto ccw = RotationalDirection::counterClockwise;
    EXPECT_TRUE(std::isnan(arcSweepRadians(degrees(0), degrees(INFINITY), cw)));
    EXPECT_TRUE(std::isnan(arcSweepRadians(degrees(NAN), degrees(1), ccw)));
}

// Over random angles, near-equal ones included: the sweep lies in (0, 2 pi],
// the start turned by it lands on the end, and the reversed arc sweeps the same.
TEST(ArcSweep, LandsOnTheEndAndIsKeptByReversal) {
    std::mt19937_64 random(87);
    std::uniform_real_distribution<double> angle(-720.0, 720.0);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int k = 0; k < 20000; ++k) {
        const double start = angle(random);
        const double pick = unit(random);
        const double end = pick < 0.2 ? start
                           : pick < 0.4
                               ? start + std::ldexp(angle(random), -static_cast<int>(unit(random) * 60))
                           : pick < 0.5 ? start + 360.0 * std::round(angle(random) / 360.0)
                                        : angle(random);
        const auto direction =
            k % 2 == 0 ? RotationalDirection::clockwise : RotationalDirection::counterClockwise;
        SCOPED_TRACE(::testing::Message() << start << " to " << end << " direction " << k % 2);
        const Arc arc({0, 0, 0}, degrees(start), degrees(end), 1, direction);
        const double sweep = arcSweepRadians(arc.startAngle(), arc.endAngle(), direction);
        ASSERT_GT(sweep, 0.0);
        ASSERT_LE(sweep, 2 * std::numbers::pi);
        const double landed = start * std::numbers::pi / 180 +
                              signedArcSweepRadians(arc.startAngle(), arc.endAngle(), direction);
        EXPECT_NEAR(std::remainder(landed - end * std::numbers::pi / 180, 2 * std::numbers::pi), 0.0, 1e-12);
        EXPECT_EQ(arc.reversed()->itemLengthForFeatureWidth(1, 1), arc.itemLengthForFeatureWidth(1, 1));
    }
}

// Angles as a pattern file gives them: decimals with a few places, in
// degrees, and in radians to as many digits as a double holds. Pairs a whole
// number of turns apart sweep exactly one turn in both directions, whatever
// the decimals' rounding; pairs a few units of their last decimal place off
// whole turns sweep just that little (or a turn less that little), never a
// whole turn and never nothing.
TEST(ArcSweep, DecimalAnglesAWholeNumberOfTurnsApartSweepOneTurn) {
    const unsigned seed = 9801;
    SCOPED_TRACE(::testing::Message() << "seed " << seed);
    std::mt19937_64 random(seed);
    const auto uniform = [&random](long low, long high) {
        return std::uniform_int_distribution<long>(low, high)(random);
    };
    const auto parsed = [](const std::string& text) { return std::strtod(text.c_str(), nullptr); };
    const double fullTurn = arcSweepRadians(degrees(0), degrees(0), RotationalDirection::clockwise);
    ASSERT_EQ(fullTurn, 2 * std::numbers::pi);
    constexpr long double pi = 3.141592653589793238462643383279502884L;
    for (int trial = 0; trial < 50000; ++trial) {
        const int places = static_cast<int>(uniform(1, 6));
        const long scale = std::lround(std::pow(10.0, places));
        const long turns = uniform(-6, 6);
        // Off whole turns by none, or by a few of the last place either way.
        const long off = trial % 3 == 0 ? uniform(-9, 9) : 0;
        const auto direction =
            trial % 2 == 0 ? RotationalDirection::clockwise : RotationalDirection::counterClockwise;
        const bool inRadians = trial % 5 == 4;
        std::string startText;
        std::string endText;
        long double offAngle = 0.0L;
        bool endInDegrees = false;
        if (inRadians) {
            // Radians to 17 significant digits, the end worked out in wider
            // precision; every other end in degrees.
            const long double start = static_cast<long double>(uniform(-20'000'000, 20'000'000)) / 1e6L;
            offAngle = static_cast<long double>(off) * 1e-6L;
            long double end = start + 2.0L * pi * static_cast<long double>(turns) + offAngle;
            endInDegrees = trial % 10 == 9;
            if (endInDegrees) {
                end *= 180.0L / pi;
            }
            char buffer[64];
            std::snprintf(buffer, sizeof buffer, "%.17Lg", start);
            startText = buffer;
            std::snprintf(buffer, sizeof buffer, "%.17Lg", end);
            endText = buffer;
        } else {
            // Degrees with a few decimal places: integers of the last place, exact.
            const long start = uniform(-3600, 3600) * scale + uniform(0, scale - 1);
            const long end = start + turns * 360 * scale + off;
            const auto text = [scale, places](long value) {
                const long whole = std::labs(value) / scale;
                std::string fraction = std::to_string(std::labs(value) % scale);
                fraction.insert(0, static_cast<std::size_t>(places) - fraction.size(), '0');
                return (value < 0 ? "-" : "") + std::to_string(whole) + "." + fraction;
            };
            startText = text(start);
            endText = text(end);
            offAngle = static_cast<long double>(off) / static_cast<long double>(scale) * pi / 180.0L;
        }
        const Zovudidova::Angle start = inRadians ? radians(parsed(startText)) : degrees(parsed(startText));
        const Zovudidova::Angle end =
            inRadians && !endInDegrees ? radians(parsed(endText)) : degrees(parsed(endText));
        SCOPED_TRACE(::testing::Message()
                     << "trial " << trial << ": " << start.description() << " to " << end.description()
                     << (direction == RotationalDirection::clockwise ? " clockwise" : " counter-clockwise"));
        const double sweep = arcSweepRadians(start, end, direction);
        if (off == 0) {
            ASSERT_EQ(sweep, fullTurn);
            continue;
        }
        // Clockwise runs towards larger angles.
        const double towards =
            static_cast<double>(direction == RotationalDirection::clockwise ? offAngle : -offAngle);
        const double expected = towards > 0.0 ? towards : fullTurn + towards;
        ASSERT_NEAR(sweep, expected, 1e-9);
        ASSERT_LT(sweep, fullTurn);
    }
}

TEST(Arc, ReversalAndScaling) {
    const auto arc = std::make_shared<const Arc>(Coordinate{1, 2, 3}, degrees(0), degrees(90), 10,
                                                 RotationalDirection::clockwise, 4.0, 5.0, true);
    const auto reversed = patternItemAs<Arc>(arc->reversed());
    ASSERT_TRUE(reversed);
    EXPECT_EQ(reversed->startAngle(), degrees(90));
    EXPECT_EQ(reversed->endAngle(), degrees(0));
    EXPECT_EQ(reversed->direction(), RotationalDirection::counterClockwise);
    EXPECT_EQ(reversed->centerPoint(), arc->centerPoint());
    EXPECT_EQ(reversed->velocity(), 4.0);
    EXPECT_TRUE(reversed->surfaceSensing());
    expectNear(reversed->startingCoordinate(), *arc->endingCoordinate());

    const auto scaled = patternItemAs<Arc>(arc->scaledBy(2));
    EXPECT_EQ(scaled->centerPoint(), (Coordinate{2, 4, 6}));
    EXPECT_EQ(scaled->radius(), 20);
    EXPECT_EQ(scaled->startAngle(), degrees(0));
    EXPECT_EQ(scaled->endAngle(), degrees(90));
    EXPECT_EQ(scaled->direction(), RotationalDirection::clockwise);
    EXPECT_EQ(scaled->acceleration(), 5.0);
}

TEST(ArcFill, StartsOutsideEndsInsideAndScalesBothRadii) {
    const auto fill = std::make_shared<const ArcFill>(2, 10, Coordinate{0, 0, 0}, degrees(0), degrees(90),
                                                      RotationalDirection::counterClockwise);
    expectNear(fill->startingCoordinate(), {10, 0, 0});
    expectNear(*fill->endingCoordinate(), {0, 2, 0});
    EXPECT_EQ(fill->limits(), (Limits{-10, 10, -10, 10, 0, 0}));
    // Counter-clockwise from 0 to 90 degrees runs the three quarters round.
    EXPECT_DOUBLE_EQ(fill->itemLengthForFeatureWidth(3, 4), 10 * 3 * std::numbers::pi / 2);

    const auto reversed = patternItemAs<ArcFill>(fill->reversed());
    EXPECT_EQ(reversed->startAngle(), degrees(90));
    EXPECT_EQ(reversed->direction(), RotationalDirection::clockwise);
    EXPECT_EQ(reversed->insideRadius(), 2);
    EXPECT_EQ(reversed->outsideRadius(), 10);

    const auto scaled = patternItemAs<ArcFill>(
        ArcFill(2, 10, {1, 1, 1}, degrees(0), degrees(90), RotationalDirection::clockwise).scaledBy(3));
    EXPECT_EQ(scaled->insideRadius(), 6);
    EXPECT_EQ(scaled->outsideRadius(), 30);
    EXPECT_EQ(scaled->centerPoint(), (Coordinate{3, 3, 3}));

    EXPECT_EQ(
        ArcFill(2.5, 10, {}, degrees(0), degrees(1), RotationalDirection::clockwise).scaledInsideRadius(1),
        3);
    EXPECT_EQ(
        ArcFill(2.25, 10, {}, degrees(0), degrees(1), RotationalDirection::clockwise).scaledInsideRadius(2),
        5);
    EXPECT_EQ(
        ArcFill(-2.5, 10, {}, degrees(0), degrees(1), RotationalDirection::clockwise).scaledInsideRadius(1),
        -3);
}

// A negative radius (as a hand-edited pattern file may give) puts every point
// on the circle of its magnitude, half a turn round: the limits still hold the
// whole of that circle and the length along it is not negative.
TEST(Arc, NegativeOrSwappedRadiiKeepTheCircleInTheLimitsAndALengthAlongIt) {
    const Arc arc({100, 50, 5}, degrees(0), degrees(90), -10, RotationalDirection::clockwise);
    expectNear(arc.startingCoordinate(), {90, 50, 5});
    EXPECT_EQ(arc.limits(), (Limits{90, 110, 40, 60, 5, 5}));
    EXPECT_DOUBLE_EQ(arc.itemLengthForFeatureWidth(1, 1), 10 * std::numbers::pi / 2);

    const ArcFill fill(-2, -10, {100, 50, 5}, degrees(0), degrees(90), RotationalDirection::clockwise);
    expectNear(fill.startingCoordinate(), {90, 50, 5});
    EXPECT_EQ(fill.limits(), (Limits{90, 110, 40, 60, 5, 5}));
    EXPECT_DOUBLE_EQ(fill.itemLengthForFeatureWidth(1, 1), 10 * std::numbers::pi / 2);
    // Radii given the wrong way round still cover the ring between them.
    EXPECT_EQ(ArcFill(10, 2, {100, 50, 5}, degrees(0), degrees(90), RotationalDirection::clockwise).limits(),
              (Limits{90, 110, 40, 60, 5, 5}));
}

// Items keep their members packed: each angle keeps the unit it was given in,
// and a velocity without an acceleration (or the other way round) stays so
// through reversal, scaling and copying.
TEST(ArcFill, AnglesKeepTheirUnitsAndMotionKeepsWhatItHas) {
    using Zovudidova::AngleUnit;
    const ArcFill fill(2, 10, {0, 0, 0}, radians(0.5), degrees(90), RotationalDirection::clockwise, 4.0,
                       std::nullopt);
    const ArcFill copy = fill;
    const std::pair<std::shared_ptr<const ArcFill>, bool> items[] = {
        {patternItemAs<ArcFill>(fill.reversed()), true},
        {patternItemAs<ArcFill>(fill.scaledBy(2)), false},
        {std::make_shared<const ArcFill>(copy), false}};
    for (const auto& [item, reversed] : items) {
        ASSERT_TRUE(item);
        EXPECT_EQ(item->startAngle().unit(), reversed ? AngleUnit::degrees : AngleUnit::radians);
        EXPECT_EQ(item->endAngle().unit(), reversed ? AngleUnit::radians : AngleUnit::degrees);
        EXPECT_EQ(item->startAngle().value(item->startAngle().unit()), reversed ? 90.0 : 0.5);
        EXPECT_EQ(item->velocity(), 4.0);
        EXPECT_FALSE(item->acceleration());
    }
    const Arc arc({0, 0, 0}, degrees(10), radians(1), 5, RotationalDirection::counterClockwise, std::nullopt,
                  3.0);
    const auto reversedArc = patternItemAs<Arc>(arc.reversed());
    EXPECT_EQ(reversedArc->startAngle().unit(), AngleUnit::radians);
    EXPECT_EQ(reversedArc->endAngle().value(AngleUnit::degrees), 10.0);
    EXPECT_FALSE(reversedArc->velocity());
    EXPECT_EQ(reversedArc->acceleration(), 3.0);
}

namespace {

// The sweep worked out independently in long double, whose range holds the
// difference of any two finite doubles: the difference modulo a turn in the
// direction, whole turns within the tolerance of the larger angle's last
// place, then radians.
long double referenceSweep(const Zovudidova::Angle& start, const Zovudidova::Angle& end,
                           RotationalDirection direction) {
    constexpr long double pi = 3.141592653589793238462643383279502884L;
    const bool inDegrees = start.unit() == Zovudidova::AngleUnit::degrees;
    const long double turn = inDegrees ? 360.0L : 2.0L * pi;
    const long double s = start.value(start.unit());
    long double e = end.value(end.unit());
    if (end.unit() != start.unit()) {
        e = inDegrees ? e * 180.0L / pi : e * pi / 180.0L;
    }
    const long double largest = std::max(std::fabs(s), std::fabs(e));
    if (largest > std::numeric_limits<double>::max()) {
        return 2.0L * pi;
    }
    const auto asDouble = static_cast<double>(largest);
    const long double tolerance =
        wholeTurnsToleranceUlps *
        (std::nextafter(asDouble, std::numeric_limits<double>::infinity()) - asDouble);
    long double sweep = std::fmod(direction == RotationalDirection::clockwise ? e - s : s - e, turn);
    if (sweep < 0.0L) {
        sweep += turn;
    }
    if (sweep <= tolerance || sweep >= turn - tolerance) {
        return 2.0L * pi;
    }
    return inDegrees ? sweep * pi / 180.0L : sweep;
}

} // namespace

// For every pair of finite angles the sweep is a number above 0 and at most
// a turn, the one exact arithmetic gives: also where their difference lies
// beyond the largest double or below the least one in radians.
TEST(ArcSweep, ExtremeFinitePairsSweepAsLongDoubleArithmeticDoes) {
    constexpr auto cw = RotationalDirection::clockwise;
    constexpr auto ccw = RotationalDirection::counterClockwise;
    constexpr double largest = std::numeric_limits<double>::max();
    constexpr double least = std::numeric_limits<double>::denorm_min();
    struct Pair {
        Zovudidova::Angle start, end;
        RotationalDirection direction;
    };
    std::vector<Pair> pairs{
        {degrees(1e308), degrees(-1e308), cw},      {degrees(-1.7e308), degrees(1.7e308), ccw},
        {degrees(largest), degrees(-largest), ccw}, {degrees(0), degrees(4.94e-323), cw},
        {degrees(0), degrees(least), cw},           {degrees(least), degrees(0), ccw},
        {degrees(4.94e-323), degrees(0), cw},       {radians(0), radians(least), cw},
        {degrees(1), radians(1e308), cw}, // beyond any double in degrees
        {radians(1e308), degrees(1), ccw},          {degrees(1e16), degrees(90), cw},
        {degrees(1e15), degrees(1e15 + 90), cw},
    };
    const unsigned seed = 104;
    std::mt19937_64 random(seed);
    const auto extreme = [&random] {
        const double exponent = std::uniform_real_distribution<double>(-323.5, 308.2)(random);
        const double sign = (random() & 1) != 0 ? 1.0 : -1.0;
        return (random() % 8 == 0) ? 0.0 : sign * std::pow(10.0, exponent);
    };
    for (int k = 0; k < 20000; ++k) {
        const auto angle = [&random](double value) {
            return (random() & 1) != 0 ? degrees(value) : radians(value);
        };
        pairs.push_back({angle(extreme()), angle(extreme()), (random() & 1) != 0 ? cw : ccw});
    }
    for (const Pair& pair : pairs) {
        const double sweep = arcSweepRadians(pair.start, pair.end, pair.direction);
        const long double expected = referenceSweep(pair.start, pair.end, pair.direction);
        SCOPED_TRACE(::testing::Message() << "seed " << seed << ": " << pair.start.description() << " to "
                                          << pair.end.description()
                                          << (pair.direction == cw ? " clockwise" : " counter-clockwise"));
        ASSERT_TRUE(std::isfinite(sweep));
        ASSERT_GT(sweep, 0.0);
        ASSERT_LE(sweep, fullTurnRadians);
        // The double difference rounds once, by half a unit in the last
        // place of the larger angle; the conversion by a unit of the sweep.
        const double s = std::fabs(pair.start.value(pair.start.unit()));
        const double e = std::fabs(pair.end.value(pair.start.unit()));
        const double larger = std::isfinite(e) ? std::max(s, e) : largest;
        const long double slack = (std::nextafter(larger, std::numeric_limits<double>::infinity()) - larger) *
                                      (pair.start.unit() == Zovudidova::AngleUnit::degrees ? 0.0175L : 1.0L) +
                                  4.0L * std::numeric_limits<double>::epsilon() * expected + least;
        ASSERT_NEAR(static_cast<long double>(sweep), expected, slack);
    }
}
