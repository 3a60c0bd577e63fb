#pragma once
// The one offscreen QApplication of the preview benchmarks, made on first use.

#include <QApplication>

namespace PreviewBench {

inline QApplication& application() {
    static int argc = 1;
    static char name[] = "PreviewBenchmarks";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(argc, argv);
    return app;
}

} // namespace PreviewBench
