/*
 * Measures and draws a scale with its ticks, labels, grid lines and tolerance zone. SetSize comes
 * first, once the display range is set: it stores the grid step and label width that GetSize,
 * Paint and PaintRaster read. Axis and grid take their ticks from the same ph::ScaleTicks, so they
 * line up as long as strip and plot share top and bottom. Pens and fonts are put back in the
 * context before the local objects go.
 */
#include "kernel/model/PhScalePaint.h"

#include "framework/core/DC.h"
#include "framework/core/GdiObjects.h"
#include "kernel/model/PhScaleTicks.h"

#include <algorithm>

namespace {

// Selects font 0 (when given) for the life of a measuring or painting step.
class FontScope {
public:
    // A null font selects nothing, and selected_ then tells the destructor to leave the context
    // alone. old_ alone cannot tell this, as it is also null when the context had no font before.
    FontScope(CDC& dc, CFont* font)
        : dc_(dc), old_(font ? dc.SelectObject(font) : nullptr), selected_(font != nullptr) {}
    // With no font before, the stock system font: the context keeps no pointer to font 0.
    ~FontScope() {
        if (!selected_) return;
        if (old_)
            dc_.SelectObject(old_);
        else
            dc_.SelectStockObject(SYSTEM_FONT);
    }
    FontScope(const FontScope&) = delete;
    FontScope& operator=(const FontScope&) = delete;

private:
    CDC& dc_;
    CFont* old_;
    bool selected_;
};

// Puts the pen selected before back; with none before, the stock black pen, so that the context
// never keeps a pointer to a pen of ours that is gone.
void RestorePen(CDC& dc, CPen* old) {
    if (old)
        dc.SelectObject(old);
    else
        dc.SelectStockObject(BLACK_PEN);
}

CSize Size3(const CDC& dc) {
    return dc.GetTextExtent("3", 1);
}

// The display range is used, not the expected range, so zooming moves ticks, grid and zone
// together.
ph::AxisFrame FrameOf(const CPhScale& scale, const RECT& rect) {
    return ph::AxisFrame{scale.m_fDispMin, scale.m_fDispMax, rect.top, rect.bottom};
}

} // namespace

void CPhScale::SetSize(CDC* dc, int height, CFont* font0) {
    FontScope font(*dc, font0);
    // The text height limits how many steps fit, so the font must already be selected here.
    const ph::GridStep g =
        ph::ChooseGridStep(m_fDispMax - m_fDispMin, GetOrder(), height, Size3(*dc).cy);
    m_fGridStep = g.step;
    m_bWideLabels = g.wideLabels ? 1 : 0;
}

int CPhScale::GetSize(CDC* dc, CFont* font0) const {
    FontScope font(*dc, font0);
    // A sample label stands in for the real ones, so the strip width does not change with each
    // value. Its digit count comes from m_bWideLabels, hence SetSize before GetSize.
    const CSize sample = dc->GetTextExtent(ph::SampleLabel(m_bWideLabels, m_dwFlags, m_fDispMin));
    const CSize title = dc->GetTextExtent(GetTitle());
    return std::max(sample.cx, title.cx) + 2;
}

int CPhScale::Paint(CDC* dc, const PHPAINTSCL* paint, const PhScaleGdi& gdi) const {
    // Mono wins over the signal scheme, and the scheme over the scale's own colour.
    COLORREF colour = m_crColor;
    if (paint->bMono)
        colour = 0;
    else if (paint->dwFlags & PH_DISPLAY_SIGNALSCHEME)
        colour = gdi.schemeScale;
    CPen pen(PS_SOLID, 1, colour);
    CPen* oldPen = dc->SelectObject(&pen);
    FontScope font(*dc, gdi.font0);
    dc->SetBkMode(TRANSPARENT);
    dc->SetBkColor(0xFFFFFF);
    dc->SetTextColor(colour);

    const RECT& r = paint->rect;
    const bool right = paint->nSide != 0;
    // The axis runs along the strip edge that touches the plot: the left edge for a strip on the
    // right, the right edge otherwise.
    const int x = right ? r.left : r.right;
    dc->MoveTo(x, r.top);
    dc->LineTo(x, r.bottom);

    const CSize c3 = Size3(*dc);
    const int wS = dc->GetTextExtent(ph::SampleLabel(m_bWideLabels, m_dwFlags, m_fDispMin)).cx;
    const int order = GetOrder();
    const float coef = GetOrderCoef();
    // Decimals follow the step as displayed: 500 with coefficient 1000 is 0.5, so each label gets
    // one decimal.
    const int decimals = ph::LabelDecimals(m_fGridStep / coef);
    const int tickEnd = right ? x + c3.cx / 2 : x - c3.cx / 2;
    for (const ph::Tick& t :
         ph::ScaleTicks(FrameOf(*this, r), m_fGridStep, c3.cy, ph::TickRule::Axis)) {
        dc->MoveTo(x, t.y);
        dc->LineTo(tickEnd, t.y);
        const CString label = ph::ScaleLabel(t.v, order, coef, decimals, m_dwFlags);
        const int w = dc->GetTextExtent(label).cx;
        // Left labels are right-aligned against the axis: with x = 100, a "3" 6 wide and a label
        // 20 wide, the text starts at 76 and ends at 95, clear of the tick.
        const int lx = right ? x + c3.cx + 1 : x - c3.cx - (w - 1) + 1;
        dc->TextOut(lx, t.y - c3.cy / 2, label);
    }

    const CString title = GetTitle();
    const CSize ts = dc->GetTextExtent(title);
    // The title lies above the strip's rectangle: at a text height of 12 it starts 18 + 5 = 23
    // pixels over the top, so the caller must leave that room.
    dc->TextOut(right ? x : x - (ts.cx - 1), r.top - (3 * ts.cy) / 2 - 5, title);
    RestorePen(*dc, oldPen);
    // The title counts only on the left, where it extends from the axis over the label side.
    return std::max(wS, right ? 0 : ts.cx - 1);
}

void CPhScale::PaintRaster(CDC* dc, const RECT* plot, COLORREF grid, COLORREF zero,
                           CFont* font0) const {
    CPen gridPen(PS_SOLID, 1, grid);
    CPen zeroPen(PS_SOLID, 1, zero);
    CPen* oldPen = dc->SelectObject(&gridPen);
    dc->SetBkMode(TRANSPARENT);
    int cy3 = 0;
    {
        // The font is needed only to measure the spacing, so it is released before any line is
        // drawn.
        FontScope font(*dc, font0);
        cy3 = Size3(*dc).cy;
    }
    for (const ph::Tick& t :
         ph::ScaleTicks(FrameOf(*this, *plot), m_fGridStep, cy3, ph::TickRule::Raster)) {
        // Zero is marked only when the range goes below it; in a range starting at 0 it is the
        // bottom line and keeps the grid colour.
        const bool isZero = m_fDispMin < 0.0f && t.v > -0.001f && t.v < 0.001f;
        if (isZero) dc->SelectObject(&zeroPen);
        dc->MoveTo(plot->left, t.y);
        dc->LineTo(plot->right, t.y);
        if (!isZero) continue;
        // the triangle mark at the zero line's start
        dc->SelectObject(&gridPen);
        dc->MoveTo(plot->left, t.y - cy3 / 2);
        dc->LineTo(plot->left + cy3, t.y);
        dc->LineTo(plot->left, t.y + cy3 / 2);
    }
    RestorePen(*dc, oldPen);
}

void CPhScale::PaintPasy(CDC* dc, const RECT* plot, COLORREF colour, int bar) const {
    const ph::ZoneRows z = ph::ZoneRowsOf(FrameOf(*this, *plot), m_fZoneMin, m_fZoneMax);
    if (!z.visible) return;
    dc->SetBkMode(TRANSPARENT);
    // The band is drawn over whatever is already on the plot, so anything that should stay visible
    // in it has to be painted afterwards.
    if (bar) {
        CBrush brush(colour);
        const RECT band{plot->left, z.yHigh, plot->right, z.yLow};
        dc->FillRect(&band, &brush);
        return;
    }
    CPen pen(PS_DASH, 1, colour);
    CPen* oldPen = dc->SelectObject(&pen);
    // An edge beyond the display range arrives as the plot's own top or bottom; it gets no dashed
    // line, since the zone does not end there.
    if (z.yHigh > plot->top) {
        dc->MoveTo(plot->left, z.yHigh);
        dc->LineTo(plot->right, z.yHigh);
    }
    if (z.yLow < plot->bottom) {
        dc->MoveTo(plot->left, z.yLow);
        dc->LineTo(plot->right, z.yLow);
    }
    RestorePen(*dc, oldPen);
}
