// The POLYLINE reader of polyface meshes: VERTEX records that are the mesh's
// vertices (flag 64 with 128) hold positions, and those that are faces (flag
// 128 alone) name up to four vertices by their numbers from 1 in groups 71 to
// 74, a negative number hiding the edge that starts at that vertex. Faces are
// drawn as their visible edges, each shared edge once.

#include <algorithm>
#include <array>
#include <cstdlib>
#include <set>
#include <utility>

#include "VeltranePatterns/Source/Import/DXF/DXFGroupValues.hpp"
#include "VeltranePatterns/Source/Import/DXF/DXFParser.hpp"

namespace VeltranePatterns {

using namespace DXFGroupValues;

namespace {

constexpr std::int64_t polyfaceVertexFlag = 64;
constexpr std::int64_t polyfaceRecordFlag = 128;

struct PendingPolyfaceRecord {
    PendingPoint position;
    std::int64_t flags = 0;
    std::array<std::int64_t, 4> corners{};
};

} // namespace

std::optional<std::vector<DXFEntity>> DXFParser::readPolyfaceMesh(std::span<const DXFGroup> groups) const {
    std::optional<std::string> layer;
    std::int64_t flags = 0;
    std::optional<PendingPolyfaceRecord> record;
    std::vector<Coordinate> vertices;
    std::vector<std::array<std::int64_t, 4>> faces;
    const auto completeRecord = [&] {
        if (!record) {
            return;
        }
        if ((record->flags & polyfaceRecordFlag) != 0 && (record->flags & polyfaceVertexFlag) == 0) {
            faces.push_back(record->corners);
        } else if (record->position.isComplete()) {
            vertices.push_back(record->position.coordinate());
        }
        record.reset();
    };
    for (const Group& g : groups) {
        if (g.code == 0) {
            completeRecord();
            if (g.name == "VERTEX") {
                record.emplace();
            }
        } else if (!record) {
            if (g.code == 8) {
                noteLayer(layer, g);
            } else if (g.code == 70) {
                noteFlags(flags, g);
            }
        } else if (g.code == 70) {
            noteFlags(record->flags, g);
        } else if (g.code >= 71 && g.code <= 74) {
            noteFlags(record->corners[static_cast<std::size_t>(g.code - 71)], g);
        } else {
            record->position.take(g, 10);
        }
    }
    completeRecord();
    if ((flags & polyfaceVertexFlag) == 0) {
        return std::nullopt;
    }
    std::vector<DXFEntity> edges;
    std::set<std::pair<std::int64_t, std::int64_t>> drawn;
    const auto vertexCount = static_cast<std::int64_t>(vertices.size());
    for (const auto& face : faces) {
        std::vector<std::int64_t> corners;
        for (const std::int64_t corner : face) {
            if (corner != 0) {
                corners.push_back(corner);
            }
        }
        for (std::size_t k = 0; corners.size() >= 2 && k < corners.size(); ++k) {
            const std::int64_t from = corners[k];
            const std::int64_t to = std::llabs(corners[(k + 1) % corners.size()]);
            if (from < 0 || from > vertexCount || to > vertexCount || from == to ||
                !drawn.emplace(std::min(from, to), std::max(from, to)).second) {
                continue;
            }
            edges.push_back(DXFEntity::Line{layerNameOr(layer), vertices[static_cast<std::size_t>(from - 1)],
                                            vertices[static_cast<std::size_t>(to - 1)]});
        }
    }
    return edges;
}

} // namespace VeltranePatterns
