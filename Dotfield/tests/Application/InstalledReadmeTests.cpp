// The README that Support Information names, found from the program's own
// place, for installs under any prefix (as cmake --install --prefix makes
// them) and for a program started through a link.

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "Dotfield/Application/InstalledReadme.hpp"

namespace {

namespace fs = std::filesystem;

class InstalledReadme : public ::testing::Test {
  protected:
    void SetUp() override {
        root = fs::temp_directory_path() /
               ("dotfield-readme-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(root);
        fs::create_directories(root);
    }
    void TearDown() override { fs::remove_all(root); }

    // Lays out an install under the prefix as the build installs it: the
    // program in the binary folder, the README in the documentation folder.
    fs::path install(const fs::path& prefix, bool withReadme = true) const {
        const fs::path program = prefix / DOTFIELD_TEST_BINDIR / "dotfield";
        fs::create_directories(program.parent_path());
        std::ofstream(program) << "program";
        if (withReadme) {
            const fs::path readme = prefix / DOTFIELD_TEST_DATADIR / "doc" / "dotfield" / "README.md";
            fs::create_directories(readme.parent_path());
            std::ofstream(readme) << "# Dotfield";
        }
        return program;
    }
    fs::path readmeUnder(const fs::path& prefix) const {
        return fs::canonical(prefix / DOTFIELD_TEST_DATADIR / "doc" / "dotfield" / "README.md");
    }

    fs::path root;
};

TEST_F(InstalledReadme, IsFoundUnderWhateverPrefixTheProgramWasInstalled) {
    for (const char* prefix : {"usr", "usr/local", "opt/dotfield", "home/operator/.local", "with space/x"}) {
        SCOPED_TRACE(prefix);
        const fs::path program = install(root / prefix);
        const auto found = Dotfield::installedReadme(program);
        ASSERT_TRUE(found.has_value());
        EXPECT_EQ(fs::canonical(*found), readmeUnder(root / prefix));
    }
}

TEST_F(InstalledReadme, IsFoundFromAProgramStartedThroughALink) {
    const fs::path program = install(root / "opt/dotfield");
    fs::create_directories(root / "bin");
    fs::create_symlink(program, root / "bin" / "dotfield");
    const auto found = Dotfield::installedReadme(root / "bin" / "dotfield");
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(fs::canonical(*found), readmeUnder(root / "opt/dotfield"));
}

TEST_F(InstalledReadme, IsNoneWhereTheInstallHasNoReadme) {
    EXPECT_FALSE(Dotfield::installedReadme(install(root / "usr", false)).has_value());
    EXPECT_FALSE(Dotfield::installedReadme(root / "nowhere" / "dotfield").has_value());
}

TEST(RunningProgram, IsThisTestProgram) {
    const auto program = Dotfield::runningProgram();
    ASSERT_TRUE(program.has_value());
    EXPECT_EQ(program->filename(), "DotfieldApplicationTests");
    EXPECT_TRUE(fs::exists(*program));
}

} // namespace
