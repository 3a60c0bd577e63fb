// Pattern::dataForXMLRepresentation and writeXMLRepresentation: the pattern as
// a pattern XML document, in memory or streamed to a file.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <system_error>

#include "VeltranePatterns/Source/Pattern/Pattern.hpp"
#include "VeltranePatterns/Source/XML/PatternItemElementWriters.hpp"
#include "VeltranePatterns/Source/XML/PatternXMLNames.hpp"
#include "VeltranePatterns/Source/XML/XMLElementWriter.hpp"

namespace VeltranePatterns {

namespace Names = PatternXMLNames;
namespace fs = std::filesystem;

namespace {

// A whole number, halves away from zero, still written as a double ("120.0").
double rounded(double value) {
    return std::round(value);
}

// Foresees the size of a document written into memory from what its first
// items took, and makes the room for it once: growing by steps would copy the
// document several times over, into fresh memory each time. Items are counted
// without being looked at (a walk over them all would cost a tenth of the
// writing); a forecast that falls short, as where polygons of many vertices
// come late, leaves the buffer growing as before. Until the forecast, the
// items have room for the least they can take, so that the text written
// before it does not grow through buffers thrown away (each a page fault per
// page in fresh memory).
class DocumentSizeForecast {
  public:
    DocumentSizeForecast(XMLElementWriter& writer, const std::vector<SolutionLayer>& layers,
                         const std::set<std::string>& disabledLayers) {
        for (const SolutionLayer& layer : layers) {
            if (!disabledLayers.contains(layer.solutionName())) {
                totalItems_ += layer.patternItems().size();
            }
        }
        forecastAtItem_ = std::max(totalItems_ / 16, smallestSample);
        writer.reserve(writer.bytesWritten() + totalItems_ * leastItemBytes);
    }

    void itemWritten(XMLElementWriter& writer) {
        if (forecastMade_ || !writer.inMemory()) {
            return;
        }
        if (itemsWritten_++ == 0) {
            itemsStartAt_ = writer.bytesWritten();
        }
        if (itemsWritten_ < forecastAtItem_ || itemsWritten_ >= totalItems_) {
            return;
        }
        forecastMade_ = true;
        const double perItem =
            static_cast<double>(writer.bytesWritten() - itemsStartAt_) / static_cast<double>(itemsWritten_);
        const double rest = perItem * static_cast<double>(totalItems_ - itemsWritten_);
        writer.reserve(writer.bytesWritten() + static_cast<std::size_t>(rest * 1.125) + slack);
    }

  private:
    // No item element is shorter: the shortest, a pause, takes 76 bytes.
    static constexpr std::size_t leastItemBytes = 64;
    // Below this many items a document is small enough to grow as it goes.
    static constexpr std::size_t smallestSample = 1024;
    // Room for the root's end and what the writer asks beyond its last byte.
    static constexpr std::size_t slack = 64 * 1024;

    std::size_t totalItems_ = 0;
    std::size_t forecastAtItem_ = 0;
    std::size_t itemsWritten_ = 0;
    std::size_t itemsStartAt_ = 0;
    bool forecastMade_ = false;
};

// Items lie scattered in memory, each in an allocation of its own, and a
// large pattern's do not stay in the cache: read as each is written, every
// item would stall its writing until it arrived from memory (a tenth of the
// time a document took). The three cache lines from an item's start, which
// hold all that is written of it (no kind takes more than 150 bytes) but a
// polygon's vertices, are asked for a couple of items ahead, so that they
// arrive while the items before them are written.
constexpr std::size_t itemsFetchedAhead = 2;

void fetchAhead(const PatternItem& item) {
    const char* const bytes = reinterpret_cast<const char*>(&item);
    __builtin_prefetch(bytes);
    __builtin_prefetch(bytes + 64);
    __builtin_prefetch(bytes + 128);
}

[[noreturn]] void throwFileError(const char* what, const fs::path& file, int error) {
    throw fs::filesystem_error(what, file, std::error_code(error, std::generic_category()));
}

} // namespace

void Pattern::writeXMLDocument(XMLElementWriter& writer, double scaleFactor, std::optional<double> featureWidth,
                               const std::set<std::string>& disabledLayers) const {
    writer.startElement(Names::root);

    writer.addProperty(Names::xMultiplier, xScaleFactor_);
    writer.addProperty(Names::yMultiplier, yScaleFactor_);
    writer.addProperty(Names::featureWidth, featureWidth.value_or(featureWidth_));
    if (gridSpacing_) {
        writer.addProperty(Names::gridSpacing, rounded(*gridSpacing_ * scaleFactor));
    }
    if (continuous_) {
        writer.addProperty(Names::continuous, std::string());
    }
    if (stayAtEndOfPatternWhenDone_) {
        writer.addProperty(Names::noReturn, std::string());
    }
    if (useSprayingInsteadOfDispensing_) {
        writer.addProperty(Names::enableSpraying, std::string());
    }
    if (canvasWidth_) {
        writer.addProperty(Names::canvasWidth, rounded(*canvasWidth_ * scaleFactor));
    }
    if (canvasHeight_) {
        writer.addProperty(Names::canvasHeight, rounded(*canvasHeight_ * scaleFactor));
    }

    for (const SolutionLayer& layer : solutionLayers_) {
        appendSolutionLayerElement(writer, layer);
    }
    DocumentSizeForecast forecast(writer, solutionLayers_, disabledLayers);
    for (const SolutionLayer& layer : solutionLayers_) {
        if (disabledLayers.contains(layer.solutionName())) {
            continue;
        }
        const std::string layerName = XMLElementWriter::escapedText(layer.solutionName());
        const PatternItemList& items = layer.patternItems();
        for (std::size_t i = 0; i < items.size(); ++i) {
            // A placed part is made here, written and let go of.
            const PatternItemPtr item = items[i];
            if (i + itemsFetchedAhead < items.size()) {
                if (const PatternItemPtr* ahead = items.wholeItem(i + itemsFetchedAhead)) {
                    fetchAhead(**ahead);
                }
            }
            if (!appendPatternItemElement(writer, *item, layerName, scaleFactor)) {
                std::printf("ERROR: Could not save item VeltranePatterns.%s\n",
                            std::string(patternItemKindName(item->kind())).c_str());
            }
            forecast.itemWritten(writer);
        }
    }
    writer.endElement();
}

std::string Pattern::dataForXMLRepresentation(double scaleFactor, std::optional<double> featureWidth,
                                              const std::set<std::string>& disabledLayers) const {
    XMLElementWriter writer;
    writeXMLDocument(writer, scaleFactor, featureWidth, disabledLayers);
    return writer.finish();
}

void Pattern::writeXMLRepresentation(const fs::path& file, double scaleFactor, std::optional<double> featureWidth,
                                     const std::set<std::string>& disabledLayers) const {
    const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
    std::string name = (folder / (file.filename().string() + ".XXXXXX")).string();
    const int descriptor = ::mkostemp(name.data(), O_CLOEXEC);
    if (descriptor < 0) {
        throwFileError("cannot create a temporary file", file, errno);
    }
    const fs::path temporary(name);
    int error = 0;
    try {
        XMLElementWriter writer(descriptor);
        writeXMLDocument(writer, scaleFactor, featureWidth, disabledLayers);
        writer.finish();
        error = writer.writeError();
    } catch (...) {
        ::close(descriptor);
        std::error_code ignored;
        fs::remove(temporary, ignored);
        throw;
    }
    if (error == 0 && ::fsync(descriptor) != 0) {
        error = errno;
    }
    if (::close(descriptor) != 0 && error == 0) {
        error = errno;
    }
    if (error == 0 && ::rename(temporary.c_str(), file.c_str()) != 0) {
        std::error_code ignored;
        const int renameError = errno;
        fs::remove(temporary, ignored);
        throwFileError("cannot replace the file", file, renameError);
    }
    if (error != 0) {
        std::error_code ignored;
        fs::remove(temporary, ignored);
        throwFileError("cannot write the file", file, error);
    }
}

} // namespace VeltranePatterns
