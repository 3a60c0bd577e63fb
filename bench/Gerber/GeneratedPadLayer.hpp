#pragma once
// A copper layer of pads as PCB CAD programs write it, for the benchmarks:
// every pad a flash of a rounded-rectangle aperture macro (a four-corner
// outline, a circle at each corner and a vector line along each side, its
// corners given as parameters), over 16 such apertures, from one fixed seed.
// A board adds a track from each pad and a via at every tenth track's end.

#include <cstdint>
#include <cstdio>
#include <string>

#include "bench/Gerber/GeneratedPhotoplot.hpp"

namespace GerberBenchmarks::PadLayer {

inline constexpr int apertureCount = 16;

// The text of a layer of the given number of pads, with its tracks and vias
// when it is a board.
inline std::string padLayerText(std::int64_t padCount, bool board) {
    std::string out;
    out.reserve(static_cast<std::size_t>(padCount) * (board ? 90 : 30));
    out += "G04 Generated pad layer for the benchmarks*\n%FSLAX46Y46*%\n%MOMM*%\n%LPD*%\n";
    out += "%AMRoundRect*\n0 Rectangle with rounded corners*\n0 $1 Rounding radius*\n"
           "0 $2 $3 $4 $5 $6 $7 $8 $9 X,Y pos of 4 corners*\n"
           "4,1,4,$2,$3,$4,$5,$6,$7,$8,$9,$2,$3,0*\n"
           "1,1,$1+$1,$2,$3*\n1,1,$1+$1,$4,$5*\n1,1,$1+$1,$6,$7*\n1,1,$1+$1,$8,$9*\n"
           "20,1,$1+$1,$2,$3,$4,$5,0*\n20,1,$1+$1,$4,$5,$6,$7,0*\n"
           "20,1,$1+$1,$6,$7,$8,$9,0*\n20,1,$1+$1,$8,$9,$2,$3,0*%\n";
    char definition[160];
    for (int k = 0; k < apertureCount; ++k) {
        // Half the pads wider than high, half higher than wide; the corner
        // radius a quarter of the shorter side, the corners given inset by it.
        const double longSide = 0.5 + 0.1 * k;
        const double shortSide = 0.3 + 0.05 * k;
        const double w = k % 2 == 0 ? longSide : shortSide;
        const double h = k % 2 == 0 ? shortSide : longSide;
        const double r = shortSide * 0.25;
        const double x = w * 0.5 - r;
        const double y = h * 0.5 - r;
        std::snprintf(definition, sizeof definition,
                      "%%ADD%dRoundRect,%.6fX%.6fX%.6fX%.6fX%.6fX%.6fX%.6fX%.6fX%.6f*%%\n", 10 + k, r, -x, -y,
                      x, -y, x, y, -x, y);
        out += definition;
    }
    out += "%ADD30C,0.250000*%\n%ADD31C,0.600000*%\n";
    out += "G01*\n";
    Photoplot::Sequence random;
    std::int64_t pads = 0;
    while (pads < padCount) {
        out += 'D';
        out += std::to_string(10 + random.next() % apertureCount);
        out += "*\n";
        for (int i = 0; i < 50 && pads < padCount; ++i, ++pads) {
            // On a board of 300 by 200 mm, in steps of ten microns.
            Photoplot::appendCoordinateBlock(out, random.next() % 30'000 * 10'000,
                                             random.next() % 20'000 * 10'000, "D03");
        }
    }
    if (board) {
        Photoplot::Sequence tracks;
        out += "D30*\n";
        std::string vias;
        for (std::int64_t t = 0; t < padCount; ++t) {
            const std::uint32_t x = tracks.next() % 30'000 * 10'000;
            const std::uint32_t y = tracks.next() % 20'000 * 10'000;
            const std::uint32_t toX = x + tracks.next() % 500 * 10'000;
            const std::uint32_t toY = y + tracks.next() % 500 * 10'000;
            Photoplot::appendCoordinateBlock(out, x, y, "D02");
            Photoplot::appendCoordinateBlock(out, toX, toY, "D01");
            if (t % 10 == 9) {
                Photoplot::appendCoordinateBlock(vias, toX, toY, "D03");
            }
        }
        out += "D31*\n";
        out += vias;
    }
    out += "M02*\n";
    return out;
}

} // namespace GerberBenchmarks::PadLayer
