/*
 * Edits the pen width and colour of one value in a modal dialog. The dialog keeps a pointer to the
 * value, which must outlive it, and its own copy of the colour. The colour button changes that
 * copy and is painted from it, while Execute writes width and colour through the pointer. For a
 * value flagged as a bit set the width is neither shown, checked nor written.
 */
#include "kernel/dialogs/PhValpropsDlg.h"

#include "framework/core/Numbers.h"
#include "framework/gui/Controls.h"
#include "framework/gui/DialogTemplates.h"
#include "framework/gui/OwnerDraw.h"
#include "kernel/dialogs/PhChoose.h"
#include "kernel/dialogs/PhSclpropsDlg.h" // PaintColourButton
#include "kernel/model/PhValue.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QWidget>

#include <string>

namespace {

void BuildValprops(fw::DialogBuilder& b) {
    auto* grid = new QGridLayout;
    grid->addWidget(b.Label("Line width:"), 0, 0);
    grid->addWidget(b.Edit(IDC_PH_VAL_WIDTH), 0, 1);
    grid->addWidget(b.Label("Line colour:"), 1, 0);
    QWidget* colour = b.Button(IDC_PH_VAL_COLOUR, "", BS_OWNERDRAW);
    // The button has no caption to give it a width, so the minimum size keeps the colour patch
    // visible.
    colour->setMinimumSize(48, 24);
    auto* colourRow = new QHBoxLayout;
    colourRow->addWidget(colour);
    colourRow->addStretch(1);
    grid->addLayout(colourRow, 1, 1);
    grid->addWidget(b.Label("Class:"), 2, 0);
    grid->addWidget(b.Static(IDC_PH_VAL_CLASS, ""), 2, 1);
    auto* column = new QVBoxLayout;
    column->addLayout(grid);
    column->addLayout(b.OkCancel("Execute", "Cancel"));
    b.SetLayout(column, /*okCancel=*/false);
}

bool IsBitSet(const CPhValue& value) {
    return (value.m_dwFlags & PH_VAL_BITS) != 0;
}

} // namespace

void AddPhValpropsTemplate(fw::ResourceModule& module) {
    fw::AddDialogTemplate(module, IDD_PH_VALPROPS, "Curve properties", BuildValprops);
}

namespace ph {

std::optional<int> CheckPenWidth(const char* text) {
    if (!text) return std::nullopt;
    // an unsigned number with blanks around it, as the dialog's number reading takes it
    std::string typed(text);
    const size_t begin = typed.find_first_not_of(" \t");
    if (begin == std::string::npos) return std::nullopt;
    // For " 12 " the first non-blank is at 1 and the last at 2, so two characters remain and the
    // result is 12. Zero and 30 are accepted, 31 is refused.
    typed = typed.substr(begin, typed.find_last_not_of(" \t") - begin + 1);
    const std::optional<long> v = fw::ParseLongC(typed);
    if (!v || *v < 0 || *v > kMaxPenWidth) return std::nullopt;
    return static_cast<int>(*v);
}

} // namespace ph

BEGIN_MESSAGE_MAP(CPhValpropsDlg, CDialog)
ON_BN_CLICKED(IDC_PH_VAL_COLOUR, OnColour)
END_MESSAGE_MAP()

CPhValpropsDlg::CPhValpropsDlg(CPhValue* pValue, CWnd* pParentWnd)
    : CDialog(IDD_PH_VALPROPS, pParentWnd), m_pValue(pValue), m_crColor(pValue->m_crColor) {}

BOOL CPhValpropsDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    SetDlgItemText(IDC_PH_VAL_CLASS, m_pValue->m_szClass);
    if (IsBitSet(*m_pValue)) {
        // a bit set's pen width is its bit count: not for the user to change here
        SetDlgItemText(IDC_PH_VAL_WIDTH, "");
        if (CWnd* edit = GetDlgItem(IDC_PH_VAL_WIDTH)) edit->EnableWindow(FALSE);
    } else {
        SetDlgItemInt(IDC_PH_VAL_WIDTH, static_cast<UINT>(m_pValue->m_nPenWidth), FALSE);
    }
    return TRUE;
}

void CPhValpropsDlg::OnOK() {
    // A bit set's width field is empty, which the check refuses; without this condition Execute
    // could not close the dialog for it.
    if (!IsBitSet(*m_pValue)) {
        CString text;
        GetDlgItemText(IDC_PH_VAL_WIDTH, text);
        const std::optional<int> width = ph::CheckPenWidth(text);
        // This return must stay ahead of both assignments, or a refused width would leave half of
        // the edit in the value.
        if (!width) return;
        m_pValue->m_nPenWidth = *width;
    }
    m_pValue->m_crColor = m_crColor;
    EndDialog(IDOK);
}

void CPhValpropsDlg::OnColour() {
    // Any result but 1 means no colour was chosen, so the button needs no repaint.
    if (SetColorValue(&m_crColor) != 1) return;
    if (CWnd* button = GetDlgItem(IDC_PH_VAL_COLOUR)) button->Invalidate();
}

void CPhValpropsDlg::OnDrawItem(int nIDCtl, DRAWITEMSTRUCT* lpDrawItemStruct) {
    // Other controls, and a request without a structure or a device context, go to the base class
    // before anything is dereferenced.
    if (nIDCtl != IDC_PH_VAL_COLOUR || !lpDrawItemStruct || !lpDrawItemStruct->hDC) {
        CDialog::OnDrawItem(nIDCtl, lpDrawItemStruct);
        return;
    }
    PaintColourButton(*lpDrawItemStruct->hDC, lpDrawItemStruct->rcItem, m_crColor,
                      (lpDrawItemStruct->itemState & ODS_SELECTED) != 0);
}

// Returns 1 after Execute, when OnOK has already written to this value, and 0 otherwise.
int CPhValue::SetProperties() {
    CPhValpropsDlg dlg(this);
    return dlg.DoModal() == IDOK ? 1 : 0;
}
