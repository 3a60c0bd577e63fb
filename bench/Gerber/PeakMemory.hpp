#pragma once
// How much resident memory a piece of work adds at its peak: the work runs in
// a child process, which reports its highest resident size over the size it
// had when it began. Measured once per benchmark, outside the timed loop.

#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace GerberBenchmarks {

namespace PeakMemoryDetail {

// The resident size of this process now, in bytes.
inline long residentBytes() {
    long pages = 0;
    long resident = 0;
    if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) {
            resident = 0;
        }
        std::fclose(statm);
    }
    return resident * sysconf(_SC_PAGESIZE);
}

} // namespace PeakMemoryDetail

// The megabytes the work adds to the resident size at its peak; a negative
// number when the child could not be run.
template <typename Work> double peakMegabytesAddedBy(Work&& work) {
    int channel[2];
    if (pipe(channel) != 0) {
        return -1.0;
    }
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        const long before = PeakMemoryDetail::residentBytes();
        work();
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        const double added = static_cast<double>(usage.ru_maxrss * 1024L - before) / (1024.0 * 1024.0);
        const bool written = write(channel[1], &added, sizeof added) == static_cast<ssize_t>(sizeof added);
        _exit(written ? 0 : 1);
    }
    close(channel[1]);
    double added = -1.0;
    if (child < 0 || read(channel[0], &added, sizeof added) != static_cast<ssize_t>(sizeof added)) {
        added = -1.0;
    }
    close(channel[0]);
    if (child > 0) {
        int status = 0;
        waitpid(child, &status, 0);
    }
    return added;
}

} // namespace GerberBenchmarks
