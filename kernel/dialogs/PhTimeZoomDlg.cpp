/*
 * Lets the user type the start and end of a zoom as four date and time texts. The conversions both
 * ways are left to ph::TimeZoomShowFields and ph::TimeZoomReadFields; the dialog moves the texts
 * between them and the edits. RunTimeZoomDialog wraps one run and is registered during static
 * initialisation.
 */
#include "kernel/dialogs/PhTimeZoomDlg.h"

#include "framework/gui/DialogTemplates.h"

#include <QGridLayout>
#include <QVBoxLayout>

namespace {

// The order is that of TimeZoomFieldTexts: field i of the texts belongs to edit i here.
constexpr int kFieldIds[ph::kTimeZoomFields] = {IDC_PH_TZ_STARTDATE, IDC_PH_TZ_STARTTIME,
                                                IDC_PH_TZ_ENDDATE, IDC_PH_TZ_ENDTIME};

// The time graph's manual zoom runs this dialog wherever the windowed kernel is loaded.
const struct InstallDialog {
    // Nothing uses the object by name; its constructor does the work, so it must not be removed as
    // unused.
    InstallDialog() { ph::InstallTimeZoomDialog(ph::RunTimeZoomDialog); }
} g_installDialog;

void BuildTimeZoom(fw::DialogBuilder& b) {
    auto* grid = new QGridLayout;
    grid->addWidget(b.Label("Start:"), 0, 0);
    grid->addWidget(b.Edit(IDC_PH_TZ_STARTDATE), 0, 1);
    grid->addWidget(b.Edit(IDC_PH_TZ_STARTTIME), 0, 2);
    grid->addWidget(b.Label("End:"), 1, 0);
    grid->addWidget(b.Edit(IDC_PH_TZ_ENDDATE), 1, 1);
    grid->addWidget(b.Edit(IDC_PH_TZ_ENDTIME), 1, 2);
    auto* column = new QVBoxLayout;
    column->addLayout(grid);
    column->addLayout(b.OkCancel("Execute", "Cancel"));
    b.SetLayout(column, /*okCancel=*/false);
}

} // namespace

void AddPhTimeZoomTemplate(fw::ResourceModule& module) {
    fw::AddDialogTemplate(module, IDD_PH_TIMEZOOM, "Manual zoom", BuildTimeZoom);
}

CPhTimeZoomDlg::CPhTimeZoomDlg(const ph::TimeZoomTimes& times, CWnd* pParentWnd)
    : CDialog(IDD_PH_TIMEZOOM, pParentWnd), m_times(times) {}

BOOL CPhTimeZoomDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    const ph::TimeZoomFieldTexts texts = ph::TimeZoomShowFields(m_times);
    for (int i = 0; i < ph::kTimeZoomFields; ++i) {
        SetDlgItemText(kFieldIds[i], texts[static_cast<size_t>(i)]);
    }
    return TRUE;
}

void CPhTimeZoomDlg::OnOK() {
    ph::TimeZoomFieldTexts texts;
    for (int i = 0; i < ph::kTimeZoomFields; ++i) {
        GetDlgItemText(kFieldIds[i], texts[static_cast<size_t>(i)]);
    }
    // Kept because TimeZoomReadFields may change the texts; only edits whose text differs
    // afterwards are rewritten.
    const ph::TimeZoomFieldTexts typed = texts;
    const bool ok = ph::TimeZoomReadFields(texts, m_times);
    for (int i = 0; i < ph::kTimeZoomFields; ++i) {
        const size_t k = static_cast<size_t>(i);
        if (texts[k] != typed[k]) SetDlgItemText(kFieldIds[i], texts[k]);
    }
    // When the fields are refused the dialog stays open, with any changed texts already shown.
    if (ok) EndDialog(IDOK);
}

namespace ph {

bool RunTimeZoomDialog(TimeZoomTimes& times) {
    CPhTimeZoomDlg dlg(times);
    // On Cancel the caller's times are not assigned, and false tells it there is nothing to zoom
    // to.
    if (dlg.DoModal() != IDOK) return false;
    times = dlg.m_times;
    return true;
}

} // namespace ph
