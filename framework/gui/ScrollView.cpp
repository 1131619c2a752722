/*
 * Shows a window onto a logical area that may be larger than it. The scroll bars themselves hold
 * the position and no copy is kept here. Scroll messages and the mouse wheel all end in ScrollBy,
 * which moves a bar and invalidates; OnPrepareDC then reads the bars to shift the drawing origin.
 * UpdateBars derives the ranges from the stored sizes and the client size, so it runs again
 * whenever either changes.
 */
#include "framework/gui/ScrollView.h"

#include "framework/core/DC.h"
#include "framework/gui/WndHook.h"

#include <QScrollBar>

#include <algorithm>

IMPLEMENT_DYNAMIC(CScrollView, CView)

CScrollView::CScrollView() = default;

QWidget* CScrollView::CreateWidget(QWidget* parent, DWORD dwStyle) {
    // Both bar styles are forced on whatever the caller passes, because UpdateBars works on
    // existing bars and merely hides those not needed.
    return CView::CreateWidget(parent, dwStyle | WS_HSCROLL | WS_VSCROLL);
}

void CScrollView::SetScrollSizes(int nMapMode, SIZE sizeTotal, const SIZE& sizePage,
                                 const SIZE& sizeLine) {
    m_nMapMode = nMapMode;
    m_totalLog = CSize(std::max<int>(0, sizeTotal.cx), std::max<int>(0, sizeTotal.cy));
    // Zero steps: a tenth of the area per page and a tenth of that per line.
    m_pageDev = CSize(sizePage.cx > 0 ? sizePage.cx : m_totalLog.cx / 10,
                      sizePage.cy > 0 ? sizePage.cy : m_totalLog.cy / 10);
    m_lineDev = CSize(sizeLine.cx > 0 ? sizeLine.cx : std::max<int>(1, m_pageDev.cx / 10),
                      sizeLine.cy > 0 ? sizeLine.cy : std::max<int>(1, m_pageDev.cy / 10));
    UpdateBars();
    Invalidate(TRUE);
}

void CScrollView::GetDeviceScrollSizes(int& nMapMode, SIZE& sizeTotal, SIZE& sizePage,
                                       SIZE& sizeLine) const {
    nMapMode = m_nMapMode;
    sizeTotal = m_totalLog;
    sizePage = m_pageDev;
    sizeLine = m_lineDev;
}

CPoint CScrollView::GetScrollPosition() const {
    return CPoint(GetScrollPos(SB_HORZ), GetScrollPos(SB_VERT));
}

void CScrollView::ScrollToPosition(POINT pt) {
    SetScrollPos(SB_HORZ, pt.x);
    SetScrollPos(SB_VERT, pt.y);
    Invalidate(TRUE);
}

void CScrollView::UpdateBars() {
    CRect client;
    GetClientRect(&client);
    // The range is what does not fit; the bar hides when everything fits.
    const int maxX = std::max(0, static_cast<int>(m_totalLog.cx) - client.Width());
    // An area 1000 high in a client 300 high gives the range 0 to 700; at 700 the last row sits on
    // the bottom edge.
    const int maxY = std::max(0, static_cast<int>(m_totalLog.cy) - client.Height());
    SetScrollRange(SB_HORZ, 0, maxX, FALSE);
    SetScrollRange(SB_VERT, 0, maxY, FALSE);
    for (int bar : {SB_HORZ, SB_VERT}) {
        if (QScrollBar* sb = m_hWnd ? fw::ScrollBarOf(this, bar) : nullptr) {
            // A page is the visible extent, the same amount ScrollBy moves for SB_PAGEUP and
            // SB_PAGEDOWN.
            sb->setPageStep(std::max(1, bar == SB_HORZ ? client.Width() : client.Height()));
            sb->setSingleStep(std::max<int>(1, bar == SB_HORZ ? m_lineDev.cx : m_lineDev.cy));
            sb->setVisible(sb->maximum() > 0);
        }
    }
}

void CScrollView::OnPrepareDC(CDC* pDC, CPrintInfo* pInfo) {
    if (pDC && !pDC->IsPrinting()) {
        const CPoint pos = GetScrollPosition();
        // The negative origin puts the scrolled-to point at the client's corner: at position 200,
        // area row 200 is drawn at client row 0. Printing skips this, so the screen position does
        // not shift the printout.
        pDC->SetViewportOrg(-pos.x, -pos.y);
    }
    CView::OnPrepareDC(pDC, pInfo);
}

void CScrollView::OnSize(UINT nType, int cx, int cy) {
    CView::OnSize(nType, cx, cy);
    UpdateBars();
}

void CScrollView::ScrollBy(int bar, UINT nSBCode, UINT nPos) {
    const int line = bar == SB_HORZ ? m_lineDev.cx : m_lineDev.cy;
    CRect client;
    GetClientRect(&client);
    const int page = bar == SB_HORZ ? client.Width() : client.Height();
    int pos = GetScrollPos(bar);
    int lo = 0;
    int hi = 0;
    GetScrollRange(bar, &lo, &hi);
    switch (nSBCode) {
    case SB_LINEUP:
        pos -= line;
        break;
    case SB_LINEDOWN:
        pos += line;
        break;
    case SB_PAGEUP:
        pos -= page;
        break;
    case SB_PAGEDOWN:
        pos += page;
        break;
    case SB_TOP:
        pos = lo;
        break;
    case SB_BOTTOM:
        pos = hi;
        break;
    // Thumb codes carry an absolute position, unlike the relative line and page steps above.
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
        pos = static_cast<int>(nPos);
        break;
    default:
        return;
    }
    // Steps may overshoot: from 600 in a range of 0 to 700, a page of 300 gives 900 and ends at
    // 700. If the position then equals the old one, the repaint is skipped.
    pos = std::clamp(pos, lo, hi);
    if (pos == GetScrollPos(bar)) return;
    SetScrollPos(bar, pos);
    Invalidate(TRUE);
}

void CScrollView::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar*) {
    ScrollBy(SB_HORZ, nSBCode, nPos);
}
void CScrollView::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar*) {
    ScrollBy(SB_VERT, nSBCode, nPos);
}

BOOL CScrollView::OnMouseWheel(UINT, short zDelta, CPoint) {
    // The sign flips because a positive delta scrolls up: +120 gives -3, three SB_LINEUP steps,
    // and -120 gives three SB_LINEDOWN steps.
    const int lines = -zDelta / 40; // three lines per notch of 120
    ScrollBy(SB_VERT, lines < 0 ? SB_LINEUP : SB_LINEDOWN, 0);
    for (int i = 1; i < std::abs(lines); ++i)
        ScrollBy(SB_VERT, lines < 0 ? SB_LINEUP : SB_LINEDOWN, 0);
    return TRUE;
}
