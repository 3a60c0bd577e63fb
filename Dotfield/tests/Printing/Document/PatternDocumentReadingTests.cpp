// Opening files as pattern documents, headless: what the operator is told
// when a file is missing, damaged or out of every reach, and that sizes of any
// magnitude are shown without an out-of-range conversion.

#include <gtest/gtest.h>

#include "Dotfield/Platform/Alerts/ScriptedAlertPresenter.hpp"
#include "Dotfield/Printing/Document/PatternDocumentController.hpp"
#include "Dotfield/tests/Support/TestFiles.hpp"
#include "Zovudidova/NumberText.hpp"

namespace Dotfield {
namespace {

class PatternDocumentReading : public ::testing::Test {
  protected:
    std::filesystem::path write(const std::string& name, const std::string& text) {
        const auto file = folder / name;
        testing::writeText(file, text);
        return file;
    }

    std::filesystem::path folder = testing::freshTestFolder("PatternDocumentReading");
    ScopedScriptedAlertPresenter alerts;
    PatternDocumentController controller;
};

TEST_F(PatternDocumentReading, AMissingFileIsToldAsMissingWithItsPath) {
    for (const char* name : {"gone.pattern", "gone.dxf", "gone.txt"}) {
        const auto file = std::filesystem::weakly_canonical(folder / name);
        EXPECT_FALSE(controller.openDocument(file)) << name;
        const auto shown = alerts.presenter().shownAlerts();
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown.back().messageText, PatternDocumentController::couldNotOpenMessage(file));
        EXPECT_EQ(shown.back().informativeText, "There is no file \u201C" + file.string() + "\u201D.");
    }
}

// The shipped example with two values damaged opens with the rest, and the
// alert that imports use names what was left out, by kind and line.
TEST_F(PatternDocumentReading, ADamagedPatternFileOpensAndTellsWhatWasLeftOut) {
    std::string example =
        testing::fileText(std::filesystem::path(DOTFIELD_EXAMPLES_DIR) / "two-solutions.pattern");
    example.replace(example.find("<x>300</x>"), 10, "<x>abc</x>");
    example.replace(example.find("<x2>800</x2>"), 12, "");
    const auto opened = controller.openDocument(write("two-solutions.pattern", example));
    ASSERT_TRUE(opened);
    const auto shown = alerts.presenter().shownAlerts();
    ASSERT_EQ(shown.size(), 1U);
    EXPECT_EQ(shown[0].messageText,
              "Not everything in the document \u201Ctwo-solutions.pattern\u201D could be imported.");
    EXPECT_EQ(shown[0].informativeText,
              "2 items of \u201Ctwo-solutions.pattern\u201D could not be read and were left out:\n"
              "point: <x> is not a finite number (line 19)\n"
              "line: no <x2> (line 25)");
    std::size_t items = 0;
    for (const auto& layer : opened->document->pattern()->solutionLayers()) {
        items += layer.patternItems().size();
    }
    EXPECT_EQ(items, 8U);
}

// A pattern that no scale the document takes (more than 0.01 microns a unit)
// brings within a metre is refused with a reason; one merely out of the
// positioner's travel opens, and printing it asks first.
TEST_F(PatternDocumentReading, APatternBeyondEveryReachIsRefusedAndOneBeyondTheTravelOpens) {
    // A pad of 10,000 km: one far larger has angles too coarse for its
    // circle and is no item at all.
    const auto hugeAperture = write("huge.gbr", "%FSLAX24Y24*%\n%MOMM*%\n%ADD10C,10000000000.0*%\n"
                                                "D10*\nX0Y0D03*\nM02*\n");
    EXPECT_FALSE(controller.openDocument(hugeAperture));
    const auto farPoint = write("far.pattern", "<pattern><point><x>2e10</x><y>0</y></point></pattern>");
    EXPECT_FALSE(controller.openDocument(farPoint));
    const auto shown = alerts.presenter().shownAlerts();
    ASSERT_EQ(shown.size(), 2U);
    for (const auto& alert : shown) {
        EXPECT_NE(alert.informativeText.find("beyond the reach of the positioner"), std::string::npos)
            << alert.informativeText;
    }
    EXPECT_EQ(shown[1].informativeText, PatternDocument::beyondReachMessage(2e10));

    const auto reachable =
        controller.openDocument(write("metres.pattern", "<pattern><point><x>0</x><y>0</y></point>"
                                                        "<point><x>5e7</x><y>-5e7</y></point></pattern>"));
    ASSERT_TRUE(reachable);
    EXPECT_EQ(reachable->document->patternWidthDescription(), "Width: 50000000 µm");
    const auto question = PatternDocument::outOfRangeAlert();
    EXPECT_EQ(question.defaultButtonTitle, "Print");
    EXPECT_EQ(question.alternateButtonTitle, "Cancel") << "the safe answer, which Enter gives";
}

TEST_F(PatternDocumentReading, SizesAndScalesBeyondEveryIntegerTypeAreShownInDigits) {
    const auto opened =
        controller.openDocument(write("wide.pattern", "<pattern><point><x>0</x><y>0</y></point>"
                                                      "<point><x>1000</x><y>2</y></point></pattern>"));
    ASSERT_TRUE(opened);
    PatternDocument& document = *opened->document;
    document.setScalingFromUnitsToMicrons(1e30);
    // 1e33 and 2e30 as the doubles hold them, digit for digit.
    EXPECT_EQ(document.patternWidthDescription(), "Width: 1000000000000000089690419062898688 µm");
    EXPECT_EQ(document.patternHeightDescription(), "Height: " + Zovudidova::formatFixed(2e30, 0) + " µm");
    document.setScalingFromUnitsToMicrons(std::numeric_limits<double>::infinity());
    EXPECT_EQ(document.scalingFromUnitsToMicrons(), 1e30) << "an infinite scale is refused";
}

} // namespace
} // namespace Dotfield
