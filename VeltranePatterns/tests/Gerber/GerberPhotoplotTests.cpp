// Photoplots as PCB programs write them: arcs, regions, macro pads, step and
// repeat, clear polarity, files without a unit, drill files, and the summary of
// what could not be used.

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GerberItemText.hpp"
#include "VeltranePatterns/Source/Import/Gerber/GerberImport.hpp"
#include "VeltranePatterns/Source/Import/PatternImportError.hpp"
#include "VeltranePatterns/Source/Items/Arc.hpp"
#include "VeltranePatterns/Source/Items/Polygon.hpp"
#include "VeltranePatterns/tests/Import/WrittenOutput.hpp"

using namespace VeltranePatterns;
using namespace GerberTestSupport;

namespace {

// Arcs and filled arcs get their own text with every number rounded, so cases can compare plain
// strings; an arc shows its angles in degrees and its turning direction, and any other item falls
// back to describe.
std::string itemText(const PatternItemPtr& item) {
    if (const auto arc = patternItemAs<Arc>(item)) {
        return "Arc " + roundedPoint(arc->centerPoint()) + " r" + rounded(arc->radius()) + " " +
               rounded(arc->startAngle().value(Zovudidova::AngleUnit::degrees)) + ".." +
               rounded(arc->endAngle().value(Zovudidova::AngleUnit::degrees)) +
               (arc->direction() == RotationalDirection::clockwise ? " cw" : " ccw");
    }
    // A filled arc prints as a disc with its centre and outside radius only, which is how a round
    // flash of D10 appears, for example "Disc (2, 0) r0.05".
    if (const auto ring = patternItemAs<ArcFill>(item)) {
        return "Disc " + roundedPoint(ring->centerPoint()) + " r" + rounded(ring->outsideRadius());
    }
    return describe(item);
}

// The items of every solution layer in order, and the pattern's limits as one line of text.
struct Import {
    std::vector<std::string> items;
    std::string limits;
    // The notes, each followed by a line break.
    std::string notes;
};

// The import of the text, which writes nothing itself.
Import importText(const std::string& text) {
    ImportedPattern imported;
    // The import runs inside writtenOutput so that whatever it prints is caught; a photoplot
    // import must print nothing, and its messages arrive only as notes.
    const std::string written =
        ImportTestSupport::writtenOutput([&] { imported = importGerberFile(writeFile("photoplot.gbr", text)); });
    EXPECT_EQ(written, "");
    const auto& pattern = imported.pattern;
    Import result;
    // The notes are gathered before the pattern is checked, so a failed import still returns its
    // messages to compare.
    for (const std::string& note : imported.notes) {
        result.notes += note + "\n";
    }
    EXPECT_NE(pattern, nullptr);
    // With no pattern, items and limits stay empty, so the case comparisons fail instead of the
    // test dereferencing null.
    if (!pattern) {
        return result;
    }
    for (const auto& layer : pattern->solutionLayers()) {
        for (const auto& item : layer.patternItems()) {
            result.items.push_back(itemText(item));
        }
    }
    const auto& lo = pattern->minimumLimits();
    const auto& hi = pattern->maximumLimits();
    // For the quarter arc this gives "x 0 to 1, y -1 to 0".
    result.limits = "x " + rounded(lo.x) + " to " + rounded(hi.x) + ", y " + rounded(lo.y) + " to " + rounded(hi.y);
    return result;
}

// Coordinates have two integer and four decimal digits in millimetres, so X10000 is 1 mm; D10 is a
// circle 0.1 mm across, so each flash of it is a disc of radius 0.05.
const std::string header = "%FSLAX24Y24*%\n%MOMM*%\n%ADD10C,0.1*%\nD10*\n";

} // namespace

TEST(GerberPhotoplot, ItemsLimitsAndMessagesOfSmallPhotoplots) {
    // Each case gives a photoplot and the items, limits and notes it must give.
    struct Case {
        std::string name;
        std::string text;
        std::vector<std::string> items;
        std::string limits;
        std::string notes;
    };
    const Case cases[] = {
        {"a quarter arc is an arc item, measured along its curve",
         header + "G75*\nX10000Y0D02*\nG03X0Y10000I-10000J0D01*\n",
         {"Arc (0, 0) r1 0..-90 ccw"},
         "x 0 to 1, y -1 to 0",
         ""},
        {"a shallow arc counts the top it passes, not its whole circle",
         "%FSLAX34Y34*%\n%MOMM*%\nG75*\nX-174524Y9998477D02*\nG02X174524Y9998477I174524J-9998477D01*\n",
         {"Arc (0, 0) r1000.000005 -91..-89 cw"},
         "x -17.4524 to 17.4524, y -1000.000005 to -999.8477",
         ""},
        {"a region is filled through the convex split",
         header + "G36*\nX0Y0D02*\nX20000D01*\nY10000D01*\nX10000D01*\nY20000D01*\nX0D01*\nY0D01*\nG37*\n",
         {"Polygon (0, 0) (2, 0) (2, -1) (1, -1)", "Polygon (1, -1) (1, -2) (0, -2) (0, 0)"},
         "x 0 to 2, y -2 to 0",
         ""},
        {"a rounded rectangle pad of a macro with expressions",
         header +
             "%AMRRECT*0 rounded rectangle: $1 corner radius, $2 half width, $3 half height*\n$4=$2-$1*\n$5=$3-$1*\n"
             "1,1,$1x2,$4,$5*\n1,1,$1x2,-$4,$5*\n1,1,$1x2,-$4,-$5*\n1,1,$1x2,$4,-$5*\n"
             "21,1,$2x2,$5x2,0,0,0*\n21,1,$4x2,$3x2,0,0,0*%\n%ADD11RRECT,0.25X1X0.5*%\nD11*\nX100000Y50000D03*\n",
         {"Disc (10.75, -5.25) r0.25", "Disc (9.25, -5.25) r0.25", "Disc (9.25, -4.75) r0.25",
          "Disc (10.75, -4.75) r0.25", "Polygon (9, -4.75) (11, -4.75) (11, -5.25) (9, -5.25)",
          "Polygon (9.25, -4.5) (10.75, -4.5) (10.75, -5.5) (9.25, -5.5)"},
         "x 9 to 11, y -5.5 to -4.5",
         ""},
        {"a macro that cannot be evaluated is named once",
         header + "%AMODDPAD*3,0,0,1,0.8,0.1,45*%\n%ADD12ODDPAD*%\nD12*\nX0Y0D03*\nX10000Y0D03*\nD10*\n"
                  "X20000Y0D03*\n",
         {"Disc (2, 0) r0.05"},
         "x 1.95 to 2.05, y -0.05 to 0.05",
         "Flashes of aperture D12 were not printed: its macro ODDPAD cannot be evaluated (it uses primitive 3, "
         "which cannot be printed) (2 times, first on line 8)\n"},
        {"step and repeat gives every copy",
         header + "%SRX3Y2I5J5*%\nX0Y0D03*\n%SR*%\n",
         {"Disc (0, 0) r0.05", "Disc (5, 0) r0.05", "Disc (10, 0) r0.05", "Disc (0, -5) r0.05",
          "Disc (5, -5) r0.05", "Disc (10, -5) r0.05"},
         "x -0.05 to 10.05, y -5.05 to 0.05",
         ""},
        {"clear objects are left out and told once",
         header + "%LPC*%\nX0Y0D03*\nX10000Y0D03*\n%LPD*%\nX20000Y0D03*\n",
         {"Disc (2, 0) r0.05"},
         "x 1.95 to 2.05, y -0.05 to 0.05",
         "Clear polarity objects were not printed (2 times, first on line 6)\n"},
        {"a photoplot without a unit is read in millimetres, which is said",
         "%FSLAX24Y24*%\n%ADD10C,0.1*%\nD10*\nX10000Y0D03*\n",
         {"Disc (1, 0) r0.05"},
         "x 0.95 to 1.05, y -0.05 to 0.05",
         "The photoplot gives no unit; it was imported as millimetres.\n"},
        {"thousands of unreadable blocks give one line",
         header + [] {
             std::string blocks;
             for (int i = 0; i < 3000; ++i) {
                 blocks += "X1.5Y2.0D01*\n";
             }
             return blocks;
         }() + "X0Y0D03*\n",
         {"Disc (0, 0) r0.05"},
         "x -0.05 to 0.05, y -0.05 to 0.05",
         "Unreadable coordinates skipped (3000 times, first on line 5)\n"},
    };
    for (const Case& c : cases) {
        // Each is a whole photoplot: it ends with its end code.
        const Import result = importText(c.text + "M02*\n");
        EXPECT_EQ(result.items, c.items) << c.name;
        EXPECT_EQ(result.limits, c.limits) << c.name;
        EXPECT_EQ(result.notes, c.notes) << c.name;
    }
}

TEST(GerberPhotoplot, DrillFilesAreRecognisedAndRefused) {
    // The second file starts with comment lines and uses CRLF line ends, so the drill file must be
    // recognised despite both.
    for (const std::string text : {"M48\nMETRIC,TZ\nT1C0.800\n%\nT1\nX1000Y1000\nX2000Y1000\nM30\n",
                                   ";drill file\n; made by a PCB program\nM48\r\nINCH\r\nT01C0.035\r\n%\r\nM30\r\n"}) {
        const std::string written = ImportTestSupport::writtenOutput([&] {
            try {
                // Reaching the next line means a drill file was imported instead of refused.
                patternFromGerberFile(writeFile("board.drl", text));
                ADD_FAILURE() << "a drill file gave a pattern";
            } catch (const PatternImportError& error) {
                // The refusal must arrive as a PatternImportError carrying exactly this reason.
                EXPECT_EQ(error.reason(), "an Excellon drill file, not a Gerber photoplot");
            }
        });
        // Nothing is written, not even the refusal.
        EXPECT_EQ(written, "");
    }
}
