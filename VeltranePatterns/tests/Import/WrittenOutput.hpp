#pragma once
// What code writes to the process's standard output and standard error while
// it runs, caught at the file descriptors, so that a write by any means (the
// C streams, iostreams, write(2) itself) is seen.

#include <cstdio>
#include <iostream>
#include <string>

#include <unistd.h>

namespace ImportTestSupport {

// Runs the work with descriptors 1 and 2 sent to a temporary file and answers
// what landed there. The descriptors are put back also when the work throws.
template <typename Work>
std::string writtenOutput(Work&& work) {
    const auto flushAll = [] {
        std::cout.flush();
        std::cerr.flush();
        std::fflush(nullptr);
    };
    flushAll();
    std::FILE* sink = std::tmpfile();
    if (sink == nullptr) {
        return "(no temporary file for the output)";
    }
    const int savedOutput = ::dup(1);
    const int savedError = ::dup(2);
    ::dup2(::fileno(sink), 1);
    ::dup2(::fileno(sink), 2);
    struct Restore {
        decltype(flushAll)& flush;
        int output;
        int error;
        ~Restore() {
            flush();
            ::dup2(output, 1);
            ::dup2(error, 2);
            ::close(output);
            ::close(error);
        }
    };
    {
        const Restore restore{flushAll, savedOutput, savedError};
        work();
    }
    std::string written;
    std::rewind(sink);
    char buffer[4096];
    while (const std::size_t read = std::fread(buffer, 1, sizeof buffer, sink)) {
        written.append(buffer, read);
    }
    std::fclose(sink);
    return written;
}

} // namespace ImportTestSupport
