/*
 * Draws one value of a presentation into the plot rectangle as a curve, a staircase, columns or
 * bit lines. Paint chooses the painter from the value's flags; the painter turns the paint record
 * into scales, has the ph:: geometry functions work out pixel paths or rectangles, and sends these
 * to the CDC. Painting is not read-only: the line painters may raise the value's pen width, and
 * the column painter may reset the record's column index.
 */
#include "kernel/model/PhValuePaint.h"

#include "framework/core/DC.h"
#include "framework/core/GdiObjects.h"
#include "kernel/model/PhValue.h"
#include "kernel/model/PhValuePaintGeometry.h"

#include <vector>

namespace {

// Selects a pen (and a brush) for one painter and puts back what was selected before; with
// nothing before, stock objects, so that the context keeps no pointer to ours once they are gone.
class GdiScope {
public:
    GdiScope(CDC& dc, CPen& pen, CBrush* brush = nullptr)
        : dc_(dc), oldPen_(dc.SelectObject(&pen)), brush_(brush != nullptr),
          oldBrush_(brush ? dc.SelectObject(brush) : nullptr) {}
    ~GdiScope() {
        if (oldPen_)
            dc_.SelectObject(oldPen_);
        else
            dc_.SelectStockObject(BLACK_PEN);
        if (!brush_) return;
        if (oldBrush_)
            dc_.SelectObject(oldBrush_);
        else
            dc_.SelectStockObject(WHITE_BRUSH);
    }
    GdiScope(const GdiScope&) = delete;
    GdiScope& operator=(const GdiScope&) = delete;

private:
    CDC& dc_;
    CPen* oldPen_;
    // Kept apart from oldBrush_, which is null both when no brush was passed and when none was
    // selected before; only the second case needs the stock brush.
    bool brush_;
    CBrush* oldBrush_;
};

// Monochrome wins over the scheme flag, and the scheme over the value's own colour.
COLORREF LineColour(const CPhValue& value, const PHPAINTVAL& paint, COLORREF schemeValue) {
    if (paint.bMono) return 0;
    if (paint.dwFlags & PH_DISPLAY_SIGNALSCHEME) return schemeValue;
    return value.m_crColor;
}

// The path in one call: the context draws it as its moves and lines one by one.
void Draw(CDC& dc, const ph::PenPath& path) {
    std::vector<POINT> points(path.size());
    std::vector<BYTE> types(path.size());
    for (size_t i = 0; i < path.size(); ++i) {
        points[i] = POINT{path[i].x, path[i].y};
        types[i] = path[i].draw ? PT_LINETO : PT_MOVETO;
    }
    dc.PolyDraw(points.data(), types.data(), static_cast<int>(path.size()));
}

// The line painters' frame: nothing to paint without both scales.
struct LineFrame {
    ph::PositionScale xs;
    ph::LevelScale ys;
};
std::optional<LineFrame> MakeLineFrame(const PHPAINTVAL& paint) {
    const auto xs = ph::MakePositionScale(paint);
    const auto ys = ph::MakeLevelScale(paint);
    if (!xs || !ys) return std::nullopt;
    return LineFrame{*xs, *ys};
}

} // namespace

// The order of the tests matters: bits win over columns, and columns over steps. A value with both
// the column and step flags is painted as columns, where the step flag then selects side-by-side
// placement.
void CPhValue::Paint(CDC* dc, PHPAINTVAL* paint, COLORREF schemeValue) {
    if (m_dwFlags & PH_VAL_BITS)
        PaintAsBits(dc, paint, schemeValue);
    else if (m_dwFlags & PH_VAL_COLUMNS)
        PaintAsColumns(dc, paint, schemeValue);
    else if (!(m_dwFlags & PH_VAL_STEPS))
        PaintAsCont(dc, paint, schemeValue);
    else
        PaintAsSteps(dc, paint, schemeValue);
}

void CPhValue::PaintAsCont(CDC* dc, PHPAINTVAL* paint, COLORREF schemeValue) {
    if (m_nPenWidth < 1) m_nPenWidth = 1;
    const auto frame = MakeLineFrame(*paint);
    if (!frame) return;
    CPen pen(PS_SOLID, m_nPenWidth, LineColour(*this, *paint, schemeValue));
    // Declared after the pen, so it is destroyed first and the pen is deselected before it is
    // deleted.
    GdiScope scope(*dc, pen);
    dc->SetBkMode(TRANSPARENT);
    // With 10000 positions on 500 pixels the step is 10000 / 500 * 2 = 40. A step of 1 means all
    // dots or fewer positions than pixels.
    const uint64_t step = ph::ThinningStep(frame->xs, paint->bAllDots != 0);
    // Every position: a column of many is laid as one run where that gives the same pixels.
    if (step == 1 && m_nPenWidth == 1 && dc->HasExactPixels() && dc->GetROP2() == R2_COPYPEN) {
        Draw(*dc, ph::AllDotsPath(*this, *paint, frame->xs, frame->ys));
        return;
    }
    Draw(*dc, ph::ContPath(*this, *paint, frame->xs, frame->ys, step));
}

void CPhValue::PaintAsSteps(CDC* dc, PHPAINTVAL* paint, COLORREF schemeValue) {
    const auto frame = MakeLineFrame(*paint);
    // With more positions than pixels the continuous painter takes over, before a pen is made
    // here, as it selects its own.
    if (frame && frame->xs.span > frame->xs.width) {
        PaintAsCont(dc, paint, schemeValue);
        return;
    }
    if (m_nPenWidth < 1) m_nPenWidth = 1;
    if (!frame) return;
    CPen pen(PS_SOLID, m_nPenWidth, LineColour(*this, *paint, schemeValue));
    GdiScope scope(*dc, pen);
    dc->SetBkMode(TRANSPARENT);
    const uint64_t step = ph::ThinningStep(frame->xs, paint->bAllDots != 0);
    Draw(*dc, ph::StepsPath(*this, *paint, frame->xs, frame->ys, step));
}

void CPhValue::PaintAsColumns(CDC* dc, PHPAINTVAL* paint, COLORREF schemeValue) {
    // only stepwise values stand side by side
    if (!(m_dwFlags & PH_VAL_STEPS)) paint->nColIndex = 0;
    const auto frame = MakeLineFrame(*paint);
    if (!frame) return;
    const bool mono = paint->bMono != 0;
    const COLORREF colour = LineColour(*this, *paint, schemeValue);
    CBrush brush;
    if (mono)
        brush.CreateHatchBrush(ph::ColumnHatch(paint->nColIndex), 0);
    else
        brush.CreateSolidBrush(colour);
    CPen pen(PS_SOLID, 1, colour);
    GdiScope scope(*dc, pen, &brush);
    dc->SetBkMode(TRANSPARENT);
    const uint64_t step = ph::ThinningStep(frame->xs, paint->bAllDots != 0);
    // A value that is not stepwise gets W / S pixels: 600 pixels over 200 positions give 3.
    const int width = ph::ColumnWidth(*this, frame->xs, paint->nColWidth);
    for (const ph::Column& c :
         ph::Columns(*this, *paint, frame->xs, frame->ys, step, width, paint->nColIndex)) {
        // A sample on the zero line has top equal to bottom: nothing is filled, but in monochrome
        // the outline still leaves a flat line.
        if (c.rect.top < c.rect.bottom) dc->FillRect(&c.rect, &brush);
        if (mono) Draw(*dc, ph::ColumnOutline(c.rect));
    }
}

void CPhValue::PaintAsBits(CDC* dc, PHPAINTVAL* paint, COLORREF schemeValue) {
    const auto xs = ph::MakePositionScale(*paint);
    if (!xs) return;
    CPen pen(PS_SOLID, 1, paint->bMono ? 0 : schemeValue);
    GdiScope scope(*dc, pen);
    dc->SetBkMode(TRANSPARENT);
    const int band = ph::BitHalfBand(paint->nLinePitch);
    const std::vector<ph::BitStretch> stretches =
        ph::BitStretches(*this, *paint, *xs, ph::ThinningStep(*xs, paint->bAllDots != 0));
    // For bit values the pen width field holds the number of bits; it is limited to 32, which
    // keeps the shift below valid.
    const int count = ph::BitCount(*this);
    for (int k = 0; k < count; ++k) {
        // With top 100, pitch 8 and gap 4, bit 5 lies at 100 + 48 + 4 = 152, and its band covers
        // rows 150 to 154.
        const int base = ph::BitBaseLine(paint->rect.top, paint->nLinePitch, paint->nGroupGap, k);
        const DWORD mask = DWORD{1} << k;
        for (const ph::BitStretch& s : stretches) {
            if (s.bits & mask) {
                for (int y = base - band; y <= base + band; ++y) {
                    dc->MoveTo(s.x0, y);
                    dc->LineTo(s.x1, y);
                }
            }
            // Drawn for clear bits too, so a 0 shows as a thin line.
            dc->MoveTo(s.x0, base);
            dc->LineTo(s.x1, base);
        }
    }
}
