#pragma once
// A file written for the running test, in a folder of its own (named after
// the test) under `area` in the build's test output, or under the system's
// temporary folder where no test output is set.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

namespace VeltranePatternsTests {

inline std::filesystem::path writeTestOutputFile(const std::string& area, const std::string& name,
                                                 const std::string& bytes) {
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    const char* output = std::getenv("DOTFIELD_TEST_OUTPUT");
    const std::filesystem::path root = output != nullptr ? std::filesystem::path(output)
                                                         : std::filesystem::temp_directory_path() / "dotfield-tests";
    const auto folder = root / area / (std::string(info->test_suite_name()) + "." + info->name());
    std::filesystem::create_directories(folder);
    const auto path = folder / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

} // namespace VeltranePatternsTests
