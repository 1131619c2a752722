/*
 * Registers the comment editor's template and failure message, and moves the text between
 * m_strPozn and the edit. The caller fills m_strPozn before running the dialog; only OnOK copies
 * the edit back, so Cancel leaves the string as it was.
 */
#include "kernel/records/TradaPoznDlg.h"

#include "framework/gui/Controls.h"
#include "framework/gui/DialogTemplates.h"
#include "kernel/records/TradaDoc.h"

#include <QVBoxLayout>

namespace {
constexpr fw::StringResource kStrings[] = {
    {IDS_TRADA_POZN_NOT_WRITTEN, "Record comment|Cannot write the comment into the file %s"},
};
} // namespace

void AddTradaPoznTemplate(fw::ResourceModule& module) {
    module.AddStrings(kStrings);
    fw::AddDialogTemplate(module, IDD_TRADA_POZN, "Record comment", [](fw::DialogBuilder& b) {
        auto* column = new QVBoxLayout;
        column->addWidget(b.Edit(IDC_TRADA_POZN_EDIT,
                                 ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | WS_VSCROLL));
        column->addLayout(b.OkCancel("Save", "Cancel"));
        b.SetLayout(column, /*okCancel=*/false);
    });
}

CTradaPoznDlg::CTradaPoznDlg(CWnd* pParentWnd) : CDialog(IDD_TRADA_POZN, pParentWnd) {}

BOOL CTradaPoznDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    if (auto* edit = dynamic_cast<CEdit*>(GetDlgItem(IDC_TRADA_POZN_EDIT))) {
        // The same length that CTradaDoc::SetPozn keeps, so a text within the limit is stored
        // uncut.
        edit->LimitText(TRADA_POZN_MAX_TEXT);
    }
    SetDlgItemText(IDC_TRADA_POZN_EDIT, m_strPozn);
    return TRUE;
}

void CTradaPoznDlg::OnOK() {
    // Read before the base call, which ends the dialog.
    GetDlgItemText(IDC_TRADA_POZN_EDIT, m_strPozn);
    CDialog::OnOK();
}
