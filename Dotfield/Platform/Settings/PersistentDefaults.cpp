/*
 * Keeps a dictionary of settings in memory and saves it to one property-list file in the
 * background. The constructor removes leftover temporary files, loads the file and starts a saver
 * thread. setObject records each real change and sets a save deadline; the saver thread sleeps
 * until that deadline and calls flush, and the destructor stops that thread and flushes once more.
 * mutex_ guards the values and the save bookkeeping, while writeMutex_ lets one flush write at a
 * time without blocking readers and setters during the disk write. A file that cannot be read is
 * moved aside, or, when that fails, never saved over.
 */
#include "Dotfield/Platform/Settings/PersistentDefaults.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "Dotfield/Platform/Files/StaleTemporaryFiles.hpp"
#include "Dotfield/Platform/Files/TextFiles.hpp"
#include "Dotfield/Platform/Log.hpp"
#include "Dotfield/Platform/Settings/PropertyListFormat.hpp"
#include "Dotfield/Platform/ThreadName.hpp"
#include "Dotfield/Platform/UserDirectories.hpp"

namespace Dotfield {

namespace fs = std::filesystem;

namespace {

// Settings files are small; a far larger file is not one of ours.
constexpr std::uintmax_t largestReadableFile = 64ull * 1024 * 1024;

std::string systemError(int error) {
    return std::strerror(error);
}

// Reads the whole file; throws std::runtime_error with the reason.
std::string readWholeFile(const fs::path& file) {
    std::error_code error;
    // Also fails for a missing file or one that cannot be inspected; the reason becomes the
    // exception message.
    const auto size = fs::file_size(file, error);
    if (error) {
        throw std::runtime_error(error.message());
    }
    // 64 MiB; a larger file is refused before any of it is read.
    if (size > largestReadableFile) {
        throw std::runtime_error("the file is too large to be a settings file");
    }
    std::ifstream stream(file, std::ios::binary);
    if (!stream) {
        throw std::runtime_error(systemError(errno));
    }
    std::ostringstream contents;
    contents << stream.rdbuf();
    // Only badbit marks a failed read of the file; reaching the end is not an error.
    if (stream.bad()) {
        throw std::runtime_error("read error");
    }
    return contents.str();
}

std::string timestamp() {
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    gmtime_r(&now, &parts);
    char text[32];
    // UTC with no separators except T, so the text can go into a file name; the 16 characters fit
    // the 32-byte buffer.
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &parts);
    return text;
}

// Creates the folder if needed and replaces the file atomically. Answers the
// failure's reason, or nothing.
std::optional<std::string> writeAtomically(const fs::path& target, const std::string& contents) {
    std::error_code error;
    // An existing folder is not an error here.
    fs::create_directories(target.parent_path(), error);
    if (error) {
        return "cannot create " + target.parent_path().string() + ": " + error.message();
    }
    try {
        // Only filesystem_error is turned into a reason; any other exception passes to the caller.
        writeFileAtomically(target, contents);
    } catch (const fs::filesystem_error& failure) {
        return std::string(failure.what());
    }
    return std::nullopt;
}

} // namespace

PersistentDefaults::PersistentDefaults(fs::path file, std::shared_ptr<Clock> clock, Clock::Duration saveDelay)
    : file_(std::move(file)), clock_(std::move(clock)), saveDelay_(saveDelay) {
    // What a run killed mid-write left beside the settings.
    removeStaleTemporaryFiles(file_);
    // Runs before the saver thread exists, so values_ is filled without contention.
    load();
    saver_ = std::thread([this] { runSaver(); });
}

PersistentDefaults::~PersistentDefaults() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.raise();
    // The thread is joined before the last flush, which writes pending changes at once even if
    // their delay has not passed; stopping_ keeps a failed final save from being rescheduled.
    saver_.join();
    flush();
}

std::optional<fs::path> PersistentDefaults::standardFileLocation() {
    const auto folder = userConfigurationDirectory();
    if (!folder) {
        return std::nullopt;
    }
    return *folder / "Dotfield" / "settings.plist";
}

std::shared_ptr<PersistentDefaults> PersistentDefaults::standardUserDefaults() {
    static std::once_flag created;
    static std::shared_ptr<PersistentDefaults> standard;
    // Created once and shared by every caller; with no known folder the path is empty and load
    // turns saving off, so settings live only in memory.
    std::call_once(created, [] {
        auto location = standardFileLocation();
        if (!location) {
            writeLogLine(
                "No configuration folder is known (neither XDG_CONFIG_HOME nor HOME is set); settings "
                "will not be kept after this run");
        }
        standard = std::make_shared<PersistentDefaults>(location.value_or(fs::path()));
    });
    return standard;
}

void PersistentDefaults::load() {
    if (file_.empty()) {
        savingAllowed_ = false;
        return;
    }
    std::error_code error;
    const auto status = fs::status(file_, error);
    // No file yet: settings start empty, saving stays allowed, and the first save creates the
    // file.
    if (status.type() == fs::file_type::not_found) {
        return;
    }
    std::string reason;
    try {
        if (error) {
            throw std::runtime_error(error.message());
        }
        if (!fs::is_regular_file(status)) {
            throw std::runtime_error("not a regular file");
        }
        values_ = readPropertyList(readWholeFile(file_));
        return;
    } catch (const std::exception& failure) {
        reason = failure.what();
    }

    const fs::path aside = file_.string() + ".unreadable-" + timestamp();
    fs::rename(file_, aside, error);
    if (error) {
        // Saving is switched off so the unreadable file is never written over.
        savingAllowed_ = false;
        writeLogLine("Settings file " + file_.string() + " could not be read (" + reason +
                     ") nor moved aside (" + error.message() +
                     "); starting with empty settings, which will not be saved over it");
        return;
    }
    setAside_ = aside;
    writeLogLine("Settings file " + file_.string() + " could not be read (" + reason + "); it was kept as " +
                 aside.string() + " and the settings start empty");
}

std::optional<PropertyListValue> PersistentDefaults::object(const std::string& key) const {
    std::lock_guard lock(mutex_);
    const auto found = values_.find(key);
    if (found == values_.end()) {
        return std::nullopt;
    }
    // Returns a copy, so the caller's value does not change when the setting does later.
    return found->second;
}

void PersistentDefaults::setObject(const std::string& key, std::optional<PropertyListValue> value) {
    bool scheduled = false;
    {
        std::lock_guard lock(mutex_);
        if (value) {
            const auto found = values_.find(key);
            if (found != values_.end() && found->second.isIdenticalTo(*value)) {
                // Nothing changes, so the file is not written again (the
                // status poll stores its statistics every tick, mostly
                // unchanged).
                return;
            }
            values_.insert_or_assign(key, std::move(*value));
        } else if (values_.erase(key) == 0) {
            return;
        }
        // Counts changes; flush compares it with savedChangeCount_ to know whether anything is
        // unsaved.
        ++changeCount_;
        // The deadline is set by the first unsaved change and not moved by later ones. With a 2 s
        // delay, changes at 0 s and 1.5 s are both written at 2 s.
        if (!saveDue_) {
            saveDue_ = clock_->now() + saveDelay_;
            scheduled = true;
        }
    }
    if (scheduled) {
        wake_.raise();
    }
}

void PersistentDefaults::runSaver() {
    nameCurrentThread("settings-saver");
    for (;;) {
        // Stays at max while no save is pending, and the thread then sleeps until wake is raised.
        Clock::TimePoint deadline = Clock::TimePoint::max();
        {
            std::lock_guard lock(mutex_);
            if (stopping_) {
                return;
            }
            if (saveDue_) {
                deadline = *saveDue_;
            }
        }
        // Due or overdue: save now and loop, which re-reads saveDue_ and stopping_.
        if (deadline != Clock::TimePoint::max() && clock_->now() >= deadline) {
            flush();
            continue;
        }
        clock_->waitUntil(deadline, wake_);
    }
}

bool PersistentDefaults::flush() {
    // Held for the whole flush, so the saver thread and the destructor never write the file at the
    // same time and snapshots are written in order.
    std::lock_guard writeLock(writeMutex_);
    PropertyListValue::Dictionary snapshot;
    std::uint64_t snapshotChange = 0;
    {
        std::lock_guard lock(mutex_);
        // Cleared first, so a change made while the file is written sets a new deadline and is
        // saved later.
        saveDue_.reset();
        if (changeCount_ == savedChangeCount_) {
            return true;
        }
        // With saving off the change stays unsaved and no retry is scheduled.
        if (!savingAllowed_) {
            return false;
        }
        snapshot = values_;
        snapshotChange = changeCount_;
    }
    // Written with mutex_ released, so object and setObject go on during the disk write.
    const bool written = writeSnapshot(snapshot);
    std::lock_guard lock(mutex_);
    if (written) {
        // Records the snapshot's count, not the current one, so changes made during the write
        // still count as unsaved.
        savedChangeCount_ = snapshotChange;
    } else if (!saveDue_ && !stopping_) {
        // Try again later rather than lose the change.
        saveDue_ = clock_->now() + saveDelay_;
    }
    // True only when nothing is left unsaved. A snapshot taken at count 5 with a change to 6
    // during the write leaves savedChangeCount_ at 5 and returns false; the deadline that change
    // set makes the saver write again.
    return written && savedChangeCount_ == changeCount_;
}

bool PersistentDefaults::writeSnapshot(const PropertyListValue::Dictionary& snapshot) {
    // Called with writeMutex_ held, which also guards lastSaveFailure_.
    if (const auto failure = writeAtomically(file_, writePropertyList(snapshot))) {
        // A failure that repeats on every retry is logged once.
        if (*failure != lastSaveFailure_) {
            writeLogLine("Settings could not be saved to " + file_.string() + ": " + *failure);
            lastSaveFailure_ = *failure;
        }
        return false;
    }
    // After a success, the next failure is logged even if its reason matches the earlier one.
    lastSaveFailure_.clear();
    return true;
}

std::optional<fs::path> PersistentDefaults::setAsideFile() const {
    std::lock_guard lock(mutex_);
    return setAside_;
}

} // namespace Dotfield
