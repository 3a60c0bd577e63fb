/*
 * Reads a Gerber file into a pattern. The parser is opened, its callbacks pass unit changes,
 * drawing commands and repeated blocks to the builder, and after parsing the builder's items
 * become the only solution layer of a new Pattern. Refusals and drill files are told apart in a
 * fixed order, before and after the builder finishes. Each count the parser and builder keep of
 * what was skipped or altered becomes an operator note, and when nothing can be printed those
 * notes go into the thrown error instead.
 */
#include "VeltranePatterns/Source/Import/Gerber/GerberImport.hpp"

#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "VeltranePatterns/Source/Geometry/ArcChords.hpp"
#include "VeltranePatterns/Source/Import/Gerber/GerberParser.hpp"
#include "VeltranePatterns/Source/Import/Gerber/GerberPatternBuilder.hpp"
#include "VeltranePatterns/Source/Import/ImportMessages.hpp"
#include "VeltranePatterns/Source/Import/PatternImportError.hpp"
#include "Zovudidova/NumberText.hpp"

namespace VeltranePatterns {

namespace {

// Zero gives nothing, one gives the singular wording, and more give the count: 3 gives "3 drawing
// commands were not printed...".
std::optional<std::string> beyondRangeNote(std::size_t commands) {
    if (commands == 0) {
        return std::nullopt;
    }
    return commands == 1
               ? std::string("1 drawing command was not printed: its coordinates or size lie beyond the "
                             "range of numbers")
               : std::to_string(commands) + " drawing commands were not printed: their coordinates or "
                                            "sizes lie beyond the range of numbers";
}

} // namespace

std::shared_ptr<Pattern> patternFromGerberFile(const std::filesystem::path& path) {
    // Keeps only the pattern and drops the notes.
    return importGerberFile(path).pattern;
}

ImportedPattern importGerberFile(const std::filesystem::path& path) {
    // The allowance comes from the file at the path, and the meter is the default standard one.
    return importGerberFile(path, ImportBudget::allowanceForFileAt(path));
}

ImportedPattern importGerberFile(const std::filesystem::path& path, const ImportBudget::Allowance& allowance,
                                 ImportMeter& meter) {
    // Made first: the parser and the builder, whose region fills draw on it
    // to the end, are made after it and so end before it.
    ImportBudget budget(allowance, meter);
    // The scope lives to the end of the function, so every step below runs under this budget.
    const ImportBudget::Scope budgetScope(&budget);
    auto parser = GerberParser::open(path);
    if (!parser) {
        // A file that cannot be opened gives an empty result, not an error.
        return {};
    }
    GerberPatternBuilder builder;
    // The callbacks hold the builder by reference and are all set before parse(), so none of the
    // parser's events is missed.
    parser->lengthUnitChangedCallback = [&builder](Zovudidova::DistanceUnit unit) {
        builder.lengthUnitChanged(unit);
    };
    parser->drawingCommandCallback = [&builder](GerberDrawingCommand&& command) {
        builder.addDrawingCommand(std::move(command));
    };
    parser->repeatedBlockCallback = [&builder](const GerberRepeatedBlock& block) {
        builder.addRepeatedBlock(block);
    };
    parser->parse();
    // A file the parser refused is refused before the items it held back
    // (its macro flashes) are made; only a drill file is told apart first.
    if (const auto& refusal = parser->refusal();
        refusal && !parser->isDrillFile() && parser->drillLikeLines() == 0) {
        // A file already known as a drill file, or one with drill-like lines, skips this throw, so
        // the drill check below can name it first.
        throw PatternImportError(*refusal);
    }
    // Only after finish() does items() tell whether anything was drawn, which the drill check
    // needs.
    builder.finish();
    const bool drewNothing = builder.items().empty();
    // Drill-like lines decide it only when nothing was drawn: a photoplot with a few such lines
    // that still draws items goes on.
    if (parser->isDrillFile() || (drewNothing && parser->drillLikeLines() > 0)) {
        throw PatternImportError("an Excellon drill file, not a Gerber photoplot");
    }
    // Reached with a refusal only when the file had drill-like lines yet drew something, so that
    // refusal is thrown here.
    if (const auto& refusal = parser->refusal()) {
        throw PatternImportError(*refusal);
    }
    // The parser's own notes come first, so the builder's notes follow them on both paths below.
    std::vector<std::string> notes = parser->problems().summaryLines();
    const std::optional<std::string> beyondRange = beyondRangeNote(builder.commandsBeyondRange());
    const std::optional<std::string> unsound = builder.unsoundItems().summaryLine();
    const std::optional<std::string> withoutArea = noAreaNote(builder.outlinesWithoutArea());
    const std::optional<std::string> padsWithoutArea = noAreaNote(builder.padsWithoutArea(), "flashed pad");
    std::optional<std::string> refusedRegions;
    if (const std::size_t refused = builder.refusedRegions(); refused > 0) {
        refusedRegions = refused == 1
                             ? std::string("1 region (G36 to G37) was not printed: its outline could not "
                                           "be cut into pieces that fill it exactly")
                             : std::to_string(refused) + " regions (G36 to G37) were not printed: their "
                                                         "outlines could not be cut into pieces that fill "
                                                         "them exactly";
    }
    if (drewNothing) {
        // Nothing to print is no pattern: the operator is told why instead.
        if (!parser->hadContent()) {
            throw PatternImportError("the file is empty");
        }
        // Only the builder's reasons are added here, refused regions first; the notes further down
        // concern a pattern that was made.
        for (const std::optional<std::string>& note :
             {refusedRegions, withoutArea, padsWithoutArea, beyondRange, unsound}) {
            if (note) {
                notes.push_back(*note);
            }
        }
        throw PatternImportError(withNotes("no drawing command that can be printed", notes));
    }
    const auto say = [&notes](std::string line) { notes.push_back(std::move(line)); };
    if (const auto cut = cutLinesNote(parser->cutLines(), parser->firstCutLine())) {
        say(*cut);
    }
    // The digits named are the ones the x axis was read with.
    if (!parser->declaredFormat()) {
        say("The photoplot gives no format statement (%FS...*%); its coordinates were read with " +
            std::to_string(parser->integerDigits.x) + " integer and " +
            std::to_string(parser->decimalDigits.x) + " decimal digits");
    }
    if (const std::size_t flashes = parser->flashesWithoutAperture(); flashes > 0) {
        say(flashes == 1
                ? std::string("1 flash comes before any aperture is selected: it was imported as a pad of "
                              "size zero")
                : std::to_string(flashes) + " flashes come before any aperture is selected: they were "
                                            "imported as pads of size zero");
    }
    // A largest stray of 3.141 µm is shown as ceil(314.1) / 100 = 3.15 µm, with two decimals.
    if (const auto& capped = parser->cappedRegionArcs(); capped.count > 0) {
        // Rounded up, so that the figure never understates the stray.
        const std::string stray =
            Zovudidova::formatFixed(std::ceil(capped.largestStrayMicrons * 100.0) / 100.0, 2) + " µm";
        const std::string most = std::to_string(mostOutlineArcChords);
        const std::string sag = Zovudidova::formatDouble(largestChordSagMicrons);
        say(capped.count == 1
                ? "1 region arc (line " + std::to_string(capped.firstLine) +
                      ") is too large to follow within " + sag + " µm in " + most +
                      " chords: its chords stray up to " + stray + " from it"
                : std::to_string(capped.count) + " region arcs (the first on line " +
                      std::to_string(capped.firstLine) + ") are too large to follow within " + sag +
                      " µm in " + most + " chords each: their chords stray up to " + stray + " from them");
    }
    // Notes keep a fixed order: cut lines, format, early flashes, region arcs, refused regions,
    // macro outlines, areas without area, range, unsound items, end code and unit.
    if (refusedRegions) {
        say(*refusedRegions);
    }
    if (const std::size_t outlines = builder.unprintedMacroOutlines(); outlines > 0) {
        say(outlines == 1
                ? std::string(
                      "1 outline of a macro flash was not printed: it gives no piece that fills it exactly")
                : std::to_string(outlines) +
                      " outlines of macro flashes were not printed: they give no pieces "
                      "that fill them exactly");
    }
    if (withoutArea) {
        say(*withoutArea);
    }
    if (padsWithoutArea) {
        say(*padsWithoutArea);
    }
    if (beyondRange) {
        say(*beyondRange);
    }
    if (unsound) {
        say(*unsound);
    }
    if (!parser->sawEndCode()) {
        say("The photoplot has no end code (M02*): it may have been cut short, and whatever followed the cut "
            "is "
            "missing");
    }
    if (!parser->declaredUnit()) {
        say("The photoplot gives no unit; it was imported as millimetres.");
    }

    // The builder's limits are read before its items are handed to the layer.
    const Limits limits = builder.limits();
    std::vector<SolutionLayer> layers;
    layers.emplace_back(builder.takeItems(), gerberLayerName);
    // The pattern keeps the builder's unit at scale 1 on both axes; the feature width and the
    // three flags are the same for every Gerber import.
    constexpr double scaleFactor = 1.0;
    constexpr double featureWidth = 50.0;
    constexpr bool continuous = true;
    constexpr bool useSprayingInsteadOfDispensing = false;
    constexpr bool stayAtEndOfPatternWhenDone = false;
    // The pattern's bounds are the builder's limits, least corner then greatest, and no grid or
    // canvas is given.
    auto pattern =
        std::make_shared<Pattern>(builder.lengthUnit(), scaleFactor, scaleFactor, featureWidth,
                                  /*gridSpacing*/ std::nullopt, /*canvasWidth*/ std::nullopt,
                                  /*canvasHeight*/ std::nullopt, /*canvasUpperLeft*/ std::nullopt, continuous,
                                  useSprayingInsteadOfDispensing, stayAtEndOfPatternWhenDone,
                                  std::move(layers), Pattern::Triple{limits.minX, limits.minY, limits.minZ},
                                  Pattern::Triple{limits.maxX, limits.maxY, limits.maxZ});
    return {std::move(pattern), std::move(notes)};
}

} // namespace VeltranePatterns
