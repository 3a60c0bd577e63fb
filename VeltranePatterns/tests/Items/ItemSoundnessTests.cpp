// No item is made unsound, whoever makes it: each kind's constructor refuses
// values that are not finite numbers and angles too large for their circle,
// naming the value and the rule; reversal and scaling, which make new items,
// are refused alike.

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "VeltranePatterns/Source/Items/PatternItems.hpp"

using namespace VeltranePatterns;
using Zovudidova::degrees;
using Zovudidova::milliseconds;
using Zovudidova::radians;

namespace {

// Used as a non-finite x, y, z, width or radius; with notANumber it covers both kinds of value the
// finiteNumber rule refuses.
constexpr double infinite = std::numeric_limits<double>::infinity();
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
// Every arc and arc-fill case turns clockwise, because direction is not what any case breaks.
constexpr auto cw = RotationalDirection::clockwise;

// One refusal to check. make builds the item and discards it. The other three fields are what the
// thrown UnsoundPatternItem must report. make is a std::function so that cases calling different
// constructors can share one vector.
struct UnsoundCase {
    const char* name;
    std::function<void()> make;
    PatternItemKind kind;
    ItemValue value;
    ItemRule rule;
};

} // namespace

TEST(ItemSoundness, EachKindRefusesWhatItCannotBeAndSaysWhy) {
    // Each case breaks a single value. A line's bad start is reported as its location, and a
    // fill's width and depth are the first and third of its dimensions. When both arc angles are
    // too large, the start angle is expected to be named. For an arc fill with a huge radius and
    // ordinary angles, the end angle is named, whichever radius is huge.
    const std::vector<UnsoundCase> cases{
        {"line start",
         [] {
             (void)Line({notANumber, 0, 0}, {1, 1, 0});
         },
         PatternItemKind::line, ItemValue::location, ItemRule::finiteNumber},
        {"line end",
         [] {
             (void)Line({0, 0, 0}, {1, 1, infinite});
         },
         PatternItemKind::line, ItemValue::endingPoint, ItemRule::finiteNumber},
        {"point",
         [] {
             (void)Point({0, -infinite, 0}, milliseconds(1));
         },
         PatternItemKind::point, ItemValue::location, ItemRule::finiteNumber},
        {"fill width",
         [] {
             (void)Fill({0, 0, 0}, {infinite, 1, 0}, Fill::FillType::horizontal);
         },
         PatternItemKind::fill, ItemValue::width, ItemRule::finiteNumber},
        {"fill depth",
         [] {
             (void)Fill({0, 0, 0}, {1, 1, notANumber}, Fill::FillType::vertical);
         },
         PatternItemKind::fill, ItemValue::depth, ItemRule::finiteNumber},
        {"polygon vertex",
         [] {
             (void)Polygon({{0, 0, 0}, {notANumber, 0, 0}, {0, 1, 0}});
         },
         PatternItemKind::polygon, ItemValue::vertex, ItemRule::finiteNumber},
        {"arc centre",
         [] {
             (void)Arc({0, notANumber, 0}, degrees(0), degrees(90), 1, cw);
         },
         PatternItemKind::arc, ItemValue::center, ItemRule::finiteNumber},
        {"arc radius",
         [] {
             (void)Arc({0, 0, 0}, degrees(0), degrees(90), infinite, cw);
         },
         PatternItemKind::arc, ItemValue::radius, ItemRule::finiteNumber},
        {"arc angle not a number",
         [] {
             (void)Arc({0, 0, 0}, degrees(0), degrees(notANumber), 1, cw);
         },
         PatternItemKind::arc, ItemValue::endAngle, ItemRule::finiteNumber},
        // One unit in the last place of 1e16 degrees is 2 degrees: 0.35 mm on a circle of 10 µm.
        {"arc at 1e16 degrees",
         [] {
             (void)Arc({0, 0, 0}, degrees(1e16), degrees(90), 10, cw);
         },
         PatternItemKind::arc, ItemValue::startAngle, ItemRule::pointWithinMotorStep},
        {"arc at 1e15 degrees, 100 mm",
         [] {
             (void)Arc({0, 0, 0}, degrees(1e15), degrees(1e15 + 90), 1e5, cw);
         },
         PatternItemKind::arc, ItemValue::startAngle, ItemRule::pointWithinMotorStep},
        {"arc from 1e308 to -1e308 degrees",
         [] {
             (void)Arc({0, 0, 0}, degrees(1e308), degrees(-1e308), 1, cw);
         },
         PatternItemKind::arc, ItemValue::startAngle, ItemRule::pointWithinMotorStep},
        {"arc fill of radius 5e307",
         [] {
             (void)ArcFill(0, 5e307, {0, 0, 0}, degrees(0), degrees(360), cw);
         },
         PatternItemKind::arcFill, ItemValue::endAngle, ItemRule::pointWithinMotorStep},
        {"arc fill measured by its larger radius",
         [] {
             (void)ArcFill(5e307, 1, {0, 0, 0}, degrees(0), degrees(360), cw);
         },
         PatternItemKind::arcFill, ItemValue::endAngle, ItemRule::pointWithinMotorStep},
        {"arc fill inside radius",
         [] {
             (void)ArcFill(notANumber, 1, {0, 0, 0}, degrees(0), degrees(360), cw);
         },
         PatternItemKind::arcFill, ItemValue::insideRadius, ItemRule::finiteNumber},
    };
    // A case that builds without throwing is recorded and the loop goes on. An exception of any
    // other type leaves the loop and ends the test.
    for (const UnsoundCase& c : cases) {
        try {
            c.make();
            // ADD_FAILURE rather than FAIL, since FAIL would return from the test and skip the
            // remaining cases.
            ADD_FAILURE() << c.name << ": made";
        } catch (const UnsoundPatternItem& unsound) {
            // Each field is checked on its own, tagged with the case name, so a wrong kind, value
            // or rule points at its case.
            EXPECT_EQ(unsound.kind(), c.kind) << c.name;
            EXPECT_EQ(unsound.value(), c.value) << c.name;
            EXPECT_EQ(unsound.rule(), c.rule) << c.name;
        }
    }
}

TEST(ItemSoundness, TheDescriptionNamesTheKindTheValueAndTheRule) {
    try {
        (void)Arc({0, 0, 0}, degrees(1e16), degrees(90), 10, cw);
        // Reached only if the arc is made; FAIL then ends the test before the catch.
        FAIL() << "made";
    } catch (const UnsoundPatternItem& unsound) {
        // The text is built from the kind ("an arc's"), the value ("start angle") and the rule's
        // wording.
        EXPECT_EQ(unsoundItemDescription(unsound),
                  "an arc's start angle is too large to place a point on its circle within a motor step");
        // what() returns a const char*, so EXPECT_STREQ compares its characters with the
        // description rather than comparing pointers.
        EXPECT_STREQ(unsound.what(), unsoundItemDescription(unsound).c_str());
    }
}

// Sound items at the edge of the rules are made: the largest angle a circle
// takes, an angle in radians, a radius of either sign, the tiniest sweep.
TEST(ItemSoundness, ItemsAtTheEdgeOfTheRulesAreMade) {
    // At 1e15 degrees a radius of 1 is made, while the same angles with a radius of 1e5 are
    // refused above. The limit therefore depends on the radius as well as the angle.
    EXPECT_NO_THROW(Arc({0, 0, 0}, degrees(1e15), degrees(1e15 + 90), 1, cw));
    // Angles in radians pass the same check, and a negative radius is accepted.
    EXPECT_NO_THROW(Arc({0, 0, 0}, radians(1e10), radians(-1e10), -100, cw));
    // A centre near the largest double is still finite, and a sweep this small but above zero is
    // accepted.
    EXPECT_NO_THROW(Arc({1e308, -1e308, 0}, degrees(0), degrees(4.94e-323), 1e3, cw));
    // Angles beyond a whole turn are accepted, and so is a negative inside radius.
    EXPECT_NO_THROW(ArcFill(-2, 2, {0, 0, 0}, degrees(-720), degrees(720), cw));
    // Corner and dimensions of ±1e308 are finite, so the fill is made.
    EXPECT_NO_THROW(Fill({-1e308, 0, 0}, {1e308, -1e308, 0}, Fill::FillType::horizontal));
}

// Scaling makes new items: one it would take past the rules is refused, not
// made unsound; reversal keeps the values and so never is.
TEST(ItemSoundness, ScalingPastTheRulesIsRefused) {
    // At 1e13 degrees a radius of 10 is sound, so construction here must not throw.
    const Arc arc({0, 0, 0}, degrees(1e13), degrees(1e13 + 90), 10, cw);
    // Reversal keeps every value of a sound arc, so it cannot be refused.
    EXPECT_NO_THROW((void)arc.reversed());
    // Scaling by 1e6 is expected to be refused at this angle, where the unscaled radius of 10 was
    // accepted.
    EXPECT_THROW((void)arc.scaledBy(1e6), UnsoundPatternItem);
    // 1e300 times 1e10 is 1e310, past the largest double, so the scaled start would be infinite.
    EXPECT_THROW((void)Line({1e300, 0, 0}, {0, 0, 0}).scaledBy(1e10), UnsoundPatternItem);
    // A negative factor overflows the same way: 1e300 times -1e10 gives -infinity.
    EXPECT_THROW((void)Fill({0, 0, 0}, {1e300, 1, 0}, Fill::FillType::vertical).scaledBy(-1e10),
                 UnsoundPatternItem);
}
