#pragma once
// A board's pads as CAD programs flash them through aperture macros, for the
// benchmarks: 200,000 flashes over ten macro apertures, from one fixed seed.
// Half the apertures are rounded rectangles as PCB programs write them (a
// four-corner outline, a circle at each corner and a vector line along each
// side), half are thermal reliefs drawn as a disc with its hole and two
// spokes' gaps cleared (exposure off).

#include <cstdint>
#include <cstdio>
#include <string>

#include "bench/Gerber/GeneratedPhotoplot.hpp"

namespace GerberBenchmarks::MacroPads {

inline std::string macroPadsText(std::int64_t flashCount) {
    std::string out;
    out.reserve(static_cast<std::size_t>(flashCount) * 26);
    out += "G04 Generated macro pads for the import benchmark*\n%FSLAX46Y46*%\n%MOMM*%\n";
    out += "%AMRoundRect*\n0 Rectangle with rounded corners*\n"
           "4,1,4,-$1,-$2,$1,-$2,$1,$2,-$1,$2,-$1,-$2,0*\n"
           "1,1,$3,-$1,-$2*\n1,1,$3,$1,-$2*\n1,1,$3,$1,$2*\n1,1,$3,-$1,$2*\n"
           "20,1,$3,-$1,-$2,$1,-$2,0*\n20,1,$3,$1,-$2,$1,$2,0*\n"
           "20,1,$3,$1,$2,-$1,$2,0*\n20,1,$3,-$1,$2,-$1,-$2,0*%\n";
    out += "%AMThermal*\n1,1,$1,0,0*\n1,0,$2,0,0*\n21,0,$1,$3,0,0,45*\n21,0,$1,$3,0,0,135*%\n";
    char definition[96];
    for (int k = 0; k < 10; ++k) {
        if (k % 2 == 0) {
            std::snprintf(definition, sizeof definition, "%%ADD%dRoundRect,%.3fX%.3fX%.3f*%%\n", 10 + k,
                          0.3 + 0.05 * k, 0.2 + 0.04 * k, 0.1);
        } else {
            std::snprintf(definition, sizeof definition, "%%ADD%dThermal,%.3fX%.3fX%.3f*%%\n", 10 + k,
                          1.0 + 0.1 * k, 0.7 + 0.08 * k, 0.2);
        }
        out += definition;
    }
    out += "G01*\n";
    Photoplot::Sequence random;
    for (std::int64_t flashes = 0; flashes < flashCount;) {
        out += 'D';
        out += std::to_string(10 + random.next() % 10);
        out += "*\n";
        for (int i = 0; i < 200 && flashes < flashCount; ++i, ++flashes) {
            // On a board of 300 by 200 mm, in steps of a micron.
            Photoplot::appendCoordinateBlock(out, random.next() % 300'000 * 1'000,
                                             random.next() % 200'000 * 1'000, "D03");
        }
    }
    out += "M02*\n";
    return out;
}

} // namespace GerberBenchmarks::MacroPads
