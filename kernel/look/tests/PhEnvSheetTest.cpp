/*
 * Checks the data side of the environment sheet without its widgets. LoadEnvSettings gathers
 * folders, company, print headers, fonts and colours into one copy, a test edits that copy as the
 * user would, and StoreEnvSettings carries it to the profile and the global settings; leaving that
 * call out is Cancel. The fixture registers a temporary folder as the program folder, which serves
 * as the fallback data folder and as the place of the colour files.
 */
#include "kernel/look/PhEnvSheet.h"

#include "framework/core/Path.h"
#include "framework/testsupport/MemorySettings.h"
#include "framework/testsupport/TempDir.h"
#include "kernel/base/PhProfile.h"
#include "kernel/look/PhKscFile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

class EnvSheetTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string key = std::string(PH_PROFILE_KEY) + "Globals";
        program_ = fw::FromFsPath(dir_.Path());
        ASSERT_EQ(RegisterString(PH_ROOT_MACHINE, key.c_str(), "Executable", program_), 1);
        // Both loads run against the store without colours or fonts, so global settings changed by
        // an earlier test go back to their defaults.
        InitPhColors();
        InitPhFonts();
    }

    fw::test::MemorySettings settings_;
    fw::test::TempDir dir_;
    CString program_;
};

TEST_F(EnvSheetTest, MissingDataFolderShowsProgramFolderAndOkStoresIt) {
    ph::EnvSettings s = ph::LoadEnvSettings();
    // The program folder stands in for the first folder only; the others stay empty. Storing the
    // sheet then turns this fallback into a real entry in the profile.
    EXPECT_EQ(s.folders[0].str(), program_.str());
    for (int i = 1; i < PH_ENV_FOLDERS; ++i) EXPECT_TRUE(s.folders[i].IsEmpty()) << i;
    ph::StoreEnvSettings(s);
    EXPECT_EQ(PhGetProfileString("Paths", "Default Data", "<none>").str(), program_.str());
    EXPECT_EQ(PhGetProfileString("Paths", "Old NN", "<none>").str(), "");
}

TEST_F(EnvSheetTest, TypedValuesAreStoredAndClearedFolderFallsBack) {
    PhWriteProfileString("Paths", "Default Data", "D:\\data");
    PhWriteProfileString("Paths", "Default Export", "D:\\exp");
    ph::EnvSettings s = ph::LoadEnvSettings();
    EXPECT_EQ(s.folders[1].str(), "D:\\exp");
    s.folders[1] = "";
    s.folders[3] = "D:\\nqz";
    s.company = "Utility Ltd";
    s.headers[PH_PRINT_GRAPH_TITLE] = "#F title";
    s.fonts.basicSize = 9;
    s.colors.panel[0] = 0x123456;
    // Taken after the two profile writes above, so that the difference counts only what
    // StoreEnvSettings does.
    const int writes = settings_.Writes(fw::RegRoot::CurrentUser);
    ph::StoreEnvSettings(s);
    // Folders, colours, fonts, templates and company: one write of the settings.
    EXPECT_EQ(settings_.Writes(fw::RegRoot::CurrentUser), writes + 1);
    EXPECT_EQ(PhGetProfileString("Paths", "Default Export", "<none>").str(), "");
    // The export entry is now empty, so its path resolves to the default data folder, D:\data.
    EXPECT_EQ(PhGetProfilePath(PH_PATH_EXPORT).str(), "D:\\data");
    EXPECT_EQ(PhGetProfilePath(PH_PATH_NETWORK_REGISTER).str(), "D:\\nqz");
    EXPECT_EQ(PhGetProfileString("Globals", "Company", "").str(), "Utility Ltd");
    EXPECT_EQ(
        PhGetProfileString("Printers", ph::PrintTitleValueName(PH_PRINT_GRAPH_TITLE), "").str(),
        "#F title");
    // Storing also updates the global fonts and colours, so the new values apply without another
    // load.
    EXPECT_EQ(GetPhFontSettings().basicSize, 9);
    EXPECT_EQ(GetPhColorSettings().panel[0], 0x123456u);
    // Reading the store back gives what was confirmed.
    const ph::EnvSettings again = ph::LoadEnvSettings();
    EXPECT_EQ(again.company.str(), "Utility Ltd");
    EXPECT_EQ(again.folders[3].str(), "D:\\nqz");
}

TEST_F(EnvSheetTest, CancelStoresNothing) {
    const PhColorSettings before = GetPhColorSettings();
    const int basicBefore = GetPhFontSettings().basicSize;
    ph::EnvSettings s = ph::LoadEnvSettings();
    s.colors.panel[1] = 0xABCDEF;
    s.fonts.basicSize = 20;
    s.company = "X";
    s.folders[0] = "E:\\x";
    // Cancel: the copies are dropped without StoreEnvSettings.
    EXPECT_TRUE(GetPhColorSettings() == before);
    EXPECT_EQ(GetPhFontSettings().basicSize, basicBefore);
    EXPECT_EQ(PhGetProfileString("Globals", "Company", "<none>").str(), "<none>");
    EXPECT_EQ(PhGetProfileString("Paths", "Default Data", "<none>").str(), "<none>");
}

TEST_F(EnvSheetTest, BasicFontSizeRange) {
    const struct {
        int size;
        // Both ends belong to the range: 6 and 30 pass, 5 and 31 do not.
        bool valid;
    } cases[] = {{5, false}, {6, true}, {30, true}, {31, false}, {-1, false}};
    for (const auto& c : cases) EXPECT_EQ(ph::IsValidBasicFontSize(c.size), c.valid) << c.size;
}

TEST_F(EnvSheetTest, ColourFilesInProgramFolder) {
    PhColorSettings colors = GetPhColorSettings();
    // A missing default file changes nothing and is no failure to report.
    EXPECT_EQ(ph::ImportEnvColors("Default.ksc", colors), 0);
    EXPECT_TRUE(colors == GetPhColorSettings());

    colors.scheme[1][8] = 0x010203;
    // A bare file name is placed in the program folder, which is why the file turns up under dir_.
    ASSERT_EQ(ph::ExportEnvColors("Mine.ksc", colors), 1);
    // Opened at its end, so the read position is the file's size in bytes.
    std::ifstream in(dir_.File("Mine.ksc"), std::ios::binary | std::ios::ate);
    EXPECT_EQ(static_cast<int>(in.tellg()), PH_KSC_SIZE);
    // Starts from the global colours, which lack the changed entry, so equality below proves that
    // it was read from the file.
    PhColorSettings loaded = GetPhColorSettings();
    ASSERT_EQ(ph::ImportEnvColors("Mine.ksc", loaded), 1);
    EXPECT_TRUE(loaded == colors);

    // A short file fills only the colours it holds: the first panel colour here.
    {
        // The enclosing block closes the stream, which writes the four bytes out before the import
        // reads the file.
        std::ofstream out(dir_.File("Short.ksc"), std::ios::binary);
        const char bytes[4] = {0x11, 0x22, 0x33, 0x00};
        out.write(bytes, 4);
    }
    PhColorSettings partial = colors;
    ASSERT_EQ(ph::ImportEnvColors("Short.ksc", partial), 1);
    // The bytes are red, green, blue and a zero, so 11 22 33 00 reads as 0x332211.
    EXPECT_EQ(partial.panel[0], 0x332211u);
    EXPECT_EQ(partial.panel[1], colors.panel[1]);
}

} // namespace
