/*
 * Shows events in an owner-drawn list whose items carry just an index into the event array.
 * OnCreate obtains the array through OnSetEventsPtr and builds the list, and OnInitialUpdate fills
 * it with indices. Measuring, painting and selecting all turn an index back into an event through
 * EventOfItem, which answers null when there is none. The array is shared with its owner, so the
 * indices must be refilled when its order or length changes.
 */
#include "kernel/view/PhEventView.h"

#include "framework/core/ObArray.h"
#include "framework/gui/Dialog.h"
#include "framework/gui/PainterDC.h"
#include "kernel/model/PhEvent.h"

IMPLEMENT_DYNAMIC(CPhEventView, CView)

BEGIN_MESSAGE_MAP(CPhEventView, CView)
ON_CONTROL(LBN_SELCHANGE, IDC_PH_EVENTLIST, OnListSelChange)
END_MESSAGE_MAP()

namespace {

// OnSize of a window hidden behind another that was maximised.
constexpr UINT kSizeMaxHide = 4;

// The list's colours: a chosen item in the highlight colours, the others in the window colours.
// These are the platform's standard system colours.
constexpr COLORREF kHighlight = RGB(0, 120, 215);
constexpr COLORREF kHighlightText = RGB(255, 255, 255);
constexpr COLORREF kWindow = RGB(255, 255, 255);
constexpr COLORREF kWindowText = RGB(0, 0, 0);

} // namespace

void CPhEventView::OnSetEventsPtr() {}

int CPhEventView::OnGetAdditionalTitle(CString&) {
    return 0;
}

void CPhEventView::OnSelectEvent(int) {}

CPhEvent* CPhEventView::EventOfItem(DWORD_PTR itemData) const {
    // The index is unsigned, so a -1 from a failed lookup becomes a huge number and fails this
    // test, as does an index left over from a longer array.
    if (!m_pEvents || itemData >= static_cast<DWORD_PTR>(m_pEvents->GetSize())) return nullptr;
    CObject* object = (*m_pEvents)[static_cast<int>(itemData)];
    return object && object->IsKindOf(RUNTIME_CLASS(CPhEvent)) ? static_cast<CPhEvent*>(object)
                                                               : nullptr;
}

void CPhEventView::UpdateSelection() {
    if (!m_wndList.IsWindow()) return;
    for (int i = 0; i < m_wndList.GetCount(); ++i) {
        const CPhEvent* event = EventOfItem(m_wndList.GetItemData(i));
        if (event && (event->m_dwFlags & PH_EVENT_SELECTED)) {
            m_wndList.SetCurSel(i);
            return;
        }
    }
}

void CPhEventView::OnInitialUpdate() {
    if (m_wndList.IsWindow()) {
        // Emptying the list first keeps a repeated initial update from adding the items twice.
        m_wndList.ResetContent();
        const int count = m_pEvents ? m_pEvents->GetSize() : 0;
        // Without strings, an owner-drawn list keeps the argument as the item data.
        for (int i = 0; i < count; ++i)
            m_wndList.AddString(reinterpret_cast<const char*>(static_cast<DWORD_PTR>(i)));
    }
    // The base runs last: in MFC its OnInitialUpdate calls OnUpdate, which here selects among the
    // items and needs them in place.
    CView::OnInitialUpdate();
}

void CPhEventView::OnUpdate(CView*, LPARAM, CObject*) {
    UpdateSelection();
}

void CPhEventView::OnDraw(CDC*) {}

int CPhEventView::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    if (CView::OnCreate(lpCreateStruct) == -1) return -1;
    OnSetEventsPtr();
    // Cleared before the list is created, which is why OnSize tests the list's window as well.
    m_bNotCreated = FALSE;
    const CRect area(0, 0, lpCreateStruct ? lpCreateStruct->cx : 0,
                     lpCreateStruct ? lpCreateStruct->cy : 0);
    if (!m_wndList.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_OWNERDRAWVARIABLE | LBS_NOTIFY,
                          area, this, IDC_PH_EVENTLIST))
        return -1;
    return 0;
}

void CPhEventView::OnSize(UINT nType, int cx, int cy) {
    CView::OnSize(nType, cx, cy);
    if (m_bNotCreated || !m_wndList.IsWindow()) return;
    // When minimised or hidden the list keeps its old place instead of shrinking to the size
    // reported then.
    if (nType != SIZE_MINIMIZED && nType != kSizeMaxHide) m_wndList.MoveWindow(0, 0, cx, cy);
}

void CPhEventView::OnDestroy() {
    m_wndList.DestroyWindow();
    CView::OnDestroy();
}

// An owner-drawn control sends these two messages to its parent, so they are caught here and not
// in the list.
LRESULT CPhEventView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_MEASUREITEM) return OnMeasureItem(wParam, lParam);
    if (message == WM_DRAWITEM) return OnDrawItem(wParam, lParam);
    return CView::WindowProc(message, wParam, lParam);
}

LRESULT CPhEventView::OnMeasureItem(WPARAM, LPARAM lParam) {
    auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
    if (!mis || mis->CtlID != IDC_PH_EVENTLIST) return 0;
    const CPhEvent* event = EventOfItem(mis->itemData);
    if (!event) return 0;
    CRect client;
    GetClientRect(&client);
    CClientDC dc(this);
    const int height = event->GetSize(dc, client.Width());
    // At least one pixel is reported. A negative height such as -1 would otherwise turn into
    // 4294967295 in the unsigned field.
    mis->itemHeight = static_cast<UINT>(height > 0 ? height : 1);
    return 1;
}

LRESULT CPhEventView::OnDrawItem(WPARAM, LPARAM lParam) {
    auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
    if (!dis || dis->CtlID != IDC_PH_EVENTLIST || !dis->hDC) return 0;
    const bool chosen = (dis->itemState & ODS_SELECTED) != 0;
    const COLORREF bk = chosen ? kHighlight : kWindow;
    const COLORREF text = chosen ? kHighlightText : kWindowText;
    if (const CPhEvent* event = EventOfItem(dis->itemData))
        event->Paint(*dis->hDC, CRect(dis->rcItem), text, bk);
    else
        dis->hDC->FillSolidRect(&dis->rcItem, bk);
    return 1;
}

void CPhEventView::OnListSelChange() {
    OnSelectEvent(m_wndList.GetCurSel());
}
