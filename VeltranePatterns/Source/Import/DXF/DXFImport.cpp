#include "VeltranePatterns/Source/Import/DXF/DXFImport.hpp"

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "VeltranePatterns/Source/Import/DXF/DXFCurveEdges.hpp"
#include "VeltranePatterns/Source/Import/DXF/DXFEntityConversion.hpp"
#include "VeltranePatterns/Source/Import/DXF/DXFHatchConversion.hpp"
#include "VeltranePatterns/Source/Import/DXF/DXFMirror.hpp"
#include "VeltranePatterns/Source/Import/DXF/DXFParser.hpp"
#include "VeltranePatterns/Source/Import/ImportMessages.hpp"

namespace VeltranePatterns {

namespace {

void noteUnprintedKinds(const DXFParser& parser, DXFImportState& state) {
    static const std::array<std::pair<const char*, const char*>, DXFParser::unprintedKindNames.size()> names{{
        {"text", "texts"},
        {"multiline text", "multiline texts"},
        {"leader", "leaders"},
        {"image", "images"},
    }};
    for (std::size_t kind = 0; kind < names.size(); ++kind) {
        state.noteNotImported(parser.unprintedKindCounts()[kind], names[kind].first, names[kind].second);
    }
    for (const auto& [name, count] : parser.otherKindCounts()) {
        state.noteNotImported(count, name + " record", name + " records");
    }
    state.noteNotImported(parser.paperSpaceEntities(), "paper-space entity", "paper-space entities");
    state.noteNotImported(parser.hiddenLayerEntities(), "entity on a frozen or off layer",
                          "entities on frozen or off layers");
}

// Whether the entity is a polyline drawn with a width, which only its centre line prints.
bool isPolylineWithWidth(const DXFEntity& entity) {
    if (const auto* polyline = entity.getIf<DXFEntity::LWPolyLine>()) {
        return polyline->hasWidth;
    }
    const auto* polyline = entity.getIf<DXFEntity::PolyLine>();
    return polyline != nullptr && polyline->hasWidth;
}

// Values that are no numbers, said with what to mend when they are numbers
// written with a decimal comma.
std::string unreadableNumbersNote(const DXFParser::UnreadableNumbers& numbers) {
    const std::string where =
        "on line " + std::to_string(numbers.firstLine) + ": \"" + numbers.firstValue + "\"";
    if (numbers.decimalCommas == numbers.count && numbers.firstIsDecimalComma) {
        return (numbers.count == 1 ? std::string("1 value is written with a decimal comma, ")
                                   : std::to_string(numbers.count) +
                                         " values are written with a decimal comma, the first ") +
               where + " (DXF numbers take a decimal point)";
    }
    std::string note =
        (numbers.count == 1 ? std::string("1 value is not a DXF number, ")
                            : std::to_string(numbers.count) + " values are not DXF numbers, the first ") +
        where;
    if (numbers.decimalCommas > 0) {
        note += " (" + std::to_string(numbers.decimalCommas) +
                " of them written with a decimal comma, where DXF numbers take a decimal point)";
    }
    return note;
}

} // namespace

std::optional<DXFImportState> readDXFDrawing(const std::filesystem::path& path) {
    return readDXFDrawing(path, ImportBudget::allowanceForFileAt(path));
}

std::optional<DXFImportState> readDXFDrawing(const std::filesystem::path& path,
                                             const ImportBudget::Allowance& allowance, ImportMeter& meter) {
    // Made first: the parser and every stage after it draw on it.
    ImportBudget budget(allowance, meter);
    const ImportBudget::Scope budgetScope(&budget);
    auto parser = DXFParser::open(path);
    if (!parser) {
        return std::nullopt;
    }
    DXFImportState state;
    // The LAYER table's records play no part in the pattern.
    parser->layerCallback = [](const DXFLayer&) {};
    std::size_t negativeRadii = 0;
    std::size_t polylinesWithWidth = 0;
    // One entity's items on their way to its layer; its room serves every entity.
    std::vector<PatternItemPtr> items;
    parser->entityCallback = [&state, &negativeRadii, &polylinesWithWidth, &items](const DXFEntity& entity) {
        // A radius below zero describes no circle the drawing could mean.
        const auto* circle = entity.getIf<DXFEntity::Circle>();
        const auto* arc = entity.getIf<DXFEntity::Arc>();
        if ((circle != nullptr && circle->radius < 0.0) || (arc != nullptr && arc->radius < 0.0)) {
            ++negativeRadii;
            return;
        }
        const DXFEntity mirrored = flipEntityInY(entity);
        const Limits box = mirrored.limits();
        if (!DXFImportState::isFinite(box)) {
            // A block reference's scale or a circle's radius can take it there.
            state.noteBeyondRange();
            return;
        }
        const bool ellipse = mirrored.getIf<DXFEntity::Ellipse>() != nullptr;
        if (ellipse) {
            state.noteEllipseNotImported();
        } else if (mirrored.getIf<DXFEntity::Spline>() != nullptr) {
            state.noteSplinesNotImported(1);
        }
        bool enclosesNoArea = false;
        try {
            enclosesNoArea = appendPatternItemsForEntity(mirrored, state.itemBlocks(), items).enclosesNoArea;
        } catch (const UnsoundPatternItem& unsound) {
            // Left out whole, as the pattern reader leaves out an element.
            items.clear();
            state.noteUnsoundItem(unsound);
            return;
        }
        if (enclosesNoArea) {
            state.noteOutlineWithoutArea();
        } else if (items.empty() && mirrored.getIf<DXFEntity::Solid>() != nullptr) {
            state.noteSolidNotFilled();
        }
        if (!items.empty() && isPolylineWithWidth(mirrored)) {
            ++polylinesWithWidth;
        }
        state.file(mirrored.layerName(), items);
        // An ellipse's box is its centre alone, which need not lie on anything
        // printed: the limits must not reach out to it.
        if (!ellipse) {
            state.widen(box);
        }
    };
    std::size_t hatchEdgesNotRead = 0;
    std::size_t splineEdgesAboveDegree = 0;
    std::int64_t firstDegreeAbove = 0;
    parser->hatchCallback = [&](const DXFHatch& hatch) {
        hatchEdgesNotRead += hatch.edgesNotRead;
        if (splineEdgesAboveDegree == 0) {
            firstDegreeAbove = hatch.firstDegreeAbove;
        }
        splineEdgesAboveDegree += hatch.splineEdgesAboveDegree;
        try {
            fileHatchItems(hatch, state);
        } catch (const UnsoundPatternItem& unsound) {
            state.noteUnsoundItem(unsound);
        }
    };
    parser->parse();

    state.isTextDXF = parser->foundSection();
    state.drawingUnits = parser->drawingUnits();
    state.noteSplinesNotImported(parser->unreadSplineCount());
    noteUnprintedKinds(*parser, state);
    // Said once, at the end, however many entities it concerns; the caps on
    // block references come first, in the order they were met.
    std::vector<std::string> lines = state.summaryLines();
    for (const std::vector<std::string>& names : {state.layerNameNotes(), parser->blockNameNotes()}) {
        lines.insert(lines.end(), names.begin(), names.end());
    }
    for (const auto& [kind, count] : parser->incompleteKindCounts()) {
        lines.push_back(count == 1 ? "1 " + kind + " record lacks values it needs and was not imported"
                                   : std::to_string(count) + " " + kind +
                                         " records lack values they need and were not imported");
    }
    if (negativeRadii > 0) {
        lines.push_back(negativeRadii == 1
                            ? std::string("1 circle or arc has a negative radius and was not imported")
                            : std::to_string(negativeRadii) +
                                  " circles or arcs have a negative radius and were not imported");
    }
    if (polylinesWithWidth > 0) {
        lines.push_back(polylinesWithWidth == 1
                            ? std::string("1 polyline with a width was imported as its centre line")
                            : std::to_string(polylinesWithWidth) +
                                  " polylines with a width were imported as their centre lines");
    }
    if (const std::size_t stretched = parser->unequallyScaledReferences(); stretched > 0) {
        lines.push_back(
            stretched == 1
                ? std::string("1 block reference scales x and y differently: the circles and arcs it "
                              "places were imported as circles scaled by x, not as the ellipses the "
                              "drawing shows")
                : std::to_string(stretched) +
                      " block references scale x and y differently: the circles and arcs they place "
                      "were imported as circles scaled by x, not as the ellipses the drawing shows");
    }
    if (hatchEdgesNotRead > 0) {
        lines.push_back(
            (hatchEdgesNotRead == 1
                 ? std::string("1 hatch boundary edge lacks values it needs or describes no curve")
                 : std::to_string(hatchEdgesNotRead) +
                       " hatch boundary edges lack values they need or describe no curve") +
            ": each loop was filled straight across the gap it leaves, from the end of the edge before it to "
            "the "
            "start of the edge after it");
    }
    if (splineEdgesAboveDegree > 0) {
        const std::string most = std::to_string(mostSplineDegree);
        lines.push_back(
            (splineEdgesAboveDegree == 1
                 ? "1 hatch boundary spline edge is of degree " + std::to_string(firstDegreeAbove) +
                       ", above the highest followed (" + most + ")"
                 : std::to_string(splineEdgesAboveDegree) +
                       " hatch boundary spline edges are of degrees above the highest followed (" + most +
                       "), the first of degree " + std::to_string(firstDegreeAbove)) +
            ": each loop was filled straight across the gap it leaves, from the end of the edge before "
            "it to the start of the edge after it");
    }
    if (auto cut = cutLinesNote(parser->cutLines(), parser->firstCutLine())) {
        lines.push_back(std::move(*cut));
    }
    if (const auto& section = parser->unclosedSection()) {
        lines.push_back("The file ends inside its " + *section +
                        " section: it was cut short, and what it held after the cut is missing");
    }
    if (state.drawingUnits && *state.drawingUnits != 0 && *state.drawingUnits != 4) {
        lines.push_back("The drawing's units are " + dxfUnitName(*state.drawingUnits) +
                        "; it was imported as millimetres.");
    }
    if (const auto& codePage = parser->unknownCodePage()) {
        lines.push_back("The drawing's code page \"" + notedDXFName(*codePage) +
                        "\" is not one known here: its text was read as UTF-8");
    }
    if (const auto& references = parser->undefinedBlockReferences(); references.count > 0) {
        lines.push_back(
            references.count == 1
                ? "1 block reference names a block the drawing does not define (\"" + references.firstName +
                      "\"); it was not imported"
                : std::to_string(references.count) +
                      " block references name a block the drawing does not define (the first: \"" +
                      references.firstName + "\"); they were not imported");
    }
    for (const std::string& section : parser->sectionsWithoutEnd()) {
        lines.push_back("The " + section +
                        " section lacks its ENDSEC: it was taken to end where the next section begins");
    }
    if (const auto& numbers = parser->unreadableNumbers(); numbers.count > 0) {
        state.unreadableNumbers = unreadableNumbersNote(numbers);
        lines.push_back(*state.unreadableNumbers + "; what they belong to was not imported");
    }
    std::vector<std::string> notes = parser->expansionLimits.reportedLines();
    notes.insert(notes.end(), lines.begin(), lines.end());
    state.notes = boundedNotes(notes);
    return state;
}

} // namespace VeltranePatterns
