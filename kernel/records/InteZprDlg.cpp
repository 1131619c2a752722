/*
 * Lays out the interval dialog and moves its times between m_times and four text fields.
 * OnInitDialog fills the fields, and OnOK reads them back through the kex functions, which do the
 * parsing and checking.
 */
#include "kernel/records/InteZprDlg.h"

#include "framework/gui/DialogTemplates.h"

#include <QGridLayout>
#include <QVBoxLayout>

namespace {

// Same order as InteZprFields, since ShowFields and OnOK pair both arrays by index.
constexpr int kFieldIds[4] = {IDC_INTEZPR_FROMDATE, IDC_INTEZPR_FROMTIME, IDC_INTEZPR_TODATE,
                              IDC_INTEZPR_TOTIME};

void BuildInteZpr(fw::DialogBuilder& b) {
    auto* grid = new QGridLayout;
    grid->addWidget(b.Label("From:"), 0, 0);
    grid->addWidget(b.Edit(IDC_INTEZPR_FROMDATE), 0, 1);
    grid->addWidget(b.Edit(IDC_INTEZPR_FROMTIME), 0, 2);
    grid->addWidget(b.Label("To:"), 1, 0);
    grid->addWidget(b.Edit(IDC_INTEZPR_TODATE), 1, 1);
    grid->addWidget(b.Edit(IDC_INTEZPR_TOTIME), 1, 2);
    auto* column = new QVBoxLayout;
    column->addLayout(grid);
    column->addLayout(b.OkCancel("Execute", "Cancel"));
    // The column already holds its own button row, so none is asked for here.
    b.SetLayout(column, /*okCancel=*/false);
}

} // namespace

void AddInteZprTemplate(fw::ResourceModule& module) {
    fw::AddDialogTemplate(module, IDD_TRADA_INTEZPR, "Electric energy message", BuildInteZpr);
}

CInteZprDlg::CInteZprDlg(const kex::InteZprTimes& times, CWnd* pParentWnd)
    : CDialog(IDD_TRADA_INTEZPR, pParentWnd), m_times(times) {}

BOOL CInteZprDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    ShowFields();
    return TRUE;
}

void CInteZprDlg::ShowFields() {
    const kex::InteZprFields texts = kex::InteZprShowFields(m_times);
    for (size_t i = 0; i < texts.size(); ++i) SetDlgItemText(kFieldIds[i], texts[i]);
}

void CInteZprDlg::OnOK() {
    kex::InteZprFields texts;
    for (size_t i = 0; i < texts.size(); ++i) GetDlgItemText(kFieldIds[i], texts[i]);
    // A refusal can still have changed m_times: a good start is kept when the end is refused, so
    // ShowFields then shows the new start beside the old end.
    if (kex::InteZprReadFields(texts, m_times)) {
        EndDialog(IDOK);
        return;
    }
    MessageBeep(0);
    ShowFields();
}
