// The pattern document through its window, offscreen: opening each file type,
// the scale and starting-item rules, the solution table, and export.

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "Dotfield/Platform/Alerts/ScriptedAlertPresenter.hpp"
#include "Dotfield/Platform/FileChoosers/ScriptedSaveFileChooser.hpp"
#include "Dotfield/Platform/Qt/Widgets/NumberEntry.hpp"
#include "Dotfield/Printing/UI/PatternDocumentWindow.hpp"
#include "Dotfield/Printing/UI/PatternPreview.hpp"
#include "Dotfield/tests/Printing/UI/DocumentFixtures.hpp"
#include "VeltranePatterns/Source/Items/Line.hpp"
#include "VeltranePatterns/Source/XML/PatternXMLReader.hpp"

using namespace Dotfield;
using namespace DocumentTests;

namespace {

SolutionWell wellNamed(const char* name) {
    return SolutionWell{name,
                        SolutionLocation::CustomLocation{{100, 200, 300}},
                        0,
                        SolutionReloadQuantity::Unlimited{},
                        Zovudidova::milliseconds(1500),
                        0,
                        std::nullopt,
                        std::nullopt,
                        Zovudidova::seconds(4.0)};
}

// Two wells give each layer's well menu three entries, with "Solution in dispenser" first, as
// checked below.
std::vector<SolutionWell> twoWells() { return {wellNamed("Buffer"), wellNamed("Ink")}; }

// Reads the file and gives it a positioner standing at 50 000 on X and Y, midway through its 0 to
// 100 000 travel. It also gives the two wells, then shows the window at a fixed size. withRobot
// false leaves the document without a positioner.
std::unique_ptr<PatternDocumentWindow> openWindow(const std::filesystem::path& file, std::string_view type,
                                                  bool withRobot = true) {
    auto document = std::make_shared<PatternDocument>();
    document->readFromFile(file, type);
    if (withRobot) {
        auto robot = positionerWithTravel();
        robot->setCurrentCoordinate({50000.0, 50000.0, 0.0});
        document->setRobot(robot);
    }
    document->setSolutionWells(twoWells());
    auto window = std::make_unique<PatternDocumentWindow>(document);
    window->resize(980, 560);
    window->show();
    // Running pending events lets the window lay out its preview and labels before the test reads
    // them.
    QApplication::processEvents();
    return window;
}

// The label must exist under that name, since the result of findChild is used without a check.
QString labelText(QWidget& window, const char* name) { return window.findChild<QLabel*>(name)->text(); }

// Reads the whole file as raw bytes.
std::string fileText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Whether the origin cross shows: black pixels on its arms beside the centre.
bool crossVisible(const QImage& image, QPointF centre) {
    // Accepts black within 10 per channel at the given pixel or one row above or below it.
    auto blackNear = [&](int x, int y) {
        for (int d = -1; d <= 1; ++d) {
            if (image.valid(x, y + d) && near(image.pixelColor(x, y + d), 0, 0, 0, 10)) {
                return true;
            }
        }
        return false;
    };
    // Only the right arm is probed, 7 pixels from the centre, so a dot exactly at the centre does
    // not count.
    return blackNear(static_cast<int>(centre.x()) + 7, static_cast<int>(centre.y()));
}

} // namespace

TEST(PatternDocumentWindow, EachFileTypeOpensToAPreviewOfItsItems) {
    const auto folder = testFolder("open");
    struct Case {
        std::filesystem::path file;
        const char* type;
        int choice;
        double scaling;
        std::vector<QString> layers;
        const char* width;
        const char* height;
        // Wider than the file's own, where that would draw hairlines.
        double featureWidth = 0.0;
    };
    // The scale follows the unit choice: microns 1 (index 0), DXF as millimetres 1000 (index 1),
    // Gerber in inches 25400 (index 3). The XML line from 200 to 1000 gives a width of 800 µm. The
    // DXF's 10 × 5 units become 10000 × 5000 µm.
    const Case cases[] = {
        {writeFile(folder, "microns.xml",
                   micronPatternXML(lineXML("A", 200, 200, 1000, 200) + lineXML("B", 200, 500, 1000, 500))),
         "Pattern", 0, 1.0, {"A", "B"}, "Width: 800 µm", "Height: 300 µm"},
        {writeFile(folder, "layers.dxf", twoLayerDXF()), "DXF", 1, 1000.0, {"Top", "Bottom"},
         "Width: 10000 µm", "Height: 5000 µm"},
        {writeFile(folder, "board.GBR", inchGerber()), "Gerber", 3, 25400.0, {"Gerber"}, "Width: 25400 µm",
         "Height: 12700 µm", 1000.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.filename().string());
        auto window = openWindow(c.file, c.type);
        auto& document = window->document();
        EXPECT_EQ(window->windowTitle().toStdString(), c.file.filename().string());
        EXPECT_EQ(document.selectedScaleFactor(), c.choice);
        EXPECT_EQ(document.scalingFromUnitsToMicrons(), c.scaling);
        EXPECT_EQ(labelText(*window, "patternWidth"), c.width);
        EXPECT_EQ(labelText(*window, "patternHeight"), c.height);
        EXPECT_EQ(window->findChild<QComboBox*>("unit")->currentIndex(), c.choice);
        // A document that is not printing hides cancel and resume, and the pause button reads
        // Print.
        EXPECT_FALSE(window->findChild<QPushButton*>("cancelButton")->isVisible());
        EXPECT_FALSE(window->findChild<QPushButton*>("resumeFromHereButton")->isVisible());
        EXPECT_EQ(window->findChild<QPushButton*>("pauseButton")->text(), "Print");
        EXPECT_TRUE(document.printingPaused());

        auto* table = window->findChild<QTableWidget*>("solutionTable");
        // The table has one row per solution layer, in the file's order.
        ASSERT_EQ(table->rowCount(), static_cast<int>(c.layers.size()));
        for (int row = 0; row < table->rowCount(); ++row) {
            EXPECT_EQ(table->item(row, 0)->text(), c.layers[static_cast<std::size_t>(row)]);
            // Every layer starts ticked and mapped to "Solution in dispenser".
            EXPECT_EQ(table->item(row, 1)->checkState(), Qt::Checked);
            auto* well = qobject_cast<QComboBox*>(table->cellWidget(row, 2));
            ASSERT_NE(well, nullptr);
            EXPECT_EQ(well->currentText(), "Solution in dispenser");
            EXPECT_EQ(well->count(), 3);
        }

        // The feature width is set before the grab, so the image shows the wider lines.
        if (c.featureWidth > 0.0) {
            document.setFeatureWidth(c.featureWidth);
        }
        auto& preview = window->preview();
        const QImage image = grabToPNG(preview, "document-" + c.file.filename().string());
        grabToPNG(*window, "document-window-" + c.file.filename().string());
        // (64, 64, 64) is the colour items are drawn in; more than 20 such pixels shows they were
        // painted.
        EXPECT_GT(countPixels(image, [](QColor p) { return near(p, 64, 64, 64); }), 20)
            << "items in the normal colour";
        // The scale and origin offset are the preview's own, so the expected cross position uses
        // the same mapping as the painting.
        const double s = preview.calculatedScaleFactor();
        const QPointF offset = preview.calculatedOriginOffsetWithScaleFactor(s);
        EXPECT_TRUE(crossVisible(image, offset)) << "the origin cross at the pattern's origin";
    }
}

TEST(PatternDocumentWindow, ScaleTextAndStartingItemRules) {
    const auto folder = testFolder("scale");
    auto window = openWindow(writeFile(folder, "narrow.xml", micronPatternXML(lineXML("A", 0, 0, 10.5, 0))), "Pattern");
    auto& document = window->document();
    auto* field = window->findChild<QLineEdit*>("scaleFactor");
    EXPECT_EQ(field->text(), "1");
    // A 10.5 µm line shows as 11.
    EXPECT_EQ(labelText(*window, "patternWidth"), "Width: 11 µm") << "halves round away from zero";

    // Emitting editingFinished directly applies the text as the field does when editing ends.
    const auto type = [&](const char* text) {
        field->setText(text);
        emit field->editingFinished();
    };
    // Text that is not a plain number, and "1", which is already the scale, leave the scale at 1
    // and the choice at 0.
    for (const char* ignored : {"abc", "1", "1,5", " 3"}) {
        type(ignored);
        EXPECT_EQ(document.scalingFromUnitsToMicrons(), 1.0) << ignored;
        EXPECT_EQ(document.selectedScaleFactor(), 0) << ignored;
    }
    type("0.005");
    EXPECT_EQ(document.scalingFromUnitsToMicrons(), 1.0) << "0.01 or less is refused";
    EXPECT_EQ(document.selectedScaleFactor(), 4) << "the choice still becomes custom";
    EXPECT_EQ(window->findChild<QComboBox*>("unit")->currentIndex(), 4);
    // The scale 2.6 is kept but the field shows its integer part, 2. The width is 10.5 × 2.6 =
    // 27.3, shown as 27.
    type("2.6");
    EXPECT_EQ(document.scalingFromUnitsToMicrons(), 2.6);
    EXPECT_EQ(field->text(), "2");
    EXPECT_EQ(labelText(*window, "patternWidth"), "Width: 27 µm");

    // Index 3 is inches, so the scale becomes 25400.
    window->findChild<QComboBox*>("unit")->setCurrentIndex(3);
    EXPECT_EQ(document.scalingFromUnitsToMicrons(), 25400.0);
    EXPECT_EQ(field->text(), "25400");

    // The document numbers layers and items from 1 and the preview from 0. So layer 0 is raised to
    // 1, which is preview layer 0, and item 3 becomes preview item 2.
    document.setStartingLayer(0);
    document.setStartingItemInLayer(3);
    EXPECT_EQ(document.startingLayer(), 1);
    EXPECT_EQ(window->preview().currentlyPrintingLayer(), 0);
    EXPECT_EQ(window->preview().currentlyPrintingItemInLayer(), 2);
    // With a single layer, 9 falls back to the last layer, index 0.
    document.setStartingLayer(9);
    EXPECT_EQ(window->preview().currentlyPrintingLayer(), 0) << "beyond the last layer: the last layer";
}

// The origin is a point of the pattern: its fields show the pattern's unit as
// chosen; the scale field beside the unit choice is labelled with its unit.
TEST(PatternDocumentWindow, TheOriginShowsThePatternsUnitAndTheScaleFieldIsLabelled) {
    const auto folder = testFolder("units");
    auto window = openWindow(writeFile(folder, "units.xml", micronPatternXML(lineXML("A", 0, 0, 10, 0))), "Pattern");
    auto* scaleLabel = window->findChild<QLabel*>("scaleFactorLabel");
    ASSERT_NE(scaleLabel, nullptr);
    EXPECT_EQ(scaleLabel->text(), "Scale:");
    EXPECT_EQ(scaleLabel->buddy(), window->findChild<QLineEdit*>("scaleFactor"));
    EXPECT_EQ(Dotfield::unitShownInField(*window->findChild<QLineEdit*>("scaleFactor")), "µm per unit");

    // Choices 0 to 4 are µm, mm, cm, in and units, and the three origin spin boxes take the
    // matching suffix after a space.
    const std::pair<int, const char*> units[] = {{0, " µm"}, {1, " mm"}, {2, " cm"}, {3, " in"}, {4, " units"}};
    for (const auto& [choice, suffix] : units) {
        SCOPED_TRACE(choice);
        window->findChild<QComboBox*>("unit")->setCurrentIndex(choice);
        for (const char* origin : {"originX", "originY", "originZ"}) {
            EXPECT_EQ(window->findChild<QDoubleSpinBox*>(origin)->suffix(), QString::fromUtf8(suffix)) << origin;
        }
    }
}

TEST(PatternDocumentWindow, UntickedLayerIsHiddenAndLeftOutOfTheExport) {
    const auto folder = testFolder("layers");
    auto window = openWindow(writeFile(folder, "layers.xml",
                                       micronPatternXML(lineXML("A", 0, 100, 1000, 100) +
                                                        lineXML("B", 0, 600, 1000, 600))),
                             "Pattern");
    auto& document = window->document();
    auto& preview = window->preview();
    auto* table = window->findChild<QTableWidget*>("solutionTable");
    // Maps a pattern Y to an image row with the preview's scale and offset (row = patternY × s +
    // offset.y), then counts pixels in the item colour along that row.
    const auto darkRows = [&](const QImage& image, double patternY) {
        const double s = preview.calculatedScaleFactor();
        const int y = static_cast<int>(patternY * s + preview.calculatedOriginOffsetWithScaleFactor(s).y());
        int dark = 0;
        for (int x = 0; x < image.width(); ++x) {
            dark += near(image.pixelColor(x, y), 64, 64, 64) ? 1 : 0;
        }
        return dark;
    };
    EXPECT_GT(darkRows(grabToPNG(preview, "layers-both"), 100), 50);

    table->item(0, 1)->setCheckState(Qt::Unchecked);
    QApplication::processEvents();
    EXPECT_EQ(preview.disabledLayers(), std::set<std::string>{"A"});
    EXPECT_FALSE(document.solutionEnabledForRow(0));
    QImage image = grabToPNG(preview, "layers-A-hidden");
    EXPECT_EQ(darkRows(image, 100), 0) << "layer A's items are hidden";
    EXPECT_GT(darkRows(image, 600), 50);
    // A rebuild recreates the preview's item layers, and the disabled set must survive it.
    preview.rebuildPatternItemLayers();
    EXPECT_EQ(darkRows(grabToPNG(preview, "layers-A-hidden-rebuilt"), 100), 0) << "still hidden after a rebuild";

    // The well column maps a solution to a well and back.
    auto* well = qobject_cast<QComboBox*>(table->cellWidget(1, 2));
    // Index 2 is Ink, after "Solution in dispenser" and Buffer. The mapping records B → Ink, and
    // choosing index 0 again removes the entry instead of storing the default.
    well->setCurrentIndex(2);
    EXPECT_EQ(document.previouslySetMappingTable().at("B").name, "Ink");
    EXPECT_EQ(document.solutionWellIndexForRow(1), 2);
    well->setCurrentIndex(0);
    EXPECT_TRUE(document.previouslySetMappingTable().empty());

    // Choice 1 is millimetres, so the export multiplies by 1000: y = 600 becomes 600000 µm, as
    // checked below.
    document.setSelectedScaleFactor(1);
    ScopedScriptedSaveFileChooser chooser;
    chooser.chooser().answer(folder / "exported");
    // What an export killed before its rename left behind goes; the file
    // gets the permissions the umask allows, not the temporary file's 0600.
    const auto leftover = writeFile(folder, "exported.pattern.Qw3rT7", "half a pattern");
    // The leftover is given a write time an hour old before the export runs, which the export
    // removes, as checked below.
    std::filesystem::last_write_time(leftover, std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
    // umask 027 clears group write and every bit for others, so 0666 becomes the 0640 expected
    // below.
    const mode_t previousMask = ::umask(027);
    const bool exportedOK = document.exportPattern();
    ::umask(previousMask);
    ASSERT_TRUE(exportedOK);
    EXPECT_FALSE(std::filesystem::exists(leftover));
    EXPECT_EQ(std::filesystem::status(folder / "exported.pattern").permissions(),
              static_cast<std::filesystem::perms>(0640));
    const auto request = chooser.chooser().requests().at(0);
    EXPECT_EQ(request.nameFilter, "Patterns (*.pattern)");
    EXPECT_EQ(request.defaultSuffix, "pattern");
    // The proposed file takes the source's stem with the .pattern suffix, in the source's folder.
    EXPECT_EQ(request.proposedFile, folder / "layers.pattern");
    const auto exported = VeltranePatterns::patternFromXMLFile(folder / "exported.pattern");
    ASSERT_TRUE(exported);
    // The unticked layer is declared but its items are left out.
    ASSERT_EQ(exported->solutionLayers().size(), 2u);
    EXPECT_EQ(exported->solutionLayers()[0].solutionName(), "A");
    EXPECT_TRUE(exported->solutionLayers()[0].patternItems().empty());
    EXPECT_EQ(exported->solutionLayers()[1].solutionName(), "B");
    const auto* line =
        dynamic_cast<const VeltranePatterns::Line*>(exported->solutionLayers()[1].patternItems().at(0).get());
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->startingPoint(), VeltranePatterns::Coordinate(0, 600000, 0)) << "in microns";
    EXPECT_EQ(line->endingPoint(), VeltranePatterns::Coordinate(1000000, 600000, 0));

    // A nullopt answer stands for a cancelled chooser.
    chooser.chooser().answer(std::nullopt);
    EXPECT_FALSE(document.exportPattern()) << "a cancelled chooser writes nothing";
}

TEST(PatternDocumentWindow, AFailedExportIsShownAndKeepsTheOldFile) {
    const auto folder = testFolder("export-fails");
    auto window = openWindow(writeFile(folder, "one.xml", micronPatternXML(lineXML("A", 0, 0, 100, 0))), "Pattern");
    // A read-only folder stops the write; the superuser ignores that, so then
    // the export goes where a folder stands and cannot be replaced.
    const auto target = folder / "locked" / "old.pattern";
    std::filesystem::create_directories(target.parent_path());
    std::filesystem::path kept = target;
    if (::geteuid() == 0) {
        std::filesystem::create_directories(target);
        // Running as the superuser, the old bytes sit inside the folder standing at the target
        // path.
        kept = target / "keep";
    }
    writeFile(kept.parent_path(), kept.filename().string(), "old bytes");
    // With only read and execute for the owner, files in the folder can be read but none can be
    // created or renamed there.
    std::filesystem::permissions(target.parent_path(), std::filesystem::perms::owner_read |
                                                           std::filesystem::perms::owner_exec);
    ScopedScriptedAlertPresenter alerts;
    ScopedScriptedSaveFileChooser chooser;
    chooser.chooser().answer(target);
    EXPECT_FALSE(window->document().exportPattern());
    // Write permission is restored before the asserts, so testFolder can remove the folder on the
    // next run.
    std::filesystem::permissions(target.parent_path(), std::filesystem::perms::owner_all);
    ASSERT_EQ(alerts.presenter().shownAlerts().size(), 1u);
    EXPECT_EQ(alerts.presenter().shownAlerts()[0].messageText, "The pattern could not be exported.");
    EXPECT_FALSE(alerts.presenter().shownAlerts()[0].informativeText.empty()) << "with the reason";
    // The file that stood at the target is left byte for byte as it was.
    EXPECT_EQ(fileText(kept), "old bytes");
}

TEST(PatternDocument, RefusesUnknownTypesAndUnreadableFiles) {
    const auto folder = testFolder("refused");
    PatternDocument document;
    try {
        // "Spreadsheet" is a type name no reader takes, so the error kind is unknownType.
        document.readFromFile(writeFile(folder, "a.pattern", micronPatternXML("")), "Spreadsheet");
        FAIL() << "an unknown type opened";
    } catch (const PatternDocumentReadError& error) {
        EXPECT_EQ(error.kind(), PatternDocumentReadError::Kind::unknownType);
        EXPECT_STREQ(error.what(), "Dotfield cannot open files of this type.");
    }
    EXPECT_THROW(document.readFromFile(writeFile(folder, "b.pattern", "not xml"), "Pattern"),
                 PatternDocumentReadError);
    EXPECT_THROW(document.readFromFile(folder / "missing.dxf", "DXF"), PatternDocumentReadError);
    // After three failed reads the document still has no pattern.
    EXPECT_FALSE(document.pattern());
}

TEST(PatternDocumentWindow, WithoutAPositionerTheDocumentClosesWithAnAlert) {
    const auto folder = testFolder("no-robot");
    ScopedScriptedAlertPresenter alerts;
    auto window = openWindow(writeFile(folder, "one.xml", micronPatternXML(lineXML("A", 0, 0, 100, 0))), "Pattern",
                             false);
    // Without a positioner the window hides, the document is cancelled, and one alert names the
    // positioner.
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(window->document().printingCancelled());
    ASSERT_EQ(alerts.presenter().shownAlerts().size(), 1u);
    EXPECT_NE(alerts.presenter().shownAlerts()[0].informativeText.find("positioner"), std::string::npos);
}

TEST(PatternDocument, AnObserverRemovedWhileOthersAreToldIsNotCalledAgain) {
    // A window closing in answer to a change removes its own observers and
    // another's; those must not be called for the change under way.
    PatternDocument document;
    int first = 0;
    int second = 0;
    // Owners are told apart only by address, so two distinct ints serve as tokens and their values
    // do not matter.
    const int ownerA = 0;
    const int ownerB = 0;
    document.addObserver(
        [&](std::string_view) {
            ++first;
            // A removes B while the first change is still being told to observers.
            document.removeObservers(&ownerB);
        },
        &ownerA);
    document.addObserver([&](std::string_view) { ++second; }, &ownerB);
    document.setOriginX(1.0);
    document.setOriginX(2.0);
    // Both changes reach A, but B is never called, not even for the change during which it was
    // removed.
    EXPECT_EQ(first, 2);
    EXPECT_EQ(second, 0);
}
