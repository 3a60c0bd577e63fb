#pragma once
// Log lines the operator or a support engineer must be able to find (a settings
// file that could not be read, a timer resumed once too often, an output that
// could not be made safe). Unlike the diagnostic hooks these are always
// written, one line each, to standard error and, once the program has named
// one, to a log file (a program started from the desktop has no terminal).

#include <cstdint>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "Dotfield/Platform/LogFile.hpp"

namespace Dotfield {

// Any thread.
void writeLogLine(std::string_view message);

// The line to the log file alone, not to standard error: the mark of a run's
// start, so that the file is there (and says which run wrote what) from the
// first second. Nothing without a log file. Any thread.
void writeLogFileLine(std::string_view message);

// From now on log lines also go to this file (bounded, see LogFile); none
// stops that. A file that cannot be written is said once on standard error.
void writeLogLinesToFile(std::optional<std::filesystem::path> file,
                         std::uintmax_t sizeLimit = LogFile::defaultSizeLimit);

// "what: cause", the cause's text being its what() (or "unknown error"), so
// a failure that is handled here still says why it happened.
std::string describeFailure(std::string_view what, const std::exception_ptr& cause);

} // namespace Dotfield
