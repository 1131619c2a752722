/*
 * Ties the window of one presentation to its layout. A derived class supplies the presentation
 * through OnSetPrstPtr during OnCreate; until then m_pPres is null and the methods that need it
 * return at once. Sizing runs from OnSize through LayOut, which measures text on a device context,
 * fills m_lay and marks the cached graph stale, after which the child windows are moved. The zoom
 * bar and text window are owned and deleted here, while the phasor window deletes itself and
 * reports back so that its pointer is cleared.
 */
#include "kernel/view/PhPresView.h"

#include "framework/core/GdiObjects.h"
#include "framework/gui/PainterDC.h"
#include "kernel/look/PhColors.h"
#include "kernel/look/PhFonts.h"
#include "kernel/model/PhPresentation.h"
#include "kernel/view/FazorWnd.h"
#include "kernel/view/WZoom.h"

#include <algorithm>

#include <QImage>
#include <QWidget>

IMPLEMENT_DYNCREATE(CPhPresView, CView)

CPhPresView::CPhPresView()
    : m_pLightPen(new CPen(PS_SOLID, 1, GetPhColor(PH_COLOR_PANEL_HILI))),
      m_pDarkPen(new CPen(PS_SOLID, 1, GetPhColor(PH_COLOR_PANEL_LOLI))) {}

CPhPresView::~CPhPresView() {
    for (CWnd** w : {&m_pTextWnd, &m_pZoomBar}) {
        if (!*w) continue;
        (*w)->DestroyWindow();
        delete *w;
        *w = nullptr;
    }
    // The phasor window deletes itself when its window goes (and tells OnFazorDestroyed).
    if (m_pFazorWnd) m_pFazorWnd->DestroyWindow();
    delete m_pLightPen;
    delete m_pDarkPen;
}

void CPhPresView::OnModifyPrintTitle(CPhPrintHeader* header, int page) {
    if (m_pPres) m_pPres->OnAssignHeader(header, page);
}

void CPhPresView::OnSetPrstPtr() {}

int CPhPresView::OnGetAdditionalTitle(CString&) {
    return 0;
}

void CPhPresView::OnSetActive() {}

// The cast gives null for a missing window too, so no separate check is needed.
void CPhPresView::OnCursorChange(const PHCURPOS& position) {
    if (auto* fazor = dynamic_cast<CFazorWnd*>(m_pFazorWnd)) fazor->OnCursorChanged(position);
}

void CPhPresView::GetFileName(CString& path) {
    path.Empty();
}

int CPhPresView::GetGraphSubMenuNo() {
    return 2;
}

void CPhPresView::OnInitialUpdate() {
    CView::OnInitialUpdate();
}

// Returning -1 makes the creation of the window fail. With no presentation set by OnSetPrstPtr the
// view still opens, without cursors or zoom bar.
int CPhPresView::OnCreate(LPCREATESTRUCT cs) {
    if (CView::OnCreate(cs) == -1) return -1;
    // The view paints every pixel of itself: nothing is erased beneath it.
    if (QWidget* w = GetClientWidget()) w->setAttribute(Qt::WA_OpaquePaintEvent, true);
    if (cs) {
        m_nClientWidth = cs->cx;
        m_nClientHeight = cs->cy;
    }
    OnSetPrstPtr();
    if (m_pPres) {
        // A span or zoom state read from a file may not hold; every step below relies on it.
        m_pPres->NormaliseSpan();
        m_cursor = PHCURPOS{m_pPres->m_dwFirst, 0.0f};
        m_memCursor = m_cursor;
        OnCursorChange(m_cursor);
        if (m_pPres->m_dwZoomMode != PH_ZOOM_NONE) {
            auto* bar = new CWZoom(this);
            m_pZoomBar = bar;
            // The bar is made with the rectangle m_lay holds at this moment; OnSize moves it after
            // each layout.
            bar->CreateZoom(this, m_lay.zoomBar);
            SetZoomBarState(FALSE);
        }
    }
    return 0;
}

bool CPhPresView::GetCursor(PHCURPOS* pos) const {
    if (!m_pPres || !pos) return false;
    *pos = m_cursor;
    return true;
}

void CPhPresView::OnFazorDestroyed(CFazorWnd*) {
    m_pFazorWnd = nullptr;
}

// The page is the span's width, so the thumb stops where the span meets the axis's end. With 100
// positions and the span 10 .. 29, nMax is 98 and nPage 19, the furthest thumb position is 98 - 19
// + 1 = 80, and 80 + 19 = 99 is the last position.
void CPhPresView::SetZoomBarState(BOOL redraw) {
    auto* bar = dynamic_cast<CScrollBar*>(m_pZoomBar);
    if (!bar || !m_pPres) return;
    SCROLLINFO info;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    info.nMin = 0;
    info.nMax =
        static_cast<int>(std::clamp<int64_t>(int64_t{m_pPres->m_dwCount} - 2, 0, INT32_MAX));
    info.nPage =
        m_pPres->m_dwLast > m_pPres->m_dwFirst ? m_pPres->m_dwLast - m_pPres->m_dwFirst : 0;
    info.nPos = static_cast<int>(std::min<DWORD>(m_pPres->m_dwFirst, INT32_MAX));
    bar->SetScrollInfo(&info, redraw);
}

// The size is stored even when the window is too small to lay out. The inner block releases the
// device context before the children move.
void CPhPresView::OnSize(UINT nType, int cx, int cy) {
    CView::OnSize(nType, cx, cy);
    m_nClientWidth = cx;
    m_nClientHeight = cy;
    if (cx < 2 || cy < 2) return;
    {
        CClientDC dc(this);
        LayOut(&dc, true);
    }
    if (m_pZoomBar) m_pZoomBar->MoveWindow(&m_lay.zoomBar);
    if (m_pTextWnd) m_pTextWnd->MoveWindow(0, 0, cx, cy);
}

// The phasor window goes while this window still exists; its callback clears m_pFazorWnd, so the
// destructor does not destroy it a second time.
void CPhPresView::OnDestroy() {
    if (m_pFazorWnd) m_pFazorWnd->DestroyWindow();
    CView::OnDestroy();
}

BOOL CPhPresView::OnEraseBkgnd(CDC*) {
    return TRUE;
}

// The space must be divided first, since the graph is fitted into the resulting graphArea. Pass
// withSpace as false only when the areas themselves keep their places.
void CPhPresView::LayOut(CDC* pDC, bool withSpace) {
    if (!m_pPres || !pDC) return;
    CPhFontsScope fonts(*pDC);
    if (withSpace) ResizeSpace(pDC);
    if (m_pPres->m_dwDispFlags & PH_DISPLAY_SIGNAL)
        ResizePrestAsSignal(pDC, &m_lay.graphArea);
    else
        ResizePrestAsGraph(pDC, &m_lay.graphArea);
    InvalidateGraph();
}

void CPhPresView::ResizeSpace(CDC* pDC) {
    if (!m_pPres) return;
    ph::DCTextMetrics tm(*pDC);
    ph::ResizeSpace(*m_pPres, m_nClientWidth, m_nClientHeight, tm, m_lay);
}

void CPhPresView::ResizePrestAsGraph(CDC* pDC, const RECT* area) {
    if (!m_pPres || !area) return;
    ph::DCTextMetrics tm(*pDC);
    ph::ResizePrestAsGraph(*m_pPres, *area, tm, m_lay);
}

void CPhPresView::ResizePrestAsSignal(CDC* pDC, const RECT* area) {
    if (!m_pPres || !area) return;
    ph::DCTextMetrics tm(*pDC);
    ph::ResizePrestAsSignal(*m_pPres, *area, tm, m_lay);
}

void CPhPresView::ResizePrestForColumns() {
    if (m_pPres) ph::ResizePrestForColumns(*m_pPres, m_lay);
}

void CPhPresView::CalcDigDists(int textHeight) {
    ph::CalcDigDists(textHeight, m_lay);
}

// Lays out but does not repaint; the caller has to invalidate the window.
void CPhPresView::ResizeAllGraphs() {
    if (!GetSafeHwnd()) return;
    CClientDC dc(this);
    LayOut(&dc, false);
}

void CPhPresView::InvalidateGraph() {
    m_bGraphDirty = true;
}
