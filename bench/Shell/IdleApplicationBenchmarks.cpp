// What the program costs the computer while nobody uses it: `dotfield
// --simulated-instrument` started as an operator starts it (offscreen, its
// own scratch home), left alone until it settles into the state it keeps for
// the rest of the day, then measured: the processor time of all its threads
// per second of wall time, in percent of one core, read from /proc. Over the
// same seconds this process runs one thread that does nothing but wake every
// millisecond, the least the instrument's links can cost (each adapter's 1 ms
// latency timer wakes the driver's event thread), and reports what that costs
// as the floor; the difference is what the program adds above its links. The
// busiest threads of the program are reported too. Each simulated model is
// measured on its own (their instruments poll differently).
// A shared machine now and then slows every thread of a stretch at once, by
// as much as the figure measured; so the stretch is measured in several
// windows, each beside its own floor, and the medians are reported.
// DOTFIELD_IDLE_PROGRAM, when set, names another build of the program to
// measure, so two builds can be compared turn about in one session.

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/Links/ProcessorTime.hpp"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// The humidity graph holds the latest 200 readings, about 20 seconds of them;
// from then on it scrolls with every redraw, as it does all day after.
constexpr auto comingUp = std::chrono::seconds(30);
constexpr auto measuredWindow = std::chrono::seconds(10);
constexpr int measuredWindows = 5;

// Processor time of one thread (its /proc schedstat: nanoseconds on a
// processor, where stat counts whole clock ticks), seconds, and its name.
struct StatLine {
    std::string name;
    double seconds = 0.0;
};

StatLine readStat(const fs::path& task) {
    StatLine line;
    std::getline(std::ifstream(task / "comm"), line.name);
    double nanoseconds = 0.0;
    std::ifstream(task / "schedstat") >> nanoseconds;
    line.seconds = nanoseconds * 1e-9;
    return line;
}

// Processor seconds per thread name of the process.
std::map<std::string, double> threadSeconds(pid_t pid) {
    std::map<std::string, double> seconds;
    std::error_code error;
    for (const auto& task : fs::directory_iterator(fs::path("/proc") / std::to_string(pid) / "task", error)) {
        const StatLine line = readStat(task.path());
        seconds[line.name] += line.seconds;
    }
    return seconds;
}

class RunningProgram {
  public:
    RunningProgram(const fs::path& home, const std::string& model) {
        std::vector<std::string> environment{"QT_QPA_PLATFORM=offscreen", "HOME=" + home.string(),
                                             "XDG_CONFIG_HOME=" + (home / ".config").string(),
                                             "XDG_DATA_HOME=" + (home / ".local/share").string(),
                                             "XDG_RUNTIME_DIR=" + home.string()};
        for (char** variable = environ; *variable != nullptr; ++variable) {
            const std::string entry(*variable);
            if (entry.rfind("PATH=", 0) == 0 || entry.rfind("LD_LIBRARY_PATH=", 0) == 0) {
                environment.push_back(entry);
            }
        }
        std::vector<char*> envp;
        for (auto& entry : environment) {
            envp.push_back(entry.data());
        }
        envp.push_back(nullptr);
        std::string program = DOTFIELD_PROGRAM;
        if (const char* other = std::getenv("DOTFIELD_IDLE_PROGRAM"); other != nullptr && *other != '\0') {
            program = other;
        }
        std::string option = "--simulated-instrument=" + model;
        char* argv[] = {program.data(), option.data(), nullptr};
        if (::posix_spawn(&pid_, program.c_str(), nullptr, nullptr, argv, envp.data()) != 0) {
            pid_ = -1;
        }
    }
    ~RunningProgram() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            int status = 0;
            ::waitpid(pid_, &status, 0);
        }
    }
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    pid_t pid() const { return pid_; }
    bool running() const {
        int status = 0;
        return pid_ > 0 && ::waitpid(pid_, &status, WNOHANG) == 0;
    }

  private:
    pid_t pid_ = -1;
};

double total(const std::map<std::string, double>& seconds) {
    double sum = 0;
    for (const auto& [name, value] : seconds) {
        sum += value;
    }
    return sum;
}

double median(std::vector<double> values) {
    if (values.empty()) {
        return 0.0;
    }
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 != 0 ? values[middle] : (values[middle - 1] + values[middle]) / 2.0;
}

void BM_IdleApplicationBesideMillisecondWaker(benchmark::State& state, const std::string& model) {
    const fs::path home = fs::temp_directory_path() / ("dotfield-idle-bench-" + std::to_string(::getpid()));
    fs::create_directories(home);
    double wall = 0;
    std::vector<double> application;
    std::vector<double> floor;
    std::vector<double> above;
    std::map<std::string, double> perThread;
    for (auto _ : state) {
        RunningProgram program(home, model);
        std::this_thread::sleep_for(comingUp);
        if (!program.running()) {
            state.SkipWithError("the program did not keep running");
            break;
        }
        for (int window = 0; window < measuredWindows; ++window) {
            const auto before = threadSeconds(program.pid());
            const auto started = std::chrono::steady_clock::now();
            LinkBenchmarks::ProcessCost waker;
            {
                LinkBenchmarks::MillisecondWaker running;
                waker.measure([] { std::this_thread::sleep_for(measuredWindow); });
            }
            const auto after = threadSeconds(program.pid());
            const double seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
            wall += seconds;
            application.push_back(100.0 * (total(after) - total(before)) / seconds);
            floor.push_back(waker.percentOfOneCore());
            above.push_back(application.back() - floor.back());
            for (const auto& [name, threadTime] : after) {
                const auto earlier = before.find(name);
                perThread[name] += threadTime - (earlier == before.end() ? 0.0 : earlier->second);
            }
        }
    }
    fs::remove_all(home);
    if (wall <= 0) {
        return;
    }
    state.counters["applicationCpuPercentOfOneCore"] = median(application);
    state.counters["millisecondWakerCpuPercentOfOneCore"] = median(floor);
    state.counters["applicationAboveWakerPercentOfOneCore"] = median(above);
    // The threads that cost at least 0.2 % of a core over all windows, by name.
    for (const auto& [name, seconds] : perThread) {
        if (100.0 * seconds / wall >= 0.2) {
            state.counters["thread:" + name] = 100.0 * seconds / wall;
        }
    }
}
BENCHMARK_CAPTURE(BM_IdleApplicationBesideMillisecondWaker, IIb, std::string("IIb"))
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_IdleApplicationBesideMillisecondWaker, Desktop, std::string("Desktop"))
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_IdleApplicationBesideMillisecondWaker, Proto, std::string("Proto"))
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);

} // namespace
