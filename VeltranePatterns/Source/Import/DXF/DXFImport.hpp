#pragma once
// Reads a DXF drawing into the items of a pattern. The drawing is read in one pass; every
// entity is mirrored about the x axis and converted to pattern items, filed in
// one solution layer per DXF layer name in order of first use; block references
// are expanded in place; hatches become filled items. Bounds are taken after
// mirroring, from every entity and every filled item.

#include <filesystem>
#include <optional>

#include "VeltranePatterns/Source/Import/DXF/DXFImportState.hpp"
#include "VeltranePatterns/Source/Import/ImportBudget.hpp"

namespace VeltranePatterns {

// The layers and bounds that the drawing gives, or nothing when the file
// cannot be opened. Throws ImportBudgetExhausted when reading it would take
// more than the allowance (by default the one of the file's size), as the
// meter measures it (by default the standard one).
std::optional<DXFImportState> readDXFDrawing(const std::filesystem::path& path);
std::optional<DXFImportState> readDXFDrawing(const std::filesystem::path& path,
                                             const ImportBudget::Allowance& allowance,
                                             ImportMeter& meter = ImportMeter::standard());

} // namespace VeltranePatterns
