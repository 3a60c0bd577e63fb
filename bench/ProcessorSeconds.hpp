#pragma once
// Processor time, for benchmarks that time their own side and its floor in
// one run: other work on a loaded machine does not count. The thread's time
// for work done on the calling thread; the process's where the program hands
// work to its own threads (the preview paints on one of Qt's pool).

#include <ctime>

namespace BenchmarkClocks {

inline double secondsOf(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The processor seconds the work takes on the given clock.
template <typename Work> double secondsOf(clockid_t clock, Work&& work) {
    const double start = secondsOf(clock);
    work();
    return secondsOf(clock) - start;
}

template <typename Work> double threadSecondsOf(Work&& work) {
    return secondsOf(CLOCK_THREAD_CPUTIME_ID, work);
}

template <typename Work> double processSecondsOf(Work&& work) {
    return secondsOf(CLOCK_PROCESS_CPUTIME_ID, work);
}

} // namespace BenchmarkClocks
