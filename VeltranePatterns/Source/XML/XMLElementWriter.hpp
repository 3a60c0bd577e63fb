#pragma once
// Writes an indented XML document, version "1.0", encoding "utf-8", element by
// element, without building the document as a tree first: into memory, or
// streamed to an open file descriptor in chunks. Every element is written
// straight into the output buffer's tail.
//
// The layout is the one the pattern files have always had: two spaces per
// level, each element on a line of its own, a leaf's text between its tags on
// that line, an element that got neither text nor children closed as "<name/>".

#include <cassert>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "VeltranePatterns/Source/XML/XMLOutputBuffer.hpp"
#include "Zovudidova/FormattedDouble.hpp"

namespace VeltranePatterns {

class XMLElementWriter {
  public:
    // Streamed output goes to the descriptor in one write of all that is
    // buffered once at least this much is.
    static constexpr std::size_t streamChunkSize = 64 * 1024;
    // The buffer's room when streaming: a chunk and the elements that end
    // past it, so that it need not grow for elements of a usual size.
    static constexpr std::size_t streamBufferRoom = streamChunkSize + 4096;

    // Into memory; finish() gives the bytes.
    XMLElementWriter();
    // Streamed to the descriptor, which stays open and owned by the caller;
    // finish() gives nothing and writeError() tells whether every write succeeded.
    explicit XMLElementWriter(int fileDescriptor);
    XMLElementWriter(const XMLElementWriter&) = delete;
    XMLElementWriter& operator=(const XMLElementWriter&) = delete;

    // Whether the document is written into memory rather than streamed.
    bool inMemory() const { return fileDescriptor_ < 0; }
    // The bytes written so far into memory.
    std::size_t bytesWritten() const { return out_.size(); }
    // Makes room for a document of this many bytes in memory, so that the
    // buffer need not move and copy as it grows; what is not written is never
    // touched. Nothing when streaming.
    void reserve(std::size_t documentBytes) {
        if (inMemory()) {
            out_.reserve(documentBytes);
        }
    }

    // Element names are the format's own, plain ASCII, and must outlive the
    // writer. Inline (see below), as a pattern has an element per item.
    void startElement(std::string_view name);
    void endElement();

    // A child element holding the text (as xmlSafeText makes it, escaped); a
    // flag is an element with empty text.
    void addProperty(std::string_view name, std::string_view value);
    // The text as addProperty writes it between the tags, for a text written
    // many times over (a layer's name, once per item): made safe and escaped
    // once, then copied by addEscapedProperty.
    static std::string escapedText(std::string_view value);
    // A child element holding text as escapedText gives it.
    void addEscapedProperty(std::string_view name, std::string_view escaped);
    // The number in the shared number text ("1500.0", "1e-06").
    void addProperty(std::string_view name, double value);

    // Leaf lines (elements holding only text, each on a line of its own), one
    // after another at one depth, written through a cursor of their own with
    // room made for all of them at once. The text is written through char
    // pointers, which may alias anything, so a line written through the
    // writer makes the compiler read the writer's state afresh after each
    // byte it stores; a cursor that lives in the caller's frame stays in a
    // register. Had only inside addLeaves and addElementOfLeaves, whose
    // callers write nearly all of a pattern through it.
    class LeafLines {
      public:
        // Element names take at most this many bytes.
        static constexpr std::size_t longestName = 32;

        // As the writer's own (above).
        void addProperty(std::string_view name, double value);
        void addEscapedProperty(std::string_view name, std::string_view escaped);
        // An element with empty text.
        void addFlag(std::string_view name) { addEscapedProperty(name, {}); }

      private:
        friend class XMLElementWriter;
        LeafLines(char* to, const char* limit, std::size_t depth) : to_(to), limit_(limit), depth_(depth) {}
        // The most a line takes at the depth, but text longer than a number.
        static std::size_t lineRoom(std::size_t depth) {
            return indentRoom(depth) + 2 * longestName + Zovudidova::formattedDoubleCapacity + 6;
        }
        char* startLeaf(std::string_view name);
        void endLeaf(char* textEnd, std::string_view name);

        char* to_;
        // The end of the room made for the lines, which they are checked
        // against in debug builds.
        [[maybe_unused]] const char* limit_;
        std::size_t depth_;
    };

    // Children of the innermost open element that are all leaves: at most
    // `lines` of them, whose texts take at most `textBytes` in all besides
    // numbers; write(LeafLines&) writes them.
    template <typename Write> void addLeaves(std::size_t lines, std::size_t textBytes, Write&& write);
    // A child element of the innermost open element, holding only leaves, as
    // addLeaves writes them; write must write at least one (an element without
    // children is written as "<name/>" by startElement and endElement).
    template <typename Write>
    void addElementOfLeaves(std::string_view name, std::size_t lines, std::size_t textBytes, Write&& write);

    // Closes every open element and writes out what is buffered; gives the
    // document's bytes when writing into memory, else the empty text.
    std::string finish();

    // The errno of the first write to the descriptor that failed, or 0.
    int writeError() const { return writeError_; }

  private:
    // Indents are copied from this run of spaces.
    static constexpr std::string_view spaces = "                                ";
    // The room an indent of the depth takes: two spaces per level, and space
    // for a whole run after them.
    static std::size_t indentRoom(std::size_t depth) { return 2 * depth + spaces.size(); }
    static char* putIndent(char* to, std::size_t depth);

    // The tail with room for the given number of bytes after the end of the
    // parent's start tag, which a new child element closes if still open.
    char* tailForChild(std::size_t size);
    // "<name" at the depth's indent; "</name>" and the line's end.
    static char* putTagStart(char* to, std::size_t depth, std::string_view name);
    static char* putEndTag(char* to, std::string_view name);
    // The room a run of leaf lines at the depth takes at most.
    static std::size_t leavesRoom(std::size_t depth, std::size_t lines, std::size_t textBytes) {
        return lines * LeafLines::lineRoom(depth) + textBytes;
    }
    // Takes the bytes written up to the end given, which ends a child line.
    void endChildAt(char* end);
    void flushIfFull();
    void flush();

    XMLOutputBuffer out_;
    std::vector<std::string_view> open_;
    // The innermost element's start tag still lacks its ">".
    bool startTagOpen_ = false;
    // The next end tag takes no indent: it follows a child closed as an empty
    // element, the layout the files have always had there.
    bool endTagOnSameLine_ = false;
    int fileDescriptor_ = -1;
    int writeError_ = 0;
};

// A line is written here, inline where it is asked for, so that it takes no
// call per piece: with the element's name known at that place, its copies are
// a few fixed moves.

[[gnu::always_inline]] inline char* XMLElementWriter::putIndent(char* to, std::size_t depth) {
    std::size_t count = 2 * depth;
    for (; count > spaces.size(); count -= spaces.size()) {
        to = putText(to, spaces);
    }
    // The whole run, as one move; the indent is its first count spaces.
    std::memcpy(to, spaces.data(), spaces.size());
    return to + count;
}

[[gnu::always_inline]] inline char* XMLElementWriter::tailForChild(std::size_t size) {
    char* to = out_.room(size + 2);
    if (startTagOpen_) {
        *to++ = '>';
        *to++ = '\n';
        startTagOpen_ = false;
    }
    return to;
}

[[gnu::always_inline]] inline char* XMLElementWriter::putTagStart(char* to, std::size_t depth,
                                                                  std::string_view name) {
    to = putIndent(to, depth);
    *to++ = '<';
    return putText(to, name);
}

[[gnu::always_inline]] inline char* XMLElementWriter::putEndTag(char* to, std::string_view name) {
    *to++ = '<';
    *to++ = '/';
    to = putText(to, name);
    *to++ = '>';
    *to++ = '\n';
    return to;
}

inline void XMLElementWriter::flushIfFull() {
    if (fileDescriptor_ >= 0 && out_.size() >= streamChunkSize) {
        flush();
    }
}

[[gnu::always_inline]] inline void XMLElementWriter::startElement(std::string_view name) {
    char* to = tailForChild(indentRoom(open_.size()) + 1 + name.size());
    out_.advanceTo(putTagStart(to, open_.size(), name));
    open_.push_back(name);
    startTagOpen_ = true;
    flushIfFull();
}

[[gnu::always_inline]] inline void XMLElementWriter::endElement() {
    if (open_.empty()) {
        return;
    }
    const std::string_view name = open_.back();
    open_.pop_back();
    char* to = out_.room(indentRoom(open_.size()) + name.size() + 4);
    if (startTagOpen_) {
        to = putText(to, "/>\n");
        startTagOpen_ = false;
        endTagOnSameLine_ = true;
    } else {
        if (endTagOnSameLine_) {
            endTagOnSameLine_ = false;
        } else {
            to = putIndent(to, open_.size());
        }
        to = putEndTag(to, name);
    }
    out_.advanceTo(to);
    flushIfFull();
}

[[gnu::always_inline]] inline char* XMLElementWriter::LeafLines::startLeaf(std::string_view name) {
    assert(name.size() <= longestName);
    char* to = putTagStart(to_, depth_, name);
    *to++ = '>';
    return to;
}

[[gnu::always_inline]] inline void XMLElementWriter::LeafLines::endLeaf(char* textEnd,
                                                                        std::string_view name) {
    to_ = putEndTag(textEnd, name);
    assert(to_ <= limit_);
}

[[gnu::always_inline]] inline void XMLElementWriter::LeafLines::addProperty(std::string_view name,
                                                                            double value) {
    // Number text is digits, signs, points and letters: nothing to escape.
    endLeaf(Zovudidova::formatDouble(value, startLeaf(name)), name);
}

[[gnu::always_inline]] inline void XMLElementWriter::LeafLines::addEscapedProperty(std::string_view name,
                                                                                   std::string_view escaped) {
    endLeaf(putText(startLeaf(name), escaped), name);
}

inline void XMLElementWriter::endChildAt(char* end) {
    out_.advanceTo(end);
    endTagOnSameLine_ = false;
    flushIfFull();
}

template <typename Write>
[[gnu::always_inline]] inline void XMLElementWriter::addLeaves(std::size_t lines, std::size_t textBytes,
                                                               Write&& write) {
    const std::size_t depth = open_.size();
    const std::size_t room = leavesRoom(depth, lines, textBytes);
    char* const to = tailForChild(room);
    LeafLines leaves(to, to + room, depth);
    write(leaves);
    endChildAt(leaves.to_);
}

template <typename Write>
[[gnu::always_inline]] inline void
XMLElementWriter::addElementOfLeaves(std::string_view name, std::size_t lines, std::size_t textBytes,
                                     Write&& write) {
    // "<name>\n" and "</name>\n" at the element's indent, the leaves between.
    const std::size_t depth = open_.size();
    const std::size_t room =
        2 * (indentRoom(depth) + name.size()) + 5 + leavesRoom(depth + 1, lines, textBytes);
    char* to = tailForChild(room);
    const char* const limit = to + room;
    to = putTagStart(to, depth, name);
    *to++ = '>';
    *to++ = '\n';
    LeafLines leaves(to, limit, depth + 1);
    write(leaves);
    assert(leaves.to_ != to);
    to = putEndTag(putIndent(leaves.to_, depth), name);
    assert(to <= limit);
    endChildAt(to);
}

inline void XMLElementWriter::addEscapedProperty(std::string_view name, std::string_view escaped) {
    addLeaves(1, escaped.size(), [&](LeafLines& leaves) { leaves.addEscapedProperty(name, escaped); });
}

inline void XMLElementWriter::addProperty(std::string_view name, double value) {
    addLeaves(1, 0, [&](LeafLines& leaves) { leaves.addProperty(name, value); });
}

} // namespace VeltranePatterns
