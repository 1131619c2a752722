/*
 * Tests stored settings and the folders derived from them, against settings kept in memory and a
 * temporary data folder. Values are written through the profile calls or the calls that take a
 * root and a full key, then read back through their counterparts. Root 1 is the user and other
 * numbers are the machine, a split the folder lookups depend on. The last test reads the version
 * of the build and needs no settings.
 */
#include "kernel/base/PhProfile.h"

#include "framework/core/Path.h"
#include "framework/testsupport/MemorySettings.h"
#include "framework/testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <optional>
#include <string>

namespace {

// Empty settings in memory, and the user's data folder in a fresh temporary folder.
class ProfileFixture : public testing::Test {
protected:
    void SetUp() override {
        // Kept as an optional, so a variable that was not set differs from one set to an empty
        // text.
        if (const char* old = std::getenv("XDG_DATA_HOME")) oldDataHome_ = old;
        setenv("XDG_DATA_HOME", dataHome_.Path().c_str(), 1);
    }
    void TearDown() override {
        // The environment belongs to the whole process, so later tests must find it as it was,
        // including not set at all.
        if (oldDataHome_)
            setenv("XDG_DATA_HOME", oldDataHome_->c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
    }

    // The folder expected when no data folder is stored: a subfolder of the redirected data home.
    CString UserData() const { return fw::FromFsPath(dataHome_.Path() + "/Kexal32"); }

    fw::test::MemorySettings settings_;
    fw::test::TempDir dataHome_;
    std::optional<std::string> oldDataHome_;
};

} // namespace

TEST_F(ProfileFixture, TextsRoundTrip) {
    const std::string longText(600, 'x');
    const CString texts[] = {
        "",
        "C:\\Data\\Objekty",
        CString::FromUtf8("Příliš žluťoučký kůň \"úpěl\""),
        longText.c_str(),
    };
    for (const CString& text : texts) {
        EXPECT_EQ(PhWriteProfileString("Globals", "Company", text), 1);
        EXPECT_EQ(PhGetProfileString("Globals", "Company", "default"), text);
        // Section and value names are found whatever their case.
        EXPECT_EQ(PhGetProfileString("GLOBALS", "company", "default"), text);
    }
    // Roots 0, 2 and 7 all lead to the machine and 1 to the user.
    for (const int root : {0, 1, 2, 7}) {
        EXPECT_EQ(RegisterString(root, "Software\\Test\\Deep", "Name", texts[2]), 1);
        CString back;
        EXPECT_EQ(GetRegString(root, "software\\test\\deep", "NAME", back), 1);
        EXPECT_EQ(back, texts[2]);
    }
}

TEST_F(ProfileFixture, NumbersRoundTrip) {
    for (const int value : {0, 1, -1, INT_MAX, INT_MIN, 0x123456}) {
        EXPECT_EQ(PhWriteProfileInt("Fonts\\Graphics", "Size", value), 1);
        // The result is unsigned, so -1 comes back as 4294967295. The default 99 is none of the
        // values written, so a lost value would show.
        EXPECT_EQ(PhGetProfileInt("Fonts\\Graphics", "Size", 99), static_cast<unsigned>(value));
    }
    for (const int root : {0, 1, 2, 7}) {
        // The top bit is set, so the value must survive without being taken for a negative number.
        const DWORD value = 0xDEADBEEF;
        EXPECT_EQ(RegisterInt(root, "Software\\Test", "Number", &value), 1);
        DWORD back = 0;
        EXPECT_EQ(GetRegInt(root, "Software\\Test", "Number", &back), 1);
        EXPECT_EQ(back, value);
    }
}

TEST_F(ProfileFixture, RootsAreTheUserAndTheMachine) {
    const DWORD value = 7;
    EXPECT_EQ(RegisterInt(1, "Software\\Test", "Number", &value), 1);
    DWORD back = 0;
    // The number was written for the user only, so each root that means the machine must miss it.
    for (const int root : {0, 2, -1, 5})
        EXPECT_EQ(GetRegInt(root, "Software\\Test", "Number", &back), 0);
    EXPECT_EQ(GetRegRootKey(1), HKEY_CURRENT_USER);
    for (const int root : {0, 2, -1, 5}) EXPECT_EQ(GetRegRootKey(root), HKEY_LOCAL_MACHINE);
}

TEST_F(ProfileFixture, MissingOrMistypedValuesGiveTheDefault) {
    EXPECT_EQ(PhGetProfileString("Globals", "Missing", "fallback"), "fallback");
    // A null default gives an empty text.
    EXPECT_EQ(PhGetProfileString("No section", "Missing", nullptr), "");
    EXPECT_EQ(PhGetProfileInt("No section", "Missing", -5), static_cast<unsigned>(-5));

    // a number stored as text and a text stored as number read as missing
    PhWriteProfileString("Globals", "Size", "12");
    PhWriteProfileInt("Globals", "Name", 12);
    EXPECT_EQ(PhGetProfileInt("Globals", "Size", 3), 3u);
    EXPECT_EQ(PhGetProfileString("Globals", "Name", "none"), "none");

    // A failed read returns 0 and leaves the caller's variable as it was.
    CString untouched("kept");
    EXPECT_EQ(GetRegString(1, "Software\\Nothing", "Name", untouched), 0);
    EXPECT_EQ(untouched, "kept");
    DWORD number = 42;
    EXPECT_EQ(GetRegInt(1, "Software\\Nothing", "Name", &number), 0);
    EXPECT_EQ(number, 42u);
}

// Kind 0 is the program folder and the others are data folders. A kind with a folder of its own
// uses it, as 4 does with "Default Import"; without one it falls back, for instance 3 from
// "Default Export" to "Default Data". "Root Data" serves kinds 1 to 7 when nothing else is stored,
// and the user's data folder comes last. Kinds outside the known range, 8 and -1, behave like 3.
TEST_F(ProfileFixture, FolderChains) {
    struct Setting {
        // As for RegisterString: "Executable" is stored for the machine, the "Paths" values for
        // the user.
        int root;
        const char* section;
        const char* name;
        const char* folder;
    };
    // Read while nothing is stored, so this is the built-in answer that later cases compare with.
    const CString program = PhGetProfilePath(0);
    EXPECT_FALSE(program.IsEmpty());
    const CString data = UserData();
    const struct {
        std::vector<Setting> stored;
        std::vector<std::pair<int, CString>> expected; // kind, folder
    } cases[] = {
        // nothing stored: the program's own folder and the user's data folder
        {{}, {{0, program}, {1, data}, {2, data}, {3, data}, {7, data}, {8, data}, {-1, data}}},
        // "Executable" names the program folder only
        {{{0, "Globals", "Executable", "/opt/kexal"}}, {{0, "/opt/kexal"}, {1, data}, {5, data}}},
        // only "Root Data": every data kind gives it
        {{{1, "Paths", "Root Data", "D:\\Mereni"}},
         {{1, "D:\\Mereni"},
          {2, "D:\\Mereni"},
          {3, "D:\\Mereni"},
          {4, "D:\\Mereni"},
          {5, "D:\\Mereni"},
          {6, "D:\\Mereni"},
          {7, "D:\\Mereni"}}},
        {{{1, "Paths", "Default Data", "/data"}, {1, "Paths", "Default Import", "/import"}},
         {{1, data}, {2, "/data"}, {3, "/data"}, {4, "/import"}, {8, "/data"}, {-1, "/data"}}},
        {{{1, "Paths", "Default Export", "/e"},
          {1, "Paths", "Default TVL", "/t"},
          {1, "Paths", "Old DTS", "/d"},
          {1, "Paths", "Old NN", "/n"}},
         {{3, "/e"}, {5, "/t"}, {6, "/d"}, {7, "/n"}, {8, "/e"}, {4, data}}},
        // a stored empty folder counts as missing
        {{{0, "Globals", "Executable", ""},
          {1, "Paths", "Root Data", ""},
          {1, "Paths", "Default Data", "/data"},
          {1, "Paths", "Default Export", ""}},
         {{0, program}, {1, data}, {3, "/data"}}},
        // folders come back exactly as stored
        {{{1, "Paths", "Root Data", "C:\\Root\\"}}, {{1, "C:\\Root\\"}, {2, "C:\\Root\\"}}},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        // Each case gets empty settings of its own, so folders stored for one cannot answer for
        // the next.
        const fw::test::MemorySettings fresh;
        for (const Setting& s : cases[i].stored) {
            // RegisterString takes the full key, so the profile prefix is put before the section
            // here.
            const std::string key = std::string(PH_PROFILE_KEY) + s.section;
            ASSERT_EQ(RegisterString(s.root, key.c_str(), s.name, s.folder), 1);
        }
        for (const auto& [kind, folder] : cases[i].expected)
            EXPECT_EQ(PhGetProfilePath(kind), folder) << "case " << i << ", kind " << kind;
    }
}

TEST(ProgVersion, IsTheBuildsVersion) {
    // Called before the version is read.
    FindProgVerInfo();
    EXPECT_NE(GetProgVersion(), 0u);
    // The major number sits in the upper 16 bits and the minor in the lower: 1 and 0, printed as
    // "1.00".
    EXPECT_EQ(GetProgVersion(), 0x00010000u); // the project's version 1.0
    EXPECT_EQ(GetProgVersionString(), "1.00");
}
