/*
 * Declares the code page tables as external constants and maps each name a drawing's header may
 * give to one of them. Several names share a table: "ANSI_950" and "BIG5" both reach CP950,
 * "ANSI_1361" and "JOHAB" reach JOHAB. The array's entries are in ascending byte order of their
 * names, so "ANSI_874" comes after "ANSI_1361". DXFCodePage::named binary-searches the array by
 * that order, so a new name must be placed where that search would look for it.
 */
#pragma once
// Written by scripts/generate-code-page-tables.py; not edited by hand.
// The code pages a drawing's header may name, and their tables.

#include "VeltranePatterns/Source/Import/DXF/CodePages/CodePageTable.hpp"

#include <array>
#include <string_view>

namespace VeltranePatterns::CodePages {

extern const CodePageTable CP1250;
extern const CodePageTable CP1251;
extern const CodePageTable CP1252;
extern const CodePageTable CP1253;
extern const CodePageTable CP1254;
extern const CodePageTable CP1255;
extern const CodePageTable CP1256;
extern const CodePageTable CP1257;
extern const CodePageTable CP1258;
extern const CodePageTable CP437;
extern const CodePageTable CP850;
extern const CodePageTable CP852;
extern const CodePageTable CP855;
extern const CodePageTable CP857;
extern const CodePageTable CP860;
extern const CodePageTable CP861;
extern const CodePageTable CP863;
extern const CodePageTable CP864;
extern const CodePageTable CP865;
extern const CodePageTable CP866;
extern const CodePageTable CP869;
extern const CodePageTable CP874;
extern const CodePageTable CP932;
extern const CodePageTable CP936;
extern const CodePageTable CP949;
extern const CodePageTable CP950;
extern const CodePageTable JOHAB;

// Pairs an upper-case header name with a pointer to one of the tables above; the entry does not
// own the table.
struct NamedCodePage {
    std::string_view name;
    const CodePageTable* table;
};

// By the header's name, in upper case, in order.
inline constexpr std::array<NamedCodePage, 32> namedCodePages{{
    {"ANSI_1250", &CP1250},
    {"ANSI_1251", &CP1251},
    {"ANSI_1252", &CP1252},
    {"ANSI_1253", &CP1253},
    {"ANSI_1254", &CP1254},
    {"ANSI_1255", &CP1255},
    {"ANSI_1256", &CP1256},
    {"ANSI_1257", &CP1257},
    {"ANSI_1258", &CP1258},
    {"ANSI_1361", &JOHAB},
    {"ANSI_874", &CP874},
    {"ANSI_932", &CP932},
    {"ANSI_936", &CP936},
    {"ANSI_949", &CP949},
    {"ANSI_950", &CP950},
    {"BIG5", &CP950},
    {"DOS437", &CP437},
    {"DOS850", &CP850},
    {"DOS852", &CP852},
    {"DOS855", &CP855},
    {"DOS857", &CP857},
    {"DOS860", &CP860},
    {"DOS861", &CP861},
    {"DOS863", &CP863},
    {"DOS864", &CP864},
    {"DOS865", &CP865},
    {"DOS866", &CP866},
    {"DOS869", &CP869},
    {"DOS932", &CP932},
    {"GB2312", &CP936},
    {"JOHAB", &JOHAB},
    {"KSC5601", &CP949},
}};

} // namespace VeltranePatterns::CodePages
