#include "framework/core/Path.h"

#include <gtest/gtest.h>

namespace {

class PathTest : public testing::Test {
protected:
    void TearDown() override { fw::ClearDriveRoots(); }
};

TEST_F(PathTest, DriveRule) {
    fw::SetDriveRoot('F', "/media/card");
    fw::SetDriveRoot('g', "/srv/data/"); // a trailing slash is dropped
    fw::SetDriveRoot('1', "/nowhere");   // not a letter: ignored
    struct Case {
        const char* system;
        const char* fs;
    } cases[] = {
        {"C:\\data\\a.kme", "/data/a.kme"}, // an unmapped drive is the root
        {"c:\\data\\a.kme", "/data/a.kme"},
        {"F:\\TRACDATA.JVQ", "/media/card/TRACDATA.JVQ"},
        {"f:\\sub\\x.jvq", "/media/card/sub/x.jvq"}, // letters compared without case
        {"G:/mixed\\slashes", "/srv/data/mixed/slashes"},
        {"F:", "/media/card"}, // the drive alone is its root
        {"F:\\", "/media/card"},
        {"F:rel\\b", "/media/card/rel/b"}, // relative to the drive: below its root
        {"C:", "/"},
        {"C:rel", "/rel"},
        {"1:\\x", "1:/x"}, // no drive letter
        {"/home/u/a.kme", "/home/u/a.kme"},
        {"relative\\b.kme", "relative/b.kme"},
        {"\\\\server\\share\\a", "//server/share/a"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(fw::ToFsPath(c.system), c.fs) << c.system;
    EXPECT_EQ(fw::ToFsPath(nullptr), "");

    fw::SetDriveRoot('F', ""); // removes the mapping
    EXPECT_EQ(fw::ToFsPath("F:\\x"), "/x");
    fw::SetDriveRoot('G', "/");
    EXPECT_EQ(fw::ToFsPath("G:\\x"), "/x");
    fw::ClearDriveRoots();
    EXPECT_EQ(fw::ToFsPath("g:\\x"), "/x");
}

TEST_F(PathTest, CzechNamesBecomeUtf8AndBack) {
    fw::SetDriveRoot('D', "/home/uživatel");
    const CString system = CString::FromUtf8("D:\\Měření\\Rozvodna Říčany.kme");
    const std::string fs = fw::ToFsPath(system);
    EXPECT_EQ(fs, "/home/uživatel/Měření/Rozvodna Říčany.kme");
    EXPECT_EQ(fw::FromFsPath(fs), CString::FromUtf8(fs));
    EXPECT_EQ(fw::FromFsPath(fs).GetLength(), 41); // characters, not UTF-8 bytes
}

TEST_F(PathTest, FolderPart) {
    struct Case {
        const char* path;
        const char* folder;
    } cases[] = {
        {"/a/b/c.kme", "/a/b"}, {"/a//b", "/a"}, {"/b", "/"}, {"b", "."}, {"a/b", "a"}, {"/", "/"},
    };
    for (const Case& c : cases) EXPECT_EQ(fw::FsDirName(c.path), c.folder) << c.path;
}

} // namespace
