// One budget ends every import: what an import spends is measured, checked
// wherever a stage draws and at every line read, and refuses the file once it
// passes what the file may take, naming the stage that ran out and the place
// in the file; what a legitimate file makes widens what it may take. The
// files are smaller than where they were met and so is the budget, by the
// same factor. The tests read what is spent from meters that count or are
// set, so the machine's speed does not matter; one spins for real against
// the thread's own processor clock.

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "VeltranePatterns/Source/Import/DXF/DXFPatternImport.hpp"
#include "VeltranePatterns/Source/Import/Gerber/GerberImport.hpp"
#include "VeltranePatterns/Source/Import/ImportBudget.hpp"
#include "VeltranePatterns/Source/Import/StreamingLineReader.hpp"
#include "VeltranePatterns/tests/Import/HostileImportFiles.hpp"
#include "VeltranePatterns/tests/Import/LargeImportFiles.hpp"
#include "VeltranePatterns/tests/Support/ImportTestMeters.hpp"
#include "VeltranePatterns/tests/Support/TestOutputFile.hpp"

using namespace VeltranePatterns;
using HostileImportFiles::Format;
using ImportTestMeters::CountingMeter;
using ImportTestMeters::SetMeter;

namespace ImportBudgetTests {

std::filesystem::path writeFile(const std::string& name, const std::string& text) {
    return VeltranePatternsTests::writeTestOutputFile("import-budget", name, text);
}

// The allowance of the file's size with what every import may take, and the
// most, made the given times smaller: what the file's size and its items add
// stays, as they are smaller already.
ImportBudget::Allowance smallerAllowance(const std::filesystem::path& path, std::uint64_t smaller) {
    const ImportBudget::Allowance base = ImportBudget::allowanceForFile(0);
    const ImportBudget::Allowance full = ImportBudget::allowanceForFileAt(path);
    return {base.processorNanoseconds / smaller + (full.processorNanoseconds - base.processorNanoseconds),
            base.bytes / smaller + (full.bytes - base.bytes),
            full.processorNanosecondsPerItem,
            full.bytesPerItem,
            full.mostProcessorNanoseconds / smaller,
            full.mostBytes / smaller};
}

// What the import of the file gave: the refusal, or the items and notes
// when it was imported.
struct Outcome {
    bool refused = false;
    std::optional<ImportStage> stage;
    std::string reason;
    std::size_t items = 0;
    std::vector<std::string> notes;
};

// The import of the text, within the allowance of its size made the given
// times smaller, what it spends counted from what its stages draw.
Outcome importSmaller(const std::string& name, Format format, const std::string& text,
                      std::uint64_t smaller) {
    const auto path = writeFile(name + (format == Format::dxf ? ".dxf" : ".gbr"), text);
    const ImportBudget::Allowance allowance = smallerAllowance(path, smaller);
    CountingMeter meter;
    try {
        const ImportedPattern imported = format == Format::dxf ? importDXFFile(path, allowance, meter)
                                                               : importGerberFile(path, allowance, meter);
        Outcome outcome;
        outcome.notes = imported.notes;
        for (const auto& layer : imported.pattern->solutionLayers()) {
            outcome.items += layer.patternItems().size();
        }
        return outcome;
    } catch (const ImportBudgetExhausted& refusal) {
        return {true, refusal.stage(), refusal.reason(), 0, {}};
    } catch (const PatternImportError& refusal) {
        return {true, std::nullopt, refusal.reason(), 0, {}};
    }
}

Outcome importSmaller(const HostileImportFiles::HostileFile& file, std::size_t count, std::uint64_t smaller) {
    return importSmaller(file.name, file.format, file.text(count), smaller);
}

const HostileImportFiles::HostileFile& kind(const std::string& name) {
    const auto& files = HostileImportFiles::hostileFiles();
    return *std::find_if(files.begin(), files.end(), [&name](const auto& file) { return file.name == name; });
}

// Reads every line of the file under the budget, as a stage that spends
// the given time on each line and draws nothing would; the lines read.
std::size_t readSpinning(const std::filesystem::path& path, ImportBudget& budget,
                         const std::function<void()>& spin) {
    const ImportBudget::Scope scope(&budget);
    const auto reader = StreamingLineReader::open(path);
    std::size_t lines = 0;
    while (reader->nextLineView()) {
        ++lines;
        spin();
    }
    return lines;
}

std::string numberedLines(std::size_t count) {
    std::string text;
    for (std::size_t k = 1; k <= count; ++k) {
        text += std::to_string(k) + "\n";
    }
    return text;
}

} // namespace ImportBudgetTests

using namespace ImportBudgetTests;

TEST(ImportBudget, EndsEveryHostileKindAndNamesItsStageAndPlace) {
    struct Case {
        const char* kind;
        // Of what the kind was found with (loops, edges, copies a side,
        // blocks placed, arcs, circles, flashes).
        std::size_t count;
        // How many times smaller the file is than where it was found, in
        // what it places, and so its budget.
        std::uint64_t smaller;
        // The stages that may run out first: a photoplot's regions are cut
        // beside the reading, on other threads, so which of them draws past
        // the budget first depends on the threads.
        std::vector<ImportStage> stages;
        // What the refusal says of the place.
        const char* place;
    };
    using enum ImportStage;
    const std::vector<ImportStage> regionStages{gerberArcs, gerberRegions, crossingSweep, pieceCutting};
    const Case cases[] = {
        {"shifted-squares", 600, 100, {pieceCutting}, "the HATCH record on line 5 (handle 2F)"},
        // Its cost grows as the square of its loops: a tenth of them, a hundredth of the budget.
        {"loops-over-one-place", 1'500, 100, {loopBuilding}, "the HATCH record on line 5 (handle 2F)"},
        {"tiny-ellipse-edges", 10'000, 100, {parsing}, "the HATCH record on line 5"},
        // 140 by 140 copies, 459 times fewer than 3,000 by 3,000.
        {"hatched-circle-array", 140, 459, {items}, "the INSERT record on line 51"},
        {"doubling-blocks", 20, 100, {blockExpansion}, "the BLOCK record on line "},
        {"huge-radius-arcs", 900, 100, regionStages, "line "},
        {"full-circles", 1'900, 100, regionStages, "line "},
        {"many-disc-macro", 1'000, 50, {gerberMacros}, "line "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const Outcome outcome = importSmaller(kind(c.kind), c.count, c.smaller);
        if (!outcome.stage) {
            ADD_FAILURE() << "not refused by the budget: " << outcome.reason;
            continue;
        }
        EXPECT_NE(std::find(c.stages.begin(), c.stages.end(), *outcome.stage), c.stages.end())
            << outcome.reason;
        EXPECT_NE(outcome.reason.find(std::string("ran out in ") +
                                      std::string(importStageName(*outcome.stage)) + ", at " + c.place),
                  std::string::npos)
            << outcome.reason;
    }
}

// Legitimate files import within the budget of their size made smaller by
// the factor they are: every one of their items is made, and shared shapes
// and blocks that nothing places are not charged per placement.
TEST(ImportBudget, LargeLegitimateFilesImport) {
    struct Case {
        const char* name;
        Format format;
        std::string text;
        std::uint64_t smaller;
        // The items of the pattern, each part of a shape placed by a flash counted.
        std::size_t items;
    };
    const Case cases[] = {
        // 20,000 flashes (a third of them obrounds of three items), 2,000
        // draws, 500 arcs, 200 regions (one piece each).
        {"panel", Format::gerber, LargeImportFiles::panel(100), 100, 34'700},
        {"rounded-rectangle-pads", Format::gerber, LargeImportFiles::roundedRectanglePads(100), 100, 60'000},
        // 10,000,200 points if every flash counted its macro's points.
        {"one-macro-of-many-points", Format::gerber, LargeImportFiles::macroPads(200, 50'001), 1, 10'000'200},
        // 10,000 points: the pieces, cut where the teeth hold no corner of another.
        {"toothed-region", Format::gerber, LargeImportFiles::toothedRegion(100), 100, 8'676},
        {"drawing-lines", Format::dxf, LargeImportFiles::drawingLines(100), 100, 15'000},
        {"unplaced-nested-arrays", Format::dxf, LargeImportFiles::unplacedNestedArrays(1), 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome outcome = importSmaller(c.name, c.format, c.text, c.smaller);
        ASSERT_FALSE(outcome.refused) << outcome.reason;
        EXPECT_EQ(outcome.items, c.items);
        for (const std::string& note : outcome.notes) {
            EXPECT_EQ(note.find("skipped"), std::string::npos) << note;
        }
    }
}

// A stage that spends without drawing is stopped at the next line read, and
// the refusal names that line: the check at every line read is what stops it.
TEST(ImportBudget, AStageThatDrawsNothingIsStoppedAtTheNextLine) {
    const auto path = writeFile("numbered-lines.txt", numberedLines(1'000));
    SetMeter meter;
    meter.held = 1'000'000; // held before the import: not charged
    ImportBudget budget({.processorNanoseconds = 10'000'000,
                         .bytes = 1'000,
                         .mostProcessorNanoseconds = 10'000'000,
                         .mostBytes = 1'000},
                        meter);
    try {
        readSpinning(path, budget, [&meter] { meter.processor += 1'000'000; });
        ADD_FAILURE() << "every line was read";
    } catch (const ImportBudgetExhausted& refusal) {
        EXPECT_FALSE(refusal.memory());
        // Line 11 passed the 10 ms: found before line 12 is read.
        EXPECT_EQ(
            refusal.reason(),
            "the file would take more time than an import is allowed: it ran out in parsing, at line 11");
    }

    // Memory a stage holds without drawing for it is found the same way.
    SetMeter memory;
    ImportBudget held({.processorNanoseconds = 10'000'000,
                       .bytes = 4'096,
                       .mostProcessorNanoseconds = 10'000'000,
                       .mostBytes = 4'096},
                      memory);
    try {
        readSpinning(path, held, [&memory] { memory.held += 1'000; });
        ADD_FAILURE() << "every line was read";
    } catch (const ImportBudgetExhausted& refusal) {
        EXPECT_TRUE(refusal.memory());
        EXPECT_NE(refusal.reason().find("ran out in parsing, at line 5"), std::string::npos)
            << refusal.reason();
    }
}

// The same with the system's meter: a stage that spins on the processor for
// a millisecond of its thread's time after each line, drawing nothing, is
// stopped soon after the budget's 20 ms, however fast or loaded the machine.
TEST(ImportBudget, AStageThatSpinsOnTheProcessorIsStopped) {
    const auto path = writeFile("many-numbered-lines.txt", numberedLines(2'000));
    ImportBudget budget({.processorNanoseconds = 20'000'000,
                         .bytes = UINT64_MAX / 2,
                         .mostProcessorNanoseconds = 20'000'000,
                         .mostBytes = UINT64_MAX / 2},
                        ImportMeter::system());
    const auto threadNanoseconds = [] {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return static_cast<std::uint64_t>(now.tv_sec) * 1'000'000'000U +
               static_cast<std::uint64_t>(now.tv_nsec);
    };
    std::size_t lines = 0;
    try {
        lines = readSpinning(path, budget, [&] {
            ++lines;
            const std::uint64_t until = threadNanoseconds() + 1'000'000;
            while (threadNanoseconds() < until) {
            }
        });
        ADD_FAILURE() << "every line was read";
    } catch (const ImportBudgetExhausted& refusal) {
        EXPECT_FALSE(refusal.memory());
        EXPECT_NE(refusal.reason().find("ran out in parsing"), std::string::npos) << refusal.reason();
    }
    // At most 20 ms of spinning (what else the thread did counts too), and
    // the readings of the thread's clock are at most a few of the system's
    // ticks old.
    EXPECT_GE(lines, 5u);
    EXPECT_LE(lines, 200u);
}

// Whichever check finds the budget spent refuses, naming its stage, what ran
// out and the place; every later draw refuses the same way, from any stage.
TEST(ImportBudget, TheCheckPastTheAllowanceRefusesAndEveryLaterOneToo) {
    SetMeter meter;
    meter.held = 50'000;
    ImportBudget budget({.processorNanoseconds = 10'000,
                         .bytes = 4'096,
                         .mostProcessorNanoseconds = 10'000,
                         .mostBytes = 4'096},
                        meter);
    const ImportBudget::Scope scope(&budget);
    budget.setPlace({12, "HATCH", "2F"});
    meter.held = 50'000 + 4'096; // only what was held beyond the start counts
    budget.draw(ImportStage::parsing, 600, 4'000);
    budget.giveBack(3'000);
    meter.processor = 10'000;
    budget.check(ImportStage::nesting);
    EXPECT_EQ(budget.workDrawn(), 600u);
    EXPECT_EQ(budget.bytesHeld(), 1'000u);
    EXPECT_EQ(budget.mostBytesHeld(), 4'000u);
    EXPECT_EQ(budget.processorNanosecondsSpent(), 10'000u);
    meter.held = 50'000 + 4'097;
    try {
        ImportBudget::checkCurrent(ImportStage::crossingSweep);
        ADD_FAILURE() << "the bytes past the allowance were not found";
    } catch (const ImportBudgetExhausted& refusal) {
        EXPECT_EQ(refusal.stage(), ImportStage::crossingSweep);
        EXPECT_TRUE(refusal.memory());
        EXPECT_EQ(refusal.reason(),
                  "the file would take more memory than an import is allowed: it ran out in the "
                  "crossing sweep, at the HATCH record on line 12 (handle 2F)");
    }
    meter.held = 0;
    try {
        ImportBudget::drawFromCurrent(ImportStage::items, 0);
        ADD_FAILURE() << "a draw after the refusal was taken";
    } catch (const ImportBudgetExhausted& refusal) {
        EXPECT_EQ(refusal.stage(), ImportStage::crossingSweep);
    }

    // Time past the allowance, at a place only a line tells.
    SetMeter clock;
    ImportBudget lines(
        {.processorNanoseconds = 100, .bytes = 100, .mostProcessorNanoseconds = 100, .mostBytes = 100},
        clock);
    const ImportBudget::Scope linesScope(&lines);
    lines.setLine(40);
    clock.processor = 101;
    EXPECT_THROW(lines.draw(ImportStage::gerberArcs, 1), ImportBudgetExhausted);
    try {
        lines.check(ImportStage::parsing);
    } catch (const ImportBudgetExhausted& refusal) {
        EXPECT_FALSE(refusal.memory());
        EXPECT_EQ(refusal.reason(),
                  "the file would take more time than an import is allowed: it ran out in Gerber "
                  "arcs, at line 40");
    }
}

// Each item made widens what the import may take, time and memory, up to
// the most; a budget that made nothing keeps what it was given.
TEST(ImportBudget, ItemsMadeWidenTheAllowanceUpToTheMost) {
    SetMeter meter;
    ImportBudget budget({.processorNanoseconds = 1'000,
                         .bytes = 2'000,
                         .processorNanosecondsPerItem = 10,
                         .bytesPerItem = 30,
                         .mostProcessorNanoseconds = 5'000,
                         .mostBytes = 50'000},
                        meter);
    const ImportBudget::Scope scope(&budget);
    struct Step {
        std::uint64_t items;
        std::uint64_t processor;
        std::uint64_t bytes;
    };
    const Step steps[] = {
        {0, 1'000, 2'000}, {50, 1'500, 3'500}, {350, 4'500, 12'500}, {10'000, 5'000, 50'000}};
    std::uint64_t made = 0;
    for (const Step& step : steps) {
        budget.madeItems(step.items - made);
        made = step.items;
        EXPECT_EQ(budget.processorNanosecondsAllowed(), step.processor);
        EXPECT_EQ(budget.bytesAllowed(), step.bytes);
        meter.processor = step.processor;
        meter.held = step.bytes;
        EXPECT_NO_THROW(budget.check(ImportStage::items));
    }
    meter.processor = 5'001;
    ImportBudget::madeItemsOfCurrent(1'000'000);
    EXPECT_THROW(budget.check(ImportStage::items), ImportBudgetExhausted);
}

// Stages draw from the budget their thread was given, and from none outside
// an import; a thread given the budget is charged its own processor time
// while it works for the import, and only then.
TEST(ImportBudget, EveryThreadWorkingForTheImportIsCharged) {
    ImportBudget::drawFromCurrent(ImportStage::parsing, UINT64_MAX, UINT64_MAX); // no import: nothing drawn
    ImportBudget::checkCurrent(ImportStage::parsing);
    CountingMeter meter;
    ImportBudget outer({.processorNanoseconds = UINT64_MAX / 2,
                        .bytes = UINT64_MAX / 2,
                        .mostProcessorNanoseconds = UINT64_MAX / 2,
                        .mostBytes = UINT64_MAX / 2},
                       meter);
    ImportBudget inner({.processorNanoseconds = UINT64_MAX / 2,
                        .bytes = UINT64_MAX / 2,
                        .mostProcessorNanoseconds = UINT64_MAX / 2,
                        .mostBytes = UINT64_MAX / 2},
                       meter);
    {
        const ImportBudget::Scope outerScope(&outer);
        ImportBudget::drawFromCurrent(ImportStage::parsing, 10);
        {
            const ImportBudget::Scope innerScope(&inner);
            ImportBudget::drawEachFromCurrent(ImportStage::items, 3, 7, 5);
            ImportBudget::Account held;
            held.draw(ImportStage::loopBuilding, 1, 20'000);
            EXPECT_EQ(inner.bytesHeld(), 20'015u);
            EXPECT_EQ(inner.workDrawn(), 22u);
        }
        EXPECT_EQ(inner.bytesHeld(), 15u); // the holder gave its bytes back
        EXPECT_EQ(inner.processorNanosecondsSpent(), 22u * CountingMeter::nanosecondsPerUnit);
        std::thread worker([&outer] {
            const ImportBudget::Scope workerScope(&outer);
            for (int i = 0; i < 1'000; ++i) {
                ImportBudget::drawFromCurrent(ImportStage::pieceCutting, 1);
            }
        });
        for (int i = 0; i < 1'000; ++i) {
            ImportBudget::drawFromCurrent(ImportStage::gerberArcs, 1);
        }
        worker.join();
        // Spent on this thread outside any import: not charged.
        {
            const ImportBudget::Scope none(nullptr);
            meter.drawn(1'000'000, 0);
        }
        ImportBudget::checkCurrent(ImportStage::parsing);
    }
    EXPECT_EQ(outer.workDrawn(), 2'010u);
    EXPECT_EQ(outer.processorNanosecondsSpent(), 2'010u * CountingMeter::nanosecondsPerUnit);

    // A product past the range of numbers draws the most there is.
    ImportBudget small({.processorNanoseconds = 1'000,
                        .bytes = 1'000,
                        .mostProcessorNanoseconds = 1'000,
                        .mostBytes = 1'000},
                       meter);
    const ImportBudget::Scope smallScope(&small);
    EXPECT_THROW(ImportBudget::drawEachFromCurrent(ImportStage::blockExpansion, UINT64_MAX, 2, 0),
                 ImportBudgetExhausted);
}

// A file's allowance grows with its size: a second of processor time per
// 100 MB, and its size in memory, up to what keeps an import within 1 GB.
TEST(ImportBudget, TheAllowanceGrowsWithTheFileUpToTheMost) {
    const auto empty = ImportBudget::allowanceForFile(0);
    EXPECT_EQ(empty.processorNanoseconds, ImportBudget::baseProcessorNanoseconds);
    EXPECT_EQ(empty.bytes, ImportBudget::baseBytes);
    const auto hundred = ImportBudget::allowanceForFile(100'000'000);
    EXPECT_EQ(hundred.processorNanoseconds - empty.processorNanoseconds, 1'000'000'000u);
    EXPECT_EQ(hundred.mostProcessorNanoseconds - empty.mostProcessorNanoseconds, 1'000'000'000u);
    EXPECT_EQ(hundred.bytes - empty.bytes, 100'000'000u);
    EXPECT_EQ(ImportBudget::allowanceForFile(UINTMAX_MAX).bytes, ImportBudget::mostBytes);
    EXPECT_GE(ImportBudget::allowanceForFile(UINTMAX_MAX).processorNanoseconds, hundred.processorNanoseconds);
    // A refused file ends within 3 s and 1 s per 100 MB, an imported one
    // within 12 s and 1 s per 100 MB.
    EXPECT_LE(empty.processorNanoseconds, 3'000'000'000u);
    EXPECT_LE(empty.mostProcessorNanoseconds, 12'000'000'000u);
}
