// A copper layer of macro pads, tracks and vias, imported and put in print
// order, writes the same pattern file bytes as it did before the import held
// its macro flashes back and the optimiser's index was made flat: the items,
// their order and their reversals (and so every tool path printed from them)
// are the same. The digests were taken with the import and the optimiser as
// they were before those changes.

#include <cstdint>
#include <ios>
#include <string>

#include <gtest/gtest.h>

#include "VeltranePatterns/Source/Import/Gerber/GerberImport.hpp"
#include "VeltranePatterns/Source/Pattern/Pattern.hpp"
#include "VeltranePatterns/tests/Gerber/GerberTestSupport.hpp"
#include "bench/Gerber/GeneratedShapeLayers.hpp"

using namespace VeltranePatterns;

namespace {

std::uint64_t fnv1a(const std::string& bytes) {
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (const char c : bytes) {
        hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3ULL;
    }
    return hash;
}

// Rounded-rectangle pads of four sizes at pseudo-random places, some
// overlapping; a track from each pad's corner, tracks meeting end to end and
// end to end reversed, and a via at every third track's end.
std::string padLayer() {
    std::string out = "%FSLAX46Y46*%\n%MOMM*%\n%AMRoundRect*\n"
                      "4,1,4,$2,$3,$4,$5,$6,$7,$8,$9,$2,$3,0*\n"
                      "1,1,$1+$1,$2,$3*\n1,1,$1+$1,$4,$5*\n1,1,$1+$1,$6,$7*\n1,1,$1+$1,$8,$9*\n"
                      "20,1,$1+$1,$2,$3,$4,$5,0*\n20,1,$1+$1,$4,$5,$6,$7,0*\n"
                      "20,1,$1+$1,$6,$7,$8,$9,0*\n20,1,$1+$1,$8,$9,$2,$3,0*%\n"
                      "%ADD10RoundRect,0.1X-0.4X-0.2X0.4X-0.2X0.4X0.2X-0.4X0.2*%\n"
                      "%ADD11RoundRect,0.05X-0.2X-0.3X0.2X-0.3X0.2X0.3X-0.2X0.3*%\n"
                      "%ADD12RoundRect,0.125X-0.375X-0.375X0.375X-0.375X0.375X0.375X-0.375X0.375*%\n"
                      "%ADD13RoundRect,0.0625X-1.1X-0.15X1.1X-0.15X1.1X0.15X-1.1X0.15*%\n"
                      "%ADD20C,0.25*%\n%ADD21C,0.6*%\nG01*\n";
    std::uint32_t state = 7;
    const auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    };
    const auto at = [&out](std::uint32_t x, std::uint32_t y, const char* operation) {
        out += "X" + std::to_string(x) + "Y" + std::to_string(y) + operation + "*\n";
    };
    std::string vias;
    for (int run = 0; run < 12; ++run) {
        out += "D" + std::to_string(10 + run % 4) + "*\n";
        for (int pad = 0; pad < 40; ++pad) {
            at(next() % 4000 * 10000, next() % 3000 * 10000, "D03");
        }
        out += "D20*\n";
        for (int track = 0; track < 30; ++track) {
            const std::uint32_t x = next() % 400 * 100000;
            const std::uint32_t y = next() % 300 * 100000;
            at(x, y, "D02");
            at(x + 500000, y, "D01");
            if (track % 4 == 0) {
                at(x + 500000, y + 500000, "D01");
            }
            if (track % 5 == 1) {
                // Ends where the track before ends: printed reversed after it.
                at(x + 1000000, y, "D02");
                at(x + 500000, y, "D01");
            }
            if (track % 3 == 0) {
                vias += "X" + std::to_string(x + 500000) + "Y" + std::to_string(y) + "D03*\n";
            }
        }
    }
    return out + "D21*\n" + vias + "M02*\n";
}

} // namespace

TEST(GerberWrittenLayer, ImportedAndOrderedPadLayerWritesTheSameBytes) {
    const ImportedPattern imported =
        importGerberFile(GerberTestSupport::writeFile("written-pad-layer.gbr", padLayer()));
    ASSERT_NE(imported.pattern, nullptr);
    const std::string asRead = imported.pattern->dataForXMLRepresentation(1.0, std::nullopt, {});
    const std::string ordered =
        imported.pattern->optimizedForPrinting()->dataForXMLRepresentation(1.0, std::nullopt, {});
    EXPECT_EQ(imported.pattern->solutionLayers().front().patternItems().size(), 4968u);
    EXPECT_EQ(fnv1a(asRead), 0xd7fb13d61036f836ULL) << std::hex << fnv1a(asRead);
    EXPECT_EQ(fnv1a(ordered), 0x2cf8cb6c343d6e24ULL) << std::hex << fnv1a(ordered);
}

// Layers of one shape each, as the opening benchmarks generate them, small:
// imported and put in print order, each writes the bytes it wrote before a
// repeated block's tracks were shared and the print order's index kept only
// shared points (the digests taken with the library of those sources; those
// of the pad and pour regions and the rotated macro pads with the library
// the layers were added to).
TEST(GerberWrittenLayer, ImportedAndOrderedShapeLayersWriteTheSameBytes) {
    using namespace GerberBenchmarks::ShapeLayers;
    struct Layer {
        const char* name;
        std::string text;
        std::uint64_t asRead;
        std::uint64_t ordered;
    };
    const Layer layers[] = {
        {"arc tracks", arcTracksText(3'000), 0x3a452c2777a59230ULL, 0xa038ae921f83edecULL},
        {"step and repeat", stepAndRepeatText(6'000), 0x5b8eb044221bdb3dULL, 0x71a602c34e888b6bULL},
        {"regions", regionsText(1'000), 0xc2a52b5827d3d907ULL, 0x55cfb69ca6650d03ULL},
        {"strokes", strokesText(3'000), 0x38550a0727af965cULL, 0xaec769ba56f44056ULL},
        {"rotated pads", rotatedPadsText(3'000), 0x004afc5207606adaULL, 0xc60ecd4155304a86ULL},
        {"circles", circlesText(3'000), 0x0ca91b4cc47e54aaULL, 0x9665fe26646391beULL},
        {"pad and pour regions", padAndPourRegionsText(1'000), 0x487668692c227120ULL, 0x976a2e3895aab830ULL},
        {"rotated macro pads", rotatedMacroPadsText(3'000), 0x5ecf23f3b84ab389ULL, 0x2f3c27515d64a993ULL},
    };
    for (const Layer& layer : layers) {
        const ImportedPattern imported =
            importGerberFile(GerberTestSupport::writeFile("written-shape-layer.gbr", layer.text));
        ASSERT_NE(imported.pattern, nullptr) << layer.name;
        const std::string asRead = imported.pattern->dataForXMLRepresentation(1.0, std::nullopt, {});
        const std::string ordered =
            imported.pattern->optimizedForPrinting()->dataForXMLRepresentation(1.0, std::nullopt, {});
        EXPECT_EQ(fnv1a(asRead), layer.asRead) << layer.name << ": " << std::hex << fnv1a(asRead);
        EXPECT_EQ(fnv1a(ordered), layer.ordered) << layer.name << ": " << std::hex << fnv1a(ordered);
    }
}
