/*
 * Holds the topography map in force and mirrors it to a default file. The map is created on first
 * access by reading that file. Every adopt, clear included, replaces the map and writes it back.
 * readForImport builds a separate map that only replaces the one in force once the caller adopts
 * it. Loading and saving the default file log their failures rather than throwing, leaving the map
 * in memory as it was or empty.
 */
#include "Dotfield/Calibration/TopographyMapping/TopographyMapStore.hpp"

#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "Dotfield/Instrument/HelperFunctions/ApplicationSupportDirectory.hpp"
#include "Dotfield/Robotics/SurfaceTopographyMap.hpp"
#include "Diagnostics/DiagnosticHooks.hpp"

namespace Dotfield {

TopographyMapStore::TopographyMapStore()
    : TopographyMapStore([] { return applicationSupportDirectory(SurfaceTopographyMap::fileName); }) {}

TopographyMapStore::TopographyMapStore(DefaultFileLocation defaultFile) : defaultFile_(std::move(defaultFile)) {}

std::filesystem::path TopographyMapStore::defaultFile() const {
    try {
        return defaultFile_();
    } catch (const std::exception& error) {
        Diagnostics::printWithContext(std::string("No folder for the topography map: ") + error.what());
        // An empty path stands for having no folder; loading and saving then skip the file.
        return {};
    }
}

const std::shared_ptr<SurfaceTopographyMap>& TopographyMapStore::map() {
    if (!map_) {
        // The empty map is in place before loading, so a failed read leaves an empty map and map()
        // never answers null.
        map_ = std::make_shared<SurfaceTopographyMap>();
        loadDefaultTopographyMap();
    }
    return map_;
}

std::shared_ptr<const SurfaceTopographyMap> TopographyMapStore::mapForPrinting(bool shouldCorrect) {
    // Null means print without correction: either correction is off or the map has no points.
    if (!shouldCorrect || map()->isEmpty()) {
        return nullptr;
    }
    return map_;
}

void TopographyMapStore::adopt(std::shared_ptr<SurfaceTopographyMap> map) {
    // Saving follows at once, so the default file follows each adopted map unless the write fails,
    // which is only logged.
    map_ = std::move(map);
    saveDefaultTopographyMap();
}

void TopographyMapStore::clear() { adopt(std::make_shared<SurfaceTopographyMap>()); }

std::shared_ptr<SurfaceTopographyMap> TopographyMapStore::readForImport(const std::filesystem::path& file) {
    auto map = std::make_shared<SurfaceTopographyMap>(file);
    if (map->isEmpty()) {
        // Adopting it would empty the map in force and its default file.
        throw Diagnostics::logAndReturnError(std::runtime_error("The file holds no topography point"));
    }
    return map;
}

void TopographyMapStore::exportTo(const std::filesystem::path& file) { map()->write(file); }

void TopographyMapStore::loadDefaultTopographyMap() {
    const auto file = defaultFile();
    // No map saved yet (a first run) leaves the map empty without a word.
    std::error_code lookError;
    // A failed existence check sets lookError and falls through to the read, so that error is
    // logged as a failed read rather than taken as a missing file.
    if (file.empty() || (!std::filesystem::exists(file, lookError) && !lookError)) {
        if (!map_) {
            map_ = std::make_shared<SurfaceTopographyMap>();
        }
        return;
    }
    try {
        map_ = std::make_shared<SurfaceTopographyMap>(file);
    } catch (const std::exception& error) {
        Diagnostics::printWithContext(std::string("The default topography map was not read: ") + error.what());
        // A failed read keeps any map already present instead of discarding it.
        if (!map_) {
            map_ = std::make_shared<SurfaceTopographyMap>();
        }
    }
}

void TopographyMapStore::saveDefaultTopographyMap() {
    const auto file = defaultFile();
    if (file.empty()) {
        return;
    }
    try {
        map()->write(file);
    } catch (const std::exception& error) {
        Diagnostics::printWithContext(std::string("The default topography map was not written: ") +
                                           error.what());
    }
}

} // namespace Dotfield
