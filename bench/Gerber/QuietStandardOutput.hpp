#pragma once
// Standard output sent to /dev/null while an object of this class lives. The
// import tells the operator on standard output what it left out of a file;
// a benchmark that imports the same file many times shows that once, outside
// its timed loop, rather than once per iteration.

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace GerberBenchmarks {

class QuietStandardOutput {
  public:
    QuietStandardOutput() {
        std::fflush(stdout);
        const int discard = open("/dev/null", O_WRONLY);
        if (saved_ >= 0 && discard >= 0) {
            dup2(discard, STDOUT_FILENO);
        }
        if (discard >= 0) {
            close(discard);
        }
    }
    ~QuietStandardOutput() {
        std::fflush(stdout);
        if (saved_ >= 0) {
            dup2(saved_, STDOUT_FILENO);
            close(saved_);
        }
    }
    QuietStandardOutput(const QuietStandardOutput&) = delete;
    QuietStandardOutput& operator=(const QuietStandardOutput&) = delete;

  private:
    int saved_ = dup(STDOUT_FILENO);
};

} // namespace GerberBenchmarks
