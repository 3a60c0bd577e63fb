#pragma once
// The items printed with one solution, in printing order. The solution name is
// the layer's identity: the printing engine looks the solution up by it, and
// sets of disabled layers hold it. The empty name is a normal name.

#include <string>

#include "VeltranePatterns/Source/Pattern/PatternItemList.hpp"

namespace VeltranePatterns {

class SolutionLayer {
  public:
    SolutionLayer(PatternItemList patternItems, std::string solutionName)
        : patternItems_(std::move(patternItems)), solutionName_(std::move(solutionName)) {}

    const PatternItemList& patternItems() const { return patternItems_; }
    const std::string& solutionName() const { return solutionName_; }

  private:
    PatternItemList patternItems_;
    std::string solutionName_;
};

} // namespace VeltranePatterns
