#!/usr/bin/env python3
"""Writes the code page tables the DXF reader decodes older drawings' text with,
and the digests its tests check them against, from Python's codecs.

Usage: scripts/generate-code-page-tables.py   (from anywhere; rewrites the files)

Each code page a drawing's header may name ($DWGCODEPAGE) is read by the
Windows or DOS code page of that number; the double-byte pages named after
their character sets (BIG5, GB2312, KSC5601, JOHAB) by the Windows pages that
extend them. For each page the reader gets what every byte, and every lead
byte with the byte after it, is: a character, a lead byte, or nothing; and
the sequences that read as a character the page writes with other bytes.

The tests get, for each page and each first byte, a digest of the names the
one-byte sequence and every two-byte sequence beginning with it read as
(each character the page reads and writes back with the same bytes, each
other byte marked), worked out here from the codecs directly.
"""

import codecs
import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SOURCE = os.path.join(ROOT, "VeltranePatterns", "Source", "Import", "DXF", "CodePages")
TESTS = os.path.join(ROOT, "VeltranePatterns", "tests", "DXF")

PAGES = {}
for number in (874, 932, 936, 949, 950, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258):
    PAGES["ANSI_%d" % number] = "cp%d" % number
PAGES["ANSI_1361"] = "johab"
for number in (437, 850, 852, 855, 857, 860, 861, 863, 864, 865, 866, 869):
    PAGES["DOS%d" % number] = "cp%d" % number
PAGES["DOS932"] = "cp932"
PAGES["BIG5"] = "cp950"
PAGES["GB2312"] = "cp936"
PAGES["JOHAB"] = "johab"
PAGES["KSC5601"] = "cp949"

NONE = 0xFFFFFFFF
LEAD = 0xFFFFFFFE
MARK = 0xFF  # the byte that marks a byte of a name that reads as no character


def character(codec, sequence):
    """The one code point the bytes read as, or None."""
    try:
        text = sequence.decode(codec)
    except UnicodeDecodeError:
        return None
    return ord(text) if len(text) == 1 else None


def begins_character(codec, byte):
    try:
        bytes([byte]).decode(codec)
    except UnicodeDecodeError as error:
        return "incomplete" in error.reason
    return False


def written_back(codec, code_point, sequence):
    try:
        return chr(code_point).encode(codec) == sequence
    except UnicodeEncodeError:
        return False


class Table:
    def __init__(self, codec):
        self.codec = codec
        self.single = []
        self.rows = {}
        self.otherwise = []
        for byte in range(256):
            code_point = character(codec, bytes([byte]))
            if code_point is not None:
                self.single.append(code_point)
                if not written_back(codec, code_point, bytes([byte])):
                    self.otherwise.append(byte)
                continue
            row = None
            if begins_character(codec, byte):
                row = [character(codec, bytes([byte, next_byte])) or 0 for next_byte in range(256)]
                for next_byte, code_point in enumerate(row):
                    if code_point > 0xFFFF:
                        sys.exit("%s: %02X%02X is beyond the first plane" % (codec, byte, next_byte))
                    if code_point and not written_back(codec, code_point, bytes([byte, next_byte])):
                        self.otherwise.append(byte << 8 | next_byte)
            if row is not None and any(row):
                self.rows[byte] = row
                self.single.append(LEAD)
            else:
                self.single.append(NONE)
        self.otherwise.sort()


def wrapped(values, width, per_line):
    lines = []
    for start in range(0, len(values), per_line):
        lines.append("    " + ", ".join("0x%0*X" % (width, v) for v in values[start:start + per_line]) + ",")
    return "\n".join(lines)


def write(path, text):
    with open(path, "w", encoding="utf-8", newline="\n") as out:
        out.write(text)


def write_table(table):
    name = table.codec.upper()
    leads = sorted(table.rows)
    pairs = [value for lead in leads for value in table.rows[lead]]
    parts = [
        "// Written by scripts/generate-code-page-tables.py from the %s table; not edited by hand.\n" % table.codec,
        '#include "VeltranePatterns/Source/Import/DXF/CodePages/CodePageTables.hpp"\n',
        "namespace VeltranePatterns::CodePages {\n",
        # Named, so that files built as one unit keep their tables apart.
        "namespace %sData {\n" % name,
        "constexpr std::uint32_t single[256] = {\n%s\n};\n" % wrapped(table.single, 4, 8),
    ]
    if leads:
        parts.append("constexpr std::uint8_t leads[] = {\n%s\n};\n" % wrapped(leads, 2, 16))
        parts.append("constexpr std::uint16_t pairs[] = {\n%s\n};\n" % wrapped(pairs, 4, 12))
    if table.otherwise:
        parts.append("constexpr std::uint16_t writtenOtherwise[] = {\n%s\n};\n" % wrapped(table.otherwise, 4, 12))
    parts.append("} // namespace %sData\n" % name)
    data = name + "Data::"
    parts.append("const CodePageTable %s{%ssingle, %s, %s, %s};\n" % (
        name, data,
        data + "leads" if leads else "{}",
        data + "pairs" if leads else "{}",
        data + "writtenOtherwise" if table.otherwise else "{}"))
    parts.append("} // namespace VeltranePatterns::CodePages\n")
    write(os.path.join(SOURCE, "CodePage%s.cpp" % name), "\n".join(parts))


def write_index(codecs_used):
    names = sorted(PAGES)
    header = [
        "#pragma once",
        "// Written by scripts/generate-code-page-tables.py; not edited by hand.",
        "// The code pages a drawing's header may name, and their tables.",
        "",
        '#include "VeltranePatterns/Source/Import/DXF/CodePages/CodePageTable.hpp"',
        "",
        "#include <array>",
        "#include <string_view>",
        "",
        "namespace VeltranePatterns::CodePages {",
        "",
    ]
    for codec in codecs_used:
        header.append("extern const CodePageTable %s;" % codec.upper())
    header += [
        "",
        "struct NamedCodePage {",
        "    std::string_view name;",
        "    const CodePageTable* table;",
        "};",
        "",
        "// By the header's name, in upper case, in order.",
        "inline constexpr std::array<NamedCodePage, %d> namedCodePages{{" % len(names),
    ]
    for name in names:
        header.append('    {"%s", &%s},' % (name, PAGES[name].upper()))
    header += ["}};", "", "} // namespace VeltranePatterns::CodePages", ""]
    write(os.path.join(SOURCE, "CodePageTables.hpp"), "\n".join(header))


def fnv(data, digest=0xCBF29CE484222325):
    for byte in data:
        digest = ((digest ^ byte) * 0x100000001B3) & 0xFFFFFFFFFFFFFFFF
    return digest


def name_of(table, sequence):
    """The bytes as the reader gives a name: characters the page writes back
    alike, every other byte marked."""
    out = b""
    at = 0
    while at < len(sequence):
        byte = sequence[at]
        value = table.single[byte]
        if value == LEAD and at + 1 < len(sequence):
            code_point = table.rows[byte][sequence[at + 1]]
            if code_point:
                pair = bytes(sequence[at:at + 2])
                if written_back(table.codec, code_point, pair):
                    out += chr(code_point).encode("utf-8")
                else:
                    out += bytes([MARK, pair[0], MARK, pair[1]])
                at += 2
                continue
        if value not in (LEAD, NONE) and written_back(table.codec, value, bytes([byte])):
            out += chr(value).encode("utf-8")
        else:
            out += bytes([MARK, byte])
        at += 1
    return out


def row_digest(table, first):
    digest = fnv(b"")
    for sequence in [bytes([first])] + [bytes([first, second]) for second in range(256)]:
        name = name_of(table, sequence)
        digest = fnv(bytes([len(name)]) + name, digest)
    return digest


def check_names(table):
    """The names as the codec itself reads them, where it reads them whole."""
    for first in range(256):
        for second in range(256):
            sequence = bytes([first, second])
            try:
                text = sequence.decode(table.codec)
            except UnicodeDecodeError:
                continue
            if text.encode(table.codec) == sequence and name_of(table, sequence) != text.encode("utf-8"):
                sys.exit("%s: %s reads otherwise than the codec" % (table.codec, sequence.hex()))


def write_digests(tables):
    lines = [
        "#pragma once",
        "// Written by scripts/generate-code-page-tables.py; not edited by hand.",
        "// For each code page and each first byte, the FNV-1a digest of the names",
        "// the byte and each pair of bytes it begins read as, from Python's codecs:",
        "// each name's length as one byte, then its bytes.",
        "",
        "#include <array>",
        "#include <cstdint>",
        "#include <string_view>",
        "",
        "namespace CodePageDigests {",
        "",
        "struct Page {",
        "    std::string_view name;",
        "    std::array<std::uint64_t, 256> rows;",
        "};",
        "",
        "inline const std::array<Page, %d> pages{{" % len(PAGES),
    ]
    digests = {}
    for codec, table in tables.items():
        digests[codec] = [row_digest(table, first) for first in range(256)]
    for name in sorted(PAGES):
        rows = digests[PAGES[name]]
        lines.append('    {"%s",' % name)
        lines.append("     {{")
        for start in range(0, 256, 4):
            lines.append("         " + " ".join("0x%016XULL," % d for d in rows[start:start + 4]))
        lines.append("     }}},")
    lines += ["}};", "", "} // namespace CodePageDigests", ""]
    write(os.path.join(TESTS, "CodePageDigests.hpp"), "\n".join(lines))


def main():
    os.makedirs(SOURCE, exist_ok=True)
    tables = {}
    for codec in sorted(set(PAGES.values())):
        codecs.lookup(codec)
        tables[codec] = Table(codec)
        check_names(tables[codec])
        write_table(tables[codec])
    write_index(sorted(tables))
    write_digests(tables)


if __name__ == "__main__":
    main()
