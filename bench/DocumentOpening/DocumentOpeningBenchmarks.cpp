// Opening a 100,000-item pattern file in the program, offscreen: the document
// windows open it as File > Open does (the controller reads the file and hands
// the document over, the window is built, the document prepares the preview
// and the optimised order, the window is shown and painted once), beside the
// floor of reading the same file into a pattern alone. Time is the processor
// time of the whole process (the preview paints on a thread of Qt's pool)
// and, apart, the main thread's own and the real time; memory is the heap
// the open document and its window hold beside the heap the pattern alone
// holds.

#include <malloc.h>
#include <time.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include <QApplication>

#include <benchmark/benchmark.h>

#include "Dotfield/Instrument/Settings/UserDefaults.hpp"
#include "Dotfield/Printing/Document/PatternDocumentController.hpp"
#include "Dotfield/Printing/UI/PatternDocumentWindow.hpp"
#include "Dotfield/Printing/UI/PatternDocumentWindows.hpp"
#include "Dotfield/Printing/UI/PatternPreview.hpp"
#include "Dotfield/Robotics/Robot.hpp"
#include "VeltranePatterns/Source/XML/PatternXMLReader.hpp"
#include "bench/Patterns/GeneratedPattern.hpp"
#include "bench/ProcessorSeconds.hpp"

namespace {

constexpr std::size_t openedItemCount = 100000;

QApplication& openingApplication() {
    static int argc = 1;
    static char name[] = "DocumentOpeningBenchmarks";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Left for the process to reclaim: nothing Qt is torn down at exit.
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// Lines, points, fills, arcs, arc fills, polygons and pauses in three layers
// on a 100 mm square, written once as a pattern file.
const std::filesystem::path& openedPatternFile() {
    static const std::filesystem::path file = [] {
        const auto path = std::filesystem::temp_directory_path() / "dotfield-opening-bench.pattern";
        std::ofstream(path, std::ios::binary) << PatternBenchmarks::generatedPattern(openedItemCount)
                                                     ->dataForXMLRepresentation(1.0, std::nullopt, {});
        return path;
    }();
    return file;
}

double clockSeconds(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Bytes the heap holds now, in blocks of every size.
double heapMegabytes() {
    const auto info = mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
}

class ReachablePositioner final : public Dotfield::Robot {
  public:
    using Robot::Robot;
    Coordinate maximumMotorPosition() const override { return {400000.0, 400000.0, 100000.0}; }
};

std::shared_ptr<Dotfield::PatternDocumentController> openingController() {
    auto defaults = std::make_shared<Dotfield::UserDefaults>(Dotfield::UserDefaults::CustomDictionary{});
    auto controller = std::make_shared<Dotfield::PatternDocumentController>(defaults);
    controller->robot = Dotfield::Robot::make<ReachablePositioner>(defaults);
    return controller;
}

void openingBesideReading(benchmark::State& state) {
    openingApplication();
    const auto& file = openedPatternFile();
    Dotfield::PatternDocumentWindows windows(openingController());
    double reading = 0;
    double opening = 0;
    double openingMainThread = 0;
    double openingReal = 0;
    double patternHeap = 0;
    double openHeap = 0;
    for (auto _ : state) {
        {
            malloc_trim(0);
            const double before = heapMegabytes();
            std::shared_ptr<VeltranePatterns::Pattern> pattern;
            reading += BenchmarkClocks::processSecondsOf(
                [&] { pattern = VeltranePatterns::patternFromXMLFile(file); });
            patternHeap += heapMegabytes() - before;
        }
        malloc_trim(0);
        const double before = heapMegabytes();
        const double processStart = clockSeconds(CLOCK_PROCESS_CPUTIME_ID);
        const double threadStart = clockSeconds(CLOCK_THREAD_CPUTIME_ID);
        const double realStart = clockSeconds(CLOCK_MONOTONIC);
        Dotfield::PatternDocumentWindow* window = windows.openDocument(file);
        // Shown: the window laid out and painted, preview and all.
        QApplication::processEvents();
        opening += clockSeconds(CLOCK_PROCESS_CPUTIME_ID) - processStart;
        openingMainThread += clockSeconds(CLOCK_THREAD_CPUTIME_ID) - threadStart;
        openingReal += clockSeconds(CLOCK_MONOTONIC) - realStart;
        openHeap += heapMegabytes() - before;
        if (window == nullptr) {
            state.SkipWithError("the pattern did not open");
            return;
        }
        // Closed as the operator closes it: the document goes with its window.
        window->close();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["readMs"] = 1000.0 * reading / n;
    state.counters["openMs"] = 1000.0 * opening / n;
    state.counters["openOverRead"] = opening / reading;
    state.counters["openMainThreadMs"] = 1000.0 * openingMainThread / n;
    state.counters["openRealMs"] = 1000.0 * openingReal / n;
    state.counters["patternMB"] = patternHeap / n;
    state.counters["openMB"] = openHeap / n;
    state.counters["openOverPattern"] = openHeap / patternHeap;
}
BENCHMARK(openingBesideReading)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
