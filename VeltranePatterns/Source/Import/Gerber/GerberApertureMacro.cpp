/*
 * Turns Gerber aperture macros into filled discs and outlines. ExpressionReader reads one
 * arithmetic field by recursive descent, with sum calling product and product calling factor, so
 * signs bind tightest and "x" and "/" bind tighter than "+" and "-". evaluateApertureMacro walks
 * the macro's blocks in order and keeps one variable list, seeded from the parameters and changed
 * by "$n=" definitions, so a definition only affects the blocks after it. Each primitive's
 * comma-separated fields are evaluated, checked and built into shapes that are rotated about the
 * origin. Points are counted against maximumPoints as shapes are added, and any failure discards
 * every shape, so a macro is used whole or not at all.
 */
#include "VeltranePatterns/Source/Import/Gerber/GerberApertureMacro.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <utility>

#include "VeltranePatterns/Source/Import/Gerber/GerberThermalOutlines.hpp"
#include "VeltranePatterns/Source/Import/ImportNumbers.hpp"
#include "Zovudidova/NumberText.hpp"

namespace VeltranePatterns {

namespace {

constexpr double pi = 3.141592653589793;
// Far more than any pad needs; bounds the work a hostile macro can ask for.
constexpr std::size_t maximumPolygonVertices = 1000;
// Highest variable number a "$n=" definition may set; the variable list grows up to that number,
// so this bounds its size.
constexpr std::size_t maximumVariable = 10000;
// Most moiré rings drawn, checked after the ring count has been capped by the diameter.
constexpr double maximumMoireRings = 1000.0;
// Deepest chain of open factors (unary signs and parentheses) before the expression is refused,
// which keeps the recursion bounded.
constexpr int maximumNesting = 64;

// A recursive-descent reader of one expression.
class ExpressionReader {
  public:
    // Holds a reference to variables, which must outlive the reader; evaluateMacroExpression
    // builds one reader per call, so position and depth start at zero each time.
    ExpressionReader(std::string_view text, const std::vector<double>& variables)
        : text_(text), variables_(variables) {}

    // Succeeds only when the whole text is one expression with a finite value: "1+2 3" fails on
    // the leftover "3", and "1/0" fails as infinite.
    std::optional<double> read() {
        auto value = sum();
        skipBlanks();
        if (!value || position_ != text_.size() || !std::isfinite(*value)) {
            return std::nullopt;
        }
        return value;
    }

  private:
    void skipBlanks() {
        while (position_ < text_.size() && (text_[position_] == ' ' || text_[position_] == '\t')) {
            ++position_;
        }
    }
    // Skips blanks before matching, so operators and parentheses may be spaced.
    bool take(char c) {
        skipBlanks();
        if (position_ < text_.size() && text_[position_] == c) {
            ++position_;
            return true;
        }
        return false;
    }

    // Left-associative: "5-2-1" reads 5, then subtracts 2 and 1 in turn, giving 2; a missing
    // operand turns the value to nothing and ends the loop.
    std::optional<double> sum() {
        auto value = product();
        while (value) {
            if (take('+')) {
                const auto right = product();
                value = right ? std::optional(*value + *right) : std::nullopt;
            } else if (take('-')) {
                const auto right = product();
                value = right ? std::optional(*value - *right) : std::nullopt;
            } else {
                break;
            }
        }
        return value;
    }

    // Binds tighter than sum, so "1+2x3" gives 7; "x" or "X" is the macro's sign for multiplying.
    std::optional<double> product() {
        auto value = factor();
        while (value) {
            if (take('x') || take('X')) {
                const auto right = factor();
                value = right ? std::optional(*value * *right) : std::nullopt;
            } else if (take('/')) {
                const auto right = factor();
                value = right ? std::optional(*value / *right) : std::nullopt;
            } else {
                break;
            }
        }
        return value;
    }

    // Each call counts one level on depth_ and gives it back on the way out, so depth_ is the
    // number of factors open at once.
    std::optional<double> factor() {
        if (++depth_ > maximumNesting) {
            return std::nullopt;
        }
        std::optional<double> value;
        // A unary sign applies to one factor only, so "-2x3" is read as (-2)x3.
        if (take('-')) {
            const auto inner = factor();
            value = inner ? std::optional(-*inner) : std::nullopt;
        } else if (take('+')) {
            value = factor();
        } else if (take('(')) {
            value = sum();
            if (!take(')')) {
                value.reset();
            }
        } else if (take('$')) {
            const std::size_t start = position_;
            while (position_ < text_.size() && text_[position_] >= '0' && text_[position_] <= '9') {
                ++position_;
            }
            const auto index = readImportInteger(text_.substr(start, position_ - start));
            if (index && *index >= 1) {
                const auto i = static_cast<std::size_t>(*index);
                value = i <= variables_.size() ? variables_[i - 1] : 0.0;
            }
        } else {
            // A literal is the longest run of digits and dots; an exponent or any other sign ends
            // it and is left over, which makes read fail.
            skipBlanks();
            const std::size_t start = position_;
            while (position_ < text_.size() &&
                   ((text_[position_] >= '0' && text_[position_] <= '9') || text_[position_] == '.')) {
                ++position_;
            }
            value = Zovudidova::parseDouble(text_.substr(start, position_ - start));
        }
        --depth_;
        return value;
    }

    std::string_view text_;
    const std::vector<double>& variables_;
    std::size_t position_ = 0;
    int depth_ = 0;
};

// Turns p anticlockwise about the origin, not about the shape's own centre; 90 degrees takes (1,0)
// to about (0,1).
Coordinate rotated(const Coordinate& p, double degrees) {
    // Zero returns p exactly, so unrotated shapes pick up no rounding from cos and sin.
    if (degrees == 0.0) {
        return p;
    }
    const double a = degrees * pi / 180.0;
    const double c = std::cos(a), s = std::sin(a);
    return {p.x * c - p.y * s, p.x * s + p.y * c, 0.0};
}

std::vector<Coordinate> rotated(std::vector<Coordinate> points, double degrees) {
    for (Coordinate& p : points) {
        p = rotated(p, degrees);
    }
    return points;
}

// The corners of a rectangle of the width along the segment from a to b.
std::vector<Coordinate> strokeOutline(const Coordinate& a, const Coordinate& b, double width) {
    const double length = std::hypot(b.x - a.x, b.y - a.y);
    // A zero-length segment, or one with non-finite ends, gives no outline; the caller treats that
    // as nothing to draw, not as a failure.
    if (!(length > 0.0)) {
        return {};
    }
    // (nx, ny) is half the width along the segment's normal: from (0,0) to (2,0) at width 1 it is
    // (0, 0.5), giving the corners (0,-0.5), (2,-0.5), (2,0.5) and (0,0.5).
    const double nx = -(b.y - a.y) / length * width / 2.0;
    const double ny = (b.x - a.x) / length * width / 2.0;
    return {
        {a.x - nx, a.y - ny, 0}, {b.x - nx, b.y - ny, 0}, {b.x + nx, b.y + ny, 0}, {a.x + nx, a.y + ny, 0}};
}

// Splits at every comma and keeps empty pieces: "1,,2" gives three fields, and text with no comma
// gives one.
std::vector<std::string_view> fields(std::string_view block) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = block.find(',', start);
        parts.push_back(
            block.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
        if (comma == std::string_view::npos) {
            return parts;
        }
        start = comma + 1;
    }
}

// Text of blanks only becomes empty, which the caller skips as an empty block.
std::string_view trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

} // namespace

std::optional<double> evaluateMacroExpression(std::string_view text, const std::vector<double>& variables) {
    return ExpressionReader(text, variables).read();
}

GerberApertureTemplate::MacroShapes evaluateApertureMacro(const GerberApertureMacro& macro,
                                                          std::span<const double> parameters, double chordSag,
                                                          std::size_t maximumPoints) {
    GerberApertureTemplate::MacroShapes result;
    result.name = macro.name;
    // The parameters seed $1, $2, ... in order; definitions change or extend only this copy, never
    // the caller's span.
    std::vector<double> variables(parameters.begin(), parameters.end());
    // Clears every shape made so far and records the reason. The name and any flags already set,
    // such as exceededPoints, stay in the returned result.
    const auto fail = [&result](std::string reason) {
        result.discs.clear();
        result.outlines.clear();
        result.failure = std::move(reason);
        return result;
    };
    // The points of the shapes made so far, counted as they are made.
    std::size_t outlinePoints = 0;
    std::size_t countedOutlines = 0;
    // Adds the points of outlines appended since the last call, so each outline is counted once;
    // each disc counts as one point.
    const auto exceeds = [&] {
        while (countedOutlines < result.outlines.size()) {
            outlinePoints += result.outlines[countedOutlines++].size();
        }
        return result.discs.size() + outlinePoints > maximumPoints;
    };
    for (const std::string& text : macro.blocks) {
        // Checked before each block, so the previous block's shapes are weighed before any more
        // are made.
        if (exceeds()) {
            result.exceededPoints = true;
            return fail("its shapes would hold more than " + std::to_string(maximumPoints) + " points");
        }
        const std::string_view block = trimmed(text);
        // Code 0 marks a comment, and blocks left empty after trimming are skipped as well.
        if (block.empty() || block.front() == '0') {
            continue; // a comment
        }
        if (block.front() == '$') {
            // A variable definition: $n=expression.
            const std::size_t equals = block.find('=');
            // The text between "$" and "=" must be a plain integer: "$4=$1x0.75" sets variable 4
            // to three quarters of parameter 1.
            const auto index = equals == std::string_view::npos
                                   ? std::nullopt
                                   : readImportInteger(block.substr(1, equals - 1));
            const auto value =
                index ? evaluateMacroExpression(block.substr(equals + 1), variables) : std::nullopt;
            if (!index || *index < 1 || static_cast<std::size_t>(*index) > maximumVariable || !value) {
                return fail("a variable definition does not evaluate");
            }
            // Defining $5 when only two variables exist fills $3 and $4 with 0, which is also how
            // an undefined variable reads.
            if (variables.size() < static_cast<std::size_t>(*index)) {
                variables.resize(static_cast<std::size_t>(*index), 0.0);
            }
            variables[static_cast<std::size_t>(*index) - 1] = *value;
            continue;
        }
        const auto parts = fields(block);
        std::vector<double> n;
        n.reserve(parts.size());
        for (const std::string_view part : parts) {
            const auto value = evaluateMacroExpression(part, variables);
            if (!value) {
                return fail("a number does not evaluate");
            }
            n.push_back(*value);
        }
        // The code must be an integer literal, even though field 0 was also evaluated as an
        // expression with the rest.
        const auto code = readImportInteger(trimmed(parts[0]));
        const auto need = [&n](std::size_t count) { return n.size() >= count; };
        if (!code || !need(2)) {
            return fail("a primitive cannot be read");
        }
        // A code outside this list fails the whole macro before any of its numbers are used.
        static constexpr std::int64_t printable[] = {1, 2, 4, 5, 6, 7, 20, 21};
        if (std::find(std::begin(printable), std::end(printable), *code) == std::end(printable)) {
            return fail("it uses primitive " + std::to_string(*code) + ", which cannot be printed");
        }
        // Moiré and thermal are handled before the exposure test because their field 1 is the
        // centre's x, not an exposure; otherwise a centre at x 0 would be dropped.
        if (*code == 6) {
            // moiré: centre x, centre y, outer diameter, ring thickness, gap
            // between rings, most rings, crosshair thickness and length,
            // rotation; always exposed. Each ring is four quarters of the
            // ring, the crosshair two bars through the centre.
            if (!need(9)) {
                return fail("a moir\u00E9 lacks numbers");
            }
            const double outer = n[3], thickness = n[4], gap = n[5], rings = n[6];
            const double barWidth = n[7], barLength = n[8], rotation = need(10) ? n[9] : 0.0;
            if (!(outer >= 0.0) || !(thickness >= 0.0) || !(gap >= 0.0) || !(rings >= 0.0) ||
                !(barWidth >= 0.0) || !(barLength >= 0.0)) {
                return fail("a moir\u00E9 cannot be read");
            }
            // The rings drawn: no more than asked for, nor than fit in the diameter.
            const double drawn =
                thickness > 0.0 ? std::min(std::floor(rings), std::ceil(outer / (2.0 * (thickness + gap))))
                                : 0.0;
            if (drawn > maximumMoireRings) {
                return fail("a moir\u00E9 has more rings than can be printed");
            }
            const Coordinate center{n[1], n[2], 0.0};
            // Example: outer 10, thickness 1, gap 1 and five rings asked for gives ceil(10/4) = 3
            // rings, with outer diameters 10, 6 and 2 and inner diameters 8, 4 and 0. A thickness
            // of 0 draws no rings.
            for (double ring = 0.0; ring < drawn; ring += 1.0) {
                const double ringOuter = outer - 2.0 * ring * (thickness + gap);
                // Once a ring's outer diameter reaches zero, the rings end, since every later ring
                // is smaller.
                if (!(ringOuter > 0.0)) {
                    break;
                }
                // Checked for each ring, because one moiré can add many outlines.
                if (exceeds()) {
                    result.exceededPoints = true;
                    return fail("its shapes would hold more than " + std::to_string(maximumPoints) +
                                " points");
                }
                // The inner diameter is clamped at 0, so the innermost ring can come out as a full
                // disc.
                const double ringInner = std::max(0.0, ringOuter - 2.0 * thickness);
                for (std::vector<Coordinate>& quarter :
                     thermalOutlines(center, ringOuter, ringInner, 0.0, chordSag)) {
                    result.outlines.push_back(rotated(std::move(quarter), rotation));
                }
            }
            if (barWidth > 0.0 && barLength > 0.0) {
                // Two bars cross at the centre, one barLength along x and barWidth along y, the
                // other the same turned a quarter turn. Both are skipped unless width and length
                // are positive.
                for (const auto& [w, h] : {std::pair{barLength / 2.0, barWidth / 2.0},
                                           std::pair{barWidth / 2.0, barLength / 2.0}}) {
                    result.outlines.push_back(rotated({{center.x - w, center.y - h, 0},
                                                       {center.x + w, center.y - h, 0},
                                                       {center.x + w, center.y + h, 0},
                                                       {center.x - w, center.y + h, 0}},
                                                      rotation));
                }
            }
            continue;
        }
        if (*code == 7) {
            // thermal: centre x, centre y, outer diameter, inner diameter,
            // gap, rotation; always exposed, so it has no exposure number.
            if (!need(6)) {
                return fail("a thermal lacks numbers");
            }
            const double outer = n[3], inner = n[4], gap = n[5];
            // The ring needs outer above inner and gap squared times 2 below outer squared: outer
            // 2 with gap 1.5 fails, since 2 x 2.25 = 4.5 is not below 4.
            if (!(inner >= 0.0) || !(outer > inner) || !(gap >= 0.0) || !(gap * gap * 2.0 < outer * outer)) {
                return fail("a thermal's diameters and gap leave no ring");
            }
            for (std::vector<Coordinate>& quarter :
                 thermalOutlines({n[1], n[2], 0.0}, outer, inner, gap, chordSag)) {
                result.outlines.push_back(rotated(std::move(quarter), need(7) ? n[6] : 0.0));
            }
            continue;
        }
        // Only the plain primitives reach here, and for them field 1 is the exposure; an exposure
        // of 0 would cut a hole, which is left out and flagged instead.
        if (n[1] == 0.0) {
            // Exposure off: a hole in what the other primitives cover.
            result.leftOutClearParts = true;
            continue;
        }
        switch (*code) {
        case 1: // circle: exposure, diameter, centre x, centre y[, rotation]
            if (!need(5)) {
                return fail("a circle lacks numbers");
            }
            // Only the centre is rotated; field 2 is the diameter.
            result.discs.push_back({rotated(Coordinate{n[3], n[4], 0}, need(6) ? n[5] : 0.0), n[2]});
            break;
        case 2:
        case 20: // vector line: exposure, width, start x, start y, end x, end y, rotation
            if (!need(8)) {
                return fail("a vector line lacks numbers");
            }
            // A zero-length line adds nothing and does not fail; its rotation, field 7, is
            // required.
            if (auto outline = strokeOutline({n[3], n[4], 0}, {n[5], n[6], 0}, n[2]); !outline.empty()) {
                result.outlines.push_back(rotated(std::move(outline), n[7]));
            }
            break;
        case 21: { // centre line: exposure, width, height, centre x, centre y, rotation
            if (!need(7)) {
                return fail("a centre line lacks numbers");
            }
            // Fields 2 and 3 are the full width and height, halved here to place the corners
            // around the centre.
            const double w = n[2] / 2.0, h = n[3] / 2.0, cx = n[4], cy = n[5];
            result.outlines.push_back(rotated(
                {{cx - w, cy - h, 0}, {cx + w, cy - h, 0}, {cx + w, cy + h, 0}, {cx - w, cy + h, 0}}, n[6]));
            break;
        }
        case 4: { // outline: exposure, vertices, (vertices + 1) points, rotation
            // The vertex count is compared with the number of fields before the cast, so a huge or
            // non-finite count never reaches the size check below; a count of 4.7 is cut to 4.
            if (!need(3) || !(n[2] >= 1.0) || n[2] > static_cast<double>(n.size())) {
                return fail("an outline lacks numbers");
            }
            const auto vertices = static_cast<std::size_t>(n[2]);
            // A count of v needs 3 leading fields, v + 1 points of two numbers each, and the
            // rotation: for v = 3 that is 12 numbers.
            if (!need(3 + 2 * (vertices + 1) + 1)) {
                return fail("an outline lacks numbers");
            }
            std::vector<Coordinate> outline;
            outline.reserve(vertices);
            // Only the first v points are stored; point v + 1, which closes the outline, is
            // counted in the check above but not kept.
            for (std::size_t i = 0; i < vertices; ++i) {
                outline.push_back({n[3 + 2 * i], n[4 + 2 * i], 0});
            }
            result.outlines.push_back(rotated(std::move(outline), n[3 + 2 * (vertices + 1)]));
            break;
        }
        case 5: { // polygon: exposure, vertices, centre x, centre y, diameter, rotation
            // The vertex count must lie between 3 and the cap, and it is cut to an integer.
            if (!need(7) || !(n[2] >= 3.0) || n[2] > static_cast<double>(maximumPolygonVertices)) {
                return fail("a polygon cannot be read");
            }
            const auto vertices = static_cast<std::size_t>(n[2]);
            std::vector<Coordinate> outline;
            outline.reserve(vertices);
            for (std::size_t i = 0; i < vertices; ++i) {
                // The vertices sit evenly on a circle of diameter field 5, the first at angle 0,
                // straight along x from the centre, before rotation.
                const double a = 2.0 * pi * static_cast<double>(i) / static_cast<double>(vertices);
                outline.push_back({n[3] + n[5] / 2.0 * std::cos(a), n[4] + n[5] / 2.0 * std::sin(a), 0});
            }
            result.outlines.push_back(rotated(std::move(outline), n[6]));
            break;
        }
        default:
            return fail("it uses primitive " + std::to_string(*code) + ", which cannot be printed");
        }
    }
    // Weighs the last block's shapes, which the check at the top of the loop never reaches.
    if (exceeds()) {
        result.exceededPoints = true;
        return fail("its shapes would hold more than " + std::to_string(maximumPoints) + " points");
    }
    return result;
}

} // namespace VeltranePatterns
