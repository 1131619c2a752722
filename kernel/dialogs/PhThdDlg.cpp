/*
 * Lists the total harmonic distortion of a spectrum's shown values in an owner-drawn list.
 * OnInitDialog computes m_thd and adds one item per shown value, with the value's index as item
 * data. OnDrawItem uses that index to find both the THD and the graph's value, so the two must
 * stay parallel while the dialog is open. The graph is held by pointer and must outlive the
 * dialog.
 */
#include "kernel/dialogs/PhThdDlg.h"

#include "framework/gui/DialogTemplates.h"
#include "framework/gui/ListBox.h"
#include "framework/gui/OwnerDraw.h"
#include "framework/gui/PainterDC.h"
#include "kernel/analysis/PhFourier.h"
#include "kernel/model/PhValue.h"
#include "kernel/model/PhValueGraph.h"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QWidget>

#include <cstring>

namespace {

constexpr COLORREF kWindow = RGB(255, 255, 255);
constexpr COLORREF kWindowText = RGB(0, 0, 0);

void BuildThd(fw::DialogBuilder& b) {
    auto* column = new QVBoxLayout;
    QWidget* list = b.ListBox(IDC_PH_THD_LIST, LBS_OWNERDRAWFIXED | LBS_NOINTEGRALHEIGHT |
                                                   WS_VSCROLL | WS_BORDER | WS_TABSTOP);
    list->setMinimumSize(360, 160);
    column->addWidget(list);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(b.DefButton(IDOK, "OK"));
    column->addLayout(row);
    b.SetLayout(column, /*okCancel=*/false);
}

int TextWidth(CDC& dc, const char* text) {
    return dc.GetTextExtent(text, static_cast<int>(std::strlen(text))).cx;
}

void Text(CDC& dc, int x, int y, const CString& text) {
    dc.TextOut(x, y, text, text.GetLength());
}

} // namespace

void AddPhThdTemplate(fw::ResourceModule& module) {
    fw::AddDialogTemplate(module, IDD_PH_THD, "THD values", BuildThd);
}

namespace ph {

// The shifts line up the decimal points by standing in for missing digits. With left 0, c 8 and z
// 6, the THD 5.3 starts at 56 + 12 = 68, 45.0 at 62 and 120.0 at 56; the comment starts at 120.
ThdItemLayout LayoutThdItem(int left, int c, int z, float thd) {
    ThdItemLayout out;
    out.nameX = left + c;
    out.thdX = left + 7 * c;
    if (thd < 10)
        out.thdX += 2 * z;
    else if (thd < 100)
        out.thdX += z;
    // An undefined THD fails this comparison as it failed the two above, so it gets "?" without a
    // shift, while a negative one gets "?" shifted by 2z.
    if (thd >= 0)
        out.thdText.Format("%.1f%%", static_cast<double>(thd));
    else
        out.thdText = "?";
    out.commentX = left + 15 * c;
    return out;
}

void ShowFourierThd(CPhValueGraph& graph) {
    CPhThdDlg dlg(&graph);
    dlg.DoModal();
}

} // namespace ph

CPhThdDlg::CPhThdDlg(CPhValueGraph* graph, CWnd* pParentWnd)
    : CDialog(IDD_PH_THD, pParentWnd), m_pGraph(graph) {}

BOOL CPhThdDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    auto* list = dynamic_cast<CListBox*>(GetDlgItem(IDC_PH_THD_LIST));
    if (!m_pGraph || !list) return TRUE;
    // A result of 0 leaves the list empty; the dialog still opens.
    if (ph::GetFourierThd(*m_pGraph, m_thd) == 0) return TRUE;
    for (size_t i = 0; i < m_thd.size(); ++i) {
        const CPhValue* value = m_pGraph->GetValue(static_cast<int>(i));
        if (!value || !(value->m_dwFlags & PH_VAL_SHOWN)) continue;
        // The items carry no text, only an index. With value 1 of 0 to 2 hidden, items 0 and 1
        // hold 0 and 2, so an item number must not be used as a value index.
        const int item = list->AddString(nullptr);
        list->SetItemData(item, static_cast<DWORD_PTR>(i));
    }
    return TRUE;
}

void CPhThdDlg::OnMeasureItem(int nIDCtl, MEASUREITEMSTRUCT* lpMeasureItemStruct) {
    if (nIDCtl != IDC_PH_THD_LIST || !lpMeasureItemStruct) {
        CDialog::OnMeasureItem(nIDCtl, lpMeasureItemStruct);
        return;
    }
    CClientDC dc(GetDlgItem(IDC_PH_THD_LIST));
    TEXTMETRIC tm{};
    dc.GetTextMetrics(&tm);
    // At least one pixel, so that a font without a height cannot give items of height zero.
    lpMeasureItemStruct->itemHeight = static_cast<UINT>(tm.tmHeight > 0 ? tm.tmHeight : 1);
}

void CPhThdDlg::OnDrawItem(int nIDCtl, DRAWITEMSTRUCT* lpDrawItemStruct) {
    if (nIDCtl != IDC_PH_THD_LIST || !lpDrawItemStruct || !lpDrawItemStruct->hDC) {
        CDialog::OnDrawItem(nIDCtl, lpDrawItemStruct);
        return;
    }
    CDC& dc = *lpDrawItemStruct->hDC;
    const RECT& rc = lpDrawItemStruct->rcItem;
    // Filled before the value is looked up, so an item without a valid index still shows a clean
    // background.
    dc.FillSolidRect(&rc, kWindow);
    const size_t index = static_cast<size_t>(lpDrawItemStruct->itemData);
    const CPhValue* value =
        m_pGraph && index < m_thd.size() ? m_pGraph->GetValue(static_cast<int>(index)) : nullptr;
    if (!value) return;
    dc.SetTextColor(kWindowText);
    dc.SetBkMode(TRANSPARENT);
    const ph::ThdItemLayout at =
        ph::LayoutThdItem(rc.left, TextWidth(dc, "C"), TextWidth(dc, "0"), m_thd[index]);
    // The amplitude value is named "H" + the waveform's name.
    const CString name(value->m_szName,
                       static_cast<int>(strnlen(value->m_szName, CPhValue::kNameSize)));
    // Mid(1) drops the leading "H": a value named "HU1" is shown as "THDU1".
    Text(dc, at.nameX, rc.top, "THD" + name.Mid(1));
    Text(dc, at.thdX, rc.top, at.thdText);
    // The length is bounded by the field size, as a full field may have no terminating zero.
    const CString comment(value->m_szComment,
                          static_cast<int>(strnlen(value->m_szComment, CPhValue::kCommentSize)));
    Text(dc, at.commentX, rc.top, comment);
}

void CPhValueGraph::ShowFourierThd() {
    // The qualifier is needed: inside the class the plain name would find this member, which takes
    // no argument.
    ph::ShowFourierThd(*this);
}
