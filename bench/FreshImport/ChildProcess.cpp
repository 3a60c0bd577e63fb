#include "bench/FreshImport/ChildProcess.hpp"

#include <fcntl.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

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

} // namespace

std::optional<ChildRun> runChild(const std::vector<std::string>& command, int cores) {
    std::vector<char*> arguments;
    for (const std::string& argument : command) {
        arguments.push_back(const_cast<char*>(argument.c_str()));
    }
    arguments.push_back(nullptr);
    const cpu_set_t processors = firstProcessors(cores);

    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        sched_setaffinity(0, sizeof processors, &processors);
        const int discard = open("/dev/null", O_WRONLY);
        if (discard >= 0) {
            dup2(discard, STDOUT_FILENO);
        }
        execv(arguments[0], arguments.data());
        _exit(127);
    }
    if (child < 0) {
        return std::nullopt;
    }
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child) {
        return std::nullopt;
    }
    const auto end = std::chrono::steady_clock::now();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return std::nullopt;
    }
    return ChildRun{std::chrono::duration<double>(end - start).count(),
                    static_cast<double>(usage.ru_maxrss) / 1024.0};
}

} // namespace FreshImport
