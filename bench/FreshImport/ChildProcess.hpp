#pragma once
// One run of a program in a process of its own, as a user starts it: the wall
// time from its start to its end and the highest resident size it reached.

#include <optional>
#include <string>
#include <vector>

namespace FreshImport {

struct ChildRun {
    double seconds = 0.0;
    // The program's own peak (its VmHWM as it exits), which nothing of the
    // process that started it can enter.
    double peakMegabytes = 0.0;
    // The peak wait4 reports: on Linux it also counts what the forked copy of
    // this process held before it became the program.
    double reportedPeakMegabytes = 0.0;
};

// The pages a child's heap is given.
enum class ChildPages {
    // As the program itself asks for them.
    asItAsks,
    // 2 MB pages for the C library's heap, wherever it asks for memory
    // (GLIBC_TUNABLES=glibc.malloc.hugetlb=1); what it asks for itself stays.
    largeHeapPages,
    // 4 kB pages only: 2 MB pages are refused to the process
    // (PR_SET_THP_DISABLE), whatever it asks for.
    smallPagesOnly,
};

// Runs the program with the arguments on the first `cores` processors this
// process may use (all of them when it may use fewer), with its standard
// output discarded and its heap given the pages asked for, and waits for it.
// Nothing when it could not be started or did not exit with status 0.
std::optional<ChildRun> runChild(const std::vector<std::string>& command, int cores,
                                 ChildPages pages = ChildPages::asItAsks);

} // namespace FreshImport
