// Hostile photoplots that ask few bytes for many points: an arc of a region
// outline may take thousands of chords, a step and repeat multiplies a block,
// macro flashes hold a place each and their macro's points once (a large
// outline of it is cut as a region is, once). Whatever the file, what the
// parser reports stays within the caps, and a file that passes one is refused
// with the cap named.

#include <cmath>
#include <cstddef>
#include <optional>
#include <random>
#include <string>
#include <unordered_set>

#include <gtest/gtest.h>

#include "VeltranePatterns/Source/Geometry/ArcChords.hpp"
#include "VeltranePatterns/Source/Import/Gerber/GerberImport.hpp"
#include "VeltranePatterns/Source/Import/Gerber/GerberParser.hpp"
#include "VeltranePatterns/Source/Import/PatternImportError.hpp"
#include "VeltranePatterns/Source/ToolPaths/RegionFill.hpp"
#include "GerberTestSupport.hpp"

using namespace VeltranePatterns;
using namespace GerberTestSupport;

namespace {

const std::string hostileHeader = "%FSLAX46Y46*%\n%MOMM*%\n%ADD10C,0.1*%\nD10*\nG75*\n";
// A whole circle 900 mm in radius: more than the most chords one arc takes.
const std::string hugeCircle = "G03X0Y0I900000000J0D01*";

struct Reported {
    std::size_t regionPoints = 0;
    std::size_t macroFlashPoints = 0;
    std::optional<std::string> refusal;
};

Reported parsed(const std::string& name, const std::string& bytes) {
    auto parser = GerberParser::open(writeFile(name, bytes));
    EXPECT_NE(parser, nullptr);
    Reported reported;
    std::unordered_set<const GerberApertureTemplate::MacroShapes*> shapes;
    parser->lengthUnitChangedCallback = [](Zovudidova::DistanceUnit) {};
    parser->drawingCommandCallback = [&reported, &shapes](const GerberDrawingCommand& command) {
        if (const auto* region = command.asRegion()) {
            reported.regionPoints += region->outline.size();
        } else if (const auto* macro = command.asFlash()->apertureTemplate.asMacro()) {
            ++reported.macroFlashPoints;
            if (!shapes.insert(macro).second) {
                return;
            }
            reported.macroFlashPoints += macro->pointCount();
            // Outlines larger than a piece are cut as regions are, once.
            for (const auto& outline : macro->outlines) {
                reported.regionPoints += outline.size() > maximumRegionPieceVertices ? outline.size() : 0;
            }
        }
    };
    parser->parse();
    reported.refusal = parser->refusal();
    return reported;
}

std::string repeated(const std::string& text, std::size_t times) {
    std::string result;
    result.reserve(text.size() * times);
    for (std::size_t i = 0; i < times; ++i) {
        result += text;
    }
    return result;
}

// A macro of one outline of the corners, zigzagging along x.
std::string outlineMacro(std::size_t corners) {
    std::string text = "%AMZIG*\n4,1," + std::to_string(corners);
    for (std::size_t k = 0; k <= corners; ++k) {
        const std::size_t at = k == corners ? 0 : k;
        text += "," + std::to_string(at) + "," + std::to_string(at % 2);
    }
    return text + ",0*\n%\n%ADD11ZIG*%\nD11*\n";
}

bool endsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

const std::string regionCapEnd =
    " would make more than the " + std::to_string(GerberParser::maximumRegionPoints) + " points one import may hold";
const std::string macroFlashCapEnd = " would place more than the " +
                                     std::to_string(GerberParser::maximumMacroFlashPoints) +
                                     " points one import may hold";

void expectWithinCaps(const Reported& reported, const std::string& name) {
    EXPECT_LE(reported.regionPoints, GerberParser::maximumRegionPoints) << name;
    EXPECT_LE(reported.macroFlashPoints, GerberParser::maximumMacroFlashPoints) << name;
}

} // namespace

TEST(GerberPointCaps, HostileFilesAreRefusedWithinTheCaps) {
    const std::size_t arcsPastTheCap = GerberParser::maximumRegionPoints / mostOutlineArcChords + 2;
    const std::string closedHugeRegion = "G36*X0Y0D02*" + hugeCircle + "G37*\n";
    struct Case {
        const char* name;
        std::string bytes;
        std::string refusalEnd;
    };
    const Case cases[] = {
        {"one region of huge arcs",
         "G36*\nX0Y0D02*\n" + repeated(hugeCircle + "\n", arcsPastTheCap) + "G37*\n", regionCapEnd},
        {"many regions of one huge arc", repeated(closedHugeRegion, arcsPastTheCap), regionCapEnd},
        {"clear regions of huge arcs", "%LPC*%\n" + repeated(closedHugeRegion, arcsPastTheCap), regionCapEnd},
        {"a region repeated", "%SRX50Y50I1J1*%\n" + closedHugeRegion + "%SR*%\n", regionCapEnd},
    };
    for (const Case& c : cases) {
        const Reported reported = parsed("hostile.gbr", hostileHeader + c.bytes + "M02*\n");
        ASSERT_TRUE(reported.refusal.has_value()) << c.name;
        EXPECT_TRUE(endsWith(*reported.refusal, c.refusalEnd)) << c.name << ": " << *reported.refusal;
        expectWithinCaps(reported, c.name);
    }

    // Flashes that share one macro's shapes hold a place each: however many
    // of its points every flash would place, they pass no cap.
    const Case shared[] = {
        {"a macro flash of a small outline repeated",
         outlineMacro(400) + "%SRX1000Y1000I1J1*%\nX0Y0D03*\n%SR*%\n",
         {}},
        {"a macro flash of a large outline repeated",
         outlineMacro(4000) + "%SRX10Y101I1J1*%\nX0Y0D03*\n%SR*%\n",
         {}},
        {"flashes of a large outline", outlineMacro(4000) + repeated("X0Y0D03*\n", 1001), {}},
    };
    for (const Case& c : shared) {
        const Reported reported = parsed("shared.gbr", hostileHeader + c.bytes + "M02*\n");
        EXPECT_FALSE(reported.refusal.has_value()) << c.name << ": " << *reported.refusal;
        expectWithinCaps(reported, c.name);
    }
}

// The arc that passes the cap is named, and the import is refused with it
// before any chord of that arc is made.
TEST(GerberPointCaps, TheImportNamesTheArcThatPassesTheRegionCap) {
    // The contour holds its start and 2048 points per arc: the arc that
    // would take it past the cap is refused.
    const std::size_t arcsWithin = (GerberParser::maximumRegionPoints - 1) / mostOutlineArcChords;
    const std::size_t firstArcLine = 8;
    const std::string file =
        hostileHeader + "G36*\nX0Y0D02*\n" + repeated(hugeCircle + "\n", arcsWithin + 1) + "G37*\nM02*\n";
    std::string reason;
    try {
        importGerberFile(writeFile("huge-arcs.gbr", file));
    } catch (const PatternImportError& error) {
        reason = error.reason();
    }
    EXPECT_EQ(reason, "the region outlines and large macro outlines up to line " + std::to_string(firstArcLine + arcsWithin) + regionCapEnd);
}

// Random hostile files: regions of arcs of every size, plain and in steps and
// repeats, clear and dark, with macro flashes of large outlines between them.
// Whatever the mix, the points reported stay within the caps, and a refusal
// names one of them.
TEST(GerberPointCaps, RandomHostileFilesStayWithinTheCaps) {
    std::mt19937 random(20261213);
    for (int trial = 0; trial < 12; ++trial) {
        std::uniform_int_distribution<std::size_t> pieces(1, 40);
        std::uniform_int_distribution<int> kind(0, 3);
        std::uniform_int_distribution<std::size_t> arcs(1, 600);
        std::uniform_int_distribution<std::size_t> repeat(1, 40);
        std::uniform_real_distribution<double> radiusExponent(-2.0, 3.5);
        std::uniform_int_distribution<std::size_t> flashes(1, 2000);
        std::string file = hostileHeader + outlineMacro(3000) + "D10*\n";
        const std::size_t count = pieces(random);
        for (std::size_t p = 0; p < count; ++p) {
            switch (kind(random)) {
            case 0:
                file += "%LPC*%\n";
                break;
            case 1:
                file += "%LPD*%\n%SRX" + std::to_string(repeat(random)) + "Y" + std::to_string(repeat(random)) +
                        "I1J1*%\n";
                break;
            case 2: {
                // A radius of 0.01 mm to 3 m, in micrometres at six decimals.
                const auto offset = static_cast<long long>(std::pow(10.0, radiusExponent(random)) * 1e6);
                file += "G36*X0Y0D02*\n" +
                        repeated("G03X0Y0I" + std::to_string(offset) + "J0D01*\n", arcs(random)) + "G37*\n";
                break;
            }
            default:
                file += "D11*\n" + repeated("X0Y0D03*\n", flashes(random)) + "D10*\n";
                break;
            }
        }
        const Reported reported = parsed("random-hostile.gbr", file + "%SR*%\nM02*\n");
        const std::string name = "trial " + std::to_string(trial);
        expectWithinCaps(reported, name);
        if (reported.refusal) {
            EXPECT_TRUE(endsWith(*reported.refusal, regionCapEnd) || endsWith(*reported.refusal, macroFlashCapEnd) ||
                        reported.refusal->find("step and repeat") != std::string::npos)
                << name << ": " << *reported.refusal;
        }
    }
}
