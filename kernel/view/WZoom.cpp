/*
 * Creates a horizontal scroll bar inside the view's window and keeps pointers to the view and its
 * presentation.
 */
#include "kernel/view/WZoom.h"

#include "kernel/view/PhCursorView.h"

CWZoom::CWZoom(IPhCursorView* pView)
    : m_pPresentation(pView ? pView->GetPresentation() : nullptr), m_pView(pView) {}

BOOL CWZoom::CreateZoom(CWnd* pViewWnd, const RECT& rect) {
    return Create(WS_CHILD | WS_VISIBLE | SBS_HORZ, rect, pViewWnd, IDC_PH_WZOOM);
}
