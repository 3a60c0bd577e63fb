/*
 * Builds the notes an import gives the operator. It joins notes onto a reason, words the counts of
 * over-long lines and of items without area in singular and plural, and folds repeated notes into
 * counted lines under a line limit.
 */
#include "VeltranePatterns/Source/Import/ImportMessages.hpp"

#include "VeltranePatterns/Source/Import/StreamingLineReader.hpp"

#include <string>
#include <unordered_map>

namespace VeltranePatterns {

// Example: reason "x" with notes {"a", "b"} gives "x (a; b)". With no notes the reason comes back
// unchanged.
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

// The plural adds "s" to the kind, so "fill" becomes "fills".
std::optional<std::string> noAreaNote(std::size_t count, std::string_view kind) {
    if (count == 0) {
        return std::nullopt;
    }
    if (count == 1) {
        return "1 " + std::string(kind) + " has no area and was left out";
    }
    return std::to_string(count) + " " + std::string(kind) + "s have no area and were left out";
}

std::vector<std::string> boundedNotes(const std::vector<std::string>& notes, std::size_t mostLines) {
    // The map's keys are string_views into notes, valid while notes lives. distinct keeps the
    // kinds in first-met order, each with a pointer to its first copy and its count.
    std::vector<std::pair<const std::string*, std::size_t>> distinct;
    std::unordered_map<std::string_view, std::size_t> index;
    for (const std::string& note : notes) {
        const auto [entry, isNew] = index.try_emplace(note, distinct.size());
        if (isNew) {
            distinct.emplace_back(&note, 0);
        }
        ++distinct[entry->second].second;
    }
    std::vector<std::string> lines;
    // When there are more distinct notes than mostLines, one line fewer is kept so that the
    // closing count line makes exactly mostLines. With 60 distinct notes and 50 lines, 49 are
    // kept.
    const std::size_t kept = distinct.size() <= mostLines ? distinct.size() : mostLines - 1;
    for (std::size_t i = 0; i < kept; ++i) {
        const auto& [note, count] = distinct[i];
        lines.push_back(count == 1 ? *note : *note + " (" + std::to_string(count) + " times)");
    }
    if (kept < distinct.size()) {
        std::size_t rest = 0;
        for (std::size_t i = kept; i < distinct.size(); ++i) {
            // The closing line counts occurrences, not distinct notes, so a note seen 3 times adds
            // 3.
            rest += distinct[i].second;
        }
        lines.push_back(std::to_string(rest) + " more notes were left out");
    }
    return lines;
}

} // namespace VeltranePatterns
