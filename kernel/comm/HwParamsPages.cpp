/*
 * Builds the dialog templates of the communication pages and moves values between their controls
 * and the way objects held by the sheet. Each page finds its object by way number through
 * GetWayObject and casts it to its own type; if the cast fails, the exchange does nothing beyond
 * the base class. DoDataExchange runs in both directions: it loads the controls from local copies,
 * or reads and checks them and then assigns the object. Writing to the registry is a separate,
 * later step in OnOK, which saves what the object holds and reads no control.
 */
#include "kernel/comm/HwParamsPages.h"

#include "framework/gui/DataExchange.h"
#include "framework/gui/DialogTemplates.h"
#include "framework/gui/ListBox.h"
#include "kernel/comm/HwCanInfo.h"
#include "kernel/comm/HwCardInfo.h"
#include "kernel/comm/HwComInfo.h"
#include "kernel/comm/HwInfo.h"
#include "kernel/comm/HwLayer.h"
#include "kernel/comm/HwModemInfo.h"
#include "kernel/comm/HwPalmInfo.h"
#include "kernel/comm/HwiParamsDlg.h"
#include "kernel/comm/LineBinding.h"

#include <QFormLayout>
#include <QVBoxLayout>

namespace hw {

namespace {

// These numbers select the object in the sheet's GetWayObject and are stored in m_nSelectedWay, so
// they must agree with the sheet's own numbering.
constexpr int kComWay = 0;
constexpr int kModemWay = 1;
constexpr int kCanWay = 2;
constexpr int kCardWay = 3;
constexpr int kPalmWay = 4;
constexpr int kProbedPorts = 8;

constexpr DWORD kListStyle = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;

// The free ports "COM<n>" (item data n - 1), the given port selected, or the first.
void FillPortList(CComboBox* list, int port) {
    if (!list) return;
    list->ResetContent();
    // GetAvailComms marks a free port with '1' at its zero-based index; the extra byte leaves room
    // for a terminator.
    char free[kProbedPorts + 1] = {};
    GetAvailComms(free);
    int selected = -1;
    for (int i = 0; i < kProbedPorts; ++i) {
        if (free[i] != '1') continue;
        const int item = list->AddString(ComPortName(i));
        list->SetItemData(item, static_cast<DWORD_PTR>(i));
        // Remembers the list position, not the port. If only indexes 1 and 3 are free, port 3 sits
        // at item 1. A port that is not free is not listed, so the first free one is selected and
        // a later save takes that one.
        if (i == port) selected = item;
    }
    if (list->GetCount() > 0) list->SetCurSel(selected >= 0 ? selected : 0);
}

// The port of the selected item, or `fallback` when none is selected.
int SelectedPort(const CComboBox* list, int fallback) {
    // A missing list counts as no selection, the same as the negative result of GetCurSel.
    const int item = list ? list->GetCurSel() : -1;
    return item < 0 ? fallback : static_cast<int>(list->GetItemData(item));
}

// Node number, baud rate and repeat count, as the line ways' pages show them.
void AddLineFields(fw::DialogBuilder& b, QFormLayout* form, int node, int rate, int repeat) {
    form->addRow(b.Label("Address:"), b.Edit(node));
    form->addRow(b.Label("Comm. rate:"), b.Edit(rate));
    form->addRow(b.Label("Retry attempts:"), b.Edit(repeat));
}

} // namespace

// Both modem templates are registered; the CHwModemPage constructor picks one by the id in
// Layer(). They share the control ids for line, node, rate, repeat count and phone number, so one
// page class can serve either. Changing an id in one of them means changing it in both.
void AddHwParamsTemplates(fw::ResourceModule& module) {
    fw::AddDialogTemplate(module, kComPageId, "Com", [](fw::DialogBuilder& b) {
        auto* form = new QFormLayout;
        form->addRow(b.Label("Port:"), b.ComboBox(kIdcComPort, kListStyle));
        AddLineFields(b, form, kIdcComNode, kIdcComRate, kIdcComRepeat);
        // The false argument is okCancel: a page gets no OK and Cancel buttons of its own.
        b.SetLayout(form, false);
    });
    fw::AddDialogTemplate(module, kModemPageId, "Modem", [](fw::DialogBuilder& b) {
        auto* form = new QFormLayout;
        form->addRow(b.Label("Selected modem:"), b.ComboBox(kIdcModemLine, kListStyle));
        form->addRow(b.CheckBox(kIdcModemBlocks, "Non transparent link"));
        form->addRow(b.Label("Adress:"), b.Edit(kIdcModemNode));
        form->addRow(b.Label("Comm. rate:"), b.Edit(kIdcModemRate));
        form->addRow(b.Label("Retry attempts:"), b.Edit(kIdcModemRepeat));
        form->addRow(b.Label("Phone number:"), b.Edit(kIdcModemPhone));
        b.SetLayout(form, false);
    });
    fw::AddDialogTemplate(module, kAtModemPageId, "Modem", [](fw::DialogBuilder& b) {
        auto* form = new QFormLayout;
        form->addRow(b.Label("Port:"), b.ComboBox(kIdcModemLine, kListStyle));
        AddLineFields(b, form, kIdcModemNode, kIdcModemRate, kIdcModemRepeat);
        form->addRow(b.Label("AT string:"), b.Edit(kIdcModemInit));
        form->addRow(b.Label("Phone number:"), b.Edit(kIdcModemPhone));
        b.SetLayout(form, false);
    });
    fw::AddDialogTemplate(module, kCanPageId, "CAN", [](fw::DialogBuilder& b) {
        auto* form = new QFormLayout;
        form->addRow(b.Label("Address:"), b.Edit(kIdcCanNode));
        form->addRow(b.Label("Comm. rate:"), b.ComboBox(kIdcCanRate, kListStyle));
        form->addRow(b.Label("Retry attempts:"), b.Edit(kIdcCanRepeat));
        form->addRow(b.Button(kIdcCanButton, "..."));
        b.SetLayout(form, false);
    });
    fw::AddDialogTemplate(module, kCardPageId, "PC card / file", [](fw::DialogBuilder& b) {
        auto* form = new QFormLayout;
        form->addRow(b.Label("File name:"), b.Edit(kIdcCardFile));
        form->addRow(b.CheckBox(kIdcCardPhysical, "Physical PC card"));
        b.SetLayout(form, false);
    });
    fw::AddDialogTemplate(module, kPalmPageId, "PDA", [](fw::DialogBuilder& b) {
        auto* form = new QFormLayout;
        form->addRow(b.Label("PDA directory name:"), b.Edit(kIdcPalmFolder));
        b.SetLayout(form, false);
    });
}

} // namespace hw

// ---- CHwParamsPage ----

CHwParamsPage::CHwParamsPage(UINT nIDTemplate, int nWay, CHwiParamsDlg& sheet)
    : CPropertyPage(nIDTemplate), m_sheet(sheet), m_nWay(nWay) {}

CHwInfo* CHwParamsPage::GetWayObject() const {
    return m_sheet.GetWayObject(m_nWay);
}

// Refusing a page without an object comes first, before the base class activates it. m_bShown is
// set only after both steps succeed and is not reset here, so it tells OnOK that the user has seen
// the page at least once.
BOOL CHwParamsPage::OnSetActive() {
    if (!GetWayObject()) return FALSE;
    if (!CPropertyPage::OnSetActive()) return FALSE;
    m_bShown = TRUE;
    return TRUE;
}

// The base class takes over and checks the values first. If it refuses, the page stays active and
// the selected way does not change.
BOOL CHwParamsPage::OnKillActive() {
    if (!CPropertyPage::OnKillActive()) return FALSE;
    m_sheet.m_nSelectedWay = m_nWay;
    return TRUE;
}

// A page that was never shown leaves its registry section untouched. The section name is built
// from the way's identifier: the handheld way returns "Palm", which gives "Communication\Palm".
void CHwParamsPage::OnOK() {
    CHwInfo* info = GetWayObject();
    if (!m_bShown || !m_sheet.m_bSaveToRegs || !info) return;
    CString ident;
    info->GetCommIdent(ident);
    CString section = "Communication\\";
    section += ident;
    info->SaveToRegs(section);
}

// Gives null when the control is missing or is not a combo box; callers have to allow for that.
CComboBox* CHwParamsPage::List(int nID) const {
    return dynamic_cast<CComboBox*>(GetDlgItem(nID));
}

// ---- CHwComPage ----

CHwComPage::CHwComPage(CHwiParamsDlg& sheet) : CHwParamsPage(hw::kComPageId, hw::kComWay, sheet) {}

// The port is selected here and not in DoDataExchange, which touches the list only when saving.
BOOL CHwComPage::OnInitDialog() {
    FillPorts();
    return CHwParamsPage::OnInitDialog();
}

void CHwComPage::FillPorts() {
    const auto* com = dynamic_cast<const CHwComInfo*>(GetWayObject());
    // Without an object, -1 matches no port index, so the first free port is selected.
    hw::FillPortList(List(hw::kIdcComPort), com ? com->m_nPort : -1);
}

int CHwComPage::GetPorts() const {
    const auto* com = dynamic_cast<const CHwComInfo*>(GetWayObject());
    return hw::SelectedPort(List(hw::kIdcComPort), com ? com->m_nPort : 0);
}

void CHwComPage::DoDataExchange(CDataExchange* pDX) {
    CHwParamsPage::DoDataExchange(pDX);
    auto* com = dynamic_cast<CHwComInfo*>(GetWayObject());
    if (!com) return;
    // The way takes the values only once all of them passed their checks.
    int node = com->m_nNode;
    int rate = com->m_nBaudRate;
    int repeat = com->m_nRepeat;
    DDX_Text(pDX, hw::kIdcComNode, node);
    // Each check directly follows the exchange of its own control, because a failed check sends
    // the user back to the control exchanged last. Node 256 or rate 900 is refused here, before
    // anything is assigned to the object.
    DDV_MinMaxInt(pDX, node, hw::kMinNode, hw::kMaxNode);
    DDX_Text(pDX, hw::kIdcComRate, rate);
    DDV_MinMaxInt(pDX, rate, hw::kMinBaudRate, hw::kMaxBaudRate);
    DDX_Text(pDX, hw::kIdcComRepeat, repeat);
    DDV_MinMaxInt(pDX, repeat, hw::kMinRepeat, hw::kMaxRepeat);
    if (!pDX->m_bSaveAndValidate) return;
    // The port needs no range check: it comes from the item data of the list or is the value the
    // object already had.
    com->m_nPort = GetPorts();
    com->m_nNode = node;
    com->m_nBaudRate = rate;
    com->m_nRepeat = repeat;
}

// ---- CHwModemPage ----

CHwModemPage::CHwModemPage(CHwiParamsDlg& sheet)
    : CHwParamsPage(hw::Layer().nModemPageId, hw::kModemWay, sheet) {}

// The template id is fixed in the constructor, so the page keeps the same form for its whole life.
BOOL CHwModemPage::IsAtTemplate() const {
    return GetTemplateId() == hw::kAtModemPageId;
}

BOOL CHwModemPage::OnInitDialog() {
    if (const auto* modem = dynamic_cast<const CHwModemInfo*>(GetWayObject())) {
        // The same combo box lists ports on one template and modem names on the other.
        // m_strInitText likewise has two uses: the initialisation text on the AT template, the
        // name of the chosen modem line on the telephony template.
        if (IsAtTemplate())
            FillPorts(modem->m_nPort);
        else
            FillModems(modem->m_strInitText);
    }
    return CHwParamsPage::OnInitDialog();
}

void CHwModemPage::FillPorts(int nPort) {
    hw::FillPortList(List(hw::kIdcModemLine), nPort);
}

int CHwModemPage::GetPorts() const {
    const auto* modem = dynamic_cast<const CHwModemInfo*>(GetWayObject());
    return hw::SelectedPort(List(hw::kIdcModemLine), modem ? modem->m_nPort : 0);
}

void CHwModemPage::FillModems(const CString& name) {
    CComboBox* list = List(hw::kIdcModemLine);
    if (!list) return;
    list->ResetContent();
    HLINEAPP app = 0;
    DWORD devices = 0;
    // On failure there is no session to shut down, and the list stays empty; GetModems then
    // returns the name the object already holds.
    if (lineInitialize(&app, nullptr, hw::LineCallback, hw::kLineAppName, &devices) != 0) return;
    int selected = -1;
    for (DWORD device = 0; device < devices; ++device) {
        CString line;
        // Lines without a data modem are skipped, so item positions differ from device numbers: if
        // only device 1 qualifies, it becomes item 0. That is why the choice is kept by name.
        if (!hw::DataModemLine(app, device, nullptr, &line)) continue;
        const int item = list->AddString(line);
        // When several lines have the same name, the first one stays selected.
        if (selected < 0 && line.CompareNoCase(name) == 0) selected = item;
    }
    lineShutdown(app);
    if (list->GetCount() > 0) list->SetCurSel(selected >= 0 ? selected : 0);
}

CString CHwModemPage::GetModems() const {
    const auto* modem = dynamic_cast<const CHwModemInfo*>(GetWayObject());
    const CComboBox* list = List(hw::kIdcModemLine);
    const int item = list ? list->GetCurSel() : -1;
    if (item < 0) return modem ? modem->m_strInitText : CString();
    CString name;
    list->GetLBText(item, name);
    return name;
}

void CHwModemPage::DoDataExchange(CDataExchange* pDX) {
    CHwParamsPage::DoDataExchange(pDX);
    auto* modem = dynamic_cast<CHwModemInfo*>(GetWayObject());
    if (!modem) return;
    // The way takes the values only once all of them passed their checks.
    int node = modem->m_nNode;
    int rate = modem->m_nBaudRate;
    int repeat = modem->m_nRepeat;
    CString phone = modem->m_strTelNumber;
    CString init = modem->m_strInitText;
    int blocks = modem->m_bTransferPackets ? BST_CHECKED : BST_UNCHECKED;
    const bool at = IsAtTemplate();
    DDX_Text(pDX, hw::kIdcModemNode, node);
    DDV_MinMaxInt(pDX, node, hw::kMinNode, hw::kMaxNode);
    DDX_Text(pDX, hw::kIdcModemRate, rate);
    DDV_MinMaxInt(pDX, rate, hw::kMinBaudRate, hw::kMaxBaudRate);
    DDX_Text(pDX, hw::kIdcModemRepeat, repeat);
    DDV_MinMaxInt(pDX, repeat, hw::kMinRepeat, hw::kMaxRepeat);
    // Only controls present on the current template may be exchanged: the initialisation text
    // exists on one, the block transfer box on the other.
    if (at) {
        DDX_Text(pDX, hw::kIdcModemInit, init);
        DDV_MaxChars(pDX, init, hw::kMaxModemChars);
    } else {
        DDX_Check(pDX, hw::kIdcModemBlocks, blocks);
    }
    DDX_Text(pDX, hw::kIdcModemPhone, phone);
    DDV_MaxChars(pDX, phone, hw::kMaxModemChars);
    if (!pDX->m_bSaveAndValidate) return;
    modem->m_nNode = node;
    modem->m_nBaudRate = rate;
    modem->m_nRepeat = repeat;
    modem->m_strTelNumber = phone;
    // The setting that belongs to the other template is left alone: the AT form does not change
    // m_bTransferPackets, the telephony form does not change m_nPort.
    if (at) {
        modem->m_nPort = GetPorts();
        modem->m_strInitText = init;
    } else {
        modem->m_strInitText = GetModems();
        modem->m_bTransferPackets = blocks == BST_CHECKED ? 1 : 0;
    }
}

// ---- CHwCanPage ----

CHwCanPage::CHwCanPage(CHwiParamsDlg& sheet) : CHwParamsPage(hw::kCanPageId, hw::kCanWay, sheet) {}

BOOL CHwCanPage::OnInitDialog() {
    FillBrates();
    return CHwParamsPage::OnInitDialog();
}

// The refusal comes before the base class sets m_bShown, so OnOK writes no CAN settings either.
BOOL CHwCanPage::OnSetActive() {
    if (!hw::Layer().bCanPresent) return FALSE;
    return CHwParamsPage::OnSetActive();
}

// Clears the list and adds nothing, so GetBrates finds no selection and returns the object's own
// rate.
void CHwCanPage::FillBrates() {
    if (CComboBox* list = List(hw::kIdcCanRate)) list->ResetContent();
}

int CHwCanPage::GetBrates() const {
    const auto* can = dynamic_cast<const CHwCanInfo*>(GetWayObject());
    const CComboBox* list = List(hw::kIdcCanRate);
    const int item = list ? list->GetCurSel() : -1;
    if (item < 0) return can ? can->m_nBaudRate : 0;
    return static_cast<int>(list->GetItemData(item));
}

void CHwCanPage::DoDataExchange(CDataExchange* pDX) {
    CHwParamsPage::DoDataExchange(pDX);
    auto* can = dynamic_cast<CHwCanInfo*>(GetWayObject());
    if (!can) return;
    int node = can->m_nNode;
    int repeat = can->m_nRepeat;
    DDX_Text(pDX, hw::kIdcCanNode, node);
    DDV_MinMaxInt(pDX, node, hw::kMinNode, hw::kMaxNode);
    DDX_Text(pDX, hw::kIdcCanRepeat, repeat);
    DDV_MinMaxInt(pDX, repeat, hw::kMinRepeat, hw::kMaxRepeat);
    if (!pDX->m_bSaveAndValidate) return;
    // With the list empty this assigns the rate the object already has; a save does not alter it.
    can->m_nBaudRate = GetBrates();
    can->m_nNode = node;
    can->m_nRepeat = repeat;
}

// ---- CHwCardPage ----

CHwCardPage::CHwCardPage(CHwiParamsDlg& sheet)
    : CHwParamsPage(hw::kCardPageId, hw::kCardWay, sheet) {}

// The path is checked for length only, at most 259 characters; whether the file exists is not
// tested here.
void CHwCardPage::DoDataExchange(CDataExchange* pDX) {
    CHwParamsPage::DoDataExchange(pDX);
    auto* card = dynamic_cast<CHwCardInfo*>(GetWayObject());
    if (!card) return;
    CString file = card->m_strFileName;
    int physical = card->m_bCard ? BST_CHECKED : BST_UNCHECKED;
    DDX_Text(pDX, hw::kIdcCardFile, file);
    DDV_MaxChars(pDX, file, hw::kMaxPathChars);
    DDX_Check(pDX, hw::kIdcCardPhysical, physical);
    if (!pDX->m_bSaveAndValidate) return;
    card->m_strFileName = file;
    card->m_bCard = physical == BST_CHECKED ? 1 : 0;
}

// ---- CHwPalmPage ----

CHwPalmPage::CHwPalmPage(CHwiParamsDlg& sheet)
    : CHwParamsPage(hw::kPalmPageId, hw::kPalmWay, sheet) {}

// The folder is not searched here. An object that is already open goes on with the databases it
// found, because its Open returns early until Close has been called.
void CHwPalmPage::DoDataExchange(CDataExchange* pDX) {
    CHwParamsPage::DoDataExchange(pDX);
    auto* palm = dynamic_cast<CHwPalmInfo*>(GetWayObject());
    if (!palm) return;
    CString folder = palm->m_strFolder;
    DDX_Text(pDX, hw::kIdcPalmFolder, folder);
    DDV_MaxChars(pDX, folder, hw::kMaxPathChars);
    if (!pDX->m_bSaveAndValidate) return;
    palm->m_strFolder = folder;
}
