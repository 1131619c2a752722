// The cursor and the memory cursor of the presentation view: their place in the plot, their
// drawing by inversion, and moving them with a repaint of only what the move changes.

#include "kernel/view/PhPresView.h"

#include "framework/core/GdiObjects.h"
#include "framework/gui/PainterDC.h"
#include "kernel/look/PhColors.h"
#include "kernel/look/PhFonts.h"
#include "kernel/model/PhPresentation.h"
#include "kernel/view/WText.h"

#include <QImage>
#include <QPainter>
#include <QRegion>
#include <QWidget>

// Display flag: the presentation draws no cursor lines.
static constexpr DWORD kDispNoCursorLine = 0x8;

int CPhPresView::CursorToScreen(const PHCURPOS& p) const {
    if (!m_pPres) return m_lay.plot.left;
    return ph::CursorToScreen(m_pPres->m_dwFirst, m_pPres->m_dwLast, m_lay.plot, p.dwPos, p.fPart);
}

void CPhPresView::PaintCursor(CDC* pDC, int which) {
    if (!m_pPres || !pDC) return;
    const PHCURPOS& c = which ? m_memCursor : m_cursor;
    const DWORD first = m_pPres->m_dwFirst;
    const DWORD last = m_pPres->m_dwLast;
    if (c.dwPos < first || c.dwPos > last || (c.dwPos == last && c.fPart > 0.0f)) return;
    if (m_pPres->m_dwDispFlags & kDispNoCursorLine) return;
    // Inverting shows only on the screen's pixels: on paper (and any device that is no raster
    // display) it would draw white on white, so the line is drawn in the cursor colour there.
    const bool invert = !pDC->IsPrinting() && pDC->GetDeviceCaps(TECHNOLOGY) == DT_RASDISPLAY;
    const int oldRop = pDC->SetROP2(invert ? R2_XORPEN : R2_COPYPEN);
    const int oldMode = pDC->SetBkMode(TRANSPARENT);
    const COLORREF colour = invert ? GetPhColor(PH_COLOR_CURSOR) ^ GetPhColor(PH_COLOR_BACKGND)
                                   : GetPhColor(PH_COLOR_CURSOR);
    CPen pen(which ? PS_DOT : PS_DASH, 1, colour);
    CPen* old = pDC->SelectObject(&pen);
    const int x = CursorToScreen(c);
    pDC->MoveTo(x, m_lay.plot.top);
    pDC->LineTo(x, m_lay.plot.bottom);
    if (old)
        pDC->SelectObject(old);
    else
        pDC->SelectStockObject(BLACK_PEN);
    pDC->SetBkMode(oldMode);
    pDC->SetROP2(oldRop);
}

void CPhPresView::PaintCursorsOverCache(CDC* pDC) {
    auto* painter = dynamic_cast<fw::PainterDC*>(pDC);
    if (!painter || !painter->Painter() || !m_graphCache) return;
    if (painter->HasExactPixels()) {
        // The columns under the lines were just copied from the cache (a column outside the
        // paint's region is clipped away): inverting them in place inverts the cached pixels,
        // the memory cursor first, then the cursor, as on any other device.
        for (int which : {1, 0}) {
            if (!IsCursorShown(which)) continue;
            // Clipped to its column: one rectangle of clip, where the engine fills runs at once.
            const int x = CursorToScreen(GetCursor(which));
            fw::SavedDC saved(*pDC);
            pDC->IntersectClipRect(x, m_lay.plot.top, x + 1, m_lay.plot.bottom);
            PaintCursor(pDC, which);
        }
        return;
    }
    // Memory cursor first, then the cursor, as on any other device; a shared column is
    // inverted by both.
    int xs[2] = {-1, -1};
    int n = 0;
    for (int which : {1, 0}) {
        if (!IsCursorShown(which)) continue;
        const int x = CursorToScreen(GetCursor(which));
        if (x < 0 || x >= m_graphCache->width()) continue;
        if (n == 1 && xs[0] == x) continue;
        xs[n++] = x;
    }
    for (int k = 0; k < n; ++k) {
        const int x = xs[k];
        QImage column = m_graphCache->copy(x, 0, 1, m_graphCache->height());
        {
            fw::ImageDC dc(column);
            dc.SetWindowOrg(x, 0);
            for (int which : {1, 0})
                if (IsCursorShown(which) && CursorToScreen(GetCursor(which)) == x)
                    PaintCursor(&dc, which);
        }
        Blit(*painter->Painter(), QPoint(x, 0), column, column.rect());
    }
}

namespace {

// Repaints a region of the widget at once (UpdateWindow repaints it whole).
void RepaintNow(CWnd& wnd, const QRegion& region) {
    QWidget* w = wnd.GetClientWidget();
    if (w && w->isVisible()) w->repaint(region);
}

} // namespace

QRegion CPhPresView::ColumnRegion(int x) const {
    return QRegion(x, m_lay.plot.top, 1, m_lay.plot.bottom - m_lay.plot.top);
}

QRegion CPhPresView::CursorColumns() const {
    QRegion region;
    for (int which : {0, 1})
        if (IsCursorShown(which)) region += ColumnRegion(CursorToScreen(GetCursor(which)));
    return region;
}

QRegion CPhPresView::TextRegion() const {
    const ph::PresViewLayout& L = m_lay;
    QRegion region;
    auto add = [&](const RECT& r) {
        if (r.right > r.left && r.bottom > r.top)
            region += QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
    };
    for (int j = 0; j < L.shownPanels; ++j)
        for (int i = 0; i < ph::kPresMaxRows; ++i) {
            add(L.valueFields[j][i]);
            add(L.addFields[j][i]);
        }
    add(L.leftText);
    add(L.rightText);
    return region;
}

void CPhPresView::ShowCursor(int which) {
    if (!m_pPres) return;
    BOOL& shown = which ? m_bMemCursorShown : m_bCursorShown;
    PHCURPOS& c = which ? m_memCursor : m_cursor;
    const int oldX = CursorToScreen(c);
    const bool hiding = shown;
    if (hiding) {
        shown = FALSE;
        if (!which) OnCursorChange(m_cursor);
    } else {
        if (!which) OnCursorChange(m_cursor);
        shown = TRUE;
        if (which) m_memCursor = m_cursor;
    }
    // A hidden cursor waits at the first visible position.
    if (hiding) c = PHCURPOS{m_pPres->m_dwFirst, 0.0f};
    if (auto* text = dynamic_cast<CWText*>(m_pTextWnd); text && !which) {
        text->SetCursorVisible();
        return;
    }
    if (!GetSafeHwnd()) return;
    RepaintNow(*this, ColumnRegion(oldX) + ColumnRegion(CursorToScreen(c)) + TextRegion());
}

void CPhPresView::MoveCursor(int which, const PHCURPOS& position) {
    if (!m_pPres || !IsCursorShown(which)) return;
    PHCURPOS& c = which ? m_memCursor : m_cursor;
    const int oldX = CursorToScreen(c);
    c = position;
    if (!which) OnCursorChange(m_cursor);
    if (!GetSafeHwnd()) return;
    const QRegion region = ColumnRegion(oldX) + ColumnRegion(CursorToScreen(c)) + TextRegion();
    RepaintNow(*this, region);
}
