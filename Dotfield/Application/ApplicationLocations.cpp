/*
 * Chooses the settings store, the file folder and the log file for either a real or a simulated
 * instrument. The simulated instrument uses names derived from simulatedInstrumentName beside the
 * real instrument's, so its settings, files and log stay apart.
 */
#include "Dotfield/Application/ApplicationLocations.hpp"

#include "Dotfield/Instrument/HelperFunctions/ApplicationSupportDirectory.hpp"
#include "Dotfield/Instrument/Settings/UserDefaults.hpp"
#include "Dotfield/Platform/Log.hpp"
#include "Dotfield/Platform/Settings/PersistentDefaults.hpp"
#include "Dotfield/Platform/UserDirectories.hpp"

namespace Dotfield {

namespace {

// One name shared by the simulated settings file, file subfolder and log file.
constexpr const char* simulatedInstrumentName = "simulated-instrument";

} // namespace

// A real instrument uses the standard settings. A simulated one gets a PersistentDefaults over its
// own file, whose path stays empty when no configuration folder is known.
std::shared_ptr<UserDefaults> applicationUserDefaults(bool simulatedInstrument) {
    if (!simulatedInstrument) {
        return UserDefaults::overStandardUserDefaults();
    }
    std::filesystem::path file;
    if (const auto configuration = userConfigurationDirectory()) {
        file = *configuration / "Dotfield" / (std::string(simulatedInstrumentName) + ".plist");
    } else {
        writeLogLine("No configuration folder is known: the simulated instrument's settings are not kept");
    }
    return std::make_shared<UserDefaults>(
        UserDefaults::StandardDefaults{std::make_shared<PersistentDefaults>(file)});
}

void useApplicationFileFolder(bool simulatedInstrument) {
    // An empty subfolder leaves the real instrument's files at the application folder itself.
    setApplicationSupportSubfolder(simulatedInstrument ? std::filesystem::path(simulatedInstrumentName)
                                                       : std::filesystem::path());
}

// With a state folder S, a simulated run logs to S/Dotfield/simulated-instrument.log and a real
// run to S/Dotfield/dotfield.log.
std::optional<std::filesystem::path> applicationLogFile(bool simulatedInstrument) {
    const auto state = userStateDirectory();
    if (!state) {
        return std::nullopt;
    }
    return *state / "Dotfield" /
           (simulatedInstrument ? std::string(simulatedInstrumentName) + ".log" : "dotfield.log");
}

void useApplicationLogFile(bool simulatedInstrument) {
    const auto file = applicationLogFile(simulatedInstrument);
    if (!file) {
        writeLogLine("No state folder is known: the log goes to standard error only");
    }
    // Called even when no file is known, with an empty optional.
    writeLogLinesToFile(file);
    // The file starts with the run, not with its first alert.
    writeLogFileLine(std::string("Dotfield ") + DOTFIELD_VERSION + " started" +
                     (simulatedInstrument ? " on the simulated instrument" : ""));
}

} // namespace Dotfield
