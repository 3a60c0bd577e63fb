// One budget ends every import: files made to cost as much as they can, of
// every kind met so far, are refused by it, and the refusal names the stage
// that ran out and the place in the file. The files are smaller than where
// they were found and so is the budget, by the same factor; the budget counts
// work units, not time, so the machine's speed does not matter.

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "VeltranePatterns/Source/Import/DXF/DXFPatternImport.hpp"
#include "VeltranePatterns/Source/Import/Gerber/GerberImport.hpp"
#include "VeltranePatterns/Source/Import/ImportBudget.hpp"
#include "VeltranePatterns/tests/Import/HostileImportFiles.hpp"
#include "VeltranePatterns/tests/Support/TestOutputFile.hpp"

using namespace VeltranePatterns;
using HostileImportFiles::Format;

namespace ImportBudgetTests {

std::filesystem::path writeFile(const std::string& name, const std::string& text) {
    return VeltranePatternsTests::writeTestOutputFile("import-budget", name, text);
}

// The allowance of the file's size made the given times smaller.
ImportBudget::Allowance smallerAllowance(const std::filesystem::path& path, std::uint64_t smaller) {
    const ImportBudget::Allowance full = ImportBudget::allowanceForFileAt(path);
    return {full.work / smaller, full.bytes / smaller};
}

// What the import of the file gave: the refusal, or nothing when it was imported.
struct Outcome {
    std::optional<ImportStage> stage;
    std::string reason;
};

// The import of the file of the count, within the allowance of its size
// made the given times smaller.
Outcome importSmaller(const HostileImportFiles::HostileFile& file, std::size_t count, std::uint64_t smaller) {
    const auto path = writeFile(std::string(file.name) + (file.format == Format::dxf ? ".dxf" : ".gbr"),
                                file.text(count));
    const ImportBudget::Allowance allowance = smallerAllowance(path, smaller);
    try {
        if (file.format == Format::dxf) {
            importDXFFile(path, allowance);
        } else {
            importGerberFile(path, allowance);
        }
    } catch (const ImportBudgetExhausted& refusal) {
        return {refusal.stage(), refusal.reason()};
    } catch (const PatternImportError& refusal) {
        return {std::nullopt, refusal.reason()};
    }
    return {};
}

const HostileImportFiles::HostileFile& kind(const std::string& name) {
    const auto& files = HostileImportFiles::hostileFiles();
    return *std::find_if(files.begin(), files.end(), [&name](const auto& file) { return file.name == name; });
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
        EXPECT_NE(std::find(c.stages.begin(), c.stages.end(), *outcome.stage), c.stages.end()) << outcome.reason;
        EXPECT_NE(outcome.reason.find(std::string("ran out in ") + std::string(importStageName(*outcome.stage)) +
                                      ", at " + c.place),
                  std::string::npos)
            << outcome.reason;
    }
}

// The draw that passes the allowance refuses, naming its stage, what ran out
// and the place; every later draw refuses the same way, from any stage.
TEST(ImportBudget, TheDrawPastTheAllowanceRefusesAndEveryLaterOneToo) {
    ImportBudget budget({10'000, 4'096});
    budget.setPlace({12, "HATCH", "2F"});
    budget.draw(ImportStage::parsing, 600, 4'000);
    budget.giveBack(3'000);
    budget.draw(ImportStage::nesting, 400, 3'000);
    // Memory held for the first time costs work too; held again, none.
    EXPECT_EQ(budget.workDrawn(), 1'000u + 4'000u / ImportBudget::freshBytesPerWorkUnit);
    EXPECT_EQ(budget.mostBytesHeld(), 4'000u);
    try {
        budget.draw(ImportStage::crossingSweep, 0, 97);
        ADD_FAILURE() << "the bytes past the allowance were drawn";
    } catch (const ImportBudgetExhausted& refusal) {
        EXPECT_EQ(refusal.stage(), ImportStage::crossingSweep);
        EXPECT_TRUE(refusal.memory());
        EXPECT_EQ(refusal.reason(), "the file would take more memory than an import is allowed: it ran out in the "
                                    "crossing sweep, at the HATCH record on line 12 (handle 2F)");
    }
    budget.giveBack(10'000);
    try {
        budget.draw(ImportStage::items, 0);
        ADD_FAILURE() << "a draw after the refusal was taken";
    } catch (const ImportBudgetExhausted& refusal) {
        EXPECT_EQ(refusal.stage(), ImportStage::crossingSweep);
    }

    // Work past the allowance, at a place only a line tells.
    ImportBudget lines({100, 100});
    lines.setLine(40);
    EXPECT_THROW(lines.draw(ImportStage::gerberArcs, 101), ImportBudgetExhausted);
    try {
        lines.draw(ImportStage::parsing, 0);
    } catch (const ImportBudgetExhausted& refusal) {
        EXPECT_FALSE(refusal.memory());
        EXPECT_EQ(refusal.reason(), "the file would take more time than an import is allowed: it ran out in Gerber "
                                    "arcs, at line 40");
    }
}

// Stages draw from the budget their thread was given, and from none outside
// an import; a thread given the budget draws on the same one.
TEST(ImportBudget, StagesDrawFromTheBudgetOfTheirThread) {
    ImportBudget::drawFromCurrent(ImportStage::parsing, UINT64_MAX, UINT64_MAX); // no import: nothing drawn
    ImportBudget outer({1'000'000, 1'000'000});
    ImportBudget inner({1'000'000, 1'000'000});
    {
        const ImportBudget::Scope outerScope(&outer);
        ImportBudget::drawFromCurrent(ImportStage::parsing, 10);
        {
            const ImportBudget::Scope innerScope(&inner);
            ImportBudget::drawEachFromCurrent(ImportStage::items, 3, 7, 5);
            ImportBudget::Account held;
            held.draw(ImportStage::loopBuilding, 1, 20'000);
            EXPECT_EQ(inner.bytesHeld(), 20'015u);
            EXPECT_EQ(inner.workDrawn(), 3u * 7u + 1u + 20'015u / ImportBudget::freshBytesPerWorkUnit);
        }
        EXPECT_EQ(inner.bytesHeld(), 15u); // the holder gave its bytes back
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
    }
    ImportBudget::drawFromCurrent(ImportStage::parsing, UINT64_MAX);
    EXPECT_EQ(outer.workDrawn(), 2'010u);

    // A product past the range of numbers draws the most there is.
    ImportBudget small({1'000, 1'000});
    const ImportBudget::Scope smallScope(&small);
    EXPECT_THROW(ImportBudget::drawEachFromCurrent(ImportStage::blockExpansion, UINT64_MAX, 2, 0),
                 ImportBudgetExhausted);
}

// A file's allowance grows with its size: about a second of work per 100 MB,
// and its size in memory, up to what keeps an import within 1 GB.
TEST(ImportBudget, TheAllowanceGrowsWithTheFileUpToTheMost) {
    const auto empty = ImportBudget::allowanceForFile(0);
    EXPECT_EQ(empty.work, ImportBudget::baseWork);
    EXPECT_EQ(empty.bytes, ImportBudget::baseBytes);
    const auto hundred = ImportBudget::allowanceForFile(100'000'000);
    EXPECT_EQ(hundred.work - empty.work, 100'000'000u * ImportBudget::workPerFileByte);
    EXPECT_EQ(hundred.bytes - empty.bytes, 100'000'000u);
    EXPECT_EQ(ImportBudget::allowanceForFile(UINTMAX_MAX).bytes, ImportBudget::mostBytes);
    EXPECT_GE(ImportBudget::allowanceForFile(UINTMAX_MAX).work, hundred.work);
}
