/*
 * Tests PatternItemList by building random lists through its Builder, from shapes placed at places
 * and from items appended whole. Alongside each list the tests keep a vector of expected entries,
 * worked out separately by importedPartAt. expectEntries then checks each entry's item, kind,
 * limits, end coordinates and origin, whole item or placed part, against that vector. The same
 * check runs on the lists that withEveryItemAnEntry and reordered derive, after reorderedEntries
 * applies the same reordering to the expected vector. Further tests cover holder counts, which
 * lists need an entry per item, a builder without placements, at() bounds and equality by
 * identity.
 */
#include <array>
#include <bit>
#include <cstdint>
#include <limits>
#include <numbers>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "VeltranePatterns/Source/Items/PatternItems.hpp"
#include "VeltranePatterns/Source/Items/SharedShape.hpp"
#include "VeltranePatterns/Source/Pattern/PatternItemList.hpp"
#include "VeltranePatterns/tests/Pattern/ExactItemText.hpp"

using namespace VeltranePatterns;
using ExactItemText::exact;

namespace {

// Numbers from every corner of the finite doubles: signed zeros, subnormals,
// values so large that two of them nearly reach the largest. No item holds a
// number that is not finite (ItemSoundness).
class ListRandom {
  public:
    // Seeded mt19937_64, so each seed replays the same draws; every method below advances this one
    // engine, so the order of calls fixes what each test builds.
    explicit ListRandom(std::uint64_t seed) : rng_(seed) {}

    // Uniform over 0 to n-1 inclusive; n must be at least 1, since a range of 0 to -1 breaks the
    // distribution's precondition.
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
    bool chance(double p) { return std::bernoulli_distribution(p)(rng_); }
    double uniform(double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng_); }

    // A quarter of the draws come from the special table, a quarter are whole numbers from -50 to
    // 50, and half are uniform in [-1000, 1000).
    double coordinate() {
        static constexpr std::array<double, 14> special{
            0.0,     -0.0,     std::numeric_limits<double>::denorm_min(),
            -1e-310, 1e-300,   -2.5e-12,
            1e300,   -1e300,   8e307,
            -8e307,  1e15 + 1, -3.75e14,
            7e307,   -7e307};
        switch (below(4)) {
        case 0:
            // The table size, 14, converts to int for below, giving an index from 0 to 13.
            return special[static_cast<std::size_t>(below(special.size()))];
        case 1:
            // below(101) gives 0 to 100, so subtracting 50 spans -50 to 50, returned as a double.
            return below(101) - 50;
        default:
            return uniform(-1000, 1000);
        }
    }

    // No item has a place that is not a finite number (ItemSoundness).
    double placeCoordinate() { return coordinate(); }

    // Elements of a braced initializer are evaluated left to right, so x, y and z are drawn in a
    // fixed order for a given seed.
    Coordinate point() { return {coordinate(), coordinate(), coordinate()}; }
    Coordinate place() { return {placeCoordinate(), placeCoordinate(), placeCoordinate()}; }

    // Half the values are special, half uniform in [-720, 720); the unit is drawn independently,
    // so 90 may mean degrees or radians.
    Zovudidova::Angle angle() {
        static constexpr std::array<double, 6> special{0.0, -0.0, 90.0, 360.0, -180.0, 1e-9};
        const double value =
            chance(0.5) ? special[static_cast<std::size_t>(below(special.size()))] : uniform(-720, 720);
        return {value, chance(0.5) ? Zovudidova::AngleUnit::degrees : Zovudidova::AngleUnit::radians};
    }

    // Five equally likely cases: zero, a negative up to 100, any coordinate (possibly subnormal or
    // near the largest double), or, in two of five, a positive up to 100.
    double radius() {
        switch (below(5)) {
        case 0:
            return 0.0;
        case 1:
            return -uniform(0, 100);
        case 2:
            return coordinate();
        default:
            return uniform(0, 100);
        }
    }

    RotationalDirection direction() {
        return chance(0.5) ? RotationalDirection::clockwise : RotationalDirection::counterClockwise;
    }

    // A velocity or acceleration in [0, 50) one time in five, otherwise no value.
    std::optional<double> motion() {
        return chance(0.2) ? std::optional<double>(uniform(0, 50)) : std::nullopt;
    }

    // Three to twelve points (3 + below(10)), each with all three coordinates drawn.
    PatternItemPtr polygon() {
        std::vector<Coordinate> points(static_cast<std::size_t>(3 + below(10)));
        for (Coordinate& p : points) {
            p = point();
        }
        return std::make_shared<const Polygon>(std::move(points), motion(), motion(), chance(0.2));
    }

    // Full and partial fills, inside radius 0 or not, either radius negative;
    // values no arc fill can have (an angle too large for its circle) are
    // drawn again.
    PatternItemPtr arcFill() {
        return sound([this] { return anyArcFill(); });
    }
    PatternItemPtr anyArcFill() {
        const Zovudidova::Angle start = angle();
        // One full turn in the start angle's own unit: 360 degrees or 2π radians.
        const double turn = start.unit() == Zovudidova::AngleUnit::degrees ? 360.0 : 2 * std::numbers::pi;
        // Three times in ten the end is the start plus a full turn in the same unit, for example
        // 90° to 450°, giving a whole ring; otherwise an unrelated angle.
        const Zovudidova::Angle end =
            chance(0.3) ? Zovudidova::Angle(start.value(start.unit()) + turn, start.unit()) : angle();
        // The inside radius is 0 four times in ten, otherwise drawn like the outside one, so it
        // may be negative or exceed the outside radius.
        return std::make_shared<const ArcFill>(chance(0.4) ? 0.0 : radius(), radius(), point(), start, end,
                                               direction(), motion(), motion(), chance(0.2));
    }

    // Now and then a shape of about 30 parts: a list that places one of its
    // parts past the 30th holds its entries in 8 bytes each.
    SharedShapePtr shape() {
        // One shape in ten gets 27 to 34 parts, the rest 0 to 5, so shapes with no parts occur
        // too.
        std::vector<PatternItemPtr> parts(static_cast<std::size_t>(chance(0.1) ? 27 + below(8) : below(6)));
        for (PatternItemPtr& part : parts) {
            // The nested chances give polygon 0.5, arc fill 0.5 × 0.6 = 0.3, and line and arc 0.1
            // each; only the last two branches can throw UnsoundPatternItem, so only they go
            // through sound.
            part = chance(0.5)   ? polygon()
                   : chance(0.6) ? arcFill()
                   : chance(0.5)
                       ? PatternItemPtr(
                             std::make_shared<const Line>(point(), point(), motion(), motion(), chance(0.2)))
                       : sound([this] {
                             return std::make_shared<const Arc>(point(), angle(), angle(), radius(),
                                                                direction(), motion(), motion(), chance(0.2));
                         });
        }
        return std::make_shared<const SharedShape>(std::move(parts));
    }

    // An item of any kind, to be held whole.
    PatternItemPtr wholeItem() {
        // Retries anyItem until the drawn arguments make an item whose constructor accepts them.
        return sound([this] { return anyItem(); });
    }
    PatternItemPtr anyItem() {
        // Drawn before the switch, so every kind consumes these draws even when, as for arc fills
        // and polygons, the place goes unused.
        const Coordinate a = place();
        // Seven kinds, each with chance 1/7.
        switch (below(7)) {
        case 0:
            return std::make_shared<const Line>(a, place(), motion(), motion(), chance(0.2));
        case 1:
            return std::make_shared<const Point>(a, Zovudidova::milliseconds(uniform(0, 10)), chance(0.2));
        case 2:
            return std::make_shared<const PatternPause>(uniform(0, 5));
        case 3:
            // Unlike the arcs in shape(), no surface-sensing flag is passed here.
            return std::make_shared<const Arc>(a, angle(), angle(), radius(), direction(), motion(),
                                               motion());
        case 4:
            // The width and height come from coordinate(), so they may be negative, zero or huge.
            return std::make_shared<const Fill>(a, FillDimensions{coordinate(), coordinate(), uniform(0, 2)},
                                                chance(0.5) ? Fill::FillType::horizontal
                                                            : Fill::FillType::vertical);
        case 5:
            return arcFill();
        default:
            return polygon();
        }
    }

  private:
    // Calls make until it returns without throwing UnsoundPatternItem; other exceptions pass
    // through, and nothing caps the number of retries.
    template <typename Make> static PatternItemPtr sound(Make make) {
        for (;;) {
            try {
                return make();
            } catch (const UnsoundPatternItem&) {
            }
        }
    }

    std::mt19937_64 rng_;
};

// The item the photoplot import makes for a part of a flash (or a track or
// arc of a repeated block) at the place:
// every x and y of the part added to the place's, every z the place's.
PatternItemPtr importedPartAt(const PatternItemPtr& part, const Coordinate& location) {
    // Polygon points keep their x and y offset by the place and take the place's z; for example
    // (1, 2, 9) at (10, 20, 3) becomes (11, 22, 3). Motions and surface sensing are copied.
    if (const auto polygon = patternItemAs<Polygon>(part)) {
        std::vector<Coordinate> placed;
        for (const Coordinate& p : polygon->points()) {
            placed.push_back({location.x + p.x, location.y + p.y, location.z});
        }
        return std::make_shared<const Polygon>(std::move(placed), part->velocity(), part->acceleration(),
                                               part->surfaceSensing());
    }
    if (const auto line = patternItemAs<Line>(part)) {
        const Coordinate& a = line->startingPoint();
        const Coordinate& b = line->endingPoint();
        return std::make_shared<const Line>(Coordinate{location.x + a.x, location.y + a.y, location.z},
                                            Coordinate{location.x + b.x, location.y + b.y, location.z},
                                            part->velocity(), part->acceleration(), part->surfaceSensing());
    }
    // For arcs and arc fills only the center moves; angles, radii and direction are copied as they
    // are.
    if (const auto arc = patternItemAs<Arc>(part)) {
        const Coordinate& c = arc->centerPoint();
        return std::make_shared<const Arc>(
            Coordinate{location.x + c.x, location.y + c.y, location.z}, arc->startAngle(), arc->endAngle(),
            arc->radius(), arc->direction(), part->velocity(), part->acceleration(), part->surfaceSensing());
    }
    // Any part that is not a polygon, line or arc is taken as an arc fill and dereferenced
    // unchecked; every part shape() draws is one of these four kinds.
    const auto ring = patternItemAs<ArcFill>(part);
    const Coordinate& c = ring->centerPoint();
    return std::make_shared<const ArcFill>(ring->insideRadius(), ring->outsideRadius(),
                                           Coordinate{location.x + c.x, location.y + c.y, location.z},
                                           ring->startAngle(), ring->endAngle(), ring->direction(),
                                           part->velocity(), part->acceleration(), part->surfaceSensing());
}

// What a list's entry must be: the item the vector of made items would hold
// (reversed with reversed(), as often as the entry was), and where it came from.
struct ExpectedEntry {
    // The item the entry must read as, compared by exact text.
    PatternItemPtr item;
    // The item appended whole, or null for a placed part.
    PatternItemPtr appended;
    // Points into RandomList::shapes, which keeps the shape alive; it stays null for an item held
    // whole.
    const SharedShape* shape = nullptr;
    std::size_t part = 0;
    Coordinate place;
    // Reversed an odd number of times.
    bool reversed = false;
};

// shapes holds every shape the builder was given, in the order given, so indexes into it match the
// ones passed to the builder.
struct RandomList {
    PatternItemList list;
    std::vector<ExpectedEntry> expected;
    std::vector<SharedShapePtr> shapes;
};

RandomList randomList(ListRandom& random) {
    RandomList made;
    PatternItemList::Builder builder;
    // One to three shapes, added before any placement so every shape index drawn later is valid.
    for (int s = 1 + random.below(3); s > 0; --s) {
        made.shapes.push_back(random.shape());
        builder.addShape(made.shapes.back());
    }
    // Now and then whole items given at once first, or given at once later.
    const auto appendAll = [&] {
        // Zero to three items; each is recorded in expected before the vector moves into the
        // builder, so the expected order matches the list's.
        std::vector<PatternItemPtr> items(static_cast<std::size_t>(random.below(4)));
        for (PatternItemPtr& item : items) {
            item = random.wholeItem();
            made.expected.push_back({item, item, nullptr, 0, {}, false});
        }
        builder.appendAll(std::move(items));
    };
    if (random.chance(0.3)) {
        appendAll();
    }
    // The place last added on its own, which later placements may share.
    std::optional<std::pair<std::uint32_t, Coordinate>> sharedPlace;
    // Up to 29 steps, each appending whole items, one whole item, an unlisted placement or a
    // listed one.
    for (int n = random.below(30); n > 0; --n) {
        if (random.chance(0.05)) {
            appendAll();
            continue;
        }
        if (random.chance(0.3)) {
            PatternItemPtr item = random.wholeItem();
            made.expected.push_back({item, item, nullptr, 0, {}, false});
            builder.append(std::move(item));
            continue;
        }
        // Index into made.shapes, passed to the builder as its shape index since both received the
        // shapes in the same order.
        const auto s = static_cast<std::uint32_t>(random.below(static_cast<int>(made.shapes.size())));
        if (random.chance(0.1)) {
            // No expected entry is pushed for this placement, which keeps expected aligned with
            // the entries.
            builder.addPlacement(s, random.place()); // kept, but among no entry
            continue;
        }
        Coordinate place = random.place();
        // Placed at once, added and then appended, or at a place added on
        // its own (a new one, or the one some placements share already).
        switch (random.below(3)) {
        case 0:
            builder.appendPlacement(s, place);
            break;
        case 1:
            builder.appendPlaced(builder.addPlacement(s, place));
            break;
        default:
            // A new shared place the first time and three times in ten afterwards; otherwise the
            // earlier place's index is reused.
            if (!sharedPlace || random.chance(0.3)) {
                sharedPlace = {builder.addPlace(place), place};
            }
            // The expected parts must use the coordinate stored with the shared place, not the one
            // just drawn.
            place = sharedPlace->second;
            builder.appendPlaced(builder.addPlacementAtPlace(s, sharedPlace->first));
        }
        const SharedShape& shape = *made.shapes[s];
        // One expected entry per part, in part order; a shape with no parts adds nothing, though
        // the builder still records its placement.
        for (std::size_t k = 0; k < shape.partCount(); ++k) {
            made.expected.push_back({importedPartAt(shape.part(k), place), nullptr, &shape, k, place, false});
        }
    }
    made.list = builder.build();
    return made;
}

// Every entry read without making its item answers exactly what the made
// item answers, and the made item is the expected one.
void expectEntries(const PatternItemList& list, const std::vector<ExpectedEntry>& expected) {
    // ASSERT returns on a size mismatch, so expected[i] below is never read past the end.
    ASSERT_EQ(list.size(), expected.size());
    std::size_t i = 0;
    // Iterating makes each item, while the indexed queries inside read the same entry without
    // making it.
    for (const PatternItemPtr& item : list) {
        SCOPED_TRACE("entry " + std::to_string(i));
        const ExpectedEntry& e = expected[i];
        EXPECT_EQ(exact(item), exact(e.item));
        // Each indexed query must agree exactly with the made item, including signed zeros, via
        // the exact text.
        EXPECT_EQ(list.kind(i), item->kind());
        EXPECT_EQ(exact(list.limits(i)), exact(item->limits()));
        EXPECT_EQ(exact(list.startingCoordinate(i)), exact(item->startingCoordinate()));
        EXPECT_EQ(exact(list.endingCoordinate(i)), exact(item->endingCoordinate()));
        const std::optional<PatternItemList::PlacedPart> placed = list.placedPart(i);
        if (e.appended) {
            ASSERT_NE(list.wholeItem(i), nullptr);
            EXPECT_EQ(*list.wholeItem(i), item);
            EXPECT_FALSE(placed);
            // Only while the entry has not been reversed does its expected item equal the appended
            // pointer; a reversed item is a new object and is compared by text alone.
            if (e.item == e.appended) {
                EXPECT_EQ(item, e.appended); // the same object, not a copy
            }
        } else {
            // A placed part has no whole item; its shape, part index, place and reversal flag must
            // match the expected ones.
            EXPECT_EQ(list.wholeItem(i), nullptr);
            ASSERT_TRUE(placed);
            EXPECT_EQ(placed->shape, e.shape);
            EXPECT_EQ(placed->part, e.part);
            EXPECT_EQ(exact(placed->place), exact(e.place));
            EXPECT_EQ(placed->reversed, e.reversed);
        }
        ++i;
    }
}

// Random entries, some taken twice or not at all, some reversed.
std::vector<PatternItemList::Reordering> randomOrder(ListRandom& random, std::size_t size) {
    std::vector<PatternItemList::Reordering> order;
    // An empty list returns no order at once, since below(0) has no valid range.
    if (size == 0) {
        return order;
    }
    // Zero to size + 4 picks, each any index and reversed with chance one half, so entries repeat
    // or drop out.
    for (int n = random.below(static_cast<int>(size) + 5); n > 0; --n) {
        order.push_back(
            {static_cast<std::uint32_t>(random.below(static_cast<int>(size))), random.chance(0.5)});
    }
    return order;
}

// Applies an order to expected entries the way reordered applies it to a list.
std::vector<ExpectedEntry> reorderedEntries(const std::vector<ExpectedEntry>& entries,
                                            const std::vector<PatternItemList::Reordering>& order) {
    std::vector<ExpectedEntry> result;
    for (const PatternItemList::Reordering& taken : order) {
        ExpectedEntry e = entries[taken.index];
        // Reversing flips the flag, so an entry reversed twice reads as not reversed, while its
        // item has been passed through reversed() twice.
        if (taken.reversed) {
            e.item = e.item->reversed();
            e.reversed = !e.reversed;
        }
        result.push_back(e);
    }
    return result;
}

} // namespace

TEST(PatternItemList, EveryEntryAnswersAsItsMadeItemAndIsTheImportedItem) {
    // Seeds 1 to 300, each traced so that a failure names the seed that reproduces it.
    for (std::uint64_t seed = 1; seed <= 300; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        ListRandom random(seed);
        RandomList made = randomList(random);
        expectEntries(made.list, made.expected);
        // When withEveryItemAnEntry gives a list, that list must hold the same entries as the
        // original.
        if (const std::optional<PatternItemList> apart = made.list.withEveryItemAnEntry()) {
            expectEntries(*apart, made.expected);
        }
        // Lists reordered from reordered ones, whole items and parts reversed
        // once, twice or not at all.
        PatternItemList list = made.list;
        std::vector<ExpectedEntry> expected = made.expected;
        // Three rounds, each order drawn from the current size, so later rounds reorder already
        // reordered lists.
        for (int round = 0; round < 3; ++round) {
            const std::vector<PatternItemList::Reordering> order = randomOrder(random, list.size());
            list = list.reordered(order);
            expected = reorderedEntries(expected, order);
            expectEntries(list, expected);
        }
        // Stops at the first failing seed, keeping the output to one traced case.
        if (testing::Test::HasFailure()) {
            return;
        }
    }
}

TEST(PatternItemList, ReorderedSharesItsPlacementsAndReversingTwiceRestoresEachEntry) {
    ListRandom random(7);
    // A two-part shape: a random polygon and an arc fill whose center has a negative zero y.
    const auto pad = std::make_shared<const SharedShape>(std::vector<PatternItemPtr>{
        random.polygon(),
        std::make_shared<const ArcFill>(1.0, 2.0, Coordinate{0.5, -0.0, 3.0}, Zovudidova::degrees(10),
                                        Zovudidova::degrees(200), RotationalDirection::clockwise)});
    const auto line = std::make_shared<const Line>(Coordinate{0, 0, 0}, Coordinate{1, 2, 0});
    PatternItemList::Builder builder;
    const std::uint32_t shape = builder.addShape(pad);
    // Entries: the shape's two parts, the line, then the two parts again, five in all.
    builder.appendPlacement(shape, {10, 20, 1});
    builder.append(line);
    builder.appendPlacement(shape, {-0.0, 0.0, 2});
    const PatternItemList list = builder.build();
    ASSERT_EQ(list.size(), 5u);
    // The count of pad's holders after build, compared after both reorderings.
    const long shapeHolders = pad.use_count();

    std::vector<PatternItemList::Reordering> reversedOrder;
    // Indexes 4 down to 0, each reversed, so applying the order twice restores both position and
    // direction.
    for (auto i = static_cast<std::uint32_t>(list.size()); i-- > 0;) {
        reversedOrder.push_back({i, true});
    }
    const PatternItemList once = list.reordered(reversedOrder);
    const PatternItemList twice = once.reordered(reversedOrder);
    // The reordered lists hold the builder's placements and shapes: no copy
    // of the placements (which would hold the shape once more).
    EXPECT_EQ(pad.use_count(), shapeHolders);
    for (std::size_t i = 0; i < list.size(); ++i) {
        SCOPED_TRACE(i);
        // Two reversals must give back each entry exactly, signed zeros included.
        EXPECT_EQ(exact(twice[i]), exact(list[i]));
        // One reversal puts entry i at size - 1 - i, reading as its item reversed.
        EXPECT_EQ(exact(once[list.size() - 1 - i]), exact(list[i]->reversed()));
        if (const auto placed = twice.placedPart(i)) {
            EXPECT_EQ(placed->shape, pad.get());
            EXPECT_FALSE(placed->reversed);
            // That mirrored entry is a placed part too, so the optional is dereferenced unchecked.
            EXPECT_TRUE(once.placedPart(list.size() - 1 - i)->reversed);
        }
    }
    // The line sits in the middle, index 2, which maps to itself, so two reversals leave it
    // reading as the original.
    EXPECT_EQ(exact(twice[2]), exact(PatternItemPtr(line)));

    // Taken as it is, an item held whole is the one the first list holds,
    // not a copy of its pointer.
    const long lineHolders = line.use_count();
    std::vector<PatternItemList::Reordering> sameOrder;
    for (std::uint32_t i = 0; i < list.size(); ++i) {
        sameOrder.push_back({i, false});
    }
    // Reordering in the same order, twice, must add no holder of the line and keep the very
    // pointer.
    const PatternItemList same = list.reordered(sameOrder).reordered(sameOrder);
    EXPECT_EQ(line.use_count(), lineHolders);
    EXPECT_EQ(same.wholeItem(2), list.wholeItem(2));
}

TEST(PatternItemList, EveryItemHasAnEntryOfItsOwnUnlessAPlacementStandsForSeveral) {
    // The parts of each shape placed in turn (0 for an item held whole):
    // only a placement of several parts needs a list with an entry per item.
    struct Case {
        std::vector<std::size_t> placed;
        bool severalItemsAnEntry;
    };
    const std::vector<Case> cases{
        {{1, 1, 1}, false}, {{0, 1, 0, 1}, false}, {{1, 2}, true}, {{3}, true}, {{0, 1, 5, 1}, true}};
    ListRandom random(11);
    for (const Case& c : cases) {
        // A key from the step count and the last value: {1, 2} traces as 22, {0, 1, 5, 1} as 41.
        SCOPED_TRACE(c.placed.size() * 10 + c.placed.back());
        PatternItemList::Builder builder;
        std::vector<ExpectedEntry> expected;
        for (const std::size_t parts : c.placed) {
            if (parts == 0) {
                PatternItemPtr item = random.wholeItem();
                expected.push_back({item, item, nullptr, 0, {}, false});
                builder.append(std::move(item));
                continue;
            }
            std::vector<PatternItemPtr> made(parts);
            for (PatternItemPtr& part : made) {
                part = random.polygon();
            }
            const auto shape = std::make_shared<const SharedShape>(std::move(made));
            const Coordinate place = random.place();
            // addShape returns the shape's index, placed at once at the drawn place.
            builder.appendPlacement(builder.addShape(shape), place);
            for (std::size_t k = 0; k < parts; ++k) {
                expected.push_back(
                    {importedPartAt(shape->part(k), place), nullptr, shape.get(), k, place, false});
            }
        }
        const PatternItemList list = builder.build();
        expectEntries(list, expected);
        const std::optional<PatternItemList> apart = list.withEveryItemAnEntry();
        // withEveryItemAnEntry must give a list exactly when the case expects one.
        ASSERT_EQ(apart.has_value(), c.severalItemsAnEntry);
        if (apart) {
            expectEntries(*apart, expected);
        }
    }
}

TEST(PatternItemList, BuilderWithoutPlacementsMakesAPlainListAndStartsAfresh) {
    const std::vector<PatternItemPtr> items{
        std::make_shared<const Line>(Coordinate{0, 0, 0}, Coordinate{1, 0, 0}),
        std::make_shared<const PatternPause>(1.0)};
    PatternItemList::Builder builder;
    ListRandom random(3);
    builder.addShape(random.shape()); // a shape alone places nothing
    for (const PatternItemPtr& item : items) {
        builder.append(item);
    }
    const PatternItemList list = builder.build();
    // Compared with the vector of the same pointers, in the same order.
    EXPECT_EQ(list, items);
    for (std::size_t i = 0; i < list.size(); ++i) {
        ASSERT_NE(list.wholeItem(i), nullptr);
        EXPECT_EQ(*list.wholeItem(i), items[i]);
        EXPECT_FALSE(list.placedPart(i));
    }
    // The builder starts afresh.
    EXPECT_EQ(builder.size(), 0u);
    builder.append(items[1]);
    // After build the builder's earlier shape and items are gone, so the new list holds only the
    // item appended since.
    EXPECT_EQ(builder.build(), std::vector<PatternItemPtr>{items[1]});
}

TEST(PatternItemList, AtThrowsPastTheEndAndEqualityIsBySameItems) {
    const auto a = std::make_shared<const Point>(Coordinate{1, 2, 3}, Zovudidova::milliseconds(1));
    const auto b = std::make_shared<const Line>(Coordinate{0, 0, 0}, Coordinate{1, 0, 0});
    const PatternItemPtr equalToB = std::make_shared<const Line>(Coordinate{0, 0, 0}, Coordinate{1, 0, 0});
    const PatternItemList plain{a, b};

    PatternItemList::Builder builder;
    builder.append(a);
    // The placed list holds a, then the one part of a placed arc fill, so both lists have two
    // entries.
    builder.appendPlacement(
        builder.addShape(std::make_shared<const SharedShape>(std::vector<PatternItemPtr>{
            std::make_shared<const ArcFill>(0.0, 1.0, Coordinate{}, Zovudidova::degrees(0),
                                            Zovudidova::degrees(360), RotationalDirection::clockwise)})),
        {5, 5, 0});
    const PatternItemList placed = builder.build();

    for (const PatternItemList* list : {&plain, &placed}) {
        EXPECT_EQ(list->at(0), a);
        EXPECT_EQ(exact(list->at(1)), exact((*list)[1]));
        EXPECT_THROW(list->at(2), std::out_of_range);
        // The largest size_t must throw too, not wrap round to a valid index.
        EXPECT_THROW(list->at(std::numeric_limits<std::size_t>::max()), std::out_of_range);
    }
    EXPECT_THROW(PatternItemList().at(0), std::out_of_range);

    struct Case {
        std::vector<PatternItemPtr> items;
        bool equal;
    };
    // Equality needs the same pointers in the same order and count; an equal-valued copy, a
    // reordering, a shorter or longer list, or an empty one all differ.
    for (const Case& c : std::vector<Case>{{{a, b}, true},
                                           {{a, equalToB}, false}, // equal by value is not the same item
                                           {{b, a}, false},
                                           {{a}, false},
                                           {{a, b, a}, false},
                                           {{}, false}}) {
        // The streamed size names the failing case.
        EXPECT_EQ(plain == c.items, c.equal) << c.items.size();
    }
    // An empty list equals an empty vector.
    EXPECT_TRUE(PatternItemList() == std::vector<PatternItemPtr>{});
}
