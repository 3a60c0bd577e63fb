#include "bench/FreshImport/ChildProcess.hpp"

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string_view>

extern char** environ;

namespace FreshImport {

namespace {

// The first `cores` processors of this process's affinity mask.
cpu_set_t firstProcessors(int cores) {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    sched_getaffinity(0, sizeof allowed, &allowed);
    cpu_set_t chosen;
    CPU_ZERO(&chosen);
    int taken = 0;
    for (int cpu = 0; cpu < CPU_SETSIZE && taken < cores; ++cpu) {
        if (CPU_ISSET(cpu, &allowed)) {
            CPU_SET(cpu, &chosen);
            ++taken;
        }
    }
    return taken > 0 ? chosen : allowed;
}

// This process's environment with the C library's tunables set for the pages
// asked for (and any tunables of its own left out then).
std::vector<std::string> childEnvironment(ChildPages pages) {
    std::vector<std::string> entries;
    constexpr std::string_view tunables = "GLIBC_TUNABLES=";
    for (char** entry = environ; *entry != nullptr; ++entry) {
        if (pages != ChildPages::largeHeapPages || !std::string_view(*entry).starts_with(tunables)) {
            entries.emplace_back(*entry);
        }
    }
    if (pages == ChildPages::largeHeapPages) {
        entries.emplace_back(std::string(tunables) + "glibc.malloc.hugetlb=1");
    }
    return entries;
}

std::vector<char*> pointersTo(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& text : texts) {
        pointers.push_back(text.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

// The peak resident size of the process in megabytes, from its status while
// it still has its memory; 0 when it cannot be read.
double ownPeakMegabytes(pid_t process) {
    std::ifstream status("/proc/" + std::to_string(process) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("VmHWM:")) {
            return std::stod(line.substr(6)) / 1024.0;
        }
    }
    return 0.0;
}

} // namespace

// The child is traced so that it stops once more as it exits, with its memory
// still its own: its peak is read from its status then. What wait4 reports
// afterwards is kept beside it; on Linux it is the larger of that peak and the
// resident size of the forked copy of this process before the program
// replaced it.
std::optional<ChildRun> runChild(const std::vector<std::string>& command, int cores, ChildPages pages) {
    std::vector<std::string> argumentTexts = command;
    std::vector<std::string> environmentTexts = childEnvironment(pages);
    const std::vector<char*> arguments = pointersTo(argumentTexts);
    const std::vector<char*> environment = pointersTo(environmentTexts);
    const cpu_set_t processors = firstProcessors(cores);

    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        sched_setaffinity(0, sizeof processors, &processors);
        if (pages == ChildPages::smallPagesOnly) {
            prctl(PR_SET_THP_DISABLE, 1, 0, 0, 0);
        }
        const int discard = open("/dev/null", O_WRONLY);
        if (discard >= 0) {
            dup2(discard, STDOUT_FILENO);
        }
        if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) {
            _exit(126);
        }
        execve(arguments[0], arguments.data(), environment.data());
        _exit(127);
    }
    if (child < 0) {
        return std::nullopt;
    }
    int status = 0;
    // The first stop is the program's start, after exec.
    if (waitpid(child, &status, 0) != child || !WIFSTOPPED(status)) {
        return std::nullopt;
    }
    ptrace(PTRACE_SETOPTIONS, child, nullptr, PTRACE_O_TRACEEXIT | PTRACE_O_EXITKILL);
    ptrace(PTRACE_CONT, child, nullptr, nullptr);
    double ownPeak = 0.0;
    rusage usage{};
    for (;;) {
        if (wait4(child, &status, 0, &usage) != child) {
            return std::nullopt;
        }
        if (!WIFSTOPPED(status)) {
            break;
        }
        int passOn = 0;
        if (status >> 8 == (SIGTRAP | (PTRACE_EVENT_EXIT << 8))) {
            ownPeak = ownPeakMegabytes(child);
        } else {
            passOn = WSTOPSIG(status); // a signal on its way to the program
        }
        ptrace(PTRACE_CONT, child, nullptr, reinterpret_cast<void*>(static_cast<long>(passOn)));
    }
    const auto end = std::chrono::steady_clock::now();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || ownPeak <= 0.0) {
        return std::nullopt;
    }
    return ChildRun{std::chrono::duration<double>(end - start).count(), ownPeak,
                    static_cast<double>(usage.ru_maxrss) / 1024.0};
}

} // namespace FreshImport
