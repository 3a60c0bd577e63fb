#pragma once
// One budget per import: the processor time and the memory that reading one
// file may take, whatever its kind. What is charged is measured (an
// ImportMeter): the processor time of every thread while it works for the
// import, and the memory the process holds beyond what it held when the
// import began. It is checked wherever a stage draws on the budget and at
// every line the import reads, so a stage that draws nothing is still
// stopped at the next line; the check that finds the budget spent refuses
// the file, naming the stage and the place in the file. The per-stage bounds
// of the readers may refuse or leave out earlier and say more; this is what
// makes every import end.
//
// What a file may take grows with what it makes: each item made adds time
// and memory to the allowance, up to the most any import may take, so that a
// large legitimate file imports while one that spends without making is
// refused early.
//
// Stages still draw work units and bytes for what their steps cost (a unit
// is about 10 ns of the optimised build): a meter that counts them instead
// of measuring gives tests a cost that does not depend on the machine.
//
// An import makes a budget for its file and installs it on its thread
// (Scope); the stages draw from the thread's budget (drawFromCurrent), and a
// stage that hands work to other threads installs the same budget there: a
// thread's processor time is charged to the budget installed on it, from
// when it is installed to when it is removed.
// Code run outside an import has no budget and draws nothing.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>

#include "VeltranePatterns/Source/Import/ImportMeter.hpp"
#include "VeltranePatterns/Source/Import/PatternImportError.hpp"

namespace VeltranePatterns {

enum class ImportStage {
    parsing,
    blockExpansion,
    curveFollowing,
    loopBuilding,
    crossingSweep,
    pieceCutting,
    nesting,
    items,
    gerberArcs,
    gerberRegions,
    gerberMacros,
};

// The stage as a refusal names it: "parsing", "the crossing sweep", ...
std::string_view importStageName(ImportStage stage);

// Where in the file an import stands: the line a record or command begins
// on (counted from 1), and for a DXF record its name and handle when known.
struct ImportPlace {
    std::size_t line = 0;
    std::string record;
    std::string handle;

    // "line 12", "the HATCH record on line 12 (handle 2F)".
    std::string description() const;
};

// A file refused because it would take more work or memory than its budget.
class ImportBudgetExhausted : public PatternImportError {
  public:
    ImportBudgetExhausted(ImportStage stage, bool memory, const ImportPlace& place);

    ImportStage stage() const { return stage_; }
    // Whether memory ran out, not work.
    bool memory() const { return memory_; }

  private:
    ImportStage stage_;
    bool memory_;
};

class ImportBudget {
  public:
    struct Allowance {
        // What the import may take before it has made anything.
        std::uint64_t processorNanoseconds = 0;
        std::uint64_t bytes = 0;
        // What each item it makes adds, up to the most it may take.
        std::uint64_t processorNanosecondsPerItem = 0;
        std::uint64_t bytesPerItem = 0;
        std::uint64_t mostProcessorNanoseconds = 0;
        std::uint64_t mostBytes = 0;
    };

    // What every import may take, whatever its file: 2.5 s of processor time
    // and 256 MiB beside what the process holds already.
    static constexpr std::uint64_t baseProcessorNanoseconds = 2'500'000'000;
    static constexpr std::uint64_t baseBytes = 256ULL * 1024 * 1024;
    // What each byte of the file adds: 1 s per 100 MB, and its size in memory.
    static constexpr std::uint64_t processorNanosecondsPerFileByte = 10;
    static constexpr std::uint64_t bytesPerFileByte = 1;
    // What each item made adds: about twice what making and holding an
    // ordinary item takes.
    static constexpr std::uint64_t processorNanosecondsPerItem = 2'000;
    static constexpr std::uint64_t bytesPerItem = 200;
    // At most, whatever the file makes: 11.5 s beside its reading, and what
    // keeps an imported file within 1 GB.
    static constexpr std::uint64_t mostProcessorNanoseconds = 11'500'000'000;
    static constexpr std::uint64_t mostBytes = 900ULL * 1024 * 1024;

    // The allowance of an import of a file of the size, and of the file at
    // the path (as of an empty file when its size cannot be had).
    static Allowance allowanceForFile(std::uintmax_t fileBytes);
    static Allowance allowanceForFileAt(const std::filesystem::path& path);

    // A budget whose cost the meter measures; what the process holds when it
    // is made is not charged to it.
    explicit ImportBudget(Allowance allowance, ImportMeter& meter = ImportMeter::standard());
    ImportBudget(const ImportBudget&) = delete;
    ImportBudget& operator=(const ImportBudget&) = delete;

    // Takes the work and the bytes (held until given back) for the stage,
    // and checks what the import has spent; throws ImportBudgetExhausted
    // when the processor time or the memory has passed the allowance, and on
    // every draw once one has. Safe from any thread.
    void draw(ImportStage stage, std::uint64_t work, std::uint64_t bytes = 0);
    // Checks what the import has spent, drawing nothing.
    void check(ImportStage stage) { draw(stage, 0, 0); }
    // Gives back bytes drawn for what has been freed.
    void giveBack(std::uint64_t bytes);
    // Items made: each widens the allowance, up to the most.
    void madeItems(std::uint64_t count);

    // Where the import stands, for a refusal; set by the thread that reads:
    // the record being read or built (a DXF record), or only the line (a
    // Gerber command), cheaply enough to be set for every line.
    void setPlace(ImportPlace place);
    void setLine(std::size_t line);
    // The place last set, with the line last told.
    ImportPlace place() const;

    const Allowance& allowance() const { return allowance_; }
    // The work units and bytes the stages have drawn, and the most bytes drawn at once.
    std::uint64_t workDrawn() const { return work_.load(std::memory_order_relaxed); }
    std::uint64_t bytesHeld() const { return bytes_.load(std::memory_order_relaxed); }
    std::uint64_t mostBytesHeld() const { return mostBytesHeld_.load(std::memory_order_relaxed); }
    // The processor time charged so far, and what the import may take now.
    std::uint64_t processorNanosecondsSpent() const { return processor_.load(std::memory_order_relaxed); }
    std::uint64_t processorNanosecondsAllowed() const;
    std::uint64_t bytesAllowed() const;

    // Makes the budget the one its thread's stages draw from, until the
    // scope ends; the thread's earlier budget (or none) comes back then.
    class Scope {
      public:
        explicit Scope(ImportBudget* budget);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

      private:
        ImportBudget* previous_;
    };

    // A stage's account with the thread's budget: small draws gathered and
    // drawn together, a few microseconds' work or some kilobytes at a time,
    // so that a stage that draws for every small step pays little for it and
    // overspends by no more; and the bytes drawn for what the stage holds for
    // a while (a record's groups, a list being built), given back together
    // when it is freed, or when the account ends.
    class Account {
      public:
        Account() : budget_(current()) {}
        ~Account() { giveBackAll(); }
        Account(const Account&) = delete;
        Account& operator=(const Account&) = delete;

        void draw(ImportStage stage, std::uint64_t work, std::uint64_t bytes) {
            constexpr std::uint64_t gatheredWork = 256;
            constexpr std::uint64_t gatheredBytes = 16 * 1024;
            pendingWork_ += work;
            pendingBytes_ += bytes;
            if (budget_ != nullptr && (pendingWork_ >= gatheredWork || pendingBytes_ >= gatheredBytes)) {
                const std::uint64_t drawnBytes = pendingBytes_;
                budget_->draw(stage, std::exchange(pendingWork_, 0), std::exchange(pendingBytes_, 0));
                bytes_ += drawnBytes;
            }
        }
        void giveBackAll() {
            if (budget_ != nullptr && bytes_ > 0) {
                budget_->giveBack(bytes_);
            }
            bytes_ = 0;
            pendingBytes_ = 0;
        }

      private:
        ImportBudget* budget_;
        std::uint64_t bytes_ = 0;
        std::uint64_t pendingWork_ = 0;
        std::uint64_t pendingBytes_ = 0;
    };

    // The thread's budget, or nothing outside an import.
    static ImportBudget* current();
    // Draws from the thread's budget; nothing without one.
    static void drawFromCurrent(ImportStage stage, std::uint64_t work, std::uint64_t bytes = 0);
    // The same for a count of like things, each costing the work and the
    // bytes; a product past the range of numbers draws the most there is.
    static void drawEachFromCurrent(ImportStage stage, std::uint64_t count, std::uint64_t workEach,
                                    std::uint64_t bytesEach);
    static void giveBackToCurrent(std::uint64_t bytes);
    // Checks the thread's budget, drawing nothing; nothing without one.
    static void checkCurrent(ImportStage stage);
    static void madeItemsOfCurrent(std::uint64_t count);

  private:
    [[noreturn]] void exhaust(ImportStage stage, bool memory);
    // Charges the calling thread's processor time since it was last charged,
    // when this is the budget installed on it.
    void chargeThread();
    // Whether what has been spent passes the allowance: time, then memory.
    void checkSpent(ImportStage stage);

    Allowance allowance_;
    ImportMeter& meter_;
    std::uint64_t startBytes_;
    std::atomic<std::uint64_t> processor_{0};
    std::atomic<std::uint64_t> items_{0};
    std::atomic<std::uint64_t> work_{0};
    std::atomic<std::uint64_t> bytes_{0};
    std::atomic<std::uint64_t> mostBytesHeld_{0};
    // Set by the first draw that passed the allowance: every later draw fails too.
    std::atomic<bool> exhausted_{false};
    ImportStage exhaustedStage_ = ImportStage::parsing;
    bool exhaustedMemory_ = false;
    mutable std::mutex placeMutex_;
    ImportPlace place_;
    std::atomic<std::size_t> line_{0};
};

} // namespace VeltranePatterns
