/*
 * Asks for the title, page range and copies of a print job. The public members are both input and
 * result: they must be set before the dialog opens, since OnInitDialog shows them and takes the
 * page range as the limits for later checks. The radio handlers only rewrite or enable the page
 * fields, and OnOK reads those fields whichever range is chosen. The members change only once all
 * entries have passed.
 */
#include "kernel/dialogs/PhPrintDlg.h"

#include "framework/gui/Controls.h"
#include "framework/gui/DialogTemplates.h"
#include "framework/gui/Print.h"
#include "framework/gui/PrintDialog.h"
#include "kernel/base/PhMessages.h"
#include "kernel/export/PhReportDoc.h"

#include <cstdint>

#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QWidget>

BEGIN_MESSAGE_MAP(CPhPrintDlg, CDialog)
ON_BN_CLICKED(IDC_PH_PRN_ALL, OnAll)
ON_BN_CLICKED(IDC_PH_PRN_DISPLAYED, OnDisplayed)
ON_BN_CLICKED(IDC_PH_PRN_PAGES, OnPages)
END_MESSAGE_MAP()

namespace {

void BuildPrint(fw::DialogBuilder& b) {
    auto* top = new QFormLayout;
    top->addRow(b.Label("Title:"), b.Edit(IDC_PH_PRN_TITLE));
    top->addRow(b.Label("Printer:"), b.Static(IDC_PH_PRN_PRINTER, ""));

    auto* range = new QGridLayout;
    range->addWidget(b.Radio(IDC_PH_PRN_ALL, "All", true), 0, 0, 1, 4);
    QWidget* displayed = b.Radio(IDC_PH_PRN_DISPLAYED, "Displayed only");
    displayed->setEnabled(false); // enabled only when a displayed page is offered
    range->addWidget(displayed, 1, 0, 1, 4);
    range->addWidget(b.Radio(IDC_PH_PRN_PAGES, "Pages"), 2, 0);
    range->addWidget(b.Label("From:"), 2, 1);
    range->addWidget(b.Edit(IDC_PH_PRN_FROM, ES_AUTOHSCROLL | ES_NUMBER), 2, 2);
    range->addWidget(b.Label("To:"), 2, 3);
    range->addWidget(b.Edit(IDC_PH_PRN_TO, ES_AUTOHSCROLL | ES_NUMBER), 2, 4);

    auto* copies = new QHBoxLayout;
    copies->addWidget(b.Label("Copies:"));
    copies->addWidget(b.Edit(IDC_PH_PRN_COPIES, ES_AUTOHSCROLL | ES_NUMBER));
    copies->addStretch(1);

    auto* column = new QVBoxLayout;
    column->addLayout(top);
    column->addWidget(b.Group("Print range", range));
    column->addLayout(copies);
    column->addLayout(b.OkCancel("Print", "Cancel"));
    b.SetLayout(column, /*okCancel=*/false);
}

} // namespace

void AddPhPrintTemplate(fw::ResourceModule& module) {
    fw::AddDialogTemplate(module, IDD_PH_PRINT, "Print", BuildPrint);
}

CPhPrintDlg::CPhPrintDlg(CPrintInfo* pInfo, CWnd* pParentWnd)
    : CDialog(IDD_PH_PRINT, pParentWnd), m_pInfo(pInfo) {}

BOOL CPhPrintDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    // The printer and its location, as the print setup shows them.
    CString printer;
    // Without print info or its printer dialog data the string stays empty and so does the printer
    // text.
    if (m_pInfo && m_pInfo->m_pPD) {
        printer.Format("%s -> %s", m_pInfo->m_pPD->GetDeviceName().c_str(),
                       m_pInfo->m_pPD->GetPortName().c_str());
    }
    SetDlgItemText(IDC_PH_PRN_PRINTER, printer);
    SetDlgItemText(IDC_PH_PRN_TITLE, m_strTitle);
    SetDlgItemInt(IDC_PH_PRN_FROM, static_cast<UINT>(m_nFromPage), TRUE);
    SetDlgItemInt(IDC_PH_PRN_TO, static_cast<UINT>(m_nToPage), TRUE);
    SetDlgItemInt(IDC_PH_PRN_COPIES, static_cast<UINT>(m_nCopies), TRUE);
    // The limits are kept apart because OnOK overwrites the page members with the user's choice.
    m_nMinLimit = m_nFromPage;
    m_nMaxLimit = m_nToPage;

    CWnd* displayed = GetDlgItem(IDC_PH_PRN_DISPLAYED);
    CWnd* pages = GetDlgItem(IDC_PH_PRN_PAGES);
    // The starting choice depends on what the caller set: a displayed page of 1 or more selects
    // "Displayed only", otherwise a range such as 1 to 5 selects "Pages", and a single page such
    // as 1 to 1 selects "All".
    if (m_nDisplayedPage >= 1) {
        CheckRadioButton(IDC_PH_PRN_ALL, IDC_PH_PRN_PAGES, IDC_PH_PRN_DISPLAYED);
        if (displayed) displayed->EnableWindow(TRUE);
        EnablePageEdits(FALSE);
    } else if (m_nFromPage < m_nToPage) {
        CheckRadioButton(IDC_PH_PRN_ALL, IDC_PH_PRN_PAGES, IDC_PH_PRN_PAGES);
        EnablePageEdits(TRUE);
    } else {
        CheckRadioButton(IDC_PH_PRN_ALL, IDC_PH_PRN_PAGES, IDC_PH_PRN_ALL);
        // With one page there is no range to choose, so this button is switched off.
        if (pages) pages->EnableWindow(FALSE);
        EnablePageEdits(FALSE);
    }
    return TRUE;
}

void CPhPrintDlg::EnablePageEdits(BOOL enable) {
    for (int id : {IDC_PH_PRN_FROM, IDC_PH_PRN_TO}) {
        if (CWnd* edit = GetDlgItem(id)) edit->EnableWindow(enable);
    }
}

void CPhPrintDlg::ShowRange(int from, int to) {
    SetDlgItemInt(IDC_PH_PRN_FROM, static_cast<UINT>(from), TRUE);
    SetDlgItemInt(IDC_PH_PRN_TO, static_cast<UINT>(to), TRUE);
}

// The full range is written back over anything typed under "Pages", because OnOK takes the numbers
// from the fields.
void CPhPrintDlg::OnAll() {
    ShowRange(m_nMinLimit, m_nMaxLimit);
    EnablePageEdits(FALSE);
}

// Both ends become the displayed page, which must lie within the limits to pass OnOK.
void CPhPrintDlg::OnDisplayed() {
    ShowRange(m_nDisplayedPage, m_nDisplayedPage);
    EnablePageEdits(FALSE);
}

// The numbers already in the fields stay as the starting point for editing.
void CPhPrintDlg::OnPages() {
    EnablePageEdits(TRUE);
}

void CPhPrintDlg::OnOK() {
    CString title;
    GetDlgItemText(IDC_PH_PRN_TITLE, title);
    BOOL fromOk = FALSE, toOk = FALSE, copiesOk = FALSE;
    // The flags tell a field that holds no valid number from one that holds 0.
    const int from = static_cast<int>(GetDlgItemInt(IDC_PH_PRN_FROM, &fromOk, TRUE));
    const int to = static_cast<int>(GetDlgItemInt(IDC_PH_PRN_TO, &toOk, TRUE));
    const int copies = static_cast<int>(GetDlgItemInt(IDC_PH_PRN_COPIES, &copiesOk, TRUE));
    const auto within = [this](int page) { return page >= m_nMinLimit && page <= m_nMaxLimit; };
    // The print loop numbers the printed pages (to x copies of them) in 16 bits.
    const bool fits = int64_t{to} * copies <= kPhPrintMaxPages;
    // The product is formed in 64 bits, so large entries cannot overflow it: page 700 with 100
    // copies gives 70000 and is refused, 600 with 100 gives 60000 and fits. It counts from page 1
    // up to the last page, whatever "from" says.
    if (!fromOk || !toOk || !copiesOk || !within(from) || !within(to) || to < from || copies < 1 ||
        !fits) {
        // The answer to the message is not used: either button returns to the open dialog with the
        // entries and members as they were.
        PropsMsg(IDS_PH_WRONG_PAGES, MB_OKCANCEL);
        return;
    }
    m_strTitle = title.Left(PH_PRINT_DLG_TITLE_MAX);
    m_nFromPage = from;
    m_nToPage = to;
    m_nCopies = copies;
    const bool displayedOnly =
        GetCheckedRadioButton(IDC_PH_PRN_ALL, IDC_PH_PRN_PAGES) == IDC_PH_PRN_DISPLAYED;
    // An offered page that was not picked is cleared, so that the caller can tell the choices
    // apart by this member alone.
    if (!displayedOnly) m_nDisplayedPage = 0;
    EndDialog(IDOK);
}
