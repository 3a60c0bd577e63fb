#pragma once
// The printable parts of one shape that many places share: a photoplot flashes
// the same pad thousands of times, and a pattern that kept every part of every
// flash as an item of its own spent most of its memory and time on copies.
// The parts lie about the shape's origin; a part at a place is the item the
// import would have made there: every x and y of the part added to the
// place's, every z the place's.
//
// Only the kinds a pad is made of are parts: polygons, arc fills and
// rectangular fills; and lines and arcs, the tracks of a block a photoplot
// repeats at many places. What
// ordering and drawing read of a part at a place (its box, where it starts
// and ends) is worked out here without making the item, and is always what
// the made item itself would answer.

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "VeltranePatterns/Source/Geometry/Coordinate.hpp"
#include "VeltranePatterns/Source/Geometry/Limits.hpp"
#include "VeltranePatterns/Source/Items/PatternItem.hpp"

namespace VeltranePatterns {

class SharedShape {
  public:
    // Whether an item of the kind can be a part.
    static bool canBePart(PatternItemKind kind) {
        return kind == PatternItemKind::polygon || kind == PatternItemKind::arcFill ||
               kind == PatternItemKind::fill || kind == PatternItemKind::line || kind == PatternItemKind::arc;
    }

    // The parts must be of the kinds canBePart() allows; anything else stops
    // the program.
    explicit SharedShape(std::vector<PatternItemPtr> parts);

    std::size_t partCount() const { return parts_.size(); }
    // The part about the shape's origin.
    const PatternItemPtr& part(std::size_t k) const { return parts_[k]; }
    PatternItemKind partKind(std::size_t k) const { return parts_[k]->kind(); }

    // The part made at the place, reversed when asked for.
    PatternItemPtr partAt(std::size_t k, const Coordinate& place, bool reversed = false) const;
    // What the part made at the place would answer, without making it.
    Limits partLimitsAt(std::size_t k, const Coordinate& place, bool reversed = false) const;
    Coordinate partStartAt(std::size_t k, const Coordinate& place, bool reversed = false) const;
    std::optional<Coordinate> partEndAt(std::size_t k, const Coordinate& place, bool reversed = false) const;

    // A part's coordinate at a place.
    static Coordinate moved(const Coordinate& point, const Coordinate& place) {
        return {place.x + point.x, place.y + point.y, place.z};
    }
    // A point at a step from a moved centre, as an item adds the step to its centre.
    static Coordinate stepped(const Coordinate& center, const Coordinate& step) {
        return {center.x + step.x, center.y + step.y, center.z};
    }

  private:
    // What an arc fill or arc part answers, measured once about the origin:
    // its points lie at these steps from its centre (the same products the
    // item itself adds to its centre), and its box this far round it. An arc
    // reversed starts where it ended and ends where it started.
    struct ArcFillReach {
        Coordinate start;
        Coordinate end;
        Coordinate reversedStart;
        Coordinate reversedEnd;
        double radius = 0.0;
    };

    std::vector<PatternItemPtr> parts_;
    // For each part: what it reaches, when it is an arc fill or an arc.
    std::vector<ArcFillReach> reaches_;
};

using SharedShapePtr = std::shared_ptr<const SharedShape>;

} // namespace VeltranePatterns
