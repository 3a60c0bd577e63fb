#include "VeltranePatterns/Source/Import/ImportBudget.hpp"

#include <algorithm>
#include <system_error>
#include <utility>

namespace VeltranePatterns {

namespace {

thread_local ImportBudget* threadBudget = nullptr;

std::string refusalText(ImportStage stage, bool memory, const ImportPlace& place) {
    return std::string("the file would take more ") + (memory ? "memory" : "time") +
           " than an import is allowed: it ran out in " + std::string(importStageName(stage)) + ", at " +
           place.description();
}

std::uint64_t saturatingAdd(std::uint64_t a, std::uint64_t b) {
    return a > UINT64_MAX - b ? UINT64_MAX : a + b;
}

std::uint64_t saturatingTimes(std::uint64_t a, std::uint64_t b) {
    return b != 0 && a > UINT64_MAX / b ? UINT64_MAX : a * b;
}

} // namespace

std::string_view importStageName(ImportStage stage) {
    switch (stage) {
    case ImportStage::parsing: return "parsing";
    case ImportStage::blockExpansion: return "block expansion";
    case ImportStage::curveFollowing: return "curve following";
    case ImportStage::loopBuilding: return "loop building";
    case ImportStage::crossingSweep: return "the crossing sweep";
    case ImportStage::pieceCutting: return "piece cutting";
    case ImportStage::nesting: return "nesting";
    case ImportStage::items: return "item making";
    case ImportStage::gerberArcs: return "Gerber arcs";
    case ImportStage::gerberRegions: return "Gerber regions";
    case ImportStage::gerberMacros: return "Gerber macros";
    }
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
    const std::uint64_t fileWork = size > (UINT64_MAX - baseWork) / workPerFileByte ? UINT64_MAX - baseWork
                                                                                     : size * workPerFileByte;
    const std::uint64_t fileMemory = std::min<std::uint64_t>(size, mostBytes) * bytesPerFileByte;
    return Allowance{baseWork + fileWork, std::min(mostBytes, baseBytes + fileMemory)};
}

ImportBudget::Allowance ImportBudget::allowanceForFileAt(const std::filesystem::path& path) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    return allowanceForFile(error ? 0 : size);
}

ImportBudget::ImportBudget(Allowance allowance) : allowance_(allowance) {}

void ImportBudget::draw(ImportStage stage, std::uint64_t work, std::uint64_t bytes) {
    if (exhausted_.load(std::memory_order_relaxed)) {
        exhaust(stage, false);
    }
    const std::uint64_t worked = saturatingAdd(work_.fetch_add(work, std::memory_order_relaxed), work);
    if (worked > allowance_.work) {
        exhaust(stage, false);
    }
    if (bytes == 0) {
        return;
    }
    const std::uint64_t held = saturatingAdd(bytes_.fetch_add(bytes, std::memory_order_relaxed), bytes);
    if (held > allowance_.bytes) {
        exhaust(stage, true);
    }
    std::uint64_t most = mostBytesHeld_.load(std::memory_order_relaxed);
    while (held > most && !mostBytesHeld_.compare_exchange_weak(most, held, std::memory_order_relaxed)) {
    }
    if (held > most) {
        // Memory held for the first time costs work too: the system clears
        // every page an import touches first.
        const std::uint64_t fresh = (held - most) / freshBytesPerWorkUnit;
        if (saturatingAdd(work_.fetch_add(fresh, std::memory_order_relaxed), fresh) > allowance_.work) {
            exhaust(stage, false);
        }
    }
}

void ImportBudget::giveBack(std::uint64_t bytes) {
    std::uint64_t held = bytes_.load(std::memory_order_relaxed);
    while (!bytes_.compare_exchange_weak(held, held - std::min(held, bytes), std::memory_order_relaxed)) {
    }
}

void ImportBudget::setPlace(ImportPlace place) {
    const std::lock_guard lock(placeMutex_);
    line_.store(place.line, std::memory_order_relaxed);
    place_ = std::move(place);
}

void ImportBudget::setLine(std::size_t line) { line_.store(line, std::memory_order_relaxed); }

void ImportBudget::exhaust(ImportStage stage, bool memory) {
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

ImportBudget::Scope::Scope(ImportBudget* budget) : previous_(threadBudget) { threadBudget = budget; }

ImportBudget::Scope::~Scope() { threadBudget = previous_; }

ImportBudget* ImportBudget::current() { return threadBudget; }

void ImportBudget::drawFromCurrent(ImportStage stage, std::uint64_t work, std::uint64_t bytes) {
    if (threadBudget != nullptr) {
        threadBudget->draw(stage, work, bytes);
    }
}

void ImportBudget::drawEachFromCurrent(ImportStage stage, std::uint64_t count, std::uint64_t workEach,
                                       std::uint64_t bytesEach) {
    if (threadBudget != nullptr) {
        threadBudget->draw(stage, saturatingTimes(count, workEach), saturatingTimes(count, bytesEach));
    }
}

void ImportBudget::giveBackToCurrent(std::uint64_t bytes) {
    if (threadBudget != nullptr) {
        threadBudget->giveBack(bytes);
    }
}

} // namespace VeltranePatterns
