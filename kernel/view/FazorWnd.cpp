/*
 * Draws a phasor diagram in a pop-up window and keeps it in step with the view's cursor.
 * InitValues picks the values and their two scales, SetValViaCursor reads samples through those
 * values, and OnSize derives the geometry; painting just reads this stored state. A cursor move
 * takes a short path that paints over the old phasors, takes new samples and draws again, leaving
 * the dial alone. Values must therefore be chosen before samples are taken, and samples may not
 * change between drawing and erasing unless the window is invalidated. OnDestroy cuts the ties to
 * the view before PostNcDestroy frees the object.
 */
#include "kernel/view/FazorWnd.h"

#include "framework/core/GdiObjects.h"
#include "framework/gui/IconResources.h"
#include "framework/gui/PainterDC.h"
#include "kernel/base/PhHelpers.h"
#include "kernel/look/PhColors.h"
#include "kernel/look/PhFonts.h"
#include "kernel/model/PhPresentation.h"
#include "kernel/view/PhCursorView.h"

#include <QWidget>

namespace {

const fw::StringResource kFazorStrings[] = {
    {IDS_PH_FAZOR_TITLE, "Vector graph"},
};

constexpr int kLabelTick = 4; // the labelled ticks, outward from the circle
constexpr int kLabelGap = 8;  // circle to the near side of a label

void Line(CDC& dc, int x1, int y1, int x2, int y2) {
    dc.MoveTo(x1, y1);
    dc.LineTo(x2, y2);
}

// The eight short ticks: offsets (index into the layout's ticks) and signs per angle, from
// radius r (ticks 0, 1) to r + 5 (ticks 2, 3); x uses the first index, y the second.
struct ShortTick {
    int angle;
    int xTick, yTick; // 0: the sin 30 offset, 1: the cos 30 offset
    int sx, sy;
};
// With radius 80 the layout's ticks are 40, 69, 43 and 74, so the 30 degree entry runs from (cx -
// 40, cy - 69) to (cx - 43, cy - 74).
constexpr ShortTick kShortTicks[] = {
    {30, 0, 1, -1, -1}, {60, 1, 0, -1, -1}, {120, 1, 0, -1, 1}, {150, 0, 1, -1, 1},
    {210, 0, 1, 1, 1},  {240, 1, 0, 1, 1},  {300, 1, 0, 1, -1}, {330, 0, 1, 1, -1},
};

// Erasing ignores the value's own colour. A missing value has sample 0, so its phasor ends at the
// centre and the fallback colour covers no length.
COLORREF VectorColour(const CPhValue* value, const PhFazorGdi& gdi, bool draw) {
    if (!draw) return gdi.background;
    return value ? value->m_crColor : gdi.value;
}

void PaintVector(CDC& dc, const ph::FazorLayout& layout, double angle, float sample, float scale,
                 COLORREF colour) {
    CPoint end;
    if (!ph::FazorEndPoint(layout, angle, sample, scale, &end)) return;
    CPen pen(PS_SOLID, 1, colour);
    CPen* old = dc.SelectObject(&pen);
    Line(dc, layout.cx, layout.cy, end.x, end.y);
    // The old pen goes back before the local pen is destroyed, so the context does not keep a pen
    // that is gone.
    dc.SelectObject(old);
}

} // namespace

std::span<const fw::StringResource> FazorWndStrings() {
    return kFazorStrings;
}

namespace ph {

PhFazorGdi CurrentFazorGdi() {
    return PhFazorGdi{GetPhFont(PH_FONT_GRAPH), GetPhColor(PH_COLOR_BACKGND),
                      GetPhColor(PH_COLOR_VALUE), GetPhColor(PH_COLOR_SCALE)};
}

// Writes the three sample arrays and leaves both scales as InitValues set them, so phasor lengths
// stay comparable while the cursor moves.
void FazorTakeSamples(const FazorValues& values, const PHCURPOS& pos, FazorSamples& samples) {
    auto take = [&pos](const std::array<CPhValue*, 4>& group, std::array<float, 4>& out) {
        for (size_t i = 0; i < group.size(); ++i) {
            const float v = group[i] ? group[i]->Get(pos) : 0.0f;
            out[i] = ISPWOFF(v) ? 0.0f : v;
        }
    };
    take(values.voltages, samples.voltages);
    take(values.currents, samples.currents);
    take(values.factors, samples.factors);
}

void PaintFazorDial(CDC& dc, const FazorLayout& l, const PhFazorGdi& gdi) {
    fw::SavedDC saved(dc);
    CPen pen(PS_SOLID, 1, gdi.scale);
    dc.SelectObject(&pen);
    // The hollow brush keeps Ellipse from filling the inside of the circle.
    dc.SelectStockObject(NULL_BRUSH);
    if (gdi.font0) dc.SelectObject(gdi.font0);
    dc.SetTextColor(gdi.scale);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextAlign(TA_LEFT | TA_TOP);

    const RECT& c = l.circle;
    dc.Ellipse(&c);
    Line(dc, l.cx, c.top, l.cx, c.top - kLabelTick);
    Line(dc, l.cx, c.bottom, l.cx, c.bottom + kLabelTick);
    Line(dc, c.left, l.cy, c.left - kLabelTick, l.cy);
    Line(dc, c.right, l.cy, c.right + kLabelTick, l.cy);

    const CSize s0 = dc.GetTextExtent("0", 1);
    // Text is placed by its top left corner, so this label is raised by its own height too: circle
    // top 50 and text height 16 give y = 50 - 8 - 16 = 26.
    dc.TextOut(l.cx - s0.cx / 2, c.top - kLabelGap - s0.cy, "0", 1);
    const CSize s180 = dc.GetTextExtent("180", 3);
    dc.TextOut(l.cx - s180.cx / 2, c.bottom + kLabelGap, "180", 3);
    const CSize s90 = dc.GetTextExtent("90", 2);
    dc.TextOut(c.left - kLabelGap - s90.cx, l.cy - s90.cy / 2, "90", 2);
    const CSize s270 = dc.GetTextExtent("270", 3);
    dc.TextOut(c.right + kLabelGap, l.cy - s270.cy / 2, "270", 3);

    for (const ShortTick& t : kShortTicks) {
        const int x1 = l.cx + t.sx * l.ticks[static_cast<size_t>(t.xTick)];
        const int y1 = l.cy + t.sy * l.ticks[static_cast<size_t>(t.yTick)];
        const int x2 = l.cx + t.sx * l.ticks[static_cast<size_t>(t.xTick + 2)];
        const int y2 = l.cy + t.sy * l.ticks[static_cast<size_t>(t.yTick + 2)];
        Line(dc, x1, y1, x2, y2);
    }
}

void PaintFazorVectors(CDC& dc, const FazorLayout& layout, const FazorValues& values,
                       const FazorSamples& samples, const PhFazorGdi& gdi, bool draw) {
    fw::SavedDC saved(dc);
    // The fourth slot of each group stays empty, so three phases are drawn.
    for (size_t k = 0; k < 3; ++k) {
        const int phase = static_cast<int>(k);
        PaintVector(dc, layout, 120.0 * phase, samples.voltages[k], samples.voltageScale,
                    VectorColour(values.voltages[k], gdi, draw));
        const CPhValue* factor = values.factors[k];
        // Without a factor value the sample is 0 and uncoded, which gives the angle 120k: the
        // current then lies in the direction of its voltage.
        const bool coded = factor && (factor->m_dwFlags & PH_VAL_POWERFACTOR);
        const double angle = FazorCurrentAngle(phase, samples.factors[k], coded);
        PaintVector(dc, layout, angle, samples.currents[k], samples.currentScale,
                    VectorColour(values.currents[k], gdi, draw));
    }
}

// A frame ending at (1000, 700) gives the rectangle 800, 480, 1000, 700. The frame's left and top
// are not consulted, so a smaller frame lets the window reach beyond them.
RECT FazorWndPlace(const RECT& frame) {
    return RECT{frame.right - kFazorWndWidth, frame.bottom - kFazorWndHeight, frame.right,
                frame.bottom};
}

} // namespace ph

BEGIN_MESSAGE_MAP(CFazorWnd, CWnd)
ON_WM_CREATE()
ON_WM_SIZE()
ON_WM_ERASEBKGND()
ON_WM_PAINT()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CFazorWnd::CFazorWnd(IPhCursorView* pView)
    : m_pPresentation(pView ? pView->GetPresentation() : nullptr), m_pView(pView) {}

CFazorWnd::~CFazorWnd() = default;

BOOL CFazorWnd::CreateFazor(CWnd* pOwner, const RECT& frameWindow) {
    CString title;
    LoadString(title, IDS_PH_FAZOR_TITLE);
    const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_VISIBLE;
    if (!CreateEx(0, nullptr, title, style, ph::FazorWndPlace(frameWindow), pOwner, 0))
        return FALSE;
    m_hWnd->setWindowIcon(fw::LoadIconResource(IDI_PH_FAZOR));
    m_hWnd->setCursor(Qt::ArrowCursor);
    // Set only after creation succeeded. Until then PostNcDestroy does not delete the object, and
    // the caller that receives FALSE still owns it.
    m_bAutoDelete = true;
    return TRUE;
}

void CFazorWnd::InitValues() {
    m_pPresentation = m_pView ? m_pView->GetPresentation() : nullptr;
    if (!m_pPresentation) {
        // Clearing the values drops pointers into a presentation that is no longer there; zero
        // scales also make the phasors draw nothing.
        m_values = ph::FazorValues{};
        m_samples = ph::FazorSamples{};
        return;
    }
    ph::FazorChooseValues(*m_pPresentation, m_values);
    // The scales come from the stored extremes of the values and not from the cursor's samples, so
    // they need computing only when the values are chosen.
    m_samples.voltageScale = ph::FazorGroupScale(m_values.voltages);
    m_samples.currentScale = ph::FazorGroupScale(m_values.currents);
}

void CFazorWnd::OnPresentationChanged() {
    InitValues();
    PHCURPOS pos{0, 0.5f};
    if (m_pView) m_pView->GetCursor(&pos);
    SetValViaCursor(pos);
    // The old phasors were not painted over one by one, so a full repaint has to remove them.
    Invalidate();
}

void CFazorWnd::SetValViaCursor(const PHCURPOS& pos) {
    ph::FazorTakeSamples(m_values, pos, m_samples);
}

// The view is asked only whether it has a cursor. The position it reports is dropped and the
// caller's `pos` is returned, so the argument decides where samples are taken.
PHCURPOS CFazorWnd::CursorOr(const PHCURPOS& pos) const {
    PHCURPOS set;
    if (m_pView && m_pView->GetCursor(&set)) return pos;
    return PHCURPOS{0, 0.5f};
}

void CFazorWnd::OnCursorChanged(const PHCURPOS& pos) {
    if (!m_hWnd) return;
    CClientDC dc(this);
    CursorChangedOn(dc, pos);
}

// The first pass must still see the samples and layout of the last drawing, because it covers the
// same lines in the background colour. Taking the new samples earlier would leave the old phasors
// on screen.
void CFazorWnd::CursorChangedOn(CDC& dc, const PHCURPOS& pos) {
    // Phasors need no font: the shared fonts (perhaps the view's, in use) are left alone.
    const PhFazorGdi gdi = ph::CurrentFazorGdi();
    ph::PaintFazorVectors(dc, m_layout, m_values, m_samples, gdi, false);
    SetValViaCursor(CursorOr(pos));
    ph::PaintFazorVectors(dc, m_layout, m_values, m_samples, gdi, true);
}

void CFazorWnd::PaintAll(CDC& dc) {
    // The scope comes before CurrentFazorGdi, since graph font 0 is available only while the
    // device fonts exist.
    CPhFontsScope fonts(dc);
    const PhFazorGdi gdi = ph::CurrentFazorGdi();
    ph::PaintFazorDial(dc, m_layout, gdi);
    ph::PaintFazorVectors(dc, m_layout, m_values, m_samples, gdi, true);
}

int CFazorWnd::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    if (CWnd::OnCreate(lpCreateStruct) == -1) return -1;
    InitValues();
    // GetCursor leaves `pos` untouched when no cursor is set, so this preset serves as the
    // fallback. The samples are then ready before the first paint.
    PHCURPOS pos{0, 0.5f};
    if (m_pView) m_pView->GetCursor(&pos);
    SetValViaCursor(pos);
    return 0;
}

void CFazorWnd::Resize(CDC& dc) {
    CPhFontsScope fonts(dc);
    const PhFazorGdi gdi = ph::CurrentFazorGdi();
    fw::SavedDC saved(dc);
    // The label is measured in the font the dial is drawn with; another font would give margins
    // that do not fit the labels.
    if (gdi.font0) dc.SelectObject(gdi.font0);
    m_layout = ph::FazorResize(m_nWidth, m_nHeight, dc.GetTextExtent("240", 3));
}

void CFazorWnd::OnSize(UINT, int cx, int cy) {
    // A collapsed client area keeps the last usable size and layout.
    if (cx < 2 || cy < 2) return;
    m_nWidth = cx;
    m_nHeight = cy;
    CClientDC dc(this);
    Resize(dc);
    Invalidate();
}

BOOL CFazorWnd::OnEraseBkgnd(CDC* pDC) {
    if (!pDC) return FALSE;
    CRect client;
    GetClientRect(&client);
    // This has to be the colour that erases the phasors, or each cursor move would leave visible
    // traces.
    pDC->FillSolidRect(&client, GetPhColor(PH_COLOR_BACKGND));
    return TRUE;
}

void CFazorWnd::OnPaint() {
    CPaintDC dc(this);
    // The width is 0 until OnSize has accepted a size, and no layout exists before that. The paint
    // context is created regardless, as WM_PAINT requires.
    if (m_nWidth >= 1) PaintAll(dc);
}

void CFazorWnd::OnDestroy() {
    // The view is told while the pointer is still set; clearing the members afterwards keeps later
    // calls from reaching the view or its values.
    if (m_pView) m_pView->OnFazorDestroyed(this);
    m_pView = nullptr;
    m_pPresentation = nullptr;
    m_values = ph::FazorValues{};
    CWnd::OnDestroy();
}

void CFazorWnd::PostNcDestroy() {
    // No member may be touched after this point.
    if (m_bAutoDelete) delete this;
}
