#pragma once
// Reading of the pattern XML format. The reader is lenient: anything it does
// not recognise is skipped, and an item element it cannot read whole (a
// required value missing, a value that is not a finite number, a polygon
// vertex that cannot be used, a point's droplet longer than
// longestPointDurationMilliseconds, an arc's or arc fill's angle too large
// to place a point on its circle within a motor step) is left out whole, as
// is a polygon whose outline encloses no area or a fill of no width or height
// (they would print nothing), and the pattern is
// built from what remains. What was left out is told in the notes, by kind and line, as
// imports tell theirs. It gives no pattern only when the bytes are not
// well-formed XML (UTF-8 that is not well formed included) or have no root
// element, or the file cannot be read.

#include <filesystem>
#include <memory>
#include <string_view>

#include "VeltranePatterns/Source/Import/ImportedPattern.hpp"
#include "VeltranePatterns/Source/Pattern/Pattern.hpp"

namespace VeltranePatterns {

// The pattern with its notes: first, when items were left out, the line
// "2 items of “name” could not be read and were left out:" and one line per
// kind of fault ("point: <x> is not a finite number (line 14)"), then, when
// polygons whose outlines enclose no area were left out, "1 polygon has no
// area and was left out" (or "3 polygons have no area and were left out"),
// then, for fills of no width or height, "1 fill has no area and was left
// out" (or "2 fills have ..."), then, for arc fills read whose two radii are
// equal, "1 arc fill has no band between its radii: it prints one arc and is
// drawn as that arc" (or "2 arc fills have no band between their radii: each
// prints one arc and is drawn as that arc"), then one line per setting that
// did not convert or was refused (a negative feature width), each taking its
// default. No notes when everything was read.
ImportedPattern readPatternXMLFile(const std::filesystem::path& url);
// As above; the document name, when given, is the one the heading names.
ImportedPattern readPatternXMLData(std::string_view bytes, std::string_view documentName = {});

// The pattern alone.
std::shared_ptr<Pattern> patternFromXMLFile(const std::filesystem::path& url);
std::shared_ptr<Pattern> patternFromXMLData(std::string_view bytes);

} // namespace VeltranePatterns
