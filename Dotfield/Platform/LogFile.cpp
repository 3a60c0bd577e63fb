/*
 * Appends timestamped lines to a bounded file with plain POSIX calls, all under the object's
 * mutex. Before each write, rotateIfFullLocked checks that the open descriptor still names the
 * file at the path, opens the file when none is open, and moves a full file to the previous path
 * before starting a new one. The record then goes out through the O_APPEND descriptor. After a
 * failure the descriptor is closed or left unopened, so the next append starts again from the
 * path, and the reason is kept for lastError.
 */
#include "Dotfield/Platform/LogFile.hpp"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Dotfield {

namespace {

// "2024-05-01 14:03:07.123 " in local time.
std::string logFileTimestamp() {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    std::tm local{};
    ::localtime_r(&now.tv_sec, &local);
    char text[40];
    const std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    std::string stamp(text, length);
    // Milliseconds 0 to 999 become three digits: 7 ms gives "007".
    const long milliseconds = (now.tv_nsec / 1000000) % 1000;
    stamp += '.';
    stamp += static_cast<char>('0' + milliseconds / 100);
    stamp += static_cast<char>('0' + milliseconds / 10 % 10);
    stamp += static_cast<char>('0' + milliseconds % 10);
    stamp += ' ';
    return stamp;
}

bool writeWhole(int descriptor, const std::string& bytes) {
    std::size_t written = 0;
    while (written < bytes.size()) {
        // write may take only part of the record; the loop goes on from where it stopped, and an
        // interrupted call is tried again rather than counted as failure.
        const ssize_t result = ::write(descriptor, bytes.data() + written, bytes.size() - written);
        if (result < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        written += static_cast<std::size_t>(result);
    }
    return true;
}

} // namespace

LogFile::LogFile(std::filesystem::path path, std::uintmax_t sizeLimit)
    : path_(std::move(path)), sizeLimit_(sizeLimit) {}

LogFile::~LogFile() {
    std::lock_guard lock(mutex_);
    closeLocked();
}

std::filesystem::path LogFile::previousPath() const {
    auto previous = path_;
    previous += ".1";
    return previous;
}

std::string LogFile::lastError() const {
    std::lock_guard lock(mutex_);
    return lastError_;
}

bool LogFile::append(std::string_view line) {
    std::string record = logFileTimestamp();
    record.append(line);
    record += '\n';
    std::lock_guard lock(mutex_);
    if (!rotateIfFullLocked(record.size())) {
        return false;
    }
    // O_APPEND: one write per line lands whole at the end, whoever else appends.
    if (!writeWhole(descriptor_, record)) {
        lastError_ = std::strerror(errno);
        // Closing after a failed write makes the next append reopen the path instead of reusing
        // this descriptor.
        closeLocked();
        return false;
    }
    return true;
}

bool LogFile::openLocked() {
    std::error_code error;
    std::filesystem::create_directories(path_.parent_path(), error);
    descriptor_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (descriptor_ < 0) {
        lastError_ = std::strerror(errno);
        return false;
    }
    return true;
}

void LogFile::closeLocked() {
    if (descriptor_ >= 0) {
        ::close(descriptor_);
        descriptor_ = -1;
    }
}

bool LogFile::rotateIfFullLocked(std::size_t incoming) {
    struct stat open {};
    struct stat named {};
    // The file open here is no longer the one at the path (moved aside by
    // another instance, or removed): the path's file is used from now on.
    if (descriptor_ >= 0 && (::fstat(descriptor_, &open) != 0 || ::stat(path_.c_str(), &named) != 0 ||
                             open.st_ino != named.st_ino || open.st_dev != named.st_dev)) {
        closeLocked();
    }
    if (descriptor_ < 0 && !openLocked()) {
        return false;
    }
    if (::fstat(descriptor_, &open) != 0) {
        lastError_ = std::strerror(errno);
        return false;
    }
    const auto size = static_cast<std::uintmax_t>(open.st_size);
    // An empty file is never rotated, so a record longer than the limit is still written. With a
    // limit of 100, a 150-byte record goes into an empty file, and the next record rotates it.
    if (size == 0 || size + incoming <= sizeLimit_) {
        return true;
    }
    closeLocked();
    std::error_code error;
    // A failed rename keeps its reason but still reopens the path, so lines keep going to the same
    // file.
    std::filesystem::rename(path_, previousPath(), error);
    if (error) {
        lastError_ = error.message();
    }
    return openLocked();
}

} // namespace Dotfield
