/*
 * Drives the environment setup sheet through its pages and checks what reaches the profile store,
 * the global colour and font settings and the exported files. The mode passed to Run selects the
 * opening page and the file work: 0 has none, 1 exports, 2 loads the default files and 3 asks for
 * files to load. Steps run while the sheet is open and see its working state; the checks after Run
 * see what OK or Cancel left behind. Scripted file answers are used up in the order they are
 * queued, so that order has to match the order of the sheet's requests.
 */
#include "kernel/dialogs/PhSetenvSheet.h"

#include "kernel/dialogs/tests/SetenvTestKit.h"
#include "kernel/look/PhKscFile.h"

#include <gtest/gtest.h>

namespace {

using namespace setenv_test;

class SetenvSheetTest : public SetenvFixture {
protected:
    // Colours unlike the defaults, as a colour file holds them.
    static PhColorSettings FileColors() {
        PhColorSettings c = DefaultPhColors();
        // One panel colour and one entry in each of two schemes change, so a load or save that
        // misses a group is noticed. The store tests look for panel[0] under "Panel bk" and
        // scheme[1][8] under "Additional hili".
        c.panel[0] = 0x0000AA;
        c.scheme[0][1] = 0x00BB00;
        c.scheme[1][8] = 0xCC0000;
        return c;
    }
};

TEST_F(SetenvSheetTest, FivePagesInTabOrderAndModeZeroOpensOnTheFolders) {
    Run(0, {[&] {
            QTabWidget* tabs = Tabs();
            ASSERT_NE(tabs, nullptr);
            const char* captions[] = {"Directories", "Quantities", "Colours and fonts", "Print",
                                      "Others"};
            ASSERT_EQ(tabs->count(), 5);
            for (int i = 0; i < 5; ++i) EXPECT_EQ(tabs->tabText(i).toStdString(), captions[i]);
            EXPECT_EQ(tabs->currentIndex(), SETENV_PAGE_PATHS);
            EXPECT_EQ(Sheet().GetSafeHwnd()->windowTitle().toStdString(),
                      "Kexal environment setup");
            Click(Sheet(), IDCANCEL);
        }});
}

TEST_F(SetenvSheetTest, OkStoresTypedTextsAndProgramFolderForMissingData) {
    // Gives the cleared import field an old entry to overwrite; without it an empty result would
    // not show that the old folder was replaced.
    PhWriteProfileString("Paths", "Default Import", "C:\\in");
    const INT_PTR result = Run(0, {[] {
                                   Type(IDC_ENV_IMPORT_DIR, "");
                                   Type(IDC_ENV_OLD_TS_DIR, "D:\\ts");
                                   Click(Sheet(), IDOK);
                               }});
    EXPECT_EQ(result, IDOK);
    // The data folder was never typed, and OK fills in the program folder for it. The import
    // folder below stays empty, so the replacement does not extend to that field.
    EXPECT_EQ(StoredText("Paths", "Default Data"), fw::FromFsPath(program_.Path()).str());
    EXPECT_EQ(StoredText("Paths", "Default Import"), "");
    EXPECT_EQ(StoredText("Paths", "Old DTS"), "D:\\ts");
    // StoredText answers "<missing>" for an absent entry, so an empty text means that OK wrote the
    // company although nobody typed one.
    EXPECT_EQ(StoredText("Globals", "Company"), "");
}

TEST_F(SetenvSheetTest, CancelStoresNothing) {
    const INT_PTR result = Run(0, {[] {
                                   Type(IDC_ENV_DATA_DIR, "X:\\typed");
                                   Click(Sheet(), IDCANCEL);
                               }});
    EXPECT_EQ(result, IDCANCEL);
    // "<missing>" rather than an empty text shows that the entry was not even created.
    EXPECT_EQ(StoredText("Paths", "Default Data"), "<missing>");
    EXPECT_EQ(StoredText("Globals", "Company"), "<missing>");
}

TEST_F(SetenvSheetTest, BasicFontSizeOutOfRangeHoldsThePageThenIsStored) {
    // Set before Run so that the page has a known size to show when the sheet opens.
    GetPhFontSettings().basicSize = 7;
    const INT_PTR result =
        Run(0, {[&] {
                ASSERT_TRUE(ShowTab(SETENV_PAGE_COLORS));
                EXPECT_EQ(Text(IDC_ENV_BASIC_FONT_SIZE).str(), "7");
                Type(IDC_ENV_BASIC_FONT_SIZE, "5");
                // The answer has to be queued before the change of tab, because leaving the page
                // is what brings up the message.
                messages_.Answer(IDOK);
                EXPECT_FALSE(ShowTab(SETENV_PAGE_PATHS)); // refused: the size is out of range
                EXPECT_EQ(Tabs()->currentIndex(), SETENV_PAGE_COLORS);
                EXPECT_EQ(messages_.Count(), 1u);
                Type(IDC_ENV_BASIC_FONT_SIZE, "12");
                // OK is pressed with the colours page still in front, so its size has to be taken
                // over without a change of tab.
                Click(Sheet(), IDOK);
            }});
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(GetPhFontSettings().basicSize, 12);
}

TEST_F(SetenvSheetTest, CancelLeavesFontSizeAsItWas) {
    GetPhFontSettings().basicSize = 8;
    Run(0, {[] {
            ASSERT_TRUE(ShowTab(SETENV_PAGE_COLORS));
            Type(IDC_ENV_BASIC_FONT_SIZE, "20");
            // The change of tab succeeds, so 20 passed the page's check. It still has to stay
            // inside the sheet, as Cancel follows and the global size remains 8.
            ASSERT_TRUE(ShowTab(SETENV_PAGE_PATHS));
            Click(Sheet(), IDCANCEL);
        }});
    EXPECT_EQ(GetPhFontSettings().basicSize, 8);
}

TEST_F(SetenvSheetTest, ModeTwoOpensOnTheQuantitiesWithBothDefaultFiles) {
    StoreClasses();
    WriteDefaultScheme();
    // Mode 2 takes its files from the program folder without asking, so they have to exist before
    // the sheet opens.
    SavePhKscFile(fw::FromFsPath(program_.File("Default.ksc")), FileColors());
    const INT_PTR result = Run(
        2, {[&] {
            EXPECT_EQ(Tabs()->currentIndex(), SETENV_PAGE_VALUES);
            // Each pair is a depth in the tree and the text of the item. The dotted names such as
            // "Power.Cin" come from the scheme file; the tree built from the store shows plain
            // "Cin", which tells the two sources apart.
            const std::vector<std::pair<int, std::string>> loaded = {
                {0, "Reference"}, {1, "Power"}, {2, "Power.Cin"}, {2, "Power.Lin"}, {1, "Volt"}};
            EXPECT_EQ(TreeShape(), loaded);
            Click(Sheet(), IDOK);
        }});
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(GetPhColorSettings(), FileColors());
    // Colours are stored as six hexadecimal digits of the value, so 0x0000AA becomes "0000AA".
    EXPECT_EQ(StoredText("Colors", "Panel bk"), "0000AA");
    EXPECT_EQ(StoredText("Colors\\Signal", "Additional hili"), "CC0000");
    EXPECT_EQ(StoredClassValue("Power\\Cin", "Name"), "Pc");
    // Both files were found by their fixed names, so no file dialog was opened.
    EXPECT_TRUE(dialogs_.FileRequests().empty());
}

TEST_F(SetenvSheetTest, ModeTwoWithoutTheDefaultFilesChangesNothingAndSaysNothing) {
    StoreClasses();
    const PhColorSettings before = GetPhColorSettings();
    const INT_PTR result =
        Run(2, {[&] {
                EXPECT_EQ(Tabs()->currentIndex(), SETENV_PAGE_VALUES);
                // The store alone also gives five items, so the count matches a loaded scheme and
                // the item text in the next check has to tell the source.
                EXPECT_EQ(TreeShape().size(), 5u);
                EXPECT_EQ(Tree()->GetItemText(Item("Cin")).str(), "Cin"); // from the store
                Click(Sheet(), IDCANCEL);
            }});
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(GetPhColorSettings(), before);
    EXPECT_EQ(messages_.Count(), 0u);
}

TEST_F(SetenvSheetTest, ModeThreeAsksForAColourFileAtOnceAndTheSchemeWhenShown) {
    StoreClasses();
    const std::string colours = program_.File("mine.ksc");
    SavePhKscFile(fw::FromFsPath(colours), FileColors());
    // The colour file is asked for first and the scheme second; swapping the two answers would
    // cancel the colours instead.
    dialogs_.AnswerFile(colours.c_str());
    dialogs_.CancelFile();
    const INT_PTR result =
        Run(3, {[&] {
                EXPECT_EQ(Tabs()->currentIndex(), SETENV_PAGE_VALUES);
                // The cancelled scheme choice leaves the tree of the store.
                EXPECT_EQ(Tree()->GetItemText(Item("Lin")).str(), "Lin");
                // The colours page holds the file's colours although its tab was never shown. OK
                // then copies them to the global settings.
                EXPECT_EQ(dynamic_cast<CSetenvSheet&>(Sheet()).m_colors.m_colors, FileColors());
                Click(Sheet(), IDOK);
            }});
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(GetPhColorSettings(), FileColors());
    ASSERT_EQ(dialogs_.FileRequests().size(), 2u);
    const CString program = fw::FromFsPath(program_.Path());
    EXPECT_EQ(dialogs_.FileRequests()[0].filterText.str(), "Colour setup|*.ksc|");
    // Files to load are looked for in the program folder, for the colours and the scheme alike.
    EXPECT_EQ(dialogs_.FileRequests()[0].initialDir, program);
    EXPECT_EQ(dialogs_.FileRequests()[1].filterText.str(), "Quantity setup|*.ksn|");
    EXPECT_EQ(dialogs_.FileRequests()[1].initialDir, program);
}

TEST_F(SetenvSheetTest, ModeOneExportsTheQuantitiesOnLeavingTheirPageAndTheColoursAfterOk) {
    StoreClasses();
    // Colours unlike the defaults, so that an export of default colours would not pass the
    // comparison with the written file.
    GetPhColorSettings() = FileColors();
    const std::string scheme = export_.File("q.ksn");
    const std::string colours = export_.File("c.ksc");
    dialogs_.AnswerFile(scheme.c_str());
    dialogs_.AnswerFile(colours.c_str());
    const INT_PTR result = Run(1, {[&] {
                                   EXPECT_EQ(Tabs()->currentIndex(), SETENV_PAGE_PATHS);
                                   // The sheet opens on the folders in this mode. The quantities
                                   // have to be shown and then left again, since leaving them
                                   // triggers their export.
                                   ASSERT_TRUE(ShowTab(SETENV_PAGE_VALUES));
                                   Select("Volt");
                                   Type(IDC_VAL_UNIT, "kV");
                                   ASSERT_TRUE(ShowTab(SETENV_PAGE_OTHER));
                                   const ph::KsnScheme written =
                                       ph::ReadKsnFile(fw::FromFsPath(scheme));
                                   // The file is read while the sheet is still open, which shows
                                   // that the export does not wait for OK. The four classes are
                                   // the tree's items without its root, and "Volt" comes last at
                                   // index 3.
                                   ASSERT_EQ(written.classes.size(), 4u);
                                   EXPECT_STREQ(written.classes[3].record.unit, "kV");
                                   // The colour export waits for OK, so the file must not exist
                                   // yet.
                                   EXPECT_FALSE(CFile::Exists(fw::FromFsPath(colours)));
                                   Click(Sheet(), IDOK);
                               }});
    EXPECT_EQ(result, IDOK);
    const std::vector<uint8_t> bytes = ReadBytes(colours);
    EXPECT_EQ(bytes.size(), 88u);
    EXPECT_EQ(bytes, ph::EncodeKsc(FileColors()));
    EXPECT_EQ(StoredClassValue("Volt", "Unit"), "kV");
    ASSERT_EQ(dialogs_.FileRequests().size(), 2u);
    // Both export requests start in the export folder, unlike the requests of mode 3, which start
    // in the program folder.
    for (const fw::FileDialogRequest& asked : dialogs_.FileRequests())
        EXPECT_EQ(asked.initialDir, fw::FromFsPath(export_.Path()));
}

} // namespace
