/*
 * Checks that each TempDir makes a separate empty folder and deletes it when the object goes out
 * of scope.
 */
#include "framework/testsupport/TempDir.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

namespace {

namespace fs = std::filesystem;

TEST(TempDir, FreshEmptyFolderRemovedWithEverythingInIt) {
    std::string kept;
    {
        fw::test::TempDir first;
        fw::test::TempDir second;
        kept = first.Path();
        EXPECT_NE(first.Path(), second.Path());
        ASSERT_TRUE(fs::is_directory(kept));
        EXPECT_TRUE(fs::is_empty(kept));
        EXPECT_EQ(first.File("a/b.kme"), kept + "/a/b.kme");

        // Content a test leaves behind, read-only folders included, goes with the folder.
        fs::create_directories(first.File("sub/deeper"));
        std::ofstream(first.File("sub/deeper/data.kme")) << "x";
        // Write permission goes only after the file is written. POSIX systems also need it for
        // deleting a folder's entries, so the removal has to cope with that.
        fs::permissions(first.File("sub/deeper"), fs::perms::owner_read | fs::perms::owner_exec);
        fs::permissions(first.File("sub"), fs::perms::owner_read | fs::perms::owner_exec);
    }
    EXPECT_FALSE(fs::exists(kept));
}

} // namespace
