/*
 * Builds two status-window templates from one layout, a text above a Cancel button, and gives the
 * message class the template id, dialog class and field table that its base works with.
 */
#include "kernel/comm/HwModemMsg.h"

#include "framework/gui/DialogTemplates.h"
#include "framework/gui/StdIds.h"
#include "kernel/base/PhCenterDialog.h"

#include <QVBoxLayout>

namespace {
const UINT kModemFields[] = {hw::IDC_HW_MODEM_TEXT};

void AddModemTemplate(fw::ResourceModule& module, UINT id, const char* caption, const char* text) {
    // The lambda captures the pointer, not the characters, so the text must outlive it, as string
    // literals do.
    fw::AddDialogTemplate(module, id, caption, [text](fw::DialogBuilder& b) {
        auto* column = new QVBoxLayout;
        column->addWidget(b.Static(hw::IDC_HW_MODEM_TEXT, text));
        column->addWidget(b.Button(IDCANCEL, "Cancel"));
        b.SetLayout(column, /*okCancel=*/false);
    });
}
} // namespace

IMPLEMENT_DYNAMIC(CHwModemMsg, CPhDlgModlMsg)

CHwModemMsg::CHwModemMsg(UINT nTemplateID) {
    m_nTemplateID = nTemplateID;
    m_pDialogClass = RUNTIME_CLASS(CPhRecdevDlg);
    m_pTable = kModemFields;
    // Must equal the number of entries in kModemFields, here 1.
    m_nCount = 1;
}

namespace hw {

void RegisterHwModemDialogs(fw::ResourceModule& module) {
    AddModemTemplate(module, IDD_HW_MODEM_INIT, "Modem initialization", "Resetting modem");
    AddModemTemplate(module, IDD_HW_MODEM_CLOSE, "Modem disconnecting", "Disconnecting modem");
}

} // namespace hw
