/*
 * Turns a DXF file into a pattern. readDXFDrawing reads the drawing under an allowance and a
 * meter, and the state it gives back is checked for text form and for at least one item. Its
 * layers then become solution layers in the order takeLayers yields them, and its bounds become
 * the pattern's corners. The two shorter entry points only fill in defaults and pass on to the
 * full import.
 */
#include "VeltranePatterns/Source/Import/DXF/DXFPatternImport.hpp"

#include <optional>
#include <utility>
#include <vector>

#include "VeltranePatterns/Source/Import/DXF/DXFImport.hpp"
#include "VeltranePatterns/Source/Import/ImportMessages.hpp"
#include "VeltranePatterns/Source/Import/PatternImportError.hpp"

namespace VeltranePatterns {

// Keeps only the pattern of the full import and drops its notes.
std::shared_ptr<Pattern> patternFromDXFFile(const std::filesystem::path& path) { return importDXFFile(path).pattern; }

ImportedPattern importDXFFile(const std::filesystem::path& path) {
    // The default allowance is worked out from the file at the path, and the meter falls back to
    // the declaration's default.
    return importDXFFile(path, ImportBudget::allowanceForFileAt(path));
}

ImportedPattern importDXFFile(const std::filesystem::path& path, const ImportBudget::Allowance& allowance,
                              ImportMeter& meter) {
    auto state = readDXFDrawing(path, allowance, meter);
    if (!state) {
        // With no state the file could not be opened, so an empty result is returned rather than
        // an exception thrown.
        return {};
    }
    // Neither must look like an empty drawing.
    if (!state->isTextDXF) {
        throw PatternImportError("not a text DXF file");
    }
    if (state->itemCount() == 0) {
        // Numbers the reader cannot take explain an empty result better than
        // the result does; else what was left out tells what the file held.
        if (state->unreadableNumbers) {
            throw PatternImportError(*state->unreadableNumbers);
        }
        throw PatternImportError(withNotes("no entity that can be printed", state->notes));
    }
    // The bounds are read from the state before takeLayers moves its layers out.
    const Limits bounds = state->bounds();
    std::vector<SolutionLayer> layers;
    for (auto& layer : state->takeLayers()) {
        layers.emplace_back(std::move(layer.items), std::move(layer.name));
    }
    // Millimetres is the unit, the other settings are fixed, and the minimum and maximum corners
    // of the bounds follow the layers as two triples.
    auto pattern = std::make_shared<Pattern>(Zovudidova::DistanceUnit::millimeters, 1.0, 1.0, 50.0, std::nullopt,
                                     std::nullopt, std::nullopt, std::nullopt, true, false, false, std::move(layers),
                                     Pattern::Triple{bounds.minX, bounds.minY, bounds.minZ},
                                     Pattern::Triple{bounds.maxX, bounds.maxY, bounds.maxZ});
    return {std::move(pattern), std::move(state->notes)};
}

} // namespace VeltranePatterns
