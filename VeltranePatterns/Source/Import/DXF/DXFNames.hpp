#pragma once
// The names a DXF import gives the drawing's layers and blocks: each a name a
// pattern file keeps as it is, and each distinct name of the drawing a
// distinct name, so that a saved pattern reopens with the layers it was saved
// with and no block takes the place of another. A name is every byte of its
// line, spaces at either end included.

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace VeltranePatterns {

class DXFNames {
  public:
    // Names of the kind, "layer" or "block", as the notes call them.
    explicit DXFNames(std::string kind);

    // The name of the layer or block the drawing names so; each call is for a
    // name not given before. A name that is not valid text (bytes that are
    // not UTF-8, characters a pattern file cannot hold) has those replaced by
    // U+FFFD; a name another one already has is followed by " (2)", " (3)", ...
    std::string nameFor(std::string_view drawingName);

    // One line for each name that was changed, in the order met, up to
    // mostNotedNames; one more line counts the rest. A long name is shown
    // by its beginning.
    std::vector<std::string> notes() const;
    static constexpr std::size_t mostNotedNames = 10;

  private:
    std::string kind_;
    std::string capitalisedKind_;
    std::unordered_set<std::string> taken_;
    // The last number put after each name that was taken.
    std::unordered_map<std::string, std::size_t> lastCopy_;
    std::vector<std::string> notes_;
    std::size_t changedNames_ = 0;
};

// A name as the reader hands it on: the characters it reads as such, in
// UTF-8, and each byte of the file that reads as no character of its own
// (bytes that are not UTF-8, a byte the code page leaves undefined, a
// character the code page writes with other bytes) as nameByteMark followed
// by that byte. No text holds the mark, so names that differ in the file
// stay different names, and none can read as the text of another; the names
// given (nameFor) and the notes (notedDXFName) show each such byte as \xHH.
inline constexpr char nameByteMark = '\xFF';
void appendMarkedNameByte(std::string& name, char byte);
// The bytes of a drawing whose text is UTF-8 as a name: its well-formed
// characters as they are, every other byte marked.
std::string nameOfUTF8Bytes(std::string_view bytes);

// The drawing's name as a note shows it: each byte of a fault as \xHH, and a
// long name by its beginning (not parting a character) followed by "...";
// where a place of interest (the first byte in which it differs from a name
// it is told beside) lies beyond that, by its first bytes, "...", and the
// stretch round that place.
std::string notedDXFName(std::string_view name, std::size_t focus = std::string_view::npos);

} // namespace VeltranePatterns
