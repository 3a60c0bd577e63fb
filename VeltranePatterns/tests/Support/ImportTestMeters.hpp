#pragma once
// Meters for the import budget's tests, whose readings do not depend on the
// machine: one that counts what the stages draw as what they spend, one the
// test sets itself.

#include <atomic>
#include <cstdint>

#include "VeltranePatterns/Source/Import/ImportMeter.hpp"

namespace ImportTestMeters {

// Each work unit a thread draws counts as 10 ns of that thread's processor
// time, and the bytes drawn and not given back as what the process holds.
class CountingMeter final : public VeltranePatterns::ImportMeter {
  public:
    static constexpr std::uint64_t nanosecondsPerUnit = 10;

    std::uint64_t threadProcessorNanoseconds() override {
        const std::uint64_t units = threadUnits();
        return units > UINT64_MAX / nanosecondsPerUnit ? UINT64_MAX : units * nanosecondsPerUnit;
    }
    std::uint64_t heldBytes() override { return held_.load(std::memory_order_relaxed); }
    void drawn(std::uint64_t work, std::uint64_t bytes) override {
        std::uint64_t& units = threadUnits();
        units = work > UINT64_MAX - units ? UINT64_MAX : units + work;
        held_.fetch_add(bytes, std::memory_order_relaxed);
    }
    void givenBack(std::uint64_t bytes) override {
        std::uint64_t held = held_.load(std::memory_order_relaxed);
        while (!held_.compare_exchange_weak(held, held - (bytes < held ? bytes : held),
                                            std::memory_order_relaxed)) {
        }
    }

  private:
    // A thread's units only ever grow: the budget charges what they grew by
    // while it was the thread's, so one count serves every meter.
    static std::uint64_t& threadUnits() {
        thread_local std::uint64_t units = 0;
        return units;
    }
    std::atomic<std::uint64_t> held_{0};
};

// Readings the test sets: the processor time of every thread (each thread
// reads the same clock, so a test advances it between one thread's checks)
// and the bytes the process holds.
class SetMeter final : public VeltranePatterns::ImportMeter {
  public:
    std::uint64_t threadProcessorNanoseconds() override { return processor.load(std::memory_order_relaxed); }
    std::uint64_t heldBytes() override { return held.load(std::memory_order_relaxed); }

    std::atomic<std::uint64_t> processor{0};
    std::atomic<std::uint64_t> held{0};
};

} // namespace ImportTestMeters
