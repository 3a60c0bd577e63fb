#include "VeltranePatterns/Source/XML/PatternXMLReader.hpp"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <unordered_map>

#include "VeltranePatterns/Source/Import/ImportMessages.hpp"
#include "VeltranePatterns/Source/Import/ImportProblems.hpp"
#include "VeltranePatterns/Source/Pattern/PatternItemArrayContainer.hpp"
#include "VeltranePatterns/Source/XML/PatternItemElementReaders.hpp"
#include "VeltranePatterns/Source/XML/PatternXMLNames.hpp"
#include "VeltranePatterns/Source/XML/XMLNodes.hpp"
#include "VeltranePatterns/Source/XML/XMLRootChildStream.hpp"

namespace VeltranePatterns {

namespace Names = PatternXMLNames;

namespace {

// Minimum and maximum of every axis over the items read so far. Values that
// are not a number are left out, so one item with a "nan" coordinate does not
// turn the pattern's limits into NaN (against which every range test passes).
class RunningLimits {
  public:
    void include(const Limits& limits) {
        fold(minimum_.x, limits.minX, true);
        fold(maximum_.x, limits.maxX, false);
        fold(minimum_.y, limits.minY, true);
        fold(maximum_.y, limits.maxY, false);
        fold(minimum_.z, limits.minZ, true);
        fold(maximum_.z, limits.maxZ, false);
    }

    Pattern::Triple minimum() const { return resolved(minimum_); }
    Pattern::Triple maximum() const { return resolved(maximum_); }

  private:
    struct OptionalTriple {
        std::optional<double> x, y, z;
    };

    static void fold(std::optional<double>& running, double value, bool takeSmaller) {
        if (std::isnan(value)) {
            return;
        }
        if (!running || (takeSmaller ? value < *running : value > *running)) {
            running = value;
        }
    }

    static Pattern::Triple resolved(const OptionalTriple& t) {
        return {t.x.value_or(0.0), t.y.value_or(0.0), t.z.value_or(0.0)};
    }

    OptionalTriple minimum_;
    OptionalTriple maximum_;
};

// A number setting as the file has it: its value, or the line of its last
// occurrence when that did not convert or was negative where the setting
// cannot be.
struct NumberSetting {
    std::optional<double> value;
    long damagedOnLine = 0;
    bool negative = false;
};

struct PatternSettings {
    NumberSetting xMultiplier, yMultiplier, featureWidth, gridSpacing, canvasWidth, canvasHeight;
    bool continuous = false;
    bool noReturn = false;
    bool spraying = false;

    struct Entry {
        const char* name;
        NumberSetting PatternSettings::*field;
        // What the pattern has instead of a value that does not convert.
        const char* instead;
        // Whether a negative value is refused as well. A negative feature
        // width leaves fills and polygons without a tool path (they would
        // print nothing that the preview shows) and is no width the document
        // window can show.
        bool refusesNegative;
    };
    static constexpr Entry numbers[] = {
        {Names::xMultiplier, &PatternSettings::xMultiplier, "the multiplier 1.0 is used", false},
        {Names::yMultiplier, &PatternSettings::yMultiplier, "the multiplier 1.0 is used", false},
        {Names::featureWidth, &PatternSettings::featureWidth, "the feature width 50.0 is used", true},
        {Names::gridSpacing, &PatternSettings::gridSpacing, "the pattern has no grid spacing", false},
        {Names::canvasWidth, &PatternSettings::canvasWidth, "the pattern has no canvas width", false},
        {Names::canvasHeight, &PatternSettings::canvasHeight, "the pattern has no canvas height", false},
    };

    // Stores the setting of a root child; false when the name is not a setting.
    bool read(std::string_view name, const xmlNode* element) {
        for (const Entry& entry : numbers) {
            if (name == entry.name) {
                NumberSetting& setting = this->*entry.field;
                setting.value = xmlNumberValue(element);
                setting.negative = entry.refusesNegative && setting.value && *setting.value < 0.0;
                if (setting.negative) {
                    setting.value.reset();
                }
                setting.damagedOnLine = setting.value ? 0 : std::max(xmlLineOf(element), 1L);
                return true;
            }
        }
        if (name == Names::continuous) {
            continuous = true;
        } else if (name == Names::noReturn) {
            noReturn = true;
        } else if (name == Names::enableSpraying) {
            spraying = true;
        } else {
            return false;
        }
        return true;
    }

    // One line for every number setting whose value did not convert or was refused.
    std::vector<std::string> notes() const {
        ImportProblems problems;
        for (const Entry& entry : numbers) {
            const NumberSetting& setting = this->*entry.field;
            if (setting.damagedOnLine > 0) {
                const std::string problem = setting.negative ? "<" + std::string(entry.name) + "> is negative"
                                                             : notANumberProblem(entry.name);
                problems.note(problem + ", so " + entry.instead,
                              static_cast<std::size_t>(setting.damagedOnLine));
            }
        }
        return problems.summaryLines();
    }
};

// Items collected per layer name, layers in the order in which they are
// first declared ("solutionlayer") or named by an item. A declared layer that
// no item names is kept empty: the writer declares every layer, so one
// without items (or a disabled one) reads back as it was written.
class LayerCollector {
  public:
    void declare(const std::string& layerName) { container(layerName); }

    void collect(const std::string& layerName, PatternItemPtr item) {
        limits_.include(item->limits());
        container(layerName).items.push_back(std::move(item));
    }

    std::vector<SolutionLayer> layers() {
        std::vector<SolutionLayer> layers;
        layers.reserve(layerNames_.size());
        for (const std::string& name : layerNames_) {
            layers.emplace_back(std::move(containers_.at(name)->items), name);
        }
        return layers;
    }

    const RunningLimits& limits() const { return limits_; }

  private:
    PatternItemArrayContainer& container(const std::string& layerName) {
        auto found = containers_.find(layerName);
        if (found == containers_.end()) {
            layerNames_.push_back(layerName);
            found = containers_.emplace(layerName, std::make_shared<PatternItemArrayContainer>()).first;
        }
        return *found->second;
    }

    RunningLimits limits_;
    std::vector<std::string> layerNames_;
    std::unordered_map<std::string, std::shared_ptr<PatternItemArrayContainer>> containers_;
};

// The text of the last "solutionname" child of a "solutionlayer", or none.
std::optional<std::string> declaredLayerName(const xmlNode* declaration) {
    std::optional<std::string> layerName;
    std::string buffer;
    for (const xmlNode* child = declaration->children; child != nullptr; child = child->next) {
        if (xmlElementName(child, buffer) == Names::solutionName) {
            layerName = xmlTextContent(child);
        }
    }
    return layerName;
}

// What the reading says of arc fills whose radii are equal: they are read,
// but print one arc and are drawn as it, not as an area.
std::string withoutBandNote(std::size_t count) {
    if (count == 1) {
        return "1 arc fill has no band between its radii: it prints one arc and is drawn as that arc";
    }
    return std::to_string(count) +
           " arc fills have no band between their radii: each prints one arc and is drawn as that arc";
}

// Reads the settings and items of the root's children as they stream past.
class PatternBuilder {
  public:
    void visit(const xmlNode* child) {
        const std::string_view name = xmlElementName(child, buffer_);
        if (name == Names::solutionLayer) {
            if (const std::optional<std::string> layerName = declaredLayerName(child)) {
                collector_.declare(*layerName);
            }
            return;
        }
        if (name.empty() || settings_.read(name, child) || !isPatternItemElementName(name)) {
            return;
        }
        ReadPatternItems read = readPatternItemElement(name, child);
        if (read.enclosesNoArea) {
            ++(name == Names::polygon ? polygonsWithoutArea_ : fillsWithoutArea_);
        }
        if (read.withoutBand) {
            ++arcFillsWithoutBand_;
        }
        if (read.problem) {
            ++leftOutCount_;
            leftOut_.note(*read.problem, static_cast<std::size_t>(std::max(xmlLineOf(child), 1L)));
            return;
        }
        for (PatternItemPtr& item : read.items) {
            collector_.collect(read.solution, std::move(item));
        }
    }

    // A grid spacing or canvas size the file does not give stays absent, so
    // that the pattern reads back as it was written.
    std::shared_ptr<Pattern> pattern() {
        return std::make_shared<Pattern>(
            Zovudidova::DistanceUnit::microns, settings_.xMultiplier.value.value_or(1.0),
            settings_.yMultiplier.value.value_or(1.0), settings_.featureWidth.value.value_or(50.0),
            settings_.gridSpacing.value, settings_.canvasWidth.value, settings_.canvasHeight.value,
            std::nullopt, settings_.continuous, settings_.spraying, settings_.noReturn, collector_.layers(),
            collector_.limits().minimum(), collector_.limits().maximum());
    }

    // The items left out, headed by their count, then the polygons and the
    // fills left out for enclosing no area, then the arc fills without a
    // band, then the settings that did not convert.
    std::vector<std::string> notes(std::string_view documentName) const {
        std::vector<std::string> notes;
        if (leftOutCount_ > 0) {
            const bool one = leftOutCount_ == 1;
            std::string heading = std::to_string(leftOutCount_) + (one ? " item" : " items");
            if (!documentName.empty()) {
                heading += " of \u201C" + std::string(documentName) + "\u201D";
            }
            heading += one ? " could not be read and was left out:" : " could not be read and were left out:";
            notes.push_back(std::move(heading));
            for (std::string& line : leftOut_.summaryLines()) {
                notes.push_back(std::move(line));
            }
        }
        for (std::optional<std::string> withoutArea :
             {noAreaNote(polygonsWithoutArea_), noAreaNote(fillsWithoutArea_, "fill")}) {
            if (withoutArea) {
                notes.push_back(std::move(*withoutArea));
            }
        }
        if (arcFillsWithoutBand_ > 0) {
            notes.push_back(withoutBandNote(arcFillsWithoutBand_));
        }
        for (std::string& line : settings_.notes()) {
            notes.push_back(std::move(line));
        }
        return notes;
    }

  private:
    PatternSettings settings_;
    LayerCollector collector_;
    std::string buffer_;
    std::size_t leftOutCount_ = 0;
    std::size_t polygonsWithoutArea_ = 0;
    std::size_t fillsWithoutArea_ = 0;
    std::size_t arcFillsWithoutBand_ = 0;
    ImportProblems leftOut_;
};

template <typename Input> ImportedPattern readPattern(const Input& input, std::string_view documentName) {
    PatternBuilder builder;
    if (!visitXMLRootChildren(input, [&builder](const xmlNode* child) { builder.visit(child); })) {
        return {};
    }
    return {builder.pattern(), builder.notes(documentName)};
}

} // namespace

ImportedPattern readPatternXMLData(std::string_view bytes, std::string_view documentName) {
    return readPattern(bytes, documentName);
}

ImportedPattern readPatternXMLFile(const std::filesystem::path& url) {
    return readPattern(url, url.filename().string());
}

std::shared_ptr<Pattern> patternFromXMLData(std::string_view bytes) {
    return readPatternXMLData(bytes).pattern;
}

std::shared_ptr<Pattern> patternFromXMLFile(const std::filesystem::path& url) {
    return readPatternXMLFile(url).pattern;
}

} // namespace VeltranePatterns
