// Checks, from the X server's own view, how the program's windows stand on a
// desktop run by a window manager, over one run of the program in phases (at
// start, with a document open, while it prints). In each phase it reads the
// desktop again and again until every check holds on a desktop that has
// stopped changing, or the phase's deadline passes (DesktopWatch.hpp); then
// it prints what it saw and what failed and can save the screen as a PNG
// file. From its start to its end it also reads which window holds the
// keyboard, every 50 ms, and fails when a window of the program other than
// the main window held it at any reading (KeyboardWatch.hpp).
//
// dotfield-desktop-check [--main TITLE] [--at-least SECONDS] PHASE...
// PHASE: --phase NAME [--expect TITLE]... [--may-overlap TITLE]...
//        [--may-stand-behind-main yes|no] [--while FILE] [--deadline SECONDS] [--settle SECONDS] [--screenshot FILE] [--done FILE]
// dotfield-desktop-check --wait-for-window-manager SECONDS
//
// TITLE matches a window whose title starts with it; --main names the main
// window ("Dotfield (" by default). --may-overlap lets the windows named
// overlap the others, or stay behind them (never the main window);
// --may-stand-behind-main yes lets any window stand behind the main window
// (stacked under it, so it and its Abort stay in sight). With --while the phase's
// checks count only while FILE exists (the harness keeps it while the
// program prints). --done makes FILE once the phase is judged (the harness
// waits for it before it presses Print). --at-least keeps the last phase reading until that long
// after the start, settled or not, so that windows coming late are seen.
// Exit status 0 when every check held, 1 when one failed, 2 on a usage error
// or when the display cannot be opened. --wait-for-window-manager waits until
// a window manager runs on the display (status 0) or the time passes (1).

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Dotfield/tests/Desktop/DesktopText.hpp"
#include "Dotfield/tests/Desktop/DesktopWatch.hpp"
#include "Dotfield/tests/Desktop/KeyboardWatch.hpp"
#include "Dotfield/tests/Desktop/XDesktopReader.hpp"

namespace {

using namespace Dotfield::DesktopCheck;
using Clock = std::chrono::steady_clock;

constexpr auto readingInterval = std::chrono::milliseconds(50);

struct Phase {
    std::string name;
    Expectations expectations;
    std::string whileFile;
    double deadlineSeconds = 60;
    std::string screenshot;
    std::string doneFile;
};

struct Options {
    std::string mainWindow = "Dotfield (";
    double atLeastSeconds = 0;
    std::optional<double> waitForWindowManager;
    std::vector<Phase> phases;
};

std::optional<Options> parse(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        if (i + 1 >= argc) {
            return std::nullopt;
        }
        const std::string value = argv[++i];
        const double number = std::strtod(value.c_str(), nullptr);
        if (name == "--phase") {
            Phase phase;
            phase.name = value;
            options.phases.push_back(phase);
        } else if (name == "--main") {
            options.mainWindow = value;
        } else if (name == "--at-least") {
            options.atLeastSeconds = number;
        } else if (name == "--wait-for-window-manager") {
            options.waitForWindowManager = number;
        } else if (options.phases.empty()) {
            return std::nullopt;
        } else if (Phase& phase = options.phases.back(); name == "--expect") {
            phase.expectations.expected.push_back(value);
        } else if (name == "--may-overlap") {
            phase.expectations.mayOverlap.push_back(value);
        } else if (name == "--may-stand-behind-main") {
            phase.expectations.mayStandBehindMain = value == "yes";
        } else if (name == "--deadline") {
            phase.deadlineSeconds = number;
        } else if (name == "--settle") {
            phase.expectations.settleSeconds = number;
        } else if (name == "--while") {
            phase.whileFile = value;
        } else if (name == "--screenshot") {
            phase.screenshot = value;
        } else if (name == "--done") {
            phase.doneFile = value;
        } else {
            return std::nullopt;
        }
    }
    for (Phase& phase : options.phases) {
        phase.expectations.mainWindow = options.mainWindow;
    }
    if (options.phases.empty() == !options.waitForWindowManager) {
        return std::nullopt;
    }
    return options;
}

void print(const Desktop& desktop) {
    std::printf("screen %s\n", describe(desktop.screen).c_str());
    for (const Frame& frame : desktop.frames) {
        std::printf("  frame %-14s %s%s%s\n", describe(frame.frame).c_str(), frame.title.c_str(),
                    frame.window == desktop.keyboard.window ? "   [has the keyboard]" : "",
                    frame.stacking >= 0 ? ("   [stacked " + std::to_string(frame.stacking) + " from the bottom]").c_str()
                                        : "");
    }
    if (desktop.keyboard.window != 0 && !desktop.keyboard.program) {
        std::printf("  the keyboard is with \"%s\", not the program's\n", desktop.keyboard.title.c_str());
    }
}

bool waitForWindowManager(XDesktopReader& reader, double seconds) {
    const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    while (!reader.windowManagerRuns()) {
        if (Clock::now() >= deadline) {
            std::fprintf(stderr, "dotfield-desktop-check: no window manager runs\n");
            return false;
        }
        std::this_thread::sleep_for(readingInterval);
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    const auto options = parse(argc, argv);
    if (!options) {
        std::fprintf(stderr,
                     "usage: %s [--main TITLE] [--at-least SECONDS] --phase NAME [--expect TITLE]... "
                     "[--may-overlap TITLE]... [--may-stand-behind-main yes|no] [--while FILE] "
                     "[--deadline SECONDS] [--settle SECONDS] "
                     "[--screenshot FILE] [--done FILE] [--phase ...]\n"
                     "       %s --wait-for-window-manager SECONDS\n",
                     argv[0], argv[0]);
        return 2;
    }
    XDesktopReader reader;
    if (!reader.valid()) {
        std::fprintf(stderr, "dotfield-desktop-check: cannot open the display\n");
        return 2;
    }
    if (options->waitForWindowManager) {
        return waitForWindowManager(reader, *options->waitForWindowManager) ? 0 : 1;
    }
    const auto start = Clock::now();
    const auto since = [start] { return std::chrono::duration<double>(Clock::now() - start).count(); };
    KeyboardWatch keyboard(options->mainWindow);
    int status = 0;
    for (const Phase& phase : options->phases) {
        const bool lastPhase = &phase == &options->phases.back();
        const auto deadline = Clock::now() + std::chrono::duration<double>(phase.deadlineSeconds);
        DesktopWatch watch(phase.expectations);
        // The windows still open, move and go while the program starts: the
        // checks must hold on a desktop that has stopped changing.
        for (;;) {
            const Desktop desktop = reader.read();
            const double at = since();
            keyboard.observe(at, desktop.keyboard);
            const bool waiting = !phase.whileFile.empty() && !std::filesystem::exists(phase.whileFile);
            watch.observe(at, desktop,
                          waiting ? phase.whileFile + " is missing: the program is not printing" : std::string());
            const bool longEnough = !lastPhase || at >= options->atLeastSeconds;
            if ((watch.settledAndSound() && longEnough) || Clock::now() >= deadline) {
                break;
            }
            std::this_thread::sleep_for(readingInterval);
        }
        std::printf("== %s, %s after the start\n", phase.name.c_str(), secondsText(since()).c_str());
        print(watch.last());
        std::vector<std::string> found = watch.verdict();
        if (lastPhase) {
            const auto taken = keyboard.verdict();
            found.insert(found.end(), taken.begin(), taken.end());
        }
        for (const std::string& fault : found) {
            std::printf("FAULT: %s\n", fault.c_str());
        }
        if (!found.empty()) {
            status = 1;
        }
        if (!phase.screenshot.empty()) {
            if (reader.saveScreen(watch.last().screen, phase.screenshot)) {
                std::printf("screen saved in %s\n", phase.screenshot.c_str());
            } else {
                std::fprintf(stderr, "dotfield-desktop-check: could not save %s\n", phase.screenshot.c_str());
                status = 1;
            }
        }
        if (!phase.doneFile.empty()) {
            std::ofstream(phase.doneFile).flush();
        }
    }
    return status;
}
