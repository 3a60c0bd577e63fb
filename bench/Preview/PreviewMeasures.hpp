#pragma once
// What the preview benchmarks measure besides time: the heap in use and the
// process's peak, and a preview of the benchmarks' size framed on a pattern.

#include <memory>

#include <malloc.h>
#include <sys/resource.h>

#include "Dotfield/Printing/UI/PatternPreview.hpp"
#include "VeltranePatterns/Source/Pattern/Pattern.hpp"

namespace PreviewMeasures {

inline double heapMegabytes() {
    const struct mallinfo2 info = mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd) / 1e6;
}

inline double peakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1e3;
}

// A 1600 x 1000 preview framed on the whole pattern, not yet given it.
inline std::unique_ptr<Dotfield::PatternPreview>
framedPreview(const std::shared_ptr<const VeltranePatterns::Pattern>& pattern) {
    auto preview = std::make_unique<Dotfield::PatternPreview>();
    preview->resize(1600, 1000);
    preview->setLowerLeft({0.0, pattern->maximumLimits().y});
    preview->setUpperRight({pattern->maximumLimits().x, 0.0});
    return preview;
}

} // namespace PreviewMeasures
