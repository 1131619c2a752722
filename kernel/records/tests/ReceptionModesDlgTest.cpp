/*
 * Drives the reception mode dialog against settings and object files that live in memory, and
 * checks what its controls show as well as what reaches its table or the file. The fixture
 * registers three device types whose table order differs from the sorted order of the list, so an
 * index mixed up between the two is noticed. Tests that look at single controls fill the dialog's
 * table from the settings or a file, create the dialog modeless and send it the list's
 * notification themselves. The others run it modally and click a button from a step that is called
 * while it is up.
 */
#include "kernel/records/ReceptionModesDlg.h"

#include "framework/core/File.h"
#include "framework/gui/ListBox.h"
#include "framework/tests/DialogTestKit.h"
#include "framework/testsupport/MemorySettings.h"
#include "kernel/base/PhProfile.h"
#include "kernel/records/DeviceType.h"
#include "kernel/records/tests/EmeItemTestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <vector>

namespace {

EMEMODITEM Mode(WORD type, int newOnly, int store, WORD dayBegin) {
    EMEMODITEM item;
    item.devType = type;
    item.modes = EMEMODITEM::MakeModes(newOnly, store);
    item.dayBegin = dayBegin;
    return item;
}

// Types 32, 24 and 48 are added in this order and so have the item indexes 0, 1 and 2, while the
// list shows them by name as 24, 48, 32. The expected indexes in the tests rest on this order.
class SetDevModeDlgTest : public ::testing::Test {
protected:
    void SetUp() override {
        AddSetDevModeTemplate(*module_);
        types_.Add(32, "ZUKOR");
        types_.Add(24, "BRIXO", /*fixedReceive=*/true, /*fixedStore=*/true);
        types_.Add(48, "KVT");
    }
    CListBox& List(CDialog& dlg) {
        auto* list = dynamic_cast<CListBox*>(dlg.GetDlgItem(IDC_DEVMODE_TYPES));
        EXPECT_NE(list, nullptr);
        return *list;
    }
    // The user picks a line of the type list.
    void Pick(CSetDevModeDlg& dlg, const char* name) {
        CListBox& list = List(dlg);
        for (int i = 0; i < list.GetCount(); ++i) {
            CString text;
            list.GetText(i, text);
            if (text == name) {
                list.SetCurSel(i);
                // Selecting a line from code raises no LBN_SELCHANGE, so the notification is sent
                // by hand: its code goes in the high word and the control's id in the low word, as
                // in a real WM_COMMAND.
                dlg.OnCommand((WPARAM{LBN_SELCHANGE} << 16) | IDC_DEVMODE_TYPES, 0);
                return;
            }
        }
        ADD_FAILURE() << "no line " << name;
    }
    CString Text(const CDialog& dlg, int id) {
        CString text;
        dlg.GetDlgItemText(id, text);
        return text;
    }

    fw::test::MemorySettings settings_;
    fw::test::TemplateModule module_{"SetDevModeTest"};
    emetest::DeviceTypesFixture types_;
};

TEST_F(SetDevModeDlgTest, ShowsSortedTypesAndTheFirstLinesItem) {
    // BRIXO has fixed modes, yet it gets a save mode of 3 here, so the check for whole record
    // further down proves that the stored value does not reach the buttons.
    PhWriteProfileInt("Settings\\BRIXO\\Data mode", "Save mode", 3);
    PhWriteProfileInt("Settings\\KVT\\Data mode", "Receive mode", 1);
    PhWriteProfileInt("Settings\\KVT\\Data mode", "Save mode", 4);
    PhWriteProfileInt("Settings\\KVT\\Data mode", "Day begin", 6);
    CSetDevModeDlg dlg;
    dlg.InitDevsViaIni();
    ASSERT_TRUE(dlg.Create(IDD_SETDEVMODE));
    EXPECT_EQ(Text(dlg, IDC_DEVMODE_OBJECT), "General");

    CListBox& list = List(dlg);
    ASSERT_EQ(list.GetCount(), 3);
    const char* sorted[] = {"BRIXO", "KVT", "ZUKOR"};
    // The item data keep the position in the table although the lines are sorted: BRIXO was added
    // second and carries 1, ZUKOR was added first and carries 0.
    const DWORD_PTR index[] = {1, 2, 0}; // item index in table order
    for (int i = 0; i < 3; ++i) {
        CString text;
        list.GetText(i, text);
        EXPECT_EQ(text, sorted[i]);
        EXPECT_EQ(list.GetItemData(i), index[i]);
    }
    EXPECT_EQ(list.GetCurSel(), 0);
    EXPECT_EQ(dlg.GetCurrentItem(), 1);

    // BRIXO forbids both choices: shown as all data, whole record, the buttons disabled.
    EXPECT_EQ(dlg.GetCheckedRadioButton(IDC_DEVMODE_ALLDATA, IDC_DEVMODE_NEWONLY),
              IDC_DEVMODE_ALLDATA);
    EXPECT_EQ(dlg.GetCheckedRadioButton(IDC_DEVMODE_WHOLE, IDC_DEVMODE_YEARS), IDC_DEVMODE_WHOLE);
    // Both button groups are walked as one run of ids, so each id between the two ends must belong
    // to a control.
    for (int id = IDC_DEVMODE_ALLDATA; id <= IDC_DEVMODE_YEARS; ++id)
        EXPECT_FALSE(dlg.GetDlgItem(id)->IsWindowEnabled()) << id;

    Pick(dlg, "KVT");
    EXPECT_EQ(dlg.GetCurrentItem(), 2);
    EXPECT_EQ(dlg.GetCheckedRadioButton(IDC_DEVMODE_ALLDATA, IDC_DEVMODE_NEWONLY),
              IDC_DEVMODE_NEWONLY);
    // The store buttons follow the numbers of the store modes, so save mode 4 is the fourth button
    // after the whole record one.
    EXPECT_EQ(dlg.GetCheckedRadioButton(IDC_DEVMODE_WHOLE, IDC_DEVMODE_YEARS),
              IDC_DEVMODE_WHOLE + 4);
    EXPECT_EQ(Text(dlg, IDC_DEVMODE_DAYBEGIN), "6");
    for (int id = IDC_DEVMODE_ALLDATA; id <= IDC_DEVMODE_YEARS; ++id)
        EXPECT_TRUE(dlg.GetDlgItem(id)->IsWindowEnabled()) << id;
    dlg.DestroyWindow();
}

TEST_F(SetDevModeDlgTest, DayBeginOf24IsRefusedAndTheItemKept) {
    CSetDevModeDlg dlg;
    dlg.InitDevsViaIni();
    *dlg.Table().Find(48) = Mode(48, 0, 2, 5);
    ASSERT_TRUE(dlg.Create(IDD_SETDEVMODE));
    Pick(dlg, "KVT");
    // A valid change of the store mode goes along with the bad hour. It must be dropped too, as
    // SaveDev takes over either the whole input or nothing.
    dlg.CheckRadioButton(IDC_DEVMODE_WHOLE, IDC_DEVMODE_YEARS, IDC_DEVMODE_YEARS);
    // The first hour past the range, a text, a negative number and an empty field are refused
    // alike; empty does not count as 0.
    for (const char* bad : {"24", "x", "-1", ""}) {
        SCOPED_TRACE(bad);
        dlg.SetDlgItemText(IDC_DEVMODE_DAYBEGIN, bad);
        EXPECT_FALSE(dlg.SaveDev(dlg.GetCurrentItem()));
        EXPECT_EQ(*dlg.Table().Find(48), Mode(48, 0, 2, 5));
    }
    dlg.SetDlgItemText(IDC_DEVMODE_DAYBEGIN, "24");
    // The change of line goes through although hour 24 is refused: the current item becomes 0, and
    // the input for KVT is lost.
    Pick(dlg, "ZUKOR");
    EXPECT_EQ(*dlg.Table().Find(48), Mode(48, 0, 2, 5));
    EXPECT_EQ(dlg.GetCurrentItem(), 0);

    // Back on KVT the stored values show again; 23 is taken.
    Pick(dlg, "KVT");
    EXPECT_EQ(Text(dlg, IDC_DEVMODE_DAYBEGIN), "5");
    dlg.SetDlgItemText(IDC_DEVMODE_DAYBEGIN, "23");
    dlg.CheckRadioButton(IDC_DEVMODE_ALLDATA, IDC_DEVMODE_NEWONLY, IDC_DEVMODE_NEWONLY);
    // OnOK saves the item on view before it ends the dialog, so the input needs no change of line
    // first.
    dlg.OnOK();
    EXPECT_EQ(dlg.GetEndCode(), IDOK);
    // The store mode is 2 and not years, because coming back to KVT set the buttons from the table
    // again.
    EXPECT_EQ(*dlg.Table().Find(48), Mode(48, 1, 2, 23));
    dlg.DestroyWindow();
}

TEST_F(SetDevModeDlgTest, FixedStoreModeTypeStoresWholeRecordsWhateverWasStored) {
    CMemFile file;
    WriteModeTable(file, {Mode(24, 1, EME_STORE_MONTHS, 4)});
    // The table is read and written at the current position, and writing has left that behind the
    // table.
    file.SeekToBegin();
    CSetDevModeDlg dlg;
    dlg.LoadDevsViaFile(file, 1, "Station 17");
    ASSERT_TRUE(dlg.Create(IDD_SETDEVMODE));
    EXPECT_EQ(Text(dlg, IDC_DEVMODE_OBJECT), "Station 17");
    EXPECT_EQ(dlg.GetCurrentItem(), 1); // BRIXO, first line
    // Nothing was picked or typed. OK alone writes the first line's item back from its disabled
    // buttons, so new data only and months turn into all data and whole records, while the hour 4
    // stays.
    dlg.OnOK();
    EXPECT_EQ(*dlg.Table().Find(24), Mode(24, 0, EME_STORE_WHOLE, 4));

    file.SeekToBegin();
    WORD used = 1;
    dlg.SaveDevsViaFile(file, used);
    // Type 24 keeps the one place in use, and the other two registered types take free ones, which
    // makes 3.
    EXPECT_EQ(used, 3);
    file.SeekToBegin();
    EXPECT_EQ(ReadModeTable(file)[0], Mode(24, 0, EME_STORE_WHOLE, 4));
    dlg.DestroyWindow();
}

TEST_F(SetDevModeDlgTest, ExecuteAndCancelRunModally) {
    CSetDevModeDlg dlg;
    dlg.InitDevsViaIni();
    // DoModal returns only when the dialog has ended, so the click is handed over as a step that
    // runs in the meantime.
    const INT_PTR executed =
        fw::test::RunModal([&] { return dlg.DoModal(); }, {[&] { fw::test::Click(dlg, IDOK); }});
    EXPECT_EQ(executed, IDOK);
    CSetDevModeDlg other;
    other.InitDevsViaIni();
    const INT_PTR cancelled = fw::test::RunModal([&] { return other.DoModal(); },
                                                 {[&] { fw::test::Click(other, IDCANCEL); }});
    EXPECT_EQ(cancelled, IDCANCEL);
}

} // namespace

namespace {

// A new object file's head and table: count 0 at 18, 16 empty places at 236.
void PutNewObjectFile(CMemFile& file) {
    // The 236 bytes up to the table, 16 places of 8 bytes and 4 bytes behind them make 368.
    std::vector<uint8_t> bytes(EME_MODE_TABLE_OFFSET + 128 + 4, 0);
    bytes[0] = '2';
    bytes[1] = '0';
    bytes[16] = 16;
    file.Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

// A click on a button of the dialog that is up.
void ClickInModal(int id) {
    // The dialog is made inside the function under test, so the only way to it is through Qt's
    // active modal widget.
    CWnd* dlg = CWnd::FromHandle(QApplication::activeModalWidget());
    ASSERT_NE(dlg, nullptr);
    fw::test::Click(*dlg, id);
}

TEST_F(SetDevModeDlgTest, ObjectCommandFillsTheTableOnExecuteOnly) {
    // One value other than 0 in the settings tells the plain modes before the confirmation from
    // the defaults after it.
    PhWriteProfileInt("Settings\\KVT\\Data mode", "Save mode", 1);
    CMemFile file;
    PutNewObjectFile(file);
    const std::vector<uint8_t> before = file.Data();

    // Until confirmed, the object receives every type plainly.
    EXPECT_EQ(GetObjectDevMode(file, 48), Mode(48, 0, 0, 0));
    EXPECT_EQ(fw::test::RunModal([&] { return EditObjectReceptionModes(file, "Station 17"); },
                                 {[] { ClickInModal(IDCANCEL); }}),
              0);
    EXPECT_EQ(file.Data(), before);

    EXPECT_EQ(fw::test::RunModal([&] { return EditObjectReceptionModes(file, "Station 17"); },
                                 {[] { ClickInModal(IDOK); }}),
              1);
    // All three registered types have taken a place although the user picked none of them.
    EXPECT_EQ(ReadModeCount(file), 3);
    EXPECT_EQ(GetObjectDevMode(file, 48), Mode(48, 0, 1, 0)); // the registry default
    EXPECT_EQ(GetObjectDevMode(file, 32), Mode(32, 0, 0, 0));
    // ReadModeTable starts at the current position, whereas GetObjectDevMode is called above
    // without a seek.
    file.Seek(EME_MODE_TABLE_OFFSET, CFile::begin);
    const std::vector<EMEMODITEM> places = ReadModeTable(file);
    EXPECT_EQ(places[0].devType, 32); // table order
    EXPECT_EQ(places[1].devType, 24);
    EXPECT_EQ(places[2].devType, 48);
    EXPECT_EQ(file.GetLength(), before.size());
}

// An hour out of range makes the whole place unusable, so the valid store mode of weeks is not
// shown either.
TEST_F(SetDevModeDlgTest, PlaceWithHour30ShowsWholeRecord) {
    CMemFile file;
    PutNewObjectFile(file);
    file.Seek(EME_MODE_TABLE_OFFSET, CFile::begin);
    WriteModeTable(file, {Mode(48, 0, EME_STORE_WEEKS, 30)});
    file.Seek(EME_MODE_TABLE_OFFSET, CFile::begin);
    CSetDevModeDlg dlg;
    dlg.LoadDevsViaFile(file, 1, "Station 17");
    ASSERT_TRUE(dlg.Create(IDD_SETDEVMODE));
    Pick(dlg, "KVT");
    EXPECT_EQ(dlg.GetCheckedRadioButton(IDC_DEVMODE_WHOLE, IDC_DEVMODE_YEARS), IDC_DEVMODE_WHOLE);
    EXPECT_EQ(Text(dlg, IDC_DEVMODE_DAYBEGIN), "0");
    dlg.DestroyWindow();
}

// Without a registered device type there is nothing to choose, and Execute changes nothing.
TEST_F(SetDevModeDlgTest, NoDeviceTypeDisablesEveryChoice) {
    fw::test::ClearDeviceTypes();
    CMemFile file;
    PutNewObjectFile(file);
    file.Seek(EME_MODE_TABLE_OFFSET, CFile::begin);
    // With no type registered, this place belongs to an unknown one and has to survive the save.
    WriteModeTable(file, {Mode(48, 1, EME_STORE_DAYS, 6)});
    const std::vector<uint8_t> before = file.Data();
    EXPECT_EQ(
        fw::test::RunModal([&] { return EditObjectReceptionModes(file, "Station 17"); }, {[] {
                               CWnd* dlg = CWnd::FromHandle(QApplication::activeModalWidget());
                               ASSERT_NE(dlg, nullptr);
                               // This run of ids goes on to the hour field, so that is disabled as
                               // well.
                               for (int id = IDC_DEVMODE_ALLDATA; id <= IDC_DEVMODE_DAYBEGIN; ++id)
                                   EXPECT_FALSE(dlg->GetDlgItem(id)->IsWindowEnabled()) << id;
                               fw::test::Click(*dlg, IDOK);
                           }}),
        1);
    // OK still counts as confirmed and returns 1, even though the save had no item to write.
    EXPECT_EQ(file.Data(), before);
}

TEST_F(SetDevModeDlgTest, UnreadableFileGivesPlainModes) {
    // 100 bytes end before the table's offset of 236. GetObjectDevMode answers with plain modes
    // here instead of passing an error on to its caller.
    CMemFile file(std::vector<uint8_t>(100, 0xFF));
    EXPECT_EQ(GetObjectDevMode(file, 48), Mode(48, 0, 0, 0));
}

} // namespace
