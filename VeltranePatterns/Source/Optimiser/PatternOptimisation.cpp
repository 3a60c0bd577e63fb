// Pattern::optimizedForPrinting: every layer put in print order.
//
// Each layer is ordered by itself, so a pattern of several large layers
// orders them side by side on a few threads; the result is the same whichever
// thread orders which layer.

#include <algorithm>
#include <atomic>
#include <future>
#include <system_error>
#include <thread>

#include "VeltranePatterns/Source/Optimiser/PrintOrderOptimiser.hpp"
#include "VeltranePatterns/Source/Pattern/Pattern.hpp"

namespace VeltranePatterns {

namespace {

// Below this many items in all, starting a thread costs more than it saves.
constexpr std::size_t fewestItemsForThreads = 8192;

std::vector<std::vector<PatternItemPtr>> orderedLayers(const std::vector<SolutionLayer>& layers) {
    std::vector<std::vector<PatternItemPtr>> ordered(layers.size());
    std::size_t items = 0;
    for (const SolutionLayer& layer : layers) {
        items += layer.patternItems().size();
    }
    const std::size_t processors = std::max(1U, std::thread::hardware_concurrency());
    std::size_t helpers = 0;
    if (items >= fewestItemsForThreads && layers.size() > 1) {
        helpers = std::min(processors, layers.size()) - 1;
    }
    // Every thread, this one too, takes the next layer nobody has taken yet.
    std::atomic<std::size_t> next{0};
    const auto orderLayers = [&] {
        for (std::size_t l = next++; l < layers.size(); l = next++) {
            ordered[l] = optimizePatternItemOrderForPrinting(layers[l].patternItems());
        }
    };
    std::vector<std::future<void>> helping;
    helping.reserve(helpers);
    for (std::size_t h = 0; h < helpers; ++h) {
        try {
            helping.push_back(std::async(std::launch::async, orderLayers));
        } catch (const std::system_error&) {
            break; // no thread to be had: fewer threads order the layers
        }
    }
    // The helpers are waited for even when this thread's layer fails, since
    // they write into the result; the first failure is passed on after.
    std::exception_ptr failure;
    try {
        orderLayers();
    } catch (...) {
        failure = std::current_exception();
        next = layers.size();
    }
    for (std::future<void>& helper : helping) {
        try {
            helper.get();
        } catch (...) {
            if (!failure) {
                failure = std::current_exception();
            }
        }
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
    return ordered;
}

} // namespace

std::shared_ptr<Pattern> Pattern::optimizedForPrinting() const {
    std::vector<std::vector<PatternItemPtr>> ordered = orderedLayers(solutionLayers_);
    std::vector<SolutionLayer> layers;
    layers.reserve(solutionLayers_.size());
    for (std::size_t l = 0; l < solutionLayers_.size(); ++l) {
        layers.emplace_back(std::move(ordered[l]), solutionLayers_[l].solutionName());
    }
    return std::make_shared<Pattern>(lengthUnit_, xScaleFactor_, yScaleFactor_, featureWidth_, gridSpacing_,
                                     canvasWidth_, canvasHeight_, canvasUpperLeft_, continuous_,
                                     useSprayingInsteadOfDispensing_, stayAtEndOfPatternWhenDone_,
                                     std::move(layers), minimumLimits_, maximumLimits_);
}

} // namespace VeltranePatterns
