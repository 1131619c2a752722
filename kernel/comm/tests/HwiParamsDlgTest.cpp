// The communication parameter sheet, run headless. Its ports are the ones "Communication\Ports"
// names: pseudo-terminals for the free ones and missing paths for the others, so the port probe
// really opens them.

#include "kernel/comm/HwiParamsDlg.h"

#include "FakeLineLibrary.h"
#include "framework/core/Object.h"
#include "framework/gui/ListBox.h"
#include "framework/tests/DialogTestKit.h"
#include "framework/testsupport/MemorySettings.h"
#include "framework/testsupport/ScriptedMessages.h"
#include "framework/testsupport/TempDir.h"
#include "kernel/base/PhProfile.h"
#include "kernel/comm/HwCanInfo.h"
#include "kernel/comm/HwCardInfo.h"
#include "kernel/comm/HwComInfo.h"
#include "kernel/comm/HwLayer.h"
#include "kernel/comm/HwModemInfo.h"
#include "kernel/comm/HwPalmInfo.h"

#include <QTabWidget>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <pty.h>
#include <set>
#include <string>
#include <unistd.h>

// A serial-port object of a kind of its own: not the serial way's exact class.
class CTestComKind : public CHwComInfo {
    DECLARE_DYNAMIC(CTestComKind)
};
// Gives the class a run-time class of its own, so an exact comparison with CHwComInfo fails even
// though it derives from it.
IMPLEMENT_DYNAMIC(CTestComKind, CHwComInfo)

namespace {

using fw::test::Click;

// A pseudo-terminal whose slave stands for a free port.
class Pty {
public:
    // If openpty fails the path stays empty, and SetFreePorts checks for that before it uses the
    // terminal.
    Pty() {
        char name[256] = {};
        if (::openpty(&master_, &slave_, name, nullptr, nullptr) == 0) path_ = name;
    }
    ~Pty() {
        if (master_ >= 0) ::close(master_);
        if (slave_ >= 0) ::close(slave_);
    }
    const std::string& Path() const { return path_; }

private:
    // Both ends stay open as long as the object lives, since the slave can't be opened once the
    // master is closed. A copy would close the same descriptors twice, so the objects are held by
    // unique_ptr.
    int master_ = -1;
    int slave_ = -1;
    std::string path_;
};

// Page and way indexes are the same throughout: 0 serial, 1 modem, 2 CAN, 3 memory card, 4
// handheld. Ways without a current object start from the settings, so a test writes those before
// it makes the sheet.
class ParamsSheetTest : public ::testing::Test {
protected:
    ParamsSheetTest() {
        fw::RegisterClasses({RUNTIME_CLASS(CHwInfo), RUNTIME_CLASS(CHwRemoteInfo),
                             RUNTIME_CLASS(CHwComInfo), RUNTIME_CLASS(CHwModemInfo),
                             RUNTIME_CLASS(CHwCanInfo), RUNTIME_CLASS(CHwCardInfo),
                             RUNTIME_CLASS(CHwPalmInfo)});
        hw::AddHwParamsTemplates(*module_);
        (*module_).AddStrings(HwiParamsStrings());
        // The layer outlives a single test, so both values are reset for each one; the telephony
        // test changes the page id and doesn't set it back.
        hw::Layer().bCanPresent = 0;
        hw::Layer().nModemPageId = hw::kAtModemPageId;
        SetFreePorts({});
    }

    // COM<i + 1> is free for each i given; the others name paths that do not exist.
    void SetFreePorts(const std::set<int>& free) {
        // Closes the terminals of the previous call first. Their paths are no longer valid then,
        // and all eight entries are written anew below.
        ptys_.clear();
        for (int i = 0; i < 8; ++i) {
            std::string path = dir_.File("missing" + std::to_string(i));
            if (free.count(i)) {
                ptys_.push_back(std::make_unique<Pty>());
                ASSERT_FALSE(ptys_.back()->Path().empty());
                path = ptys_.back()->Path();
            }
            PhWriteProfileString("Communication\\Ports", hw::ComPortName(i), path.c_str());
        }
    }

    // DoModal blocks, so the steps run from inside it. A list of steps has to end by clicking OK
    // or Cancel, or the call wouldn't return.
    static INT_PTR Run(CHwiParamsDlg& sheet, std::deque<std::function<void()>> steps) {
        return fw::test::RunModal([&sheet] { return sheet.DoModal(); }, std::move(steps));
    }
    static QTabWidget* Tabs(CHwiParamsDlg& sheet) {
        return sheet.GetSafeHwnd()->findChild<QTabWidget*>();
    }
    // The user chooses a tab; the sheet may keep the page it is on.
    static void ChooseTab(CHwiParamsDlg& sheet, int page) { Tabs(sheet)->setCurrentIndex(page); }
    static std::string Text(CHwiParamsDlg& sheet, int id) {
        CString text;
        sheet.GetDlgItemText(id, text);
        return text.str();
    }
    // Null if the control is missing or no combo box.
    static CComboBox* PortList(CHwiParamsDlg& sheet) {
        return dynamic_cast<CComboBox*>(sheet.GetDlgItem(hw::kIdcComPort));
    }

    fw::test::MemorySettings settings_;
    fw::test::ScriptedMessages messages_;
    fw::test::TemplateModule module_{"HwiParamsDlgTest"};
    fw::test::TempDir dir_;
    std::vector<std::unique_ptr<Pty>> ptys_;
};

TEST_F(ParamsSheetTest, CurrentObjectOpensItsPageWithACopyAndTheOthersHoldTheRegistry) {
    PhWriteProfileInt("Communication\\Com", "Baud rate", 4800);
    PhWriteProfileInt("Communication\\Com", "Node number", 12);
    PhWriteProfileInt("Communication\\Com", "Repeat count", 6);
    SetFreePorts({0});
    CHwCardInfo current;
    current.m_strFileName = "X:\\MAIL.JVQ";
    current.m_bCard = 0;
    current.SetSharedWord(9);

    // The start page 0 is overruled by the class of the current object, which belongs to page 3.
    // The sheet works on a copy, so the pointers differ and Cancel leaves the original as it was.
    CHwiParamsDlg sheet(&current, hw::kStrDeviceSetup, nullptr, 0);
    auto* card = dynamic_cast<CHwCardInfo*>(sheet.GetWayObject(3));
    ASSERT_NE(card, nullptr);
    EXPECT_NE(card, &current);
    EXPECT_STREQ(card->m_strFileName, "X:\\MAIL.JVQ");
    EXPECT_EQ(sheet.m_nSelectedWay, 3);
    // The shared word of the current object goes to the other ways too; on the CAN way it is also
    // the node number.
    for (int way : {0, 2, 3}) EXPECT_EQ(sheet.GetWayObject(way)->GetSharedWord(), 9) << way;
    EXPECT_EQ(sheet.GetWayObject(4)->GetSharedWord(), 1); // the handheld keeps its own
    EXPECT_EQ(static_cast<CHwCanInfo*>(sheet.GetWayObject(2))->m_nNode, 9);

    const INT_PTR result =
        Run(sheet, {[&] {
                EXPECT_EQ(sheet.GetActiveIndex(), 3);
                EXPECT_EQ(Text(sheet, hw::kIdcCardFile), "X:\\MAIL.JVQ");
                EXPECT_EQ(sheet.m_cardPage.IsDlgButtonChecked(hw::kIdcCardPhysical), 0u);
                // Page 0 shows the registry values written at the top, as the current object is
                // not of its class.
                ChooseTab(sheet, 0);
                EXPECT_EQ(sheet.GetActiveIndex(), 0);
                EXPECT_EQ(Text(sheet, hw::kIdcComNode), "12");
                EXPECT_EQ(Text(sheet, hw::kIdcComRate), "4800");
                EXPECT_EQ(Text(sheet, hw::kIdcComRepeat), "6");
                Click(sheet, IDCANCEL);
            }});
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_STREQ(current.m_strFileName, "X:\\MAIL.JVQ");
}

TEST_F(ParamsSheetTest, WithoutCurrentObjectTheStartPageIsAlsoTheSharedWord) {
    CHwiParamsDlg sheet(nullptr, hw::kStrGeneralSetup, nullptr, 3);
    for (int way : {0, 1, 2, 3}) EXPECT_EQ(sheet.GetWayObject(way)->GetSharedWord(), 3) << way;
    EXPECT_EQ(sheet.GetWayObject(4)->GetSharedWord(), 1);
    EXPECT_EQ(static_cast<CHwCanInfo*>(sheet.GetWayObject(2))->m_nNode, 3);
    Run(sheet, {[&] {
            EXPECT_EQ(sheet.GetActiveIndex(), 3);
            ChooseTab(sheet, 2); // no CAN hardware
            EXPECT_EQ(sheet.GetActiveIndex(), 3);
            // The refusal leaves the sheet usable: the next choice goes through.
            ChooseTab(sheet, 1);
            EXPECT_EQ(sheet.GetActiveIndex(), 1);
            Click(sheet, IDCANCEL);
        }});
}

TEST_F(ParamsSheetTest, ModemObjectOpensTheAtPageWithACopy) {
    SetFreePorts({1, 3});
    CHwModemInfo current;
    // Port 3 is COM4. The list holds just the free COM2 and COM4, so COM4 sits at position 1; a
    // position is not a port number.
    current.m_nPort = 3;
    current.m_nNode = 5;
    current.m_nBaudRate = 2400;
    current.m_nRepeat = 3;
    current.m_strInitText = "ATE0V0";
    current.m_strTelNumber = "0123";
    current.m_bTransferPackets = 1;
    CHwiParamsDlg sheet(&current, hw::kStrDeviceSetup, nullptr, 0);
    // Without this flag OK would change only the objects; the registry checks at the end need it.
    sheet.m_bSaveToRegs = 1;
    auto* modem = dynamic_cast<CHwModemInfo*>(sheet.GetWayObject(1));
    ASSERT_NE(modem, nullptr);
    EXPECT_NE(modem, &current);
    EXPECT_EQ(sheet.m_nSelectedWay, 1);
    const INT_PTR result =
        Run(sheet, {[&] {
                EXPECT_EQ(sheet.GetActiveIndex(), 1);
                EXPECT_EQ(sheet.m_modemPage.GetTemplateId(), hw::kAtModemPageId);
                EXPECT_EQ(Text(sheet, hw::kIdcModemNode), "5");
                EXPECT_EQ(Text(sheet, hw::kIdcModemRate), "2400");
                EXPECT_EQ(Text(sheet, hw::kIdcModemRepeat), "3");
                EXPECT_EQ(Text(sheet, hw::kIdcModemInit), "ATE0V0");
                EXPECT_EQ(Text(sheet, hw::kIdcModemPhone), "0123");
                EXPECT_EQ(sheet.GetDlgItem(hw::kIdcModemBlocks), nullptr);
                auto* ports = dynamic_cast<CComboBox*>(sheet.GetDlgItem(hw::kIdcModemLine));
                ASSERT_NE(ports, nullptr);
                ASSERT_EQ(ports->GetCount(), 2);
                CString item;
                ports->GetLBText(ports->GetCurSel(), item);
                EXPECT_STREQ(item, "COM4");
                // Position 0 is COM2, hence port 1 after OK.
                ports->SetCurSel(0);
                sheet.SetDlgItemText(hw::kIdcModemInit, "ATZ0");
                sheet.SetDlgItemText(hw::kIdcModemPhone, "P555");
                Click(sheet, IDOK);
            }});
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(modem->m_nPort, 1);
    EXPECT_STREQ(modem->m_strInitText, "ATZ0");
    EXPECT_STREQ(modem->m_strTelNumber, "P555");
    EXPECT_EQ(modem->m_bTransferPackets, 1); // not on this template
    EXPECT_STREQ(current.m_strTelNumber, "0123");
    EXPECT_EQ(PhGetProfileString("Communication\\Modem", "Modem tel number", "").str(), "P555");
    EXPECT_EQ(PhGetProfileInt("Communication\\Modem", "Port", 9), 1u);
    // The default 9 comes back, so the sheet doesn't write this value.
    EXPECT_EQ(PhGetProfileInt("Communication\\Modem", "Old modem", 9), 9u);
}

TEST_F(ParamsSheetTest, TelephonyPageListsTheDataModemLines) {
    hw::Layer().nModemPageId = hw::kModemPageId;
    for (bool telephony : {true, false}) {
        SCOPED_TRACE(telephony);
        std::unique_ptr<hwtest::FakeLineLibrary> line;
        if (telephony) {
            // Lives to the end of its pass, so that the shutdown can still be counted after the
            // sheet has closed. The second pass runs without telephony.
            line = std::make_unique<hwtest::FakeLineLibrary>();
            line->devices = {{"Modem A", LINEMEDIAMODE_DATAMODEM},
                             {"Fax", 0},
                             {"Modem B", LINEMEDIAMODE_DATAMODEM}};
        }
        CHwModemInfo current;
        // Matched without regard to case: it selects "Modem B", at position 1 because the fax,
        // which lacks the data modem flag, is left out of the list.
        current.m_strInitText = "modem b";
        CHwiParamsDlg sheet(&current, hw::kStrDeviceSetup, nullptr, 0);
        auto* modem = static_cast<CHwModemInfo*>(sheet.GetWayObject(1));
        Run(sheet, {[&] {
                EXPECT_EQ(sheet.GetActiveIndex(), 1);
                EXPECT_EQ(sheet.GetDlgItem(hw::kIdcModemInit), nullptr);
                auto* lines = dynamic_cast<CComboBox*>(sheet.GetDlgItem(hw::kIdcModemLine));
                ASSERT_NE(lines, nullptr);
                if (!telephony) {
                    EXPECT_EQ(lines->GetCount(), 0);
                } else {
                    ASSERT_EQ(lines->GetCount(), 2);
                    CString item;
                    lines->GetLBText(0, item);
                    EXPECT_STREQ(item, "Modem A");
                    EXPECT_EQ(lines->GetCurSel(), 1);
                    lines->SetCurSel(0);
                }
                EXPECT_EQ(sheet.m_modemPage.IsDlgButtonChecked(hw::kIdcModemBlocks), 0u);
                sheet.m_modemPage.CheckDlgButton(hw::kIdcModemBlocks, BST_CHECKED);
                Click(sheet, IDOK);
            }});
        // With an empty list there is nothing to pick, and OK must keep the stored name rather
        // than blank it.
        EXPECT_STREQ(modem->m_strInitText, telephony ? "Modem A" : "modem b");
        EXPECT_EQ(modem->m_bTransferPackets, 1);
        if (line) {
            EXPECT_EQ(line->appName, "JVQ Modem");
            EXPECT_EQ(line->Count("lineShutdown"), 1);
        }
    }
}

// The object is of a derived class, so it isn't taken as current: neither its node 99 nor its
// shared word 42 gets into the sheet, and the start page 4 decides.
TEST_F(ParamsSheetTest, OnlyTheExactClassCountsAsCurrent) {
    CTestComKind current;
    current.m_nNode = 99;
    current.SetSharedWord(42);
    CHwiParamsDlg sheet(&current, hw::kStrDeviceSetup, nullptr, 4);
    EXPECT_EQ(static_cast<CHwComInfo*>(sheet.GetWayObject(0))->m_nNode, 1); // the registry's
    EXPECT_EQ(sheet.GetWayObject(0)->GetSharedWord(), 4);
    EXPECT_EQ(sheet.m_nSelectedWay, 4);
}

// The index says which way was asked for, the active page which one could open. Without CAN
// hardware page 2 refuses and page 0 stands in, while the index stays 2 even after Cancel.
TEST_F(ParamsSheetTest, StartOnTheCanPageOpensTheSerialPageAndKeepsTheIndex) {
    CHwCanInfo current;
    CHwiParamsDlg sheet(&current, hw::kStrDeviceSetup);
    Run(sheet, {[&] {
            EXPECT_EQ(sheet.GetActiveIndex(), 0);
            EXPECT_EQ(sheet.m_nSelectedWay, 2);
            Click(sheet, IDCANCEL);
        }});
    EXPECT_EQ(sheet.m_nSelectedWay, 2);
}

TEST_F(ParamsSheetTest, ValuesOutOfRangeKeepTheUserOnThePage) {
    struct Case {
        int control;
        const char* text;
        bool accepted;
    };
    // Each limit is tried on both sides: node 0 to 255, rate 1024 to 19200, repeat count 1 to 16.
    const Case cases[] = {
        {hw::kIdcComNode, "-1", false},   {hw::kIdcComNode, "0", true},
        {hw::kIdcComNode, "255", true},   {hw::kIdcComNode, "256", false},
        {hw::kIdcComRate, "1000", false}, {hw::kIdcComRate, "1024", true},
        {hw::kIdcComRate, "19200", true}, {hw::kIdcComRate, "19201", false},
        {hw::kIdcComRepeat, "0", false},  {hw::kIdcComRepeat, "1", true},
        {hw::kIdcComRepeat, "16", true},  {hw::kIdcComRepeat, "17", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.control) + " " + c.text);
        CHwiParamsDlg sheet(nullptr, hw::kStrGeneralSetup);
        auto* com = static_cast<CHwComInfo*>(sheet.GetWayObject(0));
        // Kept to show later that a refused field stops the whole page from being taken over, not
        // just that field.
        const int node = com->m_nNode, rate = com->m_nBaudRate, repeat = com->m_nRepeat;
        Run(sheet, {[&] {
                sheet.SetDlgItemText(c.control, c.text);
                // The refusal shows its box during the tab change, so the answer must be waiting.
                // For accepted values nothing is queued and no box may appear.
                if (!c.accepted) messages_.Answer(IDOK);
                ChooseTab(sheet, 3);
                EXPECT_EQ(sheet.GetActiveIndex(), c.accepted ? 3 : 0);
                Click(sheet, IDCANCEL);
            }});
        EXPECT_EQ(messages_.Count(), c.accepted ? 0u : 1u);
        messages_.Clear();
        if (!c.accepted) { // the way kept all its values
            EXPECT_EQ(com->m_nNode, node);
            EXPECT_EQ(com->m_nBaudRate, rate);
            EXPECT_EQ(com->m_nRepeat, repeat);
        }
    }
}

TEST_F(ParamsSheetTest, PortListHoldsTheFreePortsOnly) {
    SetFreePorts({2});
    CHwiParamsDlg sheet(nullptr, hw::kStrGeneralSetup);
    auto* com = static_cast<CHwComInfo*>(sheet.GetWayObject(0));
    ASSERT_EQ(com->m_nPort, 0);
    const INT_PTR result = Run(sheet, {[&] {
                                   CComboBox* list = PortList(sheet);
                                   ASSERT_NE(list, nullptr);
                                   ASSERT_EQ(list->GetCount(), 1);
                                   CString item;
                                   list->GetLBText(0, item);
                                   EXPECT_STREQ(item, "COM3");
                                   EXPECT_EQ(list->GetItemData(0), 2u);
                                   // The way's own port COM1 isn't in the list, so the first entry
                                   // is selected instead; OK stores its item data 2, not its
                                   // position 0.
                                   EXPECT_EQ(list->GetCurSel(), 0);
                                   Click(sheet, IDOK);
                               }});
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(com->m_nPort, 2);
    // One character for each of the eight ports, 1 for a free one: the third stands for COM3.
    EXPECT_EQ(PhGetProfileString("Communication", "Comms count", "").str(), "00100000");
}

TEST_F(ParamsSheetTest, WithNoPortFreeTheWayKeepsItsPort) {
    PhWriteProfileInt("Communication\\Com", "Port", 5);
    CHwiParamsDlg sheet(nullptr, hw::kStrGeneralSetup);
    Run(sheet, {[&] {
            // Port 5 is COM6, which isn't free. With nothing selected, OK must leave the port
            // alone rather than store an invalid choice.
            EXPECT_EQ(PortList(sheet)->GetCount(), 0);
            Click(sheet, IDOK);
        }});
    EXPECT_EQ(static_cast<CHwComInfo*>(sheet.GetWayObject(0))->m_nPort, 5);
    EXPECT_EQ(sheet.m_nSelectedWay, 0);
}

TEST_F(ParamsSheetTest, OkWithTheSaveFlagWritesTheShownPagesOnly) {
    for (int save : {0, 1}) {
        SCOPED_TRACE(save);
        // Starts each pass with empty settings. The port entries are not in them, so SetFreePorts
        // has to write those again.
        fw::test::MemorySettings fresh;
        SetFreePorts({});
        // Start page 2: the CAN page is made, refuses, and the serial page opens instead.
        CHwiParamsDlg sheet(nullptr, hw::kStrGeneralSetup, nullptr, 2);
        sheet.m_bSaveToRegs = save;
        Run(sheet, {[&] {
                EXPECT_TRUE(sheet.m_canPage.IsCreated());
                // The serial page is left by the tab change and the card page by OK; both count as
                // shown.
                sheet.SetDlgItemText(hw::kIdcComNode, "77");
                ChooseTab(sheet, 3);
                sheet.SetDlgItemText(hw::kIdcCardFile, "Y:\\M.JVQ");
                Click(sheet, IDOK);
            }});
        EXPECT_EQ(sheet.m_nSelectedWay, 3);
        // The objects get the values in both passes; the flag decides only about the registry.
        EXPECT_EQ(static_cast<CHwComInfo*>(sheet.GetWayObject(0))->m_nNode, 77);
        // The defaults -5 and "-" stand for an entry that wasn't written. They must come back in
        // the pass without the flag, and in both passes for the CAN page, which was made but not
        // shown.
        EXPECT_EQ(PhGetProfileInt("Communication\\Com", "Node number", -5), save ? 77 : -5);
        EXPECT_EQ(PhGetProfileString("Communication\\Memory card", "File name", "-").str(),
                  save ? "Y:\\M.JVQ" : "-");
        for (const char* unshown : {"Communication\\CAN", "Communication\\Palm"})
            EXPECT_EQ(PhGetProfileString(unshown, "File name", "-").str(), "-") << unshown;
        EXPECT_EQ(PhGetProfileInt("Communication\\CAN", "Node number", -5), -5);
    }
}

TEST_F(ParamsSheetTest, CancelLeavesTheIndexOfThePageLeftLast) {
    CHwiParamsDlg sheet(nullptr, hw::kStrGeneralSetup);
    const INT_PTR result = Run(sheet, {[&] {
                                   ChooseTab(sheet, 3);
                                   ChooseTab(sheet, 4);
                                   EXPECT_EQ(sheet.GetActiveIndex(), 4);
                                   Click(sheet, IDCANCEL);
                               }});
    EXPECT_EQ(result, IDCANCEL);
    // The index is set when a page is left: 3 on the way to page 4. Page 4 is still open at
    // Cancel, so it doesn't get recorded.
    EXPECT_EQ(sheet.m_nSelectedWay, 3);
}

TEST_F(ParamsSheetTest, CallerTakesOverTheWayObjectItRemoves) {
    CHwiParamsDlg sheet(nullptr, hw::kStrGeneralSetup, nullptr, 4);
    // The sheet gives up ownership, so the unique_ptr alone deletes the object. Its place in the
    // sheet must turn null at once, or the object would be deleted twice.
    std::unique_ptr<CHwInfo> taken(sheet.RemoveWayObject(4));
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(taken->GetRuntimeClass(), RUNTIME_CLASS(CHwPalmInfo));
    EXPECT_EQ(sheet.GetWayObject(4), nullptr);
    EXPECT_EQ(sheet.RemoveWayObject(4), nullptr);
    // Index 7 is beyond the last way, 4; an index out of range gives null just like an emptied
    // place.
    EXPECT_EQ(sheet.RemoveWayObject(7), nullptr);
}

} // namespace
