#include "VeltranePatterns/Source/XML/PatternItemElementReaders.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "VeltranePatterns/Source/Items/ItemSoundness.hpp"
#include "VeltranePatterns/Source/Items/PatternItems.hpp"
#include "VeltranePatterns/Source/ToolPaths/ConvexPolygons.hpp"
#include "VeltranePatterns/Source/XML/PatternXMLNames.hpp"
#include "VeltranePatterns/Source/XML/XMLNodes.hpp"
#include "Zovudidova/NumberText.hpp"

namespace VeltranePatterns {

namespace Names = PatternXMLNames;

namespace {

// The number children an item element may have; each kind reads some of them.
enum NumberField : unsigned {
    fieldX,
    fieldY,
    fieldZ,
    fieldX2,
    fieldY2,
    fieldZ2,
    fieldStartAngle,
    fieldEndAngle,
    fieldRadius,
    fieldInsideRadius,
    fieldDuration,
    fieldVelocity,
    fieldAcceleration,
    numberFieldCount
};

constexpr std::array<const char*, numberFieldCount> numberFieldNames{
    Names::x,
    Names::y,
    Names::z,
    Names::x2,
    Names::y2,
    Names::z2,
    Names::startAngle,
    Names::endAngle,
    Names::radius,
    Names::insideRadius,
    Names::duration,
    Names::velocity,
    Names::acceleration,
};

// A set of number fields, one bit each.
using NumberFields = unsigned;
constexpr NumberFields numberFieldSet(std::initializer_list<NumberField> list) {
    NumberFields set = 0;
    for (const NumberField field : list) {
        set |= 1u << field;
    }
    return set;
}

std::optional<NumberField> numberFieldNamed(std::string_view name) {
    for (unsigned field = 0; field < numberFieldCount; ++field) {
        if (name == numberFieldNames[field]) {
            return static_cast<NumberField>(field);
        }
    }
    return std::nullopt;
}

// The last value of every child an item element may have. Each kind reads
// only the children of its own vocabulary and ignores the rest.
struct ItemChildren {
    std::array<std::optional<double>, numberFieldCount> numbers;
    // The fields whose last occurrence did not convert.
    NumberFields damaged = 0;
    bool surfaceSensing = false;
    RotationalDirection direction = RotationalDirection::clockwise;
    std::string solution;
    std::vector<Coordinate> vertices;
    // Why the first unusable vertex is unusable.
    std::optional<std::string> vertexProblem;

    double operator[](NumberField field) const { return *numbers[field]; }
    double valueOr(NumberField field, double fallback) const { return numbers[field].value_or(fallback); }
    const std::optional<double>& optional(NumberField field) const { return numbers[field]; }
};

// A vertex with its x, y and z (0 when missing), or why it cannot be used.
std::optional<Coordinate> readVertex(const xmlNode* vertex, std::optional<std::string>& problem) {
    struct Value {
        const char* name;
        std::optional<double> number;
        bool damaged = false;
    };
    std::array<Value, 3> values{
        {{Names::x, std::nullopt, false}, {Names::y, std::nullopt, false}, {Names::z, std::nullopt, false}}};
    std::string buffer;
    for (const xmlNode* child = vertex->children; child != nullptr; child = child->next) {
        const std::string_view name = xmlElementName(child, buffer);
        for (Value& value : values) {
            if (name == value.name) {
                value.number = xmlNumberValue(child);
                value.damaged = !value.number;
            }
        }
    }
    for (const Value& value : values) {
        if (value.damaged) {
            problem = "a vertex's " + notANumberProblem(value.name);
            return std::nullopt;
        }
    }
    const auto& [x, y, z] = values;
    if (!x.number || !y.number) {
        problem = std::string("a vertex has no <") + (x.number ? y.name : x.name) + ">";
        return std::nullopt;
    }
    return Coordinate{*x.number, *y.number, z.number.value_or(0.0)};
}

ItemChildren readChildren(const xmlNode* element, bool readsVertices) {
    ItemChildren children;
    std::string buffer;
    for (const xmlNode* child = element->children; child != nullptr; child = child->next) {
        const std::string_view name = xmlElementName(child, buffer);
        if (name.empty()) {
            continue;
        }
        if (const std::optional<NumberField> field = numberFieldNamed(name)) {
            children.numbers[*field] = xmlNumberValue(child);
            const NumberFields bit = numberFieldSet({*field});
            children.damaged = children.numbers[*field] ? children.damaged & ~bit : children.damaged | bit;
        } else if (name == Names::surfaceSensing) {
            children.surfaceSensing = true;
        } else if (name == Names::clockwise) {
            children.direction = RotationalDirection::clockwise;
        } else if (name == Names::counterClockwise) {
            children.direction = RotationalDirection::counterClockwise;
        } else if (name == Names::solution) {
            children.solution = xmlTextContent(child);
        } else if (readsVertices && name == Names::vertex && !children.vertexProblem) {
            if (const std::optional<Coordinate> vertex = readVertex(child, children.vertexProblem)) {
                children.vertices.push_back(*vertex);
            }
        }
    }
    return children;
}

Coordinate firstPoint(const ItemChildren& c) {
    return {c[fieldX], c[fieldY], c.valueOr(fieldZ, 0.0)};
}
Coordinate secondPoint(const ItemChildren& c) {
    return {c[fieldX2], c[fieldY2], c.valueOr(fieldZ2, 0.0)};
}

ReadPatternItems oneItem(PatternItemPtr item) {
    ReadPatternItems read;
    read.items.push_back(std::move(item));
    return read;
}

ReadPatternItems leftOutFor(std::string problem) {
    ReadPatternItems leftOut;
    leftOut.problem = std::move(problem);
    return leftOut;
}

// A point whose droplet would last longer than any droplet is left out whole:
// printing it would keep the dispenser driven for as long.
ReadPatternItems readPoint(const ItemChildren& c) {
    const double duration = c.valueOr(fieldDuration, 0.0);
    if (duration > longestPointDurationMilliseconds) {
        return leftOutFor(std::string(Names::point) + ": <" + Names::duration +
                          "> is longer than the longest droplet, " +
                          Zovudidova::formatFixed(longestPointDurationMilliseconds, 0) + " ms");
    }
    return oneItem(
        std::make_shared<const Point>(firstPoint(c), Zovudidova::milliseconds(duration), c.surfaceSensing));
}

ReadPatternItems readLine(const ItemChildren& c) {
    return oneItem(std::make_shared<const Line>(firstPoint(c), secondPoint(c), c.optional(fieldVelocity),
                                                c.optional(fieldAcceleration), c.surfaceSensing));
}

// A fill keeps its first corner and its extent to the second. Two finite
// corners far enough apart (-1e308 and 1e308) have an extent beyond any
// double, which no fill is made with (ItemSoundness). One without area is
// left out too.
ReadPatternItems readFill(const ItemChildren& c, Fill::FillType fillType) {
    const Coordinate start = firstPoint(c);
    const Coordinate end = secondPoint(c);
    const FillDimensions dimensions{end.x - start.x, end.y - start.y, end.z - start.z};
    auto fill = std::make_shared<const Fill>(start, dimensions, fillType, c.optional(fieldVelocity),
                                             c.optional(fieldAcceleration), c.surfaceSensing);
    // A rectangle without area would print nothing: left out, as an outline without area is.
    if (!fill->enclosesArea()) {
        ReadPatternItems read;
        read.enclosesNoArea = true;
        return read;
    }
    return oneItem(std::move(fill));
}

ReadPatternItems readHorizontalFill(const ItemChildren& c) {
    return readFill(c, Fill::FillType::horizontal);
}

ReadPatternItems readVerticalFill(const ItemChildren& c) {
    return readFill(c, Fill::FillType::vertical);
}

// An arc or arc fill whose angle is too large for its circle is not made
// (ItemSoundness): one unit in the angle's last place would move a point on
// the circle further than a motor step resolves.
ReadPatternItems readArc(const ItemChildren& c) {
    return oneItem(std::make_shared<const Arc>(firstPoint(c), Zovudidova::degrees(c[fieldStartAngle]),
                                               Zovudidova::degrees(c[fieldEndAngle]), c[fieldRadius],
                                               c.direction, c.optional(fieldVelocity),
                                               c.optional(fieldAcceleration), c.surfaceSensing));
}

// An arc fill whose two radii are equal has no band to fill: it prints the
// one arc at that radius, and is drawn as that arc.
ReadPatternItems readArcFill(const ItemChildren& c) {
    ReadPatternItems read = oneItem(std::make_shared<const ArcFill>(
        c[fieldInsideRadius], c[fieldRadius], firstPoint(c), Zovudidova::degrees(c[fieldStartAngle]),
        Zovudidova::degrees(c[fieldEndAngle]), c.direction, c.optional(fieldVelocity),
        c.optional(fieldAcceleration), c.surfaceSensing));
    read.withoutBand = c[fieldInsideRadius] == c[fieldRadius];
    return read;
}

// One convex polygon per part of the outline that reads back as itself
// (stableConvexParts), so that a pattern once written reads back unchanged.
// An outline without area (fewer than three places, or all on one line) would
// print nothing and is left out, and so is one whose parts are refused: never
// a part of it.
ReadPatternItems readPolygon(const ItemChildren& c) {
    RegionPieces parts = stableConvexParts(c.vertices);
    ReadPatternItems read;
    if (parts.refused) {
        read.problem =
            std::string(Names::polygon) + ": its outline could not be cut into pieces that fill it exactly";
        return read;
    }
    read.enclosesNoArea = parts.pieces.empty();
    std::vector<PatternItemPtr>& polygons = read.items;
    polygons.reserve(parts.pieces.size());
    for (std::vector<Coordinate>& part : parts.pieces) {
        polygons.push_back(std::make_shared<const Polygon>(std::move(part), c.optional(fieldVelocity),
                                                           c.optional(fieldAcceleration), c.surfaceSensing));
    }
    return read;
}

ReadPatternItems readPause(const ItemChildren& c) {
    return oneItem(std::make_shared<const PatternPause>(c.valueOr(fieldDuration, 0.0)));
}

// An item element: its name, the numbers it needs and those it may have, and
// how its items are made once they are all there.
struct ItemElementKind {
    const char* name;
    NumberFields required;
    NumberFields optional;
    ReadPatternItems (*make)(const ItemChildren&);
};

constexpr NumberFields itemMotionFields = numberFieldSet({fieldVelocity, fieldAcceleration});
constexpr NumberFields itemTwoCornerFields = numberFieldSet({fieldX, fieldY, fieldX2, fieldY2});
constexpr NumberFields itemArcSpanFields =
    numberFieldSet({fieldX, fieldY, fieldStartAngle, fieldEndAngle, fieldRadius});

constexpr std::array<ItemElementKind, 8> itemElementKinds{{
    {Names::point, numberFieldSet({fieldX, fieldY}), numberFieldSet({fieldZ, fieldDuration}), readPoint},
    {Names::line, itemTwoCornerFields, numberFieldSet({fieldZ, fieldZ2}) | itemMotionFields, readLine},
    {Names::horizontalFill, itemTwoCornerFields, numberFieldSet({fieldZ, fieldZ2}) | itemMotionFields,
     readHorizontalFill},
    {Names::verticalFill, itemTwoCornerFields, numberFieldSet({fieldZ, fieldZ2}) | itemMotionFields,
     readVerticalFill},
    {Names::arc, itemArcSpanFields, numberFieldSet({fieldZ}) | itemMotionFields, readArc},
    {Names::arcFill, itemArcSpanFields | numberFieldSet({fieldInsideRadius}),
     numberFieldSet({fieldZ}) | itemMotionFields, readArcFill},
    {Names::polygon, 0, itemMotionFields, readPolygon},
    {Names::pause, 0, numberFieldSet({fieldDuration}), readPause},
}};

const ItemElementKind* itemElementKindNamed(std::string_view name) {
    for (const ItemElementKind& kind : itemElementKinds) {
        if (name == kind.name) {
            return &kind;
        }
    }
    return nullptr;
}

// Why the children do not make an item of the kind: a value of its vocabulary
// that is damaged, an unusable vertex, or a required value that is missing.
std::optional<std::string> problemOfChildren(const ItemElementKind& kind, const ItemChildren& c) {
    const auto withKind = [&kind](const std::string& problem) { return kind.name + (": " + problem); };
    for (unsigned field = 0; field < numberFieldCount; ++field) {
        if ((c.damaged & (kind.required | kind.optional) & (1u << field)) != 0) {
            return withKind(notANumberProblem(numberFieldNames[field]));
        }
    }
    if (c.vertexProblem) {
        return withKind(*c.vertexProblem);
    }
    for (unsigned field = 0; field < numberFieldCount; ++field) {
        if ((kind.required & (1u << field)) != 0 && !c.numbers[field]) {
            return withKind(std::string("no <") + numberFieldNames[field] + ">");
        }
    }
    return std::nullopt;
}

// Why the values of an element make no sound item, in the file's words: the
// element, then the child or the extent that breaks the rule.
std::string unsoundItemProblem(const ItemElementKind& kind, const UnsoundPatternItem& unsound) {
    std::string what;
    switch (unsound.value()) {
    case ItemValue::startAngle:
        what = std::string("<") + Names::startAngle + ">";
        break;
    case ItemValue::endAngle:
        what = std::string("<") + Names::endAngle + ">";
        break;
    case ItemValue::radius:
        what = std::string("<") + Names::radius + ">";
        break;
    case ItemValue::insideRadius:
        what = std::string("<") + Names::insideRadius + ">";
        break;
    default:
        what = "its " + std::string(itemValueDescription(unsound.value()));
        break;
    }
    return kind.name + (": " + what + " " + std::string(itemRuleDescription(unsound.rule())));
}

} // namespace

std::optional<double> xmlNumberValue(const xmlNode* element) {
    const std::optional<double> value = Zovudidova::parseDouble(xmlTextContent(element));
    return value && std::isfinite(*value) ? value : std::nullopt;
}

std::string notANumberProblem(std::string_view elementName) {
    return "<" + std::string(elementName) + "> is not a finite number";
}

bool isPatternItemElementName(std::string_view name) {
    return itemElementKindNamed(name) != nullptr;
}

ReadPatternItems readPatternItemElement(std::string_view name, const xmlNode* element) {
    const ItemElementKind* kind = itemElementKindNamed(name);
    if (kind == nullptr) {
        return {};
    }
    if (!xmlHasChildNodes(element)) {
        return {{}, {}, kind->name + std::string(": the element is empty")};
    }
    ItemChildren children = readChildren(element, kind->make == readPolygon);
    if (std::optional<std::string> problem = problemOfChildren(*kind, children)) {
        return {{}, std::move(children.solution), std::move(problem)};
    }
    ReadPatternItems read;
    try {
        read = kind->make(children);
    } catch (const UnsoundPatternItem& unsound) {
        read = leftOutFor(unsoundItemProblem(*kind, unsound));
    }
    read.solution = std::move(children.solution);
    return read;
}

} // namespace VeltranePatterns
