#pragma once
// The text of drawings written before DXF took UTF-8 (version 2007, AC1021)
// is in the code page the header names ($DWGCODEPAGE): the Windows and DOS code
// pages of that number ("ANSI_1252", the usual one, "ANSI_932", "DOS850", ...),
// and the double-byte pages named after their character sets ("BIG5",
// "GB2312", "KSC5601", "JOHAB") as the Windows code pages of those sets (950,
// 936, 949 and 1361), each read by that page's own table.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace VeltranePatterns {

class DXFCodePage {
  public:
    // The code page of the header's name, in any letter case, or nothing for
    // a name not known here.
    static std::optional<DXFCodePage> named(std::string_view name);

    // The bytes as the code page's text, in UTF-8, character by character. A
    // byte the code page does not define is kept as it is (and mended where
    // the text is used).
    std::string decode(std::string_view bytes) const;

    // The bytes as a layer or block name (see nameByteMark): each character
    // the code page reads and would write with the same bytes in UTF-8; each
    // byte it does not define, and each byte of a character it would write
    // with other bytes (a second way of writing one, as some double-byte
    // pages have), marked. So names that differ in the file stay different
    // names, and none reads as another's text.
    std::string decodeName(std::string_view bytes) const;

    // Whether every byte below 128 is the ASCII character of its value, so
    // that ASCII is its own text (not in DOS864, whose 0x25 is the Arabic percent sign).
    bool keepsASCII() const;

  private:
    struct Converter;
    explicit DXFCodePage(std::shared_ptr<const Converter> converter);

    // Calls the function with each character of the bytes, or each byte
    // that is none, in order: its bytes, its UTF-8 text (empty for a byte
    // that is none) and whether the code page writes that text with those
    // bytes.
    template <typename Each> void forEachCharacter(std::string_view bytes, const Each& each) const;

    std::shared_ptr<const Converter> converter_;
};

// Whether the drawing's version ($ACADVER, "AC1021" and the like) is one whose
// text is UTF-8 whatever code page the header names.
bool versionWritesUTF8(std::string_view version);

} // namespace VeltranePatterns
