/*
 * Offers three calculation periods as radio buttons and translates between the period and the
 * checked button in both directions. The period passed in picks the button when the dialog opens,
 * and confirming puts the chosen one back into m_nPeriod; cancelling leaves it alone.
 */
#include "kernel/dialogs/MinIntrDlg.h"

#include "framework/gui/DialogTemplates.h"
#include "kernel/base/PhTimeFunc.h"

#include <QVBoxLayout>

namespace {

// Entry i here belongs to entry i of kPeriods. Both run from the shortest period up, because
// disabling counts from the front.
constexpr int kButtons[] = {IDC_PH_MININTR_1MIN, IDC_PH_MININTR_15MIN, IDC_PH_MININTR_1HOUR};
constexpr int64_t kPeriods[] = {PH_MINUTE, PH_15MINUTES, PH_HOUR};

void BuildMinIntr(fw::DialogBuilder& b) {
    auto* box = new QVBoxLayout;
    box->addWidget(b.Radio(IDC_PH_MININTR_1MIN, "1 minute", /*firstOfGroup=*/true));
    box->addWidget(b.Radio(IDC_PH_MININTR_15MIN, "15 minutes"));
    box->addWidget(b.Radio(IDC_PH_MININTR_1HOUR, "1 hour"));
    box->addLayout(b.OkCancel("Execute", "Cancel"));
    b.SetLayout(box, /*okCancel=*/false);
}

} // namespace

void AddMinIntrTemplate(fw::ResourceModule& module) {
    fw::AddDialogTemplate(module, IDD_PH_MININTR, "Energy calculation period", BuildMinIntr);
}

CMinIntrDlg::CMinIntrDlg(int64_t period, int disabled, CWnd* pParentWnd)
    : CDialog(IDD_PH_MININTR, pParentWnd), m_nPeriod(period), m_nDisabled(disabled) {}

BOOL CMinIntrDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    // A count of 2 disables 1 minute and 15 minutes; larger counts stop at the end of the table.
    for (int i = 0; i < m_nDisabled && i < 3; ++i) {
        if (CWnd* button = GetDlgItem(kButtons[i])) button->EnableWindow(FALSE);
    }
    int checked = IDC_PH_MININTR_15MIN;
    if (m_nPeriod >= PH_HOUR) {
        checked = IDC_PH_MININTR_1HOUR;
    } else if (m_nPeriod < PH_15MINUTES) {
        checked = IDC_PH_MININTR_1MIN;
    }
    CheckRadioButton(IDC_PH_MININTR_1MIN, IDC_PH_MININTR_1HOUR, checked);
    return TRUE;
}

void CMinIntrDlg::OnOK() {
    const int checked = GetCheckedRadioButton(IDC_PH_MININTR_1MIN, IDC_PH_MININTR_1HOUR);
    // If no button is checked, nothing matches and the period stays as it was.
    for (int i = 0; i < 3; ++i) {
        if (checked == kButtons[i]) m_nPeriod = kPeriods[i];
    }
    EndDialog(IDOK);
}
