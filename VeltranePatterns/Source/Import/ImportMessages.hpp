#pragma once
// The texts of the notes an import returns about what it could not use.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace VeltranePatterns {

// The reason, followed by the notes in parentheses, separated by "; ", when there are any.
std::string withNotes(std::string reason, const std::vector<std::string>& notes);

// What an import says of lines longer than the line reader keeps, or nothing
// when there were none.
std::optional<std::string> cutLinesNote(std::size_t count, std::size_t firstLine);

// What a reading or an import says of the filled outlines (or other items,
// named by their kind) it left out for enclosing no area ("1 polygon has no
// area and was left out", "2 fills have no area and were left out"), or
// nothing when there were none.
std::optional<std::string> noAreaNote(std::size_t count, std::string_view kind = "polygon");

// The most note lines an import returns.
inline constexpr std::size_t mostImportNoteLines = 50;

// The notes as the operator is given them: lines that say the same thing
// told once, with how often ("... (3 times)"), in the order first met, and
// no more than the most lines: past them, one last line counts the rest.
std::vector<std::string> boundedNotes(const std::vector<std::string>& notes,
                                      std::size_t mostLines = mostImportNoteLines);

} // namespace VeltranePatterns
