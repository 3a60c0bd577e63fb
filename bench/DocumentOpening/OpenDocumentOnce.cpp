// Opens one file in a fresh process as the operator opens it from the file
// menu, offscreen: `OpenDocumentOnce FILE REPORT`. The window is built, the
// document read and the preview painted; then the events are run until the
// print order is ready. Writes to REPORT, in one line: the milliseconds from
// the start of the opening to the drawn preview, to the print order ready, and
// the megabytes of the process's peak resident size above its resident size
// just before the opening (the program idle, its libraries loaded), then the
// processor time of the whole process (every thread) from the start of the
// opening to the drawn preview and to the print order ready, in milliseconds.
// Exits with 0 when the document opened.

#include <time.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include <QApplication>
#include <QThread>

#include "Dotfield/Instrument/Settings/UserDefaults.hpp"
#include "Dotfield/Platform/AllocatorSettings.hpp"
#include "Dotfield/Platform/MainQueue.hpp"
#include "Dotfield/Platform/Qt/QtMainThreadBinding.hpp"
#include "Dotfield/Printing/Document/PatternDocument.hpp"
#include "Dotfield/Printing/Document/PatternDocumentController.hpp"
#include "Dotfield/Printing/UI/PatternDocumentWindow.hpp"
#include "Dotfield/Printing/UI/PatternDocumentWindows.hpp"
#include "Dotfield/Robotics/Robot.hpp"

namespace {

double clockSeconds(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}
double monotonicSeconds() {
    return clockSeconds(CLOCK_MONOTONIC);
}
double processorSeconds() {
    return clockSeconds(CLOCK_PROCESS_CPUTIME_ID);
}

// A field of /proc/self/status in megabytes (VmRSS, VmHWM).
double statusMegabytes(const std::string& field) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with(field + ":")) {
            return std::stod(line.substr(field.size() + 1)) / 1024.0;
        }
    }
    return 0.0;
}

class ReachablePositioner final : public Dotfield::Robot {
  public:
    using Robot::Robot;
    Coordinate maximumMotorPosition() const override { return {400000.0, 400000.0, 100000.0}; }
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s FILE REPORT\n", argv[0]);
        return 2;
    }
    Dotfield::keepFreedMemoryForReuse();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    QApplication application(qtArgc, argv);
    // Work handed to the main thread runs in the event loop, as in the program.
    Dotfield::MainQueue::main().bind(std::make_shared<Dotfield::QtMainThreadBinding>());
    auto defaults = std::make_shared<Dotfield::UserDefaults>(Dotfield::UserDefaults::CustomDictionary{});
    auto controller = std::make_shared<Dotfield::PatternDocumentController>(defaults);
    controller->robot = Dotfield::Robot::make<ReachablePositioner>(defaults);
    Dotfield::PatternDocumentWindows windows(controller);
    QApplication::processEvents();
    const double idleMegabytes = statusMegabytes("VmRSS");

    const double start = monotonicSeconds();
    const double processorStart = processorSeconds();
    Dotfield::PatternDocumentWindow* window = windows.openDocument(argv[1]);
    if (window == nullptr) {
        return 1;
    }
    // Shown: the window laid out and painted, preview and all.
    QApplication::processEvents();
    const double drawn = monotonicSeconds();
    const double processorDrawn = processorSeconds();
    while (!window->document().optimizedPattern()) {
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    const double ready = monotonicSeconds();
    const double processorReady = processorSeconds();
    const double peakAboveIdle = statusMegabytes("VmHWM") - idleMegabytes;
    std::ofstream(argv[2]) << 1000.0 * (drawn - start) << ' ' << 1000.0 * (ready - start) << ' '
                           << peakAboveIdle << ' ' << 1000.0 * (processorDrawn - processorStart) << ' '
                           << 1000.0 * (processorReady - processorStart) << '\n';
    return 0;
}
