#include "VeltranePatterns/Source/ToolPaths/ConvexPolygons.hpp"

#include <cmath>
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

// Whether a reading gives the outline back as its one part: it turns one way
// at every vertex, strictly, as the convex split reckons turns, and goes
// round once (so it is convex, and the convex split gives it whole), has an
// area that is a finite number (as the split's check needs) and has no
// collinear points to lose. An outline goes round once when its edges' rise
// changes sign twice on the way round, once at the top and once at the bottom
// (edges without rise between are passed over); twice more for every further
// time round. Every piece of a region passes here, so the turns, the rises
// and the area are taken in one walk round the outline, without a copy of it.
bool readsBackAsItself(const std::vector<Coordinate>& outline) {
    const std::size_t n = outline.size();
    if (n < 3) {
        return false;
    }
    bool negative = false;
    bool positive = false;
    int changes = 0;
    int lastSign = 0;
    int firstSign = 0;
    double twiceArea = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        const Coordinate& before = outline[i == 0 ? n - 1 : i - 1];
        const Coordinate& vertex = outline[i];
        const Coordinate& after = outline[i + 1 == n ? 0 : i + 1];
        // (A - P) x (B - P), as polygonVertexTurns gives it.
        const double turn = (before.x - vertex.x) * (after.y - vertex.y) - (after.x - vertex.x) * (before.y - vertex.y);
        negative = negative || turn < 0.0;
        positive = positive || turn > 0.0;
        if (turn == 0.0 || (negative && positive)) {
            return false;
        }
        const double rise = after.y - vertex.y;
        const int sign = rise > 0.0 ? 1 : (rise < 0.0 ? -1 : 0);
        if (sign != 0) {
            firstSign = firstSign == 0 ? sign : firstSign;
            changes += lastSign != 0 && sign != lastSign ? 1 : 0;
            lastSign = sign;
        }
        // Summed in signedArea's order, so that it is the same number.
        twiceArea += vertex.x * after.y - after.x * vertex.y;
    }
    changes += lastSign != 0 && lastSign != firstSign ? 1 : 0;
    const double area = twiceArea / 2.0;
    return changes == 2 && area != 0.0 && std::isfinite(area) && keepsEveryPolygonPoint(outline);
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

// Appends the parts of the outline that read back as themselves, in order.
// The outline without its flat corners stands when a reading would give it
// back whole; otherwise it is cut into its convex parts, and each is read
// again. Each round that changes a part leaves it fewer vertices or cuts it
// into smaller ones; the bound only guards against an outline that the split
// keeps reshaping, and a part still not standing then is cut no further.
// False when any reading is refused.
bool appendStableParts(std::vector<Coordinate>&& outline, OutlineParts& stable, int roundsLeft) {
    std::vector<Coordinate> turning = withoutFlatCorners(std::move(outline));
    if (turning.empty() || areaWithinRounding(turning)) {
        return true; // nothing of it to print, nor to read back
    }
    if (readsBackAsItself(turning)) {
        stable.push_back(std::move(turning));
        return true;
    }
    OutlineParts parts;
    if (!appendConvexParts(turning, parts)) {
        return false;
    }
    for (std::vector<Coordinate>& part : parts) {
        if (roundsLeft == 0) {
            stable.push_back(std::move(part));
        } else if (!appendStableParts(std::move(part), stable, roundsLeft - 1)) {
            return false;
        }
    }
    return true;
}

constexpr int readingRounds = 32;

} // namespace

bool standsWhole(const std::vector<Coordinate>& outline) {
    // As appendStableParts reads it: nothing flat to drop, and a reading
    // gives it back whole.
    return outline.size() >= 3 && !hasFlatCorner(outline) && !areaWithinRounding(outline) &&
           readsBackAsItself(outline);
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
    // The stable parts of one part at a time, in room that serves them all.
    OutlineParts stable;
    for (std::vector<Coordinate>& part : parts) {
        stable.clear();
        if (!appendStableParts(std::move(part), stable, readingRounds)) {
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
