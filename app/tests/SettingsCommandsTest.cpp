// The settings menu and the About dialog: the standard-ranges sheet built from the device types'
// pages, the communication sheet and its remembered way, the network import, About.

#include "AppTestSupport.h"

#include "app/AboutDlg.h"
#include "app/ProgramIds.h"
#include "app/SetdevSheet.h"
#include "framework/core/Path.h"
#include "framework/gui/DialogTemplates.h"
#include "framework/gui/PropertyPage.h"
#include "framework/gui/PropertySheet.h"
#include "framework/gui/QtText.h"
#include "framework/gui/StdIds.h"
#include "framework/tests/DialogTestKit.h"
#include "framework/testsupport/ScriptedDialogs.h"
#include "framework/testsupport/ScriptedMessages.h"
#include "kernel/base/PhProfile.h"
#include "kernel/comm/HwiParamsDlg.h"
#include "plugins/kvt/KvtDevice.h"

#include <QApplication>
#include <QLabel>
#include <QLayout>

#include <fstream>

namespace {

using apptest::CTestDeviceType;
using apptest::ProgramCase;

// The page constructors and the templates added in SetUp must use the same two numbers, as a page
// finds its layout by its number.
constexpr UINT IDD_PAGE_A = 29820;
constexpr UINT IDD_PAGE_B = 29821;

// Standard-ranges pages of two test types; each counts its OK.
class CPageA : public CPropertyPage {
    // The sheet gets only the runtime class from the device type and creates the page itself,
    // which needs this macro and a constructor without arguments.
    DECLARE_DYNCREATE(CPageA)
public:
    CPageA() : CPropertyPage(IDD_PAGE_A) {}
    void OnOK() override { ++s_ok; }
    // Static because the sheet owns the page and the test holds no pointer to it; the count can
    // still be read after the sheet has gone.
    static int s_ok;
};
IMPLEMENT_DYNCREATE(CPageA, CPropertyPage)
int CPageA::s_ok = 0;

// Has a counter of its own, so a test can tell the page that was shown from the one that was not.
class CPageB : public CPropertyPage {
    DECLARE_DYNCREATE(CPageB)
public:
    CPageB() : CPropertyPage(IDD_PAGE_B) {}
    void OnOK() override { ++s_ok; }
    static int s_ok;
};
IMPLEMENT_DYNCREATE(CPageB, CPropertyPage)
int CPageB::s_ok = 0;

// The sheet or dialog that is up.
template <class T> T& Active() {
    // Works only inside a RunModal step, while a modal widget is up, and T must be the real type
    // of that window, since the cast result is dereferenced unchecked.
    return *dynamic_cast<T*>(CWnd::FromHandle(QApplication::activeModalWidget()));
}

// Each test starts the program with the device types it needs, runs a settings command, works the
// dialog from within a RunModal step and then checks the profile, the files or the types'
// counters.
class SettingsCommands : public ProgramCase {
protected:
    void SetUp() override {
        ProgramCase::SetUp();
        // The title given here is the page caption that the ranges test reads back as the tab's
        // text.
        fw::AddDialogTemplate(*m_templates, IDD_PAGE_A, "Type A",
                              [](fw::DialogBuilder& b) { b.SetLayout(new QVBoxLayout, false); });
        fw::AddDialogTemplate(*m_templates, IDD_PAGE_B, "Type B",
                              [](fw::DialogBuilder& b) { b.SetLayout(new QVBoxLayout, false); });
        // The counters are static and outlive a test, so they must be zeroed for every one.
        CPageA::s_ok = CPageB::s_ok = 0;
    }
    // Types 24 (page A), 48 (no page), 32 (page B), in this table order.
    bool StartWithTypes() {
        // The type in the middle has no page, so a sheet that built one page per type, or a save
        // that skipped types without a page, would show up.
        return Start({}, {[] { return new CTestDeviceType(24, RUNTIME_CLASS(CPageA)); },
                          [] { return new CTestDeviceType(48, nullptr); },
                          [] { return new CTestDeviceType(32, RUNTIME_CLASS(CPageB)); }});
    }
    // Returns the save counters in table order. The cast is unchecked, so this may be called only
    // when every registered type is a CTestDeviceType, as after StartWithTypes.
    static std::vector<int> Saves() {
        std::vector<int> saves;
        for (int i = 0; i < GetDeviceTypeCount(); ++i)
            saves.push_back(static_cast<CTestDeviceType*>(GetDeviceTypeViaIndex(i))->saved);
        return saves;
    }

    fw::test::TemplateModule m_templates{"SettingsCommandsTest"};
};

// Checks the tabs and the savings on OK, then that Cancel adds no saving.
TEST_F(SettingsCommands, RangesSheetHasTheTypesPagesInTableOrderAndOkSavesEveryType) {
    ASSERT_TRUE(StartWithTypes());
    QStringList tabs;
    fw::test::RunModal([&] { return Command(ID_KEXAL_STANDARD_RANGES); }, {[&] {
                           auto& sheet = Active<CSetdevSheet>();
                           EXPECT_EQ(sheet.GetWindowTextLength() > 0, true);
                           for (int i = 0; i < sheet.GetPageCount(); ++i)
                               tabs << fw::ToQString(sheet.GetPage(i)->GetCaption());
                           // Ends the sheet with its first page still in front; the second page
                           // has not been shown by then.
                           sheet.OnSheetOK();
                       }});
    EXPECT_EQ(tabs, (QStringList{"Type A", "Type B"}));
    // Every type saves, the one without a page too; the page never shown takes nothing over.
    EXPECT_EQ(Saves(), (std::vector<int>{1, 1, 1}));
    // Page A is the one the sheet opens on, so it takes its values over once; page B stays at 0.
    EXPECT_EQ(CPageA::s_ok, 1);
    EXPECT_EQ(CPageB::s_ok, 0);

    fw::test::RunModal([&] { return Command(ID_KEXAL_STANDARD_RANGES); },
                       {[&] { Active<CSetdevSheet>().OnSheetCancel(); }});
    // The counters add up over both runs, so unchanged ones mean that the cancelled sheet saved
    // nothing.
    EXPECT_EQ(Saves(), (std::vector<int>{1, 1, 1}));
}

// OK saves the ranges of every type, so a page that was not shown must not overwrite its device's
// values first. The test sets known ranges, confirms the sheet without visiting the KVT page and
// compares both the memory and the profile.
TEST_F(SettingsCommands, TheKvtPageNeverShownLeavesTheKvtRangesAsTheyWere) {
    // A page before the plug-ins' pages, so that the KVT page is not the one shown.
    ASSERT_TRUE(Start({}, {[] { return new CTestDeviceType(7, RUNTIME_CLASS(CPageA)); }}, true));
    CKvtDevice* kvt = GetKvtDevice();
    ASSERT_NE(kvt, nullptr);
    for (int i = 0; i < KVT_STORED_RANGES; ++i)
        kvt->m_settings.ranges[size_t(i)] = KvtRangePair{float(10 + i), float(500 + i)};
    // The loop gave every range a different pair, index 0 being 10 and 500 and index 1 being 11
    // and 501, so defaults or swapped entries would differ from this copy.
    const KvtRangeSettings before = kvt->m_settings;
    QStringList classes;
    fw::test::RunModal([&] { return Command(ID_KEXAL_STANDARD_RANGES); }, {[&] {
                           auto& sheet = Active<CSetdevSheet>();
                           for (int i = 0; i < sheet.GetPageCount(); ++i)
                               classes << sheet.GetPage(i)->GetRuntimeClass()->m_lpszClassName;
                           sheet.OnSheetOK();
                       }});
    // The pages of the types that have one, in the table's order.
    QStringList expected{"CPageA"};
    // Starts at 1 because index 0 is the test type, whose page is already in the list. The rest is
    // taken from the device table, so the test does not depend on which plug-ins have a page.
    for (int i = 1; i < GetDeviceTypeCount(); ++i)
        if (const CRuntimeClass* page = GetDeviceTypeViaIndex(i)->m_pSettingsPageClass)
            expected << page->m_lpszClassName;
    EXPECT_EQ(classes, expected);
    EXPECT_TRUE(classes.contains("CSetKvtRngPage"));
    // Equality alone could also mean that OK did nothing, so the profile is checked as well.
    EXPECT_EQ(kvt->m_settings, before);
    CString section;
    // Supplies the profile section under which this device keeps its settings.
    kvt->GetSettingsRegs(section);
    EXPECT_EQ(PhGetProfileString(section, "Volts", ""), kvt::RangePairText(before.ranges[0]));
    // Range 7 is stored under "TBand" as range 0 is under "Volts"; checking two entries shows that
    // the names go with the right indexes.
    EXPECT_EQ(PhGetProfileString(section, "TBand", ""), kvt::RangePairText(before.ranges[7]));
}

// Each case stores a way, opens the sheet, visits pages and ends with OK or Cancel. Leaving a page
// takes its way over, so even a cancelled sheet can change what is remembered.
TEST_F(SettingsCommands, CommunicationRemembersTheWayTakenOverLastWhicheverButtonEnds) {
    ASSERT_TRUE(Start());
    struct Case {
        const char* what;
        int stored;
        std::vector<int> visited; // pages chosen in turn
        bool ok;
        int remembered;
    };
    // In the third case the sheet starts on 0, moves to 3 and then to 1. Page 3 is taken over on
    // leaving it, page 1 is still open at Cancel, so 3 is remembered.
    const Case cases[] = {
        {"cancelled at once", 3, {}, false, 3},
        {"a way beyond the pages", 9, {}, false, 4},
        {"cancelled after two pages", 0, {3, 1}, false, 3},
        {"OK on the page chosen", 1, {3}, true, 3},
    };
    for (const Case& c : cases) {
        m_app->WriteProfileInt("Communication", "Selected way", c.stored);
        // Stays -1 if the second step does not run, which no expected start page equals.
        int start = -1;
        fw::test::RunModal([&] { return Command(ID_KEXAL_COMMUNICATION); },
                           {[] {}, // the sheet shows its start page first
                            [&] {
                                auto& sheet = Active<CHwiParamsDlg>();
                                start = sheet.GetActiveIndex();
                                EXPECT_EQ(sheet.m_bSaveToRegs, 1) << c.what;
                                // Each change of page also leaves the one before it, and that is
                                // when the earlier way is taken over.
                                for (int page : c.visited) sheet.SetActivePage(page);
                                if (c.ok)
                                    sheet.OnSheetOK();
                                else
                                    sheet.OnSheetCancel();
                            }});
        // Stored ways above the last page index, 4, start on that page: 9 gives 4, while 3 stays
        // 3.
        EXPECT_EQ(start, std::min(c.stored, 4)) << c.what;
        // The function returns an unsigned value, hence the cast. A missing entry would come back
        // as -1 converted to UINT and match none of the cases.
        EXPECT_EQ(m_app->GetProfileInt("Communication", "Selected way", -1),
                  static_cast<UINT>(c.remembered))
            << c.what;
    }
}

// Runs the import twice, first with a remembered choice to delete and then without one, so a
// missing PRESET.DAT must not stop it.
TEST_F(SettingsCommands, TheNetworkImportForgetsTheRememberedChoiceAndRebuildsTheTables) {
    ASSERT_TRUE(Start());
    const std::string folder = m_files.Path();
    // The one folder holds the text files to import and receives the tables. It is set after the
    // program has started, so the command has to look the path up when it runs.
    PhWriteProfileString("Paths", "Default TVL", CString::FromUtf8(folder));
    // Numbers, then the name from column 28.
    const auto line = [](std::string head, const char* name) {
        // Pads the numbers with blanks to 28 characters: "2001 75 12 0815010" has 18, so 10 are
        // added and the name begins at offset 28. A longer head would be cut.
        head.resize(28, ' ');
        return head + name + "\r\n";
    };
    // The stream is a temporary, so the file is flushed and closed at the end of the statement,
    // before the import reads it.
    std::ofstream(m_files.File("DTS.TXT")) << line("2001 75 12 0815010", "Ves");
    std::ofstream(m_files.File("NN.TXT")) << line("1001 3 12 0815001", "Ves");
    for (bool withPreset : {true, false}) {
        if (withPreset) std::ofstream(m_files.File("PRESET.DAT")) << "old choice";
        Command(ID_KEXAL_IMPORT_NETWORK);
        // A stream on a file that is not there is not good, so this checks that the remembered
        // choice is gone.
        EXPECT_FALSE(std::ifstream(m_files.File("PRESET.DAT")).good()) << withPreset;
        for (const char* table : {"NN.DAT", "DTS.DAT", "VILLAGE.DAT", "VUX.DAT"})
            EXPECT_TRUE(std::ifstream(m_files.File(table)).good()) << table << " " << withPreset;
    }
}

// Checks three commands in turn: two dialogs closed without storing, the reception dialog
// confirmed, and the printer set-up answered by a script.
TEST_F(SettingsCommands, EnvironmentReceptionAndPrintSetupRunTheirDialogs) {
    ASSERT_TRUE(StartWithTypes());
    // The whole user part of the settings as text, taken after the start so that what starting
    // writes is already in it. Any entry stored by a cancelled dialog would make the later text
    // differ.
    const std::string before = m_settings.Text(fw::RegRoot::CurrentUser);
    // Cancelled, the environment sheet and the reception properties store nothing.
    for (UINT id : {ID_KEXAL_ENVIRONMENT, ID_KEXAL_RECEPTION_PROPERTIES}) {
        bool sheet = false;
        fw::test::RunModal([&] { return Command(id); }, {[&] {
                               CWnd* up = CWnd::FromHandle(QApplication::activeModalWidget());
                               // Tells the two dialogs apart: the environment is a property sheet,
                               // the reception properties a plain dialog.
                               sheet = dynamic_cast<CPropertySheet*>(up) != nullptr;
                               // Closing the widget ends the modal loop without OK, which is the
                               // cancelling tested here.
                               QApplication::activeModalWidget()->close();
                           }});
        EXPECT_EQ(sheet, id == ID_KEXAL_ENVIRONMENT) << id;
    }
    EXPECT_EQ(m_settings.Text(fw::RegRoot::CurrentUser), before);
    // The reception properties' Execute writes the modes of the device types.
    fw::test::RunModal([&] { return Command(ID_KEXAL_RECEPTION_PROPERTIES); },
                       {[&] { fw::test::Click(Active<CDialog>(), IDOK); }});
    EXPECT_NE(m_settings.Text(fw::RegRoot::CurrentUser).find("Data mode"), std::string::npos);

    // The printer set-up: the printer chosen is the one printing starts with.
    fw::test::ScriptedDialogs dialogs;
    // Must be queued before the command runs, as the scripted answer takes the place of the real
    // print dialog.
    fw::PrintDialogAnswer answer;
    answer.result = IDOK;
    answer.printerName = "Office laser";
    dialogs.AnswerPrint(answer);
    Command(ID_FILE_PRINT_SETUP);
    // Stops the test when no request was made, since the next line reads element 0.
    ASSERT_EQ(dialogs.PrintRequests().size(), 1u);
    EXPECT_TRUE(dialogs.PrintRequests()[0].setupOnly);
    EXPECT_EQ(m_app->GetPrinterName(), CString("Office laser"));
}

// Reads the version text while the dialog is up and compares it with one built from
// GetProgVersion.
TEST_F(SettingsCommands, AboutShowsTheProgramsVersion) {
    ASSERT_TRUE(Start());
    QString line;
    fw::test::RunModal([&] { return Command(ID_APP_ABOUT); }, {[&] {
                           CDialog& about = Active<CDialog>();
                           CString text;
                           about.GetDlgItem(IDC_KEXAL_ABOUT_VERSION)->GetWindowText(text);
                           // Copied out of the dialog because the control is gone once OK has
                           // closed it.
                           line = fw::ToQString(text);
                           fw::test::Click(about, IDOK);
                       }});
    // The major number, then the minor in two digits: version 1.0 reads "Kexal32 Verze 1.00".
    const DWORD version = GetProgVersion();
    // The high word is the major number and the low word the minor, padded with a zero to two
    // digits: 0x00010005 would read "1.05".
    EXPECT_EQ(
        line,
        QString("Kexal32 Verze %1.%2").arg(version >> 16).arg(version & 0xFFFF, 2, 10, QChar('0')));
    // The literal text is compared only at version 1.0, so raising the version does not break the
    // test; the check above holds for other versions too.
    if (version == 0x00010000) {
        EXPECT_EQ(line, "Kexal32 Verze 1.00");
    }
}

} // namespace
