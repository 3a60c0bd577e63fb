#include "VeltranePatterns/Source/Import/DXF/DXFImportState.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>
#include <utility>

#include "VeltranePatterns/Source/Import/ImportBudget.hpp"
#include "VeltranePatterns/Source/Import/ImportMessages.hpp"
#include "VeltranePatterns/Source/Items/Polygon.hpp"

namespace VeltranePatterns {

void DXFImportState::file(const std::string& layerName, std::vector<PatternItemPtr>& items) {
    // An item kept costs about 100 ns to make and file, and some 150 bytes
    // (a polygon also its corners), held until the import ends.
    constexpr std::uint64_t workPerItem = 10;
    constexpr std::uint64_t bytesPerItem = 150;
    std::uint64_t bytes = bytesPerItem * items.size();
    for (const PatternItemPtr& item : items) {
        if (const auto polygon = patternItemAs<Polygon>(item)) {
            bytes += polygon->points().size() * sizeof(Coordinate);
        }
    }
    ImportBudget::drawFromCurrent(ImportStage::items, workPerItem * items.size(), bytes);
    ImportBudget::madeItemsOfCurrent(items.size());
    const auto [entry, isNew] = layerIndex_.try_emplace(layerName, layers_.size());
    if (isNew) {
        layers_.push_back(Layer{layerNames_.nameFor(layerName), {}});
    }
    auto& layerItems = layers_[entry->second].items;
    layerItems.insert(layerItems.end(), std::make_move_iterator(items.begin()),
                      std::make_move_iterator(items.end()));
    items.clear();
}

void DXFImportState::widen(const Limits& box) {
    if (!bounds_) {
        bounds_ = box;
        return;
    }
    bounds_->minX = std::min(bounds_->minX, box.minX);
    bounds_->maxX = std::max(bounds_->maxX, box.maxX);
    bounds_->minY = std::min(bounds_->minY, box.minY);
    bounds_->maxY = std::max(bounds_->maxY, box.maxY);
    bounds_->minZ = std::min(bounds_->minZ, box.minZ);
    bounds_->maxZ = std::max(bounds_->maxZ, box.maxZ);
}

std::vector<DXFImportState::Layer> DXFImportState::takeLayers() {
    layerIndex_.clear();
    return std::exchange(layers_, {});
}

bool DXFImportState::isFinite(const Limits& box) {
    return std::isfinite(box.minX) && std::isfinite(box.maxX) && std::isfinite(box.minY) &&
           std::isfinite(box.maxY) && std::isfinite(box.minZ) && std::isfinite(box.maxZ);
}

Limits DXFImportState::bounds() const {
    return bounds_.value_or(Limits{});
}

std::size_t DXFImportState::itemCount() const {
    std::size_t count = 0;
    for (const Layer& layer : layers_) {
        count += layer.items.size();
    }
    return count;
}

void DXFImportState::noteNotImported(std::size_t count, std::string one, std::string many) {
    if (count > 0) {
        otherKindsNotImported_.push_back(LeftOut{count, std::move(one), std::move(many)});
    }
}

void DXFImportState::noteHatchTooLarge(std::size_t number, const std::string& layerName, std::size_t loops) {
    if (hatchesTooLarge_++ == 0) {
        firstHatchTooLarge_ = "hatch " + std::to_string(number) + " on layer \"" + notedDXFName(layerName) +
                              "\", of " + std::to_string(loops) + (loops == 1 ? " loop" : " loops");
    }
}

std::vector<std::string> DXFImportState::summaryLines() const {
    std::vector<std::string> lines;
    const auto add = [&lines](std::size_t count, const std::string& one, const std::string& many) {
        if (count == 1) {
            lines.push_back("1 " + one + " was not imported");
        } else if (count > 1) {
            lines.push_back(std::to_string(count) + " " + many + " were not imported");
        }
    };
    add(ellipsesNotImported_, "ellipse", "ellipses");
    add(splinesNotImported_, "spline", "splines");
    for (const LeftOut& kind : otherKindsNotImported_) {
        add(kind.count, kind.one, kind.many);
    }
    if (hatchAreasNotFilled_ == 1) {
        lines.push_back(
            "1 hatched area was not imported: its outline could not be cut into pieces that fill it "
            "exactly");
    } else if (hatchAreasNotFilled_ > 1) {
        lines.push_back(
            std::to_string(hatchAreasNotFilled_) +
            " hatched areas were not imported: their outlines could not be cut into pieces that fill "
            "them exactly");
    }
    if (hatchesTooLarge_ == 1) {
        lines.push_back(
            firstHatchTooLarge_ +
            ", was not imported: filling it would take more time and memory than an import is allowed");
    } else if (hatchesTooLarge_ > 1) {
        lines.push_back(
            std::to_string(hatchesTooLarge_) +
            " hatches were not imported: filling them would take more time and memory than an import "
            "is allowed (the first: " +
            firstHatchTooLarge_ + ")");
    }
    if (solidsNotFilled_ == 1) {
        lines.push_back("1 solid was not imported: its outline gives no piece that fills it exactly");
    } else if (solidsNotFilled_ > 1) {
        lines.push_back(std::to_string(solidsNotFilled_) +
                        " solids were not imported: their outlines give no pieces that fill them exactly");
    }
    if (const std::optional<std::string> withoutArea = noAreaNote(outlinesWithoutArea_)) {
        lines.push_back(*withoutArea);
    }
    if (entitiesBeyondRange_ == 1) {
        lines.push_back("1 entity reaches beyond the range of numbers and was not imported");
    } else if (entitiesBeyondRange_ > 1) {
        lines.push_back(std::to_string(entitiesBeyondRange_) +
                        " entities reach beyond the range of numbers and were not imported");
    }
    if (std::optional<std::string> unsound = unsoundItems_.summaryLine()) {
        lines.push_back(std::move(*unsound));
    }
    return lines;
}

std::string dxfUnitName(std::int64_t code) {
    static const char* const names[] = {
        "unitless",
        "inches",
        "feet",
        "miles",
        "millimetres",
        "centimetres",
        "metres",
        "kilometres",
        "microinches",
        "mils",
        "yards",
        "angstroms",
        "nanometres",
        "micrometres",
        "decimetres",
        "decametres",
        "hectometres",
        "gigametres",
        "astronomical units",
        "light years",
        "parsecs",
        "US survey feet",
        "US survey inches",
        "US survey yards",
        "US survey miles",
    };
    if (code >= 0 && static_cast<std::size_t>(code) < std::size(names)) {
        return names[code];
    }
    return "of code " + std::to_string(code);
}

} // namespace VeltranePatterns
