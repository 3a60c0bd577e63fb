#pragma once
// Readers of the item elements of the pattern XML format. Each takes an item
// element and gives the items it describes with the name of the solution
// layer they belong to, or none and why: a required child missing, any
// value of the kind's vocabulary that is not a finite number, a fill
// whose corners lie too far apart for its extent to be one, or an arc's or
// arc fill's angle too large to place a point on its circle within a motor
// step (anglePlacesPointsWithinAStep). An item is read
// whole or not at all, so a damaged file never prints a changed shape.

#include <libxml/tree.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "VeltranePatterns/Source/Items/PatternItem.hpp"

namespace VeltranePatterns {

struct ReadPatternItems {
    std::vector<PatternItemPtr> items;
    std::string solution;
    // Why the element gave no items ("line: no <x2>"); absent when it was read.
    std::optional<std::string> problem;
    // Set for a polygon or fill left out because it encloses no area.
    bool enclosesNoArea = false;
    // Set for an arc fill read whose radii are equal: it prints one arc.
    bool withoutBand = false;
};

// Whether the root child name is one of the item elements.
bool isPatternItemElementName(std::string_view name);

// The items of an item element of that name: one item, or for "polygon" one
// convex polygon per part of its outline, and none for an outline or a fill
// without area.
ReadPatternItems readPatternItemElement(std::string_view name, const xmlNode* element);

// The value of a number element: its text converted as a whole, or nothing
// when that is not a finite number.
std::optional<double> xmlNumberValue(const xmlNode* element);

// What a value that does not convert is called in a note: "<x> is not a finite number".
std::string notANumberProblem(std::string_view elementName);

} // namespace VeltranePatterns
