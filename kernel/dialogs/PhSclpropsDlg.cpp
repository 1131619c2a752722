/*
 * Edits three min/max pairs and a colour of a scale on working copies, so that Cancel leaves the
 * scale untouched. When an edit loses the focus, CheckEdit passes its text to ph::CheckSclEntry
 * and either takes the number or puts the old one back. OnOK first checks edits whose text differs
 * from their working number, then writes everything into the scale. Two flags keep the focus
 * changes caused by the message box and by closing from starting further checks. The colour button
 * is owner-drawn from the working colour.
 */
#include "kernel/dialogs/PhSclpropsDlg.h"

#include "kernel/dialogs/PhChoose.h"

#include "framework/core/DC.h"
#include "framework/core/GdiObjects.h"
#include "framework/core/Numbers.h"
#include "framework/gui/Controls.h"
#include "framework/gui/DialogTemplates.h"
#include "framework/gui/OwnerDraw.h"
#include "kernel/base/PhMessages.h"
#include "kernel/model/PhScale.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

const fw::StringResource kScaleStrings[] = {
    {IDS_PH_SCL_WRONGRANGE, "Scale properties|Wrong scale range entered"},
};

constexpr int kEditCount = 6;
// The most characters of an edit that are read.
constexpr int kEditTextMax = 32;

// One "Min:"/"Max:" group of two edits.
QGroupBox* PairGroup(fw::DialogBuilder& b, const char* title, int firstId) {
    auto* grid = new QGridLayout;
    grid->addWidget(b.Label("Min:"), 0, 0);
    grid->addWidget(b.Edit(firstId), 0, 1);
    grid->addWidget(b.Label("Max:"), 0, 2);
    grid->addWidget(b.Edit(firstId + 1), 0, 3);
    return b.Group(title, grid);
}

void BuildSclprops(fw::DialogBuilder& b) {
    auto* column = new QVBoxLayout;
    auto* classRow = new QHBoxLayout;
    classRow->addWidget(b.Label("Class:"));
    classRow->addWidget(b.Static(IDC_PH_SCL_CLASS, ""), 1);
    column->addLayout(classRow);
    column->addWidget(PairGroup(b, "Range", IDC_PH_SCL_RANGEMIN));
    column->addWidget(PairGroup(b, "Range of display", IDC_PH_SCL_RANGEMIN + 2));
    column->addWidget(PairGroup(b, "Zone range", IDC_PH_SCL_RANGEMIN + 4));
    auto* colourRow = new QHBoxLayout;
    colourRow->addWidget(b.Label("Colour:"));
    QWidget* colour = b.Button(IDC_PH_SCL_COLOUR, "", BS_OWNERDRAW);
    colour->setMinimumSize(48, 24);
    colourRow->addWidget(colour);
    colourRow->addStretch(1);
    column->addLayout(colourRow);
    column->addLayout(b.OkCancel("Set", "Cancel"));
    b.SetLayout(column, /*okCancel=*/false);
}

} // namespace

std::span<const fw::StringResource> PhScaleStrings() {
    return kScaleStrings;
}

void AddPhSclpropsTemplate(fw::ResourceModule& module) {
    fw::AddDialogTemplate(module, IDD_PH_SCLPROPS, "Scale properties", BuildSclprops);
}

namespace ph {

// Tests against the working values, not the text of the other edit, so the order of entry matters:
// to move a pair from 0..10 to 20..30 the maximum must go first, as a minimum of 20 is refused
// while the maximum is still 10.
std::optional<float> CheckSclEntry(const SclWorkValues& work, int index, const char* text) {
    if (index < 0 || index >= kEditCount || !text) return std::nullopt;
    const std::string_view typed(text, strnlen(text, kEditTextMax));
    size_t rest = 0;
    const std::optional<double> number = fw::ParseDoubleC(typed, &rest);
    if (!number) return std::nullopt;
    // Narrowed before the finite test, because a number such as 1e39 fits a double but not a
    // float.
    const float v = static_cast<float>(*number);
    // an infinite or undefined end would leave nothing to paint
    if (!std::isfinite(v)) return std::nullopt;
    const bool isMin = index % 2 == 0;
    // Flipping the lowest bit gives the other end of the pair: 0 and 1, 2 and 3, 4 and 5.
    const float other = work[static_cast<size_t>(index ^ 1)];
    // Written as a negated comparison so that an undefined working value refuses the entry too;
    // equal ends are refused as well.
    if (isMin ? !(v < other) : !(v > other)) return std::nullopt;
    return v;
}

CString SclValueText(float v) {
    CString text;
    text.Format("%.2f", static_cast<double>(v));
    return text;
}

} // namespace ph

BEGIN_MESSAGE_MAP(CPhSclpropsDlg, CDialog)
ON_CONTROL_RANGE(EN_KILLFOCUS, IDC_PH_SCL_RANGEMIN, IDC_PH_SCL_ZONEMAX, OnEditKillFocus)
ON_BN_CLICKED(IDC_PH_SCL_COLOUR, OnColour)
END_MESSAGE_MAP()

CPhSclpropsDlg::CPhSclpropsDlg(CPhScale* pScale, CWnd* pParentWnd)
    : CDialog(IDD_PH_SCLPROPS, pParentWnd), m_pScale(pScale) {
    m_work = {pScale->m_fRangeMin, pScale->m_fRangeMax, pScale->m_fDispMin,
              pScale->m_fDispMax,  pScale->m_fZoneMin,  pScale->m_fZoneMax};
    // The order has no control in this dialog; it is carried through and written back by OnOK.
    m_nOrder = pScale->m_nOrder;
    m_crColor = pScale->m_crColor;
}

BOOL CPhSclpropsDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    SetDlgItemText(IDC_PH_SCL_CLASS, m_pScale->m_szClass);
    for (int i = 0; i < kEditCount; ++i)
        SetDlgItemText(IDC_PH_SCL_RANGEMIN + i, ph::SclValueText(m_work[static_cast<size_t>(i)]));
    return TRUE;
}

bool CPhSclpropsDlg::CheckEdit(int index) {
    const int id = IDC_PH_SCL_RANGEMIN + index;
    CString text;
    GetDlgItemText(id, text);
    const std::optional<float> v = ph::CheckSclEntry(m_work, index, text);
    const size_t i = static_cast<size_t>(index);
    if (v) {
        m_work[i] = *v;
        // Shows the number in the standard form, so "5" becomes "5.00" and OnOK sees the edit as
        // already checked.
        SetDlgItemText(id, ph::SclValueText(*v));
        return true;
    }
    // The message box takes the focus: its own focus change must not check again.
    m_bChecking = true;
    PropsMsg(IDS_PH_SCL_WRONGRANGE, MB_OKCANCEL);
    SetDlgItemText(id, ph::SclValueText(m_work[i]));
    // Still under m_bChecking: if the user had moved on to another of the edits, taking the focus
    // back makes that one lose it and would check it in turn.
    if (CWnd* edit = GetDlgItem(id)) GotoDlgCtrl(edit);
    m_bChecking = false;
    return false;
}

void CPhSclpropsDlg::OnEditKillFocus(UINT nID) {
    // The message map limits nID to the six edits, so the index below is 0 to 5.
    if (m_bChecking || m_bClosing || !GetSafeHwnd()) return;
    CheckEdit(static_cast<int>(nID) - IDC_PH_SCL_RANGEMIN);
}

void CPhSclpropsDlg::OnOK() {
    // An edit whose text is not its working number was typed into and not yet checked.
    for (int i = 0; i < kEditCount; ++i) {
        CString text;
        GetDlgItemText(IDC_PH_SCL_RANGEMIN + i, text);
        // Skipping matters for numbers finer than two decimals: 0.001 and 0.002 both show as
        // "0.00", and reading those texts back would refuse the maximum as not above the minimum.
        if (text == ph::SclValueText(m_work[static_cast<size_t>(i)])) continue;
        if (!CheckEdit(i)) return;
    }
    // Reached only when no edit was refused, so the scale gets all values or none.
    m_pScale->m_fRangeMin = m_work[0];
    m_pScale->m_fRangeMax = m_work[1];
    m_pScale->m_fDispMin = m_work[2];
    m_pScale->m_fDispMax = m_work[3];
    m_pScale->m_fZoneMin = m_work[4];
    m_pScale->m_fZoneMax = m_work[5];
    m_pScale->m_nOrder = m_nOrder;
    m_pScale->m_crColor = m_crColor;
    // Set before EndDialog, and only once the checks have passed; a refused "Set" must leave focus
    // checks working.
    m_bClosing = true;
    EndDialog(IDOK);
}

void CPhSclpropsDlg::OnCancel() {
    // Without this a half-typed number could raise the range message while the user is cancelling.
    m_bClosing = true;
    CDialog::OnCancel();
}

void CPhSclpropsDlg::OnColour() {
    // Only a result of 1 repaints the button, whose face is drawn from m_crColor.
    if (SetColorValue(&m_crColor) != 1) return;
    if (CWnd* button = GetDlgItem(IDC_PH_SCL_COLOUR)) button->Invalidate();
}

void CPhSclpropsDlg::OnDrawItem(int nIDCtl, DRAWITEMSTRUCT* lpDrawItemStruct) {
    if (nIDCtl != IDC_PH_SCL_COLOUR || !lpDrawItemStruct || !lpDrawItemStruct->hDC) {
        CDialog::OnDrawItem(nIDCtl, lpDrawItemStruct);
        return;
    }
    PaintColourButton(*lpDrawItemStruct->hDC, lpDrawItemStruct->rcItem, m_crColor,
                      (lpDrawItemStruct->itemState & ODS_SELECTED) != 0);
}

// The dialog has already written the scale when it returns IDOK; 1 tells the caller so, 0 that
// nothing was written.
int CPhScale::SetProperties() {
    CPhSclpropsDlg dlg(this);
    return dlg.DoModal() == IDOK ? 1 : 0;
}

void PaintColourButton(CDC& dc, const RECT& rect, COLORREF colour, bool pressed) {
    constexpr COLORREF kLight = 0xFFFFFF;
    constexpr COLORREF kShadow = 0x808080;
    dc.Draw3dRect(&rect, pressed ? kShadow : kLight, pressed ? kLight : kShadow);
    // the largest circle that leaves two pixels inside the frame, centred
    const int w = rect.right - rect.left;
    const int h = rect.bottom - rect.top;
    // Frame pixel plus two free pixels on both sides make 6. A 48 by 24 face gives a diameter of
    // 18, placed 15 from the left and 3 from the top.
    const int d = std::min(w, h) - 6;
    if (d <= 0) return;
    const int x = rect.left + (w - d) / 2;
    const int y = rect.top + (h - d) / 2;
    CBrush brush(colour);
    CPen pen(PS_SOLID, 1, colour);
    // Brush and pen are locals, so the DC must let go of them before they are destroyed; where no
    // previous object was returned, a stock one takes their place.
    CBrush* oldBrush = dc.SelectObject(&brush);
    CPen* oldPen = dc.SelectObject(&pen);
    dc.Ellipse(x, y, x + d, y + d);
    if (oldPen)
        dc.SelectObject(oldPen);
    else
        dc.SelectStockObject(BLACK_PEN);
    if (oldBrush)
        dc.SelectObject(oldBrush);
    else
        dc.SelectStockObject(WHITE_BRUSH);
}
