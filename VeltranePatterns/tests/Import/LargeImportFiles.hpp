#pragma once
// Large files of the kinds an ordinary user imports, each in a size given by
// a divisor of the size they are met at: the tests write them small.

#include <cstddef>
#include <cstdint>
#include <string>

#include "VeltranePatterns/tests/Import/HostileImportFiles.hpp"

namespace LargeImportFiles {

inline std::string coordinate(std::size_t micronsTimesTen) {
    return std::to_string(micronsTimesTen * 100);
}

// A generated panel: 2,000,000 flashes of three apertures, 200,000 draws,
// 50,000 arcs and 20,000 rectangular regions, each count divided.
inline std::string panel(std::size_t divisor) {
    std::string file = "%FSLAX46Y46*%\n%MOMM*%\n%ADD10C,0.5*%\n%ADD11R,1.0X0.6*%\n%ADD12O,1.2X0.6*%\n"
                       "%ADD13C,0.15*%\nG75*\n";
    for (std::size_t k = 0; k < 2'000'000 / divisor; ++k) {
        if (k % 1000 == 0) {
            file += "D1" + std::to_string(k / 1000 % 3) + "*\n";
        }
        file += "X" + coordinate(k % 2000 * 20) + "Y" + coordinate(k / 2000 * 20) + "D03*\n";
    }
    file += "D13*\n";
    for (std::size_t k = 0; k < 200'000 / divisor; ++k) {
        file += "X" + coordinate(k % 500 * 80) + "Y" + coordinate(k / 500 * 10) + "D02*\nX" +
                coordinate(k % 500 * 80 + 60) + "Y" + coordinate(k / 500 * 10) + "D01*\n";
    }
    for (std::size_t k = 0; k < 50'000 / divisor; ++k) {
        file += "X" + coordinate(k % 200 * 200) + "Y" + coordinate(k / 200 * 200) + "D02*\nG02X" +
                coordinate(k % 200 * 200 + 100) + "Y" + coordinate(k / 200 * 200) + "I" + coordinate(50) +
                "J0D01*\nG01*\n";
    }
    for (std::size_t k = 0; k < 20'000 / divisor; ++k) {
        const std::size_t x = k % 100 * 400, y = k / 100 * 400;
        file += "G36*\nX" + coordinate(x) + "Y" + coordinate(y) + "D02*\nX" + coordinate(x + 300) +
                "D01*\nY" + coordinate(y + 300) + "D01*\nX" + coordinate(x) + "D01*\nY" + coordinate(y) +
                "D01*\nG37*\n";
    }
    return file + "M02*\n";
}

// Pads of one macro of the number of discs, flashed the number of times.
inline std::string macroPads(std::size_t discs, std::size_t flashes) {
    std::string file = "%FSLAX46Y46*%\n%MOMM*%\n%AMPAD*\n";
    for (std::size_t i = 0; i < discs; ++i) {
        file += "1,1,0.01," + HostileImportFiles::written(0.02 * static_cast<double>(i % 20)) + "," +
                HostileImportFiles::written(0.02 * static_cast<double>(i / 20)) + "*\n";
    }
    file += "%\n%ADD10PAD*%\nD10*\n";
    for (std::size_t k = 0; k < flashes; ++k) {
        file += "X" + coordinate(k % 1000 * 30) + "Y" + coordinate(k / 1000 * 30) + "D03*\n";
    }
    return file + "M02*\n";
}

// 1,000,000 rounded-rectangle pads (a centre line each way and four corner
// discs), the count divided.
inline std::string roundedRectanglePads(std::size_t divisor) {
    std::string file = "%FSLAX46Y46*%\n%MOMM*%\n%AMRR*\n21,1,1.0,0.6,0,0,0*\n21,1,0.8,0.8,0,0,0*\n"
                       "1,1,0.2,0.4,0.3*\n1,1,0.2,-0.4,0.3*\n1,1,0.2,0.4,-0.3*\n1,1,0.2,-0.4,-0.3*\n%\n"
                       "%ADD10RR*%\nD10*\n";
    for (std::size_t k = 0; k < 1'000'000 / divisor; ++k) {
        file += "X" + coordinate(k % 1000 * 20) + "Y" + coordinate(k / 1000 * 20) + "D03*\n";
    }
    return file + "M02*\n";
}

// One region of 1,000,000 points, the count divided: a pour 200 mm wide
// whose top edge runs in teeth down to depths of up to 50 mm, the depths
// from a fixed seed.
inline std::string toothedRegion(std::size_t divisor) {
    const std::size_t teeth = 500'000 / divisor;
    // In tenths of a micron: 200 mm across, the top 150 mm above the bottom.
    const std::size_t width = 2'000'000, top = 1'500'000;
    std::string file = "%FSLAX46Y46*%\n%MOMM*%\n%ADD10C,0.1*%\nD10*\nG01*\nG36*\nX0Y0D02*\nX" +
                       coordinate(width) + "Y0D01*\n";
    std::uint32_t depth = 12345;
    for (std::size_t t = 0; t < teeth; ++t) {
        depth = depth * 1'103'515'245 + 12'345;
        file += "X" + coordinate(width - width * t / teeth) + "Y" + coordinate(top) + "D01*\nX" +
                coordinate(width - width * t / teeth - width / teeth / 2) + "Y" +
                coordinate(top - (depth >> 8) % 500'000) + "D01*\n";
    }
    return file + "X0Y0D01*\nG37*\nM02*\n";
}

// 1,500,000 lines in a drawing, the count divided.
inline std::string drawingLines(std::size_t divisor) {
    HostileImportFiles::DXFText dxf;
    HostileImportFiles::beginEntities(dxf);
    for (std::size_t k = 0; k < 1'500'000 / divisor; ++k) {
        const double x = static_cast<double>(k % 1000), y = static_cast<double>(k / 1000);
        dxf.group(0, "LINE").group(8, "L").group(10, x).group(20, y).group(11, x + 0.5).group(21, y + 0.5);
    }
    HostileImportFiles::endFile(dxf);
    return dxf.take();
}

// One line, beside blocks that would place 100,000,000 lines but that
// nothing places: B1 an array of 100 by 100 lines, B2 of 100 by 100 B1.
inline std::string unplacedNestedArrays(std::size_t) {
    HostileImportFiles::DXFText dxf;
    dxf.group(0, "SECTION").group(2, "BLOCKS");
    dxf.group(0, "BLOCK").group(8, "0").group(2, "B0").group(70, "0");
    dxf.group(0, "LINE").group(8, "L").group(10, "0").group(20, "0").group(11, "1").group(21, "1");
    dxf.group(0, "ENDBLK");
    for (const char* level : {"1", "2"}) {
        const std::string below = "B" + std::to_string(std::stoi(level) - 1);
        dxf.group(0, "BLOCK").group(8, "0").group(2, std::string("B") + level).group(70, "0");
        dxf.group(0, "INSERT").group(2, below).group(10, "0").group(20, "0");
        dxf.group(70, "100").group(71, "100").group(44, "2").group(45, "2");
        dxf.group(0, "ENDBLK");
    }
    dxf.group(0, "ENDSEC");
    HostileImportFiles::beginEntities(dxf);
    dxf.group(0, "LINE").group(8, "L").group(10, "0").group(20, "0").group(11, "1").group(21, "1");
    HostileImportFiles::endFile(dxf);
    return dxf.take();
}

} // namespace LargeImportFiles
