/*
 * Runs the device settings dialog: it ties itself to a CTraseDoc, sets up the cards and sends each
 * standard button through kActions to its handler. InitThisChild comes before the dialog opens,
 * because OnInitDialog works with the document and cards it sets. Send and Receive borrow a
 * connection through kex::TraseConnection and lend it to the document for the transfer. RunButton
 * turns a standard exception from a handler into a message.
 */
#include "kernel/records/TraseDlg.h"

#include "framework/core/MessageService.h"
#include "framework/gui/Controls.h"
#include "framework/gui/DialogTemplates.h"
#include "kernel/base/PhMessages.h"
#include "kernel/comm/HwComInfo.h"
#include "kernel/comm/HwInfo.h"
#include "kernel/comm/HwiParamsDlg.h"
#include "kernel/records/TraseConnection.h"
#include "kernel/records/TraseDoc.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <exception>
#include <memory>

namespace {

constexpr fw::StringResource kStrings[] = {
    {IDS_TRASE_SEND_ASK, "Setting|Send setting to device?"},
    {IDS_TRASE_WRONG_DEVICE, "Communication|Not appropriate device connected."},
    {IDS_TRASE_LOCAL_COM_ONLY, "Communication|Can execute via local COM only"},
    {IDS_TRASE_INSTALL_ASK, "Communication|Install device ?"},
};

constexpr unsigned kQuestion = MB_YESNO | MB_ICONQUESTION;
constexpr unsigned kRefusal = MB_OK | MB_ICONEXCLAMATION;

struct ButtonText {
    int id;
    const char* text;
};

// The buttons stand in the column in this order. SetupStateProfile may later replace the captions
// of State and Profile with the document's own.
constexpr ButtonText kButtons[] = {
    {IDOK, "Save"},
    {IDCANCEL, "Cancel"},
    {ID_TRASE_SEND, "Send"},
    {ID_TRASE_RECEIVE, "Receive"},
    {ID_TRASE_RECEIVE_DATA, "Receive data"},
    {ID_TRASE_COMMUNICATION, "Communication"},
    {ID_TRASE_STATE, "State"},
    {ID_TRASE_PRINT, "Print"},
    {ID_TRASE_PROFILE, "Profile"},
};

// The standard buttons and what a click on each does.
struct ButtonAction {
    int id;
    void (CTraseDlg::*run)();
};

// A clicked id that is missing here goes on to OnThisCommand.
constexpr ButtonAction kActions[] = {
    {IDOK, &CTraseDlg::OnSave},
    {IDCANCEL, nullptr}, // ends at once
    {ID_TRASE_SEND, &CTraseDlg::OnSend},
    {ID_TRASE_RECEIVE, &CTraseDlg::OnReceive},
    {ID_TRASE_RECEIVE_DATA, &CTraseDlg::OnReceiveData},
    {ID_TRASE_COMMUNICATION, &CTraseDlg::OnCommunication},
    {ID_TRASE_STATE, &CTraseDlg::OnState},
    {ID_TRASE_PRINT, &CTraseDlg::OnPrint},
    {ID_TRASE_PROFILE, &CTraseDlg::OnProfile},
};

// A null button is accepted, since a plug-in's template may leave one out.
void ShowButton(CWnd* button, bool show) {
    if (button) button->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

// A serial-port object with the registry defaults, adjusted for the device.
void GiveDefaultConnection(CTraseDoc& doc) {
    // The pointer owns the object until Init has succeeded, so an exception there does not leak
    // it; release then hands it to the document.
    auto info = std::make_unique<CHwComInfo>();
    info->Init();
    doc.SetHwInfo(info.release());
    doc.SpecificHwiSetup();
}

} // namespace

std::span<const fw::StringResource> TraseDlgStrings() {
    return kStrings;
}

void AddTraseDlgTemplate(fw::ResourceModule& module) {
    fw::AddDialogTemplate(module, IDD_TRASE_DLG, "Device setup", [](fw::DialogBuilder& b) {
        auto* row = new QHBoxLayout;
        // The stretch of 1 gives spare width to the page area and none to the button column.
        row->addWidget(b.Static(IDC_TRASE_PAGE_AREA, ""), 1);
        auto* column = new QVBoxLayout;
        for (const ButtonText& button : kButtons)
            column->addWidget(button.id == IDOK ? b.DefButton(button.id, button.text)
                                                : b.Button(button.id, button.text));
        column->addStretch(1);
        row->addLayout(column);
        b.SetLayout(row, false);
    });
}

CTraseDlg::CTraseDlg(UINT nIDTemplate, CWnd* pParentWnd) : CCardDlg(nIDTemplate, pParentWnd) {}

CTraseDlg::~CTraseDlg() {
    if (m_pDoc && m_pDoc->m_pTraseDlg == this) m_pDoc->m_pTraseDlg = nullptr;
}

void CTraseDlg::InitThisChild(CTraseDoc* pDoc) {
    // When the dialog moves to another document, the former one must not keep pointing to it.
    if (m_pDoc && m_pDoc->m_pTraseDlg == this) m_pDoc->m_pTraseDlg = nullptr;
    m_pDoc = pDoc;
    if (m_pDoc) m_pDoc->m_pTraseDlg = this;
    m_bHideRecData = 0;
    m_nPageAreaId = IDC_TRASE_PAGE_AREA;
    // Runs after the defaults above and before the cards are made, so an override can use m_pDoc
    // and change m_bHideRecData or m_nPageAreaId without being overwritten.
    InitGlobal();
    CardList cards;
    const int tabsPerRow = InitChildDlgs(cards);
    SetArr(std::move(cards), tabsPerRow, 0);
}

// Without an override there are no cards, and the tabs are counted one per row.
int CTraseDlg::InitChildDlgs(CardList&) {
    return 1;
}

void CTraseDlg::InitGlobal() {}
void CTraseDlg::InitLoad() {}

BOOL CTraseDlg::OnThisCommand(WPARAM, LPARAM) {
    return FALSE;
}

BOOL CTraseDlg::OnInitDialog() {
    CCardDlg::OnInitDialog();
    if (InitCardDialog() == 0) return TRUE; // a card could not be made: the dialog ends
    if (!m_pDoc) return TRUE;
    // Must precede SetupStateProfile, which asks the communication object whether the device is
    // remote.
    if (!m_pDoc->m_pHwInfo) GiveDefaultConnection(*m_pDoc);
    if (m_pDoc->m_bReception || m_bHideRecData)
        ShowButton(GetDlgItem(ID_TRASE_RECEIVE_DATA), false);
    SetupStateProfile();
    // During a reception Save and Communication disappear as well as Receive data, so the dialog
    // cannot end with IDOK through its Save button or exchange the connection.
    if (m_pDoc->m_bReception) {
        ShowButton(GetDlgItem(ID_TRASE_COMMUNICATION), false);
        ShowButton(GetDlgItem(IDOK), false);
    }
    InitLoad();
    ChangeID();
    return TRUE;
}

// Fits State and Profile to the document's flags. It runs at opening and again after a receive,
// because the received type can change the document's variant. Either button may be missing from
// the template.
void CTraseDlg::SetupStateProfile() {
    if (!m_pDoc) return;
    if (CWnd* state = GetDlgItem(ID_TRASE_STATE)) {
        if (m_pDoc->m_bRemoteState) {
            state->ShowWindow(SW_SHOW);
            // For a remote state the button stays visible but is greyed while the connection is
            // not a remote one.
            state->EnableWindow(m_pDoc->m_pHwInfo && m_pDoc->m_pHwInfo->IsRemoteDevice());
        } else if (m_pDoc->m_bOwnState) {
            state->SetWindowText(LoadChars(m_pDoc->m_nStateCaption));
            state->ShowWindow(SW_SHOW);
            state->EnableWindow(TRUE);
        } else {
            state->ShowWindow(SW_HIDE);
        }
    }
    if (CWnd* profile = GetDlgItem(ID_TRASE_PROFILE)) {
        if (m_pDoc->m_bProfile) {
            profile->SetWindowText(LoadChars(m_pDoc->m_nProfileCaption));
            profile->ShowWindow(SW_SHOW);
        } else {
            profile->ShowWindow(SW_HIDE);
        }
    }
}

BOOL CTraseDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (HIWORD(wParam) == BN_CLICKED) {
        for (const ButtonAction& action : kActions) {
            // The low word is the control id and the high word the notification, so only clicks
            // are matched here; other notifications of the same buttons still reach OnThisCommand.
            if (action.id != static_cast<int>(LOWORD(wParam))) continue;
            if (action.run)
                RunButton(action.run);
            else
                EndDialogCard(IDCANCEL);
            return TRUE;
        }
    }
    if (OnThisCommand(wParam, lParam)) return TRUE;
    return CCardDlg::OnCommand(wParam, lParam);
}

// Only exceptions derived from std::exception are caught. Handlers undo their connection changes
// through TraseConnection's destructor before the message appears.
void CTraseDlg::RunButton(void (CTraseDlg::*button)()) {
    try {
        (this->*button)();
    } catch (const std::exception& e) {
        kex::ShowButtonFailure(*this, e);
    }
}

void CTraseDlg::OnSave() {
    if (SaveNotify()) EndDialogCard(IDOK);
}

void CTraseDlg::OnReceiveData() {
    // No data is read here: the dialog closes with a result of its own, which tells its caller
    // that a reception was asked for.
    if (SaveNotify()) EndDialogCard(TRASE_RESULT_RECEIVE_DATA);
}

void CTraseDlg::OnSend() {
    // SaveNotify comes before the question, so it has already run when the user answers No.
    if (!m_pDoc || !SaveNotify()) return;
    if (PropsMsg(IDS_TRASE_SEND_ASK, kQuestion) != IDYES) return;
    // This may be the modem connection already kept open instead of the document's own object,
    // which is why it is lent below.
    CHwInfo* connection = kex::SettingsConnection(*m_pDoc);
    if (!connection) return;
    {
        // The block makes the destructor give back the document's object and close the connection
        // before the focus is set.
        kex::TraseConnection use(*m_pDoc, *connection);
        if (use.Open(true)) {
            connection->CreateStatusModl(1);
            // SendSettings takes no connection argument; during the call the document's m_pHwInfo
            // is this one.
            use.Lend();
            if (connection->CaptureDevice(1)) {
                WORD object = 0;
                // A card connection is not asked for a device code. Any other must report the
                // document's own: with m_nDevType 12, an answer of 13 brings the refusal and
                // nothing is sent.
                if (kex::IsCardConnection(connection))
                    m_pDoc->SendSettings();
                else if (connection->AskForDevice(&object) == m_pDoc->m_nDevType)
                    m_pDoc->SendSettings();
                else
                    PropsMsg(IDS_TRASE_WRONG_DEVICE, kRefusal);
            }
        }
    }
    SetFocus();
}

void CTraseDlg::OnReceive() {
    if (!m_pDoc) return;
    CHwInfo* connection = kex::SettingsConnection(*m_pDoc);
    if (!connection) return;
    kex::TraseConnection use(*m_pDoc, *connection);
    // A failed Open has already undone itself, and the Receive button is not yet disabled, so only
    // the focus is left to restore.
    if (!use.Open(false)) {
        SetFocus();
        return;
    }
    use.DisableUntilEnd(GetDlgItem(ID_TRASE_RECEIVE));
    connection->CreateStatusModl(0);
    if (!connection->CaptureDevice(1)) {
        // Ended explicitly so that the Receive button is enabled again before the focus moves; the
        // destructor's later End finds nothing to undo.
        use.End();
        SetFocus();
        return;
    }
    use.Lend();
    if (kex::IsCardConnection(connection)) {
        m_pDoc->ReceiveSettings();
    } else {
        TRACTYPE type;
        // The type word and firmware are taken over only when the device code matches, and before
        // ReceiveSettings, so the document already has the recorder's variant while reading.
        if (connection->AskForDeviceEx(&type) &&
            static_cast<int32_t>(type.dwDevType) == m_pDoc->m_nDevType) {
            m_pDoc->m_wTracType = type.wTypeWord;
            m_pDoc->m_wTracFirmware = type.wFirmware;
            m_pDoc->ReceiveSettings();
        } else {
            PropsMsg(IDS_TRASE_WRONG_DEVICE, kRefusal);
        }
    }
    // The document needs its own object back before SetupStateProfile, which asks m_pHwInfo
    // whether the device is remote. The connection itself stays open until End.
    use.Return();
    // A refused recorder leaves the document's own type word, and with it its variant.
    m_pDoc->SetTradocViaType(m_pDoc->m_wTracType);
    SetupStateProfile();
    use.End();
    SetFocus();
    // The cards are reloaded after a refusal too, and then show what the document still holds.
    InitLoad();
    InitNotify();
}

void CTraseDlg::OnCommunication() {
    if (!m_pDoc) return;
    {
        CHwiParamsDlg sheet(m_pDoc->m_pHwInfo, hw::kStrDeviceSetup, this);
        if (sheet.DoModal() == IDOK) {
            // Taken out of the sheet while it still exists, because the document goes on using the
            // object after the sheet is gone.
            CHwInfo* chosen = sheet.RemoveWayObject(sheet.m_nSelectedWay);
            m_pDoc->SetHwInfo(chosen);
            if (chosen) m_pDoc->SpecificHwiSetup();
        }
    }
    // Covers both a sheet that yielded no object and a cancelled one with none before. The
    // IsRemoteDevice call below relies on it, as it does not test the pointer.
    if (!m_pDoc->m_pHwInfo) GiveDefaultConnection(*m_pDoc);
    for (int id : {ID_TRASE_SEND, ID_TRASE_RECEIVE})
        if (CWnd* button = GetDlgItem(id)) button->EnableWindow(TRUE);
    if (!m_bHideRecData)
        if (CWnd* button = GetDlgItem(ID_TRASE_RECEIVE_DATA)) button->EnableWindow(TRUE);
    if (m_pDoc->m_bRemoteState)
        if (CWnd* state = GetDlgItem(ID_TRASE_STATE))
            state->EnableWindow(m_pDoc->m_pHwInfo->IsRemoteDevice());
}

void CTraseDlg::OnState() {
    if (!m_pDoc) return;
    // A document with its own state display opens no connection here. Otherwise the document's own
    // object is used, even where Send and Receive would take the kept modem connection.
    if (m_pDoc->m_bOwnState) {
        m_pDoc->OnExpandDlg();
        return;
    }
    CHwInfo* own = m_pDoc->m_pHwInfo;
    if (!own) return;
    {
        kex::TraseConnection use(*m_pDoc, *own);
        if (use.Open(false)) m_pDoc->OnStateDlg();
    }
    SetFocus();
}

void CTraseDlg::OnPrint() {
    // The report is created only when SaveNotify accepts the cards.
    if (m_pDoc && SaveNotify()) m_pDoc->DoCreateReport(0, 0, TRASE_REPORT_HEADER, nullptr);
}

void CTraseDlg::OnProfile() {
    if (m_pDoc && m_pDoc->m_bProfile) m_pDoc->OnProfilDlg();
}
