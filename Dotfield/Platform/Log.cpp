/*
 * Writes each log line to standard error and, once a log file is named, to that file through one
 * process-wide slot guarded by a mutex. The slot holds the file by shared pointer, so a writer
 * copies it under the lock and appends outside it, while writeLogLinesToFile may swap in another
 * file at any moment. A file that fails to append is reported on standard error once for each file
 * named.
 */
#include "Dotfield/Platform/Log.hpp"

#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

namespace Dotfield {

namespace {

struct LogFileSlot {
    std::mutex mutex;
    std::shared_ptr<LogFile> file;
    // The file's failure was said already.
    bool failureShown = false;
};

LogFileSlot& logFileSlot() {
    static LogFileSlot slot;
    return slot;
}

void writeToStandardError(const std::string& line) {
    // One fwrite per line, so lines of several threads do not interleave.
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

// To the log file, when one is named; its failure is said once on standard error.
void writeToLogFile(std::string_view message) {
    auto& slot = logFileSlot();
    std::shared_ptr<LogFile> file;
    {
        std::lock_guard lock(slot.mutex);
        // Copied under the lock and used after it: a file replaced meanwhile stays alive until
        // this append has returned.
        file = slot.file;
    }
    if (!file || file->append(message)) {
        return;
    }
    std::lock_guard lock(slot.mutex);
    // exchange lets only the first failure since the file was named print; writeLogLinesToFile
    // clears the flag for its new file.
    if (!std::exchange(slot.failureShown, true)) {
        writeToStandardError("Dotfield: The log file " + file->path().string() + " cannot be written (" +
                             file->lastError() + "); the log goes to standard error only\n");
    }
}

} // namespace

void writeLogLine(std::string_view message) {
    // Standard error gets the program prefix; the file gets the bare message, since LogFile adds
    // its own timestamp.
    std::string line = "Dotfield: ";
    line.append(message);
    line += '\n';
    writeToStandardError(line);
    writeToLogFile(message);
}

void writeLogFileLine(std::string_view message) {
    writeToLogFile(message);
}

void writeLogLinesToFile(std::optional<std::filesystem::path> file, std::uintmax_t sizeLimit) {
    auto made = file ? std::make_shared<LogFile>(std::move(*file), sizeLimit) : nullptr;
    auto& slot = logFileSlot();
    std::lock_guard lock(slot.mutex);
    slot.file = std::move(made);
    slot.failureShown = false;
}

std::string describeFailure(std::string_view what, const std::exception_ptr& cause) {
    std::string text(what);
    if (!cause) {
        return text;
    }
    text += ": ";
    try {
        std::rethrow_exception(cause);
    } catch (const std::exception& error) {
        text += error.what();
    } catch (...) {
        text += "unknown error";
    }
    return text;
}

} // namespace Dotfield
