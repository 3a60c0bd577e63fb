#include "VeltranePatterns/Source/Import/ImportMessages.hpp"

#include "VeltranePatterns/Source/Import/StreamingLineReader.hpp"

#include <string>

namespace VeltranePatterns {

std::string withNotes(std::string reason, const std::vector<std::string>& notes) {
    for (std::size_t i = 0; i < notes.size(); ++i) {
        reason += i == 0 ? " (" : "; ";
        reason += notes[i];
    }
    if (!notes.empty()) {
        reason += ')';
    }
    return reason;
}

std::optional<std::string> cutLinesNote(std::size_t count, std::size_t firstLine) {
    const std::string longest = std::to_string(StreamingLineReader::maximumLineLength);
    if (count == 0) {
        return std::nullopt;
    }
    if (count == 1) {
        return "Line " + std::to_string(firstLine) + " is longer than " + longest +
               " bytes: the rest of it was not read";
    }
    return std::to_string(count) + " lines are longer than " + longest + " bytes, the first on line " +
           std::to_string(firstLine) + ": the rest of them was not read";
}

std::optional<std::string> noAreaNote(std::size_t count, std::string_view kind) {
    if (count == 0) {
        return std::nullopt;
    }
    if (count == 1) {
        return "1 " + std::string(kind) + " has no area and was left out";
    }
    return std::to_string(count) + " " + std::string(kind) + "s have no area and were left out";
}

} // namespace VeltranePatterns
