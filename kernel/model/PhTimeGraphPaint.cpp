/*
 * Draws a time graph's axis strip and plot grid through a device context. Each painter selects its
 * pen and the turned font, measures "C", completes its own copy of the axis input with the
 * rectangle's edges and that height, and draws the labels that TimeAxisLabels keeps. Fonts and
 * raster colour come from GetTimeAxisGdi, which asks a replaceable source first and otherwise uses
 * the shared fonts or built-in ones.
 */
#include "kernel/model/PhTimeGraphPaint.h"

#include "framework/core/DC.h"
#include "framework/core/GdiObjects.h"
#include "kernel/base/PhTime.h"
#include "kernel/look/PhColors.h"
#include "kernel/look/PhFonts.h"

#include <utility>

namespace ph {

namespace {

TimeAxisGdiSource& Source() {
    static TimeAxisGdiSource source;
    return source;
}

// The graph font and its turned form used outside a paint that holds the shared fonts.
CFont* BuiltInFont(int escapement) {
    // `escapement` only picks one of the two fonts: any nonzero value gives the one turned by 900
    // tenths of a degree. Both are created on the first call and kept.
    struct Fonts {
        Fonts() {
            upright.CreateFont(-11, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
            turned.CreateFont(-11, 0, 900, 900, 400, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
        }
        CFont upright;
        CFont turned;
    };
    static Fonts fonts;
    return escapement ? &fonts.turned : &fonts.upright;
}

} // namespace

void SetTimeAxisGdiSource(TimeAxisGdiSource source) {
    Source() = std::move(source);
}

PhTimeAxisGdi GetTimeAxisGdi(CDC& dc) {
    if (Source()) return Source()(dc);
    // The shared graph fonts while a paint holds them (CPhFontsScope), else built-in ones.
    CFont* font0 = GetPhFont(PH_FONT_GRAPH);
    CFont* font1 = GetPhFont(PH_FONT_GRAPH_TURNED);
    // Each font falls back on its own, so a missing turned font does not replace a shared upright
    // one.
    return PhTimeAxisGdi{font0 ? font0 : BuiltInFont(0), font1 ? font1 : BuiltInFont(900),
                         GetPhColor(PH_COLOR_RASTER)};
}

int TimeCoordSize(CDC& dc, CFont* font0) {
    CFont* old = font0 ? dc.SelectObject(font0) : nullptr;
    const CSize size = dc.GetTextExtent("33:33", 5);
    if (old) dc.SelectObject(old);
    return size.cx + 7;
}

void PaintTimeAxis(CDC& dc, const RECT& strip, TimeAxisInput in, const PhTimeAxisGdi& gdi) {
    // Declared before `selection`, so the pen is destroyed after it.
    CPen pen(PS_SOLID, 1, RGB(0, 0, 0));
    fw::SavedDC selection(dc, &pen, gdi.font1);
    dc.SetTextColor(RGB(0, 0, 0));
    dc.SetBkMode(TRANSPARENT);
    const CSize c = dc.GetTextExtent("C", 1);
    in.left = strip.left;
    in.right = strip.right;
    in.charHeight = c.cy;

    const int y0 = strip.top + 5;
    dc.MoveTo(strip.left, y0);
    // LineTo leaves out its end point; the extra 1 brings the line to column strip.right.
    dc.LineTo(strip.right + 1, y0);
    for (const TimeAxisLabel& label : TimeAxisLabels(in)) {
        if (!label.drawn) continue;
        dc.MoveTo(label.x, y0);
        dc.LineTo(label.x, y0 + c.cx / 2 + 1);
        const CString text = CPhTime(label.time).ToMinStr();
        // The text runs vertically, so size.cx is its extent down the strip and size.cy its
        // thickness across the columns; half of that centres it on the tick.
        const CSize size = dc.GetTextExtent(text);
        // Turned upward: the text ends c.cx below the axis line.
        dc.TextOut(label.x - size.cy / 2, y0 + size.cx + c.cx, text);
    }
}

void PaintTimeGrid(CDC& dc, const RECT& plot, TimeAxisInput in, const PhTimeAxisGdi& gdi) {
    CPen pen(PS_SOLID, 1, gdi.raster);
    fw::SavedDC selection(dc, &pen, gdi.font1);
    const CSize c = dc.GetTextExtent("C", 1);
    in.left = plot.left;
    in.right = plot.right;
    // Measured in the same font as in PaintTimeAxis, so equal left and right edges put the grid
    // lines under the same labels as the ticks.
    in.charHeight = c.cy;

    dc.MoveTo(plot.left, plot.top);
    dc.LineTo(plot.right - 1, plot.top);
    dc.LineTo(plot.right - 1, plot.bottom - 1);
    dc.LineTo(plot.left, plot.bottom - 1);
    dc.LineTo(plot.left, plot.top);
    for (const TimeAxisLabel& label : TimeAxisLabels(in)) {
        if (!label.drawn) continue;
        // A label on or past the right edge is drawn over the frame: with right 500, column 500
        // becomes 499.
        const int x = label.x >= plot.right ? plot.right - 1 : label.x;
        dc.MoveTo(x, plot.top);
        dc.LineTo(x, plot.bottom);
    }
}

} // namespace ph
