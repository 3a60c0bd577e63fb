#include "VeltranePatterns/Source/ToolPaths/ConvexPolygons.hpp"

#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>

#include "VeltranePatterns/Source/Items/Polygon.hpp"
#include "VeltranePatterns/Source/ToolPaths/EvenOddRegion.hpp"
#include "VeltranePatterns/Source/ToolPaths/PolygonOutline.hpp"
#include "VeltranePatterns/Source/ToolPaths/RegionFill.hpp"

namespace VeltranePatterns {

namespace {

// The turning of the edges once round the outline, in radians: 2 pi (or -2 pi)
// for an outline that goes round once, a multiple for one that winds more.
double totalTurning(const std::vector<Coordinate>& outline) {
    const std::size_t n = outline.size();
    double turning = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        const Coordinate& a = outline[i];
        const Coordinate& b = outline[(i + 1) % n];
        const Coordinate& c = outline[(i + 2) % n];
        const double cross = (b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x);
        const double dot = (b.x - a.x) * (c.x - b.x) + (b.y - a.y) * (c.y - b.y);
        turning += std::atan2(cross, dot);
    }
    return turning;
}

// Whether the parts tile the outline: every part with area goes round once,
// and their areas, all taken as positive, add up to the outline's. The parts'
// signed areas always add up to the outline's, so the areas add up as well
// only when no part runs the other way; parts that each go round once the
// outline's way, in an outline that goes round once, then neither overlap nor
// leave the outline.
bool partsTileOutline(const std::vector<std::vector<Coordinate>>& parts, double outlineArea) {
    const double tolerance = 1e-9 * std::fabs(outlineArea);
    double covered = 0.0;
    for (const std::vector<Coordinate>& part : parts) {
        const double area = signedArea(part);
        if (std::fabs(area) <= tolerance) {
            continue;
        }
        if (!(std::fabs(std::fabs(totalTurning(part)) - 2.0 * std::numbers::pi) < 1e-6)) {
            return false;
        }
        covered += std::fabs(area);
    }
    return std::fabs(covered - std::fabs(outlineArea)) <= tolerance;
}

// Whether the outline's signed area is the area of its even-odd region: its
// edges do not cross, and it winds round no place more than once (as it does
// where it runs round twice along its own edges). Only then do parts that
// tile the signed area tile the region.
bool enclosesItsSignedArea(const std::vector<Coordinate>& outline, double area) {
    const EvenOddPieces region =
        evenOddPieces(outline, maximumRegionPieceVertices, area > 0.0, PiecesWanted::whenCrossing);
    return region.tiled && !region.crossesItself &&
           std::fabs(region.area - std::fabs(area)) <= 1e-9 * std::fabs(area);
}

using OutlineParts = std::vector<std::vector<Coordinate>>;

// What a reading makes of an outline, as far as one walk round it tells.
enum class Reading : std::uint8_t {
    // Given back whole: the outline is its own one stable part.
    standsAsItIs,
    // Dropped: it has no flat corner and encloses no area beyond rounding.
    enclosesNothing,
    // It has a flat corner to drop, or is cut or thinned: the full reading
    // tells what it becomes.
    reshaped
};

// Whether a reading gives the outline back as its one part: it has no flat
// corner (withoutFlatCorners keeps it), encloses an area beyond rounding
// (areaWithinRounding), turns one way at every vertex, strictly, as the
// convex split reckons turns, and goes round once (so it is convex, and the
// convex split gives it whole), has an area that is a finite number (as the
// split's check needs) and has no collinear points to lose. An outline goes
// round once when its edges' rise changes sign twice on the way round, once
// at the top and once at the bottom (edges without rise between are passed
// over); twice more for every further time round. Every piece of a region
// passes here, so it is read without a copy: one walk round it takes its
// corners' flatness and turns, its rises and its area, and stops at the
// first vertex that settles that the outline is reshaped; a second takes the
// bound on what rounding makes of its area.
Reading readingOf(const std::vector<Coordinate>& outline) {
    const std::size_t n = outline.size();
    if (n < 3) {
        return Reading::reshaped;
    }
    EveryPointKeptProof kept;
    bool negative = false;
    bool positive = false;
    int changes = 0;
    int lastSign = 0;
    int firstSign = 0;
    double twiceArea = 0.0;
    // Each vertex with the one before it, and the step from that one to it,
    // which is the step on from the vertex before, carried along: the same
    // differences the flatness and the turn take.
    const Coordinate* before = &outline[n - 1];
    double stepX = outline[0].x - before->x;
    double stepY = outline[0].y - before->y;
    for (std::size_t i = 0; i < n; ++i) {
        const Coordinate& vertex = outline[i];
        const Coordinate& after = outline[i + 1 == n ? 0 : i + 1];
        const double nextX = after.x - vertex.x;
        const double nextY = after.y - vertex.y;
        const double spanX = after.x - before->x;
        const double spanY = after.y - before->y;
        // flatnessAt(before, vertex, after).
        const double flatness = stepX * spanY - stepY * spanX;
        if (flatness == 0.0) {
            return Reading::reshaped;
        }
        kept.addCorner(flatness, spanX * spanX + spanY * spanY);
        // (A - P) x (B - P), as polygonVertexTurns gives it: A - P is the
        // step to the vertex turned round, which turns each product and
        // their difference exactly.
        const double turn = nextX * stepY - stepX * nextY;
        negative = negative || turn < 0.0;
        positive = positive || turn > 0.0;
        if (turn == 0.0 || (negative && positive)) {
            return Reading::reshaped; // or without area: the full reading tells
        }
        const int sign = nextY > 0.0 ? 1 : (nextY < 0.0 ? -1 : 0);
        if (sign != 0) {
            firstSign = firstSign == 0 ? sign : firstSign;
            changes += lastSign != 0 && sign != lastSign ? 1 : 0;
            lastSign = sign;
        }
        // Summed in signedArea's order, so that it is the same number.
        twiceArea += vertex.x * after.y - after.x * vertex.y;
        before = &vertex;
        stepX = nextX;
        stepY = nextY;
    }
    AreaRoundingBound rounding(outline.front());
    OutlineSize size(outline.front());
    for (std::size_t i = 1; i < n; ++i) {
        rounding.addPoint(outline[i]);
        size.add(outline[i]);
    }
    rounding.close();
    if (rounding.withinRounding()) {
        return Reading::enclosesNothing;
    }
    changes += lastSign != 0 && lastSign != firstSign ? 1 : 0;
    const double area = twiceArea / 2.0;
    return changes == 2 && area != 0.0 && std::isfinite(area) &&
                   (kept.proven(size.size()) || keepsEveryPolygonPoint(outline))
               ? Reading::standsAsItIs
               : Reading::reshaped;
}

// Appends the convex parts of an outline without its flat corners, each
// without its collinear points; parts left with fewer than three vertices
// have no area. False when convexPartsOfOutline refuses the outline.
bool appendConvexParts(const std::vector<Coordinate>& turning, OutlineParts& parts) {
    RegionPieces convex = convexPartsOfOutline(turning);
    if (convex.refused) {
        return false;
    }
    for (std::vector<Coordinate>& part : convex.pieces) {
        std::vector<Coordinate> thinned = removeCollinearPolygonPoints(std::move(part));
        if (thinned.size() >= 3) {
            parts.push_back(std::move(thinned));
        }
    }
    return true;
}

bool appendStableParts(std::vector<Coordinate>&& outline, OutlineParts& stable, int roundsLeft);

// Appends the triangles of a fan from the part's first vertex that stand as
// themselves. A part that readings still reshape once the rounds are spent (a
// long run of nearly collinear vertices, as an arc of a huge radius gives,
// can lose a few at a time and be cut again without end) is convex, but for
// rounding, so its fan tiles it; a triangle stands unless it encloses nothing
// beyond rounding, and then it is dropped. Each is given back whole by a
// reading, as the part would not be.
void appendStandingFan(const std::vector<Coordinate>& part, OutlineParts& stable) {
    for (std::size_t i = 1; i + 1 < part.size(); ++i) {
        std::vector<Coordinate> triangle{part.front(), part[i], part[i + 1]};
        if (readingOf(triangle) == Reading::standsAsItIs) {
            stable.push_back(std::move(triangle));
        }
    }
}

// Appends the parts that a reading makes of an outline it reshapes, in
// order. The outline without its flat corners stands when a reading would
// give it back whole; otherwise it is cut into its convex parts, and each is
// read again. Each round that changes a part leaves it fewer vertices or
// cuts it into smaller ones; the bound guards against an outline that the
// split keeps reshaping, and a part still not standing then is cut into the
// triangles of its fan, which stand. False when any reading is refused.
bool appendReshapedParts(std::vector<Coordinate>&& outline, OutlineParts& stable, int roundsLeft) {
    std::vector<Coordinate> turning = withoutFlatCorners(std::move(outline));
    if (turning.empty() || areaWithinRounding(turning)) {
        return true; // nothing of it to print, nor to read back
    }
    // Without flat corners and with an area beyond rounding, the outline is
    // either given back whole or cut.
    if (readingOf(turning) == Reading::standsAsItIs) {
        stable.push_back(std::move(turning));
        return true;
    }
    OutlineParts parts;
    if (!appendConvexParts(turning, parts)) {
        return false;
    }
    for (std::vector<Coordinate>& part : parts) {
        if (roundsLeft == 0) {
            if (readingOf(part) == Reading::standsAsItIs) {
                stable.push_back(std::move(part));
            } else {
                appendStandingFan(part, stable);
            }
        } else if (!appendStableParts(std::move(part), stable, roundsLeft - 1)) {
            return false;
        }
    }
    return true;
}

// Appends the parts of the outline that read back as themselves, in order:
// the outline itself when it stands, none when it encloses nothing, else
// the parts a reading makes of it. False when any reading is refused.
bool appendStableParts(std::vector<Coordinate>&& outline, OutlineParts& stable, int roundsLeft) {
    switch (readingOf(outline)) {
    case Reading::standsAsItIs:
        stable.push_back(std::move(outline));
        return true;
    case Reading::enclosesNothing:
        return true;
    case Reading::reshaped:
        break;
    }
    return appendReshapedParts(std::move(outline), stable, roundsLeft);
}

constexpr int readingRounds = 32;

} // namespace

bool standsWhole(const std::vector<Coordinate>& outline) {
    return readingOf(outline) == Reading::standsAsItIs;
}

RegionPieces stableConvexParts(const std::vector<Coordinate>& outline) {
    RegionPieces parts;
    if (!appendStableParts(std::vector<Coordinate>(outline), parts.pieces, readingRounds)) {
        return {{}, true};
    }
    return parts;
}

FilledRegion polygonsOfParts(std::vector<std::vector<Coordinate>>&& parts) {
    FilledRegion filled;
    filled.polygons.reserve(parts.size());
    // The stable parts of one reshaped part at a time, in room that serves
    // them all; most parts stand as they are.
    OutlineParts stable;
    for (std::vector<Coordinate>& part : parts) {
        const Reading reading = readingOf(part);
        if (reading == Reading::standsAsItIs) {
            filled.polygons.push_back(std::make_shared<const Polygon>(std::move(part)));
            continue;
        }
        if (reading == Reading::enclosesNothing) {
            continue;
        }
        stable.clear();
        if (!appendReshapedParts(std::move(part), stable, readingRounds)) {
            return {{}, true};
        }
        for (std::vector<Coordinate>& piece : stable) {
            filled.polygons.push_back(std::make_shared<const Polygon>(std::move(piece)));
        }
    }
    return filled;
}

RegionPieces convexPartsOfOutline(const std::vector<Coordinate>& outline) {
    // The split is checked against the outline's area, which says nothing
    // when it is 0 or no finite number: the region's pieces serve those.
    const double area = signedArea(outline);
    if (area != 0.0 && std::isfinite(area)) {
        std::vector<std::vector<Coordinate>> parts = splitPolygonIntoConvexParts(outline);
        // One part that goes round once is the convex outline itself.
        if (partsTileOutline(parts, area) && (parts.size() == 1 || enclosesItsSignedArea(outline, area))) {
            return {std::move(parts), false};
        }
    }
    return regionPieces(outline);
}

FilledRegion convexPolygonsForOutline(const std::vector<Coordinate>& outline) {
    return polygonsOfParts({outline});
}

} // namespace VeltranePatterns
