#pragma once
// The text of drawings written before DXF took UTF-8 (version 2007, AC1021)
// is in the code page the header names ($DWGCODEPAGE): Windows code page 1252
// ("ANSI_1252", the usual one) by a table of its own, the other Windows and
// DOS code pages ("ANSI_1251", "ANSI_932", "DOS850", ...) through the C
// library's converters.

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

    // The bytes as the code page's text, in UTF-8. A byte the code page does
    // not define is kept as it is, so that names that differ in the file stay
    // different (such a name is not valid text, and is mended and told where
    // it becomes a layer or block name).
    std::string decode(std::string_view bytes) const;

  private:
    struct Converter;
    explicit DXFCodePage(std::shared_ptr<Converter> converter);

    // Nothing for Windows-1252, which the table decodes.
    std::shared_ptr<Converter> converter_;
};

// The bytes as Windows-1252 text, in UTF-8. The five bytes the code page
// leaves undefined become the control characters of their value, as Windows
// maps them, so that distinct bytes stay distinct characters.
std::string windows1252ToUTF8(std::string_view bytes);

// Whether the drawing's version ($ACADVER, "AC1021" and the like) is one whose
// text is UTF-8 whatever code page the header names.
bool versionWritesUTF8(std::string_view version);

} // namespace VeltranePatterns
