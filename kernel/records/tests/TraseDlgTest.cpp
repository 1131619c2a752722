// The settings and installation dialogs, headless, over the shared scripted link: every call
// on the connection and every request of the document goes into one journal, so each button's
// order of steps can be read off.

#include "kernel/records/TraseDlg.h"

#include "framework/core/Exceptions.h"
#include "framework/gui/DialogTemplates.h"
#include "framework/gui/ScrollBar.h"
#include "framework/tests/DialogTestKit.h"
#include "framework/testsupport/MemorySettings.h"
#include "framework/testsupport/ScriptedMessages.h"
#include "framework/testsupport/TempDir.h"
#include "kernel/base/PhProfile.h"
#include "kernel/comm/HwCanInfo.h"
#include "kernel/comm/HwCardInfo.h"
#include "kernel/comm/HwComInfo.h"
#include "kernel/comm/HwFrame.h"
#include "kernel/comm/HwLayer.h"
#include "kernel/comm/HwModemInfo.h"
#include "kernel/comm/HwPalmInfo.h"
#include "kernel/comm/HwStatusMsg.h"
#include "kernel/comm/HwiParamsDlg.h"
#include "kernel/export/PhReportDoc.h"
#include "kernel/look/PhPrintHeader.h"
#include "kernel/records/TrainDlg.h"
#include "kernel/records/TraseDoc.h"
#include "kernel/testsupport/FakeSerialPort.h"
#include "kernel/testsupport/PhArchiveBytes.h"
#include "kernel/testsupport/ScriptedLink.h"

#include <QApplication>
#include <QDialog>
#include <QScrollBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// A serial-port object of a kind of its own (as the modem's is).
class CTestComKind : public CHwComInfo {
    // The runtime class is what sets this object apart from a plain CHwComInfo, although it
    // derives from it. The installation test expects the dialog to refuse it.
    DECLARE_DYNAMIC(CTestComKind)
};
IMPLEMENT_DYNAMIC(CTestComKind, CHwComInfo)

namespace {

using fw::test::Click;
using Journal = std::vector<std::string>;

constexpr UINT kCardA = 30301; // button 30311, edit 30312
constexpr UINT kCardB = 30302; // edit 30321
constexpr int kCardButton = 30311;
constexpr int kCardEdit = 30312;
// Ids of the strings "Expand" and "Profiles", which the fixture adds to the module for the state
// and profile buttons.
constexpr UINT kStateCaption = 30401;
constexpr UINT kProfileCaption = 30402;
constexpr UINT kInstallTemplate = 30501;
// The device type of the document and, by default, of the scripted links. A link given another
// number, 24 in the tests, plays the wrong recorder.
constexpr int32_t kOwnType = 48;

// The scripted link with its calls written into the journal.
template <class Base> class JournalLink final : public hwtest::BasicScriptedLink<Base> {
    using Link = hwtest::BasicScriptedLink<Base>;

public:
    // The journal is shared with the document, so calls on the link and requests of the document
    // stand in one order.
    explicit JournalLink(Journal& journal) : journal_(journal) {}

    void SetSetMode(int on) override {
        journal_.push_back("SetSetMode " + std::to_string(on));
        Link::SetSetMode(on);
    }
    int Open() override {
        journal_.push_back("Open");
        return Link::Open();
    }
    void Close() override {
        journal_.push_back("Close");
        Link::Close();
    }
    // On a capture the status text is noted before the call itself, so the journal shows what the
    // window said at that moment. The entries are written before the base runs and therefore
    // appear even when the capture fails.
    int CaptureDevice(int flag) override {
        if (flag) journal_.push_back("status " + StatusText());
        journal_.push_back("CaptureDevice " + std::to_string(flag));
        return Link::CaptureDevice(flag);
    }
    int AskForDevice(WORD* pObject) override {
        journal_.push_back("AskForDevice");
        return Link::AskForDevice(pObject);
    }
    int AskForDeviceEx(TRACTYPE* pType) override {
        journal_.push_back("AskForDeviceEx");
        return Link::AskForDeviceEx(pType);
    }

private:
    // Gives "none" when there is no status window or it has no dialog, so a missing window shows
    // up as a journal mismatch and not as a crash.
    std::string StatusText() const {
        CPhDlgModlMsg* window = this->GetStatusWindow();
        CDialog* dialog = window ? window->GetDialog() : nullptr;
        if (!dialog) return "none";
        CString text;
        dialog->GetDlgItemText(hw::IDC_HW_STATUS_TEXT, text);
        return text.str();
    }

    // Refers to the fixture's journal, which must outlive the link.
    Journal& journal_;
};

// A settings dialog with two plain cards. Its hooks count or record their calls, and the public
// fields let a test steer the answers.
class TestTraseDlg final : public CTraseDlg {
public:
    // The number returned matches the cards added; "General" comes first and is the one Child(0)
    // gives.
    int InitChildDlgs(CardList& cards) override {
        cards.push_back(std::make_unique<CCardDlgClass>(kCardA));
        cards.push_back(std::make_unique<CCardDlgClass>(kCardB));
        return 2;
    }
    // Copies the test's wish into the dialog's own flag, so hideRecData has to be set before the
    // dialog is created, as OpenDialog does.
    void InitGlobal() override { m_bHideRecData = hideRecData; }
    void InitLoad() override { ++loads; }
    // FALSE plays a card that refuses to be left, for example because of a bad value. The tests
    // use it to hold back printing and OK.
    BOOL NotifyPreChange(int) override { return allowLeave; }
    // Keeps the whole wParam, control id and notification code together, so a test can tell a
    // click from a text change.
    BOOL OnThisCommand(WPARAM wParam, LPARAM) override {
        commands.push_back(static_cast<DWORD>(wParam));
        return TRUE;
    }
    void OnHScroll(UINT nSBCode, UINT, CScrollBar* pScrollBar) override {
        scrolls.push_back({nSBCode, pScrollBar});
    }

    int hideRecData = 0;
    BOOL allowLeave = TRUE;
    int loads = 0;
    std::vector<DWORD> commands;
    std::vector<std::pair<UINT, CScrollBar*>> scrolls;
};

class TestTraseDoc;

// Counts how often the values are loaded and the notify hook runs; opening the dialog accounts for
// the first of each.
class TestTrainDlg final : public CTrainDlg {
public:
    explicit TestTrainDlg(CTraseDoc* doc) : CTrainDlg(kInstallTemplate, doc) {}
    void InitLoad() override { ++loads; }
    void InitNotify() override { ++notifies; }
    int loads = 0;
    int notifies = 0;
};

// The document's requests are replaced by journal entries, so no settings travel. It can be told
// to throw in a request or to report a failed installation read, and it remembers which connection
// a request was given.
class TestTraseDoc final : public CTraseDoc {
public:
    explicit TestTraseDoc(Journal& journal) : journal_(journal) { m_nDevType = kOwnType; }

    int SendSettings() override { return Request("SendSettings", throwInSend); }
    int ReceiveSettings() override { return Request("ReceiveSettings", throwInReceive); }
    int SendInstall() override { return Request("SendInstall", false); }
    // Request returns 1, so the result follows installResult: 1 gives 1 and 0 gives 0. The journal
    // entry is made in both cases.
    int ReceiveInstall() override { return Request("ReceiveInstall", false) && installResult; }
    void SetTradocViaType(WORD variant) override {
        journal_.push_back("SetTradocViaType " + std::to_string(variant));
    }
    void SpecificHwiSetup() override { ++setups; }
    void OnStateDlg() override { journal_.push_back("OnStateDlg"); }
    void OnExpandDlg() override { journal_.push_back("OnExpandDlg"); }
    void OnProfilDlg() override { journal_.push_back("OnProfilDlg"); }
    // Notes whether a parameter came along, so a plain print reads "report 0 null".
    void OnCreateReport(int kind, void* param) override {
        journal_.push_back("report " + std::to_string(kind) + (param ? " param" : " null"));
    }
    // The base has to run first, since the template name it puts into the header is what gets
    // copied.
    void OnAssignHeader(CPhPrintHeader* pHeader) override {
        CTraseDoc::OnAssignHeader(pHeader);
        headerTemplate = pHeader->m_strTemplate;
    }
    // OnEditSettings makes the dialog itself, so a test cannot reach it beforehand; the document
    // passes its allowLeave on to the new dialog.
    CTraseDlg* CreateTraseDlg() override {
        auto* dlg = new TestTraseDlg;
        dlg->allowLeave = allowLeave;
        return dlg;
    }
    CTrainDlg* CreateTrainDlg() override { return new TestTrainDlg(this); }

    bool throwInSend = false;
    bool throwInReceive = false;
    int installResult = 1;
    BOOL allowLeave = TRUE;
    int setups = 0;
    CString headerTemplate;
    CHwInfo* lentTo = nullptr; // the connection a request saw as the document's object

private:
    // The entry and the connection are recorded before the throw, so a failing request can still
    // be shown to have been reached, and over which link.
    int Request(const char* name, bool fail) {
        journal_.push_back(name);
        lentTo = m_pHwInfo;
        if (fail) throw CException("line broke");
        return 1;
    }

    Journal& journal_;
};

class TraseDlgTest : public ::testing::Test {
protected:
    // Strings, status dialogs and templates are put into the module here, before a test creates a
    // dialog that needs them. The settings and module members already exist when this body runs,
    // because members are built first.
    TraseDlgTest() {
        fw::RegisterClasses({RUNTIME_CLASS(CHwInfo), RUNTIME_CLASS(CHwRemoteInfo),
                             RUNTIME_CLASS(CHwComInfo), RUNTIME_CLASS(CHwCanInfo),
                             RUNTIME_CLASS(CHwCardInfo), RUNTIME_CLASS(CHwPalmInfo)});
        auto& module = *module_;
        module.AddStrings(TraseDlgStrings());
        module.AddStrings(HwInfoStrings());
        module.AddStrings(HwiParamsStrings());
        hw::RegisterHwStatusDialogs(module);
        hw::AddHwParamsTemplates(module);
        AddTraseDlgTemplate(module);
        module.AddString(kCardA, "General");
        module.AddString(kCardB, "Other");
        module.AddString(kStateCaption, "Expand");
        module.AddString(kProfileCaption, "Profiles");
        fw::AddDialogTemplate(module, kCardA, "General", [](fw::DialogBuilder& b) {
            auto* column = new QVBoxLayout;
            column->addWidget(b.Button(kCardButton, "Test"));
            column->addWidget(b.Edit(kCardEdit));
            b.SetLayout(column, false);
        });
        fw::AddDialogTemplate(module, kCardB, "Other", [](fw::DialogBuilder& b) {
            auto* column = new QVBoxLayout;
            column->addWidget(b.Edit(30321));
            b.SetLayout(column, false);
        });
        fw::AddDialogTemplate(module, kInstallTemplate, "Install", [](fw::DialogBuilder& b) {
            auto* column = new QVBoxLayout;
            column->addWidget(b.Button(ID_TRASE_SEND, "Send"));
            column->addWidget(b.Button(ID_TRASE_RECEIVE, "Receive"));
            b.SetLayout(column, true);
        });
        // No port on this machine is probed.
        for (int i = 0; i < 8; ++i)
            PhWriteProfileString("Communication\\Ports", hw::ComPortName(i),
                                 dir_.File("none").c_str());
    }

    // A line link of the document's type (or another), owned by the document.
    JournalLink<CHwInfo>* GiveLine(uint16_t deviceType = kOwnType) {
        auto* link = new JournalLink<CHwInfo>(journal_);
        // The last two numbers are the recorder's variant and firmware as the tests later find
        // them in the document. 0x0105 is 1 * 256 + 5 = 261, which is why the journal reads
        // "SetTradocViaType 261".
        link->SetIdentification(deviceType, 5, 0x0105, 0x0203);
        doc_.SetHwInfo(link);
        return link;
    }
    JournalLink<CHwCardInfo>* GiveCard() {
        // A memory card link gets no variant or firmware here; the receive test expects the
        // document to keep its own.
        auto* link = new JournalLink<CHwCardInfo>(journal_);
        link->SetIdentification(kOwnType, 5);
        doc_.SetHwInfo(link);
        return link;
    }

    // The document is attached before Create, and so is the hide flag, as both are wanted during
    // initialization. The journal is cleared afterwards, so tests see nothing but what their own
    // clicks cause. The link should be given to the document before this call.
    std::unique_ptr<TestTraseDlg> OpenDialog(int hideRecData = 0) {
        auto dlg = std::make_unique<TestTraseDlg>();
        dlg->hideRecData = hideRecData;
        dlg->InitThisChild(&doc_);
        EXPECT_TRUE(dlg->Create(IDD_TRASE_DLG));
        journal_.clear();
        return dlg;
    }
    // Looks at the control's own hidden state. Visibility would also depend on whether the dialog
    // around it is shown.
    static bool Hidden(const CWnd& dlg, int id) { return fw::test::Widget(dlg, id)->isHidden(); }
    static bool Enabled(const CWnd& dlg, int id) { return fw::test::Widget(dlg, id)->isEnabled(); }
    // The texts in the order the messages appeared, for comparison with a whole expected list.
    std::vector<std::string> MessageTexts() const {
        std::vector<std::string> texts;
        for (const auto& m : messages_.Messages()) texts.push_back(m.TextUtf8());
        return texts;
    }

    fw::test::MemorySettings settings_;
    fw::test::ScriptedMessages messages_;
    fw::test::TemplateModule module_{"TraseDlgTest"};
    fw::test::TempDir dir_;
    // Declared before doc_, which keeps a reference to it. Members are destroyed in reverse order,
    // so the document and the links it owns go first.
    Journal journal_;
    TestTraseDoc doc_{journal_};
};

// Compares the start of an entry only, so "SetTradocViaType" is found in "SetTradocViaType 261"
// whatever the number.
bool Contains(const Journal& journal, const std::string& prefix) {
    for (const std::string& entry : journal)
        if (entry.rfind(prefix, 0) == 0) return true;
    return false;
}

const char* const kSendAsk = "Send setting to device?";
const char* const kWrongDevice = "Not appropriate device connected.";

// Each case gives the document a fresh link and dialog, clicks Send and compares the complete
// journal, so an extra step or a changed order fails as well as a missing one.
TEST_F(TraseDlgTest, SendFollowsTheLinkAndTheRecorderType) {
    enum class Way { Line, OtherType, Card, Closed };
    struct Case {
        const char* name;
        Way way;
        int answer;
        Journal journal;
        std::vector<std::string> messages;
    };
    // Set mode goes on before Open and comes off last, even when the link does not open. A line
    // link is asked for its type before anything is sent, and the wrong type skips SendSettings
    // but still closes and releases. A card is not asked and has no release step. Without an open
    // link there is no capture and no Close.
    const Case cases[] = {
        {"answered no", Way::Line, IDNO, {}, {kSendAsk}},
        {"right type",
         Way::Line,
         IDYES,
         {"SetSetMode 1", "Open", "status Writing device settings", "CaptureDevice 1",
          "AskForDevice", "AskForDeviceEx", "SendSettings", "Close", "CaptureDevice 0",
          "SetSetMode 0"},
         {kSendAsk}},
        {"other type",
         Way::OtherType,
         IDYES,
         {"SetSetMode 1", "Open", "status Writing device settings", "CaptureDevice 1",
          "AskForDevice", "AskForDeviceEx", "Close", "CaptureDevice 0", "SetSetMode 0"},
         {kSendAsk, kWrongDevice}},
        {"memory card",
         Way::Card,
         IDYES,
         {"SetSetMode 1", "Open", "status Writing device settings", "CaptureDevice 1",
          "SendSettings", "Close", "SetSetMode 0"},
         {kSendAsk}},
        {"does not open", Way::Closed, IDYES, {"SetSetMode 1", "Open", "SetSetMode 0"}, {kSendAsk}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CHwInfo* link = nullptr;
        if (c.way == Way::Card) {
            link = GiveCard();
        } else {
            auto* line = GiveLine(c.way == Way::OtherType ? 24 : kOwnType);
            // Makes Open report failure, so nothing after it may be tried.
            if (c.way == Way::Closed) line->openResult = 0;
            link = line;
        }
        auto dlg = OpenDialog();
        messages_.Clear();
        messages_.Answer(c.answer);
        // The answers are used in order: the first goes to the question, the second to the wrong
        // device message where one is expected.
        if (c.messages.size() > 1) messages_.Answer(IDOK);
        // Cleared so that a pointer left by the previous case cannot pass for this one's.
        doc_.lentTo = nullptr;
        Click(*dlg, ID_TRASE_SEND);
        EXPECT_EQ(journal_, c.journal);
        EXPECT_EQ(MessageTexts(), c.messages);
        EXPECT_EQ(doc_.m_pHwInfo, link);
        if (Contains(c.journal, "SendSettings")) {
            EXPECT_EQ(doc_.lentTo, link);
        }
        // Whatever way the case took, the link must end closed and out of set mode.
        EXPECT_EQ(link->IsOpened(), 0);
        EXPECT_EQ(link->IsSetMode(), 0);
    }
}

// Receiving asks no question and does not use set mode. The cases differ in what the link answers,
// and each lists the type and firmware the document should hold afterwards.
TEST_F(TraseDlgTest, ReceiveStoresOnlyWhatTheRightRecorderSends) {
    enum class Way { Line, OtherType, NoIdentification, Card, NoCapture, Closed };
    struct Case {
        const char* name;
        Way way;
        Journal journal;
        bool refused;
        WORD type, firmware;
    };
    const std::string status = "status Receiving device setting...";
    // The new type is set after ReceiveSettings, and only a matching recorder changes it, from 7
    // to 261. A wrong or missing identification still leads to SetTradocViaType, but with the old
    // 7. A failed capture goes straight to closing and releasing, and a link that does not open
    // leaves "Open" as the sole entry.
    const Case cases[] = {
        {"right type",
         Way::Line,
         {"Open", status, "CaptureDevice 1", "AskForDeviceEx", "ReceiveSettings",
          "SetTradocViaType 261", "Close", "CaptureDevice 0"},
         false,
         0x0105,
         0x0203},
        {"other type",
         Way::OtherType,
         {"Open", status, "CaptureDevice 1", "AskForDeviceEx", "SetTradocViaType 7", "Close",
          "CaptureDevice 0"},
         true,
         7,
         0x0101},
        {"no identification",
         Way::NoIdentification,
         {"Open", status, "CaptureDevice 1", "AskForDeviceEx", "SetTradocViaType 7", "Close",
          "CaptureDevice 0"},
         true,
         7,
         0x0101},
        {"memory card",
         Way::Card,
         {"Open", status, "CaptureDevice 1", "ReceiveSettings", "SetTradocViaType 7", "Close"},
         false,
         7,
         0x0101},
        {"capture fails",
         Way::NoCapture,
         {"Open", status, "CaptureDevice 1", "Close", "CaptureDevice 0"},
         false,
         7,
         0x0101},
        {"does not open", Way::Closed, {"Open"}, false, 7, 0x0101},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CHwInfo* link = nullptr;
        if (c.way == Way::Card) {
            link = GiveCard();
        } else {
            auto* line = GiveLine(c.way == Way::OtherType ? 24 : kOwnType);
            // A failed identification must be refused just like a recorder of another type.
            if (c.way == Way::NoIdentification) line->Fail(hw::kCmdIdentify, hw::kStatusWrongSum);
            if (c.way == Way::NoCapture) line->Fail(hw::kCmdCapture, hw::kStatusWrongSum);
            if (c.way == Way::Closed) line->openResult = 0;
            link = line;
        }
        // Starting values that differ from the link's 0x0105 and 0x0203, so a wrongly taken value
        // shows.
        doc_.m_wTracType = 7;
        doc_.m_wTracFirmware = 0x0101;
        doc_.SetDeviceName("Unit 7");
        // Taken after the values above are set, so a refused reception can be checked against the
        // document's complete stored form and not just two fields.
        const phtest::Bytes before = phtest::StoreSerialized(doc_);
        auto dlg = OpenDialog();
        messages_.Clear();
        if (c.refused) messages_.Answer(IDOK);
        // Opening the dialog has already loaded the values, so the check below counts from here.
        const int loads = dlg->loads;
        Click(*dlg, ID_TRASE_RECEIVE);
        EXPECT_EQ(journal_, c.journal);
        EXPECT_EQ(MessageTexts(),
                  c.refused ? std::vector<std::string>{kWrongDevice} : std::vector<std::string>{});
        EXPECT_EQ(doc_.m_wTracType, c.type);
        EXPECT_EQ(doc_.m_wTracFirmware, c.firmware);
        EXPECT_EQ(doc_.m_pHwInfo, link);
        EXPECT_EQ(link->IsOpened(), 0);
        EXPECT_TRUE(Enabled(*dlg, ID_TRASE_RECEIVE));
        // After a capture the values are shown again, whatever the recorder was.
        const bool captured = Contains(c.journal, "SetTradocViaType");
        EXPECT_EQ(dlg->loads, loads + (captured ? 1 : 0));
        if (c.refused) {
            EXPECT_EQ(phtest::StoreSerialized(doc_), before);
        }
    }
}

// An exception in the middle of a request must still undo the steps made before it: the link
// closed, set mode off, the document's object back in place and the button usable.
TEST_F(TraseDlgTest, ARequestThatThrowsLeavesEverythingAsItWas) {
    for (const bool send : {true, false}) {
        SCOPED_TRACE(send ? "send" : "receive");
        auto* link = GiveLine();
        doc_.throwInSend = send;
        doc_.throwInReceive = !send;
        auto dlg = OpenDialog();
        messages_.Clear();
        // Sending asks first and so needs one more answer; the IDOK after it is for the error
        // message in both directions.
        if (send) messages_.Answer(IDYES);
        messages_.Answer(IDOK);
        Click(*dlg, send ? ID_TRASE_SEND : ID_TRASE_RECEIVE);
        EXPECT_EQ(doc_.lentTo, link);
        EXPECT_EQ(doc_.m_pHwInfo, link);
        EXPECT_EQ(link->IsOpened(), 0);
        EXPECT_EQ(link->IsSetMode(), 0);
        EXPECT_TRUE(Enabled(*dlg, ID_TRASE_RECEIVE));
        ASSERT_FALSE(journal_.empty());
        // The last undo step differs: sending ends by leaving set mode, receiving by releasing the
        // device.
        EXPECT_EQ(journal_.back(), send ? "SetSetMode 0" : "CaptureDevice 0");
        EXPECT_EQ(messages_.Last().TextUtf8(), "line broke");
        EXPECT_EQ(messages_.Last().CaptionUtf8(), "Device setup");
    }
}

// A modem call kept by Connect: Send and Receive of a modem object go over it, hand the document
// its own object back and leave the call to the layer.
TEST_F(TraseDlgTest, SendAndReceiveOfAModemObjectUseTheKeptCall) {
    // The fixture does not register the modem class, so this test does it itself.
    fw::RegisterClasses({RUNTIME_CLASS(CHwModemInfo)});
    auto port = std::make_shared<hwtest::FakeSerialPort>();
    // Plays the recorder on the port. The third byte of a frame is the command: identification is
    // answered with the document's own type, and other commands get an answer without data.
    port->script = [](size_t, const hwtest::Bytes& frame) {
        const hwtest::Bytes data = frame[2] == hw::kCmdIdentify
                                       ? hwtest::IdentificationAnswer(kOwnType, 5, 0x0105)
                                       : hwtest::Bytes{};
        hwtest::Bytes answer(data.size() + hw::kAnswerOverhead);
        // The buffer is made large enough first and then cut to the length BuildAnswer returns.
        answer.resize(hw::BuildAnswer(answer, 1, 0, data));
        return answer;
    };
    // Has to be in place before Open below. The maker hands out the same port whenever one is
    // asked for, so the test can watch it.
    hw::SetSerialPortMaker([port] { return port; });
    auto* kept = new CHwModemInfo;
    // The qualified name bypasses the modem's own Open, so just the serial port part runs.
    ASSERT_EQ(kept->CHwComInfo::Open(), 1); // the call is up on its port
    // The layer is merely told about the connection; the object stays the test's to delete at the
    // end.
    hw::Layer().pKeptConnection = kept;
    hw::Layer().nKeep = 1;
    auto* own = new CHwModemInfo;
    doc_.SetHwInfo(own);

    auto dlg = OpenDialog();
    // One answer is enough for the whole test, since receiving asks nothing; the message count at
    // the end confirms it.
    messages_.Answer(IDYES);
    Click(*dlg, ID_TRASE_SEND);
    // These modem objects do not write into the journal, so it holds the document's requests
    // alone.
    EXPECT_EQ(journal_, (Journal{"SendSettings"}));
    EXPECT_EQ(doc_.lentTo, kept);
    EXPECT_EQ(doc_.m_pHwInfo, own);

    // Reset so the check after receiving cannot be met by the pointer that sending left.
    doc_.lentTo = nullptr;
    Click(*dlg, ID_TRASE_RECEIVE);
    EXPECT_EQ(journal_, (Journal{"SendSettings", "ReceiveSettings", "SetTradocViaType 261"}));
    EXPECT_EQ(doc_.lentTo, kept);
    EXPECT_EQ(doc_.m_pHwInfo, own);
    EXPECT_EQ(doc_.m_wTracType, 0x0105);
    EXPECT_EQ(messages_.Count(), 1u);

    // The call is still up and still the layer's.
    EXPECT_EQ(IsGlobalConnected(), kept);
    // The object counts as closed again, yet the port is open and was not closed once: ending the
    // request must not hang up.
    EXPECT_EQ(kept->IsOpened(), 0);
    EXPECT_TRUE(port->IsOpen());
    EXPECT_EQ(port->closes, 0);
    dlg.reset();
    // The layer must forget the connection before it is deleted. The port maker is reset as well,
    // because it is global and would carry over into later tests.
    hw::Layer().pKeptConnection = nullptr;
    hw::Layer().nKeep = 0;
    delete kept;
    hw::SetSerialPortMaker({});
}

// The reception flag belongs to the document and hides three buttons, OK among them; the dialog's
// own flag hides just the receive data button. Send and Receive stay in either case.
TEST_F(TraseDlgTest, ReceptionFlagAndDialogFlagHideButtons) {
    struct Case {
        int reception, hide;
        bool recDataHidden, commHidden, saveHidden;
    };
    const Case cases[] = {
        {0, 0, false, false, false}, {1, 0, true, true, true}, {0, 1, true, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.reception) + std::to_string(c.hide));
        GiveLine();
        doc_.m_bReception = c.reception;
        auto dlg = OpenDialog(c.hide);
        EXPECT_EQ(Hidden(*dlg, ID_TRASE_RECEIVE_DATA), c.recDataHidden);
        EXPECT_EQ(Hidden(*dlg, ID_TRASE_COMMUNICATION), c.commHidden);
        EXPECT_EQ(Hidden(*dlg, IDOK), c.saveHidden);
        EXPECT_FALSE(Hidden(*dlg, ID_TRASE_SEND));
        EXPECT_FALSE(Hidden(*dlg, ID_TRASE_RECEIVE));
    }
}

TEST_F(TraseDlgTest, StateAndProfileFollowTheDocumentsFlags) {
    struct Case {
        int remote, own, profile;
        bool remoteLink;
        bool stateShown, stateEnabled;
        const char* stateText;
        Journal stateClick;
        bool profileShown;
        Journal profileClick;
    };
    // The state button shows when either the remote or the own flag is set, and is enabled with a
    // line but not with a card. It reads "Expand" only for the own flag without the remote one. On
    // a click the own flag wins: with both set the journal holds OnExpandDlg and no link traffic.
    // Otherwise the link is opened around OnStateDlg, and a line is released after Close.
    const Case cases[] = {
        {1,
         0,
         0,
         true,
         true,
         true,
         "State",
         {"Open", "OnStateDlg", "Close", "CaptureDevice 0"},
         false,
         {}},
        {1,
         0,
         1,
         false,
         true,
         false,
         "State",
         {"Open", "OnStateDlg", "Close"},
         true,
         {"OnProfilDlg"}},
        {0, 1, 1, true, true, true, "Expand", {"OnExpandDlg"}, true, {"OnProfilDlg"}},
        {1, 1, 0, false, true, false, "State", {"OnExpandDlg"}, false, {}},
        {0,
         0,
         0,
         true,
         false,
         true,
         "State",
         {"Open", "OnStateDlg", "Close", "CaptureDevice 0"},
         false,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.remote) + std::to_string(c.own) + std::to_string(c.profile) +
                     (c.remoteLink ? " line" : " card"));
        if (c.remoteLink)
            GiveLine();
        else
            GiveCard();
        // The flags and caption ids are set before the dialog is opened, so that it is built from
        // them.
        doc_.m_bRemoteState = c.remote;
        doc_.m_bOwnState = c.own;
        doc_.m_bProfile = c.profile;
        doc_.m_nStateCaption = kStateCaption;
        doc_.m_nProfileCaption = kProfileCaption;
        auto dlg = OpenDialog();
        EXPECT_EQ(!Hidden(*dlg, ID_TRASE_STATE), c.stateShown);
        EXPECT_EQ(Enabled(*dlg, ID_TRASE_STATE), c.stateEnabled);
        CString text;
        dlg->GetDlgItemText(ID_TRASE_STATE, text);
        EXPECT_EQ(text.str(), c.stateText);
        EXPECT_EQ(!Hidden(*dlg, ID_TRASE_PROFILE), c.profileShown);
        if (c.profileShown) {
            dlg->GetDlgItemText(ID_TRASE_PROFILE, text);
            EXPECT_EQ(text.str(), "Profiles");
        }
        // The buttons' own work, whether shown or not; a click never reaches OnThisCommand.
        dlg->SendMessage(WM_COMMAND, MAKEWPARAM(ID_TRASE_STATE, BN_CLICKED), 0);
        EXPECT_EQ(journal_, c.stateClick);
        journal_.clear();
        dlg->SendMessage(WM_COMMAND, MAKEWPARAM(ID_TRASE_PROFILE, BN_CLICKED), 0);
        EXPECT_EQ(journal_, c.profileClick);
        EXPECT_TRUE(dlg->commands.empty());
    }
}

// The same dialog is clicked twice: while the card refuses to be left nothing is reported, and
// once it agrees exactly one report is made, with the settings report label in its header.
TEST_F(TraseDlgTest, PrintMakesTheSettingsReportOnceTheCardAgrees) {
    GiveLine();
    auto dlg = OpenDialog();
    dlg->allowLeave = FALSE;
    Click(*dlg, ID_TRASE_PRINT);
    EXPECT_TRUE(journal_.empty());
    dlg->allowLeave = TRUE;
    Click(*dlg, ID_TRASE_PRINT);
    EXPECT_EQ(journal_, Journal{"report 0 null"});
    EXPECT_STREQ(doc_.headerTemplate, ph::PrintKindLabel(TRASE_REPORT_HEADER));
    delete doc_.GetReportDoc(); // no report window in this test
}

TEST_F(TraseDlgTest, CardControlsReachTheDialog) {
    GiveLine();
    auto dlg = OpenDialog();
    CDialogChild* card = dlg->Child(0);
    ASSERT_NE(card, nullptr);
    // Declared after the dialog and therefore destroyed before it, while its parent card still
    // exists.
    CScrollBar bar;
    ASSERT_TRUE(bar.Create(SBS_HORZ | WS_CHILD | WS_VISIBLE, CRect(0, 0, 80, 16), card, 30330));
    // Without a range the bar could not move, and the step below would cause no scroll message.
    bar.SetScrollRange(0, 10, FALSE);
    qobject_cast<QScrollBar*>(bar.GetSafeHwnd())
        ->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    ASSERT_FALSE(dlg->scrolls.empty());
    EXPECT_EQ(dlg->scrolls.front().first, static_cast<UINT>(SB_LINEDOWN));
    EXPECT_EQ(dlg->scrolls.front().second, &bar);

    Click(*dlg, kCardButton);
    dlg->SetDlgItemText(kCardEdit, "x");
    // The id is in the low word and the code in the high word. BN_CLICKED is 0, so the first value
    // is simply 30311; EN_CHANGE is 0x0300, so the second is 768 * 65536 + 30312 = 50361960.
    const std::vector<DWORD> expected = {static_cast<DWORD>(MAKEWPARAM(kCardButton, BN_CLICKED)),
                                         static_cast<DWORD>(MAKEWPARAM(kCardEdit, EN_CHANGE))};
    EXPECT_EQ(dlg->commands, expected);
}

TEST_F(TraseDlgTest, EditSettingsGivesTheButtonsResult) {
    struct Case {
        int button;
        BOOL allowLeave;
        int result;
    };
    // Cancel closes the dialog even when the card refuses to be left, while OK does not. The
    // refused OK therefore ends with the result of the Cancel that follows it.
    const Case cases[] = {{IDOK, TRUE, IDOK},
                          {ID_TRASE_RECEIVE_DATA, TRUE, TRASE_RESULT_RECEIVE_DATA},
                          {IDCANCEL, FALSE, IDCANCEL},
                          {IDOK, FALSE, IDCANCEL}}; // the card refuses: the dialog stays
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        GiveLine();
        doc_.allowLeave = c.allowLeave;
        std::deque<std::function<void()>> steps = {[&] {
            // The document points to its dialog while that is up, which is how the step reaches
            // it; after the call the pointer must be null again.
            ASSERT_NE(doc_.m_pTraseDlg, nullptr);
            Click(*doc_.m_pTraseDlg, c.button);
        }};
        if (c.button == IDOK && !c.allowLeave) // the dialog stays until Cancel
            steps.push_back([&] { Click(*doc_.m_pTraseDlg, IDCANCEL); });
        const INT_PTR result =
            fw::test::RunModal([this] { return doc_.OnEditSettings(); }, std::move(steps));
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(doc_.m_pTraseDlg, nullptr);
    }
}

// Uses the plain CTraseDoc, without the test overrides. It has no connection at first, and opening
// the settings gives it one.
TEST_F(TraseDlgTest, BaseDocumentDialogGivesASerialPortObjectWhenThereIsNone) {
    CTraseDoc plain;
    // Goes into the in-memory settings. The 21 must turn up as the node of the new serial port
    // object.
    PhWriteProfileInt("Communication\\Com", "Node number", 21);
    EXPECT_EQ(plain.OnEditInstall(), IDCANCEL); // no installation dialog
    const INT_PTR result = fw::test::RunModal([&] { return plain.OnEditSettings(); }, {[&] {
                                                  ASSERT_NE(plain.m_pTraseDlg, nullptr);
                                                  Click(*plain.m_pTraseDlg, IDCANCEL);
                                              }});
    EXPECT_EQ(result, IDCANCEL);
    // The object stays with the document although the dialog was cancelled.
    auto* com = dynamic_cast<CHwComInfo*>(plain.m_pHwInfo);
    ASSERT_NE(com, nullptr);
    EXPECT_EQ(com->m_nNode, 21);
    EXPECT_EQ(plain.m_pTraseDlg, nullptr);
}

// Runs the communication sheet once with OK and once with Cancel. OK replaces the document's
// connection and runs SpecificHwiSetup once; Cancel keeps the old object and runs no setup.
TEST_F(TraseDlgTest, CommunicationOkMakesTheSheetsObjectTheDocuments) {
    for (const bool ok : {true, false}) {
        SCOPED_TRACE(ok ? "ok" : "cancel");
        CHwInfo* old = GiveLine();
        doc_.setups = 0;
        auto dlg = OpenDialog();
        EXPECT_EQ(doc_.setups, 0); // the document had its object
        // Disabled on purpose, so the check at the end shows that the button is enabled again
        // after the sheet closes, with Cancel too.
        dlg->GetDlgItem(ID_TRASE_SEND)->EnableWindow(FALSE);
        fw::test::RunModal(
            [&] {
                // The click does not return until the sheet is closed, so the sheet is handled
                // from the step below.
                Click(*dlg, ID_TRASE_COMMUNICATION);
                return 0;
            },
            {[&] {
                QWidget* box = QApplication::activeModalWidget();
                auto* sheet = dynamic_cast<CHwiParamsDlg*>(CWnd::FromHandle(box));
                ASSERT_NE(sheet, nullptr);
                EXPECT_EQ(box->windowTitle().toStdString(), "Device communication setup");
                // The tab at index 3 carries the card file field; with it in front, OK yields a
                // CHwCardInfo holding the name typed here.
                box->findChild<QTabWidget*>()->setCurrentIndex(3);
                sheet->SetDlgItemText(hw::kIdcCardFile, "Z:\\C.JVQ");
                Click(*sheet, ok ? IDOK : IDCANCEL);
            }});
        if (ok) {
            auto* card = dynamic_cast<CHwCardInfo*>(doc_.m_pHwInfo);
            ASSERT_NE(card, nullptr);
            EXPECT_STREQ(card->m_strFileName, "Z:\\C.JVQ");
            EXPECT_EQ(doc_.setups, 1);
        } else {
            EXPECT_EQ(doc_.m_pHwInfo, old);
            EXPECT_EQ(doc_.setups, 0);
        }
        EXPECT_TRUE(Enabled(*dlg, ID_TRASE_SEND));
    }
}

// ---- installation ----

class TrainDlgTest : public TraseDlgTest {
protected:
    // Unlike the settings dialog, this one gets its document through the constructor. The journal
    // is cleared after creation, so it starts with the test's own clicks.
    std::unique_ptr<TestTrainDlg> OpenInstall() {
        auto dlg = std::make_unique<TestTrainDlg>(&doc_);
        EXPECT_TRUE(dlg->Create(kInstallTemplate));
        journal_.clear();
        return dlg;
    }
};

// The document is given no connection here. The two transfer buttons are off, but the values are
// still loaded and shown once.
TEST_F(TrainDlgTest, WithoutConnectionSendAndReceiveAreDisabled) {
    auto dlg = OpenInstall();
    EXPECT_FALSE(Enabled(*dlg, ID_TRASE_SEND));
    EXPECT_FALSE(Enabled(*dlg, ID_TRASE_RECEIVE));
    EXPECT_EQ(dlg->loads, 1);
    EXPECT_EQ(dlg->notifies, 1);
}

TEST_F(TrainDlgTest, SendGoesOverTheLocalSerialPortOnly) {
    // The button is enabled for this kind of port too; the refusal comes on the click, before any
    // question and without touching the document.
    doc_.SetHwInfo(new CTestComKind);
    auto dlg = OpenInstall();
    EXPECT_TRUE(Enabled(*dlg, ID_TRASE_SEND));
    messages_.Answer(IDOK);
    Click(*dlg, ID_TRASE_SEND);
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{"Can execute via local COM only"});
    EXPECT_TRUE(journal_.empty());

    // The connection is exchanged while the dialog stays open, so the dialog has to take the
    // document's current object at each click.
    for (const int answer : {IDNO, IDYES}) {
        auto* link = new JournalLink<CHwComInfo>(journal_);
        doc_.SetHwInfo(link);
        journal_.clear();
        messages_.Clear();
        messages_.Answer(answer);
        Click(*dlg, ID_TRASE_SEND);
        EXPECT_EQ(MessageTexts(), std::vector<std::string>{"Install device ?"});
        // Unlike sending settings, no identification is asked between the capture and SendInstall,
        // so the recorder's type plays no part here.
        const Journal sent = {"SetSetMode 1",    "Open",        "status Writing device settings",
                              "CaptureDevice 1", "SendInstall", "Close",
                              "CaptureDevice 0", "SetSetMode 0"};
        EXPECT_EQ(journal_, answer == IDYES ? sent : Journal{});
        EXPECT_EQ(link->IsOpened(), 0);
    }
}

// The link goes through the same steps whether or not the values came; just the reloading of the
// dialog depends on the result.
TEST_F(TrainDlgTest, ReceiveShowsTheValuesOnlyWhenTheyCame) {
    for (const int works : {1, 0}) {
        SCOPED_TRACE(works);
        auto* link = new JournalLink<CHwComInfo>(journal_);
        doc_.SetHwInfo(link);
        doc_.installResult = works;
        auto dlg = OpenInstall();
        Click(*dlg, ID_TRASE_RECEIVE);
        const Journal expected = {"Open",
                                  "status Receiving device setting...",
                                  "CaptureDevice 1",
                                  "ReceiveInstall",
                                  "Close",
                                  "CaptureDevice 0"};
        EXPECT_EQ(journal_, expected);
        EXPECT_EQ(link->IsOpened(), 0);
        EXPECT_TRUE(Enabled(*dlg, ID_TRASE_RECEIVE));
        // One load comes from opening the dialog, and a second follows only a successful
        // reception: 2 for works = 1, 1 for works = 0.
        EXPECT_EQ(dlg->loads, 1 + works);
        EXPECT_EQ(dlg->notifies, 1 + works);
    }
}

TEST_F(TrainDlgTest, OkAsksTheValuesAndEditInstallClearsTheLink) {
    GiveLine();
    const INT_PTR result = fw::test::RunModal([this] { return doc_.OnEditInstall(); }, {[&] {
                                                  // Set while the dialog is up and cleared when
                                                  // OnEditInstall returns, as with the settings
                                                  // dialog.
                                                  ASSERT_NE(doc_.m_pTrainDlg, nullptr);
                                                  Click(*doc_.m_pTrainDlg, IDOK);
                                              }});
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(doc_.m_pTrainDlg, nullptr);
}

} // namespace
