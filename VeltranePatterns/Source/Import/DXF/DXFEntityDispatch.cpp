// The choice of a reader by entity name, and block references: an INSERT either
// goes to blockCallback or is expanded into the placed entities of its block,
// once or as an array of copies.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

#include "VeltranePatterns/Source/Import/DXF/DXFGroupValues.hpp"
#include "VeltranePatterns/Source/Import/DXF/DXFParser.hpp"
#include "VeltranePatterns/Source/Import/ImportBudget.hpp"

namespace VeltranePatterns {

using namespace DXFGroupValues;

namespace {

// The records whose reader needs single values (a position, a radius, an
// angle). Lists of points too short to draw (a polyline of one vertex) are
// passed over without a word, and splines are counted on their own.
constexpr std::array<std::string_view, 5> readerNames{"ARC", "CIRCLE", "ELLIPSE", "LINE", "POINT"};

} // namespace

std::vector<DXFEntity> DXFParser::readEntity(std::string_view name, std::span<const DXFGroup> groups) {
    std::optional<DXFEntity> entity;
    if (name == "ARC") {
        entity = readArc(groups);
    } else if (name == "CIRCLE") {
        entity = readCircle(groups);
    } else if (name == "ELLIPSE") {
        entity = readEllipse(groups);
    } else if (name == "HATCH") {
        if (auto hatch = readHatch(groups); hatch && hatchCallback) {
            hatchCallback(*hatch);
        }
        return {};
    } else if (name == "LWPOLYLINE") {
        entity = readLWPolyline(groups);
    } else if (name == "LINE") {
        entity = readLine(groups);
    } else if (name == "MLINE") {
        entity = readMultiline(groups);
    } else if (name == "POINT") {
        entity = readPoint(groups);
    } else if (name == "POLYLINE") {
        if (auto edges = readPolyfaceMesh(groups)) {
            return std::move(*edges);
        }
        entity = readPolyline(groups);
    } else if (name == "SOLID") {
        entity = readSolid(groups, true);
    } else if (name == "3DFACE") {
        entity = readSolid(groups, false);
    } else if (name == "SPLINE") {
        entity = readSpline(groups);
        if (!entity) {
            ++unreadSplineCount_;
        }
    } else if (name == "INSERT" || name == "MINSERT") {
        std::vector<DXFEntity> placed;
        if (const auto insertion = readInsert(groups)) {
            placeInsertion(
                *insertion, [&placed](DXFEntity e) { placed.push_back(std::move(e)); },
                [this](DXFHatch hatch) {
                    if (hatchCallback) {
                        hatchCallback(hatch);
                    }
                },
                *kindCounts_);
        }
        return placed;
    } else {
        const auto* kind = std::find(unprintedKindNames.begin(), unprintedKindNames.end(), name);
        if (kind != unprintedKindNames.end()) {
            ++kindCounts_->unprinted[static_cast<std::size_t>(kind - unprintedKindNames.begin())];
        } else if (name != "VIEWPORT") {
            kindCounts_->noteOther(name);
        }
    }
    std::vector<DXFEntity> result;
    if (entity) {
        result.push_back(std::move(*entity));
    } else if (std::find(readerNames.begin(), readerNames.end(), name) != readerNames.end()) {
        noteIncompleteRecord(name, groups);
    }
    return result;
}

namespace {

// Whether the scale turns the block's circles and arcs (its hatches' arc edges
// included) into ellipses: x and y scaled by different amounts.
bool stretchesCircles(const DXFBlock& block, const ScaleFactors& scale) {
    const double x = std::fabs(scale.x), y = std::fabs(scale.y);
    if (std::fabs(x - y) <= 1e-9 * std::max(x, y)) {
        return false;
    }
    const auto round = [](const DXFEntity& entity) {
        return entity.getIf<DXFEntity::Arc>() != nullptr || entity.getIf<DXFEntity::Circle>() != nullptr;
    };
    if (std::any_of(block.entities.begin(), block.entities.end(), round)) {
        return true;
    }
    return std::any_of(block.hatches.begin(), block.hatches.end(), [&round](const DXFHatch& hatch) {
        return std::any_of(hatch.loops.begin(), hatch.loops.end(),
                           [&round](const auto& loop) { return std::any_of(loop.begin(), loop.end(), round); });
    });
}

} // namespace

void DXFParser::noteUndefinedBlock(const std::string& name) {
    if (undefinedBlockReferences_.count++ == 0) {
        undefinedBlockReferences_.firstName = notedDXFName(name);
    }
}

void DXFParser::LeftOutKinds::noteOther(std::string_view name, std::size_t count) {
    // A name is a line of the file: keep it short in the note.
    constexpr std::size_t longestName = 40;
    const std::string_view shown = name.substr(0, longestName);
    for (auto& [kind, kindCount] : others) {
        if (kind == shown) {
            kindCount += count;
            return;
        }
    }
    if (others.size() < maximumOtherKinds) {
        others.emplace_back(shown, count);
    } else if (others.size() == maximumOtherKinds) {
        others.emplace_back("other", count);
    } else {
        others.back().second += count;
    }
}

void DXFParser::LeftOutKinds::add(const LeftOutKinds& other, std::size_t times) {
    for (std::size_t kind = 0; kind < unprinted.size(); ++kind) {
        unprinted[kind] += other.unprinted[kind] * times;
    }
    for (const auto& [name, count] : other.others) {
        noteOther(name, count * times);
    }
}

std::size_t DXFParser::DXFInsertion::copies() const {
    const auto columnCount = static_cast<std::uint64_t>(columns);
    const auto rowCount = static_cast<std::uint64_t>(rows);
    constexpr std::uint64_t most = std::numeric_limits<std::size_t>::max();
    return static_cast<std::size_t>(columnCount > most / rowCount ? most : columnCount * rowCount);
}

Coordinate DXFParser::DXFInsertion::copyOffset(std::int64_t column, std::int64_t row) const {
    if (column == 0 && row == 0) {
        return offset;
    }
    const double dx = static_cast<double>(column) * columnSpacing;
    const double dy = static_cast<double>(row) * rowSpacing;
    const double c = Zovudidova::cos(rotation);
    const double s = Zovudidova::sin(rotation);
    return {offset.x + dx * c - dy * s, offset.y + dx * s + dy * c, offset.z};
}

void DXFParser::placeInsertion(const DXFInsertion& insertion, const std::function<void(DXFEntity)>& onEntity,
                               const std::function<void(DXFHatch)>& onHatch, LeftOutKinds& kinds) {
    resolveBlock(insertion.blockName);
    const auto stored = blockLookupTable_.find(insertion.blockName);
    if (stored == blockLookupTable_.end()) {
        noteUndefinedBlock(insertion.blockName);
        return;
    }
    const DXFBlock& block = stored->second;
    if (!expansionLimits.admitExpansion(block, insertion.copies(), std::fabs(insertion.scale.x))) {
        return;
    }
    if (!blockCallback && stretchesCircles(block, insertion.scale)) {
        ++unequallyScaledReferences_;
    }
    if (const auto left = blockKinds_.find(insertion.blockName); left != blockKinds_.end()) {
        kinds.add(left->second, insertion.copies());
    }
    // A copy costs about 100 ns an entity to place; what becomes of it
    // draws for itself.
    constexpr std::uint64_t workPerPlacedEntity = 10;
    for (std::int64_t row = 0; row < insertion.rows; ++row) {
        for (std::int64_t column = 0; column < insertion.columns; ++column) {
            ImportBudget::drawEachFromCurrent(ImportStage::blockExpansion, block.cost.entities, workPerPlacedEntity, 0);
            const Coordinate offset = insertion.copyOffset(column, row);
            if (blockCallback) {
                blockCallback(block, offset, insertion.scale, insertion.rotation);
                continue;
            }
            for (const DXFEntity& entity : block.entities) {
                onEntity(entity.correctForOffset(offset, insertion.scale, insertion.rotation));
            }
            for (const DXFHatch& hatch : block.hatches) {
                onHatch(hatch.correctForOffset(offset, insertion.scale, insertion.rotation));
            }
        }
    }
}

// The block is looked up when the reference is placed. Column and row counts
// below 1 count as 1; the reference's own layer is not used. A place, scale,
// rotation or spacing written as no number (nan, a decimal comma) leaves the
// reference out, as the note on such values says, rather than placing the
// block by the value a missing group would have.
std::optional<DXFParser::DXFInsertion> DXFParser::readInsert(std::span<const DXFGroup> groups) const {
    const std::string* blockName = nullptr;
    std::optional<double> x, y, z, scaleX, scaleY, scaleZ, rotation, columnSpacing, rowSpacing;
    std::int64_t columns = 1, rows = 1;
    bool unreadable = false;
    const auto read = [&unreadable](std::optional<double>& value, const Group& g) {
        value = number(g);
        unreadable = unreadable || !value;
    };
    for (const Group& g : groups) {
        switch (g.code) {
        case 2: blockName = &g.name; break;
        case 10: read(x, g); break;
        case 20: read(y, g); break;
        case 30: read(z, g); break;
        case 41: read(scaleX, g); break;
        case 42: read(scaleY, g); break;
        case 43: read(scaleZ, g); break;
        case 44: read(columnSpacing, g); break;
        case 45: read(rowSpacing, g); break;
        case 50: read(rotation, g); break;
        case 70: noteFlags(columns, g); break;
        case 71: noteFlags(rows, g); break;
        default: break;
        }
    }
    if (blockName == nullptr || unreadable) {
        return std::nullopt;
    }
    return DXFInsertion{*blockName,
                        {x.value_or(0.0), y.value_or(0.0), z.value_or(0.0)},
                        {scaleX.value_or(1.0), scaleY.value_or(1.0), scaleZ.value_or(1.0)},
                        Zovudidova::degrees(rotation.value_or(0.0)),
                        std::max<std::int64_t>(columns, 1),
                        std::max<std::int64_t>(rows, 1),
                        columnSpacing.value_or(0.0),
                        rowSpacing.value_or(0.0)};
}

const std::string& DXFParser::layerNameOr(const std::optional<std::string>& layer) const {
    return layer ? *layer : defaultLayerName;
}

} // namespace VeltranePatterns
