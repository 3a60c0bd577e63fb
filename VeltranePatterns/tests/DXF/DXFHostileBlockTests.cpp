// Block references that would place more than an import allows are weighed
// before anything of them is placed: the parse reports none of what they
// would have placed, and its one error line says how much that would have
// been and how many references were skipped.

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "VeltranePatterns/tests/DXF/DXFItemDescriptions.hpp"
#include "VeltranePatterns/tests/DXF/DXFTestSupport.hpp"

using namespace DXFTestSupport;

namespace DXFHostileBlocks {

// A MINSERT of the block: columns by rows copies, 3 apart.
Groups arrayOf(const std::string& name, int columns, int rows) {
    return {{0, "INSERT"}, {2, name},          {10, "0"}, {20, "0"}, {70, std::to_string(columns)},
            {71, std::to_string(rows)},        {44, "3"}, {45, "3"}};
}

const Groups hatchedCircle = hatchOf("H", {{{72, "2"}, {10, "0"}, {20, "0"}, {40, "1"}, {50, "0"}, {51, "360"}, {73, "1"}}});
const Groups oneLine{{0, "LINE"}, {8, "L"}, {10, "0"}, {20, "0"}, {11, "1"}, {21, "1"}};

// Blocks L1 to L50, each placing the one below twice; L0 holds a line.
std::string doublingBlocks() {
    std::vector<std::pair<std::string, Groups>> blocks{{"L0", oneLine}};
    for (int level = 1; level <= 50; ++level) {
        Groups twice = insertOf("L" + std::to_string(level - 1));
        const Groups other = insertOf("L" + std::to_string(level - 1), 1);
        twice.insert(twice.end(), other.begin(), other.end());
        blocks.push_back({"L" + std::to_string(level), twice});
    }
    return blocksSection(blocks);
}

} // namespace DXFHostileBlocks

TEST(DXFHostileBlocks, ReferencesPastTheBoundsAreRefusedBeforeAnythingIsPlaced) {
    using namespace DXFHostileBlocks;
    const std::string circleBlock = blocksSection({{"B", hatchedCircle}});
    Groups top;
    for (int i = 0; i < 2000; ++i) {
        const Groups one = insertOf("L50", i);
        top.insert(top.end(), one.begin(), one.end());
    }
    struct Case {
        const char* name;
        std::string text;
        std::string line;
    };
    const Case cases[] = {
        {"an array of 3000 by 3000 hatched circles", circleBlock + entitiesSection(arrayOf("B", 3000, 3000)),
         "ERROR: Block references expand to more than 2000000 entities; the remaining block references are skipped "
         "(the first, of block \"B\", 9000000 copies, would have placed 9000000); 1 block reference skipped"},
        // Each circle is followed in 99 chords and closed with 2 points.
        {"an array of 1000 by 1000 hatched circles", circleBlock + entitiesSection(arrayOf("B", 1000, 1000)),
         "ERROR: Block references place hatches of more than 2000000 boundary points; the remaining block "
         "references are skipped (the first, of block \"B\", 1000000 copies, would have placed 101000000); 1 block "
         "reference skipped"},
        // The definitions themselves stop where they would hold too much,
        // and every reference after that is skipped.
        {"blocks doubling 50 deep, the top placed 2000 times", doublingBlocks() + entitiesSection(top),
         "ERROR: Block references expand to more than 2000000 entities; the remaining block references are skipped "
         "(the first, of block \"L19\", would have placed 524288); 2061 block references skipped"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ParseRecord record = parseText(c.text);
        EXPECT_EQ(record.reportedLines, std::vector<std::string>{c.line});
        EXPECT_TRUE(record.entities.empty());
        EXPECT_TRUE(record.hatches.empty());
    }
}
