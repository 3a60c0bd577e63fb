#pragma once
// Small helpers shared by the DXF tests: fixture paths, temporary files and DXF
// text built from groups.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "VeltranePatterns/Source/Import/DXF/DXFParser.hpp"
#include "VeltranePatterns/tests/Support/TestOutputFile.hpp"

namespace DXFTestSupport {

inline std::filesystem::path fixture(const std::string& name) { return std::filesystem::path(DXF_FIXTURE_DIR) / name; }

// A file in a folder of its own for the running test, under the build's test output.
inline std::filesystem::path writeTemporaryFile(const std::string& name, const std::string& bytes) {
    return VeltranePatternsTests::writeTestOutputFile("dxf", name, bytes);
}

using Groups = std::vector<std::pair<int, std::string>>;

// The two lines of every group, code then value.
inline std::string dxfText(const Groups& groups) {
    std::string text;
    for (const auto& [code, value] : groups) {
        text += std::to_string(code) + "\n" + value + "\n";
    }
    return text;
}

// A file of one ENTITIES section holding the groups.
inline std::string entitiesSection(const Groups& groups) {
    Groups all{{0, "SECTION"}, {2, "ENTITIES"}};
    all.insert(all.end(), groups.begin(), groups.end());
    all.push_back({0, "ENDSEC"});
    all.push_back({0, "EOF"});
    return dxfText(all);
}

// A BLOCKS section holding one block definition per entry: name and groups;
// a block of the empty name has no name group.
inline std::string blocksSection(const std::vector<std::pair<std::string, Groups>>& blocks) {
    Groups all{{0, "SECTION"}, {2, "BLOCKS"}};
    for (const auto& [name, groups] : blocks) {
        all.push_back({0, "BLOCK"});
        all.push_back({8, "0"});
        if (!name.empty()) {
            all.push_back({2, name});
        }
        all.push_back({70, "0"});
        all.insert(all.end(), groups.begin(), groups.end());
        all.push_back({0, "ENDBLK"});
    }
    all.push_back({0, "ENDSEC"});
    return dxfText(all);
}

// A reference that places the block with its insertion point at (x, 0).
inline Groups insertOf(const std::string& name, double x = 0.0) {
    return {{0, "INSERT"}, {2, name}, {10, std::to_string(x)}, {20, "0"}};
}

// Everything one parse reports, in order.
struct ParseRecord {
    struct Insertion {
        std::string blockName;
        VeltranePatterns::Coordinate offset;
        VeltranePatterns::ScaleFactors scale;
        double rotationDegrees = 0.0;
    };
    std::vector<std::string> events; // "layer <name>", "entity <layer>", "hatch <layer>", "block <name>"
    std::vector<VeltranePatterns::DXFLayer> layers;
    std::vector<VeltranePatterns::DXFEntity> entities;
    std::vector<VeltranePatterns::DXFHatch> hatches;
    std::vector<Insertion> insertions;
    // What the caps on block references reported.
    std::vector<std::string> reportedLines;
};

struct ParseOptions {
    bool withBlockCallback = false;
    bool withHatchCallback = true;
    std::size_t maximumExpandedEntities = VeltranePatterns::DXFExpansionLimits::defaultMaximumExpandedEntities;
};

// Parses the file with every callback recording.
inline ParseRecord parseRecording(const std::filesystem::path& path, ParseOptions options = {}) {
    using namespace VeltranePatterns;
    ParseRecord record;
    auto parser = DXFParser::open(path);
    EXPECT_NE(parser, nullptr);
    if (!parser) {
        return record;
    }
    parser->expansionLimits.maximumExpandedEntities = options.maximumExpandedEntities;
    parser->layerCallback = [&](const DXFLayer& layer) {
        record.events.push_back("layer " + layer.name);
        record.layers.push_back(layer);
    };
    parser->entityCallback = [&](const DXFEntity& entity) {
        record.events.push_back("entity " + entity.layerName());
        record.entities.push_back(entity);
    };
    if (options.withHatchCallback) {
        parser->hatchCallback = [&](const DXFHatch& hatch) {
            record.events.push_back("hatch " + hatch.layerName);
            record.hatches.push_back(hatch);
        };
    }
    if (options.withBlockCallback) {
        parser->blockCallback = [&](const DXFBlock& block, const Coordinate& offset, const ScaleFactors& scale,
                                    const Angle& rotation) {
            record.events.push_back("block " + block.name);
            record.insertions.push_back({block.name, offset, scale, rotation.value(Zovudidova::AngleUnit::degrees)});
        };
    }
    parser->parse();
    record.reportedLines = parser->expansionLimits.reportedLines();
    return record;
}

inline ParseRecord parseText(const std::string& text, ParseOptions options = {}) {
    return parseRecording(writeTemporaryFile("drawing.dxf", text), options);
}

} // namespace DXFTestSupport
