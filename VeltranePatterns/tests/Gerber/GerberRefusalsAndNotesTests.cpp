// What the operator is told about a photoplot: files that give nothing are
// refused with their reason, what is imported otherwise than drawn is said, a
// change of unit part-way is honoured, and a step and repeat that would make
// too many items is refused before it is expanded.

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/resource.h>

#include "GerberItemText.hpp"
#include "VeltranePatterns/Source/Import/Gerber/GerberImport.hpp"
#include "VeltranePatterns/Source/Import/Gerber/GerberParser.hpp"
#include "VeltranePatterns/Source/Import/PatternImportError.hpp"

using namespace VeltranePatterns;
using namespace GerberTestSupport;

namespace {

// The reason the import gives, or "" when it gives a pattern.
std::string refusalOf(const std::string& bytes) {
    std::string reason;
    try {
        EXPECT_NE(importGerberFile(writeFile("refused.gbr", bytes)).pattern, nullptr);
    } catch (const PatternImportError& error) {
        reason = error.reason();
    }
    return reason;
}

ImportedPattern imported(const std::string& bytes) {
    ImportedPattern result = importGerberFile(writeFile("noted.gbr", bytes));
    return result;
}

std::vector<std::string> itemTexts(const Pattern& pattern) {
    std::vector<std::string> texts;
    for (const auto& item : pattern.solutionLayers().front().patternItems()) {
        texts.push_back(describe(item));
    }
    return texts;
}

const std::string header = "%FSLAX24Y24*%\n%MOMM*%\n%ADD10C,0.1*%\nD10*\n";

} // namespace

TEST(GerberRefusals, FilesThatGiveNothingAreRefusedWithTheirReason) {
    std::string noise;
    for (unsigned i = 0, state = 7; i < 4096; ++i) {
        state = state * 1103515245u + 12345u;
        noise.push_back(static_cast<char>((state >> 16) & 0xFF));
    }
    struct Case {
        std::string name;
        std::string bytes;
        std::string reason;
    };
    const Case cases[] = {
        {"empty", "", "the file is empty"},
        {"blank lines only", "\n  \n\r\n", "the file is empty"},
        {"declarations only", header, "no drawing command that can be printed"},
        {"text that is no photoplot", "Dear customer,\nplease find the board attached.\n",
         "no drawing command that can be printed (The file ends inside a block that has no closing \"*\" "
         "(line 1))"},
        {"truncated inside a macro", header + "%AMBOX*\n21,1,1,1,0,0,0*\n",
         "no drawing command that can be printed (The file ends inside the aperture macro BOX, which was not "
         "read (line 5))"},
        {"without terminators", "%FSLAX24Y24*%\n%ADD10C,0.1*%\nD10\nX0Y0D03\nX100Y0D03\n",
         "no drawing command that can be printed (The file ends inside a block that has no closing \"*\" "
         "(line 3))"},
        {"only clear objects", header + "%LPC*%\nX0Y0D03*\n",
         "no drawing command that can be printed (Clear polarity objects were not printed (line 6))"},
        {"only a pad beyond the range of numbers", header + "%MOIN*%\n%ADD11C,1e307*%\nD11*\nX0Y0D03*\nM02*\n",
         "no drawing command that can be printed (1 drawing command was not printed: its coordinates or size lie "
         "beyond the range of numbers)"},
        {"drill file without its M48 header", "METRIC,TZ\nT1C0.800\nT1\nX1000Y1000\nX2000Y1000\nM30\n",
         "an Excellon drill file, not a Gerber photoplot"},
        {"drill file in inches, tools selected only", "INCH\nT01\nX001000Y001000\nT02\nX002000Y001000\nM30\n",
         "an Excellon drill file, not a Gerber photoplot"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(refusalOf(c.bytes), c.reason) << c.name;
    }
    // Binary noise gives a reason too, whatever the noise happened to hold.
    EXPECT_EQ(refusalOf(noise).rfind("no drawing command that can be printed", 0), 0u);
}

TEST(GerberNotes, NegativeImageIsImportedAndSaidPlainly) {
    const auto result = imported("%IPNEG*%\n" + header + "X10000Y0D03*\nM02*\n");
    ASSERT_NE(result.pattern, nullptr);
    EXPECT_EQ(itemTexts(*result.pattern).size(), 1u);
    EXPECT_EQ(result.notes, (std::vector<std::string>{"The image is negative (%IPNEG*%) but was imported as "
                                                      "positive: what prints is what the photoplot leaves clear "
                                                      "(line 1)"}));
    // A positive image says nothing.
    EXPECT_TRUE(imported("%IPPOS*%\n" + header + "X10000Y0D03*\nM02*\n").notes.empty());
}

TEST(GerberNotes, AChangeOfUnitPartWayCountsFromWhereItStands) {
    // Millimetres first: a pad of 0.1 at x 1; then inches: a pad of 0.1 inch at x 1 inch.
    const auto result = imported(header + "X10000Y0D03*\n%MOIN*%\n%ADD11C,0.1*%\nD11*\nX10000Y0D03*\nD10*\n"
                                          "X20000Y0D01*\nG70*\nX30000Y0D01*\nM02*\n");
    ASSERT_NE(result.pattern, nullptr);
    EXPECT_EQ(result.pattern->lengthUnit(), Zovudidova::DistanceUnit::millimeters);
    EXPECT_EQ(itemTexts(*result.pattern),
              (std::vector<std::string>{
                  "ArcFill (1.0, -0.0, 0.0) radii 0.0 to 0.05 angles 0.0 degrees to 360.0 degrees clockwise",
                  "ArcFill (25.4, -0.0, 0.0) radii 0.0 to 1.27 angles 0.0 degrees to 360.0 degrees clockwise",
                  // The aperture defined in millimetres keeps its size.
                  "Line (25.4, -0.0, 0.0) to (50.8, -0.0, 0.0)",
                  "Line (50.8, -0.0, 0.0) to (76.19999999999999, -0.0, 0.0)",
              }));
    EXPECT_TRUE(result.notes.empty());
}

// Ten flashes a thousand times by a thousand: ten million items on paper.
TEST(GerberRefusals, StepAndRepeatBeyondTheItemCapIsRefusedBeforeItIsExpanded) {
    std::string file = header + "%SRX1000Y1000I1J1*%\n";
    for (int i = 0; i < 10; ++i) {
        file += "X" + std::to_string(i * 1000) + "Y0D03*\n";
    }
    file += "%SR*%\n";
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    EXPECT_EQ(refusalOf(file), "the step and repeat on line 5 would create 10000000 items, more than the 1000000 "
                               "one import may create");
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    // Peak resident size in kilobytes.
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 200L * 1024);
}

// A photoplot must give its format and end with M02: without the format its
// numbers are guessed, and without the end code it may be cut short.
TEST(GerberNotes, AMissingFormatStatementOrEndCodeIsSaid) {
    const std::string noFormat = "%MOMM*%\n%ADD10C,0.1*%\nD10*\nX100000Y0D03*\nM02*\n";
    auto result = imported(noFormat);
    ASSERT_NE(result.pattern, nullptr);
    EXPECT_EQ(itemTexts(*result.pattern),
              (std::vector<std::string>{
                  "ArcFill (1.0, -0.0, 0.0) radii 0.0 to 0.05 angles 0.0 degrees to 360.0 degrees clockwise"}));
    EXPECT_EQ(result.notes, (std::vector<std::string>{"The photoplot gives no format statement (%FS...*%); its "
                                                      "coordinates were read with 2 integer and 5 decimal digits"}));

    // Cut short after a whole block: the pad before the cut is there, and the cut is said.
    result = imported(header + "X10000Y0D03*\nX20000Y0D03*\n");
    ASSERT_NE(result.pattern, nullptr);
    EXPECT_EQ(itemTexts(*result.pattern).size(), 2u);
    EXPECT_EQ(result.notes, (std::vector<std::string>{"The photoplot has no end code (M02*): it may have been cut "
                                                      "short, and whatever followed the cut is missing"}));

    // A whole file says neither, also when its end code lacks the "*".
    EXPECT_TRUE(imported(header + "X10000Y0D03*\nM02*\n").notes.empty());
    EXPECT_TRUE(imported(header + "X10000Y0D03*\nM02").notes.empty());
}

TEST(GerberNotes, ARegionTheFileNeverClosesIsFilledAndSaid) {
    const auto result = imported(header + "G36*\nX0Y0D02*\nG01X10000Y0D01*\nX10000Y10000D01*\nX0Y10000D01*\n"
                                          "X0Y0D01*\nM02*\n");
    ASSERT_NE(result.pattern, nullptr);
    EXPECT_EQ(itemTexts(*result.pattern).size(), 1u);
    EXPECT_EQ(result.notes, (std::vector<std::string>{"The file ends inside a region (G36* without its G37*), "
                                                      "which was filled as far as it went (line 5)"}));
}

// Macro flashes hold a place each and their macro's points once. A macro of
// a thousand discs flashed ten thousand times holds little, and is imported;
// as many definitions of it, each a shape of its own, pass the cap at the
// flash that takes them past it, before more are made.
TEST(GerberRefusals, MacroFlashesBeyondThePointCapAreRefused) {
    std::string macro = "%FSLAX24Y24*%\n%MOMM*%\n%AMDOTS*\n";
    for (int i = 0; i < 1000; ++i) {
        macro += "1,1,0.1," + std::to_string(i) + ",0*\n";
    }
    macro += "%\n";
    const auto parse = [](const std::string& name, const std::string& file, std::size_t& reported) {
        auto parser = GerberParser::open(writeFile(name, file));
        EXPECT_NE(parser, nullptr);
        parser->lengthUnitChangedCallback = [](Zovudidova::DistanceUnit) {};
        parser->drawingCommandCallback = [&reported](const GerberDrawingCommand&) { ++reported; };
        parser->parse();
        return parser->refusal();
    };

    const std::size_t flashes = GerberParser::maximumMacroFlashPoints / 1000 + 1;
    std::string shared = macro + "%ADD10DOTS*%\nD10*\n";
    for (std::size_t i = 0; i < flashes; ++i) {
        shared += "X" + std::to_string(i) + "Y0D03*\n";
    }
    std::size_t reported = 0;
    EXPECT_EQ(parse("macro-shared.gbr", shared + "M02*\n", reported), std::nullopt);
    EXPECT_EQ(reported, flashes);

    // 999 definitions of a macro of twenty polygons of 500 corners, 9,990,000
    // points, flashed once each; then the first again until the places take
    // them past the cap.
    std::string own = "%FSLAX24Y24*%\n%MOMM*%\n%AMGEAR*\n";
    for (int i = 0; i < 20; ++i) {
        own += "5,1,500,0,0,1,0*\n";
    }
    own += "%\n";
    constexpr std::size_t definitions = 999;
    for (std::size_t d = 0; d < definitions; ++d) {
        own += "%ADD" + std::to_string(10 + d) + "GEAR*%\nD" + std::to_string(10 + d) + "*\nX0Y0D03*\n";
    }
    own += "D10*\n";
    const std::size_t again = GerberParser::maximumMacroFlashPoints - definitions * (20 * 500 + 1);
    for (std::size_t i = 0; i <= again; ++i) {
        own += "X0Y0D03*\n";
    }
    reported = 0;
    // The header, the macro and its end, then the first definition, its selection and its flash.
    const std::size_t firstFlashLine = 3 + 20 + 1 + 3;
    EXPECT_EQ(parse("macro-definitions.gbr", own + "M02*\n", reported),
              "the flashes of macro apertures (the first on line " + std::to_string(firstFlashLine) +
                  ") would place more than the " + std::to_string(GerberParser::maximumMacroFlashPoints) +
                  " points one import may hold");
    // The flashes up to the cap are reported; the one past it is not.
    EXPECT_EQ(reported, definitions + again);
}

// Aperture definitions on a macro of many many-sided polygons: each definition
// evaluates the macro anew, so a small file asks for billions of points. The
// file is refused once its macros have made more points than the cap allows.
TEST(GerberRefusals, MacroDefinitionsBeyondThePointCapAreRefused) {
    std::string file = "%FSLAX24Y24*%\n%MOMM*%\n%AMGEAR*\n";
    for (int i = 0; i < 100; ++i) {
        file += "5,1,1000,0,0,1,0*\n"; // a polygon of 1000 corners
    }
    file += "%\n";
    const std::size_t definitions = GerberParser::maximumMacroPoints / (100 * 1000) + 1;
    for (std::size_t i = 0; i < definitions; ++i) {
        file += "%ADD" + std::to_string(10 + i) + "GEAR*%\n";
    }
    file += "D10*\nX0Y0D03*\nM02*\n";
    auto parser = GerberParser::open(writeFile("gear-flood.gbr", file));
    ASSERT_NE(parser, nullptr);
    parser->lengthUnitChangedCallback = [](Zovudidova::DistanceUnit) {};
    parser->drawingCommandCallback = [](const GerberDrawingCommand&) {};
    parser->parse();
    // Refused at the definition that passes the cap, so at most the cap's
    // points were ever made.
    EXPECT_EQ(parser->refusal(), "the aperture definitions on macros up to line " + std::to_string(104 + definitions) +
                                     " would make more than the " +
                                     std::to_string(GerberParser::maximumMacroPoints) +
                                     " points one import may hold");
}

TEST(GerberNotes, FlashesBeforeAnyApertureIsSelectedAreSaid) {
    // Two pads flashed before the file selects an aperture have no size.
    const auto result = imported("%FSLAX24Y24*%\n%MOMM*%\n%ADD10C,0.1*%\nX0Y0D03*\nX10000Y0D03*\nD10*\n"
                                 "X20000Y0D03*\nM02*\n");
    ASSERT_NE(result.pattern, nullptr);
    EXPECT_EQ(itemTexts(*result.pattern).size(), 3u);
    EXPECT_EQ(result.notes, (std::vector<std::string>{"2 flashes come before any aperture is selected: they were "
                                                      "imported as pads of size zero"}));
}

TEST(GerberNotes, LinesBeyondTheLongestReadAreTold) {
    // A comment on one line longer than the reader keeps: its "*" is cut off,
    // so the comment runs on and takes the end code with it.
    const auto result = imported(header + "X0Y0D03*\nG04 " +
                                 std::string(StreamingLineReader::maximumLineLength, 'c') + "*\nM02*\n");
    ASSERT_NE(result.pattern, nullptr);
    EXPECT_EQ(result.notes,
              (std::vector<std::string>{"Overlong block skipped (line 7)",
                                        "Line 6 is longer than " +
                                            std::to_string(StreamingLineReader::maximumLineLength) +
                                            " bytes: the rest of it was not read",
                                        "The photoplot has no end code (M02*): it may have been cut short, and "
                                        "whatever followed the cut is missing"}));
}

// A macro's outline without area (its vertices on one line) leaves the flash
// without it, and the notes say how many such outlines were left out; an
// outline that gives its piece says nothing.
TEST(GerberNotes, AMacroOutlineWithoutAreaIsSaid) {
    const std::string macros = "%AMFLAT*4,1,3,0,0,1,0,2,0,0,0,0*%\n%AMTRI*4,1,3,0,0,1,0,0,1,0,0,0*%\n"
                               "%ADD11FLAT*%\n%ADD12TRI*%\n";
    auto result = imported(header + macros + "D12*\nX0Y0D03*\nM02*\n");
    ASSERT_NE(result.pattern, nullptr);
    EXPECT_EQ(itemTexts(*result.pattern).size(), 1u);
    EXPECT_TRUE(result.notes.empty());

    result = imported(header + macros + "D12*\nX0Y0D03*\nD11*\nX0Y0D03*\nX10000Y0D03*\nM02*\n");
    ASSERT_NE(result.pattern, nullptr);
    EXPECT_EQ(itemTexts(*result.pattern).size(), 1u);
    EXPECT_EQ(result.notes, (std::vector<std::string>{"2 polygons have no area and were left out"}));
    result = imported(header + macros + "D11*\nX0Y0D03*\nD10*\nX0Y0D03*\nM02*\n");
    ASSERT_NE(result.pattern, nullptr);
    EXPECT_EQ(result.notes, (std::vector<std::string>{"1 polygon has no area and was left out"}));
}

// A region whose outline runs out and back along one line encloses nothing: it
// gives no item and is told; alone in a file it leaves nothing to print.
TEST(GerberNotes, ARegionWithoutAreaIsSaid) {
    const std::string flat = "G36*\nX0Y0D02*\nG01X20000Y0D01*\nX10000Y0D01*\nX30000Y0D01*\nX0Y0D01*\nG37*\n";
    const auto result = imported(header + "X0Y0D03*\n" + flat + flat + "M02*\n");
    ASSERT_NE(result.pattern, nullptr);
    EXPECT_EQ(itemTexts(*result.pattern).size(), 1u);
    EXPECT_EQ(result.notes, (std::vector<std::string>{"2 polygons have no area and were left out"}));
    EXPECT_EQ(refusalOf(header + flat + "M02*\n"),
              "no drawing command that can be printed (1 polygon has no area and was left out)");
}

// A region that truly cannot be filled (a star of 1001 points whose edges
// cross each other some 250,000 times, more than a fill resolves) is refused
// with its reason, also when it is all the file holds.
TEST(GerberNotes, ARegionThatCannotBeFilledIsSaidAloneToo) {
    std::string star = "G36*\n";
    constexpr int points = 1001;
    for (int k = 0; k <= points; ++k) {
        const double angle = 2.0 * 3.141592653589793 * ((k * 500) % points) / points;
        star += "X" + std::to_string(static_cast<long>(std::lround(50000 * std::cos(angle)))) + "Y" +
                std::to_string(static_cast<long>(std::lround(50000 * std::sin(angle)))) +
                (k == 0 ? "D02*\n" : "D01*\n");
    }
    star += "G37*\n";
    const std::string reason = "1 region (G36 to G37) was not printed: its outline could not be cut into "
                               "pieces that fill it exactly";
    const auto result = imported(header + "X0Y0D03*\n" + star + "M02*\n");
    ASSERT_NE(result.pattern, nullptr);
    EXPECT_EQ(result.notes, (std::vector<std::string>{reason}));
    EXPECT_EQ(refusalOf(header + star + "M02*\n"), "no drawing command that can be printed (" + reason + ")");
}

TEST(GerberNotes, ApertureBlocksAreLeftOutWithTheirFlashesAndSaidToBeNotRead) {
    // A round pad flashed at 5 mm on each side of the blocks: only those two
    // items are made, whatever the blocks hold and however they are used.
    const std::string block12 = "%ABD12*%\nD10*\nX10000Y10000D03*\nX20000Y10000D02*\nX30000Y10000D01*\n%AB*%\n";
    const std::string nested = "%ABD13*%\n%ABD14*%\nD10*\nX0Y0D03*\n%AB*%\nD14*\nX10000Y0D03*\n%AB*%\n";
    struct Case {
        const char* name;
        std::string body;
        std::vector<std::string> notes;
    };
    const Case cases[] = {
        {"a block defined and never used",
         block12,
         {"Aperture block D12 was not imported: aperture blocks are not read (line 6)"}},
        {"a block flashed twice",
         block12 + "D12*\nX40000Y0D03*\nX60000Y0D03*\n",
         {"Aperture block D12 was not imported: aperture blocks are not read (line 6)",
          "Flashes of aperture block D12 were left out: aperture blocks are not read (2 times, first on line 13)"}},
        {"a block drawn with",
         block12 + "D12*\nX40000Y0D02*\nX60000Y0D01*\n",
         {"Aperture block D12 was not imported: aperture blocks are not read (line 6)",
          "Draws of aperture block D12 were left out: aperture blocks are not read (line 14)"}},
        {"blocks inside a block",
         nested + "D13*\nX40000Y0D03*\n",
         {"Aperture block D13 was not imported: aperture blocks are not read (line 6)",
          "Aperture block D14 was not imported: aperture blocks are not read (line 7)",
          "Flashes of aperture block D13 were left out: aperture blocks are not read (line 15)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = imported(header + "X-50000Y0D03*\n" + c.body + "D10*\nX50000Y0D03*\nM02*\n");
        ASSERT_NE(result.pattern, nullptr);
        EXPECT_EQ(itemTexts(*result.pattern).size(), 2u);
        EXPECT_EQ(result.notes, c.notes);
    }
}
