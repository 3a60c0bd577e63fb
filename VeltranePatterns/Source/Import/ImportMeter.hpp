#pragma once
// What an import spends, measured: the processor time of each thread working
// for it and the memory the process holds. The import's budget reads them
// wherever work is drawn and at every line read; the meter keeps the readings
// cheap enough for that.

#include <cstdint>

namespace VeltranePatterns {

class ImportMeter {
  public:
    virtual ~ImportMeter() = default;

    // The processor time (user and system) the calling thread has taken so
    // far, in nanoseconds; never less than an earlier reading on the thread.
    virtual std::uint64_t threadProcessorNanoseconds() = 0;
    // The bytes the process holds now.
    virtual std::uint64_t heldBytes() = 0;
    // Told of each draw and give-back, for a meter that counts what the
    // stages say they spend instead of measuring it; a measuring one ignores them.
    virtual void drawn(std::uint64_t /*work*/, std::uint64_t /*bytes*/) {}
    virtual void givenBack(std::uint64_t /*bytes*/) {}

    // The system's own: the thread's processor clock, and the resident size
    // of the process (the memory it really holds, whoever allocated it).
    // Each is read afresh at most about once a millisecond per thread (and
    // once for the process): reading them costs microseconds, and no thread
    // takes more than a millisecond of processor time in a millisecond.
    static ImportMeter& system();

    // The meter imports use unless they are given one: the system's, unless
    // another was made the standard (a test program's, whose readings do not
    // depend on the machine). Set before any import runs.
    static ImportMeter& standard();
    static void setStandard(ImportMeter* meter);
};

} // namespace VeltranePatterns
