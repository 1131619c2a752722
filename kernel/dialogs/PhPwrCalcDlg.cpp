/*
 * Shows a row of check boxes per feeder and carries their state between the dialog and the present
 * words of a power record. OnInitDialog decides from the can-compute words which boxes are usable,
 * and OnOK reads the boxes back into m_work, where the result stays. Both address a box as base id
 * plus feeder and its word through PhPwrWord.
 */
#include "kernel/dialogs/PhPwrCalcDlg.h"

#include "framework/gui/DialogTemplates.h"

#include <QGridLayout>

namespace {

// Indexed by the quantity number that PhPwrWord takes. The id blocks are four wide and touch: the
// last active box is 21078 + 3 = 21081 and the reactive ones start at 21082, so a fifth feeder
// would collide.
constexpr int kBoxIds[] = {IDC_PH_PWR_ACTIVE, IDC_PH_PWR_REACTIVE, IDC_PH_PWR_APPARENT};

void BuildPwrCalc(fw::DialogBuilder& b) {
    auto* grid = new QGridLayout;
    grid->addWidget(b.Label("3P-outlet no."), 0, 0);
    grid->addWidget(b.Label("Active power"), 0, 1);
    grid->addWidget(b.Label("Reactive power"), 0, 2);
    grid->addWidget(b.Label("Apparent power"), 0, 3);
    for (int f = 0; f < PH_PWR_FEEDERS; ++f) {
        CString number;
        number.Format("%d", f + 1);
        grid->addWidget(b.Static(IDC_PH_PWR_FEEDER + f, number), f + 1, 0);
        for (int k = 0; k < 3; ++k) grid->addWidget(b.CheckBox(kBoxIds[k] + f, ""), f + 1, k + 1);
    }
    grid->addLayout(b.OkCancel("Calculate", "Cancel"), PH_PWR_FEEDERS + 1, 0, 1, 4);
    b.SetLayout(grid, /*okCancel=*/false);
}

} // namespace

void AddPhPwrCalcTemplate(fw::ResourceModule& module) {
    fw::AddDialogTemplate(module, IDD_PH_PWRCALC, "Power calculation", BuildPwrCalc);
}

CPhPwrCalcDlg::CPhPwrCalcDlg(const PHCOMPPWR& record, CWnd* pParentWnd)
    : CDialog(IDD_PH_PWRCALC, pParentWnd), m_work(record) {}

BOOL CPhPwrCalcDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    for (int f = 0; f < PH_PWR_FEEDERS; ++f) {
        const int active = PhPwrWord(f, PH_PWR_ACTIVE);
        // The reactive box is gated by the active power's can-compute word, not by one of its own.
        for (int k = PH_PWR_ACTIVE; k <= PH_PWR_REACTIVE; ++k) {
            if (m_work.dwCanCompute[active]) {
                CheckDlgButton(kBoxIds[k] + f, m_work.dwPresent[PhPwrWord(f, k)] ? 1 : 0);
            } else if (CWnd* box = GetDlgItem(kBoxIds[k] + f)) {
                box->EnableWindow(FALSE);
            }
        }
        const int apparent = PhPwrWord(f, PH_PWR_APPARENT);
        if (m_work.dwCanCompute[apparent]) {
            CheckDlgButton(IDC_PH_PWR_APPARENT + f, m_work.dwPresent[apparent] ? 1 : 0);
            continue;
        }
        for (int id : {IDC_PH_PWR_FEEDER + f, IDC_PH_PWR_ACTIVE + f, IDC_PH_PWR_REACTIVE + f,
                       IDC_PH_PWR_APPARENT + f}) {
            if (CWnd* control = GetDlgItem(id)) control->ShowWindow(SW_HIDE);
        }
    }
    return TRUE;
}

void CPhPwrCalcDlg::OnOK() {
    for (int f = 0; f < PH_PWR_FEEDERS; ++f) {
        for (int k = 0; k < 3; ++k) {
            // A disabled box was never checked, so its word becomes 0; a hidden one keeps the
            // check OnInitDialog gave it.
            m_work.dwPresent[PhPwrWord(f, k)] = IsDlgButtonChecked(kBoxIds[k] + f) ? 1 : 0;
        }
    }
    EndDialog(IDOK);
}
