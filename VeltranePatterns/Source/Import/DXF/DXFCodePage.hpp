#pragma once
// The text of drawings written before DXF took UTF-8 is in the code page the
// header names ($DWGCODEPAGE); the usual one, Windows code page 1252
// ("ANSI_1252"), is decoded here.

#include <string>
#include <string_view>

namespace VeltranePatterns {

// Whether the header's code page name is that of Windows code page 1252, in
// any letter case.
bool namesWindows1252(std::string_view codePage);

// The bytes as Windows-1252 text, in UTF-8. The five bytes the code page
// leaves undefined become the control characters of their value, as Windows
// maps them, so that distinct bytes stay distinct characters.
std::string windows1252ToUTF8(std::string_view bytes);

} // namespace VeltranePatterns
