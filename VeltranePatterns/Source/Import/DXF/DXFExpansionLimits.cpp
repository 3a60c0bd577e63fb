/*
 * Bounds the work of expanding block references. costOf weighs a block once, by the positions of
 * its entities and by the edges and estimated boundary points of its hatch loops. admitExpansion
 * multiplies that weight by a reference's copies and adds it to running totals, refusing the
 * reference, and every one after it, once either total would pass its maximum. admitDepth refuses
 * references nested past maximumNestingDepth. reportedLines turns both kinds of refusal into error
 * lines in the order they first happened.
 */
#include "VeltranePatterns/Source/Import/DXF/DXFExpansionLimits.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <variant>

#include "VeltranePatterns/Source/Import/DXF/BulgeArcs.hpp"
#include "VeltranePatterns/Source/Import/DXF/DXFCurveEdges.hpp"
#include "VeltranePatterns/Source/Import/DXF/DXFNames.hpp"

namespace VeltranePatterns {

namespace {

// What one placed entity costs: its positions for the list cases, else 1.
std::size_t weight(const DXFEntity& entity) {
    // List cases weigh one per stored position (a spline its fit points, control points and knots
    // together); every other case weighs 1.
    const std::size_t positions = std::visit(
        [](const auto& e) -> std::size_t {
            using Case = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<Case, DXFEntity::LWPolyLine>) {
                return e.pointsAndBulgeValues.size();
            } else if constexpr (std::is_same_v<Case, DXFEntity::Multiline>) {
                return e.vertices.size() + e.offsetsFromBottom.size();
            } else if constexpr (std::is_same_v<Case, DXFEntity::PolyLine> || std::is_same_v<Case, DXFEntity::Solid>) {
                return e.points.size();
            } else if constexpr (std::is_same_v<Case, DXFEntity::Spline>) {
                return e.fitPoints.size() + e.controlPoints.size() + e.knotValues.size();
            } else {
                return 1;
            }
        },
        entity.value());
    // The max keeps an entity with an empty list at weight 1.
    return std::max<std::size_t>(positions, 1);
}

// The product, or the largest size where it would pass it.
std::size_t timesOrMost(std::size_t a, std::size_t b) {
    // Saturates instead of wrapping: with b = 2 and a above half the largest size the result is
    // the largest size; b = 0 gives 0.
    return b != 0 && a > std::numeric_limits<std::size_t>::max() / b ? std::numeric_limits<std::size_t>::max()
                                                                    : a * b;
}

} // namespace

std::size_t DXFBlockCost::hatchPoints(double scale) const {
    // Scales below 1, and nan or infinite ones, count as 1; above 1 the curved points grow by the
    // square root. Example: 10 straight points, 20 curved points and 5 curved edges at scale 4
    // give 10 + 40 + 5 = 55.
    const double grown = std::sqrt(std::max(std::isfinite(scale) ? scale : 1.0, 1.0));
    const double points = static_cast<double>(straightHatchPoints) + curvedHatchPoints * grown +
                          static_cast<double>(curvedHatchEdges);
    // Clamped before the cast, since converting a double past the largest size_t is undefined.
    return points >= static_cast<double>(std::numeric_limits<std::size_t>::max())
               ? std::numeric_limits<std::size_t>::max()
               : static_cast<std::size_t>(points);
}

DXFBlockCost DXFExpansionLimits::costOf(const DXFBlock& block) {
    DXFBlockCost cost{0};
    for (const DXFEntity& entity : block.entities) {
        cost.entities += VeltranePatterns::weight(entity);
    }
    for (const DXFHatch& hatch : block.hatches) {
        for (const auto& loop : hatch.loops) {
            // Each loop adds its edge count, at least 1, to the entity weight, on top of the
            // points counted below.
            cost.entities += std::max<std::size_t>(loop.size(), 1);
            for (const DXFEntity& edge : loop) {
                if (edge.getIf<DXFEntity::Line>() != nullptr) {
                    ++cost.straightHatchPoints;
                } else {
                    // Edges other than lines are estimated at hatchArcChordSag, and each also adds
                    // one point through curvedHatchEdges.
                    cost.curvedHatchPoints += static_cast<double>(hatchEdgePointEstimate(edge, hatchArcChordSag));
                    ++cost.curvedHatchEdges;
                }
            }
        }
    }
    // At least 1, so even an empty block costs work for each copy placed.
    cost.entities = std::max<std::size_t>(cost.entities, 1);
    return cost;
}

bool DXFExpansionLimits::admitDepth(std::size_t depth) {
    if (depth <= maximumNestingDepth) {
        return true;
    }
    if (!reportedDepth_) {
        reportedDepth_ = true;
        // Records whether the depth refusal came before any expansion refusal, so reportedLines
        // lists them in the order they happened; only the first depth refusal is recorded.
        depthFirst_ = !refusal_;
    }
    return false;
}

bool DXFExpansionLimits::admitExpansion(const DXFBlock& block, std::size_t copies, double scale) {
    // Once refused, every later reference is refused too and counted as skipped.
    if (refusal_) {
        ++refusal_->skipped;
        return false;
    }
    const std::size_t entities = timesOrMost(block.cost.entities, copies);
    const std::size_t hatchPoints = timesOrMost(block.cost.hatchPoints(scale), copies);
    const std::string what = "block \"" + notedDXFName(block.name) + "\", " +
                             (copies == 1 ? std::string() : std::to_string(copies) + " copies, ");
    // Compared against the room left rather than by adding, so the sum cannot overflow; the totals
    // never pass the maximums, since they grow only after both checks pass. Example: a maximum of
    // 1000 with 900 placed refuses a cost of 30 times 4 copies, since 120 > 100.
    if (entities > maximumExpandedEntities - expandedEntities_) {
        // The refused reference itself is the first one skipped, hence the count of 1.
        refusal_ = Refusal{"ERROR: Block references expand to more than " + std::to_string(maximumExpandedEntities) +
                               " entities; the remaining block references are skipped (the first, of " + what +
                               "would have placed " + std::to_string(entities) + ")",
                           1};
        return false;
    }
    if (hatchPoints > maximumExpandedHatchPoints - expandedHatchPoints_) {
        refusal_ = Refusal{"ERROR: Block references place hatches of more than " +
                               std::to_string(maximumExpandedHatchPoints) +
                               " boundary points; the remaining block references are skipped (the first, of " + what +
                               "would have placed " + std::to_string(hatchPoints) + ")",
                           1};
        return false;
    }
    // Totals grow only for an admitted expansion; a refusal adds nothing.
    expandedEntities_ += entities;
    expandedHatchPoints_ += hatchPoints;
    return true;
}

std::vector<std::string> DXFExpansionLimits::reportedLines() const {
    std::vector<std::string> lines;
    const std::string depth = "ERROR: Blocks are nested more than " + std::to_string(maximumNestingDepth) +
                              " deep; the deeper block references are skipped";
    // A depth refusal that came first goes before the expansion line, otherwise after it.
    if (reportedDepth_ && depthFirst_) {
        lines.push_back(depth);
    }
    if (refusal_) {
        lines.push_back(refusal_->line + (refusal_->skipped == 1
                                              ? std::string("; 1 block reference skipped")
                                              : "; " + std::to_string(refusal_->skipped) +
                                                    " block references skipped"));
    }
    if (reportedDepth_ && !depthFirst_) {
        lines.push_back(depth);
    }
    return lines;
}

} // namespace VeltranePatterns
