// Opening pattern files through the document controller and the document
// windows: the hand-over, a file opened twice, failures, recent files.

#include <fstream>

#include <QApplication>
#include <QMenu>

#include <gtest/gtest.h>

#include "Dotfield/Instrument/Electronics/Electronics.hpp"
#include "Dotfield/Instrument/Relay/Relay.hpp"
#include "Dotfield/tests/Printing/UI/PrintControlFixture.hpp"

namespace PrintControlTests {
namespace {

using Dotfield::PatternDocumentController;
using Dotfield::SolutionWell;

// Wells from this helper differ only by name, so the tests compare lists of names.
SolutionWell wellNamed(const std::string& name) {
    return SolutionWell{name,
                        Dotfield::SolutionLocation::CustomLocation{{100, 200, 300}},
                        0,
                        Dotfield::SolutionReloadQuantity::Unlimited{},
                        Zovudidova::milliseconds(1500),
                        0,
                        std::nullopt,
                        std::nullopt,
                        Zovudidova::seconds(4.0)};
}

// Adds an electronics object and one well, Buffer, to the PrintControlFixture controller, and
// counts calls of the hook the controller runs when a new pattern is handed over.
class DocumentOpening : public PrintControlFixture {
  protected:
    void SetUp() override {
        PrintControlFixture::SetUp();
        controller->electronics = std::make_shared<Dotfield::Electronics>(store);
        controller->solutionWells = {wellNamed("Buffer")};
        // Counting this hook shows whether a document was handed over: refused files leave it at
        // zero, and opening a file that already has a window adds nothing.
        controller->updateParametersOnNewPattern = [this] { ++parameterUpdates; };
    }
    // Writes into the fixture's folder in binary mode, replacing any file of that name.
    std::filesystem::path write(const std::string& name, const std::string& text) {
        const auto file = folder() / name;
        std::ofstream(file, std::ios::binary) << text;
        return file;
    }

    int parameterUpdates = 0;
};

TEST_F(DocumentOpening, TwoDocumentsShareTheDevicesButNotTheWells) {
    auto* first = windows->openDocument(write("one.pattern", patternXML(pointXML("A", 0, 0, 1))));
    // Ink is added between the two opens. The first document still lists only Buffer, so each
    // document keeps the wells as they stood when it opened. The robot and electronics, though,
    // are the same shared objects in both.
    controller->solutionWells.push_back(wellNamed("Ink"));
    auto* second = windows->openDocument(write("two.pattern", patternXML(pointXML("A", 0, 0, 1))));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // Two opens mean two hand-overs, so two updates.
    EXPECT_EQ(parameterUpdates, 2);
    EXPECT_EQ(first->document().robot(), second->document().robot());
    EXPECT_EQ(first->document().electronics(), second->document().electronics());
    // "Solution in dispenser" comes ahead of the controller's wells in every list.
    EXPECT_EQ(first->document().solutionWellNames(), (std::vector<std::string>{"Solution in dispenser", "Buffer"}));
    EXPECT_EQ(second->document().solutionWellNames(),
              (std::vector<std::string>{"Solution in dispenser", "Buffer", "Ink"}));
    EXPECT_EQ(controller->documents().size(), 2U);
    // The title is the file name alone, without its folder.
    EXPECT_EQ(first->windowTitle(), "one.pattern");
}

TEST_F(DocumentOpening, DestroyingTheWindowsClosesEveryOpenWindow) {
    // Each window leaves the list as it is destroyed; deleting them all at
    // once must not walk the list it changes.
    std::vector<QPointer<Dotfield::PatternDocumentWindow>> open;
    for (const char* name : {"one.pattern", "two.pattern", "three.pattern"}) {
        open.emplace_back(windows->openDocument(write(name, patternXML(pointXML("A", 0, 0, 1)))));
        ASSERT_NE(open.back(), nullptr);
    }
    // Resetting the owner destroys every window; a QPointer becomes null when its object is
    // deleted, which the loop checks.
    windows.reset();
    for (const auto& window : open) {
        EXPECT_TRUE(window.isNull());
    }
}

TEST_F(DocumentOpening, TheCuringModeCurrentAtOpeningGoesWithTheDocumentToItsRuns) {
    const auto relay = std::make_shared<Dotfield::Relay>();
    // The offset and duration given here are compared one by one with what reaches the run.
    const Dotfield::UVCuringPatternMode curing{Dotfield::UVCuringPatternMode::Kind::afterEachSolution, relay,
                                               {1000.0, 0.0, 500.0}, 3.0};
    // The hand-over refreshes the controller's mode before the document takes it.
    controller->updateParametersOnNewPattern = [&] { controller->uvCuringMode = curing; };
    ASSERT_NE(open("cured.pattern", patternXML(pointXML("A", 0, 0, 1))), nullptr);
    // Clearing the hook and the controller's mode after opening shows that the run uses the mode
    // the document took, not the controller's current one.
    controller->updateParametersOnNewPattern = nullptr;
    controller->uvCuringMode.reset();

    // Pressing pauseButton on the paused document starts a run, and the test waits for it to end
    // before reading the engine's record.
    press("pauseButton");
    waitForRunToEnd();
    const auto runs = engine->runs();
    ASSERT_EQ(runs.size(), 1U);
    ASSERT_TRUE(runs.front().uvCuringMode.has_value());
    EXPECT_EQ(runs.front().uvCuringMode->kind, curing.kind);
    EXPECT_EQ(runs.front().uvCuringMode->relay, relay);
    EXPECT_EQ(runs.front().uvCuringMode->offset, curing.offset);
    EXPECT_EQ(runs.front().uvCuringMode->duration, 3.0);
}

TEST_F(DocumentOpening, AFileOpenedTwiceHasOneWindow) {
    const auto file = write("one.pattern", patternXML(pointXML("A", 0, 0, 1)));
    auto* first = windows->openDocument(file);
    // The path differs by a "." component yet names the same file, and the same window comes back,
    // so opening compares the file, not the spelling of the path.
    auto* again = windows->openDocument(folder() / "." / "one.pattern");
    EXPECT_EQ(first, again);
    EXPECT_EQ(windows->windows().size(), 1U);
    // Only the first open handed a document over, so the hook ran once.
    EXPECT_EQ(parameterUpdates, 1);

    // Closed, it opens afresh.
    first->close();
    // processEvents runs the pending work of the close before the controller's list is checked.
    QApplication::processEvents();
    EXPECT_TRUE(controller->documents().empty());
    EXPECT_NE(windows->openDocument(file), nullptr);
}

TEST_F(DocumentOpening, AFileThatDoesNotReadIsRefusedWithItsReasonAndNothingHandedOver) {
    // One file is malformed XML and the other has a type no reader takes, so there are two alerts
    // and neither file is added to the recent list.
    for (const auto& file : {write("broken.pattern", "<pattern><point>"), write("notes.txt", "hello")}) {
        SCOPED_TRACE(file.filename().string());
        EXPECT_EQ(windows->openDocument(file), nullptr);
    }
    EXPECT_EQ(parameterUpdates, 0);
    EXPECT_TRUE(controller->documents().empty());
    EXPECT_TRUE(controller->recentDocumentURLs().empty());
    const auto shown = alerts->presenter().shownAlerts();
    ASSERT_EQ(shown.size(), 2U);
    EXPECT_EQ(shown[0].messageText, "The document \u201Cbroken.pattern\u201D could not be opened.");
    // The informative text only has to contain unreadableFileMessage, since the reading error may
    // add details; the unknown-type alert is exactly its message.
    EXPECT_NE(shown[0].informativeText.find(Dotfield::PatternDocument::unreadableFileMessage), std::string::npos);
    EXPECT_EQ(shown[1].informativeText, Dotfield::PatternDocument::unknownTypeMessage);
}

TEST_F(DocumentOpening, DrawingsAndPhotoplotsTellInTheAlertWhyTheyAreRefusedOrWhatTheyLeaveOut) {
    // Refused: the reason is the alert's text, after the file's own words.
    const auto refused = {write("empty.gbr", ""),
                          write("drill.gbr", "METRIC,TZ\nT1C0.800\nT1\nX1000Y1000\nM30\n"),
                          write("commas.dxf", "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\n0,5\n20\n0\n11\n3\n21\n4\n"
                                              "0\nENDSEC\n0\nEOF\n")};
    // All three are refused outright, so none gets a window.
    for (const auto& file : refused) {
        EXPECT_EQ(windows->openDocument(file), nullptr) << file.filename();
    }
    // Opened with losses: the window opens, and the alert names them.
    auto* window = windows->openDocument(
        write("labelled.dxf", "0\nSECTION\n2\nENTITIES\n0\nTEXT\n10\n0\n20\n0\n1\nBoard 7\n0\nLINE\n10\n0\n20\n0\n"
                              "11\n3\n21\n4\n0\nENDSEC\n0\nEOF\n"));
    EXPECT_NE(window, nullptr);
    EXPECT_NE(windows->openDocument(write("negative.gbr", "%IPNEG*%\n%FSLAX24Y24*%\n%MOMM*%\n%ADD10C,0.1*%\nD10*\n"
                                                                 "X0Y0D03*\nM02*\n")),
              nullptr);

    const auto shown = alerts->presenter().shownAlerts();
    // Five alerts come in the order of opening: three refusals, then one for each file opened with
    // losses.
    ASSERT_EQ(shown.size(), 5U);
    const std::string unreadable = Dotfield::PatternDocument::unreadableFileMessage;
    EXPECT_EQ(shown[0].messageText, "The document \u201Cempty.gbr\u201D could not be opened.");
    // The reason follows unreadableFileMessage after a single space.
    EXPECT_EQ(shown[0].informativeText, unreadable + " the file is empty");
    EXPECT_EQ(shown[1].informativeText, unreadable + " an Excellon drill file, not a Gerber photoplot");
    EXPECT_EQ(shown[2].informativeText,
              unreadable +
                  " 1 value is written with a decimal comma, on line 8: \"0,5\" (DXF numbers take a decimal point)");
    EXPECT_EQ(shown[3].messageText, "Not everything in the document \u201Clabelled.dxf\u201D could be imported.");
    EXPECT_EQ(shown[3].informativeText, "1 text was not imported");
    EXPECT_EQ(shown[4].messageText, "Not everything in the document \u201Cnegative.gbr\u201D could be imported.");
    EXPECT_EQ(shown[4].informativeText, "The image is negative (%IPNEG*%) but was imported as positive: what prints "
                                        "is what the photoplot leaves clear (line 1)");
    // Only labelled.dxf and negative.gbr became documents.
    EXPECT_EQ(controller->documents().size(), 2U);
}

TEST_F(DocumentOpening, RecentFilesKeepTheTenLastNewestFirstAndOpenFromTheMenu) {
    std::vector<std::filesystem::path> files;
    for (int i = 0; i < 12; ++i) {
        files.push_back(write("file" + std::to_string(i) + ".pattern", patternXML(pointXML("A", 0, 0, 1))));
        ASSERT_NE(windows->openDocument(files.back()), nullptr);
    }
    // After opening file0 to file11, only the ten newest are kept: file11 down to file2. Reopening
    // file5, which already has a window, still moves it to the front without a duplicate. That
    // gives file5, file11, file10, … file6, file4, file3, file2.
    windows->openDocument(files[5]);
    const auto recent = controller->recentDocumentURLs();
    ASSERT_EQ(recent.size(), 10U);
    EXPECT_EQ(recent.front().filename(), "file5.pattern");
    EXPECT_EQ(recent[1].filename(), "file11.pattern");
    EXPECT_EQ(recent.back().filename(), "file2.pattern");
    // Kept in the settings store for the next start.
    EXPECT_EQ(PatternDocumentController(store).recentDocumentURLs(), recent);

    for (auto* window : windows->windows()) {
        window->close();
    }
    QApplication::processEvents();
    QMenu menu;
    windows->fillOpenRecentMenu(menu);
    // The menu has twelve actions: the ten files in recent order, then two others, the last of
    // which clears the list.
    ASSERT_EQ(menu.actions().size(), 12);
    EXPECT_EQ(menu.actions()[1]->text(), "file11.pattern");
    menu.actions()[1]->trigger();
    // Triggering a recent entry opens that file, so one window is open again.
    EXPECT_EQ(windows->windows().size(), 1U);
    menu.actions().back()->trigger();
    EXPECT_TRUE(controller->recentDocumentURLs().empty());
}

TEST_F(DocumentOpening, OpenShowsTheChosenFiles) {
    const auto file = write("chosen.pattern", patternXML(pointXML("A", 0, 0, 1)));
    // The chooser is replaced by a function that returns the file, so no dialog is shown.
    windows->setOpenFileChooser([&](QWidget*) { return std::vector<std::filesystem::path>{file}; });
    windows->openDocumentWithDialog();
    ASSERT_EQ(windows->windows().size(), 1U);
    EXPECT_TRUE(windows->windows().front()->isVisible());
}

} // namespace
} // namespace PrintControlTests
