/*
 * Builds a synthetic copper layer of filled zones from a fixed-seed random stream and writes it as
 * Gerber text. ZonesGenerator::generate splits the board into boxes. Each box becomes either
 * islands cut apart by crossing tracks, with notches and a grid of via, pad and thermal holes, or
 * a grid of small rounded squares. joinHoles stitches each island's holes into its outline, so
 * every region is a single contour. Regions, tracks and flashes collect in the generator's layer_,
 * which generate moves out at the end. zonesLayerText then emits the regions as G36/G37 blocks,
 * the tracks with aperture D10, and the flashes grouped by apertures 11 to 14.
 */
#pragma once
// A board's copper layer with its filled zones as PCB programs write it, for
// the benchmarks: the generator behind GerberZonesBench (whose head says what
// the layer holds) and the text of its Gerber file, all from one fixed seed.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace GerberBenchmarks::Zones {

constexpr double zonesPi = 3.141592653589793;
constexpr double zonesBoardWidth = 100.0;
constexpr double zonesBoardHeight = 80.0;
// The full spacing between neighbouring zones; split takes half of it from each side of every cut.
constexpr double zoneGap = 1.0;
// Every curve is cut into segments of an equal turn, so many to the circle.
constexpr int segmentsPerCircle = 64;
// Holes sit on a grid with this pitch, each moved by up to holeJitter in x and y.
constexpr double holePitch = 1.0;
constexpr double holeJitter = 0.05;
constexpr double trackWidth = 0.25;
constexpr double trackClearance = 0.25;
constexpr double zoneCornerRadius = 0.25;
// These sizes match the apertures defined in zonesLayerText: a 0.4 via is D11, the 0.5 by 0.4 pad
// is D12 or D13 when turned, and the 0.45 thermal pad is D14.
constexpr double viaDiameter = 0.4;
constexpr double viaClearance = 0.15;
constexpr double padWidth = 0.5;
constexpr double padHeight = 0.4;
constexpr double padClearance = 0.15;
constexpr double thermalPadDiameter = 0.45;
constexpr double thermalClearance = 0.2;
constexpr double spokeHalfWidth = 0.1;
// The thermal spokes' turn from the axes: round pads have them diagonal.
constexpr double spokeTurn = zonesPi / 4;

struct ZonePoint {
    double x;
    double y;
};
using ZoneContour = std::vector<ZonePoint>;

struct ZoneSegment {
    ZonePoint from;
    ZonePoint to;
    // A quarter arc about the centre when set, clockwise or not.
    bool arc = false;
    bool clockwise = false;
    ZonePoint center{};
};

// aperture is one of the D codes 11 to 14 from the aperture list that zonesLayerText writes.
struct ZoneFlash {
    int aperture;
    ZonePoint at;
};

// What the layer draws: the regions, then the tracks and the flashes.
struct ZonesLayer {
    std::vector<ZoneContour> regions;
    std::vector<ZoneSegment> tracks;
    std::vector<ZoneFlash> flashes;
};

class ZonesRandom {
  public:
    double uniform(double low, double high) {
        // Divides a 32-bit engine output by 2^32, so the result lies in [low, high) and never
        // reaches high. For example, an output of 2^31 in uniform(0.3, 0.7) gives 0.5.
        return low + (high - low) * (static_cast<double>(engine_()) / 4294967296.0);
    }
    bool chance(double probability) { return uniform(0.0, 1.0) < probability; }

  private:
    // The fixed seed makes every run produce the same layer.
    std::mt19937 engine_{20261212u};
};

// Appends the arc's points from one angle to the other, both ends included.
inline void appendArc(ZoneContour& contour, ZonePoint center, double radius, double from, double to) {
    // The number of steps is proportional to the sweep and is at least 1. A quarter turn gives
    // ceil(16) = 16 steps, so 17 points.
    const int steps =
        std::max(1, static_cast<int>(std::ceil(std::fabs(to - from) / (2.0 * zonesPi) * segmentsPerCircle)));
    for (int k = 0; k <= steps; ++k) {
        const double a = from + (to - from) * k / steps;
        contour.push_back({center.x + radius * std::cos(a), center.y + radius * std::sin(a)});
    }
}

inline ZoneContour circle(ZonePoint center, double radius) {
    ZoneContour contour;
    appendArc(contour, center, radius, 0.0, 2.0 * zonesPi);
    // A full turn ends on its starting angle, so the last point repeats the first; removing it
    // leaves 64 distinct points.
    contour.pop_back();
    return contour;
}

// A rectangle of the given half sizes with round corners, counter-clockwise.
inline ZoneContour roundedRectangle(ZonePoint center, double halfWidth, double halfHeight, double radius) {
    ZoneContour contour;
    // ix and iy are the offsets from the centre to the centres of the corner arcs, so radius must
    // not exceed either half size.
    const double ix = halfWidth - radius;
    const double iy = halfHeight - radius;
    appendArc(contour, {center.x + ix, center.y - iy}, radius, -zonesPi / 2, 0.0);
    appendArc(contour, {center.x + ix, center.y + iy}, radius, 0.0, zonesPi / 2);
    appendArc(contour, {center.x - ix, center.y + iy}, radius, zonesPi / 2, zonesPi);
    appendArc(contour, {center.x - ix, center.y - iy}, radius, zonesPi, 3 * zonesPi / 2);
    return contour;
}

// The four holes a thermal relief leaves around a pad: the clearance disc less
// the two spokes across it, counter-clockwise, each from the corner where its
// spokes' edges meet.
inline std::vector<ZoneContour> thermalHoles(ZonePoint center) {
    // The outer radius of the relief: the pad radius 0.225 plus the clearance 0.2, giving 0.425.
    const double radius = thermalPadDiameter / 2 + thermalClearance;
    // The angle from a spoke's axis at which that spoke's edge, spokeHalfWidth away from the axis,
    // meets the clearance circle.
    const double spokeAngle = std::asin(spokeHalfWidth / radius);
    std::vector<ZoneContour> holes;
    for (int quarter = 0; quarter < 4; ++quarter) {
        const double from = spokeTurn + quarter * zonesPi / 2;
        ZoneContour hole;
        const double to = from + zonesPi / 2;
        // from and to are perpendicular spoke directions, so this point lies spokeHalfWidth from
        // both axes. That is where the two spoke edges bounding this quarter cross.
        hole.push_back({center.x + spokeHalfWidth * (std::cos(from) + std::cos(to)),
                        center.y + spokeHalfWidth * (std::sin(from) + std::sin(to))});
        appendArc(hole, center, radius, from + spokeAngle, from + zonesPi / 2 - spokeAngle);
        holes.push_back(std::move(hole));
    }
    return holes;
}

// Joins each hole (given counter-clockwise) to the counter-clockwise outline by
// a cut-in line from the hole's leftmost corner to the nearest edge on its
// left, holes taken from left to right: the outline becomes one contour that
// runs along each cut twice, once each way, and round the hole clockwise.
inline void joinHoles(ZoneContour& outline, std::vector<ZoneContour> holes) {
    const auto leftmost = [](const ZoneContour& hole) {
        return static_cast<std::size_t>(
            std::min_element(hole.begin(), hole.end(), [](ZonePoint a, ZonePoint b) { return a.x < b.x; }) -
            hole.begin());
    };
    // Holes are joined in order of their leftmost x. A hole whose leftmost point lies right of p
    // cannot reach across p's leftward cut, and every hole that could is already part of the
    // outline.
    std::sort(holes.begin(), holes.end(), [&leftmost](const ZoneContour& a, const ZoneContour& b) {
        return a[leftmost(a)].x < b[leftmost(b)].x;
    });
    for (ZoneContour& hole : holes) {
        // Reversing the counter-clockwise hole makes it clockwise, as a hole must run inside a
        // counter-clockwise outline.
        std::reverse(hole.begin(), hole.end());
        const std::size_t start = leftmost(hole);
        const ZonePoint p = hole[start];
        std::size_t edge = outline.size();
        double cutX = -std::numeric_limits<double>::infinity();
        for (std::size_t i = 0; i < outline.size(); ++i) {
            const ZonePoint a = outline[i];
            const ZonePoint b = outline[(i + 1) % outline.size()];
            // This half-open test counts a vertex lying exactly on p.y for only one of its two
            // edges. It also skips horizontal edges, so the division below never has a zero
            // denominator.
            if ((a.y <= p.y) != (b.y <= p.y)) {
                const double x = a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y);
                // Among the crossings left of p, the largest x is the nearest edge, so the cut
                // line crosses nothing else.
                if (x < p.x && x > cutX) {
                    cutX = x;
                    edge = i;
                }
            }
        }
        // Without a crossing on the left there is nowhere to attach the hole, so the function
        // throws instead of emitting a broken contour.
        if (edge == outline.size()) {
            throw std::logic_error("a zone's hole has no edge on its left");
        }
        ZoneContour joined;
        joined.reserve(hole.size() + 3);
        joined.push_back({cutX, p.y});
        // Takes hole.size() + 1 points, so the loop returns to the leftmost corner before the cut
        // is walked back.
        for (std::size_t k = 0; k <= hole.size(); ++k) {
            joined.push_back(hole[(start + k) % hole.size()]);
        }
        joined.push_back({cutX, p.y});
        // Inserted after outline[edge], so the outline runs from that edge's start to the cut,
        // round the hole, back to the cut, and on to the edge's end.
        outline.insert(outline.begin() + static_cast<std::ptrdiff_t>(edge + 1), joined.begin(), joined.end());
    }
}

struct Box {
    double x0;
    double y0;
    double x1;
    double y1;
    double width() const { return x1 - x0; }
    double height() const { return y1 - y0; }
};

// A notch cut into an island's bottom or top edge by a track that ends inside it.
struct Notch {
    double x;
    double depth;
    bool fromTop;
};

// The half width of the gap a track cuts: half the 0.25 track plus its 0.25 clearance, giving
// 0.375.
constexpr double notchHalfWidth = trackWidth / 2 + trackClearance;

class ZonesGenerator {
  public:
    ZonesLayer generate() {
        std::vector<Box> zones;
        // The board is inset by zoneGap on every side before splitting.
        split({zoneGap, zoneGap, zonesBoardWidth - zoneGap, zonesBoardHeight - zoneGap}, 0, zones);
        for (const Box& zone : zones) {
            // Only zones under 150 mm² may become fragmented zones, each with an even chance.
            if (zone.width() * zone.height() < 150.0 && random_.chance(0.5)) {
                fragmentedZone(zone);
            } else {
                islandsOf(zone);
            }
        }
        return std::move(layer_);
    }

  private:
    // Cuts the board into zones, a zone's gap to its neighbours taken from it.
    void split(const Box& box, int depth, std::vector<Box>& zones) {
        const bool small = box.width() * box.height() < 40.0 || box.width() < 6.0 || box.height() < 6.0;
        // Recursion stops at depth 7, at a small box, or from depth 4 with a one in four chance.
        if (depth >= 7 || small || (depth >= 4 && random_.chance(0.25))) {
            zones.push_back(box);
            return;
        }
        const bool alongX = box.width() > box.height();
        // The cut goes across the longer side at 30 to 70 percent. For example, the 98 mm wide
        // first box cut at 0.5 gives x = 50, with halves ending at 49.5 and starting at 50.5.
        const double at = random_.uniform(0.3, 0.7);
        if (alongX) {
            const double x = box.x0 + box.width() * at;
            split({box.x0, box.y0, x - zoneGap / 2, box.y1}, depth + 1, zones);
            split({x + zoneGap / 2, box.y0, box.x1, box.y1}, depth + 1, zones);
        } else {
            const double y = box.y0 + box.height() * at;
            split({box.x0, box.y0, box.x1, y - zoneGap / 2}, depth + 1, zones);
            split({box.x0, y + zoneGap / 2, box.x1, box.y1}, depth + 1, zones);
        }
    }

    // A zone that tracks crossing it split into islands, each with notches and holes.
    void islandsOf(const Box& zone) {
        std::vector<Box> islands{zone};
        // There are no crossings with half chance, otherwise 1 or 2, since uniform(0, 2) truncates
        // to 0 or 1.
        const int crossings = random_.chance(0.5) ? 1 + static_cast<int>(random_.uniform(0.0, 2.0)) : 0;
        for (int c = 0; c < crossings; ++c) {
            std::sort(islands.begin(), islands.end(), [](const Box& a, const Box& b) {
                return a.width() * a.height() > b.width() * b.height();
            });
            const Box largest = islands.front();
            // Crossing stops once even the largest island is under 8 mm on its shorter side.
            if (std::min(largest.width(), largest.height()) < 8.0) {
                break;
            }
            islands.erase(islands.begin());
            if (largest.width() > largest.height()) {
                const double x = largest.x0 + largest.width() * random_.uniform(0.3, 0.7);
                // The track reaches half a zoneGap past both edges of the island, into the gaps
                // between zones.
                layer_.tracks.push_back({{x, largest.y0 - zoneGap / 2}, {x, largest.y1 + zoneGap / 2}});
                islands.push_back({largest.x0, largest.y0, x - notchHalfWidth, largest.y1});
                islands.push_back({x + notchHalfWidth, largest.y0, largest.x1, largest.y1});
            } else {
                const double y = largest.y0 + largest.height() * random_.uniform(0.3, 0.7);
                layer_.tracks.push_back({{largest.x0 - zoneGap / 2, y}, {largest.x1 + zoneGap / 2, y}});
                islands.push_back({largest.x0, largest.y0, largest.x1, y - notchHalfWidth});
                islands.push_back({largest.x0, y + notchHalfWidth, largest.x1, largest.y1});
            }
        }
        for (const Box& island : islands) {
            filledIsland(island);
        }
    }

    void filledIsland(const Box& island) {
        std::vector<Notch> notches;
        // Notch slots fill the width left after the corner radius and 1 mm at each end, at least 6
        // mm per slot. A 20 mm island has room 17.5, so 2 slots of 8.75 mm, each with a notch at
        // half chance within the middle 60 percent of its slot.
        const double room = island.width() - 2.0 * (zoneCornerRadius + 1.0);
        const int notchCount = room > 0 ? static_cast<int>(room / 6.0) : 0;
        for (int n = 0; n < notchCount; ++n) {
            if (random_.chance(0.5)) {
                const double x =
                    island.x0 + zoneCornerRadius + 1.0 + (n + random_.uniform(0.2, 0.8)) * room / notchCount;
                notches.push_back(
                    {x, random_.uniform(1.0, std::max(1.5, island.height() / 3)), random_.chance(0.5)});
            }
        }
        appendNotchTracks(island, notches);
        ZoneContour outline = islandOutline(island, notches);
        std::vector<ZoneContour> holes;
        const double margin = zoneCornerRadius + 0.6;
        // Hole centres stay margin inside every edge, clear of the rounded corners.
        for (double y = island.y0 + margin; y <= island.y1 - margin; y += holePitch) {
            for (double x = island.x0 + margin; x <= island.x1 - margin; x += holePitch) {
                const bool inNotch = std::any_of(notches.begin(), notches.end(), [&](const Notch& notch) {
                    // A notch's round tip reaches notchHalfWidth past its depth. Cells within one
                    // more pitch of the notch's side or tip are left without holes.
                    const double reach = notch.depth + notchHalfWidth + holePitch;
                    const bool alongNotch = notch.fromTop ? y > island.y1 - reach : y < island.y0 + reach;
                    return alongNotch && std::fabs(x - notch.x) < notchHalfWidth + holePitch;
                });
                if (!inNotch) {
                    cellHole({x + random_.uniform(-holeJitter, holeJitter),
                              y + random_.uniform(-holeJitter, holeJitter)},
                             holes);
                }
            }
        }
        joinHoles(outline, std::move(holes));
        layer_.regions.push_back(std::move(outline));
    }

    // One grid cell of an island: a via or a pad of another net in its
    // clearance, a pad of the zone's net in its thermal relief, or nothing.
    void cellHole(ZonePoint at, std::vector<ZoneContour>& holes) {
        // The draw picks a via 40 percent of the time, a pad 20 percent, a thermal relief 30
        // percent, and nothing for the remaining 10 percent.
        const double kind = random_.uniform(0.0, 1.0);
        if (kind < 0.40) {
            holes.push_back(circle(at, viaDiameter / 2 + viaClearance));
            layer_.flashes.push_back({11, at});
        } else if (kind < 0.60) {
            const bool turned = random_.chance(0.5);
            // Turning swaps the pad's width and height; the turned pad flashes D13, which is 0.4
            // by 0.5.
            const double hw = (turned ? padHeight : padWidth) / 2 + padClearance;
            const double hh = (turned ? padWidth : padHeight) / 2 + padClearance;
            // The pad outline is grown by its clearance, and the corners are rounded with the
            // clearance as radius.
            holes.push_back(roundedRectangle(at, hw, hh, padClearance));
            layer_.flashes.push_back({turned ? 13 : 12, at});
        } else if (kind < 0.9) {
            for (ZoneContour& hole : thermalHoles(at)) {
                holes.push_back(std::move(hole));
            }
            layer_.flashes.push_back({14, at});
        }
    }

    // The island's rounded rectangle, counter-clockwise, with its notches: on
    // the bottom edge from left to right, on the top edge from right to left.
    static ZoneContour islandOutline(const Box& island, std::vector<Notch> notches) {
        // notches is taken by value, so sorting leaves the caller's order as it was.
        std::sort(notches.begin(), notches.end(), [](const Notch& a, const Notch& b) { return a.x < b.x; });
        ZoneContour outline;
        const double r = zoneCornerRadius;
        appendArc(outline, {island.x0 + r, island.y0 + r}, r, zonesPi, 3 * zonesPi / 2);
        for (const Notch& notch : notches) {
            if (!notch.fromTop) {
                const double top = island.y0 + notch.depth;
                outline.push_back({notch.x - notchHalfWidth, island.y0});
                // Sweeping from pi down to 0 about (x, top) runs clockwise over the notch's round
                // end. The tip therefore reaches depth + notchHalfWidth above the bottom edge.
                appendArc(outline, {notch.x, top}, notchHalfWidth, zonesPi, 0.0);
                outline.push_back({notch.x + notchHalfWidth, island.y0});
            }
        }
        appendArc(outline, {island.x1 - r, island.y0 + r}, r, -zonesPi / 2, 0.0);
        appendArc(outline, {island.x1 - r, island.y1 - r}, r, 0.0, zonesPi / 2);
        for (auto notch = notches.rbegin(); notch != notches.rend(); ++notch) {
            if (notch->fromTop) {
                const double bottom = island.y1 - notch->depth;
                outline.push_back({notch->x + notchHalfWidth, island.y1});
                // The top-edge version sweeps from 0 down to -pi, clockwise under the centre, so
                // the tip lies notchHalfWidth below bottom.
                appendArc(outline, {notch->x, bottom}, notchHalfWidth, 0.0, -zonesPi);
                outline.push_back({notch->x - notchHalfWidth, island.y1});
            }
        }
        appendArc(outline, {island.x0 + r, island.y1 - r}, r, zonesPi / 2, zonesPi);
        return outline;
    }

    // The tracks of the notches, each ending in a quarter arc outside the zone.
    void appendNotchTracks(const Box& island, const std::vector<Notch>& notches) {
        for (const Notch& notch : notches) {
            const double edge = notch.fromTop ? island.y1 : island.y0;
            const double outside = notch.fromTop ? zoneGap / 4 : -zoneGap / 4;
            // The track starts at the centre of the notch's round end.
            const ZonePoint end{notch.x, notch.fromTop ? edge - notch.depth : edge + notch.depth};
            // bend lies a quarter zoneGap outside the island's edge.
            const ZonePoint bend{notch.x, edge + outside};
            layer_.tracks.push_back({end, bend});
            const ZonePoint center{notch.x + zoneGap / 4, edge + outside};
            // The quarter arc turns about a centre a quarter gap to the right and ends half a
            // zoneGap outside the edge. On the bottom edge it runs counter-clockwise from west to
            // south; on the top edge it runs clockwise from west to north, so the flag follows
            // fromTop.
            layer_.tracks.push_back({bend, {center.x, center.y + outside}, true, notch.fromTop, center});
        }
    }

    // A zone broken into rows of small islands between the pads of a dense
    // part, tracks of other nets running between some of the rows.
    void fragmentedZone(const Box& zone) {
        const double pitch = random_.uniform(1.3, 2.2);
        // The 1e-9 allowance keeps a final row or column that fits exactly despite rounding in the
        // repeated additions.
        for (double y = zone.y0; y + pitch <= zone.y1 + 1e-9; y += pitch) {
            // A row boundary gets a track with 60 percent chance; the zone's bottom edge never
            // does.
            if (y > zone.y0 && random_.chance(0.6)) {
                layer_.tracks.push_back({{zone.x0, y}, {zone.x1, y}});
            }
            for (double x = zone.x0; x + pitch <= zone.x1 + 1e-9; x += pitch) {
                if (random_.chance(0.15)) {
                    continue;
                }
                const double gap = notchHalfWidth;
                const ZonePoint center{x + pitch / 2, y + pitch / 2};
                // Each square gives up half a gap on each side, so neighbours sit notchHalfWidth
                // apart. Pitch 2.0 gives half = 0.8125 and may hold a hole; pitch 1.5 gives 0.5625
                // and never does.
                const double half = pitch / 2 - gap / 2;
                ZoneContour outline = roundedRectangle(center, half, half, zoneCornerRadius);
                std::vector<ZoneContour> holes;
                if (half > 0.75 && random_.chance(0.8)) {
                    cellHole(center, holes);
                }
                joinHoles(outline, std::move(holes));
                layer_.regions.push_back(std::move(outline));
            }
        }
    }

    ZonesRandom random_;
    ZonesLayer layer_;
};

inline std::string zonesCoordinate(double value) {
    // Millimetres times 10^6, rounded to an integer, matching the six decimals of FSLAX46Y46 with
    // leading zeros omitted. For example, 12.3456789 becomes 12345679.
    return std::to_string(std::llround(value * 1e6));
}

inline void appendZonesPoint(std::string& out, ZonePoint p, const char* operation) {
    out += 'X';
    out += zonesCoordinate(p.x);
    out += 'Y';
    out += zonesCoordinate(p.y);
    out += operation;
    out += "*\n";
}

inline std::string zonesLayerText(const ZonesLayer& layer) {
    std::string out =
        "G04 Copper layer with filled zones, generated for the import benchmark*\n"
        "G04 #@! TF.FileFunction,Copper,L1,Top*\nG04 #@! TF.FilePolarity,Positive*\n%FSLAX46Y46*%\n"
        "G04 Gerber Fmt 4.6, Leading zero omitted, Abs format (unit mm)*\n%MOMM*%\n%LPD*%\nG01*\n"
        "G04 APERTURE LIST*\nG04 #@! TA.AperFunction,Conductor*\n%ADD10C,0.250000*%\nG04 #@! TD*\n"
        "G04 #@! TA.AperFunction,ViaPad*\n%ADD11C,0.400000*%\nG04 #@! TD*\n"
        "G04 #@! TA.AperFunction,SMDPad,CuDef*\n%ADD12R,0.500000X0.400000*%\n%ADD13R,0.400000X0.500000*%\n"
        "%ADD14C,0.450000*%\nG04 #@! TD*\nG04 APERTURE END LIST*\n";
    for (std::size_t r = 0; r < layer.regions.size(); ++r) {
        const ZoneContour& region = layer.regions[r];
        // Net names cycle through NET0 to NET6 by region index.
        out += "G04 #@! TO.N,NET" + std::to_string(r % 7) + "*\nG36*\n";
        // The loop runs one step past the last point, so each contour is drawn closed back to its
        // first point.
        for (std::size_t i = 0; i <= region.size(); ++i) {
            appendZonesPoint(out, region[i % region.size()], i == 0 ? "D02" : "D01");
        }
        out += "G37*\nG04 #@! TD*\n";
    }
    // D10 is the 0.25 track aperture. G75 sets multi-quadrant arc mode for the arcs below.
    out += "D10*\nG75*\n";
    for (const ZoneSegment& track : layer.tracks) {
        appendZonesPoint(out, track.from, "D02");
        if (track.arc) {
            out += track.clockwise ? "G02*\n" : "G03*\n";
            out += 'X' + zonesCoordinate(track.to.x) + 'Y' + zonesCoordinate(track.to.y) + 'I' +
                   zonesCoordinate(track.center.x - track.from.x) + 'J' +
                   zonesCoordinate(track.center.y - track.from.y) + "D01*\nG01*\n";
        } else {
            appendZonesPoint(out, track.to, "D01");
        }
    }
    // Flashes are written grouped by aperture, selecting each of D11 to D14 once.
    for (int aperture = 11; aperture <= 14; ++aperture) {
        out += 'D' + std::to_string(aperture) + "*\n";
        for (const ZoneFlash& flash : layer.flashes) {
            if (flash.aperture == aperture) {
                appendZonesPoint(out, flash.at, "D03");
            }
        }
    }
    out += "M02*\n";
    return out;
}

} // namespace GerberBenchmarks::Zones
