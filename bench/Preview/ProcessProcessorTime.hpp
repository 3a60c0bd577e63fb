#pragma once
// Processor time of the whole process, for benchmarks that time their own
// side and its floor in one run: other work on a loaded machine does not
// count, and work the program hands to its own threads (the preview paints
// on one of Qt's pool) does.

#include <ctime>

namespace PreviewBenchmarks {

inline double processSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The process's processor seconds the work takes.
template <typename Work> double processSecondsOf(Work&& work) {
    const double start = processSeconds();
    work();
    return processSeconds() - start;
}

} // namespace PreviewBenchmarks
