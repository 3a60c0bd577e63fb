// The always-on log's file: bounded by one previous file, kept across runs,
// whole lines from several threads, and a file moved aside by another
// instance; and where the state folder is.

#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Dotfield/Platform/LogFile.hpp"
#include "Dotfield/Platform/UserDirectories.hpp"
#include "Dotfield/tests/Support/TestFiles.hpp"

using namespace Dotfield;

namespace {

// A file that cannot be opened gives no lines.
std::vector<std::string> linesOf(const std::filesystem::path& file) {
    std::ifstream stream(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(stream, line);) {
        lines.push_back(line);
    }
    return lines;
}

// "<date> <time> <message>": the message after the time stamp.
std::string messageOf(const std::string& line) {
    // For "D T msg" the second space is at index 3, giving "msg"; a line with fewer than two
    // spaces gives an empty string.
    const auto second = line.find(' ', line.find(' ') + 1);
    return second == std::string::npos ? std::string() : line.substr(second + 1);
}

} // namespace

TEST(LogFileTests, RotatesToOnePreviousFileAtItsLimitAndAppendsAcrossRuns) {
    const auto folder = Dotfield::testing::freshTestFolder("log-file");
    const auto path = folder / "state" / "Dotfield" / "dotfield.log";
    // 300 bytes is a few lines each, so the 40 appends force several rotations.
    constexpr std::uintmax_t limit = 300;
    {
        LogFile first(path, limit);
        for (int i = 0; i < 40; ++i) {
            ASSERT_TRUE(first.append("line " + std::to_string(i))) << first.lastError();
        }
    }
    LogFile second(path, limit); // the next run
    ASSERT_TRUE(second.append("next run"));

    EXPECT_LE(std::filesystem::file_size(path), limit);
    EXPECT_LE(std::filesystem::file_size(second.previousPath()), limit);
    // Only one previous file is ever kept.
    EXPECT_FALSE(std::filesystem::exists(folder / "state" / "Dotfield" / "dotfield.log.2"));
    // The newest lines, in order, with nothing lost between the two files.
    auto lines = linesOf(second.previousPath());
    const auto current = linesOf(path);
    lines.insert(lines.end(), current.begin(), current.end());
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(messageOf(lines.back()), "next run");
    EXPECT_EQ(messageOf(lines[lines.size() - 2]), "line 39");
    // substr(5) skips "line " to get the number of the oldest line that survived; every later line
    // must then count up from it with no gap.
    const int oldest = std::stoi(messageOf(lines.front()).substr(5));
    // Stops before the last line, which is "next run".
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        EXPECT_EQ(messageOf(lines[i]), "line " + std::to_string(oldest + static_cast<int>(i)));
    }
}

TEST(LogFileTests, LinesOfSeveralThreadsStayWholeThroughRotations) {
    const auto folder = Dotfield::testing::freshTestFolder("log-file");
    // 1200 lines of about 50 bytes against a 4096-byte limit rotate many times while threads
    // append.
    LogFile file(folder / "dotfield.log", 4096);
    constexpr int threadCount = 4;
    constexpr int linesEach = 300;
    const std::string padding(40, 'x');
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < linesEach; ++i) {
                file.append("thread " + std::to_string(t) + " " + padding);
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    // Earlier rotations are gone, so only these two files are checked.
    for (const auto& each : {file.path(), file.previousPath()}) {
        for (const auto& line : linesOf(each)) {
            const auto message = messageOf(line);
            // Every message has the same length because each thread index is one digit; a line
            // that was cut or interleaved with another would differ.
            ASSERT_EQ(message.size(), std::string("thread 0 ").size() + padding.size()) << line;
            EXPECT_TRUE(message.starts_with("thread ") && message.ends_with(padding)) << line;
        }
    }
}

TEST(LogFileTests, AFileMovedAsideByAnotherInstanceIsStartedAgainAtItsPath) {
    const auto folder = Dotfield::testing::freshTestFolder("log-file");
    LogFile file(folder / "dotfield.log");
    ASSERT_TRUE(file.append("before"));
    // Stands for another instance renaming the file; the next append must start a fresh file at
    // the old path, holding only "after".
    std::filesystem::rename(file.path(), folder / "elsewhere.log");
    ASSERT_TRUE(file.append("after"));
    const auto lines = linesOf(file.path());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(messageOf(lines[0]), "after");
}

TEST(LogFileTests, TheStateFolderFollowsXDGStateHomeElseHome) {
    const char* savedState = std::getenv("XDG_STATE_HOME");
    // Copied because setenv may invalidate the pointer getenv returned.
    const std::string restoreState = savedState ? savedState : "";
    ::setenv("XDG_STATE_HOME", "/state/here", 1);
    EXPECT_EQ(userStateDirectory(), std::filesystem::path("/state/here"));
    ::setenv("XDG_STATE_HOME", "relative/ignored", 1);
    // A relative XDG_STATE_HOME is ignored, so the result falls back to HOME/.local/state; that is
    // checked only when HOME is absolute.
    const char* home = std::getenv("HOME");
    if (home != nullptr && std::filesystem::path(home).is_absolute()) {
        EXPECT_EQ(userStateDirectory(), std::filesystem::path(home) / ".local/state");
    }
    // Restores the variable, or removes it if it was unset, so later tests see the original
    // environment.
    if (savedState) {
        ::setenv("XDG_STATE_HOME", restoreState.c_str(), 1);
    } else {
        ::unsetenv("XDG_STATE_HOME");
    }
}
