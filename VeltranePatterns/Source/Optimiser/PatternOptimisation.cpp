// Pattern::optimizedForPrinting: every layer put in print order.

#include "VeltranePatterns/Source/Optimiser/PrintOrderOptimiser.hpp"
#include "VeltranePatterns/Source/Pattern/Pattern.hpp"

namespace VeltranePatterns {

// Returns a new pattern and leaves this one unchanged; only the order of items within each layer
// differs.
std::shared_ptr<Pattern> Pattern::optimizedForPrinting() const {
    std::vector<SolutionLayer> layers;
    layers.reserve(solutionLayers_.size());
    for (const SolutionLayer& layer : solutionLayers_) {
        // Layers keep their order and solution names; within each, rows run serpentine, items
        // whose ends touch are chained, and unorderable items come last.
        layers.emplace_back(optimizePatternItemListForPrinting(layer.patternItems()), layer.solutionName());
    }
    // Every setting and the stored minimum and maximum limits are passed through as they are.
    return std::make_shared<Pattern>(lengthUnit_, xScaleFactor_, yScaleFactor_, featureWidth_, gridSpacing_,
                                     canvasWidth_, canvasHeight_, canvasUpperLeft_, continuous_,
                                     useSprayingInsteadOfDispensing_, stayAtEndOfPatternWhenDone_,
                                     std::move(layers), minimumLimits_, maximumLimits_);
}

} // namespace VeltranePatterns
