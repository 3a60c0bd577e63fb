#pragma once
// The items an import left out because their values would make no sound
// item (ItemSoundness), counted for the one note the import gives of them.

#include <cstddef>
#include <optional>
#include <string>

#include "VeltranePatterns/Source/Items/ItemSoundness.hpp"

namespace VeltranePatterns {

class LeftOutItems {
  public:
    // One more item left out for the reason.
    void note(const UnsoundPatternItem& unsound);

    std::size_t count() const { return count_; }

    // "1 item was not imported: an arc's start angle is too large to place a
    // point on its circle within a motor step", or for more "3 items were not
    // imported: ... (the first: ...)"; nothing when none was left out.
    std::optional<std::string> summaryLine() const;

  private:
    std::size_t count_ = 0;
    std::string first_;
};

} // namespace VeltranePatterns
