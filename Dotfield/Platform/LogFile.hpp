#pragma once
// The always-on log's file: every line is appended with its local time, and
// the file is kept across runs. It stays bounded: once it has reached its
// size limit it becomes the one previous file ("<name>.1", replacing an older
// one) and a new file is started, so the log never takes more than about
// twice the limit. Another process appending to the same file (a second
// instance of the program) is safe: lines are appended whole, and a file
// moved aside by the other process is noticed and reopened.
//
// Threads: append() takes any thread; lines are never interleaved.

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>

namespace Dotfield {

class LogFile {
  public:
    static constexpr std::uintmax_t defaultSizeLimit = 1024 * 1024;

    // The folder is made when the first line is written.
    explicit LogFile(std::filesystem::path path, std::uintmax_t sizeLimit = defaultSizeLimit);
    ~LogFile();
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path previousPath() const;

    // Appends the line (a newline is added). False when it could not be
    // written; the reason is then in lastError().
    bool append(std::string_view line);
    std::string lastError() const;

  private:
    // With the mutex held.
    bool openLocked();
    void closeLocked();
    bool rotateIfFullLocked(std::size_t incoming);

    const std::filesystem::path path_;
    const std::uintmax_t sizeLimit_;
    mutable std::mutex mutex_;
    int descriptor_ = -1;
    std::string lastError_;
};

} // namespace Dotfield
