/*
 * Draws axes, grids, the trigger mark and signal names on a CDC at the positions the geometry
 * functions return. The axis and grid painters take their layout or input by value and overwrite
 * its edges and room from the rectangle and the selected font before asking for labels. An axis
 * and its grid compute their labels separately, so ticks and grid lines meet only if strip and
 * plot have the same left and right and both use the same turned font.
 */
#include "kernel/model/PhSignalPaint.h"

#include "framework/core/DC.h"
#include "framework/core/GdiObjects.h"
#include "kernel/look/PhColors.h"
#include "kernel/look/PhFonts.h"
#include "kernel/model/PhTlgEvent.h"

#include <algorithm>
#include <vector>

namespace ph {

namespace {

constexpr COLORREF kBlack = RGB(0, 0, 0);

COLORREF Ink(const CDC& dc, COLORREF scheme) {
    return dc.IsPrinting() ? kBlack : scheme;
}

// LineTo leaves out its end point and a RECT excludes its right and bottom, hence the - 1; the
// last line closes the outline at the start.
void Frame(CDC& dc, const RECT& plot) {
    dc.MoveTo(plot.left, plot.top);
    dc.LineTo(plot.right - 1, plot.top);
    dc.LineTo(plot.right - 1, plot.bottom - 1);
    dc.LineTo(plot.left, plot.bottom - 1);
    dc.LineTo(plot.left, plot.top);
}

} // namespace

PhSignalGdi CurrentSignalGdi() {
    return PhSignalGdi{GetPhFont(PH_FONT_GRAPH), GetPhFont(PH_FONT_GRAPH_TURNED),
                       GetPhColor(PH_COLOR_SCALE), GetPhColor(PH_COLOR_RASTER),
                       GetPhColor(PH_COLOR_ADDITIONAL)};
}

int SignalCoordSize(CDC& dc, CFont* font0, const char* widest) {
    fw::SavedDC selection(dc, nullptr, font0);
    return dc.GetTextExtent(CString(widest)).cx + 7;
}

void PaintSignalAxis(CDC& dc, const RECT& strip, SignalAxisLayout layout, int64_t textOrigin,
                     const PhSignalGdi& gdi) {
    const COLORREF ink = Ink(dc, gdi.scale);
    // Declared before the SavedDC, so the pen is destroyed after it; a pen must not be deleted
    // while a context has it selected.
    CPen pen(PS_SOLID, 1, ink);
    fw::SavedDC selection(dc, &pen, gdi.font1);
    dc.SetTextColor(ink);
    dc.SetBkMode(TRANSPARENT);
    // Measured only after font1 is selected, since this height decides both the label step and
    // which labels are left out.
    const CSize e = dc.GetTextExtent("8", 1);
    layout.left = strip.left;
    layout.right = strip.right;
    layout.room = e.cy;

    const int y0 = strip.top + 5;
    dc.MoveTo(strip.left, y0);
    dc.LineTo(strip.right, y0);
    for (const SignalAxisLabel& label : SignalAxisLabels(layout)) {
        if (!label.drawn) continue;
        dc.MoveTo(label.x, y0);
        dc.LineTo(label.x, y0 + e.cy / 2);
        // Only the text is shifted by the origin, not the position: with the trigger as origin,
        // labels before it turn negative.
        const CString text = SignalLabelText(label.time - textOrigin, layout.period);
        // The extent is measured as if the text ran level, so cx is its length along the strip and
        // cy its thickness across. Half of cy centres it on the tick, and adding cx puts the start
        // at the lower end, from where it reads up toward the tick.
        const CSize size = dc.GetTextExtent(text);
        // Turned upward: the text begins E.cy / 2 + 5 below the axis line.
        dc.TextOut(label.x - size.cy / 2, y0 + e.cy / 2 + 5 + size.cx, text);
    }
}

void PaintSignalGrid(CDC& dc, const RECT& plot, SignalAxisLayout layout, const PhSignalGdi& gdi) {
    CPen pen(PS_SOLID, 1, Ink(dc, gdi.raster));
    fw::SavedDC selection(dc, &pen, gdi.font1);
    layout.left = plot.left;
    layout.right = plot.right;
    // Must be the same measure as in PaintSignalAxis; another room would change the step and put
    // lines where the axis has no ticks.
    layout.room = dc.GetTextExtent("8", 1).cy;
    Frame(dc, plot);
    for (const SignalAxisLabel& label : SignalAxisLabels(layout)) {
        if (!label.drawn) continue;
        dc.MoveTo(label.x, plot.top);
        dc.LineTo(label.x, plot.bottom);
    }
}

void PaintTriggerMark(CDC& dc, const RECT& plot, DWORD period, DWORD pretrigger, DWORD first,
                      DWORD last, const PhSignalGdi& gdi) {
    const std::optional<int> at =
        TriggerMarkX(period, pretrigger, first, last, plot.left, plot.right - plot.left);
    if (!at) return;
    CPen pen(PS_SOLID, 1, Ink(dc, gdi.additional));
    fw::SavedDC selection(dc, &pen, gdi.font0);
    dc.SetBkMode(TRANSPARENT);
    // Serves as half the base and as the height of both triangles, so the mark grows with the
    // font.
    const int w = dc.GetTextExtent("3", 1).cx;
    const int x = *at;
    dc.MoveTo(x, plot.top);
    dc.LineTo(x, plot.bottom);
    // a triangle standing on the bottom edge
    dc.MoveTo(x, plot.bottom);
    dc.LineTo(x - w, plot.bottom);
    dc.LineTo(x, plot.bottom - w);
    dc.LineTo(x + w, plot.bottom);
    dc.LineTo(x, plot.bottom);
    // and one hanging from the top edge
    dc.MoveTo(x, plot.top + w);
    dc.LineTo(x - w, plot.top);
    dc.LineTo(x + w, plot.top);
    dc.LineTo(x, plot.top + w);
}

void PaintTlgSignalNames(CDC& dc, const RECT& plot, const CPhTlgEvent& telegram, int64_t period,
                         DWORD first, DWORD last, const PhSignalGdi& gdi) {
    const std::optional<TlgSignalTiming> timing = TlgSignalTimingOf(telegram.m_nType);
    if (!timing) return;
    const int count = telegram.GetSigCount();
    // A negative count gives an empty list, and the loop below does not run; TlgNameColumns then
    // returns nothing and the function ends.
    std::vector<CString> names(static_cast<size_t>(std::max(count, 0)));
    int maxWidth = 0;
    int height = 0;
    for (int j = 0; j < count; ++j) {
        CString& name = names[static_cast<size_t>(j)];
        telegram.GetSigName(name, j);
        const CSize size = dc.GetTextExtent(name);
        maxWidth = std::max(maxWidth, static_cast<int>(size.cx));
        height = size.cy;
    }
    const int width = plot.right - plot.left;
    const std::vector<TlgNameColumn> columns =
        TlgNameColumns(*timing, count, period, first, last, plot.left, width, maxWidth);
    if (columns.empty()) return;
    fw::SavedDC selection(dc, nullptr, gdi.font0);
    dc.SetTextColor(Ink(dc, gdi.additional));
    dc.SetBkMode(TRANSPARENT);
    // Leaves half a text height between the names and the plot.
    const int y = plot.top - height / 2 - height;
    for (const TlgNameColumn& column : columns) {
        // Signals before the visible part are skipped, so the name is looked up by the signal
        // number and not by the place in columns.
        dc.TextOut(column.x, y, names[static_cast<size_t>(column.signal)]);
    }
}

void PaintValueAxis(CDC& dc, const RECT& strip, ValueAxisInput in, DWORD flags,
                    const PhSignalGdi& gdi) {
    CPen pen(PS_SOLID, 1, kBlack);
    fw::SavedDC selection(dc, &pen, gdi.font1);
    dc.SetTextColor(kBlack);
    dc.SetBkMode(TRANSPARENT);
    const CSize c = dc.GetTextExtent("C", 1);
    in.left = strip.left;
    in.right = strip.right;
    in.room = c.cx;

    const int y0 = strip.top + 5;
    dc.MoveTo(strip.left, y0);
    // The end point is not drawn, so the + 1 makes the line cover column right, where the last
    // label has its tick.
    dc.LineTo(strip.right + 1, y0);
    // Asked for once in's edges and room are set, so the decimals belong to the same spacing that
    // ValueAxisLabels works out again. An invalid axis keeps its bare line.
    const std::optional<ValueAxisSpacing> spacing = ValueAxisSpacingOf(in);
    if (!spacing) return;
    for (const ValueAxisLabel& label : ValueAxisLabels(in)) {
        if (!label.drawn) continue;
        dc.MoveTo(label.x, y0);
        dc.LineTo(label.x, y0 + c.cy / 2);
        const CString text = ValueLabelText(label.value, *spacing, in.weight, flags);
        const CSize size = dc.GetTextExtent(text);
        dc.TextOut(label.x - c.cx / 2, y0 + 1 + c.cy + size.cy, text);
    }
}

void PaintValueGrid(CDC& dc, const RECT& plot, ValueAxisInput in, const PhSignalGdi& gdi) {
    CPen pen(PS_SOLID, 1, gdi.raster);
    fw::SavedDC selection(dc, &pen, gdi.font1);
    in.left = plot.left;
    in.right = plot.right;
    in.room = dc.GetTextExtent("C", 1).cx;
    Frame(dc, plot);
    for (const ValueAxisLabel& label : ValueAxisLabels(in)) {
        if (!label.drawn) continue;
        // The last label falls on plot.right, one column outside the frame, and is pulled back
        // onto the frame's right side.
        const int x = label.x >= plot.right ? plot.right - 1 : label.x;
        dc.MoveTo(x, plot.top);
        dc.LineTo(x, plot.bottom);
    }
}

} // namespace ph
