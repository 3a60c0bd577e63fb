// An import's notes as the operator gets them: repeated lines told once with
// their count, in the order first met, and never more than the most lines.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "VeltranePatterns/Source/Import/ImportMessages.hpp"

using namespace VeltranePatterns;

TEST(ImportNotes, RepeatedNotesAreToldOnceWithTheirCount) {
    EXPECT_EQ(boundedNotes({"a", "b", "a", "c", "a", "b"}),
              (std::vector<std::string>{"a (3 times)", "b (2 times)", "c"}));
    EXPECT_TRUE(boundedNotes({}).empty());
}

TEST(ImportNotes, NotesPastTheMostAreCountedInOneLastLine) {
    std::vector<std::string> notes;
    for (int i = 0; i < 60; ++i) {
        notes.push_back("note " + std::to_string(i));
    }
    notes.push_back("note 59");
    const std::vector<std::string> lines = boundedNotes(notes);
    ASSERT_EQ(lines.size(), mostImportNoteLines);
    EXPECT_EQ(lines.front(), "note 0");
    EXPECT_EQ(lines[mostImportNoteLines - 2], "note 48");
    // Notes 49 to 59, the last of them twice.
    EXPECT_EQ(lines.back(), "12 more notes were left out");
    notes.resize(mostImportNoteLines);
    EXPECT_EQ(boundedNotes(notes), notes);
}
