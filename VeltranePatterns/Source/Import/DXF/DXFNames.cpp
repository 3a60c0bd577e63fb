#include "VeltranePatterns/Source/Import/DXF/DXFNames.hpp"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "VeltranePatterns/Source/XML/XMLText.hpp"
#include "Zovudidova/UTF8.hpp"

namespace VeltranePatterns {

namespace {

// Walks the name: each character a pattern file can hold as it is goes to
// kept, each fault (bytes that are not UTF-8, or a character a pattern file
// cannot hold, which its writer would turn into U+FFFD) to fault.
template <typename Kept, typename Fault>
void walkName(std::string_view name, const Kept& kept, const Fault& fault) {
    while (!name.empty()) {
        const auto sequence = Zovudidova::decodeUTF8(name);
        const std::string_view bytes = name.substr(0, sequence.length);
        if (sequence.wellFormed && allowedInXML(sequence.codePoint)) {
            kept(bytes);
        } else {
            fault(bytes);
        }
        name.remove_prefix(sequence.length);
    }
}

// The name with each fault as U+FFFD.
std::string mendedName(std::string_view name) {
    std::string text;
    text.reserve(name.size());
    walkName(
        name, [&text](std::string_view bytes) { text.append(bytes); },
        [&text](std::string_view) { text.append("\xEF\xBF\xBD"); });
    return text;
}

// The name as the operator can read it: each byte of a fault as \xHH.
std::string shownName(std::string_view name) {
    static constexpr std::string_view digits = "0123456789ABCDEF";
    std::string text;
    walkName(
        name, [&text](std::string_view bytes) { text.append(bytes); },
        [&text](std::string_view bytes) {
            for (const char byte : bytes) {
                const auto value = static_cast<std::uint8_t>(byte);
                text += "\\x";
                text += digits[value >> 4];
                text += digits[value & 0xF];
            }
        });
    return text;
}

} // namespace

namespace {

// The position moved back to the start of the UTF-8 character it lies in.
std::size_t characterStart(std::string_view name, std::size_t at) {
    for (int back = 0; back < 3 && at > 0 && at < name.size() && (static_cast<std::uint8_t>(name[at]) & 0xC0) == 0x80;
         ++back) {
        --at;
    }
    return at;
}

} // namespace

std::string notedDXFName(std::string_view name, std::size_t focus) {
    constexpr std::size_t longest = 80;
    if (name.size() <= longest) {
        return shownName(name);
    }
    // Where it is shown apart from the beginning, the place of interest
    // gets this much before it, and more after it.
    constexpr std::size_t before = 24, after = 32, lead = 24;
    if (focus == std::string_view::npos || focus + after <= longest) {
        return shownName(name.substr(0, characterStart(name, longest))) + "...";
    }
    const std::size_t from = characterStart(name, std::max(focus, lead + before) - before);
    const std::size_t to = std::min(name.size(), characterStart(name, focus + after));
    return shownName(name.substr(0, characterStart(name, lead))) + "..." + shownName(name.substr(from, to - from)) +
           (to < name.size() ? "..." : "");
}

DXFNames::DXFNames(std::string kind) : kind_(std::move(kind)), capitalisedKind_(kind_) {
    if (!capitalisedKind_.empty() && capitalisedKind_.front() >= 'a' && capitalisedKind_.front() <= 'z') {
        capitalisedKind_.front() = static_cast<char>(capitalisedKind_.front() - 'a' + 'A');
    }
}

std::string DXFNames::nameFor(std::string_view drawingName) {
    const std::string name = mendedName(drawingName);
    std::string given = name;
    if (taken_.contains(given)) {
        // Counting on from the last copy of the same name keeps a drawing of
        // many such names from searching the same numbers again and again.
        std::size_t& copy = lastCopy_.try_emplace(name, 1).first->second;
        do {
            given = name + " (" + std::to_string(++copy) + ")";
        } while (taken_.contains(given));
    }
    taken_.insert(given);
    if (given != drawingName && ++changedNames_ <= mostNotedNames) {
        const bool valid = name == drawingName;
        // A long name is shown where it was changed.
        const std::size_t changedAt = static_cast<std::size_t>(
            std::mismatch(drawingName.begin(), drawingName.end(), given.begin(), given.end()).first -
            drawingName.begin());
        notes_.push_back(capitalisedKind_ + " name \"" + notedDXFName(drawingName, changedAt) + "\" " +
                         (valid ? "is that of another " + kind_ + " as imported" : std::string("was not valid text")) +
                         " and was imported as \"" + notedDXFName(given, changedAt) + "\"");
    }
    return given;
}

std::vector<std::string> DXFNames::notes() const {
    std::vector<std::string> lines = notes_;
    if (const std::size_t rest = changedNames_ - notes_.size(); rest > 0) {
        lines.push_back(rest == 1 ? "1 more " + kind_ + " name was changed alike"
                                  : std::to_string(rest) + " more " + kind_ + " names were changed alike");
    }
    return lines;
}

} // namespace VeltranePatterns
