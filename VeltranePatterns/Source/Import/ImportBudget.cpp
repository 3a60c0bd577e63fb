/*
 * Keeps one import's budget of processor time and memory, and refuses the file once either passes
 * what the allowance, widened by the items made so far, permits. Stages call draw, directly or
 * through the static ...FromCurrent helpers that use the budget a Scope put in the thread_local
 * threadCharge. Each draw tells the meter, adds to the counters, charges the thread's processor
 * time since its last charge, then checks time and resident memory. A Scope must wrap the work on
 * each thread for its time to be charged here. exhaust records the first stage and kind that ran
 * out and throws, and every later draw throws the same refusal.
 */
#include "VeltranePatterns/Source/Import/ImportBudget.hpp"

#include <algorithm>
#include <system_error>
#include <utility>

namespace VeltranePatterns {

namespace {

// The budget installed on the thread, and the thread's processor time when
// it was last charged to it.
struct ThreadCharge {
    ImportBudget* budget = nullptr;
    std::uint64_t chargedTo = 0;
};
// Kept per thread, so a Scope on one thread never changes what another thread draws from.
// chargedTo is a reading of the meter's thread clock, so a later reading minus it is the time
// taken in between.
thread_local ThreadCharge threadCharge;

std::string refusalText(ImportStage stage, bool memory, const ImportPlace& place) {
    return std::string("the file would take more ") + (memory ? "memory" : "time") +
           " than an import is allowed: it ran out in " + std::string(importStageName(stage)) + ", at " +
           place.description();
}

// a > UINT64_MAX - b holds exactly when a + b would wrap, so the sum sticks at the top instead; a
// = UINT64_MAX - 1 and b = 2 gives UINT64_MAX.
std::uint64_t saturatingAdd(std::uint64_t a, std::uint64_t b) {
    return a > UINT64_MAX - b ? UINT64_MAX : a + b;
}

// A product past the range gives UINT64_MAX rather than a small wrapped number, so a huge count or
// file size asks for the most. b == 0 skips the division and gives 0.
std::uint64_t saturatingTimes(std::uint64_t a, std::uint64_t b) {
    return b != 0 && a > UINT64_MAX / b ? UINT64_MAX : a * b;
}

} // namespace

std::string_view importStageName(ImportStage stage) {
    switch (stage) {
    case ImportStage::parsing:
        return "parsing";
    case ImportStage::blockExpansion:
        return "block expansion";
    case ImportStage::curveFollowing:
        return "curve following";
    case ImportStage::loopBuilding:
        return "loop building";
    case ImportStage::crossingSweep:
        return "the crossing sweep";
    case ImportStage::pieceCutting:
        return "piece cutting";
    case ImportStage::nesting:
        return "nesting";
    case ImportStage::items:
        return "item making";
    case ImportStage::gerberArcs:
        return "Gerber arcs";
    case ImportStage::gerberRegions:
        return "Gerber regions";
    case ImportStage::gerberMacros:
        return "Gerber macros";
    }
    // Reached only by a value outside the listed enumerators, such as one cast from an integer.
    return "an import stage";
}

std::string ImportPlace::description() const {
    if (record.empty()) {
        return "line " + std::to_string(line);
    }
    return "the " + record + " record on line " + std::to_string(line) +
           (handle.empty() ? std::string() : " (handle " + handle + ")");
}

ImportBudgetExhausted::ImportBudgetExhausted(ImportStage stage, bool memory, const ImportPlace& place)
    : PatternImportError(refusalText(stage, memory, place)), stage_(stage), memory_(memory) {}

ImportBudget::Allowance ImportBudget::allowanceForFile(std::uintmax_t fileBytes) {
    const std::uint64_t size = fileBytes;
    // Example: a 100,000,000-byte file adds 1,000,000,000 ns, so the starting time is 3.5 s and
    // the most time is 12.5 s.
    const std::uint64_t fileProcessor = saturatingTimes(size, processorNanosecondsPerFileByte);
    const std::uint64_t fileMemory =
        saturatingTimes(std::min<std::uint64_t>(size, mostBytes), bytesPerFileByte);
    return Allowance{
        .processorNanoseconds = saturatingAdd(baseProcessorNanoseconds, fileProcessor),
        .bytes = std::min(mostBytes, baseBytes + fileMemory),
        .processorNanosecondsPerItem = processorNanosecondsPerItem,
        .bytesPerItem = bytesPerItem,
        .mostProcessorNanoseconds = saturatingAdd(mostProcessorNanoseconds, fileProcessor),
        .mostBytes = mostBytes,
    };
}

ImportBudget::Allowance ImportBudget::allowanceForFileAt(const std::filesystem::path& path) {
    std::error_code error;
    // The error_code overload does not throw for a missing or unreadable file; such a file gets
    // the base allowance of an empty one.
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    return allowanceForFile(error ? 0 : size);
}

ImportBudget::ImportBudget(Allowance allowance, ImportMeter& meter)
    : allowance_(allowance), meter_(meter), startBytes_(meter.heldBytes()) {}

std::uint64_t ImportBudget::processorNanosecondsAllowed() const {
    // Example: a 3.5 s start and 1,000,000 items at 2,000 ns each grow to 5.5 s, under the 12.5 s
    // most. std::max keeps the starting allowance even when an Allowance sets its most below it.
    const std::uint64_t grown = saturatingAdd(
        allowance_.processorNanoseconds,
        saturatingTimes(items_.load(std::memory_order_relaxed), allowance_.processorNanosecondsPerItem));
    return std::max(allowance_.processorNanoseconds, std::min(grown, allowance_.mostProcessorNanoseconds));
}

std::uint64_t ImportBudget::bytesAllowed() const {
    // Each item adds bytesPerItem, up to mostBytes: 1,000,000 items at 200 add 200,000,000 bytes.
    const std::uint64_t grown = saturatingAdd(
        allowance_.bytes, saturatingTimes(items_.load(std::memory_order_relaxed), allowance_.bytesPerItem));
    return std::max(allowance_.bytes, std::min(grown, allowance_.mostBytes));
}

void ImportBudget::draw(ImportStage stage, std::uint64_t work, std::uint64_t bytes) {
    // The meter hears of the draw first, so a counting meter's held bytes and time already include
    // it when they are checked below.
    meter_.drawn(work, bytes);
    // Once any thread has run out, every draw throws again at once with the first refusal's stage
    // and kind.
    if (exhausted_.load(std::memory_order_relaxed)) {
        exhaust(stage, false);
    }
    work_.fetch_add(work, std::memory_order_relaxed);
    if (bytes > 0) {
        // fetch_add returns the earlier total, so adding bytes gives the new one. The loop raises
        // mostBytesHeld_ only to a larger value; a failed exchange reloads most, so the loop ends
        // if another thread stored more. These counters are for reporting: the memory limit is
        // checked against the meter's heldBytes.
        const std::uint64_t held = saturatingAdd(bytes_.fetch_add(bytes, std::memory_order_relaxed), bytes);
        std::uint64_t most = mostBytesHeld_.load(std::memory_order_relaxed);
        while (held > most && !mostBytesHeld_.compare_exchange_weak(most, held, std::memory_order_relaxed)) {
        }
    }
    // The thread's time is charged before the check, so the time up to this draw counts toward it.
    chargeThread();
    checkSpent(stage);
}

void ImportBudget::chargeThread() {
    // Only the budget installed on the calling thread charges its time, so a draw made where
    // another budget or none is installed adds no time.
    if (threadCharge.budget != this) {
        return;
    }
    const std::uint64_t now = meter_.threadProcessorNanoseconds();
    // The meter's readings are cached, so an unchanged reading adds nothing.
    if (now > threadCharge.chargedTo) {
        processor_.fetch_add(now - threadCharge.chargedTo, std::memory_order_relaxed);
        threadCharge.chargedTo = now;
    }
}

void ImportBudget::checkSpent(ImportStage stage) {
    // exhaust throws, so memory is checked only when time is within the allowance.
    if (processor_.load(std::memory_order_relaxed) > processorNanosecondsAllowed()) {
        exhaust(stage, false);
    }
    const std::uint64_t held = meter_.heldBytes();
    // The held > startBytes_ test keeps the subtraction from wrapping when the process holds less
    // than when the budget was made.
    if (held > startBytes_ && held - startBytes_ > bytesAllowed()) {
        exhaust(stage, true);
    }
}

void ImportBudget::giveBack(std::uint64_t bytes) {
    meter_.givenBack(bytes);
    std::uint64_t held = bytes_.load(std::memory_order_relaxed);
    // The amount taken off is capped at what is held, so giving back too much leaves 0. A failed
    // exchange reloads held and tries again.
    while (!bytes_.compare_exchange_weak(held, held - std::min(held, bytes), std::memory_order_relaxed)) {
    }
}

void ImportBudget::madeItems(std::uint64_t count) {
    items_.fetch_add(count, std::memory_order_relaxed);
}

// line_ is stored as well, so place() and exhaust, which take the line from line_ when there is no
// record, agree with the record's line. The lock guards place_, whose strings exhaust may read
// from another thread.
void ImportBudget::setPlace(ImportPlace place) {
    const std::lock_guard lock(placeMutex_);
    line_.store(place.line, std::memory_order_relaxed);
    place_ = std::move(place);
}

// Only an atomic store with no lock, cheap enough for every line. It shows in a refusal only while
// place_ names no record.
void ImportBudget::setLine(std::size_t line) {
    line_.store(line, std::memory_order_relaxed);
}

ImportPlace ImportBudget::place() const {
    const std::lock_guard lock(placeMutex_);
    // Copied under the lock. When no record was set, the line last told by setLine replaces the
    // stored one.
    ImportPlace place = place_;
    if (place.record.empty()) {
        place.line = line_.load(std::memory_order_relaxed);
    }
    return place;
}

void ImportBudget::exhaust(ImportStage stage, bool memory) {
    // The lock serialises threads that run out together. Only the first records its stage and
    // whether memory ran out, and all of them throw with those.
    const std::lock_guard lock(placeMutex_);
    if (!exhausted_.load(std::memory_order_relaxed)) {
        exhaustedStage_ = stage;
        exhaustedMemory_ = memory;
        // A reader that tells lines alone (setLine) names no record.
        if (place_.record.empty()) {
            place_.line = line_.load(std::memory_order_relaxed);
        }
        exhausted_.store(true, std::memory_order_relaxed);
    }
    throw ImportBudgetExhausted(exhaustedStage_, exhaustedMemory_, place_);
}

// The outgoing budget is charged up to now. The new one is installed with the current clock
// reading as its mark, so it is not charged time taken before the Scope. A null budget installs
// none, and draws then do nothing.
ImportBudget::Scope::Scope(ImportBudget* budget) : previous_(threadCharge.budget) {
    // The time the thread took for the budget it had is charged to that one;
    // from here it works for this one.
    if (previous_ != nullptr) {
        previous_->chargeThread();
    }
    threadCharge = {budget, budget != nullptr ? budget->meter_.threadProcessorNanoseconds() : 0};
}

// The budget installed now is charged up to this point. The earlier one comes back with a fresh
// mark, so it is not charged again for the time already charged to the inner one.
ImportBudget::Scope::~Scope() {
    if (threadCharge.budget != nullptr) {
        threadCharge.budget->chargeThread();
    }
    threadCharge = {previous_, previous_ != nullptr ? previous_->meter_.threadProcessorNanoseconds() : 0};
}

ImportBudget* ImportBudget::current() {
    return threadCharge.budget;
}

void ImportBudget::drawFromCurrent(ImportStage stage, std::uint64_t work, std::uint64_t bytes) {
    if (threadCharge.budget != nullptr) {
        threadCharge.budget->draw(stage, work, bytes);
    }
}

void ImportBudget::drawEachFromCurrent(ImportStage stage, std::uint64_t count, std::uint64_t workEach,
                                       std::uint64_t bytesEach) {
    if (threadCharge.budget != nullptr) {
        // Each product saturates, so a count times a cost past the range draws the most and is
        // refused rather than drawing a small wrapped amount.
        threadCharge.budget->draw(stage, saturatingTimes(count, workEach), saturatingTimes(count, bytesEach));
    }
}

void ImportBudget::giveBackToCurrent(std::uint64_t bytes) {
    if (threadCharge.budget != nullptr) {
        threadCharge.budget->giveBack(bytes);
    }
}

void ImportBudget::checkCurrent(ImportStage stage) {
    if (threadCharge.budget != nullptr) {
        // check draws zero, yet it still charges the thread's time and throws once the budget is
        // spent.
        threadCharge.budget->check(stage);
    }
}

void ImportBudget::madeItemsOfCurrent(std::uint64_t count) {
    if (threadCharge.budget != nullptr) {
        threadCharge.budget->madeItems(count);
    }
}

} // namespace VeltranePatterns
