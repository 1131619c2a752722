/*
 * Computes the pixel layout of the presentation view into one PresViewLayout and maps axis
 * positions to x in the plot. ResizeSpace divides the window from the bottom up: the panels, the
 * info strip above them, and the rest as the graph area. ResizePrestAsGraph and
 * ResizePrestAsSignal are two ways to lay out a given rectangle, the first with scale strips
 * beside the plot, the second with the values stacked inside it. Both end in
 * ResizePrestForColumns, which needs the finished plot width. Font sizes come in through
 * IPresTextMetrics, and DCTextMetrics supplies them from a device context.
 */
#include "kernel/view/PhPresViewLayout.h"

#include "framework/core/DC.h"
#include "kernel/look/PhFonts.h"
#include "kernel/model/PhPanel.h"
#include "kernel/model/PhPresentation.h"
#include "kernel/model/PhScale.h"
#include "kernel/model/PhValue.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ph {

namespace {

int Width(const RECT& r) {
    return r.right - r.left;
}
int Height(const RECT& r) {
    return r.bottom - r.top;
}
// The remainder with the sign of the dividend, as the layout's formulas use it.
int Mod(int a, int b) {
    return a % b;
}

// Selects a shared font for one measurement.
CSize Measure(CDC& dc, CFont* font, const char* text, int count) {
    // Without a font the text is measured in whatever font the context has selected, and nothing
    // is restored afterwards.
    CFont* old = font ? dc.SelectObject(font) : nullptr;
    const CSize size = dc.GetTextExtent(text, count);
    if (font) {
        // When SelectObject returned null there is no font to put back, so a stock font takes the
        // place of the shared one.
        if (old)
            dc.SelectObject(old);
        else
            dc.SelectStockObject(SYSTEM_FONT);
    }
    return size;
}

int TextWidth(IPresTextMetrics& tm, const char* text) {
    // The bounded length stops at kNameSize, so a name that fills its buffer without a terminating
    // zero is not read past that size.
    return tm.BasicExtent(text, static_cast<int>(strnlen(text, CPhValue::kNameSize))).cx;
}

bool HasAdditional(const CPhValue& v) {
    return (v.m_dwFlags & PH_VAL_CHANGES) != 0;
}

} // namespace

CSize DCTextMetrics::BasicExtent(const char* text, int count) {
    return Measure(m_dc, GetPhFont(PH_FONT_BASIC), text, count);
}

CSize DCTextMetrics::GraphExtent(const char* text, int count) {
    return Measure(m_dc, GetPhFont(PH_FONT_GRAPH), text, count);
}

int DCTextMetrics::CoordSize(CPhPresentation& pres) {
    return pres.GetCoordSize(&m_dc);
}

void DCTextMetrics::SizeScale(CPhScale& scale, int height) {
    scale.SetSize(&m_dc, height, GetPhFont(PH_FONT_GRAPH));
}

int DCTextMetrics::ScaleWidth(const CPhScale& scale) {
    return scale.GetSize(&m_dc, GetPhFont(PH_FONT_GRAPH));
}

// The slot counts the shown panels from 0 and is not the panel's own index; that index is looked
// up in the list of shown panels. A slot outside the list gives null.
const CPhPanel* ShownPanel(const CPhPresentation& pres, int slot) {
    const auto shown = pres.GetShownPanels();
    if (slot < 0 || slot >= static_cast<int>(shown.size())) return nullptr;
    return pres.GetPanel(shown[static_cast<size_t>(slot)]);
}

int PanelRows(const CPhPanel& panel) {
    // The clamp keeps row numbers inside the layout arrays, which have kPresMaxRows rows per
    // panel.
    return std::clamp(static_cast<int>(panel.m_nValues), 0, kPresMaxRows);
}

CPhValue* PanelValue(const CPhPresentation& pres, const CPhPanel& panel, int row) {
    if (row < 0 || row >= PanelRows(panel)) return nullptr;
    return pres.GetValue(panel.m_nValIdx[row]);
}

bool IsShown(const CPhValue& value) {
    return (value.m_dwFlags & PH_VAL_SHOWN) != 0;
}

bool IsShown(const CPhScale& scale) {
    return (scale.m_dwFlags & PH_SCALE_SHOWN) != 0;
}

// Gives null for a value without a scale, and for a scale whose limits are not finite or are
// equal, since no position can be computed from such a range. A reversed range, with the minimum
// above the maximum, passes.
const CPhScale* PaintableScale(const CPhPresentation& pres, const CPhValue& value) {
    const CPhScale* s = pres.GetValueScale(&value);
    if (!s) return nullptr;
    if (!std::isfinite(s->m_fDispMin) || !std::isfinite(s->m_fDispMax)) return nullptr;
    if (s->m_fDispMin == s->m_fDispMax) return nullptr;
    return s;
}

void CalcDigDists(int textHeight, PresViewLayout& lay) {
    // Whole tenths of the text height, at least 1: a height of 14 gives a pitch of 4, a height of
    // 25 gives 8.
    const int q = std::max(1, textHeight / 10);
    lay.linePitch = 4 * q;
    lay.groupGap = 4 * q;
}

void ResizeSpace(const CPhPresentation& pres, int W, int H, IPresTextMetrics& tm,
                 PresViewLayout& lay) {
    // "RERARE 12345" with its terminating zero: the width of one value text.
    const CSize t = tm.BasicExtent("RERARE 12345", 13);
    const int tw = t.cx;
    const int th = t.cy;
    CalcDigDists(th, lay);

    const int n = std::clamp(static_cast<int>(pres.GetShownPanels().size()), 0, kPresMaxPanels);
    lay.shownPanels = n;
    // The division's remainder goes to the row selectors, so the last panel ends exactly at W.
    // With W = 1000 and three panels, each panel is 325 wide and the selectors 17: 17 + 8 + 975 =
    // 1000.
    lay.panelWidth = n > 0 ? (W - 24) / n : 0;
    lay.rowSelectorWidth = n > 0 ? W - 8 - lay.panelWidth * n : 0;
    const int pw = lay.panelWidth;
    lay.rowCount = 0;
    for (int j = 0; j < n; ++j)
        if (const CPhPanel* p = ShownPanel(pres, j))
            lay.rowCount = std::max(lay.rowCount, PanelRows(*p));

    lay.additionalMode = 0;
    for (int i = 0; i < pres.GetValueCount(); ++i) {
        const CPhValue* v = pres.GetValue(i);
        // One shown value with the flag switches the mode for the whole view, even if no panel
        // lists that value.
        if (v && IsShown(*v) && HasAdditional(*v)) lay.additionalMode = 1;
    }
    // Both texts share a line only if the panel has room for two of them and 20 pixels more: with
    // tw = 90, a panel 200 wide keeps one line, one 199 wide takes two.
    lay.twoLineRows = lay.additionalMode && pw < 2 * tw + 20 ? 1 : 0;
    const int rh = lay.twoLineRows ? 2 * th : th;
    lay.rowHeight = rh;

    const int P = rh * lay.rowCount + th + 10;
    lay.panelAreaHeight = P;
    // Leaves the label line and 5 pixels above the rows, and 5 pixels below them. With H = 600, th
    // = 16 and four single-line rows, P is 90, the rows start at 531 and end at 595.
    const int y0 = H - P + th + 5;
    auto rowTop = [&](int i) { return y0 + i * rh; };
    for (int i = 0; i < kPresMaxRows; ++i)
        lay.rowSelectors[i] =
            i < lay.rowCount ? RECT{4, rowTop(i), lay.rowSelectorWidth + 4, rowTop(i + 1)} : RECT{};

    const int cw = tm.BasicExtent("C", 1).cx;
    for (int j = 0; j < kPresMaxPanels; ++j) {
        for (int i = 0; i < kPresMaxRows; ++i) {
            // Unused rows and panels must be empty, not left from an earlier layout: TextRegion
            // walks through all kPresMaxRows rows of a shown panel and skips only empty
            // rectangles.
            lay.valueMarkers[j][i] = lay.valueFields[j][i] = lay.addFields[j][i] = RECT{};
        }
        lay.panelBoxes[j] = lay.panelLabels[j] = RECT{};
        if (j >= n) continue;
        const int x0 = lay.rowSelectorWidth + 8 + j * pw;
        lay.panelBoxes[j] = RECT{x0, H - P, x0 + pw, H};
        lay.panelLabels[j] = RECT{x0 + 2, H - P, x0 + 22, H - P + th + 3};
        const CPhPanel* panel = ShownPanel(pres, j);
        const int rows = panel ? PanelRows(*panel) : 0;

        int nw = 0;
        int aw = 0;
        for (int i = 0; i < rows; ++i) {
            const CPhValue* v = PanelValue(pres, *panel, i);
            if (!v) continue;
            nw = std::max(nw, TextWidth(tm, v->m_szName));
            if (HasAdditional(*v)) aw = std::max(aw, TextWidth(tm, v->m_szAddName));
        }
        if (aw < 1) aw = nw;
        // On two lines both fields start at the same left edge, so the wider of the two name
        // columns decides it.
        if (lay.twoLineRows) nw = std::max(nw, aw);
        const int mr = x0 + 23;
        const int left = mr + 2 * cw + nw;
        const int right = x0 + pw - 4;
        for (int i = 0; i < rows; ++i) {
            const int top = rowTop(i);
            lay.valueMarkers[j][i] = RECT{x0 + 3, top, x0 + 23, rowTop(i + 1)};
            if (!lay.additionalMode) {
                lay.valueFields[j][i] = RECT{left, top, right, top + th};
            } else if (lay.twoLineRows) {
                lay.valueFields[j][i] = RECT{left, top, right, top + th};
                lay.addFields[j][i] = RECT{left, top + th, right, top + 2 * th};
            } else {
                // On one line the room right of the markers is halved: value name and field before
                // the split, additional name and field after it.
                const int split = mr + (pw - 28) / 2;
                lay.valueFields[j][i] = RECT{left, top, split, top + th};
                lay.addFields[j][i] = RECT{split + aw + 2 * cw, top, right, top + th};
            }
        }
    }

    lay.panelArea = RECT{0, H - P, W, H};
    lay.infoStrip = RECT{0, H - P - th - 9, W, H - P};
    lay.zoomBar = RECT{W - W / 3, H - P - th - 9, W, H - P};
    // The zoom bar takes the right third from the info strip only in a zoom mode. This has to
    // precede S, from which both text fields get their width.
    if (pres.m_dwZoomMode != PH_ZOOM_NONE) lay.infoStrip.right = W - W / 3;
    const int S = lay.infoStrip.right;
    lay.leftText = RECT{cw + 4, H - P - th - 4, S / 2, H - P - 4};
    lay.rightText = RECT{S / 2, H - P - th - 4, S - 4, H - P - 4};
    lay.graphArea = RECT{0, 0, W, H - P - th - 9};
}

void ResizePrestAsGraph(CPhPresentation& pres, const RECT& r, IPresTextMetrics& tm,
                        PresViewLayout& lay) {
    int ch = tm.CoordSize(pres);
    const CSize d3 = tm.GraphExtent("3", 1);
    const int dw = d3.cx;
    const int dh = d3.cy;
    CalcDigDists(dh, lay);

    // The coordinates are dropped when they would leave less than 80 pixels, and their height then
    // goes back to the plot.
    lay.coordShown = Height(r) - ch >= 80 ? 1 : 0;
    if (!lay.coordShown) ch = 0;
    const int h = Height(r) - ch - 5;
    const int X = h - dh - 5;
    // The bottom is final here, but this top is provisional: it gives a height for sizing the
    // scales, and is set again once their widths have decided scalesShown. With r.top = 0, h = 365
    // and dh = 14, X is 346, the top 27 and the bottom 357.
    lay.plot.top = r.top + Mod(X, 10) / 2 + dh + 10;
    lay.plot.bottom = lay.plot.top + (X / 10) * 10 - 10;

    const int plotHeight = lay.plot.bottom - lay.plot.top;
    for (int i = 0; i < pres.GetScaleCount(); ++i)
        if (CPhScale* s = pres.GetScale(i); s && IsShown(*s)) tm.SizeScale(*s, plotHeight);

    // Alternately left and right, the first to the left; only the first strips fit the arrays.
    int widths[kPresMaxStrips]{};
    int leftSum = 5;
    int rightSum = 5;
    lay.stripCount = 0;
    for (int i = 0; i < pres.GetScaleCount() && lay.stripCount < kPresMaxStrips; ++i) {
        const CPhScale* s = pres.GetScale(i);
        if (!s || !IsShown(*s)) continue;
        const int k = lay.stripCount++;
        const int w = tm.ScaleWidth(*s);
        widths[k] = w;
        lay.stripItems[k] = i;
        // Side 0 is left and 1 is right.
        lay.stripSides[k] = k % 2;
        (k % 2 == 0 ? leftSum : rightSum) += w;
    }
    leftSum += dh / 2;
    const int total = leftSum + rightSum + dh / 2;
    // Scales are shown only if at least 60 pixels of width remain beside the strips and margins.
    lay.scalesShown = Width(r) - total >= 60 ? 1 : 0;
    const int leftOffset = lay.scalesShown ? leftSum : 5;
    const int Y = Width(r) - total;
    // The width is rounded down to a multiple of 10 and half the remainder goes to the left. With
    // r.left = 0, Y = 686 and a left offset of 72, the plot runs from 75 to 755.
    lay.plot.left = r.left + Mod(Y, 10) / 2 + leftOffset;
    lay.plot.right = lay.plot.left + (Y / 10) * 10;

    const int e = lay.scalesShown ? 3 * dh / 2 + 5 : 0;
    lay.plot.top = r.top + Mod(h - e, 10) / 2 + e + 5;

    int leftUsed = 0;
    int rightUsed = 0;
    // The selection mark's square below the strip, kept inside the area.
    const int labelTop = lay.plot.bottom + dh;
    int labelBottom = lay.plot.bottom + 2 * dh;
    if (labelBottom > r.bottom) labelBottom = r.bottom - 2;
    for (int k = 0; k < lay.stripCount; ++k) {
        const int w = widths[k];
        RECT& s = lay.strips[k];
        s.top = lay.plot.top;
        s.bottom = lay.plot.bottom;
        // Strips are stacked outwards from the plot, the first of each side 5 pixels from it. The
        // label squares mirror each other, each set in by dw from the strip edge nearer the plot.
        if (lay.stripSides[k]) {
            s.left = lay.plot.right + rightUsed + 5;
            s.right = s.left + w;
            rightUsed += w;
            lay.stripLabels[k] = RECT{s.left + dw, labelTop, s.left + dw + dh, labelBottom};
        } else {
            s.right = lay.plot.left - 5 - leftUsed;
            s.left = s.right - w;
            leftUsed += w;
            lay.stripLabels[k] = RECT{s.right - dw - dh, labelTop, s.right - dw, labelBottom};
        }
    }
    ResizePrestForColumns(pres, lay);
}

void ResizePrestAsSignal(CPhPresentation& pres, const RECT& r, IPresTextMetrics& tm,
                         PresViewLayout& lay) {
    const int ch = tm.CoordSize(pres);
    const CSize d3 = tm.GraphExtent("3", 1);
    const int dw = d3.cx;
    const int dh = d3.cy;
    CalcDigDists(dh, lay);
    const int d = lay.linePitch;

    // Only the values that get a strip count.
    int B = 0;
    int A = 0;
    int strips = 0;
    for (int i = 0; i < pres.GetValueCount() && strips < kPresMaxStrips; ++i) {
        const CPhValue* v = pres.GetValue(i);
        if (!v || !IsShown(*v)) continue;
        ++strips;
        if (v->m_dwFlags & PH_VAL_BITS)
            B += BitCount(*v);
        else
            ++A;
    }
    // One pitch per bit, one more for every full four bits, and one spare. The strips below round
    // per value, so together they never exceed this: for 3 and 5 bits at a pitch of 4, D is 44 and
    // the strips take 12 + 24 = 36.
    const int D = (B + 1) * d + (B / 4) * d;

    lay.coordShown = Height(r) - dw - D > ch ? 1 : 0;
    lay.scalesShown = 0;
    lay.plot.top = r.top + 5;
    int available = 0;
    int labelLeft = 0;
    if (lay.coordShown) {
        lay.plot.left = r.left + 2 * dh;
        lay.plot.right = r.right - dh / 2 - 5;
        available = Height(r) - dw - ch - 10;
        labelLeft = r.left + dh / 2;
    } else {
        lay.plot.left = r.left + dh + 5;
        lay.plot.right = r.right - 5;
        available = Height(r) - 5;
        labelLeft = r.left + 5;
    }
    const int analog = A > 0 ? std::max(0, available - D) : 0;
    // Analog values share what the bits leave over. With 416 pixels for three values each gets
    // 138, and the last 2 stay as a gap above the bit strips.
    const int slice = A > 0 ? analog / A : 0;

    int analogY = lay.plot.top;
    // Two running tops put the analog strips above the bit strips, whatever order the values have
    // in the presentation.
    int digitalY = lay.plot.top + analog;
    lay.stripCount = 0;
    for (int i = 0; i < pres.GetValueCount() && lay.stripCount < kPresMaxStrips; ++i) {
        const CPhValue* v = pres.GetValue(i);
        // Must select the same values as the counting loop above, or the heights reserved there
        // would not match the strips.
        if (!v || !IsShown(*v)) continue;
        const int k = lay.stripCount++;
        lay.stripItems[k] = i;
        lay.stripSides[k] = 0;
        RECT& s = lay.strips[k];
        s.left = lay.plot.left;
        s.right = lay.plot.right;
        if (v->m_dwFlags & PH_VAL_BITS) {
            const int b = BitCount(*v);
            s.top = digitalY;
            digitalY += b * d + (b / 4) * d;
            s.bottom = digitalY;
        } else {
            s.top = analogY;
            analogY += slice;
            s.bottom = analogY;
        }
        lay.stripLabels[k] = RECT{labelLeft, s.top, labelLeft + dh, s.bottom};
    }
    lay.plot.bottom = std::max(analogY, digitalY);

    const int plotHeight = lay.plot.bottom - lay.plot.top;
    for (int i = 0; i < pres.GetScaleCount(); ++i)
        if (CPhScale* s = pres.GetScale(i); s && IsShown(*s)) tm.SizeScale(*s, plotHeight);
    ResizePrestForColumns(pres, lay);
}

void ResizePrestForColumns(const CPhPresentation& pres, PresViewLayout& lay) {
    int k = 0;
    for (int i = 0; i < pres.GetValueCount(); ++i) {
        const CPhValue* v = pres.GetValue(i);
        if (v && IsShown(*v) && (v->m_dwFlags & PH_VAL_STEPS)) ++k;
    }
    // Signed 64-bit arithmetic keeps a last position before the first negative, where DWORD
    // subtraction would wrap to a huge span.
    const int64_t span = int64_t{pres.m_dwLast} - int64_t{pres.m_dwFirst};
    if (k < 1 || span < 1) {
        lay.sideBySideColumns = 0;
        return;
    }
    // The pixels of one axis position, divided among the stepped values: 600 pixels over 100
    // positions with two values give 3 each. With four values only 1 is left, and the columns are
    // not set side by side.
    lay.columnWidth = static_cast<int>((int64_t{Width(lay.plot)} / span) / k);
    lay.sideBySideColumns = lay.columnWidth > 1 ? 1 : 0;
}

int CursorToScreen(DWORD first, DWORD last, const RECT& plot, DWORD index, float fraction) {
    // Catches the empty range, which would divide by zero, and the reversed one, whose unsigned
    // difference would wrap.
    if (last <= first) return plot.left;
    const double t = (double(index) + double(fraction) - double(first)) / double(last - first);
    // Adding 0.499 before truncation rounds to the nearest pixel with an exact half going down:
    // position 1 of 0 to 4 in a plot from 100 to 110 lies at 2.5 and gives 102.
    const double x = t * double(plot.right - plot.left) + 0.499;
    // Far outside the plot only for positions outside the visible part; kept within int.
    return plot.left + static_cast<int>(std::clamp(std::trunc(x), -1.0e9, 1.0e9));
}

} // namespace ph
