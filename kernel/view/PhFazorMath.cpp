/*
 * Turns a client size, a set of panels and samples into the geometry of a phasor diagram.
 * FazorResize supplies the dial, FazorChooseValues the values and FazorGroupScale the divisor that
 * makes a group's largest sample reach the inner rectangle. FazorCurrentAngle and FazorEndPoint
 * then convert one sample at a time into a pixel position. The functions keep no state of their
 * own, and bad input ends in a fallback angle or a false result.
 */
#include "kernel/view/PhFazorMath.h"

#include "kernel/base/PhHelpers.h"
#include "kernel/model/PhPanel.h"
#include "kernel/model/PhPresentation.h"
#include "kernel/model/PhValue.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

namespace ph {

namespace {

constexpr double kDegree = std::numbers::pi / 180.0;
constexpr int kGroupValues = 3;
constexpr double kMaxLength = 1 << 20; // pixels

// Adds 0.5 and truncates toward zero: a non-negative offset rounded to the nearest pixel.
int HalfUp(double v) {
    return static_cast<int>(std::trunc(v + 0.5));
}

int Round(double v) {
    return static_cast<int>(std::lround(v));
}

bool HasValues(const CPhPanel* panel) {
    return panel && panel->m_nValues >= kGroupValues;
}

// The first panel of the class among all panels (of that number when one is given).
const CPhPanel* FirstPanel(const CPhPresentation& p, const char* classId,
                           std::optional<int32_t> number = std::nullopt) {
    for (int i = 0; i < p.GetPanelCount(); ++i) {
        const CPhPanel* panel = p.GetPanel(i);
        if (panel && panel->IsFromClass(classId) && (!number || panel->m_nNumber == *number))
            return panel;
    }
    return nullptr;
}

// The first panel of the class among the shown panels, in their shown order.
const CPhPanel* FirstShownPanel(const CPhPresentation& p, const char* classId) {
    for (int32_t index : p.GetShownPanels()) {
        const CPhPanel* panel = p.GetPanel(index);
        if (panel && panel->IsFromClass(classId)) return panel;
    }
    return nullptr;
}

// The group is emptied first, and the count is limited to 0 .. 3, so a panel with two values
// leaves the third slot null instead of holding a value from before.
void TakeGroup(const CPhPresentation& p, const CPhPanel& panel, std::array<CPhValue*, 4>& group) {
    group.fill(nullptr);
    const int n = std::clamp(panel.m_nValues, 0, kGroupValues);
    for (int i = 0; i < n; ++i) group[static_cast<size_t>(i)] = p.GetValue(panel.m_nValIdx[i]);
}

} // namespace

FazorLayout FazorResize(int width, int height, CSize text240) {
    FazorLayout l;
    // Each side keeps 12 pixels plus the label's extent. A 200 x 220 client with a 24 x 16 label
    // allows 164 by height and 128 by width, so the diameter is 128 and the circle starts at (36,
    // 46).
    const int d = std::max(0, std::min(height - 2 * text240.cy - 24, width - 2 * text240.cx - 24));
    l.circle.left = (width - d) / 2;
    l.circle.top = (height - d) / 2;
    l.circle.right = l.circle.left + d;
    l.circle.bottom = l.circle.top + d;
    // Phasors are measured against this smaller rectangle, so painting one over in the background
    // colour does not cut into the circle.
    l.inner = RECT{l.circle.left + 2, l.circle.top + 2, l.circle.right - 2, l.circle.bottom - 2};
    l.cx = width / 2;
    l.cy = height / 2;
    l.radius = d / 2;
    // exact: sin 30 = 1/2, so that a half pixel rounds up
    const double s = 0.5;
    const double c = std::sqrt(3.0) / 2;
    l.ticks = {Round(l.radius * s), Round(l.radius * c), Round((l.radius + 5) * s),
               Round((l.radius + 5) * c)};
    return l;
}

double FazorNormalAngle(double a) {
    // Adding to or subtracting from an infinite angle never changes it, so the loops below would
    // not end.
    if (!std::isfinite(a)) return 0.0;
    while (a < 0) a += 360.0;
    while (a > 360.0) a -= 360.0;
    return a;
}

double FazorCurrentAngle(int k, float x, bool deviationCoded) {
    const double base = 120.0 * k;
    if (!std::isfinite(x)) return base;
    // For k = 1 and x = 0.5 an uncoded sample gives 120 - 30 = 90 degrees. The coded form gives
    // arccos(0.5) = 60, hence 60 degrees, and x = -0.5 gives 180.
    if (!deviationCoded) return base - std::asin(std::clamp<double>(x, -1.0, 1.0)) / kDegree;
    // The limit of 2 keeps 1 - |dev| within -1 .. 1, outside which acos has no result.
    const double dev = std::clamp<double>(x, -2.0, 2.0);
    const double phi = std::acos(1.0 - std::fabs(dev)) / kDegree;
    return dev >= 0 ? base - phi : base + phi;
}

bool FazorEndPoint(const FazorLayout& layout, double angle, float sample, float scale,
                   CPoint* end) {
    if (!end || scale == 0.0f || !std::isfinite(scale) || !std::isfinite(sample)) return false;
    const int half = (layout.inner.right - layout.inner.left) / 2;
    // A sample far beyond a tiny scale stays a line far outside the window, never an overflow.
    const double length =
        std::clamp(half * static_cast<double>(sample) / scale, -kMaxLength, kMaxLength);
    if (!std::isfinite(length)) return false;
    const double a = FazorNormalAngle(angle);
    // The signs carry the quadrant because the offsets use absolute sines and cosines, and y grows
    // downward. At 120 degrees, with half = 62, sample 5 and scale 10, the length is 31 and the
    // end lies at (cx - 27, cy + 16).
    const int sx = a < 180.0 ? -1 : 1;
    const int sy = a < 90.0 ? -1 : a < 270.0 ? 1 : -1;
    end->x = layout.cx + sx * HalfUp(std::fabs(std::sin(a * kDegree)) * length);
    end->y = layout.cy + sy * HalfUp(std::fabs(std::cos(a * kDegree)) * length);
    return true;
}

void FazorChooseValues(const CPhPresentation& presentation, FazorValues& values) {
    const CPhPanel* voltage = FirstPanel(presentation, "Voltage");
    if (!voltage) return;
    TakeGroup(presentation, *voltage, values.voltages);
    const CPhPanel* current = FirstShownPanel(presentation, "Current");
    if (!current) return;
    TakeGroup(presentation, *current, values.currents);
    // The factor panel is matched by the current panel's number, so the angles belong to the
    // currents being shown.
    const CPhPanel* factor = FirstPanel(presentation, "PwFactor", current->m_nNumber);
    if (!factor) return;
    TakeGroup(presentation, *factor, values.factors);
}

bool FazorCanShow(const CPhPresentation& presentation) {
    return HasValues(FirstPanel(presentation, "Voltage")) &&
           HasValues(FirstShownPanel(presentation, "Current")) &&
           HasValues(FirstShownPanel(presentation, "PwFactor"));
}

float FazorGroupScale(const std::array<CPhValue*, 4>& group) {
    float scale = 0.0f;
    for (const CPhValue* value : group) {
        if (!value || (value->m_dwFlags & PH_VAL_BITS)) continue;
        float lo = 0, hi = 0;
        if (!value->GetMinMax(&lo, &hi)) continue;
        // Both ends count, since a range of -12 .. 10 has its largest magnitude at the low end.
        scale = std::max({scale, std::fabs(lo), std::fabs(hi)});
    }
    return scale;
}

} // namespace ph
