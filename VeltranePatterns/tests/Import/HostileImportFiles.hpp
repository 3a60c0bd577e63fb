#pragma once
// Files made to cost an import as much as they can, of every kind met so far,
// each in a size given by a count: the tests write them small, the benchmark
// at the sizes they were found at.

#include <cmath>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "Zovudidova/NumberText.hpp"

namespace HostileImportFiles {

enum class Format { dxf, gerber };

struct HostileFile {
    const char* name;
    Format format;
    // The count the file was found with.
    std::size_t fullCount;
    // The text of the file of the count.
    std::function<std::string(std::size_t count)> text;
};

inline std::string written(double value) { return Zovudidova::formatDouble(value); }

// DXF text of groups, code line then value line.
class DXFText {
  public:
    DXFText& group(int code, const std::string& value) {
        text_ += std::to_string(code);
        text_ += '\n';
        text_ += value;
        text_ += '\n';
        return *this;
    }
    DXFText& group(int code, double value) { return group(code, written(value)); }
    std::string take() { return std::move(text_); }

  private:
    std::string text_;
};

inline void beginEntities(DXFText& dxf) { dxf.group(0, "SECTION").group(2, "ENTITIES"); }
inline void endFile(DXFText& dxf) { dxf.group(0, "ENDSEC").group(0, "EOF"); }

inline void beginHatch(DXFText& dxf, std::size_t loops) {
    dxf.group(0, "HATCH").group(5, "2F").group(8, "Hatch").group(70, "1").group(91, std::to_string(loops));
}

inline void beginLoop(DXFText& dxf, std::size_t edges) {
    dxf.group(92, "1").group(93, std::to_string(edges));
}

inline void squareLoop(DXFText& dxf, double x, double y, double side) {
    beginLoop(dxf, 4);
    const double xs[] = {x, x + side, x + side, x, x};
    const double ys[] = {y, y, y + side, y + side, y};
    for (int i = 0; i < 4; ++i) {
        dxf.group(72, "1").group(10, xs[i]).group(20, ys[i]).group(11, xs[i + 1]).group(21, ys[i + 1]);
    }
    dxf.group(97, "0");
}

inline void circleLoop(DXFText& dxf, double x, double y, double radius) {
    beginLoop(dxf, 1);
    dxf.group(72, "2").group(10, x).group(20, y).group(40, radius).group(50, "0").group(51, "360").group(73, "1");
    dxf.group(97, "0");
}

// One hatch of square loops of 10 mm, each 0.1 µm right of the one before.
inline std::string shiftedSquares(std::size_t count) {
    DXFText dxf;
    beginEntities(dxf);
    beginHatch(dxf, count);
    for (std::size_t k = 0; k < count; ++k) {
        squareLoop(dxf, 0.0001 * static_cast<double>(k), 0.0, 10.0);
    }
    dxf.group(75, "0");
    endFile(dxf);
    return dxf.take();
}

// One hatch of circles of 0.5 mm over one another at one place: their
// chords together stay just within what one hatch's rings may hold.
inline std::string loopsOverOnePlace(std::size_t count) {
    DXFText dxf;
    beginEntities(dxf);
    beginHatch(dxf, count);
    for (std::size_t k = 0; k < count; ++k) {
        circleLoop(dxf, 0.0, 0.0, 0.5);
    }
    dxf.group(75, "0");
    endFile(dxf);
    return dxf.take();
}

// One hatch loop of half ellipses 1 µm across, round a circle.
inline std::string tinyEllipseEdges(std::size_t count) {
    constexpr double pi = 3.141592653589793;
    const double radius = 0.001 * static_cast<double>(count) / (2.0 * pi);
    const auto at = [&](std::size_t k, double& x, double& y) {
        const double angle = 2.0 * pi * static_cast<double>(k % count) / static_cast<double>(count);
        x = radius * std::cos(angle);
        y = radius * std::sin(angle);
    };
    DXFText dxf;
    beginEntities(dxf);
    beginHatch(dxf, 1);
    beginLoop(dxf, count);
    for (std::size_t k = 0; k < count; ++k) {
        double x0 = 0.0, y0 = 0.0, x1 = 0.0, y1 = 0.0;
        at(k, x0, y0);
        at(k + 1, x1, y1);
        const double cx = 0.5 * (x0 + x1), cy = 0.5 * (y0 + y1);
        // The major axis points at the edge's start: from 0 to 180 degrees it
        // runs to the edge's end.
        dxf.group(72, "3").group(10, cx).group(20, cy).group(11, x0 - cx).group(21, y0 - cy);
        dxf.group(40, "0.5").group(50, "0").group(51, "180").group(73, "1");
    }
    dxf.group(97, "0").group(75, "0");
    endFile(dxf);
    return dxf.take();
}

// A block of one hatched circle, placed by a MINSERT of count by count copies.
inline std::string hatchedCircleArray(std::size_t count) {
    DXFText dxf;
    dxf.group(0, "SECTION").group(2, "BLOCKS").group(0, "BLOCK").group(8, "0").group(2, "B").group(70, "0");
    beginHatch(dxf, 1);
    circleLoop(dxf, 0.0, 0.0, 1.0);
    dxf.group(0, "ENDBLK").group(0, "ENDSEC");
    beginEntities(dxf);
    dxf.group(0, "INSERT").group(2, "B").group(10, "0").group(20, "0");
    dxf.group(70, std::to_string(count)).group(71, std::to_string(count)).group(44, "3").group(45, "3");
    endFile(dxf);
    return dxf.take();
}

// Blocks L1 to L50, each placing the one below twice (L0 holds a line); the
// top one placed count times.
inline std::string doublingBlocks(std::size_t count) {
    DXFText dxf;
    dxf.group(0, "SECTION").group(2, "BLOCKS");
    dxf.group(0, "BLOCK").group(8, "0").group(2, "L0").group(70, "0");
    dxf.group(0, "LINE").group(8, "L").group(10, "0").group(20, "0").group(11, "1").group(21, "1");
    dxf.group(0, "ENDBLK");
    for (int level = 1; level <= 50; ++level) {
        const std::string below = "L" + std::to_string(level - 1);
        dxf.group(0, "BLOCK").group(8, "0").group(2, "L" + std::to_string(level)).group(70, "0");
        dxf.group(0, "INSERT").group(2, below).group(10, "0").group(20, "0");
        dxf.group(0, "INSERT").group(2, below).group(10, "1").group(20, "0");
        dxf.group(0, "ENDBLK");
    }
    dxf.group(0, "ENDSEC");
    beginEntities(dxf);
    for (std::size_t i = 0; i < count; ++i) {
        dxf.group(0, "INSERT").group(2, "L50").group(10, static_cast<double>(i)).group(20, "0");
    }
    endFile(dxf);
    return dxf.take();
}

inline const std::string gerberHeader = "%FSLAX46Y46*%\n%MOMM*%\n%ADD10C,0.1*%\nD10*\nG75*\n";

// Regions each bounded by one arc of 5 m radius the long way round between
// two places 1 µm apart, and the chord back.
inline std::string hugeRadiusArcs(std::size_t count) {
    std::string file = gerberHeader;
    for (std::size_t k = 0; k < count; ++k) {
        const std::string x = std::to_string(k * 10000);
        const std::string x1 = std::to_string(k * 10000 + 1000);
        file += "G36*\nX" + x + "Y0D02*\nG02X" + x1 + "Y0I500J5000000000D01*\nG01X" + x + "Y0D01*\nG37*\n";
    }
    return file + "M02*\n";
}

// Regions each a whole circle of 1 mm radius.
inline std::string fullCircles(std::size_t count) {
    std::string file = gerberHeader;
    for (std::size_t k = 0; k < count; ++k) {
        const std::string x = std::to_string((k % 1000) * 3000000);
        const std::string y = std::to_string((k / 1000) * 3000000);
        file += "G36*\nX" + x + "Y" + y + "D02*\nG02X" + x + "Y" + y + "I1000000J0D01*\nG37*\n";
    }
    return file + "M02*\n";
}

// A macro of 5,000 discs, flashed count times.
inline std::string manyDiscMacro(std::size_t count) {
    std::string file = "%FSLAX46Y46*%\n%MOMM*%\n%AMDOTS*\n";
    for (int i = 0; i < 5000; ++i) {
        file += "1,1,0.1," + std::to_string(i % 100) + "," + std::to_string(i / 100) + "*\n";
    }
    file += "%\n%ADD10DOTS*%\nD10*\n";
    for (std::size_t i = 0; i < count; ++i) {
        file += "X" + std::to_string(i * 1000) + "Y0D03*\n";
    }
    return file + "M02*\n";
}

// Every kind, at the size it was found at.
inline const std::vector<HostileFile>& hostileFiles() {
    static const std::vector<HostileFile> files{
        {"shifted-squares", Format::dxf, 60'000, shiftedSquares},
        {"loops-over-one-place", Format::dxf, 15'000, loopsOverOnePlace},
        {"tiny-ellipse-edges", Format::dxf, 1'000'000, tinyEllipseEdges},
        {"hatched-circle-array", Format::dxf, 3'000, hatchedCircleArray},
        {"doubling-blocks", Format::dxf, 2'000, doublingBlocks},
        {"huge-radius-arcs", Format::gerber, 90'000, hugeRadiusArcs},
        {"full-circles", Format::gerber, 190'000, fullCircles},
        {"many-disc-macro", Format::gerber, 20'000, manyDiscMacro},
    };
    return files;
}

} // namespace HostileImportFiles
