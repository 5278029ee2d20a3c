// A file written a piece at a time replaces the old one whole when committed, and only then.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/files.h"
#include "test_support.h"

namespace {

// A file that cannot be read gives "(none)", which keeps it apart from an empty one.
std::string textOf(const std::string& path) {
    const auto bytes = readWholeFile(path);
    return bytes ? std::string(bytes->begin(), bytes->end()) : "(none)";
}

// Counts whatever the directory holds, so a leftover working file would make it 2.
size_t entries(const TempDir& dir) {
    return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(dir.path()), {}));
}

TEST(FileReplacement, PiecesReplaceTheFileWholeAtCommit) {
    TempDir dir;
    dir.write("f", "old");
    {
        FileReplacement file(dir.file("f"), 0666, Durability::Regenerable);
        ASSERT_EQ(file.problem(), "");
        file.append("....");
        file.append("tail");
        // Overwrites the four dots appended first, turning "....tail" into "headtail".
        file.writeAt(0, "head");
        EXPECT_EQ(textOf(dir.file("f")), "old") << "the old file stays until the commit";
        EXPECT_EQ(file.commit(), "");
    }
    EXPECT_EQ(textOf(dir.file("f")), "headtail");
    EXPECT_EQ(entries(dir), 1u);
}

// The inner block ends the object's life with no commit, before the directory is examined.
TEST(FileReplacement, WithoutCommitTheOldFileStaysAndNothingIsLeft) {
    TempDir dir;
    dir.write("f", "old");
    {
        FileReplacement file(dir.file("f"), 0666, Durability::Regenerable);
        file.append("new");
    }
    EXPECT_EQ(textOf(dir.file("f")), "old");
    EXPECT_EQ(entries(dir), 1u);
}

TEST(FileReplacement, ARefusedFileSaysWhy) {
    TempDir dir;
    // The path is a directory, which cannot be replaced; append() is then harmless and commit()
    // repeats the problem.
    FileReplacement file(dir.path(), 0666, Durability::Regenerable);
    EXPECT_EQ(file.problem(), "not a regular file");
    file.append("x");
    EXPECT_EQ(file.commit(), "not a regular file");
}

}  // namespace
