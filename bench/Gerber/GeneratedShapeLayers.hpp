#pragma once
// Large Gerber layers of one kind of shape each, as CAD programs write them,
// for the opening benchmarks: arc tracks (a quarter of them whole circles), a
// block of pads and tracks step-and-repeated, a block of arc tracks and pads
// step-and-repeated, regions (small pads and pours, two layers), copper
// pours drawn over one another, one region of many points, the short
// strokes of line-drawn text, rotated obrounds and regular polygons (two
// layers), and circles of many sizes. Each from one fixed seed, on a board
// of 300 by 200 mm, coordinates in millionths of a millimetre.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "bench/Gerber/GeneratedPhotoplot.hpp"

namespace GerberBenchmarks::ShapeLayers {

inline constexpr double layerPi = 3.141592653589793;

inline std::string layerHeader(const char* what) {
    std::string out = "G04 Generated ";
    out += what;
    out += " for the benchmarks*\n%FSLAX46Y46*%\n%MOMM*%\n%LPD*%\n";
    return out;
}

// A coordinate block from millimetres, on the file's grid.
inline void appendMillimetres(std::string& out, double x, double y, const char* operation) {
    char block[96];
    std::snprintf(block, sizeof block, "X%lldY%lld%s*\n", std::llround(x * 1e6), std::llround(y * 1e6),
                  operation);
    out += block;
}

inline void selectAperture(std::string& out, int aperture) {
    out += 'D';
    out += std::to_string(aperture);
    out += "*\n";
}

// A point on the board in steps of ten microns.
struct BoardPoint {
    double x;
    double y;
};
inline BoardPoint boardPoint(Photoplot::Sequence& random) {
    return {static_cast<double>(random.next() % 30'000) * 0.01,
            static_cast<double>(random.next() % 20'000) * 0.01};
}

// Arc tracks of eight widths, radii 0.2 to 5 mm; every fourth a whole circle,
// the others a quarter to three quarters of a turn, either way round.
inline std::string arcTracksText(std::int64_t count) {
    std::string out = layerHeader("arc tracks");
    out.reserve(static_cast<std::size_t>(count) * 70);
    for (int k = 0; k < 8; ++k) {
        out += "%ADD" + std::to_string(10 + k) + "C," + std::to_string(0.1 + 0.05 * k) + "*%\n";
    }
    out += "G75*\n";
    Photoplot::Sequence random;
    char block[128];
    for (std::int64_t a = 0; a < count; ++a) {
        if (a % 100 == 0) {
            selectAperture(out, 10 + static_cast<int>(random.next() % 8));
        }
        const BoardPoint center = boardPoint(random);
        const double radius = 0.2 + static_cast<double>(random.next() % 480) * 0.01;
        const double start = static_cast<double>(random.next() % 360) * layerPi / 180.0;
        const double sweep =
            a % 4 == 0 ? 0.0 : (0.5 + static_cast<double>(random.next() % 100) * 0.01) * layerPi;
        const bool clockwise = random.next() % 2 == 0;
        const double end = clockwise ? start - sweep : start + sweep;
        appendMillimetres(out, center.x + radius * std::cos(start), center.y + radius * std::sin(start),
                          "D02");
        std::snprintf(block, sizeof block, "%sX%lldY%lldI%lldJ%lldD01*\n", clockwise ? "G02" : "G03",
                      std::llround((center.x + radius * std::cos(end)) * 1e6),
                      std::llround((center.y + radius * std::sin(end)) * 1e6),
                      std::llround(-radius * std::cos(start) * 1e6),
                      std::llround(-radius * std::sin(start) * 1e6));
        out += block;
    }
    out += "M02*\n";
    return out;
}

// One block of 200 flashes (round, rectangular and obround pads) and 100
// tracks within 10 by 10 mm, step-and-repeated on a grid to the given number
// of objects.
inline std::string stepAndRepeatText(std::int64_t objects) {
    std::string out = layerHeader("step and repeat");
    out += "%ADD10C,0.6*%\n%ADD11R,1.2X0.8*%\n%ADD12O,1.0X0.6*%\n%ADD13C,0.2*%\n";
    const std::int64_t copies = (objects + 299) / 300;
    const auto columns = static_cast<std::int64_t>(std::ceil(std::sqrt(static_cast<double>(copies) * 1.5)));
    const std::int64_t rows = (copies + columns - 1) / columns;
    out += "%SRX" + std::to_string(columns) + "Y" + std::to_string(rows) + "I11.0J11.0*%\n";
    Photoplot::Sequence random;
    const auto inBlock = [&random] {
        return BoardPoint{static_cast<double>(random.next() % 1000) * 0.01,
                          static_cast<double>(random.next() % 1000) * 0.01};
    };
    for (int aperture = 10; aperture < 13; ++aperture) {
        selectAperture(out, aperture);
        for (int f = 0; f < (aperture == 10 ? 80 : 60); ++f) {
            const BoardPoint p = inBlock();
            appendMillimetres(out, p.x, p.y, "D03");
        }
    }
    selectAperture(out, 13);
    for (int t = 0; t < 100; ++t) {
        const BoardPoint from = inBlock();
        appendMillimetres(out, from.x, from.y, "D02");
        appendMillimetres(out, from.x + static_cast<double>(random.next() % 200) * 0.01 - 1.0,
                          from.y + static_cast<double>(random.next() % 200) * 0.01 - 1.0, "D01");
    }
    out += "%SR*%\nM02*\n";
    return out;
}

// Regions: half small pads (convex outlines of 8 to 40 corners, 0.3 to
// 2 mm), half small pours (star-shaped outlines of 8 to 40 corners, 2 to
// 10 mm).
inline std::string regionsText(std::int64_t count) {
    std::string out = layerHeader("regions");
    out.reserve(static_cast<std::size_t>(count) * 600);
    out += "G01*\n";
    Photoplot::Sequence random;
    for (std::int64_t r = 0; r < count; ++r) {
        const BoardPoint center = boardPoint(random);
        const int corners = 8 + static_cast<int>(random.next() % 33);
        const bool pour = r % 2 == 1;
        const double size = pour ? 2.0 + static_cast<double>(random.next() % 800) * 0.01
                                 : 0.3 + static_cast<double>(random.next() % 170) * 0.01;
        const double turn = static_cast<double>(random.next() % 360) * layerPi / 180.0;
        out += "G36*\n";
        for (int k = 0; k <= corners; ++k) {
            const int corner = k % corners;
            const double angle = turn + 2.0 * layerPi * corner / corners;
            const double reach = pour && corner % 2 == 1 ? size * 0.3 : size * 0.5;
            appendMillimetres(out, center.x + reach * std::cos(angle), center.y + reach * std::sin(angle),
                              k == 0 ? "D02" : "D01");
        }
        out += "G37*\n";
    }
    out += "M02*\n";
    return out;
}

// Regions as board programs write pads and pours: half rounded-rectangle
// pads of 0.3 to 2 mm, each corner a run of 1 to 9 edges (8 to 40 corners in
// all), half small pours of 1 to 4 mm, outlines of 8 to 40 corners at
// irregular reaches.
inline std::string padAndPourRegionsText(std::int64_t count) {
    std::string out = layerHeader("pad and pour regions");
    out.reserve(static_cast<std::size_t>(count) * 500);
    out += "G01*\n";
    Photoplot::Sequence random;
    for (std::int64_t r = 0; r < count; ++r) {
        const BoardPoint center = boardPoint(random);
        out += "G36*\n";
        if (r % 2 == 0) {
            const double width = 0.3 + static_cast<double>(random.next() % 170) * 0.01;
            const double height = 0.3 + static_cast<double>(random.next() % 170) * 0.01;
            const double radius = std::min(width, height) * 0.25;
            const int steps = 1 + static_cast<int>(random.next() % 9);
            const double cornerX[4] = {width / 2 - radius, -(width / 2 - radius), -(width / 2 - radius),
                                       width / 2 - radius};
            const double cornerY[4] = {height / 2 - radius, height / 2 - radius, -(height / 2 - radius),
                                       -(height / 2 - radius)};
            bool first = true;
            for (int corner = 0; corner < 4; ++corner) {
                for (int s = 0; s <= steps; ++s) {
                    const double angle = (corner + static_cast<double>(s) / steps) * layerPi / 2.0;
                    appendMillimetres(out, center.x + cornerX[corner] + radius * std::cos(angle),
                                      center.y + cornerY[corner] + radius * std::sin(angle),
                                      first ? "D02" : "D01");
                    first = false;
                }
            }
            appendMillimetres(out, center.x + cornerX[0] + radius, center.y + cornerY[0], "D01");
        } else {
            const int corners = 8 + static_cast<int>(random.next() % 33);
            const double size = 1.0 + static_cast<double>(random.next() % 300) * 0.01;
            double firstX = 0.0;
            double firstY = 0.0;
            for (int k = 0; k < corners; ++k) {
                const double angle = 2.0 * layerPi * k / corners;
                const double reach = size * (0.25 + static_cast<double>(random.next() % 25) * 0.01);
                const double x = center.x + reach * std::cos(angle);
                const double y = center.y + reach * std::sin(angle);
                if (k == 0) {
                    firstX = x;
                    firstY = y;
                }
                appendMillimetres(out, x, y, k == 0 ? "D02" : "D01");
            }
            appendMillimetres(out, firstX, firstY, "D01");
        }
        out += "G37*\n";
    }
    out += "M02*\n";
    return out;
}

// Line-drawn text: characters 1 to 2 mm high in lines of 100, each drawn as
// a run of 2 to 5 joined strokes and sometimes a lone one, with a 0.15 mm
// pen; every stroke counts.
inline std::string strokesText(std::int64_t count) {
    std::string out = layerHeader("line-drawn text");
    out.reserve(static_cast<std::size_t>(count) * 30);
    out += "%ADD10C,0.150000*%\nG01*\nD10*\n";
    Photoplot::Sequence random;
    std::int64_t strokes = 0;
    for (std::int64_t character = 0; strokes < count; ++character) {
        const double height = 1.0 + static_cast<double>(random.next() % 100) * 0.01;
        const double left = 5.0 + static_cast<double>(character % 100) * height * 0.9;
        const double bottom = 5.0 + static_cast<double>((character / 100) % 180) * height * 1.1;
        const auto glyphPoint = [&] {
            return BoardPoint{left + static_cast<double>(random.next() % 7) * height * 0.1,
                              bottom + static_cast<double>(random.next() % 11) * height * 0.1};
        };
        const int runs = 1 + static_cast<int>(random.next() % 2);
        for (int run = 0; run < runs && strokes < count; ++run) {
            const BoardPoint from = glyphPoint();
            appendMillimetres(out, from.x, from.y, "D02");
            const int length = 1 + static_cast<int>(random.next() % 5);
            for (int s = 0; s < length && strokes < count; ++s, ++strokes) {
                const BoardPoint to = glyphPoint();
                appendMillimetres(out, to.x, to.y, "D01");
            }
        }
    }
    out += "M02*\n";
    return out;
}

// Rotated pads: obrounds at 250 sizes and angles, each an aperture macro of
// a circle at each end and a vector line between them, and regular polygons
// `count` flashes at random board points in runs of 50, each run of one of
// the 500 apertures D10 to D509, and the file's end.
inline void appendFlashRuns(std::string& out, Photoplot::Sequence& random, std::int64_t count) {
    for (std::int64_t pads = 0; pads < count;) {
        selectAperture(out, 10 + static_cast<int>(random.next() % 500));
        for (int i = 0; i < 50 && pads < count; ++i, ++pads) {
            const BoardPoint p = boardPoint(random);
            appendMillimetres(out, p.x, p.y, "D03");
        }
    }
    out += "M02*\n";
}

// of 3 to 8 corners at 250 sizes and rotations, in runs of 50 flashes.
inline std::string rotatedPadsText(std::int64_t count) {
    std::string out = layerHeader("rotated pads");
    out.reserve(static_cast<std::size_t>(count) * 30);
    out += "%AMRotatedObround*\n0 $1 width, $2 $3 one end, $4 $5 the other*\n"
           "1,1,$1,$2,$3*\n1,1,$1,$4,$5*\n20,1,$1,$2,$3,$4,$5,0*%\n";
    char definition[160];
    for (int k = 0; k < 250; ++k) {
        const double width = 0.4 + 0.004 * k;
        const double half = 0.2 + 0.003 * k;
        const double angle = static_cast<double>(k * 7 % 180) * layerPi / 180.0;
        const double x = half * std::cos(angle);
        const double y = half * std::sin(angle);
        std::snprintf(definition, sizeof definition, "%%ADD%dRotatedObround,%.6fX%.6fX%.6fX%.6fX%.6f*%%\n",
                      10 + k, width, x, y, -x, -y);
        out += definition;
    }
    for (int k = 0; k < 250; ++k) {
        std::snprintf(definition, sizeof definition, "%%ADD%dP,%.6fX%dX%.3f*%%\n", 260 + k, 0.5 + 0.004 * k,
                      3 + k % 6, static_cast<double>(k * 11 % 360) + 0.5);
        out += definition;
    }
    Photoplot::Sequence random;
    appendFlashRuns(out, random, count);
    return out;
}

// Rotated pads as board programs write them: a third obrounds as an
// aperture macro of a centre line turned by an angle and a circle at each
// end, a third regular polygons as a macro's polygon turned by an angle, a
// third regular polygon apertures with a rotation; 500 apertures of sizes and
// angles, flashed in runs of 50.
inline std::string rotatedMacroPadsText(std::int64_t count) {
    std::string out = layerHeader("rotated macro pads");
    out.reserve(static_cast<std::size_t>(count) * 30);
    out += "%AMObroundTurned*\n0 $1 length, $2 width, $3 angle, $4 $5 one end*\n"
           "1,1,$2,$4,$5*\n1,1,$2,0-$4,0-$5*\n21,1,$1,$2,0,0,$3*%\n"
           "%AMPolygonTurned*\n0 $1 corners, $2 diameter, $3 angle*\n5,1,$1,0,0,$2,$3*%\n";
    char definition[160];
    Photoplot::Sequence random;
    for (int k = 0; k < 500; ++k) {
        const int aperture = 10 + k;
        const double size = 0.4 + 0.003 * static_cast<double>(random.next() % 500);
        const double degrees = static_cast<double>(random.next() % 3600) * 0.1;
        if (k % 3 == 0) {
            const double length = size * 0.8;
            const double radians = degrees * layerPi / 180.0;
            std::snprintf(definition, sizeof definition, "%%ADD%dObroundTurned,%.6fX%.6fX%.1fX%.6fX%.6f*%%\n",
                          aperture, length, size * 0.6, degrees, length / 2 * std::cos(radians),
                          length / 2 * std::sin(radians));
        } else if (k % 3 == 1) {
            std::snprintf(definition, sizeof definition, "%%ADD%dPolygonTurned,%dX%.6fX%.1f*%%\n", aperture,
                          3 + static_cast<int>(random.next() % 10), size, degrees);
        } else {
            std::snprintf(definition, sizeof definition, "%%ADD%dP,%.6fX%dX%.1f*%%\n", aperture, size,
                          3 + static_cast<int>(random.next() % 10), degrees);
        }
        out += definition;
    }
    appendFlashRuns(out, random, count);
    return out;
}

// Circles of 500 sizes, 0.1 to 2.1 mm, in runs of 50 flashes.
inline std::string circlesText(std::int64_t count) {
    std::string out = layerHeader("circles");
    out.reserve(static_cast<std::size_t>(count) * 30);
    char definition[64];
    for (int k = 0; k < 500; ++k) {
        std::snprintf(definition, sizeof definition, "%%ADD%dC,%.3f*%%\n", 10 + k, 0.1 + 0.004 * k);
        out += definition;
    }
    Photoplot::Sequence random;
    appendFlashRuns(out, random, count);
    return out;
}

// One block of 100 arc tracks (a quarter of them whole circles, radii 0.2 to
// 2 mm) and 50 round pads within 10 by 10 mm, step-and-repeated on a grid to
// the given number of objects.
inline std::string stepAndRepeatArcsText(std::int64_t objects) {
    std::string out = layerHeader("step and repeat of arcs");
    out += "%ADD10C,0.6*%\n%ADD11C,0.15*%\nG75*\n";
    // No more copies than the objects allow: a million is as many items as
    // one import may make.
    const std::int64_t copies = std::max<std::int64_t>(objects / 150, 1);
    const auto columns = static_cast<std::int64_t>(std::ceil(std::sqrt(static_cast<double>(copies) * 1.5)));
    const std::int64_t rows = std::max<std::int64_t>(copies / columns, 1);
    out += "%SRX" + std::to_string(columns) + "Y" + std::to_string(rows) + "I11.0J11.0*%\n";
    Photoplot::Sequence random;
    const auto inBlock = [&random] {
        return BoardPoint{2.0 + static_cast<double>(random.next() % 600) * 0.01,
                          2.0 + static_cast<double>(random.next() % 600) * 0.01};
    };
    selectAperture(out, 10);
    for (int f = 0; f < 50; ++f) {
        const BoardPoint p = inBlock();
        appendMillimetres(out, p.x, p.y, "D03");
    }
    selectAperture(out, 11);
    char block[128];
    for (int a = 0; a < 100; ++a) {
        const BoardPoint center = inBlock();
        const double radius = 0.2 + static_cast<double>(random.next() % 180) * 0.01;
        const double start = static_cast<double>(random.next() % 360) * layerPi / 180.0;
        const double sweep =
            a % 4 == 0 ? 0.0 : (0.5 + static_cast<double>(random.next() % 100) * 0.01) * layerPi;
        const bool clockwise = random.next() % 2 == 0;
        const double end = clockwise ? start - sweep : start + sweep;
        appendMillimetres(out, center.x + radius * std::cos(start), center.y + radius * std::sin(start),
                          "D02");
        std::snprintf(block, sizeof block, "%sX%lldY%lldI%lldJ%lldD01*\n", clockwise ? "G02" : "G03",
                      std::llround((center.x + radius * std::cos(end)) * 1e6),
                      std::llround((center.y + radius * std::sin(end)) * 1e6),
                      std::llround(-radius * std::cos(start) * 1e6),
                      std::llround(-radius * std::sin(start) * 1e6));
        out += block;
    }
    out += "%SR*%\nM02*\n";
    return out;
}

// Copper pours drawn over one another, to the given number of vertices in
// all: each region a pour redrawn several times over itself, as one outline
// that runs round 2 to 12 wavy loops of 100 to 500 vertices each, 5 to 30 mm
// across, their centres within 4 mm of the first's, one loop leading into
// the next, so that every loop crosses the others of its region; the
// regions' centres on a 100 by 60 mm part of the board, so that each lies
// over many others as well.
inline std::string overlappingPoursText(std::int64_t vertices) {
    std::string out = layerHeader("overlapping copper pours");
    out.reserve(static_cast<std::size_t>(vertices) * 22);
    out += "%ADD10C,0.1*%\nD10*\nG01*\n";
    Photoplot::Sequence random;
    for (std::int64_t made = 0; made < vertices;) {
        const double cx = 20.0 + static_cast<double>(random.next() % 10'000) * 0.01;
        const double cy = 20.0 + static_cast<double>(random.next() % 6'000) * 0.01;
        const int loops = 2 + static_cast<int>(random.next() % 11);
        out += "G36*\n";
        bool first = true;
        BoardPoint start{};
        for (int loop = 0; loop < loops && made < vertices; ++loop) {
            const std::int64_t corners =
                std::min<std::int64_t>(100 + static_cast<std::int64_t>(random.next() % 401), vertices - made);
            if (corners < 3) {
                made = vertices;
                break;
            }
            made += corners;
            const double x = cx + static_cast<double>(random.next() % 801) * 0.01 - 4.0;
            const double y = cy + static_cast<double>(random.next() % 801) * 0.01 - 4.0;
            const double reach = 2.5 + static_cast<double>(random.next() % 1250) * 0.01;
            const double waves = 3.0 + static_cast<double>(random.next() % 12);
            const double turn = static_cast<double>(random.next() % 360) * layerPi / 180.0;
            for (std::int64_t k = 0; k <= corners; ++k) {
                const double a =
                    turn + 2.0 * layerPi * static_cast<double>(k % corners) / static_cast<double>(corners);
                const double r = reach * (1.0 + 0.25 * std::sin(waves * a));
                const BoardPoint p{x + r * std::cos(a), y + r * std::sin(a)};
                if (first) {
                    start = p;
                }
                appendMillimetres(out, p.x, p.y, first ? "D02" : "D01");
                first = false;
            }
        }
        if (!first) {
            appendMillimetres(out, start.x, start.y, "D01");
        }
        out += "G37*\n";
    }
    out += "M02*\n";
    return out;
}

// One region of the given number of points: a pour 200 by 150 mm whose top
// edge runs in teeth of uneven depth, the way a pour runs between many
// tracks.
inline std::string oneRegionText(std::int64_t points) {
    std::string out = layerHeader("one region");
    out.reserve(static_cast<std::size_t>(points) * 22);
    out += "%ADD10C,0.1*%\nD10*\nG01*\nG36*\n";
    Photoplot::Sequence random;
    const std::int64_t teeth = std::max<std::int64_t>((points - 2) / 2, 1);
    appendMillimetres(out, 10.0, 10.0, "D02");
    appendMillimetres(out, 210.0, 10.0, "D01");
    for (std::int64_t t = 0; t < teeth; ++t) {
        const double x = 210.0 - 200.0 * static_cast<double>(t) / static_cast<double>(teeth);
        const double depth = static_cast<double>(random.next() % 5000) * 0.01;
        appendMillimetres(out, x, 160.0, "D01");
        appendMillimetres(out, x - 100.0 / static_cast<double>(teeth), 160.0 - depth, "D01");
    }
    appendMillimetres(out, 10.0, 10.0, "D01");
    out += "G37*\nM02*\n";
    return out;
}

} // namespace GerberBenchmarks::ShapeLayers
