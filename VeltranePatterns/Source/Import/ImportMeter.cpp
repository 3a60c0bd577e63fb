/*
 * Supplies the system meter and the process-wide standard meter that budgets use by default. The
 * system meter reads the thread's processor clock and the resident size from /proc/self/statm.
 * Each value is cached and read again only when a cheap coarse monotonic clock shows that a
 * millisecond (freshness) has passed. Tests can make another meter the standard through
 * setStandard.
 */
#include "VeltranePatterns/Source/Import/ImportMeter.hpp"

#include <atomic>
#include <cstdio>
#include <ctime>
#include <unistd.h>

namespace VeltranePatterns {

namespace {

// Readings older than this are taken again.
constexpr std::uint64_t freshness = 1'000'000;

std::uint64_t nanosecondsOf(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    // Seconds and nanoseconds are combined into one nanosecond count.
    return static_cast<std::uint64_t>(now.tv_sec) * 1'000'000'000U + static_cast<std::uint64_t>(now.tv_nsec);
}

// A clock that costs a few nanoseconds to read, at the resolution of the
// system's tick: it tells when a costlier reading is due.
std::uint64_t coarseNow() {
    return nanosecondsOf(CLOCK_MONOTONIC_COARSE);
}

std::uint64_t residentBytes() {
    // The second number in statm is the resident size in pages, multiplied here by the page size.
    // The result is 0 if the file cannot be opened or two numbers are not read. The page size is
    // read once, and 4096 is used if sysconf fails.
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    if (statm == nullptr) {
        return 0;
    }
    unsigned long long size = 0;
    unsigned long long resident = 0;
    const int read = std::fscanf(statm, "%llu %llu", &size, &resident);
    std::fclose(statm);
    static const long pageSize = sysconf(_SC_PAGESIZE);
    return read == 2 ? resident * static_cast<std::uint64_t>(pageSize > 0 ? pageSize : 4096) : 0;
}

class SystemImportMeter final : public ImportMeter {
  public:
    std::uint64_t threadProcessorNanoseconds() override {
        // The processor clock is per thread, so each thread caches its own reading. read forces
        // the first call to take one.
        thread_local std::uint64_t readAt = 0;
        thread_local std::uint64_t reading = 0;
        thread_local bool read = false;
        const std::uint64_t now = coarseNow();
        if (!read || now - readAt >= freshness) {
            reading = nanosecondsOf(CLOCK_THREAD_CPUTIME_ID);
            readAt = now;
            read = true;
        }
        return reading;
    }

    std::uint64_t heldBytes() override {
        const std::uint64_t now = coarseNow();
        std::uint64_t at = heldReadAt_.load(std::memory_order_relaxed);
        // The cache is shared by all threads. at == 0 means never read, so a time of 0 is stored
        // as 1. Only the thread whose exchange succeeds reads statm; the others return the earlier
        // value, which is 0 until the first reading is stored.
        if (at == 0 || now - at >= freshness) {
            // One thread reads it again; the others take the reading it had.
            if (heldReadAt_.compare_exchange_strong(at, now == 0 ? 1 : now, std::memory_order_relaxed)) {
                held_.store(residentBytes(), std::memory_order_relaxed);
            }
        }
        return held_.load(std::memory_order_relaxed);
    }

  private:
    std::atomic<std::uint64_t> heldReadAt_{0};
    std::atomic<std::uint64_t> held_{0};
};

// A release store and an acquire load let a thread that loads the meter see it fully set up.
std::atomic<ImportMeter*> standardMeter{nullptr};

} // namespace

ImportMeter& ImportMeter::system() {
    static SystemImportMeter meter;
    return meter;
}

ImportMeter& ImportMeter::standard() {
    ImportMeter* const meter = standardMeter.load(std::memory_order_acquire);
    return meter != nullptr ? *meter : system();
}

void ImportMeter::setStandard(ImportMeter* meter) {
    standardMeter.store(meter, std::memory_order_release);
}

} // namespace VeltranePatterns
