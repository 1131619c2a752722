/*
 * Computes ranges, grid steps, tick rows, label texts and zone rows from plain numbers, with no
 * state between calls. A range from FitScaleRange leads to a step from ChooseGridStep, which
 * ScaleTicks turns into values and rows and LabelDecimals into a precision for ScaleLabel. Damaged
 * input such as NaN or a zero span is caught before it reaches a division or a loop.
 */
#include "kernel/model/PhScaleTicks.h"

#include "kernel/base/PhHelpers.h"

#include <algorithm>
#include <cmath>

namespace ph {

ScaleRange FitScaleRange(float min, float max) {
    ScaleRange r;
    if (ISPWOFF(min) || ISPWOFF(max)) return r;
    // A single value is widened to a real span: 5 and 5 become 4 and 6.
    if (min == max) {
        max += 1.0f;
        min -= 1.0f;
    }
    bool mirrored = false;
    // Negative data is turned into positive so that one rounding path serves all: -8 .. -3 becomes
    // 3 .. 8 and is mirrored back below. Mixed signs become symmetric: -3 .. 8 gives -8 .. 8.
    if (min < 0.0f) {
        if (max < 0.0f) {
            const float m = -max;
            max = -min;
            min = m;
            mirrored = true;
        } else {
            max = std::max(max, -min);
            min = -max;
        }
    }
    r.fitted = true;
    r.order = GetWeightNoFromLog(GetLogFloat(max));
    // How many decades the span lies below the maximum.
    const int d = GetLogFloat(max) - GetLogFloat(max - min);
    // A span comparable to the maximum is shown from zero, or symmetric around it. Only a span at
    // least two decades smaller keeps a lower end away from zero.
    if (d < 2) {
        const float a = GetMaxFloor(max, 0, 0);
        r.max = a;
        r.min = min >= 0.0f ? 0.0f : -a;
        if (mirrored) {
            r.min = -a;
            r.max = 0.0f;
        }
    } else {
        const float a = GetMaxFloor(max, d, 0);
        const float b = GetMaxFloor(min, d, 1);
        // Mirroring swaps the ends as well as the signs, so min stays below max.
        r.min = mirrored ? -a : b;
        r.max = mirrored ? -b : a;
    }
    return r;
}

GridStep ChooseGridStep(float span, int order, int height, int cy3) {
    // The number of steps allows two text heights for each, and at least one step: height 240 with
    // text 12 gives 10.
    const int n = std::max((height / std::max(cy3, 1)) / 2, 1);
    order = std::clamp(order, PH_WEIGHT_MIN, PH_WEIGHT_MAX);
    const float p = static_cast<float>(std::pow(10.0, GetWeightCoef(order)));
    const float s = span / p;
    float m = 1.0f;
    // k is never below 1, so small spans are enlarged first to reach steps under 1. Span 0.5 at
    // order 0 with n = 10: m = 100, r = 5, k = 5, and the step is 5 / 100 = 0.05.
    if (s < 10.0f) m = 10.0f;
    if (s < 1.0f) m = 100.0f;
    const float r = s * m / static_cast<float>(n);
    float k = 1.0f;
    if (r > 50000.0f) {
        k = 50000.0f;
    } else if (r > 1.0f) {
        // the smallest of 2, 5, 10, 20, 50, ... that is at least r; r <= 50000 ends it by 50000
        bool found = false;
        for (float decade = 1.0f; !found && decade <= 10000.0f; decade *= 10.0f) {
            for (const float mult : {2.0f, 5.0f, 10.0f}) {
                k = mult * decade;
                if (k >= r) {
                    found = true;
                    break;
                }
            }
        }
    }
    // Dividing by m and multiplying by p brings k back to plain units. The label width is judged
    // by k itself, before that conversion.
    return GridStep{k * p / m, k < 100.0f};
}

bool IsPaintable(const AxisFrame& frame) {
    // Callers that divide by the span check this first; RowOf does not check it itself.
    return std::isfinite(frame.dispMin) && std::isfinite(frame.dispMax) &&
           frame.dispMax > frame.dispMin && frame.bottom >= frame.top;
}

int RowOf(const AxisFrame& frame, float v) {
    const double h = static_cast<double>(frame.bottom) - frame.top;
    const double span = static_cast<double>(frame.dispMax) - frame.dispMin;
    double dy = std::trunc((static_cast<double>(frame.dispMin) - v) * h / span + 0.1);
    // Values far outside the range (a zone, a damaged sample) stay a few heights away.
    const double limit = 4.0 * (h + 1.0);
    // Written as a negation so that NaN is caught too. The bounds must come before the cast,
    // because converting an out-of-range double to int is undefined; a frame 100 high limits the
    // distance to 404 rows.
    if (!(dy >= -limit)) dy = -limit;
    if (dy > limit) dy = limit;
    return frame.bottom + static_cast<int>(dy);
}

std::vector<Tick> ScaleTicks(const AxisFrame& frame, float gridStep, int cy3, TickRule rule) {
    std::vector<Tick> ticks;
    if (!IsPaintable(frame)) return ticks;
    const bool stepValid = std::isfinite(gridStep) && gridStep > 0.0f;
    // One tick per row plus the two ends bounds the loop whatever the step does.
    const int64_t maxTicks = int64_t{frame.bottom} - frame.top + 2;
    float v = frame.dispMin;
    bool last = false;
    for (int64_t i = 0; i < maxTicks; ++i) {
        // The final tick is set exactly on the display maximum, wherever the steps would have
        // landed.
        if (v >= frame.dispMax) {
            v = frame.dispMax;
            last = true;
        }
        const int y = RowOf(frame, v);
        float next = stepValid ? v + gridStep : frame.dispMax;
        // Only the first advance is aligned: from 3 with step 5, 8 is cut to 5, and the following
        // ticks are 10, 15 and so on.
        if (i == 0 && stepValid) next = std::trunc(next / gridStep) * gridStep;
        // A step too small for the float value to move: go straight to the end.
        if (!(next > v)) next = frame.dispMax;
        const bool nearTop = next > frame.dispMax && y - frame.top <= cy3;
        // On the axis the tick just below the top gives way to the one at the maximum: in 0 ..
        // 10.2 over 102 rows with step 5 and text 12, the tick at 10 is dropped and 10.2 is kept.
        const bool omitTop = rule == TickRule::Axis ? nearTop && !last : nearTop;
        // The second tick can fall right above the display minimum, where its label would run into
        // the first one.
        const bool nearFirst = i == 1 && frame.bottom - y <= cy3;
        if (!omitTop && !nearFirst) ticks.push_back(Tick{v, y});
        if (last) break;
        v = next;
    }
    return ticks;
}

int LabelDecimals(float stepInOrder) {
    const double s = std::fabs(static_cast<double>(stepInOrder));
    if (!std::isfinite(s) || s == 0.0) return 0;
    const int e = static_cast<int>(std::floor(std::log10(s)));
    // 0.5 has exponent -1 and gets one decimal, 0.05 gets two, 20 gets none.
    return e > 0 ? 0 : std::min(-e, 10);
}

CString ScaleLabel(float v, int order, float coef, int decimals, uint32_t flags) {
    float u = order != 0 ? v / coef : v;
    // Rounding comes before the sign test, so a value that rounds to zero is marked "L" and not
    // "C".
    u = RoundFloat(u, decimals);
    const char* suffix = "";
    // The literals must match PH_SCALE_POWERFACTOR and PH_SCALE_LC in PhScale.h. With both set,
    // power factor wins: -0.9 becomes "0.1C".
    if (flags & 0x10) {
        suffix = u < 0.0f ? "C" : "L";
        u = u < 0.0f ? u + 1.0f : 1.0f - u;
    } else if (flags & 0x20) {
        suffix = u < 0.0f ? "C" : "L";
        u = std::fabs(u);
    }
    CString text;
    text.Format("%.*f%s", decimals, static_cast<double>(u), suffix);
    return text;
}

CString SampleLabel(bool wideLabels, uint32_t flags, float dispMin) {
    CString text = wideLabels ? "33333." : "3333.";
    if (flags & 0x20) text += "C";
    if (dispMin < 0.0f) text += "-";
    return text;
}

CString RasterText(float stepInOrder, const char* prefixUnit) {
    CString number;
    number.Format("%.2f", static_cast<double>(stepInOrder));
    // Zeros go before the point: "10.00" becomes "10." and then "10". The point stops the first
    // trim, so zeros of the whole part survive.
    number.TrimRight('0');
    number.TrimRight('.');
    CString text;
    text.Format("%s%s/d", number.c_str(), prefixUnit);
    return text;
}

ZoneRows ZoneRowsOf(const AxisFrame& frame, float zoneMin, float zoneMax) {
    ZoneRows rows;
    // The negated test also rejects a NaN zone edge. A zone that just touches the range is still
    // visible.
    if (!IsPaintable(frame) || !(zoneMin <= frame.dispMax && zoneMax >= frame.dispMin)) return rows;
    const double h = static_cast<double>(frame.bottom) - frame.top;
    const double span = static_cast<double>(frame.dispMax) - frame.dispMin;
    auto above = [&](float z) {
        return static_cast<int>(
            std::trunc((static_cast<double>(z) - frame.dispMin) * h / span + 0.1));
    };
    rows.visible = true;
    // Edges outside the range are set to the frame, so only values inside it are converted: zone 4
    // .. 12 on 0 .. 10 over rows 0 .. 100 gives yLow 60 and yHigh 0.
    rows.yLow = zoneMin < frame.dispMin ? frame.bottom : frame.bottom - above(zoneMin);
    rows.yHigh = zoneMax > frame.dispMax ? frame.top : frame.bottom - above(zoneMax);
    return rows;
}

} // namespace ph
