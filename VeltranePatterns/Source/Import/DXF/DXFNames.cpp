#include "VeltranePatterns/Source/Import/DXF/DXFNames.hpp"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "VeltranePatterns/Source/XML/XMLText.hpp"
#include "Zovudidova/UTF8.hpp"

namespace VeltranePatterns {

namespace {

// Walks the name: each character a pattern file can hold as it is goes to
// kept, each fault (marked bytes, and a character a pattern file cannot
// hold, which its writer would turn into U+FFFD) to fault, with its bytes in
// the file. Marked bytes in a row are parted into faults as UTF-8 would part
// them, so that a stretch cut short is one fault, whatever they spell.
template <typename Kept, typename Fault>
void walkName(std::string_view name, const Kept& kept, const Fault& fault) {
    std::string marked;
    while (!name.empty()) {
        if (name.front() == nameByteMark) {
            marked.clear();
            while (name.size() >= 2 && name.front() == nameByteMark) {
                marked.push_back(name[1]);
                name.remove_prefix(2);
            }
            if (marked.empty()) { // a mark the name ends with: a byte of its own
                marked.push_back(name.front());
                name.remove_prefix(1);
            }
            std::string_view bytes = marked;
            while (!bytes.empty()) {
                const std::size_t length = std::max<std::size_t>(1, Zovudidova::decodeUTF8(bytes).length);
                fault(bytes.substr(0, length));
                bytes.remove_prefix(length);
            }
            continue;
        }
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

// Walks the name's characters and marked bytes with the offset of each in
// the file's bytes, until the step says stop; gives where it stopped.
template <typename Step>
std::size_t walkUnits(std::string_view name, const Step& step) {
    std::size_t at = 0, raw = 0;
    while (at < name.size()) {
        const bool marked = name[at] == nameByteMark && at + 1 < name.size();
        const std::size_t length =
            marked ? 2 : std::max<std::size_t>(1, Zovudidova::decodeUTF8(name.substr(at)).length);
        const std::size_t rawLength = marked ? 1 : length;
        if (step(at, raw, rawLength)) {
            return at;
        }
        at += length;
        raw += rawLength;
    }
    return at;
}

// Where the character (or marked byte) that holds the file's byte of the
// offset begins in the name; its end for an offset beyond it.
std::size_t characterStart(std::string_view name, std::size_t rawOffset) {
    return walkUnits(name, [rawOffset](std::size_t, std::size_t raw, std::size_t rawLength) {
        return raw + rawLength > rawOffset;
    });
}

// The offset in the file's bytes of the position in the name.
std::size_t rawOffsetOf(std::string_view name, std::size_t position) {
    std::size_t offset = 0;
    walkUnits(name, [&](std::size_t at, std::size_t raw, std::size_t rawLength) {
        offset = at >= position ? raw : raw + rawLength;
        return at >= position;
    });
    return offset;
}

} // namespace

std::string notedDXFName(std::string_view name, std::size_t focus) {
    // Lengths count the file's bytes, as the name shows them.
    constexpr std::size_t longest = 80;
    if (rawOffsetOf(name, name.size()) <= longest) {
        return shownName(name);
    }
    // Where it is shown apart from the beginning, the place of interest
    // gets this much before it, and more after it.
    constexpr std::size_t before = 24, after = 32, lead = 24;
    const std::size_t rawFocus = focus == std::string_view::npos ? focus : rawOffsetOf(name, focus);
    if (rawFocus == std::string_view::npos || rawFocus + after <= longest) {
        return shownName(name.substr(0, characterStart(name, longest))) + "...";
    }
    const std::size_t from = characterStart(name, std::max(rawFocus, lead + before) - before);
    const std::size_t to = std::min(name.size(), characterStart(name, rawFocus + after));
    return shownName(name.substr(0, characterStart(name, lead))) + "..." + shownName(name.substr(from, to - from)) +
           (to < name.size() ? "..." : "");
}

void appendMarkedNameByte(std::string& name, char byte) {
    name.push_back(nameByteMark);
    name.push_back(byte);
}

std::string nameOfUTF8Bytes(std::string_view bytes) {
    std::string name;
    name.reserve(bytes.size());
    while (!bytes.empty()) {
        const auto sequence = Zovudidova::decodeUTF8(bytes);
        if (sequence.wellFormed) {
            name.append(bytes.substr(0, sequence.length));
        } else {
            for (const char byte : bytes.substr(0, sequence.length)) {
                appendMarkedNameByte(name, byte);
            }
        }
        bytes.remove_prefix(sequence.length);
    }
    return name;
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
