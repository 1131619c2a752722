// The object window's commands: when each is enabled, new objects (typed, from the network
// register, over an existing file), new devices (by type and variant, from the connected
// recorder), installation over a serial port only, headings, the "New device" submenu, and the
// summary report.

#include "framework/core/Archive.h"
#include "framework/gui/Clipboard.h"
#include "framework/gui/Controls.h"
#include "framework/testsupport/ScriptedMessages.h"
#include "kernel/comm/HwComInfo.h"
#include "kernel/comm/HwLayer.h"
#include "kernel/comm/HwModemInfo.h"
#include "kernel/records/DtsPol.h"
#include "kernel/records/TimeTradaView.h"
#include "kernel/records/tests/ZuviReceiveSupport.h"
#include "kernel/records/tests/ZuviWindowSupport.h"
#include "kernel/testsupport/ScriptedLink.h"
#include "tools/objtest/MemoryRecorder.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>

#include <filesystem>

// A record type whose records write a line of their own into the object's summary report.
inline constexpr int32_t kReportType = 98;
// Resource id under which the summary report test registers a document template for kReportType.
// The template ties the type to its document, frame and view classes.
inline constexpr UINT kReportTemplate = 29902;

class CReportingRecordDoc : public CTestRecordDoc {
    DECLARE_SERIAL(CReportingRecordDoc)
public:
    // The title is the part of the line that varies, so the finished report shows which records
    // were asked and in which order.
    void OnEventReport() override {
        CString line = "Events of ";
        line += m_strDocTitle;
        PrintText(line, 0);
    }
};
IMPLEMENT_SERIAL(CReportingRecordDoc, CTestRecordDoc, 0)

// A serial port of a subclass (another kind of line).
class CTestComSub : public CHwComInfo {
    // Gives the subclass a run-time name of its own. A class archived under its parent's name
    // would come back as a plain CHwComInfo, and the installation test could not tell the two ways
    // apart after reopening the file.
    DECLARE_SERIAL(CTestComSub)
};
IMPLEMENT_SERIAL(CTestComSub, CHwComInfo, 0)

namespace {

using namespace zuvitest;

// A scripted link that counts its ends.
int g_closed = 0, g_deleted = 0;
class CountedLink : public hwtest::ScriptedLink {
public:
    // Counted apart from Close(), so that a link closed but not freed, or freed without being
    // closed, shows up as two different numbers.
    ~CountedLink() override { ++g_deleted; }
    // Counts before passing on to the base class, so a second Close() on the same link would make
    // the count 2 and fail a test that expects 1.
    void Close() override {
        ++g_closed;
        hwtest::ScriptedLink::Close();
    }
};

// The object document with the connected recorder of the test in place of the default way.
class CAutoZuviDoc : public CZuviDoc {
public:
    // release() empties the member and leaves the link to the caller. A test therefore has to fill
    // `link` before it sends the command, and a second call without a new link yields null.
    CHwInfo* CreateAutoConnection() override { return link.release(); }
    std::unique_ptr<CountedLink> link;
};

// Usable only while a modal dialog is up, hence from the steps given to RunModal: the widget is
// looked up anew at each call and the result is dereferenced without a check.
CDialog& ActiveDialog() {
    return *static_cast<CDialog*>(CWnd::FromHandle(QApplication::activeModalWidget()));
}

// Fixture for commands sent in two ways: through the window of OpenWindow(), where enabling,
// selection and the tree take part, or straight to a document through DocCommand(), where no
// window is needed.
class ZuviCommands : public ZuviWindowTest {
protected:
    void SetUp() override {
        ZuviWindowTest::SetUp();
        fw::RegisterClasses({RUNTIME_CLASS(CReportingRecordDoc), RUNTIME_CLASS(CTestComSub),
                             RUNTIME_CLASS(CTimeTradaView)});
        // The counters are globals and outlive a test, so each test starts them at zero.
        g_closed = g_deleted = 0;
        // The clipboard belongs to the whole process. The table of enabled commands expects Paste
        // to be off in each of its cases, so what an earlier test copied must not be left there.
        QGuiApplication::clipboard()->clear();
    }
    // Opens an existing object file in a document whose automatic connection a test can supply.
    // The file must have been created before.
    CAutoZuviDoc& AutoDoc(const char* name = "4711") {
        auto owned = std::make_unique<CAutoZuviDoc>();
        CAutoZuviDoc& doc = *owned;
        // docs_ owns the document through a unique_ptr; a document that deleted itself on closing
        // would be freed twice.
        doc.m_bAutoDelete = FALSE;
        docs_.push_back(std::move(owned));
        // `doc` refers to the heap object, so it stays valid after `owned` has been moved. EXPECT
        // is used because an ASSERT cannot leave a function that returns a value.
        EXPECT_TRUE(doc.OnOpenDocument(Path(name).c_str()));
        return doc;
    }
    // The result says that the document handled the command, not that the command did its work: a
    // refused recorder and a refused installation both return TRUE here.
    static BOOL DocCommand(CZuviDoc& doc, UINT id) {
        return doc.OnCmdMsg(id, CN_COMMAND, nullptr, nullptr);
    }
    // A device of the test type whose settings hold this way.
    static int AppendDeviceOver(CZuviDoc& doc, const char* name, CHwInfo* way) {
        CEmeItem* item = testdev::NewDevice(name, "settings");
        // The way is put in before the item is stored, so that it is part of the archived settings
        // and comes back with them when the file is opened again.
        static_cast<CTraseDoc*>(item->m_pDoc)->SetHwInfo(way);
        return testdev::StoreNew(doc, item);
    }
};

// Drives one open window through a table of selections and device sub-kinds, then changes the
// type's flags and the connection text one at a time. `dev` and `type_` are changed in memory; the
// enabling rules are asked afresh by each IsEnabled().
TEST_F(ZuviCommands, EachCommandIsEnabledByItsRule) {
    CZuviDoc& file = NewObject();
    ASSERT_EQ(AppendDevice(file, "Dev", "settings"), 1);
    ASSERT_EQ(Append(file, "Rec", 1000), 1);
    // Closes the document that built the file, so the window below works on what was stored.
    docs_.clear();
    CZuviDoc* doc = OpenWindow();
    ASSERT_NE(doc, nullptr);
    CEmeItem* dev = doc->GetEme(Find(*doc, "Dev"));
    // A way that starts with the modem word lets Connect be enabled in the table's device cases.
    dev->SetConnection("MODEM->0123");
    // The flags are all on for the table, so that differences between its cases come from the
    // selection and the sub-kind alone.
    type_->m_bProfiles = 1;
    type_->m_bInstallation = 1;
    type_->m_bEventReport = 1;

    // `enabled` is the complete list for the case: a command of `all` that is absent from it must
    // be disabled.
    struct Case {
        const char* what;
        std::initializer_list<const char*> selected;
        WORD subKind;
        std::vector<UINT> enabled;
    };
    const std::vector<UINT> all = {
        ID_ZUVI_OPEN_TRADOC,   ID_ZUVI_DELETE_TRADOC, ID_ZUVI_ADD_DIR,      ID_EDIT_COPY,
        ID_EDIT_CUT,           ID_EDIT_PASTE,         ID_ZUVI_RECEIVE_DATA, ID_ZUVI_RECEIVE_PROFILE,
        ID_ZUVI_TRSET_INSTALL, ID_ZUVI_TRSET_MODEM};
    // The list `all` without Paste and without the profile reception, which depends on the
    // sub-kind and is added per case.
    const std::vector<UINT> device = {
        ID_ZUVI_OPEN_TRADOC, ID_ZUVI_DELETE_TRADOC, ID_ZUVI_ADD_DIR,       ID_EDIT_COPY,
        ID_EDIT_CUT,         ID_ZUVI_RECEIVE_DATA,  ID_ZUVI_TRSET_INSTALL, ID_ZUVI_TRSET_MODEM};
    // Takes the list by value, so adding a command for one case leaves `device` as it is for the
    // next.
    auto with = [](std::vector<UINT> ids, UINT more) {
        ids.push_back(more);
        return ids;
    };
    // The sub-kinds 0x0900, 0x3900 and 0x4900 share the bits 0x0900, yet 0x3900 gets no profiles,
    // so testing those bits alone would not be enough. The last case selects a record after the
    // device and expects the device's list: the first selected entry decides.
    const Case cases[] = {
        {"nothing selected", {}, 0, {}},
        {"the devices' group", {"Devices"}, 0, {ID_ZUVI_DELETE_TRADOC, ID_ZUVI_ADD_DIR}},
        {"a record",
         {"Rec"},
         0,
         {ID_ZUVI_OPEN_TRADOC, ID_ZUVI_DELETE_TRADOC, ID_ZUVI_ADD_DIR, ID_EDIT_COPY, ID_EDIT_CUT}},
        {"a device of sub-kind 0x0900", {"Dev"}, 0x0900, with(device, ID_ZUVI_RECEIVE_PROFILE)},
        {"a device of sub-kind 0x1100", {"Dev"}, 0x1100, with(device, ID_ZUVI_RECEIVE_PROFILE)},
        {"a device of sub-kind 0x0100", {"Dev"}, 0x0100, device},
        {"a device of sub-kind 0x3900", {"Dev"}, 0x3900, device},
        {"a device of sub-kind 0x4900", {"Dev"}, 0x4900, with(device, ID_ZUVI_RECEIVE_PROFILE)},
        {"the device first, then a record", {"Dev", "Rec"}, 0, device},
    };
    for (const Case& c : cases) {
        Select(*doc, c.selected);
        // Set in each pass, also where the device is not selected, so that no sub-kind is carried
        // over from the case before.
        dev->m_wSubKind = c.subKind;
        for (UINT id : all) {
            const bool expected =
                std::find(c.enabled.begin(), c.enabled.end(), id) != c.enabled.end();
            EXPECT_EQ(IsEnabled(id), expected) << c.what << ": command " << id;
        }
    }

    // The type's flags and the way's text.
    Select(*doc, {"Dev"});
    // The last table case left the sub-kind at 0, where profiles are off anyway. With 0x0900 the
    // type's flag is the one thing that can disable them.
    dev->m_wSubKind = 0x0900;
    type_->m_bProfiles = 0;
    type_->m_bInstallation = 0;
    EXPECT_FALSE(IsEnabled(ID_ZUVI_RECEIVE_PROFILE));
    EXPECT_FALSE(IsEnabled(ID_ZUVI_TRSET_INSTALL));
    // Upper and lower case count as the same word, as "modem" passes like "MODEM->0123" did.
    // "Mode", one letter short, does not, and neither does an empty text.
    for (const auto& [text, enabled] : {std::pair{"modem", true}, std::pair{"Mode", false},
                                        std::pair{"COM1", false}, std::pair{"", false}}) {
        dev->SetConnection(text);
        EXPECT_EQ(IsEnabled(ID_ZUVI_TRSET_MODEM), enabled) << text;
    }
    // Connect shows whether a modem connection is kept, and drops it.
    EXPECT_EQ(CheckOf(ID_ZUVI_TRSET_MODEM), 0);
    // Puts a kept connection in place directly, without dialling. The command below has to take it
    // out of the layer again.
    hw::Layer().pKeptConnection = new hwtest::ScriptedLink;
    hw::Layer().nKeep = 1;
    EXPECT_EQ(CheckOf(ID_ZUVI_TRSET_MODEM), 1);
    dev->SetConnection("Modem");
    ASSERT_TRUE(Command(ID_ZUVI_TRSET_MODEM));
    EXPECT_EQ(IsGlobalConnected(), nullptr);
    EXPECT_EQ(CheckOf(ID_ZUVI_TRSET_MODEM), 0);

    // The summary report needs a record of a type with an event report.
    EXPECT_TRUE(IsEnabled(ID_ZUVI_EVENTS_REPORT));
    // The selection is still the device; what changes is the flag of the type that the stored
    // record has too.
    type_->m_bEventReport = 0;
    EXPECT_FALSE(IsEnabled(ID_ZUVI_EVENTS_REPORT));
    EXPECT_TRUE(IsEnabled(ID_ZUVI_SET_DEVICE_MODE));
}

// The document starts with a proposed path, and the number typed in the dialog replaces its last
// part: NOVY becomes 4711. The step runs inside the modal loop, so the dialog exists when it fills
// in the fields.
TEST_F(ZuviCommands, ANewObjectNamesItsFileByTheTypedNumber) {
    CZuviDoc& doc = AddDoc();
    doc.m_strNodePath = Node("NOVY").c_str();
    const INT_PTR result = fw::test::RunModal([&] { return doc.OnNewDocument(); }, {[&] {
                                                  CDialog& dlg = ActiveDialog();
                                                  CString shown;
                                                  dlg.GetDlgItemText(IDC_NEWOBJ_NUMBER, shown);
                                                  EXPECT_EQ(shown, "NOVY");
                                                  dlg.SetDlgItemText(IDC_NEWOBJ_NUMBER, "4711");
                                                  dlg.SetDlgItemText(IDC_NEWOBJ_NAME, "Substation");
                                                  dlg.SetDlgItemText(IDC_NEWOBJ_TYPE, "75");
                                                  fw::test::Click(dlg, IDOK);
                                              }});
    EXPECT_TRUE(result);
    EXPECT_EQ(doc.m_strNodePath, CString(Node("4711").c_str()));
    // The proposed name must not have been used for a file at any point.
    EXPECT_FALSE(Exists(Path("NOVY")));
    ASSERT_TRUE(Exists(Path("4711")));
    EXPECT_LAYOUT_HOLDS(Path("4711"));
    CZuviDoc& opened = Open("4711");
    // The one typed name is stored as first and as second name. Type 75 makes the title join both,
    // hence the doubled word.
    EXPECT_EQ(opened.m_strDocTitle, "Substation, Substation");
    EXPECT_EQ(opened.ObjectRecord().objectType, 75);
    EXPECT_EQ(std::string(opened.ObjectRecord().name2), "Substation");
}

// Each refusal must keep the dialog open, since the following step types into the same dialog. An
// empty number, a path separator and a colon are tried in turn.
TEST_F(ZuviCommands, AnObjectNumberThatCannotNameAFileIsRefused) {
    CZuviDoc& doc = AddDoc();
    doc.m_strNodePath = Node("NOVY").c_str();
    fw::test::ScriptedMessages messages;
    // One answer for each of the three refused numbers.
    messages.Answer({IDOK, IDOK, IDOK});
    std::deque<std::function<void()>> steps;
    for (const char* number : {"", "a/b", "c:d"}) {
        // Captures the pointer by value: the loop variable is gone when the step runs, while the
        // string literals remain.
        steps.push_back([number] {
            ActiveDialog().SetDlgItemText(IDC_NEWOBJ_NUMBER, number);
            fw::test::Click(ActiveDialog(), IDOK);
        });
    }
    steps.push_back([] {
        EXPECT_TRUE(ActiveDialog().IsWindowVisible()); // still there after each refusal
        fw::test::Click(ActiveDialog(), IDCANCEL);
    });
    EXPECT_FALSE(fw::test::RunModal([&] { return doc.OnNewDocument(); }, std::move(steps)));
    // Exactly one message per refused number; the final Cancel adds none.
    ASSERT_EQ(messages.Count(), 3u);
    EXPECT_EQ(messages.Last().CaptionUtf8(), "New object");
    // Neither a file nor a leftover of a failed attempt may remain in the directory.
    EXPECT_TRUE(std::filesystem::is_empty(dir_.Path()));
}

// The file on disk is spelled with a capital extension, so the check for an existing object has to
// find it regardless of letter case.
TEST_F(ZuviCommands, AnExistingFileOfTheNumberIsReplacedOnlyAfterYes) {
    // 700 equal bytes are no object file. The question thus depends on the file being there, not
    // on its being readable.
    WriteBytes(dir_.File("4711.KME"), Bytes(700, 0x42));
    const Bytes before = ReadBytes(dir_.File("4711.KME"));
    // No comes first, because Yes replaces the bytes that the first pass compares.
    for (int answer : {IDNO, IDYES}) {
        CZuviDoc& doc = AddDoc();
        doc.m_strNodePath = Node("4711").c_str();
        fw::test::ScriptedMessages messages;
        messages.Answer(answer);
        const INT_PTR result = fw::test::RunModal([&] { return doc.OnNewDocument(); },
                                                  {[] { fw::test::Click(ActiveDialog(), IDOK); }});
        ASSERT_EQ(messages.Count(), 1u);
        EXPECT_EQ(messages.Last().TextUtf8(), "Object exits. Overwrite ?");
        EXPECT_FALSE(Exists(Path("4711"))); // the file found is the one written
        if (answer == IDNO) {
            EXPECT_FALSE(result);
            EXPECT_EQ(ReadBytes(dir_.File("4711.KME")), before);
        } else {
            EXPECT_TRUE(result);
            EXPECT_LAYOUT_HOLDS(dir_.File("4711.KME"));
        }
    }
}

// Creates the object without a dialog, from a register entry. A station with transformers and a
// network without them show both forms of the new file.
TEST_F(ZuviCommands, AnObjectFromTheRegisterTakesItsRecordAndTransformers) {
    DTSPOL station;
    station.lGlobalId = 1001;
    station.wType = 75;
    station.wVillage = 815;
    std::strcpy(station.szName1, "Lhota");
    std::strcpy(station.szName2, "U mlyna");
    std::strcpy(station.szObjNumber, "0815001");
    station.nTrafos = 2;
    std::strcpy(station.szTrafo[0], "T1");
    std::strcpy(station.szTrafo[1], "T2");
    station.fTrafo[0] = 400.0f;
    station.fTrafo[1] = 630.0f;
    CZuviDoc& doc = AddDoc();
    // The path already carries the extension; the file is still found under the plain name, so the
    // extension is not added twice.
    doc.m_strNodePath = Node("0815001_75.kme").c_str();
    ASSERT_TRUE(doc.NewDocumentViaKorvu(station));
    EXPECT_EQ(doc.m_strDocTitle, "Lhota, U mlyna");
    const Bytes file = ReadBytes(Path("0815001_75"));
    // 528 is the 364-byte head area plus the 164-byte transformer list.
    ASSERT_GE(file.size(), 528u);
    std::array<uint8_t, reg::kDtsPolSize> record{};
    reg::EncodeDtsPol(station, record);
    // The first 152 bytes of the encoded register entry are the object record, which lies at 84 in
    // the file, right behind the fixed head.
    EXPECT_TRUE(std::equal(record.begin(), record.begin() + 152, file.begin() + 84));
    EMEDOCTRAFS trafs;
    ASSERT_EQ(Open("0815001_75").GetTrafs(&trafs), 1);
    EXPECT_EQ(trafs.count, 2);
    EXPECT_EQ(std::string(trafs.names[1]), "T2");
    EXPECT_EQ(trafs.values[1], 630.0f);
    // Places beyond the count of 2 read as zero.
    EXPECT_EQ(trafs.values[2], 0.0f);

    // A network: no transformer list.
    DTSPOL network;
    network.wType = 3;
    std::strcpy(network.szName1, "Lhota");
    std::strcpy(network.szName2, "Sit NN (03)");
    CZuviDoc& net = AddDoc();
    net.m_strNodePath = Node("0815001_03").c_str();
    ASSERT_TRUE(net.NewDocumentViaKorvu(network));
    // 364 bytes of head area and 304 bytes of list for the two groups: with a transformer list it
    // would be 164 bytes longer.
    EXPECT_EQ(ReadBytes(Path("0815001_03")).size(), 668u);
    EXPECT_EQ(net.m_strDocTitle, "Lhota, Sit NN (03)");
}

// Type 77 belongs to no registered device type. The refusal must come before anything is stored,
// and the connection must still be ended.
TEST_F(ZuviCommands, TheAutomaticDeviceRefusesARecorderOfAnUnregisteredType) {
    NewObject();
    docs_.clear();
    const Bytes before = ReadBytes(Path());
    CAutoZuviDoc& doc = AutoDoc();
    doc.link = std::make_unique<CountedLink>();
    doc.link->SetIdentification(77, 0x1234);
    fw::test::ScriptedMessages messages;
    messages.Answer(IDOK);
    ASSERT_TRUE(DocCommand(doc, ID_ZUVI_NEW_DEVICE_AUTO));
    EXPECT_EQ(messages.Last().CaptionUtf8(), "Communication");
    EXPECT_EQ(messages.Last().TextUtf8(), "Not appropriate device connected.");
    EXPECT_EQ(ReadBytes(Path()), before);
    // Just the two groups that a new object has.
    EXPECT_EQ(doc.GetEmeCount(), 2);
    // The link was handed over by CreateAutoConnection(), so the document has to close and free it
    // on this refusal path too, once each.
    EXPECT_EQ(g_closed, 1);
    EXPECT_EQ(g_deleted, 1);
}

// The same dialog is left once by Cancel and once by OK. The connection is closed by then in both
// cases, and OK alone changes the file.
TEST_F(ZuviCommands, TheAutomaticDeviceStoresTheConnectedRecordersSettingsOnSave) {
    NewObject();
    docs_.clear();
    for (int button : {IDCANCEL, IDOK}) {
        const Bytes before = ReadBytes(Path());
        CAutoZuviDoc& doc = AutoDoc();
        doc.link = std::make_unique<CountedLink>();
        // The third argument is the sub-kind; it has to arrive in the stored entry as 0x0900.
        doc.link->SetIdentification(TESTDEV_TYPE, 0x1234, 0x0900, 7);
        fw::test::RunModal([&] { return DocCommand(doc, ID_ZUVI_NEW_DEVICE_AUTO); },
                           {[button] { fw::test::Click(ActiveDialog(), button); }});
        EXPECT_EQ(g_closed, 1);
        if (button == IDCANCEL) {
            EXPECT_EQ(ReadBytes(Path()), before);
            EXPECT_EQ(g_deleted, 1);
        } else {
            const int dev = 1; // below "Devices"
            ASSERT_EQ(doc.GetEmeCount(), 3);
            EXPECT_TRUE(doc.GetEme(dev)->IsDevice());
            EXPECT_EQ(doc.GetEme(dev)->m_nDevType, TESTDEV_TYPE);
            EXPECT_EQ(doc.GetEme(dev)->m_wSubKind, 0x0900);
            EXPECT_LAYOUT_HOLDS(Path());
            CZuviDoc& again = Open();
            // Loading the settings from a fresh document shows that the stored block can be read
            // back, beyond the entry being listed.
            ASSERT_EQ(again.OpenTracSettings(again.GetEme(dev)), 1);
            again.DeleteSlaveDoc(again.GetEme(dev));
        }
        g_closed = g_deleted = 0;
        docs_.clear();
    }
}

// The type command first asks for a variant in a popup menu and then shows the settings. Cancel
// and OK follow the same path up to the last click, which alone decides whether the file changes.
TEST_F(ZuviCommands, ANewDeviceOfAChosenVariantIsStoredOnlyOnSave) {
    static const int32_t variants[] = {0x0900, 0x1100};
    type_->m_pVariants = variants;
    NewObject();
    docs_.clear();
    CZuviDoc* doc = OpenWindow();
    ASSERT_NE(doc, nullptr);
    // Stands in for the user's choice in the popup: the second place, which is variant 0x1100. The
    // chooser is global and stays set for both runs.
    fw::SetPopupChooser([](CMenu*) { return ID_DEVTYPE_VARIANT_FIRST + 1; });
    const Bytes before = ReadBytes(Path());
    // Commands are numbered by the type's place in the registry, not by its type number.
    const UINT typeCommand =
        ID_ZUVI_NEW_DEVICE_FIRST + static_cast<UINT>(GetDeviceTypeIndex(TESTDEV_TYPE));
    fw::test::RunModal([&] { return Command(typeCommand); },
                       {[] { fw::test::Click(ActiveDialog(), IDCANCEL); }});
    EXPECT_EQ(ReadBytes(Path()), before);
    EXPECT_EQ(doc->GetEmeCount(), 2);
    // The chosen type stays remembered although the dialog was cancelled.
    EXPECT_EQ(doc->m_nNewDevType, TESTDEV_TYPE);

    fw::test::RunModal([&] { return Command(typeCommand); },
                       {[] { fw::test::Click(ActiveDialog(), IDOK); }});
    // Taken out before the ASSERT below, which on failure would leave the test with the chooser
    // still set.
    fw::SetPopupChooser(nullptr);
    ASSERT_EQ(doc->GetEmeCount(), 3);
    EXPECT_TRUE(doc->GetEme(1)->IsDevice());
    // The new entry must have reached the window's tree as well as the list.
    EXPECT_NE(doc->GetEme(1)->m_hTreeItem, nullptr);
    EXPECT_LAYOUT_HOLDS(Path());
}

// Uses the kept connection, so the device's own serial way is not opened. The record received must
// be filed below "Records" and the settings loaded for the transfer must be released.
TEST_F(ZuviCommands, ReceiveDataTakesTheSelectedDevicesRecords) {
    CZuviDoc& file = NewObject();
    ASSERT_EQ(AppendDevice(file, "Dev", "settings"), 1);
    docs_.clear();
    // The recorder behind the connection that Connect keeps.
    auto* recorder = new testdev::CMemoryRecorder(kObjectNumber);
    const int64_t step = 10 * PH_MINUTE;
    recorder->memory = testdev::BuildImage(
        kObjectNumber, {Span("A", LocalTime(2004, 3, 1, 8), LocalTime(2004, 3, 1, 10), step, 1)});
    hw::Layer().pKeptConnection = recorder;
    hw::Layer().nKeep = 1;
    CZuviDoc& doc = Open();
    Select(doc, {"Dev"});
    ASSERT_TRUE(DocCommand(doc, ID_ZUVI_RECEIVE_DATA));
    EXPECT_EQ(Names(doc), (std::vector<std::string>{"Devices", "Dev", "Records", "A"}));
    EXPECT_EQ(doc.GetEme(1)->m_pDoc, nullptr); // the settings went
    EXPECT_TRUE(recorder->Balanced());
    EXPECT_LAYOUT_HOLDS(Path());
    // Ends the kept connection first. Were it still there, Connect would drop it instead of trying
    // to make one, and the check below would hold for the wrong reason.
    GlobalUnconnect();

    // Connect over a serial port keeps nothing.
    ASSERT_TRUE(DocCommand(doc, ID_ZUVI_TRSET_MODEM));
    EXPECT_FALSE(hw::IsModemConnectionKept());
    EXPECT_EQ(doc.GetEme(1)->m_pDoc, nullptr);
}

// Two devices differ in nothing but the class of their way. The subclass is a CHwComInfo too, so a
// test for "is derived from" would accept it; the command wants the exact class.
TEST_F(ZuviCommands, InstallationRunsOnlyOverTheSerialPortItself) {
    CZuviDoc& file = NewObject();
    ASSERT_EQ(AppendDeviceOver(file, "Sub", new CTestComSub), 1);
    ASSERT_EQ(AppendDeviceOver(file, "Com", new CHwComInfo), 1);
    docs_.clear();
    type_->m_bInstallation = 1;
    const Bytes before = ReadBytes(Path());
    CZuviDoc& doc = Open();
    fw::test::ScriptedMessages messages;
    // A single answer, because the second installation must ask nothing.
    messages.Answer(IDOK);
    Select(doc, {"Sub"});
    ASSERT_TRUE(DocCommand(doc, ID_ZUVI_TRSET_INSTALL));
    ASSERT_EQ(messages.Count(), 1u);
    EXPECT_EQ(messages.Last().TextUtf8(), "Installation via local COM only");
    // Over the serial port the type's installation runs (the test type has none: nothing to save).
    Select(doc, {"Com"});
    ASSERT_TRUE(DocCommand(doc, ID_ZUVI_TRSET_INSTALL));
    EXPECT_EQ(messages.Count(), 1u);
    EXPECT_EQ(ReadBytes(Path()), before);
    // Both attempts load the device's settings; neither may leave them linked to the entry.
    for (int i = 0; i < doc.GetEmeCount(); ++i) EXPECT_EQ(doc.GetEme(i)->m_pDoc, nullptr);
}

// With "Records" selected, the heading becomes its child at depth 1 and lands after the record
// that is already there.
TEST_F(ZuviCommands, AHeadingGoesBelowTheFirstSelectedEntry) {
    CZuviDoc& file = NewObject();
    ASSERT_EQ(Append(file, "Rec", 1000), 1);
    docs_.clear();
    CZuviDoc* doc = OpenWindow();
    ASSERT_NE(doc, nullptr);
    Select(*doc, {"Records"});
    fw::test::RunModal([&] { return Command(ID_ZUVI_ADD_DIR); }, {[&] {
                           auto* edit =
                               dynamic_cast<CEdit*>(ActiveDialog().GetDlgItem(IDC_HEADING_NAME));
                           ASSERT_NE(edit, nullptr);
                           // The stored name field has 64 bytes; a limit of 63 leaves room for the
                           // closing zero.
                           EXPECT_EQ(edit->GetLimitText(), 63u);
                           ActiveDialog().SetDlgItemText(IDC_HEADING_NAME, "Winter");
                           fw::test::Click(ActiveDialog(), IDOK);
                       }});
    EXPECT_EQ(Tree(*doc), (std::vector<std::pair<std::string, int>>{
                              {"Devices", 0}, {"Records", 0}, {"Rec", 1}, {"Winter", 1}}));
    const CEmeItem* heading = doc->GetEme(3);
    // Compared as a whole, so the new entry may carry no further flag, such as the selection.
    EXPECT_EQ(heading->m_wFlags, EMEF_HEADING);
    EXPECT_EQ(heading->m_dwIcon, 20065u);
    EXPECT_EQ(View(*doc)->GetTreeCtrl().GetParentItem(heading->m_hTreeItem),
              doc->GetEme(1)->m_hTreeItem);
    // A second document reads the names from disk, which shows that the list was written and not
    // just changed in memory.
    EXPECT_EQ(Names(Open()), Names(*doc));
    // Cancel adds nothing.
    fw::test::RunModal([&] { return Command(ID_ZUVI_ADD_DIR); },
                       {[] { fw::test::Click(ActiveDialog(), IDCANCEL); }});
    EXPECT_EQ(doc->GetEmeCount(), 4);
}

// The names are registered out of order, so the menu's sorted order and the registry's order
// differ and a mix-up of the two becomes visible.
TEST_F(ZuviCommands, TheNewDeviceMenuListsTheTypesByNameOnce) {
    const char* names[] = {"ZUKOR", "BRIXO", "KVT", "QUMAR", "WOLBY"};
    std::vector<std::unique_ptr<CDeviceType>> types;
    fw::test::ClearDeviceTypes(); // the test type goes: five of our own
    for (int i = 0; i < 5; ++i) {
        types.push_back(std::make_unique<CDeviceType>());
        types.back()->m_nTypeId = 10 + i;
        types.back()->m_pszName = names[i];
    }
    NewObject();
    docs_.clear();
    ASSERT_NE(OpenWindow(), nullptr);
    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(IDR_DEVTYPE_MENU));
    CMenu* newDevice = menu.GetSubMenu(ZUVI_MENU_DEVICES)->GetSubMenu(0);
    // Updating a menu asks a window for the state of its entries; a menu loaded by hand has to be
    // told which one.
    fw::SetMenuTarget(newDevice->GetSafeHmenu(), app_->m_pMainWnd);
    const auto items = [&] {
        std::vector<std::string> texts;
        for (UINT i = 0; i < newDevice->GetMenuItemCount(); ++i) {
            CString text;
            newDevice->GetMenuString(i, text, MF_BYPOSITION);
            texts.push_back(text.c_str());
        }
        return texts;
    };
    // The second pass must rebuild or keep the entries: appending them again would double the
    // list.
    for (int pass = 0; pass < 2; ++pass) {
        fw::UpdateMenuItems(newDevice);
        EXPECT_EQ(items(), (std::vector<std::string>{"Automatic", "BRIXO", "KVT", "QUMAR", "WOLBY",
                                                     "ZUKOR"}));
        EXPECT_EQ(newDevice->GetMenuState(ID_ZUVI_NEW_DEVICE_AUTO, MF_BYCOMMAND) & MF_GRAYED, 0u);
        // Position 1 in the menu and registry index 1 agree for BRIXO. ZUKOR stands last in the
        // menu although it was registered first.
        EXPECT_EQ(newDevice->GetMenuItemID(1), ID_ZUVI_NEW_DEVICE_FIRST + 1); // BRIXO, index 1
    }
    menu.DestroyMenu();
    // Empties the registry while `types` still holds the objects.
    fw::test::ClearDeviceTypes();
}

// Builds a file with two reporting records around a plain one and compares the whole text of the
// report, so an extra rule or a wrong order fails as well.
TEST_F(ZuviCommands, TheSummaryReportHasEveryRecordsEventsWithTheObjectsHead) {
    // Lives on the stack, so it has to be taken out of the registry at the end of the test.
    CDeviceType reporting;
    reporting.m_nTypeId = kReportType;
    reporting.m_pDocClass = RUNTIME_CLASS(CReportingRecordDoc);
    reporting.m_bEventReport = 1;
    reporting.m_pszName = "REPORTING";
    app_->AddDocTemplate(new CKexalDocTemplate(kReportTemplate, RUNTIME_CLASS(CReportingRecordDoc),
                                               RUNTIME_CLASS(CMDIChildWnd),
                                               RUNTIME_CLASS(CTimeTradaView), kReportType));
    CZuviDoc& file = AddDoc();
    file.m_strNodePath = Node().c_str();
    std::strcpy(file.ObjectRecord().name1, "Substation");
    ASSERT_EQ(file.CreateNewFile(nullptr, 0), 1);
    for (const char* name : {"First", "Plain", "Second"}) {
        // The first letter makes the start times: 1070, 1080 and 1083 for F, P and S. The
        // ascending times keep the records in the order of this list.
        CEmeItem* item = testdev::NewRecord(name, 1000 + name[0], 4);
        if (std::strcmp(name, "Plain") != 0) {
            auto* doc = new CReportingRecordDoc;
            doc->m_strDocTitle = name;
            // Moves the samples to the reporting document. The old pointer is cleared before the
            // delete, as otherwise both documents would hold the same graph.
            doc->m_pTimeGraph = static_cast<CTestRecordDoc*>(item->m_pDoc)->m_pTimeGraph;
            static_cast<CTestRecordDoc*>(item->m_pDoc)->m_pTimeGraph = nullptr;
            delete item->m_pDoc;
            item->m_pDoc = doc;
            item->m_nDevType = kReportType;
        }
        ASSERT_EQ(file.SaveNewTracData(item), 1);
        file.DeleteSlaveDoc(item);
    }
    docs_.clear();
    CZuviDoc* doc = OpenWindow();
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(IsEnabled(ID_ZUVI_EVENTS_REPORT));
    ASSERT_TRUE(Command(ID_ZUVI_EVENTS_REPORT));
    CPhReportDoc* report = doc->GetReportDoc();
    ASSERT_NE(report, nullptr);
    std::vector<std::string> lines;
    for (int i = 0; i < report->GetLineCount(); ++i)
        lines.push_back(report->GetLine(i)->GetText().c_str());
    const std::string rule(105, '-');
    // One rule closes the head, and one stands before each reporting record. "Plain" contributes
    // neither a rule nor a line, although it lies between the other two.
    EXPECT_EQ(lines, (std::vector<std::string>{"Object no.:@4711", "Object name:@Substation", rule,
                                               rule, "Events of First", rule, "Events of Second"}));
    EXPECT_EQ(report->GetCreator(), doc);
    // The records loaded for it went again.
    for (int i = 0; i < doc->GetEmeCount(); ++i) EXPECT_EQ(doc->GetEme(i)->m_pDoc, nullptr);
    RemoveDeviceType(&reporting);
}

} // namespace
