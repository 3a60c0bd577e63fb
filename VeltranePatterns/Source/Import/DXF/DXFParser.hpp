#pragma once
// Reads a drawing in the ASCII form of DXF, front to back in one pass, and
// reports what it finds through callbacks set before parse(): each layer of
// the LAYER table, each entity of the ENTITIES section, each hatch, and each
// block reference when blockCallback is set (otherwise references are
// expanded into the block's placed entities and hatches). Blocks of the BLOCKS
// section are kept by name; references between blocks are resolved when the
// section ends, so a block may refer to one defined after it. A block's
// hatches are placed only through the references that insert it. The header's
// drawing unit ($INSUNITS) is kept, and its code page ($DWGCODEPAGE) decodes
// text that is not UTF-8 when it is Windows-1252; everything else (the rest of
// the header, other tables, other sections) is skipped. Layer and block names
// are their whole lines, spaces at either end included; a layer name that is
// not valid text is reported with its bytes as read, and blocks are kept by
// their bytes as read. Entities of kinds no reader takes are counted by name,
// so that the import can say what it left out.
//
// Bad input never stops a parse: unreadable groups and entities are dropped
// and reading goes on to the end of the file. Block references that would
// multiply without bound are cut off at a total of expanded entities and at a
// nesting depth, each with one "ERROR: " line (expansionLimits.reportedLines()).

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <variant>
#include <vector>

#include "VeltranePatterns/Source/Geometry/Coordinate.hpp"
#include "VeltranePatterns/Source/Import/DXF/DXFCodePage.hpp"
#include "VeltranePatterns/Source/Import/DXF/DXFEntity.hpp"
#include "VeltranePatterns/Source/Import/DXF/DXFExpansionLimits.hpp"
#include "VeltranePatterns/Source/Import/DXF/DXFNames.hpp"
#include "VeltranePatterns/Source/Import/DXF/DXFRecords.hpp"
#include "VeltranePatterns/Source/Import/ImportBudget.hpp"
#include "VeltranePatterns/Source/Import/StreamingLineReader.hpp"

namespace VeltranePatterns {

class DXFParser {
public:
    // One group of the file: the code line as an integer and the value line as read.
    struct DXFGroup {
        std::int64_t code = 0;
        std::string name;
    };

    // Where a block reference (INSERT or MINSERT) puts a block: once, or as an
    // array of columns and rows whose spacings run along the block's rotated axes.
    struct DXFInsertion {
        std::string blockName;
        Coordinate offset;
        ScaleFactors scale;
        Angle rotation = Zovudidova::degrees(0.0);
        std::int64_t columns = 1;
        std::int64_t rows = 1;
        double columnSpacing = 0.0;
        double rowSpacing = 0.0;

        // The number of copies, saturating instead of overflowing.
        std::size_t copies() const;
        // The insertion point of the copy in the column and row.
        Coordinate copyOffset(std::int64_t column, std::int64_t row) const;
    };

    using LayerCallback = std::function<void(const DXFLayer&)>;
    using EntityCallback = std::function<void(const DXFEntity&)>;
    using BlockCallback = std::function<void(const DXFBlock& block, const Coordinate& offset,
                                             const ScaleFactors& scale, const Angle& rotation)>;
    using HatchCallback = std::function<void(const DXFHatch&)>;

    // A parser over the file at the path, or nothing when there is no file there.
    static std::unique_ptr<DXFParser> open(const std::filesystem::path& path);

    DXFParser(const DXFParser&) = delete;
    DXFParser& operator=(const DXFParser&) = delete;

    // Layer of an entity whose record names none.
    std::string defaultLayerName = "No Layer";

    // Mandatory: parse() stops the program when either is unset.
    LayerCallback layerCallback;
    EntityCallback entityCallback;
    // Optional.
    BlockCallback blockCallback;
    HatchCallback hatchCallback;

    // Caps against files whose block references multiply.
    DXFExpansionLimits expansionLimits;

    // The header's $INSUNITS code, when the file gives one.
    std::optional<std::int64_t> drawingUnits() const { return drawingUnits_; }
    // The code page the header names when it is not one known here; the
    // text is then read as UTF-8.
    const std::optional<std::string>& unknownCodePage() const { return unknownCodePage_; }
    // Lines longer than the line reader keeps, and the first of them.
    std::size_t cutLines() const { return lineReader_->cutLines(); }
    std::size_t firstCutLine() const { return lineReader_->firstCutLine(); }
    // False when no section was found: the file is no DXF in text form.
    bool foundSection() const { return foundSection_; }
    // The section the input ended in before its ENDSEC, when it did: the file
    // was cut short, and whatever it held after the cut is missing.
    const std::optional<std::string>& unclosedSection() const { return unclosedSection_; }
    // SPLINE records that gave no entity (fewer than two fit points).
    std::size_t unreadSplineCount() const { return unreadSplineCount_; }

    // Records of a kind that has no printable form (texts, leaders, images),
    // as the drawing shows them: those of the ENTITIES section, and those of a
    // block once for every placement of the block there (a block placed
    // nowhere counts nothing). By kind in the order of unprintedKindNames.
    static constexpr std::array<std::string_view, 4> unprintedKindNames{"TEXT", "MTEXT", "LEADER", "IMAGE"};
    const std::array<std::size_t, 4>& unprintedKindCounts() const { return modelKinds_.unprinted; }
    // Records of every other kind that no reader takes (TRACE, DIMENSION,
    // 3DSOLID, ...), counted the same way, by name in the order first met.
    // Paper-space viewports, which are views and no content, are not counted.
    // At most maximumOtherKinds names are kept; the rest count under "other".
    static constexpr std::size_t maximumOtherKinds = 32;
    const std::vector<std::pair<std::string, std::size_t>>& otherKindCounts() const {
        return modelKinds_.others;
    }

    // Records of the ENTITIES section that belong to paper space (group 67 of
    // 1), which are layouts of the drawing, not the drawing: left out.
    std::size_t paperSpaceEntities() const { return paperSpaceEntities_; }
    // Entities left out because their layer is frozen or off (flag 1 of group
    // 70, or a negative colour in group 62, of its LAYER record): records of
    // the ENTITIES section, block references whole, and placed entities of
    // blocks, once per placement.
    std::size_t hiddenLayerEntities() const { return hiddenLayerEntities_; }
    // Sections that lacked their ENDSEC and ended where the next section began,
    // in file order.
    const std::vector<std::string>& sectionsWithoutEnd() const { return sectionsWithoutEnd_; }

    // Block references (INSERT, MINSERT) that name a block the drawing does
    // not define, or defines only after the ENTITIES section: a reference in a
    // block definition counts once, one in the ENTITIES section once each.
    struct UndefinedBlockReferences {
        std::size_t count = 0;
        // As a note shows it (notedDXFName).
        std::string firstName;
    };
    const UndefinedBlockReferences& undefinedBlockReferences() const { return undefinedBlockReferences_; }

    // ARC, CIRCLE, ELLIPSE, LINE and POINT records that lack values their
    // reader needs (a LINE without its end point, a CIRCLE without its radius),
    // by kind in the order first met. Records with a value that is no number
    // are told by unreadableNumbers instead, and the record a cut-short file
    // ends in by unclosedSection.
    const std::vector<std::pair<std::string, std::size_t>>& incompleteKindCounts() const {
        return incompleteKindCounts_;
    }

    // Block references that scale x and y by different amounts and place
    // circles or arcs: those are ellipses in the drawing, but stay circles
    // (their radius scaled by x) among the placed entities.
    std::size_t unequallyScaledReferences() const { return unequallyScaledReferences_; }

    // Values of number groups (coordinates, sizes, angles) that are no DXF
    // number, such as "0,5" written with a decimal comma: what they belong to
    // cannot be read.
    struct UnreadableNumbers {
        std::size_t count = 0;
        std::size_t firstLine = 0; // counted from 1
        std::string firstValue;
        // Of them, numbers written with a decimal comma ("0,5"), and whether the first is one.
        std::size_t decimalCommas = 0;
        bool firstIsDecimalComma = false;
    };
    const UnreadableNumbers& unreadableNumbers() const { return unreadableNumbers_; }

    // Reads the whole file and reports through the callbacks, in file order, on
    // the calling thread. Clears entityCallback and layerCallback when it returns,
    // so a parser is parsed once and dropped.
    void parse();

    // Blocks are kept by the names the drawing gives them, byte for byte; the
    // block itself carries that name made valid text (DXFNames), and what was
    // changed in the names is told here, one line per name.
    const std::unordered_map<std::string, DXFBlock>& blockLookupTable() const { return blockLookupTable_; }
    std::vector<std::string> blockNameNotes() const { return blockNames_.notes(); }

    // The entities that one record gives: none, one, or a placed block. A HATCH
    // (and a placed block's hatches) goes to hatchCallback and an INSERT to
    // blockCallback when it is set.
    std::vector<DXFEntity> readEntity(std::string_view name, std::span<const DXFGroup> groups);

    // Readers of single records; nothing when a group they need is missing.
    std::optional<DXFEntity> readPolyline(std::span<const DXFGroup> groups) const;
    // The visible edges of a polyface mesh (a POLYLINE with flag 64) as lines,
    // each edge that faces share once; nothing for any other POLYLINE.
    std::optional<std::vector<DXFEntity>> readPolyfaceMesh(std::span<const DXFGroup> groups) const;
    std::optional<DXFEntity> readLWPolyline(std::span<const DXFGroup> groups) const;
    std::optional<DXFEntity> readLine(std::span<const DXFGroup> groups) const;
    std::optional<DXFEntity> readPoint(std::span<const DXFGroup> groups) const;
    std::optional<DXFEntity> readCircle(std::span<const DXFGroup> groups) const;
    std::optional<DXFEntity> readArc(std::span<const DXFGroup> groups) const;
    std::optional<DXFEntity> readEllipse(std::span<const DXFGroup> groups) const;
    std::optional<DXFEntity> readSpline(std::span<const DXFGroup> groups) const;
    std::optional<DXFEntity> readMultiline(std::span<const DXFGroup> groups) const;
    // isSolid: corners in the order 1, 2, 4, 3 (SOLID); else in file order (3DFACE).
    std::optional<DXFEntity> readSolid(std::span<const DXFGroup> groups, bool isSolid) const;
    // Nothing without a block name.
    std::optional<DXFInsertion> readInsert(std::span<const DXFGroup> groups) const;
    std::optional<DXFHatch> readHatch(std::span<const DXFGroup> groups) const;

private:
  // Records left out because they have no printable form, by kind.
  struct LeftOutKinds {
      std::array<std::size_t, 4> unprinted{};
      std::vector<std::pair<std::string, std::size_t>> others;
      void noteOther(std::string_view name, std::size_t count = 1);
      // Adds the counts of the other, each the given number of times.
      void add(const LeftOutKinds& other, std::size_t times);
  };

    // What a block definition holds, in file order: entities, hatches and
    // references to other blocks, still unresolved.
    using BlockElement = std::variant<DXFEntity, DXFHatch, DXFInsertion>;
    struct BlockDefinition {
        // The name the block is given (blockNames_), which its resolved block carries.
        std::string givenName;
        std::vector<BlockElement> elements;
        enum class State { unresolved, resolving, resolved } state = State::unresolved;
        std::size_t depth = 1;     // 1 for a block without references
        std::size_t nextIndex = 0; // where the search for unresolved references goes on
        std::size_t line = 0;      // of its BLOCK record, counted from 1
        LeftOutKinds kinds;        // of the block's own records
    };

    explicit DXFParser(std::unique_ptr<StreamingLineReader> lineReader);

    // The group codes whose values are names: a layer's (8) anywhere, and
    // in records also a block's (2); in the LAYER table the layer's own (2).
    // Elsewhere code 2 names sections and tables.
    enum class NameCodes { layer, layerAndBlock, layerTable };
    // A name is its whole value line, spaces at either end included, so that
    // names that differ only there stay apart; other values lose their
    // leading spaces.
    std::optional<DXFGroup> readGroup(NameCodes names = NameCodes::layer);
    // A value line as text: ASCII as it is; in a drawing of a code page
    // decoded from it; a name with the bytes that read as no character of
    // their own marked (see nameByteMark: the import makes the name valid
    // text with a note, and distinct names must not become one), any other
    // value repaired where it is not valid UTF-8.
    std::string valueText(std::string_view bytes, bool isName) const;
    std::optional<DXFSection> readSection();
    void readHeaderSection();
    void readTablesSection();
    // The table readers give true when the section ended (or the input) before the table did.
    bool readLayerTable();
    bool skipTable();
    void readEntitiesSection();
    void readBlocksSection();
    // What ended a block definition: its ENDBLK, the next BLOCK, or the section (or the input).
    enum class BlockEnd { endBlock, nextBlock, section };
    BlockEnd readBlockDefinition();

    void reportPendingEntity(const std::optional<std::string>& name, std::span<const DXFGroup> groups);
    // Tells the import's budget that the record of the name, begun on the
    // line, is the one being read or built.
    void placeBudgetAt(const std::optional<std::string>& name, std::size_t line,
                              std::span<const DXFGroup> groups);
    // Resolves the block and every block it refers to, without recursion, so
    // that a long chain of references cannot exhaust the stack; nothing when
    // it is resolved already or unknown.
    void resolveBlock(const std::string& name);
    // Builds the resolved block of a definition whose references are resolved.
    void buildBlock(const std::string& name, BlockDefinition& definition);
    // Draws from the import's budget for the copies of a resolved block that
    // a block being built will hold.
    void drawForHeldCopies(const DXFInsertion& insertion) const;
    // Places every copy of the referenced (resolved) block, entity by entity
    // and hatch by hatch, and adds what the block leaves out to the kinds, once
    // per copy; nothing when the block is unknown or a cap is reached.
    void placeInsertion(const DXFInsertion& insertion, const std::function<void(DXFEntity)>& onEntity,
                        const std::function<void(DXFHatch)>& onHatch, LeftOutKinds& kinds);
    // Places a reference of the ENTITIES section in the drawing: through the
    // callbacks, less what lies on frozen or off layers.
    void placeInDrawing(const DXFInsertion& insertion);
    bool onHiddenLayer(const std::string& layerName) const;
    // Whether the section ends at the group: at its ENDSEC, or at the start of
    // the next section when the ENDSEC is missing (which is noted).
    bool endsSection(const DXFParser::DXFGroup& group);
    void skipSection();
    const std::string& layerNameOr(const std::optional<std::string>& layer) const;

    std::unique_ptr<StreamingLineReader> lineReader_;
    // The budget of the import the parser reads for, if any, and the work
    // of reading its groups, drawn from it a little at a time.
    ImportBudget* budget_ = ImportBudget::current();
    ImportBudget::Account parseWork_;
    std::unordered_map<std::string, BlockDefinition> blockDefinitions_;
    DXFNames blockNames_{"block"};
    std::unordered_map<std::string, DXFBlock> blockLookupTable_;
    // What each resolved block leaves out, its references' blocks included.
    std::unordered_map<std::string, LeftOutKinds> blockKinds_;
    // Notes the value of a group whose code holds a number when it is no number.
    void checkNumberValue(const DXFGroup& group);

    std::optional<std::int64_t> drawingUnits_;
    // The header names Windows code page 1252 ($DWGCODEPAGE).
    // The code page the header names, when it is one known here and the
    // drawing's version is older than those that write UTF-8.
    std::optional<DXFCodePage> codePage_;
    bool versionWritesUTF8_ = false;
    std::optional<std::string> unknownCodePage_;
    bool foundSection_ = false;
    // readGroup met the end of the input.
    bool inputEnded_ = false;
    std::optional<std::string> unclosedSection_;
    std::size_t unreadSplineCount_ = 0;
    // Left-out records of the drawing, and where readEntity counts them: the
    // drawing's, or the block definition's being read.
    LeftOutKinds modelKinds_;
    LeftOutKinds* kindCounts_ = &modelKinds_;
    std::unordered_set<std::string> hiddenLayers_;
    std::size_t paperSpaceEntities_ = 0;
    std::size_t hiddenLayerEntities_ = 0;
    std::string currentSection_;
    std::vector<std::string> sectionsWithoutEnd_;
    UnreadableNumbers unreadableNumbers_;
    UndefinedBlockReferences undefinedBlockReferences_;
    std::size_t unequallyScaledReferences_ = 0;
    std::vector<std::pair<std::string, std::size_t>> incompleteKindCounts_;
    void noteIncompleteRecord(std::string_view name, std::span<const DXFGroup> groups);
    void noteUndefinedBlock(const std::string& name);
    std::size_t lineNumber_ = 0;
};

} // namespace VeltranePatterns
