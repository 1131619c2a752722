// Painting of the presentation view: panels, selection marks, value and cursor texts, the graph
// and the signal layouts. The geometry comes from the layout (m_lay); nothing here measures
// anything but the texts it centres.

#include "kernel/view/PhPresView.h"

#include "framework/core/GdiObjects.h"
#include "framework/gui/PainterDC.h"
#include "kernel/base/PhHelpers.h"
#include "kernel/look/PhColors.h"
#include "kernel/look/PhFonts.h"
#include "kernel/model/PhPanel.h"
#include "kernel/model/PhPresentation.h"
#include "kernel/model/PhScale.h"
#include "kernel/model/PhScalePaint.h"
#include "kernel/model/PhValuePaint.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QRegion>

#include <cstring>

namespace {

// Paints the presentation view from the finished layout m_lay and the presentation m_pPres. When
// printing, or without a Qt painter, OnDraw paints everything directly: graph, panels, selection
// marks, texts, cursors. On the screen the graph is rendered into m_graphCache only when it is
// dirty or its size or format changed, and just the parts the paint region needs are copied from
// there. Panels, texts and cursors are drawn on top and are never part of the cache, so a cursor
// move costs no new curve painting. Both layouts hand each value a freshly filled paint record.
constexpr int kValueTextChars = 20;
constexpr int kInfoTextChars = 40;
// Presentation flag 0x400: the texts of a hidden cursor are taken half way into position 0, and
// side-by-side columns are painted in reverse list order.
constexpr DWORD kPresFlagHalfStep = 0x400;

bool IsSelected(DWORD flags) {
    return (flags & PH_VAL_SELECTED) != 0;
}

// Restores the font, pen and brush selected before a painting step; with none before, a stock
// object, so that the context never keeps a pointer to a resource that goes away.
class SelectionScope {
public:
    // The current objects are noted at construction, so the scope must stand before the first
    // selection it is meant to undo.
    explicit SelectionScope(CDC& dc)
        : dc_(dc), pen_(dc.GetCurrentPen()), brush_(dc.GetCurrentBrush()),
          font_(dc.GetCurrentFont()) {}
    ~SelectionScope() {
        if (pen_)
            dc_.SelectObject(pen_);
        else
            dc_.SelectStockObject(BLACK_PEN);
        if (brush_)
            dc_.SelectObject(brush_);
        else
            dc_.SelectStockObject(WHITE_BRUSH);
        if (font_)
            dc_.SelectObject(font_);
        else
            dc_.SelectStockObject(SYSTEM_FONT);
    }
    SelectionScope(const SelectionScope&) = delete;
    SelectionScope& operator=(const SelectionScope&) = delete;

private:
    CDC& dc_;
    CPen* pen_;
    CBrush* brush_;
    CFont* font_;
};

void SelectFont(CDC& dc, int number) {
    // Without a font the one selected before stays in use.
    if (CFont* f = GetPhFont(number)) dc.SelectObject(f);
}

void Line(CDC& dc, int x1, int y1, int x2, int y2) {
    dc.MoveTo(x1, y1);
    dc.LineTo(x2, y2);
}

// A sunken frame: dark up the left and across the top, light down the right and back.
void SunkenFrame(CDC& dc, CPen* dark, CPen* light, int l, int t, int r, int b) {
    // The light pen stays selected on return, so the caller has to restore its own pen.
    dc.SelectObject(dark);
    dc.MoveTo(l, b);
    dc.LineTo(l, t);
    dc.LineTo(r, t);
    // Changing the pen does not move the current position, so the light half goes on from the top
    // right corner where the dark half ended.
    dc.SelectObject(light);
    dc.LineTo(r, b);
    dc.LineTo(l, b);
}

void TextAt(CDC& dc, int x, int y, const CString& text) {
    dc.TextOut(x, y, text);
}

// Text padded or cut to `width` characters, single line into its field.
void FieldText(CDC& dc, CString text, int width, RECT field, UINT format) {
    // The text is taken by value, so the padding never reaches the caller's string. With an opaque
    // background the padding also wipes the rest of a longer text shown before.
    ZarovStr(text, width);
    dc.DrawText(text, &field, format | DT_SINGLELINE | DT_NOPREFIX);
}

} // namespace

void CPhPresView::OnDraw(CDC* pDC) {
    if (!pDC || !m_pPres) return;
    auto* painter = dynamic_cast<fw::PainterDC*>(pDC);
    // A context that is printing, or is no painter context, cannot use the cached image and gets
    // everything painted directly.
    if (pDC->IsPrinting() || !painter || !painter->Painter()) {
        // The graph comes first: the scales' selection marks lie in the graph area and would
        // be filled over by its background otherwise.
        CPhFontsScope fonts(*pDC);
        PaintPres(pDC);
        PaintPanels(pDC);
        RepaintSel(pDC);
        RepaintVal(pDC);
        // The reference cursor goes first, so the main cursor stays visible where both meet.
        if (m_bMemCursorShown) PaintCursor(pDC, 1);
        if (m_bCursorShown) PaintCursor(pDC, 0);
        return;
    }

    // On the screen (and on images) the graph comes from its cached image, and only what the
    // paint's region needs is drawn: a cursor move asks for its columns and the texts alone.
    QPainter& qp = *painter->Painter();
    // Must run before the lines below, which use m_graphCache without testing it for null.
    RenderGraphCache(&qp);
    // The paint's region (the engine keeps it in device units; the view paints in its own).
    QRegion region = qp.paintEngine() ? qp.paintEngine()->systemClip() : QRegion();
    // The clip comes in device units; the inverse transform brings it into the view's units, in
    // which the layout rectangles are given.
    if (!region.isEmpty()) region = qp.deviceTransform().inverted().map(region);
    // An empty clip means that no limit is set, so the whole client area, or the cache where that
    // is larger, is painted.
    if (region.isEmpty())
        region = QRegion(0, 0, std::max(m_nClientWidth, m_graphCache->width()),
                         std::max(m_nClientHeight, m_graphCache->height()));
    // Each rectangle is copied from and to the same coordinates, since the cache shares its origin
    // with the view.
    for (const QRect& r : region & m_graphCache->rect()) Blit(qp, r.topLeft(), *m_graphCache, r);
    CPhFontsScope fonts(*pDC);
    // The panels and the selection marks lie in the panel area and the scale strips, never in
    // the plot: a region of plot columns and texts (a cursor move) needs none of them.
    const RECT& plot = m_lay.plot;
    const QRegion plotRegion(plot.left, plot.top, plot.right - plot.left, plot.bottom - plot.top);
    // What remains after taking away the texts and the plot decides. A cursor move leaves nothing
    // and skips both calls; a region that touches a panel label or a scale strip leaves a rest and
    // runs them.
    if (!(region - TextRegion() - plotRegion).isEmpty()) {
        PaintPanels(pDC);
        RepaintSel(pDC);
    }
    RepaintVal(pDC);
    // The cursors come last, over the copied graph, so erasing one needs only the cached columns
    // below it.
    PaintCursorsOverCache(pDC);
}

void CPhPresView::PaintPres(CDC* pDC) {
    if (m_pPres->m_dwDispFlags & PH_DISPLAY_SIGNAL)
        PaintPresAsSignal(pDC);
    else
        PaintPresAsGraph(pDC);
}

void CPhPresView::Blit(QPainter& p, const QPoint& at, const QImage& image, const QRect& source) {
    // Save and restore keep this clip from limiting what the caller paints next.
    p.save();
    p.setClipRect(QRect(at, source.size()));
    p.drawImage(at, image, source);
    p.restore();
}

void CPhPresView::RenderGraphCache(const QPainter* target) {
    const RECT& g = m_lay.graphArea;
    // The size is taken from the right and bottom edges, not from the width and height. A graph
    // area from x 20 to 800 gives an image 800 wide, so x 20 means the same place in both and
    // painting needs no offset. At least one pixel is kept, as QImage is null for an empty size.
    const int w = std::max(1, static_cast<int>(g.right));
    const int h = std::max(1, static_cast<int>(g.bottom));
    QImage::Format format = QImage::Format_RGB32;
    const auto* device = target && target->paintEngine()
                             ? dynamic_cast<const QImage*>(target->paintEngine()->paintDevice())
                             : nullptr;
    // A target image with an alpha channel gives the cache its own format; other targets get
    // RGB32.
    if (device && (device->format() == QImage::Format_ARGB32 ||
                   device->format() == QImage::Format_ARGB32_Premultiplied))
        format = device->format();
    if (!m_graphCache || m_graphCache->width() != w || m_graphCache->height() != h ||
        m_graphCache->format() != format) {
        m_graphCache = std::make_unique<QImage>(w, h, format);
        // A new image has no defined contents, so it must be rendered before it is copied.
        m_bGraphDirty = true;
    }
    if (!m_bGraphDirty) return;
    // The painting fills only the graph area; this gives the rest of the image, left of it or
    // above it, defined pixels.
    m_graphCache->fill(Qt::white);
    {
        // The inner block ends the painting on the image before it is marked as ready and copied.
        fw::ImageDC dc(*m_graphCache);
        CPhFontsScope fonts(dc);
        PaintPres(&dc);
    }
    m_bGraphDirty = false;
    ++m_nGraphRenders;
}

void CPhPresView::PaintPanels(CDC* pDC) {
    CDC& dc = *pDC;
    const ph::PresViewLayout& L = m_lay;
    const DWORD disp = m_pPres->m_dwDispFlags;
    // Set before the first GetPhColor call, as the colours read below belong to the scheme.
    SetPhColorScheme((disp & PH_DISPLAY_SIGNALSCHEME) ? PH_SCHEME_SIGNAL : PH_SCHEME_GRAPH);
    SelectionScope keep(dc);

    // One fill covers the information strip and all below it across the client width. It wipes
    // marks and texts too, so RepaintSel and RepaintVal have to follow.
    const RECT bottom{0, L.infoStrip.top, m_nClientWidth, m_nClientHeight};
    dc.FillSolidRect(&bottom, GetPhColor(PH_COLOR_PANEL_BK));
    const RECT& s = L.infoStrip;
    SunkenFrame(dc, m_pDarkPen, m_pLightPen, s.left + 4, s.top + 4, s.right - 4, s.bottom - 4);
    for (int j = 0; j < L.shownPanels; ++j) {
        const RECT& box = L.panelBoxes[j];
        // The frame starts at the bottom of the label, which leaves the line with the panel's name
        // above it.
        SunkenFrame(dc, m_pDarkPen, m_pLightPen, box.left, L.panelLabels[j].bottom, box.right - 4,
                    box.bottom - 4);
    }

    SelectFont(dc, PH_FONT_BASIC);
    const int oldMode = dc.SetBkMode(TRANSPARENT);
    const COLORREF oldText = dc.SetTextColor(GetPhColor(PH_COLOR_PANEL_VALUE));
    const int cw = dc.GetTextExtent("C", 1).cx;
    const int th = dc.GetTextExtent("C", 1).cy;
    for (int j = 0; j < L.shownPanels; ++j) {
        const CPhPanel* panel = ph::ShownPanel(*m_pPres, j);
        if (!panel) continue;
        const RECT& label = L.panelLabels[j];
        RECT name{label.right, label.top, L.panelBoxes[j].right - 4, label.bottom};
        // strnlen stops at the size of the buffer, so a name that fills it without a terminator is
        // not read past its end. The other names are read in the same way.
        const CString panelName(panel->m_szName,
                                static_cast<int>(strnlen(panel->m_szName, CPhPanel::kNameSize)));
        dc.DrawText(panelName, &name, DT_SINGLELINE | DT_VCENTER | DT_CENTER | DT_NOPREFIX);
        for (int i = 0; i < ph::PanelRows(*panel); ++i) {
            const CPhValue* v = ph::PanelValue(*m_pPres, *panel, i);
            if (!v) continue;
            const RECT& marker = L.valueMarkers[j][i];
            // The marker has the value's own colour, or one common colour under the signal scheme.
            PaintOneCirc(
                pDC, &marker,
                (disp & PH_DISPLAY_SIGNALSCHEME) ? GetPhColor(PH_COLOR_VALUE) : v->m_crColor, 1);
            const int x = marker.right + cw;
            const int y = marker.top;
            // The second label: below with two-line rows, else beside the value's text.
            const int x2 = L.twoLineRows ? x : L.valueFields[j][i].right + cw;
            // With a marker ending at x 100, a character 8 wide and 16 high, two-line rows put the
            // second label at x 108, 16 below the first. Otherwise it stands on the same line, 8
            // to the right of the value field.
            const int y2 = L.twoLineRows ? y + th : y;
            CString first;
            CString second;
            bool withSecond = false;
            if ((v->m_dwFlags & PH_VAL_BITS) && L.additionalMode) {
                // The bits are split in two halves: 16 bits give D1-8 and D9-16. An odd count
                // leaves the extra bit to the second half, so 5 bits give D1-2 and D3-5.
                const int b = ph::BitCount(*v);
                first.Format("D1-%d", b / 2);
                second.Format("D%d-%d", b / 2 + 1, b);
                withSecond = true;
            } else {
                first = CString(v->m_szName,
                                static_cast<int>(strnlen(v->m_szName, CPhValue::kNameSize)));
                if (v->m_dwFlags & PH_VAL_CHANGES) {
                    second =
                        CString(v->m_szAddName,
                                static_cast<int>(strnlen(v->m_szAddName, CPhValue::kNameSize)));
                    withSecond = true;
                }
            }
            TextAt(dc, x, y, first);
            if (withSecond) TextAt(dc, x2, y2, second);
        }
    }
    dc.SetTextColor(oldText);
    dc.SetBkMode(oldMode);
}

void CPhPresView::RepaintSel(CDC* pDC) {
    CDC& dc = *pDC;
    const ph::PresViewLayout& L = m_lay;
    // PaintOneSel changes the pen and does not put it back, so it is saved here once for all the
    // marks.
    CPen* oldPen = dc.SelectObject(m_pDarkPen);
    const COLORREF loli = GetPhColor(PH_COLOR_PANEL_LOLI);
    for (int j = 0; j < L.shownPanels; ++j) {
        const CPhPanel* panel = ph::ShownPanel(*m_pPres, j);
        if (!panel) continue;
        const int sel = (panel->m_dwFlags & PH_PANEL_SELECTED) ? 1 : 0;
        PaintOneSel(pDC, &L.panelLabels[j], sel);
        // Panels and rows show their state by a filled or empty circle as well as by the frame.
        // Value markers get only the frame here, since PaintPanels has already painted their
        // circles.
        PaintOneCirc(pDC, &L.panelLabels[j], loli, sel);
        for (int i = 0; i < ph::PanelRows(*panel); ++i) {
            const CPhValue* v = ph::PanelValue(*m_pPres, *panel, i);
            if (v) PaintOneSel(pDC, &L.valueMarkers[j][i], IsSelected(v->m_dwFlags) ? 1 : 0);
        }
    }
    for (int i = 0; i < L.rowCount; ++i) {
        const int full = IsSelected(m_pPres->GetObjectStatus(PH_OBJ_ROW, i)) ? 1 : 0;
        PaintOneSel(pDC, &L.rowSelectors[i], full);
        PaintOneCirc(pDC, &L.rowSelectors[i], loli, full);
    }
    if (oldPen)
        dc.SelectObject(oldPen);
    else
        dc.SelectStockObject(BLACK_PEN);
    // Scale marks exist only in the graph layout; in the signal layout the strips belong to
    // values.
    if (!(m_pPres->m_dwDispFlags & PH_DISPLAY_SIGNAL) && L.scalesShown)
        for (int k = 0; k < L.stripCount; ++k) PaintOneSelsca(pDC, k);
}

void CPhPresView::RepaintVal(CDC* pDC) {
    CDC& dc = *pDC;
    const ph::PresViewLayout& L = m_lay;
    SelectionScope keep(dc);
    SelectFont(dc, PH_FONT_BASIC);
    const COLORREF bk = GetPhColor(PH_COLOR_PANEL_BK);
    const COLORREF oldText = dc.SetTextColor(GetPhColor(PH_COLOR_PANEL_VALUE));
    const COLORREF oldBk = dc.SetBkColor(bk);
    // An opaque background lets each padded text overwrite the former one, so the fields need no
    // clearing first.
    const int oldMode = dc.SetBkMode(OPAQUE);

    PHCURPOS pos = m_cursor;
    // This changes only the position used for the panels' values; the coordinate texts below still
    // use m_cursor.
    if ((m_pPres->m_dwFlags & kPresFlagHalfStep) && !m_bCursorShown) pos = PHCURPOS{0, 0.5f};
    for (int j = 0; j < L.shownPanels; ++j) {
        const CPhPanel* panel = ph::ShownPanel(*m_pPres, j);
        if (!panel) continue;
        for (int i = 0; i < ph::PanelRows(*panel); ++i) {
            const CPhValue* v = ph::PanelValue(*m_pPres, *panel, i);
            if (!v || !ph::IsShown(*v)) continue;
            CString text;
            // A bit value in this mode shows its two halves in the value field and the additional
            // field, matching the two labels of PaintPanels.
            if ((v->m_dwFlags & PH_VAL_BITS) && L.additionalMode) {
                v->GetHalfStr(text, pos, 0);
                FieldText(dc, text, kValueTextChars, L.valueFields[j][i], DT_LEFT);
                text.Empty();
                v->GetHalfStr(text, pos, 1);
                FieldText(dc, text, kValueTextChars, L.addFields[j][i], DT_LEFT);
                continue;
            }
            const CPhScale* scale = m_pPres->GetValueScale(v);
            // A value without a scale has no order to take the precision from and gets 100
            // instead.
            const int precision = scale ? scale->GetOrder() : 100;
            v->GetStr(text, pos, precision);
            FieldText(dc, text, kValueTextChars, L.valueFields[j][i], DT_LEFT);
            if (v->m_dwFlags & PH_VAL_CHANGES) {
                text.Empty();
                v->GetAddStr(text, pos, precision);
                FieldText(dc, text, kValueTextChars, L.addFields[j][i], DT_LEFT);
            }
        }
    }

    const char* symbol = m_pPres->m_szCoordSymbol;
    const CString sym(symbol, static_cast<int>(strnlen(symbol, CPhPresentation::kCoordTextSize)));
    CString coord;
    CString line;
    m_pPres->GetCoordStr(coord, m_cursor);
    line.Format("%s = %s", static_cast<const char*>(sym), static_cast<const char*>(coord));
    // With the reference cursor shown, the main cursor's text moves to the right and the reference
    // takes the left.
    if (m_bMemCursorShown) {
        FieldText(dc, line, kInfoTextChars, L.rightText, DT_LEFT | DT_VCENTER);
        coord.Empty();
        m_pPres->GetCoordStr(coord, m_memCursor);
        line.Format("%smem = %s", static_cast<const char*>(sym), static_cast<const char*>(coord));
        FieldText(dc, line, kInfoTextChars, L.leftText, DT_LEFT | DT_VCENTER);
    } else {
        FieldText(dc, line, kInfoTextChars, L.leftText, DT_LEFT | DT_VCENTER);
        // The right field may still hold a text from when the reference cursor was shown, and no
        // new text covers it now.
        dc.FillSolidRect(&L.rightText, bk);
    }
    dc.SetBkMode(oldMode);
    dc.SetBkColor(oldBk);
    dc.SetTextColor(oldText);
}

void CPhPresView::PaintPresAsGraph(CDC* pDC) {
    const ph::PresViewLayout& L = m_lay;
    SetPhColorScheme((m_pPres->m_dwDispFlags & PH_DISPLAY_SIGNALSCHEME) ? PH_SCHEME_SIGNAL
                                                                        : PH_SCHEME_GRAPH);
    // On paper the background stays unpainted.
    if (!pDC->IsPrinting()) pDC->FillSolidRect(&L.graphArea, GetPhColor(PH_COLOR_BACKGND));
    PaintValsAsGraph(pDC);
    if (L.scalesShown) PaintScales(pDC, &L.graphArea);
    if (L.coordShown) {
        // The coordinate strip is as wide as the plot and reaches from its bottom to the end of
        // the graph area.
        const RECT strip{L.plot.left, L.plot.bottom, L.plot.right, L.graphArea.bottom};
        m_pPres->PaintCoord(pDC, &strip);
    }
    m_pPres->PaintAddit(pDC, &L.graphArea, &L.plot);
}

void CPhPresView::PaintPresAsSignal(CDC* pDC) {
    const ph::PresViewLayout& L = m_lay;
    SetPhColorScheme((m_pPres->m_dwDispFlags & PH_DISPLAY_SIGNALSCHEME) ? PH_SCHEME_SIGNAL
                                                                        : PH_SCHEME_GRAPH);
    if (!pDC->IsPrinting()) pDC->FillSolidRect(&L.graphArea, GetPhColor(PH_COLOR_BACKGND));
    // In the signal layout the grid scale's index serves only as a switch: 0 or more turns the
    // grid on for the axis here and for every strip with its own scale.
    if (m_nGridScale >= 0) m_pPres->PaintCoordRaster(pDC, &L.plot);
    PaintValsAsSignal(pDC);
    if (L.coordShown) {
        const RECT strip{L.plot.left, L.plot.bottom, L.plot.right, L.graphArea.bottom};
        m_pPres->PaintCoord(pDC, &strip);
    }
    m_pPres->PaintAddit(pDC, &L.graphArea, &L.plot);
}

void CPhPresView::FillPaintRecord(PHPAINTVAL& pv, const RECT& rect) const {
    // Cleared first, so that nothing set for the former value is carried into the next one.
    pv = PHPAINTVAL{};
    pv.rect = rect;
    pv.dwFirstPos = m_pPres->m_dwFirst;
    pv.dwLastPos = m_pPres->m_dwLast;
    pv.dwFlags = m_pPres->m_dwDispFlags;
    pv.nColWidth = m_lay.columnWidth;
    pv.nColIndex = 0;
    pv.nLinePitch = m_lay.linePitch;
    pv.nGroupGap = m_lay.groupGap;
    pv.bAllDots = m_bAllDots;
    pv.bMono = m_bMonochrome;
}

void CPhPresView::PaintValue(CDC* pDC, CPhValue& value, PHPAINTVAL& pv, bool asColumns) {
    // A visible span of 0 or a reversed one has nothing to paint and must not reach the value's
    // painting.
    if (m_pPres->m_dwLast <= m_pPres->m_dwFirst) return;
    if (value.m_dwFlags & PH_VAL_BITS) {
        // Bits need no scale: they are painted on a fixed range of 0 to 1.
        pv.fDispMin = 0.0f;
        pv.fDispMax = 1.0f;
    } else {
        const CPhScale* scale = ph::PaintableScale(*m_pPres, value);
        // No valid scale, or an empty or non-finite display range, means that the curve is left
        // out.
        if (!scale) return;
        pv.fDispMin = scale->m_fDispMin;
        pv.fDispMax = scale->m_fDispMax;
    }
    const COLORREF schemeValue = GetPhColor(PH_COLOR_VALUE);
    if (asColumns)
        value.PaintAsColumns(pDC, &pv, schemeValue);
    else
        value.Paint(pDC, &pv, schemeValue);
    // Counts only values that were really painted; the early returns above do not add to it.
    ++m_nCurvePaints;
}

void CPhPresView::PaintValsAsGraph(CDC* pDC) {
    const ph::PresViewLayout& L = m_lay;
    const COLORREF zero = GetPhColor(PH_COLOR_RASTER_ZERO);
    const CPhScale* zone = m_pPres->GetScale(m_nZoneScale);
    const CPhScale* grid = m_pPres->GetScale(m_nGridScale);
    // As a bar the zone lies below the grid; otherwise it is painted after it, and in both cases
    // before the curves.
    if (zone && m_bZoneAsBar) zone->PaintPasy(pDC, &L.plot, zero, 1);
    if (grid) {
        grid->PaintRaster(pDC, &L.plot, GetPhColor(PH_COLOR_RASTER), zero,
                          GetPhFont(PH_FONT_GRAPH));
        m_pPres->PaintCoordRaster(pDC, &L.plot);
    }
    if (zone && !m_bZoneAsBar) zone->PaintPasy(pDC, &L.plot, zero, 0);

    PHPAINTVAL pv;
    const int n = m_pPres->GetValueCount();
    if (L.sideBySideColumns && m_bColumnMode) {
        const bool reverse = (m_pPres->m_dwFlags & kPresFlagHalfStep) != 0;
        int column = 0;
        for (int k = 0; k < n; ++k) {
            // In reverse order, 5 values are visited as 4, 3, 2, 1, 0.
            CPhValue* v = m_pPres->GetValue(reverse ? n - 1 - k : k);
            if (!v || !ph::IsShown(*v) || !(v->m_dwFlags & PH_VAL_STEPS)) continue;
            FillPaintRecord(pv, L.plot);
            // The column number counts shown step values only, not list places, so the first one
            // visited gets 0 in either direction. It also advances for a value that PaintValue
            // then leaves out, whose column stays free.
            pv.nColIndex = column++;
            PaintValue(pDC, *v, pv, true);
        }
        // The remaining values follow in a second pass, in list order, so their curves lie over
        // the columns.
        for (int i = 0; i < n; ++i) {
            CPhValue* v = m_pPres->GetValue(i);
            if (!v || !ph::IsShown(*v) || (v->m_dwFlags & PH_VAL_STEPS)) continue;
            FillPaintRecord(pv, L.plot);
            PaintValue(pDC, *v, pv, false);
        }
        return;
    }
    for (int i = 0; i < n; ++i) {
        CPhValue* v = m_pPres->GetValue(i);
        if (!v || !ph::IsShown(*v)) continue;
        FillPaintRecord(pv, L.plot);
        PaintValue(pDC, *v, pv, false);
    }
}

void CPhPresView::PaintValsAsSignal(CDC* pDC) {
    CDC& dc = *pDC;
    const ph::PresViewLayout& L = m_lay;
    const COLORREF zero = GetPhColor(PH_COLOR_RASTER_ZERO);
    for (int k = 0; k < L.stripCount; ++k) {
        CPhValue* v = m_pPres->GetValue(L.stripItems[k]);
        if (!v) continue;
        const CPhScale* scale = m_pPres->GetValueScale(v);
        // Bit values get no grid, as they are not painted on their scale.
        if (m_nGridScale >= 0 && scale && !(v->m_dwFlags & PH_VAL_BITS))
            scale->PaintRaster(pDC, &L.strips[k], GetPhColor(PH_COLOR_RASTER), zero,
                               GetPhFont(PH_FONT_GRAPH));
        if (m_nZoneScale >= 0 && scale) scale->PaintPasy(pDC, &L.strips[k], zero, m_bZoneAsBar);
        PHPAINTVAL pv;
        FillPaintRecord(pv, L.strips[k]);
        // The column width from the layout is replaced by 0 in the signal layout.
        pv.nColWidth = 0;
        PaintValue(pDC, *v, pv, false);
    }

    SelectionScope keep(dc);
    CPen pen(PS_SOLID, 1, zero);
    dc.SelectObject(&pen);
    SelectFont(dc, PH_FONT_GRAPH_TURNED);
    const COLORREF oldText = dc.SetTextColor(GetPhColor(PH_COLOR_SCALE));
    const int oldMode = dc.SetBkMode(TRANSPARENT);
    // A second pass after all curves, so that a curve cannot cover the names and dividing lines.
    for (int k = 0; k < L.stripCount; ++k) {
        const CPhValue* v = m_pPres->GetValue(L.stripItems[k]);
        if (!v) continue;
        const RECT& s = L.strips[k];
        const RECT& label = L.stripLabels[k];
        CString text(v->m_szName, static_cast<int>(strnlen(v->m_szName, CPhValue::kNameSize)));
        const CPhScale* scale = m_pPres->GetValueScale(v);
        if (!(v->m_dwFlags & PH_VAL_BITS) && scale) {
            CString withStep;
            withStep.Format("%s : %s", static_cast<const char*>(text),
                            static_cast<const char*>(scale->GetRasterStr()));
            // The text runs along the strip, so its length is compared with the strip's height; if
            // the grid step does not fit, the name stands alone.
            if (dc.GetTextExtent(withStep).cx <= s.bottom - s.top) text = withStep;
        }
        const int length = dc.GetTextExtent(text).cx;
        const int labelHeight = label.bottom - label.top;
        // The turned text starts at the bottom and runs upwards. A label 100 high and a text 40
        // long start 30 above the bottom and leave 30 free at the top.
        dc.TextOut(label.left, label.bottom - (labelHeight - length) / 2, text);
        // No divider is drawn close to the plot's own frame: with the plot ending at 400, a strip
        // ending at 397 gets one and a strip ending at 398 does not.
        if (!(v->m_dwFlags & PH_VAL_BITS) && s.bottom < L.plot.bottom - 2)
            Line(dc, L.plot.left, s.bottom, L.plot.right, s.bottom);
    }
    const RECT& p = L.plot;
    dc.MoveTo(p.left, p.top);
    dc.LineTo(p.right, p.top);
    dc.LineTo(p.right, p.bottom);
    dc.LineTo(p.left, p.bottom);
    dc.LineTo(p.left, p.top);
    dc.SetBkMode(oldMode);
    dc.SetTextColor(oldText);
}

void CPhPresView::PaintScales(CDC* pDC, const RECT* area) {
    const ph::PresViewLayout& L = m_lay;
    if (!L.scalesShown || !area) return;
    PhScaleGdi gdi;
    gdi.font0 = GetPhFont(PH_FONT_GRAPH);
    gdi.schemeScale = GetPhColor(PH_COLOR_SCALE);
    // The free edges on both sides start 5 away from the plot and move outwards with each scale
    // painted.
    int xl = L.plot.left - 5;
    int xr = L.plot.right + 5;
    for (int k = 0; k < L.stripCount; ++k) {
        const CPhScale* scale = m_pPres->GetScale(L.stripItems[k]);
        if (!scale) continue;
        PHPAINTSCL ps;
        ps.dwFlags = m_pPres->m_dwDispFlags;
        ps.nSide = L.stripSides[k];
        ps.bMono = m_bMonochrome;
        if (ps.nSide == 0)
            ps.rect = RECT{area->left, L.plot.top, xl, L.plot.bottom};
        else
            ps.rect = RECT{xr, L.plot.top, area->right, L.plot.bottom};
        // Paint returns the width it used, which places the next scale on that side. With the
        // plot's left edge at 200 the first scale ends at 195; if it uses 40, the next one ends at
        // 150.
        const int used = scale->Paint(pDC, &ps, gdi);
        if (ps.nSide == 0)
            xl -= used + 5;
        else
            xr += used + 5;
    }
}

void CPhPresView::PaintOneSel(CDC* pDC, const RECT* r, int selected) {
    CDC& dc = *pDC;
    // A selected mark is dark at the top left and light at the bottom right, so it looks pressed
    // in; an unselected one has the two pens swapped. The last pen stays selected, and the caller
    // restores it.
    dc.SelectObject(selected ? m_pDarkPen : m_pLightPen);
    dc.MoveTo(r->left, r->bottom - 2);
    dc.LineTo(r->left, r->top);
    dc.LineTo(r->right - 1, r->top);
    dc.SelectObject(selected ? m_pLightPen : m_pDarkPen);
    dc.LineTo(r->right - 1, r->bottom - 2);
    // LineTo leaves out its end point, so the line goes one further to include the corner pixel.
    dc.LineTo(r->left - 1, r->bottom - 2);
}

void CPhPresView::PaintOneCirc(CDC* pDC, const RECT* r, COLORREF colour, int filled) {
    CBrush brush(filled ? colour : GetPhColor(PH_COLOR_PANEL_BK));
    CBrush* old = pDC->SelectObject(&brush);
    // The outline takes whichever pen is selected, here the one left by the painting step before.
    pDC->Ellipse(r->left + 3, r->top + 3, r->right - 4, r->bottom - 4);
    if (old)
        pDC->SelectObject(old);
    else
        pDC->SelectStockObject(WHITE_BRUSH);
}

void CPhPresView::PaintOneSelsca(CDC* pDC, int n) {
    if (n < 0 || n >= m_lay.stripCount) return;
    const CPhScale* scale = m_pPres->GetScale(m_lay.stripItems[n]);
    if (!scale) return;
    const RECT& label = m_lay.stripLabels[n];
    // A selected scale gets an ellipse in its own colour; for an unselected one the mark's field
    // is filled with the background, which removes an earlier mark.
    if (scale->m_dwFlags & PH_SCALE_SELECTED) {
        CBrush brush(scale->m_crColor);
        CBrush* old = pDC->SelectObject(&brush);
        pDC->Ellipse(&label);
        if (old)
            pDC->SelectObject(old);
        else
            pDC->SelectStockObject(WHITE_BRUSH);
    } else {
        pDC->FillSolidRect(&label, GetPhColor(PH_COLOR_BACKGND));
    }
}
