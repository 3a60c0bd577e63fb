#pragma once
// Caps on what block references may expand to in one parse. Every expansion
// copies a block's entities, and a block may hold references to other blocks,
// so a small hostile file can describe an exponential number of entities. A
// reference is weighed before anything of it is placed, by what its block
// costs (DXFBlockCost, worked out once per block) times its copies: the
// entities that references produce (an entity with a list of positions
// counting once per position, every copy of an array counted), the points
// their hatches' boundaries are followed in, and the nesting depth of blocks
// are capped. The first reference that would pass a total is skipped, and so
// is every one after it; a reference that would nest too deep (a block that
// refers to itself included) is skipped. Each cap reports one "ERROR: " line
// per parse, with what the first skipped reference would have placed and how
// many were skipped.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "VeltranePatterns/Source/Import/DXF/DXFRecords.hpp"

namespace VeltranePatterns {

class DXFExpansionLimits {
public:
    // A few hundred megabytes and a few seconds of placed entities.
    static constexpr std::size_t defaultMaximumExpandedEntities = 2'000'000;
    // As many points as an import's hatches may take together.
    static constexpr std::size_t defaultMaximumExpandedHatchPoints = 2'000'000;
    static constexpr std::size_t defaultMaximumNestingDepth = 64;

    std::size_t maximumExpandedEntities = defaultMaximumExpandedEntities;
    std::size_t maximumExpandedHatchPoints = defaultMaximumExpandedHatchPoints;
    std::size_t maximumNestingDepth = defaultMaximumNestingDepth;

    // True when a block of the depth may be stored; else reports the depth line once.
    bool admitDepth(std::size_t depth);
    // True when the copies of a block, placed at the scale (the magnitude of
    // x's), may be expanded; their cost is then charged to the totals. Else
    // this reference and every later one are skipped.
    bool admitExpansion(const DXFBlock& block, std::size_t copies, double scale);

    std::size_t expandedEntities() const { return expandedEntities_; }
    // The lines reported so far, in order.
    std::vector<std::string> reportedLines() const;

    // What one copy of the block costs, from its entities and hatches.
    static DXFBlockCost costOf(const DXFBlock& block);

private:
    // The first reference skipped for a total, and what it would have placed.
    struct Refusal {
        std::string line;
        std::size_t skipped = 0;
    };

    std::size_t expandedEntities_ = 0;
    std::size_t expandedHatchPoints_ = 0;
    bool reportedDepth_ = false;
    std::optional<Refusal> refusal_;
    // The depth line, then the total's, in the order they were met.
    bool depthFirst_ = false;
};

} // namespace VeltranePatterns
