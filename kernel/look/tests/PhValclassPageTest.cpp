/*
 * Drives ValclassTreeModel the way a page would, without any window. The fixture writes a small
 * class tree into the test's settings, loads it with FillViaIni, and the tests then select
 * classes, edit the returned field texts and save, export or import. Edited texts reach the model
 * only when they are handed back, to the next Select or to SaveData, so a test that changes
 * `shown` must make one of these calls before it looks at a record. Results are checked in the
 * records, in the stored values, or through a second model that loads the same store.
 */
#include "kernel/look/PhValclassPage.h"

#include "framework/core/Path.h"
#include "framework/core/Resources.h"
#include "framework/testsupport/MemorySettings.h"
#include "framework/testsupport/TempDir.h"
#include "kernel/look/PhEnvSheet.h"
#include "kernel/look/PhKsnFile.h"
#include "kernel/base/PhProfile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The backslash is added only before a non-empty path: "" gives the key ending in "Values", which
// holds the list of top classes, and "Power\\Cin" gives "Values\\Power\\Cin". The first character
// is read unchecked, so `relative` must not be null.
std::string ClassKey(const char* relative) {
    return std::string(PH_PROFILE_KEY) + "Values" + (*relative ? "\\" : "") + relative;
}

// A failed ASSERT leaves only this helper, not the calling test, which goes on with the value
// unset.
void Store(const char* key, const char* name, const char* text) {
    ASSERT_EQ(RegisterString(PH_ROOT_USER, ClassKey(key).c_str(), name, text), 1);
}

// The marker tells an absent value from one stored as empty text; the store tests depend on that
// difference.
std::string Stored(const char* key, const char* name) {
    CString text;
    if (!GetRegString(PH_ROOT_USER, ClassKey(key).c_str(), name, text)) return "<missing>";
    return text.str();
}

class ValclassPageTest : public ::testing::Test {
protected:
    // The values must be in the store before FillViaIni reads it. The loaded list has each class
    // directly before its sub-classes: Power 0, Cin 1, Lin 2, Volt 3. Several tests use these
    // indexes directly.
    void SetUp() override {
        // Power (P, W, scale "kW") with sub-classes Cin (own scale) and Lin (parent's scale).
        Store("", "Class1", "Power");
        Store("", "Class2", "Volt");
        Store("Power", "Name", "P");
        Store("Power", "Unit", "W");
        Store("Power", "Scale name", "kW");
        Store("Power", "Scale unit", "k");
        Store("Power", "Histo step", "0.25");
        // Colour numbers in the store start at 1, so this one lands in colors[8].
        Store("Power", "Color9", "00FF00");
        Store("Power", "Class1", "Cin");
        Store("Power", "Class2", "Lin");
        Store("Power\\Cin", "Name", "Pc");
        Store("Power\\Cin", "Scale name", "kvar");
        Store("Power\\Lin", "Name", "Pl");
        Store("Volt", "Name", "U");
        Store("Volt", "Histo step", "0.04");
        model_.FillViaIni();
    }

    // Compares with the shown label, which after FillViaIni is the last component ("Cin") and
    // after an import the whole id ("Power.Cin"). Callers use the result as an index without
    // checking it for -2, so the text must be in the tree.
    int Find(const char* text) const {
        const auto& items = model_.Items();
        for (size_t i = 0; i < items.size(); ++i)
            if (items[i].text.str() == text) return static_cast<int>(i);
        return -2;
    }

    // Declared before the model, so the settings are in place before it is constructed and outlive
    // it.
    fw::test::MemorySettings settings_;
    ph::ValclassTreeModel model_;
};

TEST_F(ValclassPageTest, TreeFromStoreHasShapeInheritanceAndLastComponents) {
    const auto& items = model_.Items();
    ASSERT_EQ(items.size(), 4u);
    const char* texts[] = {"Power", "Cin", "Lin", "Volt"};
    // A parent is an index into the same list: Cin and Lin point to 0, which is Power.
    const int parents[] = {ph::ValclassTreeModel::kRoot, 0, 0, ph::ValclassTreeModel::kRoot};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(items[i].text.str(), texts[i]);
        EXPECT_EQ(items[i].parent, parents[i]);
    }
    // The record keeps the whole dotted id although the label shows only its last component.
    EXPECT_STREQ(items[1].record.id, "Power.Cin");
    EXPECT_STREQ(items[2].record.scaleName, "kW"); // inherited
    EXPECT_STREQ(items[1].record.scaleName, "kvar");
    // Depth counts from 0 at a top class, so a sub-class of Power has depth 1.
    EXPECT_EQ(model_.Depth(1), 1);
}

TEST_F(ValclassPageTest, SelectingRootShowsEmptyFieldsAndNoColours) {
    const ph::ValFields shown = model_.Select(ph::ValclassTreeModel::kRoot, {});
    EXPECT_TRUE(shown.id.IsEmpty());
    EXPECT_TRUE(shown.name.IsEmpty());
    EXPECT_TRUE(shown.step.IsEmpty());
    // The bound is inclusive so that the scale button is checked together with the colour buttons.
    for (int b = 0; b <= ph::ValclassTreeModel::kScaleButton; ++b)
        EXPECT_EQ(model_.ButtonColor(b), nullptr);
}

TEST_F(ValclassPageTest, ClickingThroughKeepsSmallSteps) {
    // Showing and reading back unchanged texts must not round 0.25 or 0.04 (to 0.3 and 0.0).
    ph::ValFields shown = model_.Select(Find("Power"), {});
    EXPECT_EQ(shown.name.str(), "P");
    // Each Select first reads the given texts into the class shown until then. This call writes
    // Power's texts back and the next one Volt's; without the step to Cin, Volt would never be
    // read back.
    shown = model_.Select(Find("Volt"), shown);
    shown = model_.Select(Find("Cin"), shown);
    EXPECT_FLOAT_EQ(model_.Items()[Find("Power")].record.histoStep, 0.25f);
    EXPECT_FLOAT_EQ(model_.Items()[Find("Volt")].record.histoStep, 0.04f);
}

TEST_F(ValclassPageTest, TypedTextsAreReadBackCutToFieldsAndBadStepIsOne) {
    struct Case {
        const char* step;
        float expected;
    };
    // Text that is no number, an empty text, zero and a negative number all give step 1. A number
    // followed by other characters keeps its leading part, so "1.5x" gives 1.5.
    const Case cases[] = {{"2.5", 2.5f}, {"abc", 1.0f}, {"", 1.0f},
                          {"0", 1.0f},   {"-3", 1.0f},  {"1.5x", 1.5f}};
    const int power = Find("Power");
    for (const Case& c : cases) {
        // The previous pass ended on the root, so the empty fields given here overwrite no class.
        ph::ValFields shown = model_.Select(power, {});
        shown.name = "ABCDEFGHIJKLMNOPQRST"; // 20 characters into a 15-character field
        shown.localName = "Active power";
        shown.step = c.step;
        // Leaving Power for the root is what makes the model read the edited texts into Power's
        // record.
        model_.Select(ph::ValclassTreeModel::kRoot, shown);
        const VALCLASSID& r = model_.Items()[power].record;
        // The first 15 of the 20 characters remain, A to O, and the text is still terminated.
        EXPECT_STREQ(r.name, "ABCDEFGHIJKLMNO") << c.step;
        EXPECT_STREQ(r.localName, "Active power");
        EXPECT_FLOAT_EQ(r.histoStep, c.expected) << c.step;
    }
}

TEST_F(ValclassPageTest, UpDownPicksColourGroupOfButtons) {
    model_.Select(Find("Power"), {});
    model_.SetColorPage(2);
    EXPECT_EQ(model_.FirstColor(), 8);
    // A button's colour number is FirstColor() + button + 1: 8 + 0 + 1 = 9 here, and 8 + 3 + 1 =
    // 12 for button 3, whose label puts the class name P before it.
    EXPECT_EQ(model_.ColorNumber(0), 9);
    COLORREF* color = model_.ButtonColor(0);
    ASSERT_NE(color, nullptr);
    EXPECT_EQ(*color, 0x00FF00u); // colour 9 of the class
    // The button's colour is a pointer into the record, not a copy, so a colour written through it
    // changes the class at once.
    EXPECT_EQ(color, &model_.CurrentRecord()->colors[8]);
    EXPECT_EQ(model_.ButtonLabel(3).str(), "P12");
    EXPECT_EQ(model_.ButtonColor(ph::ValclassTreeModel::kScaleButton),
              &model_.CurrentRecord()->scaleColor);
    // Selecting another class starts again at the first group.
    model_.Select(Find("Volt"), model_.Fields());
    EXPECT_EQ(model_.ColorNumber(0), 1);
}

TEST_F(ValclassPageTest, StoreWritesSubClassScaleOnlyWhenItDiffers) {
    ph::ValFields shown = model_.Select(Find("Cin"), {});
    shown.scaleName = "kW"; // now the same as its parent's
    // The changed scale name must be read into Cin's record before the tree is stored.
    model_.Select(ph::ValclassTreeModel::kRoot, shown);
    // Remove what the set-up stored, so only the page's writes are seen.
    fw::test::MemorySettings fresh;
    model_.FillIniViaTree();
    EXPECT_EQ(Stored("Power\\Cin", "Name"), "Pc");
    EXPECT_EQ(Stored("Power\\Cin", "Scale name"), "<missing>");
    EXPECT_EQ(Stored("Power\\Cin", "Scale color"), "<missing>");
    EXPECT_EQ(Stored("Power\\Cin", "Scale unit"), "<missing>");
    EXPECT_EQ(Stored("Power", "Scale name"), "kW");
    EXPECT_EQ(Stored("Power", "Scale unit"), "k");
    // Power had no stored scale colour, so its record holds 0, written as six hexadecimal digits.
    EXPECT_EQ(Stored("Power", "Scale color"), "000000");
    EXPECT_EQ(Stored("Power", "Color9"), "00FF00");
    // Steps are written with six decimals, so 0.25 comes back as "0.250000".
    EXPECT_EQ(Stored("Power", "Histo step"), "0.250000");
    // An empty text is still written, as opposed to the left-out scale values above.
    EXPECT_EQ(Stored("Volt", "Local name"), "");
    // The class lists are not the page's to write.
    EXPECT_EQ(Stored("", "Class1"), "<missing>");
}

TEST_F(ValclassPageTest, ASubClassGivenItsParentsScaleKeepsItOnTheNextStart) {
    // Cin had a scale of its own in the store; the edit to its parent's must outlive a reload.
    Store("Power\\Cin", "Scale color", "0000FF");
    ph::ValFields shown = model_.Select(Find("Cin"), {});
    shown.scaleName = "kW";
    model_.SaveData(shown);
    EXPECT_EQ(Stored("Power\\Cin", "Scale name"), "<missing>");
    EXPECT_EQ(Stored("Power\\Cin", "Scale color"), "<missing>");
    // A second model reads the same store, as a new start of the program would.
    ph::ValclassTreeModel reopened;
    reopened.FillViaIni();
    EXPECT_STREQ(reopened.Items()[1].record.scaleName, "kW");
    // With its own values gone, Cin takes the parent's colour as well as the name.
    EXPECT_EQ(reopened.Items()[1].record.scaleColor, reopened.Items()[0].record.scaleColor);
}

TEST_F(ValclassPageTest, ExportImportKeepsOrderDepthsAndShowsWholeIds) {
    fw::test::TempDir dir;
    const std::string path = dir.File("q.ksn");
    ASSERT_EQ(model_.Export(path.c_str()), 1);
    const ph::KsnScheme written = ph::ReadKsnFile(path.c_str());
    ASSERT_EQ(written.classes.size(), 4u);
    // The file holds no parent indexes that this test reads, only order and depth. Import puts a
    // depth 1 entry under the depth 0 entry before it, so Cin comes back under Power, while Volt
    // at depth 0 returns to the root.
    const int depths[] = {0, 1, 1, 0};
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(written.classes[i].depth, depths[i]);

    ph::ValclassTreeModel loaded;
    loaded.Select(ph::ValclassTreeModel::kRoot, {});
    ASSERT_EQ(loaded.Import(path.c_str()), 1);
    ASSERT_EQ(loaded.Items().size(), 4u);
    // Imported items show the whole id, unlike items loaded from the settings.
    EXPECT_EQ(loaded.Items()[1].text.str(), "Power.Cin");
    EXPECT_EQ(loaded.Items()[1].parent, 0);
    EXPECT_EQ(loaded.Items()[3].parent, ph::ValclassTreeModel::kRoot);
    EXPECT_EQ(loaded.Current(), ph::ValclassTreeModel::kRoot);
    EXPECT_TRUE(loaded.LastError().IsEmpty());
}

TEST_F(ValclassPageTest, ImportOfMissingFileLeavesTreeUnchanged) {
    fw::test::TempDir dir;
    // A failed import returns 0 and keeps the four loaded items.
    EXPECT_EQ(model_.Import(dir.File("none.ksn").c_str()), 0);
    EXPECT_EQ(model_.Items().size(), 4u);
    // The folder does not exist and is not created, so the export fails with 0 as well.
    EXPECT_EQ(model_.Export(dir.File("no/such/dir/q.ksn").c_str()), 0);
}

TEST_F(ValclassPageTest, ImportStopsAtDepthThatCannotBePlaced) {
    // Entries at depth 0, then 2 (a skipped level): only the first is placed.
    std::vector<uint8_t> bytes;
    // Appends one zero-filled entry with the id at its start and the depth as four little-endian
    // bytes at offset 200. Resizing may move the buffer, so the entry is addressed by its offset.
    // The cast to unsigned makes the shifts well defined for -1, which becomes four FF bytes; 2
    // becomes 02 00 00 00.
    auto entry = [&bytes](const char* id, int32_t depth) {
        const size_t at = bytes.size();
        bytes.resize(at + ph::KSN_ENTRY_SIZE, 0);
        std::memcpy(&bytes[at], id, std::strlen(id));
        for (int i = 0; i < 4; ++i)
            bytes[at + 200 + i] = static_cast<uint8_t>(static_cast<uint32_t>(depth) >> (8 * i));
    };
    entry("A", 0);
    entry("A.B.C", 2);
    // An entry of depth -1 ends the list.
    entry("end", -1);
    fw::test::TempDir dir;
    const std::string path = dir.File("bad.ksn");
    {
        // The stream lives only in this block, so the bytes are flushed and the file is closed
        // before the import opens it.
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    }
    // A partly placed file still counts as imported: the result is 1, the old four items are
    // replaced by the one that fitted, and LastError tells of the rest.
    ASSERT_EQ(model_.Import(path.c_str()), 1);
    ASSERT_EQ(model_.Items().size(), 1u);
    EXPECT_EQ(model_.Items()[0].text.str(), "A");
    EXPECT_FALSE(model_.LastError().IsEmpty());
}

TEST_F(ValclassPageTest, SavingDataStoresTypedTextsOfTheShownClass) {
    ph::ValFields shown = model_.Select(Find("Volt"), {});
    shown.unit = "kV";
    shown.step = "0.5";
    // SaveData reads the texts into the shown class and stores the tree in one call, so no further
    // Select is needed.
    model_.SaveData(shown);
    EXPECT_EQ(Stored("Volt", "Unit"), "kV");
    EXPECT_EQ(Stored("Volt", "Histo step"), "0.500000");
    ph::ValclassTreeModel reopened;
    reopened.FillViaIni();
    // Volt is still item 3 because the class lists from the set-up remain in the store.
    EXPECT_STREQ(reopened.Items()[3].record.unit, "kV");
}

TEST_F(ValclassPageTest, DefaultSetupShowsWholeIdsAndReopeningShowsLastComponents) {
    fw::test::TempDir dir;
    const std::string key = std::string(PH_PROFILE_KEY) + "Globals";
    // The program folder is taken from this machine-wide value. Pointing it at the temporary
    // folder makes both ProgramFolderFile and ImportDefault work there.
    ASSERT_EQ(
        RegisterString(PH_ROOT_MACHINE, key.c_str(), "Executable", fw::FromFsPath(dir.Path())), 1);
    ASSERT_EQ(model_.Export(ph::ProgramFolderFile("Default.ksn")), 1);
    ph::ValclassTreeModel page;
    ASSERT_EQ(page.ImportDefault(), 1);
    ASSERT_EQ(page.Items().size(), 4u);
    EXPECT_EQ(page.Items()[2].text.str(), "Power.Lin");
    page.SaveData({});
    // Reloading from the settings rebuilds the labels from the class lists, so "Power.Lin" becomes
    // "Lin".
    page.FillViaIni();
    EXPECT_EQ(page.Items()[2].text.str(), "Lin");
}

TEST_F(ValclassPageTest, ScaleButtonLabelIsTheScaleString) {
    // The label is looked up as a string resource, so the string must be registered before the
    // button is asked for it.
    fw::RegisterResourceModule("ValclassPageTest").AddString(22001, "Scale");
    model_.Select(Find("Power"), {});
    EXPECT_EQ(model_.ButtonLabel(ph::ValclassTreeModel::kScaleButton).str(), "Scale");
    // The check above is an EXPECT, which does not leave the test on failure, so the module is
    // unregistered either way.
    fw::UnregisterResourceModule("ValclassPageTest");
}

} // namespace
