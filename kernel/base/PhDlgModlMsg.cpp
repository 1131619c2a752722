/*
 * Shows an operation's texts in a modeless dialog and turns its Cancel into a result the operation
 * polls. Create links the dialog back to this sink; while UserTrack dispatches events, the
 * dialog's OnCancel raises the latch through that link, and UserTrack returns it. The text calls
 * go through SetControlText, which does nothing without an open dialog.
 */
#include "kernel/base/PhDlgModlMsg.h"

#include "framework/gui/BusyState.h"
#include "framework/gui/Dialog.h"
#include "kernel/base/PhCenterDialog.h"

IMPLEMENT_DYNAMIC(CPhDlgModlMsg, CPhModlMsg)

CPhDlgModlMsg::CPhDlgModlMsg() = default;

CPhDlgModlMsg::~CPhDlgModlMsg() {
    CloseDialog();
}

BOOL CPhDlgModlMsg::Create() {
    if (m_pDialog && m_pDialog->GetSafeHwnd()) return TRUE;
    if (!m_pDialog) {
        if (!m_pDialogClass) return FALSE;
        CObject* made = m_pDialogClass->CreateObject();
        // The runtime class may make something other than a dialog; that object is deleted here,
        // since nothing else holds it.
        m_pDialog = dynamic_cast<CDialog*>(made);
        if (!m_pDialog) {
            delete made;
            return FALSE;
        }
    }
    if (auto* dialog = dynamic_cast<CPhModlMsgDlg*>(m_pDialog)) dialog->SetModlMsg(this);
    // On failure the dialog object is kept, so another Create reuses it and CloseDialog still
    // deletes it.
    if (!m_pDialog->Create(m_nTemplateID, nullptr)) return FALSE;
    // Outside UserTrack no window but the modal ones the operation opens takes user input.
    m_busy = std::make_unique<fw::BusyState>();
    return TRUE;
}

void CPhDlgModlMsg::Destroy() {
    CloseDialog();
    m_pTable = nullptr;
}

void CPhDlgModlMsg::CloseDialog() {
    m_busy.reset();
    if (!m_pDialog) return;
    // The link is cut before the window goes, so a Cancel arriving during destruction cannot reach
    // the sink.
    if (auto* dialog = dynamic_cast<CPhModlMsgDlg*>(m_pDialog)) dialog->SetModlMsg(nullptr);
    m_pDialog->DestroyWindow();
    delete m_pDialog;
    m_pDialog = nullptr;
}

int CPhDlgModlMsg::UserTrack() {
    if (m_bCancel) return 1;
    fw::BusyState busy(m_pDialog); // only the progress dialog takes user input meanwhile
    DispatchPending();
    return m_bCancel ? 1 : 0;
}

UINT CPhDlgModlMsg::IndexID(int field) const {
    if (!m_pTable || m_nCount <= 0) return 0;
    // With a count of 3, fields 1 and 2 use their own entries, while 0, 3 and -1 use entry 0.
    return field >= 1 && field < m_nCount ? m_pTable[field] : m_pTable[0];
}

void CPhDlgModlMsg::SetControlText(const char* text, int field) {
    if (!m_pDialog || !m_pDialog->GetSafeHwnd() || !m_pTable || m_nCount <= 0) return;
    if (CWnd* control = m_pDialog->GetDlgItem(static_cast<int>(IndexID(field))))
        control->SetWindowText(text ? text : "");
}

void CPhDlgModlMsg::Snif(const char* text) {
    SetControlText(text, 0);
}

void CPhDlgModlMsg::SetText(const char* text, int field) {
    SetControlText(text, field);
}

void CPhDlgModlMsg::SetInt(UINT value, int field, int width) {
    SetControlText(FormatInt(value, width), field);
}
