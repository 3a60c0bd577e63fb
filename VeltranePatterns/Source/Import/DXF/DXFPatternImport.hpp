#pragma once
// Opens a DXF drawing as a pattern, as documents of the type "DXF" do: one
// solution layer per layer name of the drawing in order of first use, the
// bounds of the mirrored drawing as limits, and fixed settings. The drawing's
// numbers are taken as millimetres as they stand; a header that gives another
// unit is told in one note. The import writes nothing itself: what the
// operator must know comes back in the notes.

#include <filesystem>
#include <memory>

#include "VeltranePatterns/Source/Import/ImportBudget.hpp"
#include "VeltranePatterns/Source/Import/ImportedPattern.hpp"
#include "VeltranePatterns/Source/Pattern/Pattern.hpp"

namespace VeltranePatterns {

// The pattern of the drawing, or nothing when the file cannot be opened.
// Throws PatternImportError when the file is no DXF in text form ("not a text
// DXF file": a binary DXF, another format, UTF-16 text) or when nothing in it
// can be printed ("no entity that can be printed", or the values that are no
// numbers when there are any).
std::shared_ptr<Pattern> patternFromDXFFile(const std::filesystem::path& path);
// The same, with what was left out or could not be read, for the operator.
// Both throw ImportBudgetExhausted when reading the file would take more than
// the allowance (by default the one of the file's size), as the meter
// measures it (by default the standard one).
ImportedPattern importDXFFile(const std::filesystem::path& path);
ImportedPattern importDXFFile(const std::filesystem::path& path, const ImportBudget::Allowance& allowance,
                              ImportMeter& meter = ImportMeter::standard());

} // namespace VeltranePatterns
