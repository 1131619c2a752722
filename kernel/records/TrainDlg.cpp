/*
 * Runs an installation dialog that saves values, sends them to a recorder or reads them back.
 * OnCommand handles the standard buttons itself and offers other commands to OnThisCommand before
 * the framework. Save and Send go on only when SaveNotify accepts the values, and both transfers
 * run inside a kex::TraseConnection. InitLoad and then InitNotify run at opening and again after a
 * successful receive.
 */
#include "kernel/records/TrainDlg.h"

#include "framework/core/MessageService.h"
#include "framework/gui/Controls.h"
#include "kernel/base/PhMessages.h"
#include "kernel/comm/HwInfo.h"
#include "kernel/records/TraseConnection.h"
#include "kernel/records/TraseDlg.h"
#include "kernel/records/TraseDoc.h"

#include <exception>

CTrainDlg::CTrainDlg(UINT nIDTemplate, CTraseDoc* pDoc, CWnd* pParentWnd)
    : CDialog(nIDTemplate, pParentWnd), m_pDoc(pDoc) {}

CTrainDlg::~CTrainDlg() {
    // The document may by now point to another dialog, whose link must stay.
    if (m_pDoc && m_pDoc->m_pTrainDlg == this) m_pDoc->m_pTrainDlg = nullptr;
}

void CTrainDlg::InitGlobal() {}
void CTrainDlg::InitLoad() {}
void CTrainDlg::InitNotify() {}

BOOL CTrainDlg::SaveNotify() {
    return TRUE;
}

BOOL CTrainDlg::OnThisCommand(WPARAM, LPARAM) {
    return FALSE;
}

BOOL CTrainDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    InitGlobal();
    // Without a communication object neither transfer has anything to open. A template may lack
    // either button, hence the test of each.
    if (!m_pDoc || !m_pDoc->m_pHwInfo) {
        for (int id : {ID_TRASE_SEND, ID_TRASE_RECEIVE})
            if (CWnd* button = GetDlgItem(id)) button->EnableWindow(FALSE);
    }
    InitLoad();
    InitNotify();
    return TRUE;
}

BOOL CTrainDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (HIWORD(wParam) == BN_CLICKED) {
        void (CTrainDlg::*button)() = nullptr;
        switch (LOWORD(wParam)) {
        case IDOK:
            button = &CTrainDlg::OnSave;
            break;
        case IDCANCEL:
            EndDialog(IDCANCEL);
            return TRUE;
        case ID_TRASE_SEND:
            button = &CTrainDlg::OnSend;
            break;
        case ID_TRASE_RECEIVE:
            button = &CTrainDlg::OnReceive;
            break;
        default:
            break;
        }
        // A click on another control leaves the pointer null and falls through to OnThisCommand.
        if (button) {
            try {
                (this->*button)();
            } catch (const std::exception& e) {
                kex::ShowButtonFailure(*this, e);
            }
            // Returned after a failure too, so the framework's own OK handling never runs and a
            // refused Save keeps the dialog open.
            return TRUE;
        }
    }
    if (OnThisCommand(wParam, lParam)) return TRUE;
    return CDialog::OnCommand(wParam, lParam);
}

void CTrainDlg::OnSave() {
    if (SaveNotify()) EndDialog(IDOK);
}

void CTrainDlg::OnSend() {
    if (!SaveNotify()) return;
    CHwInfo* own = m_pDoc ? m_pDoc->m_pHwInfo : nullptr;
    if (!own) return;
    // Tested before the question, so nobody confirms an installation that would then be refused.
    if (!kex::IsSerialPortObject(own)) {
        PropsMsg(IDS_TRASE_LOCAL_COM_ONLY, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    if (PropsMsg(IDS_TRASE_INSTALL_ASK, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
    {
        // The inner block closes the connection and leaves settings mode before the focus returns
        // to the dialog.
        kex::TraseConnection use(*m_pDoc, *own);
        if (use.Open(true)) {
            own->CreateStatusModl(1);
            if (own->CaptureDevice(1)) m_pDoc->SendInstall();
        }
    }
    SetFocus();
}

void CTrainDlg::OnReceive() {
    CHwInfo* own = m_pDoc ? m_pDoc->m_pHwInfo : nullptr;
    if (!own) return;
    kex::TraseConnection use(*m_pDoc, *own);
    if (!use.Open(false)) {
        SetFocus();
        return;
    }
    use.DisableUntilEnd(GetDlgItem(ID_TRASE_RECEIVE));
    own->CreateStatusModl(0);
    // ReceiveInstall runs only once the device is captured; if either step fails, the values on
    // screen are not reloaded.
    const bool received = own->CaptureDevice(1) && m_pDoc->ReceiveInstall();
    use.End();
    SetFocus();
    if (received) {
        InitLoad();
        InitNotify();
    }
}
