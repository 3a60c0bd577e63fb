/*
 * Finds the user's data, configuration and state folders. Each public function hands xdgDirectory
 * its variable and a fallback under HOME. The variable's path wins when it is set, non-empty and
 * absolute; otherwise HOME's path, passing the same test, is joined with the fallback; otherwise
 * nothing is returned.
 */
#include "Dotfield/Platform/UserDirectories.hpp"

#include <cstdlib>

namespace Dotfield {

namespace {

std::optional<std::filesystem::path> absoluteFromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') {
        return std::nullopt;
    }
    std::filesystem::path path(value);
    // A relative value such as "data" counts as unset rather than being resolved against the
    // working directory.
    if (!path.is_absolute()) {
        return std::nullopt;
    }
    return path;
}

std::optional<std::filesystem::path> xdgDirectory(const char* variable, const char* fallbackUnderHome) {
    if (auto path = absoluteFromEnvironment(variable)) {
        return path;
    }
    if (auto home = absoluteFromEnvironment("HOME")) {
        return *home / fallbackUnderHome;
    }
    return std::nullopt;
}

} // namespace

std::optional<std::filesystem::path> userDataDirectory() {
    return xdgDirectory("XDG_DATA_HOME", ".local/share");
}

std::optional<std::filesystem::path> userConfigurationDirectory() {
    return xdgDirectory("XDG_CONFIG_HOME", ".config");
}

std::optional<std::filesystem::path> userStateDirectory() {
    return xdgDirectory("XDG_STATE_HOME", ".local/state");
}

} // namespace Dotfield
