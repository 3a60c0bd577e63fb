// Whatever an import makes, its own pattern file keeps: random drawings and
// photoplots of arcs, circles, lines, points, hatches, flashes and regions,
// with angles and sizes out to the ends of the range of numbers, imported,
// written and read back give the same items, bit for bit, in the same layers.

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "VeltranePatterns/Source/Import/DXF/DXFPatternImport.hpp"
#include "VeltranePatterns/Source/Import/Gerber/GerberImport.hpp"
#include "VeltranePatterns/Source/Import/PatternImportError.hpp"
#include "VeltranePatterns/Source/XML/PatternXMLReader.hpp"
#include "VeltranePatterns/tests/Pattern/ExactItemText.hpp"
#include "VeltranePatterns/tests/Support/TestOutputFile.hpp"
#include "Zovudidova/NumberText.hpp"

using namespace VeltranePatterns;

namespace {

// Numbers from every part of the range: ordinary ones, huge and tiny ones,
// and the values where rounding bites (whole turns, the largest double).
class ExtremeNumbers {
  public:
    // The generator is seeded, so a seed printed with a failure replays the same sequence of
    // drawings and photoplots.
    explicit ExtremeNumbers(std::uint64_t seed) : random_(seed) {}

    // pick(6) yields 0 to 5. Cases 0 to 3 are handled explicitly, and 4 and 5 both fall to the
    // default, so the ±10,000 range is drawn one time in three and each other kind one time in
    // six.
    double any() {
        switch (pick(6)) {
        case 0:
            return uniform(-1000.0, 1000.0);
        case 1:
            // A uniform exponent spreads values evenly over orders of magnitude rather than over
            // values. 10 to the 308 still lies below the largest double.
            return sign() * std::pow(10.0, uniform(6.0, 308.0));
        case 2:
            // Exponents below about -308 give subnormal values, so this reaches into them.
            return sign() * std::pow(10.0, uniform(-320.0, -3.0));
        case 3: {
            // The list is built once and shared by every call. Each entry is equally likely.
            static const std::vector<double> special{0.0,  360.0,  -360.0, 720.0,   1e16,     -1e16,
                                                     1e15, 1e308,  -1e308, 1.7e308, -1.7e308, 4.94e-323,
                                                     1e13, 622.09, 262.09, 1e-300};
            return special[pick(special.size())];
        }
        default:
            return uniform(-10000.0, 10000.0);
        }
    }
    // This can return zero, for example when any() picks the special 0.0.
    double positive() { return std::fabs(any()); }
    double uniform(double low, double high) {
        return std::uniform_real_distribution<double>(low, high)(random_);
    }
    // The bounds are inclusive, so count must be at least one; pick(3) returns 0, 1 or 2.
    std::size_t pick(std::size_t count) {
        return std::uniform_int_distribution<std::size_t>(0, count - 1)(random_);
    }
    double sign() { return pick(2) == 0 ? 1.0 : -1.0; }

  private:
    std::mt19937_64 random_;
};

// Every number enters the generated files through this one formatting call.
std::string text(double value) {
    return Zovudidova::formatDouble(value);
}

// A DXF group is its code on one line and its value on the next; group(8, "L1") gives "8\nL1\n".
std::string group(int code, const std::string& value) {
    return std::to_string(code) + "\n" + value + "\n";
}

// One to eight entities, each on layer L0, L1 or L2, so a drawing yields up to three layers whose
// order the round trip must keep.
std::string randomDXF(ExtremeNumbers& n) {
    std::string entities;
    const std::size_t count = 1 + n.pick(8);
    for (std::size_t k = 0; k < count; ++k) {
        const std::string layer = group(8, "L" + std::to_string(n.pick(3)));
        // As in any(), cases 4 and 5 both reach the default, so a hatch is drawn one time in
        // three.
        switch (n.pick(6)) {
        case 0:
            entities += group(0, "ARC") + layer + group(10, text(n.any())) + group(20, text(n.any())) +
                        group(40, text(n.positive())) + group(50, text(n.any())) + group(51, text(n.any()));
            break;
        case 1:
            entities += group(0, "CIRCLE") + layer + group(10, text(n.any())) + group(20, text(n.any())) +
                        group(40, text(n.positive()));
            break;
        case 2:
            entities += group(0, "LINE") + layer + group(10, text(n.any())) + group(20, text(n.any())) +
                        group(11, text(n.any())) + group(21, text(n.any()));
            break;
        case 3:
            // A polyline of two vertices (group 90) with a bulge (group 42) between -3 and 3 on
            // the first vertex.
            entities += group(0, "LWPOLYLINE") + layer + group(90, "2") + group(10, text(n.any())) +
                        group(20, text(n.any())) + group(42, text(n.uniform(-3.0, 3.0))) +
                        group(10, text(n.any())) + group(20, text(n.any()));
            break;
        default: {
            // A hatch of one loop: an arc or an ellipse edge closed by its chord.
            const double cx = n.uniform(-1000, 1000), cy = n.uniform(-1000, 1000);
            // Half the hatches get a radius of 0.5 to 50; the other half draw from the full range,
            // huge, tiny or zero.
            const double radius = n.pick(2) == 0 ? n.uniform(0.5, 50) : n.positive();
            const double start = n.any(), end = n.any();
            const bool ellipse = n.pick(2) == 0;
            std::string edge = group(72, ellipse ? "3" : "2") + group(10, text(cx)) + group(20, text(cy));
            if (ellipse) {
                // The ellipse's major axis ends at (radius, 0) relative to its centre, and group
                // 40 gives the minor-to-major ratio, from 0.2 to 1.
                edge += group(11, text(radius)) + group(21, "0") + group(40, text(n.uniform(0.2, 1.0)));
            } else {
                edge += group(40, text(radius));
            }
            // Group 73 set to 1 marks the edge as counterclockwise, ahead of the closing line
            // edge.
            edge += group(50, text(start)) + group(51, text(end)) + group(73, "1");
            // Degrees to radians. The chord runs from the point at the end angle back to the point
            // at the start angle, closing the loop.
            const double a = start * 3.141592653589793 / 180, b = end * 3.141592653589793 / 180;
            const std::string chord = group(72, "1") + group(10, text(cx + radius * std::cos(b))) +
                                      group(20, text(cy + radius * std::sin(b))) +
                                      group(11, text(cx + radius * std::cos(a))) +
                                      group(21, text(cy + radius * std::sin(a)));
            // A solid fill (70) of one loop (91) with two edges (93) and no source objects (97).
            entities += group(0, "HATCH") + layer + group(70, "1") + group(91, "1") + group(92, "1") +
                        group(93, "2") + edge + chord + group(97, "0");
            break;
        }
        }
    }
    // The entities sit in a single ENTITIES section, with no header section before it.
    return group(0, "SECTION") + group(2, "ENTITIES") + entities + group(0, "ENDSEC") + group(0, "EOF");
}

// A Gerber number: a coordinate of six decimals written as a whole number.
std::string coordinate(ExtremeNumbers& n) {
    // With the 3.6 format below, the whole number is millimetres times a million. One pick in
    // three ranges to ±1e12 (±1,000,000 mm), the others to ±1e8 (±100 mm); 12345678 reads as
    // 12.345678 mm. The cast truncates toward zero.
    const double value = n.pick(3) == 0 ? n.uniform(-1e12, 1e12) : n.uniform(-1e8, 1e8);
    return std::to_string(static_cast<long long>(value));
}

std::string randomGerber(ExtremeNumbers& n) {
    // Absolute coordinates with leading zeros omitted, 3 integer and 6 decimal digits, in
    // millimetres.
    std::string file = "%FSLAX36Y36*%\n%MOMM*%\n";
    // Aperture 10 is a circle. Half the time it gets a hole whose diameter is a random fraction of
    // the outer one.
    const double diameter = n.pick(3) == 0 ? n.positive() : n.uniform(0.0, 5.0);
    file += "%ADD10C," + text(diameter) + (n.pick(2) == 0 ? "X" + text(diameter * n.uniform(0.0, 1.0)) : "") +
            "*%\n";
    // Rectangles and obrounds of any size, some without width or height:
    // those cover nothing and are left out.
    const auto side = [&n] {
        // A side is zero one time in four, from the full range one in four, and 0.001 to 5
        // otherwise.
        switch (n.pick(4)) {
        case 0:
            return std::string("0");
        case 1:
            return text(n.positive());
        default:
            return text(n.uniform(0.001, 5.0));
        }
    };
    file += "%ADD11R," + side() + "X" + side() + "*%\n";
    file += "%ADD12O," + side() + "X" + side() + "*%\n";
    // Aperture 13, a 0.1 mm circle, draws the lines and arcs. G75 selects multi-quadrant arcs.
    file += "%ADD13C,0.1*%\nG75*\n";
    const std::size_t count = 1 + n.pick(8);
    for (std::size_t k = 0; k < count; ++k) {
        // Flashes (0), arcs (1), lines (2, the default) and regions (3) are each drawn one time in
        // four.
        switch (n.pick(4)) {
        case 0:
            // "D1" followed by 0, 1 or 2 selects aperture 10, 11 or 12, which is flashed at a
            // random point.
            file +=
                "D1" + std::to_string(n.pick(3)) + "*\nX" + coordinate(n) + "Y" + coordinate(n) + "D03*\n";
            break;
        case 3: {
            // A region of straight and curved edges, crossing or not, closed
            // back at its start.
            const std::string x = coordinate(n);
            const std::string y = coordinate(n);
            file += "G36*\nX" + x + "Y" + y + "D02*\n";
            const std::size_t edges = 2 + n.pick(6);
            for (std::size_t e = 0; e < edges; ++e) {
                if (n.pick(3) == 0) {
                    file += std::string(n.pick(2) == 0 ? "G02" : "G03") + "X" + coordinate(n) + "Y" +
                            coordinate(n) + "I" + coordinate(n) + "J" + coordinate(n) + "D01*\n";
                } else {
                    file += "G01X" + coordinate(n) + "Y" + coordinate(n) + "D01*\n";
                }
            }
            // A final straight edge returns to the start point before G37 closes the region.
            file += "G01X" + x + "Y" + y + "D01*\nG37*\n";
            break;
        }
        case 1:
            file += "D13*\nX" + coordinate(n) + "Y" + coordinate(n) + "D02*\n" +
                    (n.pick(2) == 0 ? "G02" : "G03") + "X" + coordinate(n) + "Y" + coordinate(n) + "I" +
                    coordinate(n) + "J" + coordinate(n) + "D01*\n";
            break;
        default:
            file += "D13*\nX" + coordinate(n) + "Y" + coordinate(n) + "D02*\nG01X" + coordinate(n) + "Y" +
                    coordinate(n) + "D01*\n";
            break;
        }
    }
    return file + "M02*\n";
}

// Each layer becomes its solution name followed by the exact text of each of its items. The
// comparison is only as fine as that text, and a mismatch shows readable values.
std::vector<std::vector<std::string>> exactLayers(const Pattern& pattern) {
    std::vector<std::vector<std::string>> layers;
    for (const SolutionLayer& layer : pattern.solutionLayers()) {
        std::vector<std::string> items{layer.solutionName()};
        const PatternItemList& list = layer.patternItems();
        for (std::size_t i = 0; i < list.size(); ++i) {
            items.push_back(ExactItemText::exact(list[i]));
        }
        layers.push_back(std::move(items));
    }
    return layers;
}

// The pattern written and read back holds what the import made.
void expectRoundTrip(const ImportedPattern& imported, const std::string& source) {
    // ASSERT here returns only from this helper, so the tests check HasFailure afterwards to stop.
    ASSERT_TRUE(imported.pattern) << source;
    // The pattern is written to XML data in memory and parsed again, with no file in between.
    const ImportedPattern read =
        readPatternXMLData(imported.pattern->dataForXMLRepresentation(1, std::nullopt, {}));
    ASSERT_TRUE(read.pattern) << source;
    const auto written = exactLayers(*imported.pattern);
    const auto readBack = exactLayers(*read.pattern);
    // Layer counts are compared first, then item counts, then each entry, so the first difference
    // is reported with its layer, entry and the source text.
    ASSERT_EQ(readBack.size(), written.size()) << source;
    for (std::size_t layer = 0; layer < written.size(); ++layer) {
        ASSERT_EQ(readBack[layer].size(), written[layer].size()) << "layer " << layer << "\n" << source;
        for (std::size_t k = 0; k < written[layer].size(); ++k) {
            ASSERT_EQ(readBack[layer][k], written[layer][k]) << "layer " << layer << ", entry " << k << "\n"
                                                             << source;
        }
    }
}

} // namespace

TEST(ImportRoundTripProperty, RandomDrawingsReadBackBitForBit) {
    // A fixed seed keeps the trials the same on every run, and it is printed with any failure.
    constexpr std::uint64_t seed = 0x5eed104;
    ExtremeNumbers numbers(seed);
    std::size_t imported = 0;
    // Files the import refuses are skipped. Requiring more than 100 of the 300 to import keeps the
    // test from passing on mostly refused input.
    for (int trial = 0; trial < 300; ++trial) {
        const std::string dxf = randomDXF(numbers);
        const auto path = VeltranePatternsTests::writeTestOutputFile("import-round-trip", "drawing.dxf", dxf);
        ImportedPattern pattern;
        try {
            pattern = importDXFFile(path);
        } catch (const PatternImportError&) {
            continue; // nothing printable: nothing to keep
        }
        ++imported;
        expectRoundTrip(pattern,
                        "seed " + std::to_string(seed) + ", trial " + std::to_string(trial) + ":\n" + dxf);
        // Stopping at the first failing trial prints one source rather than hundreds.
        if (HasFailure()) {
            return;
        }
    }
    EXPECT_GT(imported, 100u);
}

TEST(ImportRoundTripProperty, RandomPhotoplotsReadBackBitForBit) {
    // Same as the drawings, with its own seed.
    constexpr std::uint64_t seed = 0x6e7b104;
    ExtremeNumbers numbers(seed);
    std::size_t imported = 0;
    for (int trial = 0; trial < 300; ++trial) {
        const std::string gerber = randomGerber(numbers);
        const auto path =
            VeltranePatternsTests::writeTestOutputFile("import-round-trip", "photoplot.gbr", gerber);
        ImportedPattern pattern;
        try {
            pattern = importGerberFile(path);
        } catch (const PatternImportError&) {
            continue;
        }
        ++imported;
        expectRoundTrip(pattern,
                        "seed " + std::to_string(seed) + ", trial " + std::to_string(trial) + ":\n" + gerber);
        if (HasFailure()) {
            return;
        }
    }
    EXPECT_GT(imported, 100u);
}

// The cases met first, each imported, written and read back.
TEST(ImportRoundTripProperty, QuotedExtremesReadBackOrAreLeftOutWithANote) {
    struct Case {
        const char* name;
        std::string file;
        bool gerber;
        // The items made, and the note on those left out, if any.
        std::size_t items;
        std::vector<std::string> notes;
    };
    // In the last case, D10 (0 by 1), D11 (0 by 0) and D12 flashed twice (2 by 0) make four pads
    // without area. Only the 1 by 1 flash of D13 becomes an item.
    const std::vector<Case> cases{
        {"arc starting at 1e16 degrees",
         group(0, "SECTION") + group(2, "ENTITIES") + group(0, "ARC") + group(8, "0") + group(10, "0") +
             group(20, "0") + group(40, "10") + group(50, "1e16") + group(51, "90") + group(0, "LINE") +
             group(8, "0") + group(10, "0") + group(20, "0") + group(11, "1") + group(21, "1") +
             group(0, "ENDSEC") + group(0, "EOF"),
         false,
         1,
         {"1 item was not imported: an arc's start angle is too large to place a point on its circle within "
          "a "
          "motor step"}},
        {"arc from 1e308 to -1e308 degrees",
         group(0, "SECTION") + group(2, "ENTITIES") + group(0, "ARC") + group(8, "0") + group(10, "0") +
             group(20, "0") + group(40, "1e-300") + group(50, "1e308") + group(51, "-1e308") +
             group(0, "ENDSEC") + group(0, "EOF"),
         false,
         1,
         {}},
        {"circle flash of 1e308",
         "%FSLAX36Y36*%\n%MOMM*%\n%ADD10C,1E+308*%\n%ADD11C,1*%\nD10*\nX0Y0D03*\nD11*\nX0Y0D03*\nM02*\n",
         true,
         1,
         {"1 item was not imported: an arc fill's end angle is too large to place a point on its circle "
          "within a "
          "motor step"}},
        {"rectangle and obround flashes without width or height",
         "%FSLAX36Y36*%\n%MOMM*%\n%ADD10R,0X1*%\n%ADD11O,0X0*%\n%ADD12O,2X0*%\n%ADD13R,1X1*%\n"
         "D10*\nX0Y0D03*\nD11*\nX0Y0D03*\nD12*\nX5000000Y0D03*\nX6000000Y0D03*\nD13*\nX0Y0D03*\nM02*\n",
         true,
         1,
         {"4 flashed pads have no area and were left out"}},
    };
    for (const Case& c : cases) {
        const auto path = VeltranePatternsTests::writeTestOutputFile(
            "import-round-trip", c.gerber ? "case.gbr" : "case.dxf", c.file);
        // No catch here: each case must import, and a thrown error fails the test.
        const ImportedPattern imported = c.gerber ? importGerberFile(path) : importDXFFile(path);
        expectRoundTrip(imported, c.name);
        // Items are counted over all layers together.
        std::size_t items = 0;
        for (const SolutionLayer& layer : imported.pattern->solutionLayers()) {
            items += layer.patternItems().size();
        }
        EXPECT_EQ(items, c.items) << c.name;
        EXPECT_THAT(imported.notes, ::testing::IsSupersetOf(c.notes)) << c.name;
    }
}
