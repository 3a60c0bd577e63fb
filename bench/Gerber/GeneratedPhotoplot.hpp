#pragma once
// A large photoplot for the benchmarks: flashes and half as many drawn lines
// over ten apertures, in interleaved runs of pads and tracks as a dense
// board's copper layer gives them, from one fixed seed.

#include <cstdint>
#include <string>

namespace GerberBenchmarks::Photoplot {

// A small deterministic generator, so every run reads the same file.
class Sequence {
  public:
    std::uint32_t next() {
        state_ = state_ * 1664525u + 1013904223u;
        return state_ >> 8;
    }

  private:
    std::uint32_t state_ = 12345u;
};

inline void appendCoordinateBlock(std::string& out, std::uint32_t x, std::uint32_t y, const char* operation) {
    out += 'X';
    out += std::to_string(x);
    out += 'Y';
    out += std::to_string(y);
    out += operation;
    out += "*\n";
}

// The text of a board of the given number of flashes and half as many drawn
// lines.
inline std::string photoplotText(std::int64_t flashCount) {
    const std::int64_t drawCount = flashCount / 2;
    std::string out;
    out.reserve(static_cast<std::size_t>(flashCount) * 64);
    out += "G04 Generated board for the import benchmark*\n%FSLAX24Y24*%\n%MOMM*%\n";
    out += "%ADD10C,0.15*%\n%ADD11C,0.25*%\n%ADD12C,0.6X0.3*%\n%ADD13R,1.2X0.8*%\n%ADD14R,0.8X0.8*%\n";
    out +=
        "%ADD15O,1.0X2.0*%\n%ADD16O,2.0X1.0X0.4*%\n%ADD17P,1.5X8X22.5*%\n%ADD18C,1.0*%\n%ADD19R,0.3X2.5*%\n";
    out += "G01*\n";
    Sequence random;
    std::int64_t flashes = 0;
    std::int64_t draws = 0;
    // Interleaved runs of pads and tracks, each run with its own aperture.
    while (flashes < flashCount || draws < drawCount) {
        const int aperture = 10 + static_cast<int>(random.next() % 10);
        out += 'D';
        out += std::to_string(aperture);
        out += "*\n";
        for (int i = 0; i < 200 && flashes < flashCount; ++i, ++flashes) {
            appendCoordinateBlock(out, random.next() % 3'000'000, random.next() % 2'000'000, "D03");
        }
        appendCoordinateBlock(out, random.next() % 3'000'000, random.next() % 2'000'000, "D02");
        for (int i = 0; i < 100 && draws < drawCount; ++i, ++draws) {
            appendCoordinateBlock(out, random.next() % 3'000'000, random.next() % 2'000'000, "D01");
        }
    }
    out += "M02*\n";
    return out;
}

} // namespace GerberBenchmarks::Photoplot
