#pragma once
// The solution layer names a DXF import gives the drawing's layers: each a
// name a pattern file keeps as it is, and each distinct layer a distinct name,
// so that a saved pattern reopens with the layers it was saved with.

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace VeltranePatterns {

class DXFLayerNames {
  public:
    // The name of the layer the drawing names so; each call is for a name not
    // given before. A name that is not valid text (bytes that are not UTF-8,
    // characters a pattern file cannot hold) has those replaced by U+FFFD; a
    // name another layer already has is followed by " (2)", " (3)", ...
    std::string nameFor(std::string_view drawingName);

    // One line for each name that was changed, in the order met, up to
    // mostNotedNames; one more line counts the rest. A long name is shown
    // by its beginning.
    std::vector<std::string> notes() const;
    static constexpr std::size_t mostNotedNames = 10;

  private:
    std::unordered_set<std::string> taken_;
    // The last number put after each name that was taken.
    std::unordered_map<std::string, std::size_t> lastCopy_;
    std::vector<std::string> notes_;
    std::size_t changedNames_ = 0;
};

} // namespace VeltranePatterns
