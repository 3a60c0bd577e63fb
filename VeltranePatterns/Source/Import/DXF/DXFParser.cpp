#include "VeltranePatterns/Source/Import/DXF/DXFParser.hpp"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "Diagnostics/ProgramStop.hpp"
#include "VeltranePatterns/Source/Import/DXF/DXFCodePage.hpp"
#include "VeltranePatterns/Source/Import/DXF/DXFNumbers.hpp"
#include "VeltranePatterns/Source/Import/ImportBudget.hpp"
#include "VeltranePatterns/Source/Import/ImportNumbers.hpp"
#include "Zovudidova/UTF8.hpp"

namespace VeltranePatterns {

namespace {

bool isMarker(const DXFParser::DXFGroup& group, std::string_view value) {
    return group.code == 0 && group.name == value;
}

// Code-0 groups that open a new entity; VERTEX and SEQEND belong to the POLYLINE before them.
bool startsEntity(const DXFParser::DXFGroup& group) {
    return group.code == 0 && group.name != "VERTEX" && group.name != "SEQEND";
}

// The bytes of file text one work unit of reading stands for.
constexpr std::size_t parsedBytesPerUnit = 8;

// What a record's group held in its list takes: the group (twice over, for
// the room a growing list keeps) and its value's text when that does not fit
// in the group.
std::uint64_t heldGroupBytes(const DXFParser::DXFGroup& group) {
    constexpr std::size_t textInPlace = 15;
    return 2 * sizeof(DXFParser::DXFGroup) + (group.name.capacity() > textInPlace ? group.name.capacity() : 0);
}

// The record's handle (group 5), as a refusal names it.
std::string handleOf(std::span<const DXFParser::DXFGroup> groups) {
    constexpr std::size_t longestHandle = 16;
    for (const DXFParser::DXFGroup& group : groups) {
        if (group.code == 5) {
            return group.name.substr(0, longestHandle);
        }
    }
    return {};
}

} // namespace

std::unique_ptr<DXFParser> DXFParser::open(const std::filesystem::path& path) {
    auto reader = StreamingLineReader::open(path);
    if (!reader) {
        return nullptr;
    }
    return std::unique_ptr<DXFParser>(new DXFParser(std::move(reader)));
}

DXFParser::DXFParser(std::unique_ptr<StreamingLineReader> lineReader) : lineReader_(std::move(lineReader)) {}

void DXFParser::parse() {
    if (!layerCallback) {
        Diagnostics::stopProgram("You forgot to set the layer callback before parsing");
    }
    if (!entityCallback) {
        Diagnostics::stopProgram("You forgot to set the entity callback before parsing");
    }
    while (readSection()) {
    }
    entityCallback = nullptr;
    layerCallback = nullptr;
}

// A code line that is not an integer is dropped and the next line is tried as
// a code, so stray lines shift the reading until it is back in step. Blanks
// after the code are accepted, as writers pad codes to a fixed width.
std::optional<DXFParser::DXFGroup> DXFParser::readGroup(NameCodes names) {
    while (auto codeLine = lineReader_->nextLineView()) {
        ++lineNumber_;
        std::size_t end = codeLine->size();
        while (end > 0 && ((*codeLine)[end - 1] == ' ' || (*codeLine)[end - 1] == '\t')) {
            --end;
        }
        const auto code = readImportInteger(codeLine->substr(0, end));
        if (!code) {
            continue;
        }
        const bool isName = *code == (names == NameCodes::layerTable ? 2 : 8) ||
                            (names == NameCodes::layerAndBlock && *code == 2);
        const auto value = isName ? lineReader_->nextWholeLineView() : lineReader_->nextRawLineView();
        if (!value) {
            inputEnded_ = true;
            return std::nullopt;
        }
        ++lineNumber_;
        // Reading a group costs about 80 ns and 1 ns a byte of its lines.
        constexpr std::uint64_t workPerGroup = 8;
        parseWork_.draw(ImportStage::parsing, workPerGroup + (codeLine->size() + value->size()) / parsedBytesPerUnit,
                        0);
        DXFGroup group{*code, valueText(*value, isName)};
        checkNumberValue(group);
        return group;
    }
    inputEnded_ = true;
    return std::nullopt;
}

// In a drawing of a code page, every byte above 127 is a character of it,
// whether or not the bytes around it would also read as UTF-8.
std::string DXFParser::valueText(std::string_view bytes, bool isName) const {
    const DXFCodePage* codePage = codePage_ && !versionWritesUTF8_ ? &*codePage_ : nullptr;
    const bool ascii = std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii && (!isName || codePage == nullptr || codePage->keepsASCII())) {
        return std::string(bytes); // the common case
    }
    if (isName) {
        // A name not valid text is mended and told where it is made.
        return codePage != nullptr ? codePage->decodeName(bytes) : nameOfUTF8Bytes(bytes);
    }
    std::string text = codePage != nullptr ? codePage->decode(bytes) : std::string(bytes);
    if (!Zovudidova::firstIllFormedUTF8(text)) {
        return text;
    }
    return repairUTF8(text);
}

namespace {

// Group codes whose values are floating-point numbers in every section.
bool holdsNumber(std::int64_t code) {
    return (code >= 10 && code <= 59) || (code >= 110 && code <= 149) || (code >= 210 && code <= 239) ||
           (code >= 1010 && code <= 1059);
}

// Whether the text reads as a DXF number, as the readers will read it. One
// pass over the characters for the form (sign, digits with at most one point,
// an exponent), run on every such value; the full reading only for the rare
// texts that could leave the range of numbers (an exponent, or very many digits).
bool readsAsNumber(std::string_view text) {
    std::size_t i = 0;
    const std::size_t n = text.size();
    const auto digitsFrom = [&text, n](std::size_t& position) {
        const std::size_t start = position;
        while (position < n && text[position] >= '0' && text[position] <= '9') {
            ++position;
        }
        return position - start;
    };
    if (i < n && (text[i] == '+' || text[i] == '-')) {
        ++i;
    }
    std::size_t digits = digitsFrom(i);
    if (i < n && text[i] == '.') {
        ++i;
        digits += digitsFrom(i);
    }
    if (digits == 0) {
        return false;
    }
    bool exponent = false;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        exponent = true;
        ++i;
        if (i < n && (text[i] == '+' || text[i] == '-')) {
            ++i;
        }
        if (digitsFrom(i) == 0) {
            return false;
        }
    }
    if (i != n) {
        return false;
    }
    constexpr std::size_t digitsThatStayInRange = 300;
    return (!exponent && digits < digitsThatStayInRange) || readDXFNumber(text).has_value();
}

} // namespace

void DXFParser::noteIncompleteRecord(std::string_view name, std::span<const DXFGroup> groups) {
    if (inputEnded_) {
        return; // the record the file was cut in: told with the cut
    }
    if (std::any_of(groups.begin(), groups.end(),
                    [](const DXFGroup& g) { return holdsNumber(g.code) && !readsAsNumber(g.name); })) {
        return; // told with the values that are no numbers
    }
    for (auto& [kind, count] : incompleteKindCounts_) {
        if (kind == name) {
            ++count;
            return;
        }
    }
    incompleteKindCounts_.emplace_back(name, 1);
}

void DXFParser::checkNumberValue(const DXFGroup& group) {
    if (!holdsNumber(group.code) || readsAsNumber(group.name)) {
        return;
    }
    // "0,5" or "-12,75": a number in the form of a locale that writes a comma.
    const std::size_t comma = group.name.find(',');
    std::string withPoint;
    if (comma != std::string::npos && group.name.find(',', comma + 1) == std::string::npos) {
        withPoint = group.name;
        withPoint[comma] = '.';
    }
    const bool decimalComma = !withPoint.empty() && readsAsNumber(withPoint);
    unreadableNumbers_.decimalCommas += decimalComma ? 1 : 0;
    if (unreadableNumbers_.count++ == 0) {
        unreadableNumbers_.firstLine = lineNumber_;
        unreadableNumbers_.firstValue = group.name.substr(0, 40);
        unreadableNumbers_.firstIsDecimalComma = decimalComma;
    }
}

std::optional<DXFSection> DXFParser::readSection() {
    while (auto group = readGroup()) {
        if (isMarker(*group, "ENDSEC")) {
            return DXFSection{"-Corrupt-"};
        }
        if (group->code != 2) {
            continue;
        }
        foundSection_ = true;
        currentSection_ = group->name.substr(0, 40);
        if (group->name == "HEADER") {
            readHeaderSection();
        } else if (group->name == "TABLES") {
            readTablesSection();
        } else if (group->name == "ENTITIES") {
            readEntitiesSection();
        } else if (group->name == "BLOCKS") {
            readBlocksSection();
        } else {
            skipSection();
        }
        if (inputEnded_ && !unclosedSection_) {
            unclosedSection_ = group->name.substr(0, 40);
        }
        return DXFSection{std::move(group->name)};
    }
    return std::nullopt;
}

bool DXFParser::endsSection(const DXFGroup& group) {
    if (group.code != 0) {
        return false;
    }
    if (group.name == "SECTION") {
        sectionsWithoutEnd_.push_back(currentSection_);
        return true;
    }
    return group.name == "ENDSEC";
}

void DXFParser::skipSection() {
    while (auto group = readGroup()) {
        if (endsSection(*group)) {
            return;
        }
    }
}

// Header variables are a code-9 name followed by their value groups; only the
// drawing unit and the code page are kept.
void DXFParser::readHeaderSection() {
    std::string variable;
    while (auto group = readGroup()) {
        if (endsSection(*group)) {
            return;
        }
        if (group->code == 9) {
            variable = group->name;
        } else if (variable == "$INSUNITS" && group->code == 70) {
            if (const auto units = readImportInteger(group->name)) {
                drawingUnits_ = *units;
            }
        } else if (variable == "$DWGCODEPAGE" && group->code == 3) {
            codePage_ = DXFCodePage::named(group->name);
            unknownCodePage_.reset();
            if (!codePage_) {
                unknownCodePage_ = group->name;
            }
        } else if (variable == "$ACADVER" && group->code == 1) {
            versionWritesUTF8_ = versionWritesUTF8(group->name);
        }
    }
}

void DXFParser::readTablesSection() {
    while (auto group = readGroup()) {
        if (endsSection(*group)) {
            return;
        }
        // A table that lacks its ENDTAB ends with the section.
        if (group->code == 2 && (group->name == "LAYER" ? readLayerTable() : skipTable())) {
            return;
        }
    }
}

bool DXFParser::skipTable() {
    while (auto group = readGroup()) {
        if (isMarker(*group, "ENDTAB")) {
            return false;
        }
        if (endsSection(*group)) {
            return true;
        }
    }
    return true;
}

// A record's properties are all groups between its code 2 and the next record's
// code 2, so the code-0 "LAYER" that opens the next record lands in them.
bool DXFParser::readLayerTable() {
    std::optional<std::string> pendingName;
    std::map<std::int64_t, std::string> properties;
    const auto reportPendingLayer = [&] {
        if (!pendingName) {
            return;
        }
        const auto flags = properties.find(70);
        const auto colour = properties.find(62);
        const bool frozen =
            flags != properties.end() && (readImportInteger(flags->second).value_or(0) & 1) != 0;
        const bool off = colour != properties.end() && readImportInteger(colour->second).value_or(0) < 0;
        if (frozen || off) {
            hiddenLayers_.insert(*pendingName);
        }
        if (layerCallback) {
            layerCallback(DXFLayer{*pendingName, properties});
        }
    };
    while (true) {
        auto group = readGroup(NameCodes::layerTable);
        if (!group || isMarker(*group, "ENDTAB") || endsSection(*group)) {
            reportPendingLayer();
            return !group || group->name != "ENDTAB";
        }
        if (group->code == 2) {
            reportPendingLayer();
            pendingName = std::move(group->name);
            properties.clear();
        } else {
            properties[group->code] = std::move(group->name);
        }
    }
}

bool DXFParser::onHiddenLayer(const std::string& layerName) const {
    return !hiddenLayers_.empty() && hiddenLayers_.contains(layerName);
}

void DXFParser::placeInDrawing(const DXFInsertion& insertion) {
    // Entity by entity and hatch by hatch, in the order of the block.
    placeInsertion(
        insertion,
        [this](DXFEntity entity) {
            if (onHiddenLayer(entity.layerName())) {
                ++hiddenLayerEntities_;
            } else if (entityCallback) {
                entityCallback(entity);
            }
        },
        [this](DXFHatch hatch) {
            if (onHiddenLayer(hatch.layerName)) {
                ++hiddenLayerEntities_;
            } else if (hatchCallback) {
                hatchCallback(hatch);
            }
        },
        modelKinds_);
}

void DXFParser::reportPendingEntity(const std::optional<std::string>& name, std::span<const DXFGroup> groups) {
    if (!name) {
        return;
    }
    // Paper space and hidden layers are told by the record's own groups.
    const DXFGroup* layer = nullptr;
    for (const DXFGroup& group : groups) {
        if (group.code == 67 && readImportInteger(group.name) == 1) {
            ++paperSpaceEntities_;
            return;
        }
        if (group.code == 8 && layer == nullptr) {
            layer = &group;
        }
    }
    if (layer != nullptr && onHiddenLayer(layer->name)) {
        ++hiddenLayerEntities_;
        return;
    }
    if (*name == "INSERT" || *name == "MINSERT") {
        if (const auto insertion = readInsert(groups)) {
            placeInDrawing(*insertion);
        }
        return;
    }
    for (const DXFEntity& entity : readEntity(*name, groups)) {
        if (entityCallback) {
            entityCallback(entity);
        }
    }
}

void DXFParser::readEntitiesSection() {
    std::optional<std::string> pendingName;
    std::vector<DXFGroup> groups;
    ImportBudget::Account heldGroups;
    std::size_t recordLine = 0;
    while (true) {
        auto group = readGroup(NameCodes::layerAndBlock);
        if (!group || endsSection(*group)) {
            placeBudgetAt(pendingName, recordLine, groups);
            reportPendingEntity(pendingName, groups);
            return;
        }
        if (startsEntity(*group)) {
            placeBudgetAt(pendingName, recordLine, groups);
            reportPendingEntity(pendingName, groups);
            pendingName = std::move(group->name);
            recordLine = lineNumber_ - 1;
            placeBudgetAt(pendingName, recordLine, {});
            groups.clear();
            heldGroups.giveBackAll();
        } else {
            heldGroups.draw(ImportStage::parsing, 0, heldGroupBytes(*group));
            groups.push_back(std::move(*group));
        }
    }
}

void DXFParser::placeBudgetAt(const std::optional<std::string>& name, std::size_t line,
                              std::span<const DXFGroup> groups) {
    if (budget_ != nullptr && name) {
        constexpr std::size_t longestName = 40;
        budget_->setPlace(ImportPlace{line, name->substr(0, longestName), handleOf(groups)});
    }
}

void DXFParser::readBlocksSection() {
    while (auto group = readGroup()) {
        if (endsSection(*group)) {
            break;
        }
        if (isMarker(*group, "BLOCK")) {
            // A block that lacks its ENDBLK ends where the next one begins, or with the section.
            BlockEnd end = readBlockDefinition();
            while (end == BlockEnd::nextBlock) {
                end = readBlockDefinition();
            }
            if (end == BlockEnd::section) {
                break;
            }
        }
    }
    // A block is resolved (the blocks it places placed in it) when something
    // first places it: a block that nothing places costs nothing and is
    // counted against no bound.
}

// The block's entities, hatches and references are kept as read; references are
// resolved once the BLOCKS section has ended.
DXFParser::BlockEnd DXFParser::readBlockDefinition() {
    const std::size_t blockLine = lineNumber_ - 1;
    std::optional<std::string> blockName;
    std::vector<BlockElement> elements;
    std::optional<std::string> pendingName;
    std::vector<DXFGroup> groups;
    ImportBudget::Account heldGroups;
    std::size_t recordLine = 0;
    // What the block's records leave out is the block's, counted where it is placed.
    LeftOutKinds kinds;
    kindCounts_ = &kinds;

    const auto collectPendingEntity = [&] {
        if (!pendingName) {
            return;
        }
        placeBudgetAt(pendingName, recordLine, groups);
        // What a block holds is held until the parse ends.
        ImportBudget::drawFromCurrent(ImportStage::parsing, 0, sizeof(BlockElement));
        if (*pendingName == "INSERT" || *pendingName == "MINSERT") {
            if (auto insertion = readInsert(groups)) {
                elements.emplace_back(std::move(*insertion));
            }
        } else if (*pendingName == "HATCH") {
            if (auto hatch = readHatch(groups)) {
                elements.emplace_back(std::move(*hatch));
            }
        } else {
            for (DXFEntity& entity : readEntity(*pendingName, groups)) {
                elements.emplace_back(std::move(entity));
            }
        }
    };

    BlockEnd end = BlockEnd::endBlock;
    while (true) {
        auto group = readGroup(NameCodes::layerAndBlock);
        if (!group || isMarker(*group, "ENDBLK")) {
            end = group ? BlockEnd::endBlock : BlockEnd::section;
            break;
        }
        if (isMarker(*group, "BLOCK")) {
            end = BlockEnd::nextBlock;
            break;
        }
        if (endsSection(*group)) {
            end = BlockEnd::section;
            break;
        }
        if (!blockName && group->code == 2) {
            blockName = std::move(group->name);
        } else if (startsEntity(*group)) {
            collectPendingEntity();
            pendingName = std::move(group->name);
            recordLine = lineNumber_ - 1;
            placeBudgetAt(pendingName, recordLine, {});
            groups.clear();
            heldGroups.giveBackAll();
        } else {
            heldGroups.draw(ImportStage::parsing, 0, heldGroupBytes(*group));
            groups.push_back(std::move(*group));
        }
    }
    collectPendingEntity();
    kindCounts_ = &modelKinds_;
    if (blockName) {
        blockLookupTable_.erase(*blockName);
        // A block defined again keeps the name it was given.
        const auto [entry, isNew] = blockDefinitions_.try_emplace(*blockName);
        BlockDefinition& definition = entry->second;
        std::string givenName = isNew ? blockNames_.nameFor(*blockName) : std::move(definition.givenName);
        definition = BlockDefinition{};
        definition.givenName = std::move(givenName);
        definition.elements = std::move(elements);
        definition.kinds = std::move(kinds);
        definition.line = blockLine;
    }
    return end;
}

void DXFParser::drawForHeldCopies(const DXFInsertion& insertion) const {
    const auto target = blockLookupTable_.find(insertion.blockName);
    if (target == blockLookupTable_.end()) {
        return;
    }
    // A block is held until the parse ends, the entities of the blocks it
    // places with it: an entity placed there costs about 1.5 µs and twice
    // its size (the room a growing list keeps).
    constexpr std::uint64_t workPerHeldEntity = 150;
    constexpr std::uint64_t bytesPerHeldEntity = 2 * sizeof(DXFEntity);
    const std::size_t copies = insertion.copies();
    const std::size_t each = target->second.cost.entities;
    ImportBudget::drawEachFromCurrent(ImportStage::blockExpansion,
                                      copies > SIZE_MAX / each ? SIZE_MAX : copies * each, workPerHeldEntity,
                                      bytesPerHeldEntity);
}

void DXFParser::resolveBlock(const std::string& name) {
    using State = BlockDefinition::State;
    std::vector<std::pair<const std::string*, BlockDefinition*>> stack;
    const auto entry = blockDefinitions_.find(name);
    if (entry == blockDefinitions_.end() || entry->second.state != State::unresolved) {
        return;
    }
    // The blocks are built where the reference that first places them
    // stands: the place it had is the import's place again after them.
    const std::optional<ImportPlace> place =
        budget_ != nullptr ? std::optional<ImportPlace>(budget_->place()) : std::nullopt;
    stack.emplace_back(&entry->first, &entry->second);
    entry->second.state = State::resolving;
    while (!stack.empty()) {
        BlockDefinition& definition = *stack.back().second;
        // The next reference to a block that is not resolved yet goes first.
        bool descended = false;
        while (definition.nextIndex < definition.elements.size() && !descended) {
            const auto* insertion = std::get_if<DXFInsertion>(&definition.elements[definition.nextIndex]);
            ++definition.nextIndex;
            if (insertion == nullptr) {
                continue;
            }
            const auto target = blockDefinitions_.find(insertion->blockName);
            if (target != blockDefinitions_.end() && target->second.state == State::unresolved) {
                target->second.state = State::resolving;
                stack.emplace_back(&target->first, &target->second);
                descended = true;
            }
        }
        if (descended) {
            continue;
        }
        buildBlock(*stack.back().first, definition);
        stack.pop_back();
    }
    if (place) {
        budget_->setPlace(*place);
    }
}

void DXFParser::buildBlock(const std::string& name, BlockDefinition& definition) {
    using State = BlockDefinition::State;
    placeBudgetAt("BLOCK", definition.line, {});
    DXFBlock block{definition.givenName, {}, {}, {}};
    LeftOutKinds kinds = std::move(definition.kinds);
    std::size_t depth = 1;
    for (BlockElement& element : definition.elements) {
        if (auto* entity = std::get_if<DXFEntity>(&element)) {
            block.entities.push_back(std::move(*entity));
        } else if (auto* hatch = std::get_if<DXFHatch>(&element)) {
            block.hatches.push_back(std::move(*hatch));
        } else {
            const auto& insertion = std::get<DXFInsertion>(element);
            const auto target = blockDefinitions_.find(insertion.blockName);
            if (target == blockDefinitions_.end()) {
                noteUndefinedBlock(insertion.blockName);
                continue;
            }
            // A block still being resolved refers back to this one: a cycle, as deep as any cap.
            const std::size_t targetDepth = target->second.state == State::resolved
                                                ? target->second.depth
                                                : expansionLimits.maximumNestingDepth;
            if (!expansionLimits.admitDepth(targetDepth + 1)) {
                continue;
            }
            depth = std::max(depth, targetDepth + 1);
            drawForHeldCopies(insertion);
            placeInsertion(
                insertion, [&block](DXFEntity placed) { block.entities.push_back(std::move(placed)); },
                [&block](DXFHatch placed) { block.hatches.push_back(std::move(placed)); }, kinds);
        }
    }
    definition.elements.clear();
    definition.elements.shrink_to_fit();
    definition.depth = depth;
    definition.state = State::resolved;
    blockKinds_.insert_or_assign(name, std::move(kinds));
    block.cost = DXFExpansionLimits::costOf(block);
    blockLookupTable_.insert_or_assign(name, std::move(block));
}

} // namespace VeltranePatterns
