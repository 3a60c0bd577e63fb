// PatternDocument: putting the pattern in print order. A pattern of many
// items (a copper layer of a hundred thousand pads) takes a large share of a
// second to order; its preview is shown in the order as read at once, and the
// order is worked out on a worker beside it. The worker runs at the
// program's own priority: on a machine whose processors other programs keep
// busy, one of lower priority waited behind all of them, and Print came
// many times later than the work of ordering needs. Print waits until the
// order is there (or the order as read is chosen).

#include <cstddef>
#include <utility>

#include "Dotfield/Platform/MainQueue.hpp"
#include "Dotfield/Platform/SerialQueue.hpp"
#include "Dotfield/Printing/Document/PatternDocument.hpp"

namespace Dotfield {

namespace {

// From this many items on, the order is worked out on the worker.
constexpr std::size_t orderedOnAWorkerFrom = 50'000;

std::size_t itemCount(const VeltranePatterns::Pattern& pattern) {
    std::size_t count = 0;
    for (const auto& layer : pattern.solutionLayers()) {
        count += layer.patternItems().size();
    }
    return count;
}

} // namespace

PatternDocument::~PatternDocument() = default;

void PatternDocument::putInPrintOrder(const std::shared_ptr<const Pattern>& pattern) {
    if (itemCount(*pattern) < orderedOnAWorkerFrom) {
        std::shared_ptr<const Pattern> optimized = pattern->optimizedForPrinting();
        {
            const std::lock_guard lock(mutex_);
            optimizedPattern_ = optimized;
        }
        showInPreview(optimized);
        return;
    }
    showInPreview(pattern);
    if (!orderingQueue_) {
        orderingQueue_ = std::make_unique<SerialQueue>("Print order", QueueRank::printOrder);
    }
    std::weak_ptr<PatternDocument> weak = weak_from_this();
    orderingQueue_->async([weak, pattern] {
        std::shared_ptr<const Pattern> optimized = pattern->optimizedForPrinting();
        MainQueue::main().async([weak, optimized = std::move(optimized)]() mutable {
            if (const std::shared_ptr<PatternDocument> self = weak.lock()) {
                self->takePrintOrder(std::move(optimized));
            }
        });
    });
}

void PatternDocument::takePrintOrder(std::shared_ptr<const Pattern> optimized) {
    {
        const std::lock_guard lock(mutex_);
        optimizedPattern_ = optimized;
    }
    // A print in the order as read may have begun meanwhile: its preview stays.
    if (!currentlyPrinting()) {
        showInPreview(optimized);
    }
    notify("printControls");
}

void PatternDocument::showInPreview(const std::shared_ptr<const Pattern>& pattern) {
    previewedPattern_ = pattern;
    if (preview_) {
        preview_->setPattern(pattern);
        preview_->rebuildPatternItemLayers();
    }
}

bool PatternDocument::printOrderReady() const {
    return !optimizePatternLayout() || optimizedPattern() != nullptr;
}

} // namespace Dotfield
