/*
 * Works out where the labels of the telegram, event and value axes go and what they say, using
 * plain numbers and no device context. For the time axes, TlgAxisLayout or EventAxisLayout fills a
 * layout, SignalAxisStep picks a step from the label slots the width allows, and SignalAxisLabels
 * places the labels and then flags the crowded ones. Value axes take the same path in floating
 * point through ValueAxisSpacingOf and ValueAxisLabels. A step of 0, an empty optional or an empty
 * vector means there is nothing to draw.
 */
#include "kernel/model/PhSignalAxes.h"

#include "kernel/base/PhHelpers.h"

#include <algorithm>
#include <cmath>

namespace ph {

namespace {

constexpr int64_t kTopRung = 10'000'000;

// Far outside the plot only the side matters; keep a column within int.
int Column(int left, double dx) {
    // The clamp must come before the cast, because converting a double outside the range of int is
    // undefined.
    return left + static_cast<int>(std::clamp(std::trunc(dx), -1e9, 1e9));
}

// floor(a / b) for b > 0.
int64_t FloorDiv(int64_t a, int64_t b) {
    const int64_t q = a / b;
    // C++ division rounds toward zero, so a negative quotient with a remainder has to go one
    // lower: -7 / 5 is -1 with remainder -2, and the result is -2.
    return (a % b != 0 && a < 0) ? q - 1 : q;
}

// The visible times t0 and t0 + visible; false when they do not fit 64 bits.
bool VisibleTimes(const SignalAxisLayout& s, int64_t* t0, int64_t* visible) {
    // The sum itself is thrown away; it is formed only to prove that t0 + visible fits, so
    // SignalAxisLabels can add the two unchecked.
    int64_t end = 0;
    return !__builtin_mul_overflow(s.period, int64_t{s.first}, t0) &&
           !__builtin_mul_overflow(s.period, s.intervals, visible) &&
           !__builtin_add_overflow(*t0, *visible, &end);
}

// The omission rule of every axis here: the label before the last one crowding the right edge,
// and label 1 crowding the left edge.
template <class Label>
void LeaveOutCrowded(std::vector<Label>& labels, int left, int right, int room) {
    // Labels are flagged and not erased, so the indexes stay valid during the loop. With three
    // labels, label 1 is also the one before the last and either edge can drop it.
    const size_t n = labels.size();
    for (size_t i = 0; i < n; ++i) {
        Label& label = labels[i];
        if (i + 2 == n && right - label.x <= room) label.drawn = false;
        if (i == 1 && label.x - left <= room) label.drawn = false;
    }
}

} // namespace

int64_t SignalLabelStep(int64_t q, int64_t visible) {
    if (q <= 10) return std::max<int64_t>(q, 1);
    // The rungs run downward, so the first match is the right one. For q = 1500 nothing matches
    // until e = 1000, where q > e gives 2000; q = 700 matches 5e at e = 100 and gives 1000.
    for (int64_t e = kTopRung; e >= 10; e /= 10) {
        if (q > 5 * e) return e == kTopRung ? std::max<int64_t>(visible, 1) : 10 * e;
        if (q > 2 * e) return 5 * e;
        if (q > e) return 2 * e;
    }
    return q; // not reached: q > 10 is caught by the last rung
}

int64_t SignalAxisStep(const SignalAxisLayout& layout) {
    const int width = layout.right - layout.left;
    if (layout.period < 1 || layout.intervals < 1 || width < 1) return 0;
    int64_t t0 = 0;
    int64_t visible = 0;
    if (!VisibleTimes(layout, &t0, &visible)) return 0;
    // Half of the places that fit are left free. Width 400 and room 10 give 20 slots; 3000 visible
    // units then make q = 150 and a step of 200. A width below two rooms gives 0 slots, and q
    // becomes the whole visible time.
    const int slots = (width / std::max(1, layout.room)) / 2;
    const int64_t q = slots ? visible / slots : visible;
    return SignalLabelStep(q, visible);
}

std::vector<SignalAxisLabel> SignalAxisLabels(const SignalAxisLayout& layout) {
    std::vector<SignalAxisLabel> labels;
    const int64_t step = SignalAxisStep(layout);
    if (step < 1) return labels;
    int64_t t0 = 0;
    int64_t visible = 0;
    // The result needs no test: SignalAxisStep has returned 0 for times that do not fit.
    VisibleTimes(layout, &t0, &visible);
    const int64_t tEnd = t0 + visible;

    std::vector<int64_t> times{t0};
    // Label 1: the first time after t0 that lies a whole number of steps from the alignment.
    int64_t t = tEnd;
    // The + 1 makes label 1 lie strictly after t0, so t0 is not repeated. With t0 = 0, align = 500
    // and step = 200 the floor is -3, k is -2 and the first label is at 100; 300 and 500 follow,
    // so the alignment point gets a label itself. If the product or sum overflows, t stays at tEnd
    // and only the two end labels remain.
    const int64_t k = FloorDiv(t0 - layout.align, step) + 1;
    int64_t aligned = 0;
    if (!__builtin_mul_overflow(k, step, &aligned) &&
        !__builtin_add_overflow(layout.align, aligned, &aligned)) {
        t = aligned;
    }
    // The cap bounds the list when steps are finer than columns; the size() + 1 in the loop keeps
    // a place for tEnd.
    const size_t maxLabels = static_cast<size_t>(layout.right - layout.left) + 2;
    while (times.size() + 1 < maxLabels && t < tEnd) {
        times.push_back(t);
        if (__builtin_add_overflow(t, step, &t)) break;
    }
    times.push_back(tEnd);

    const int width = layout.right - layout.left;
    for (const int64_t time : times) {
        const double dx =
            static_cast<double>(time - t0) * width / static_cast<double>(layout.intervals);
        // dx is still in columns times the period. The 0.1 lifts a quotient that rounding left
        // just below a whole number, and the integer division by the period then gives the column:
        // 500 units at width 400, 100 intervals and period 20 give 2000 / 20 = 100. No time lies
        // before t0, so the unsigned cast is valid.
        const auto whole = static_cast<uint64_t>(std::trunc(dx + 0.1));
        const auto columns = static_cast<double>(whole / static_cast<uint64_t>(layout.period));
        labels.push_back({time, Column(layout.left, columns), true});
    }
    LeaveOutCrowded(labels, layout.left, layout.right, layout.room);
    return labels;
}

SignalAxisLayout TlgAxisLayout(int64_t period, DWORD first, DWORD last, int left, int right,
                               int room) {
    // An empty or reversed range becomes 0 intervals, which SignalAxisStep rejects; a plain DWORD
    // difference would wrap to a huge span.
    const int64_t span = last > first ? int64_t{last} - first : 0;
    return {period, 0, first, span, left, right, room};
}

SignalAxisLayout EventAxisLayout(DWORD period, DWORD pretrigger, DWORD first, DWORD last, int left,
                                 int right, int room) {
    // One interval fewer than last - first, the same divisor as in TriggerMarkX, so the mark and
    // the labels share one scale. Adjacent positions leave 0 intervals and no axis.
    const int64_t intervals = last > first ? int64_t{last} - first - 1 : 0;
    return {int64_t{period}, int64_t{pretrigger}, first, intervals, left, right, room};
}

CString SignalLabelText(int64_t v, int64_t period) {
    CString text;
    if (v % 1000 == 0) {
        text.Format("%lld", static_cast<long long>(v / 1000));
        return text;
    }
    text.Format("%.3f", static_cast<double>(v) / 1000.0);
    // The decimals finer than the sample period are zeros; only zeros are cut, so that a label
    // between two samples keeps its value.
    int zeros = 0;
    // A period of 100 allows two zeros to go: 1500 becomes "1.5", while 1250 becomes "1.25"
    // because the cut stops at the 5. The cut can't reach the decimal point, as multiples of 1000
    // have returned above. The p > 0 test keeps a period of 0 from counting zeros.
    for (int64_t p = period; p > 0 && p % 10 == 0 && zeros < 3; p /= 10) ++zeros;
    int length = text.GetLength();
    while (zeros-- > 0 && length > 0 && text[length - 1] == '0') --length;
    return text.Left(length);
}

std::optional<int> TriggerMarkX(DWORD period, DWORD pretrigger, DWORD first, DWORD last, int left,
                                int width) {
    // The order matters: last < first is ruled out before the unsigned subtraction, and a distance
    // below 2 would make the divisor below zero or less.
    if (period == 0 || last < first || last - first < 2) return std::nullopt;
    const DWORD p = pretrigger / period;
    if (p < first || p > last) return std::nullopt;
    // Widened before multiplying so the product does not wrap. Period 50, pretrigger 1000,
    // positions 0 to 101 and width 400 give p = 20 and 20 * 400 / 100 = 80 columns.
    const int64_t dx = int64_t{p - first} * width / (int64_t{last} - first - 1);
    return left + static_cast<int>(dx);
}

std::optional<TlgSignalTiming> TlgSignalTimingOf(int system) {
    // ms from the telegram's start: the first signal, and the distance of two signals
    static constexpr TlgSignalTiming kTimings[] = {
        {5320, 1333}, // 1 I-M
        {5660, 1333}, // 2 I-I
        {2660, 666},  // 3 I-Ik
        {1580, 640},  // 4 Ric-b
        {870, 577},   // 5 Sem50
    };
    if (system < 1 || system > static_cast<int>(std::size(kTimings))) return std::nullopt;
    // Systems count from 1, so the order of the table rows is part of the contract.
    return kTimings[system - 1];
}

std::vector<TlgNameColumn> TlgNameColumns(const TlgSignalTiming& timing, int sigCount,
                                          int64_t period, DWORD first, DWORD last, int left,
                                          int width, int maxNameWidth) {
    std::vector<TlgNameColumn> columns;
    int64_t visible = 0;
    int64_t start = 0;
    int64_t end = 0;
    if (last < first || period < 1 || timing.distance < 1 || width < 1 ||
        __builtin_mul_overflow(int64_t{last} - first, period, &visible) ||
        __builtin_mul_overflow(int64_t{first}, period, &start) ||
        __builtin_mul_overflow(int64_t{last}, period, &end) || visible < 1) {
        return columns;
    }
    // All names or none: 10000 ms at a distance of 1333 hold 7 signals, which pass with 8 places
    // (width 800, names 100 wide) but not with 6 (names 120 wide).
    if (visible / timing.distance >= width / std::max(1, maxNameWidth)) return columns;
    for (int j = 0; j < sigCount; ++j) {
        const int64_t time = timing.offset + int64_t{j} * timing.distance;
        // Times grow with j, so the first one past the end finishes the loop, while early ones are
        // only skipped. The stored j stays the signal's own number, not its place in the result.
        if (time >= end) break;
        if (time < start) continue;
        columns.push_back({j, left + static_cast<int>((time - start) * width / visible)});
    }
    return columns;
}

std::optional<ValueAxisSpacing> ValueAxisSpacingOf(const ValueAxisInput& in) {
    const int width = in.right - in.left;
    if (!std::isfinite(in.step) || in.step == 0.0f || in.last <= in.first || width < 1) {
        return std::nullopt;
    }
    ValueAxisSpacing s;
    const auto span = static_cast<float>(in.last - in.first);
    s.x0 = static_cast<float>(in.first) * in.step + in.origin;
    s.x1 = span * in.step + s.x0;
    const float range = s.x1 - s.x0;
    if (!std::isfinite(s.x0) || !std::isfinite(s.x1) || !std::isfinite(range) || range == 0.0f) {
        return std::nullopt;
    }
    const int slots = std::max(1, (width / std::max(1, in.room)) / 2);
    const int weight = std::clamp(in.weight, PH_WEIGHT_MIN, PH_WEIGHT_MAX);
    s.factor = std::pow(10.0, GetWeightCoef(weight));
    const double d = range / s.factor;
    // Small ranges are scaled up so that n can stay a whole number of at least 1 and still give
    // steps of 0.1 or 0.01. With 10 slots and factor 1, a range of 3 gives mult 10, q = 3, n = 5,
    // a spacing of 0.5 and one decimal; a range of 230 gives q = 23, n = 50 and no decimals.
    const double mult = d >= 10 ? 1 : d >= 1 ? 10 : 100;
    const double q = d * mult / slots;
    double n = 1;
    if (q > 50000) {
        n = 50000;
    } else if (q > 1) {
        // the smallest of 2, 5, 10, 20, 50, 100 … that is at least q
        n = 0;
        // The inner break leaves only the inner loop; n != 0 ends the outer one. It ends by decade
        // 10000, since q is at most 50000 here.
        for (double decade = 1; n == 0; decade *= 10) {
            for (const double m : {2.0, 5.0, 10.0}) {
                if (m * decade >= q) {
                    n = m * decade;
                    break;
                }
            }
        }
    }
    s.spacing = n * s.factor / mult;
    s.decimals = std::max(0, -static_cast<int>(std::floor(std::log10(std::fabs(n / mult)))));
    return s;
}

std::vector<ValueAxisLabel> ValueAxisLabels(const ValueAxisInput& in) {
    std::vector<ValueAxisLabel> labels;
    const std::optional<ValueAxisSpacing> s = ValueAxisSpacingOf(in);
    if (!s) return labels;
    const double x0 = s->x0;
    const double x1 = s->x1;
    std::vector<double> values{x0};
    // Gives the next multiple of the spacing: for x0 = 2.3 and spacing 0.5, trunc(5.6) = 5 gives
    // 2.5. For x0 = 2.5 it gives 3.0, so x0 is not labelled twice.
    double v = s->spacing * std::trunc((x0 + s->spacing) / s->spacing);
    const size_t maxLabels = static_cast<size_t>(in.right - in.left) + 2;
    // The test against values.back() ends the loop when the spacing is too small to change v in a
    // double.
    while (values.size() + 1 < maxLabels && v < x1 && v > values.back()) {
        values.push_back(v);
        v += s->spacing;
    }
    values.push_back(x1);

    const double width = static_cast<double>(in.right) - in.left;
    const double range = x1 - x0;
    for (const double value : values) {
        labels.push_back({value, Column(in.left, (value - x0) * width / range + 0.1), true});
    }
    LeaveOutCrowded(labels, in.left, in.right, in.room);
    return labels;
}

CString ValueLabelText(double v, const ValueAxisSpacing& spacing, int weight, DWORD flags) {
    const double scaled = weight != 0 ? v / spacing.factor : v;
    // Rounding comes before the sign test, so the letter matches the printed number. With the
    // power-factor flag 0.2 shows as 0.8 L and -0.1 as 0.9 C; that flag wins if both are set.
    const float t = RoundFloat(static_cast<float>(scaled), spacing.decimals);
    double shown = t;
    const char* mark = "";
    if (flags & PH_VGRAPH_POWERFACTOR) {
        shown = t >= 0 ? 1.0f - t : t + 1.0f;
        mark = t >= 0 ? "L" : "C";
    } else if (flags & PH_VGRAPH_LC) {
        shown = t >= 0 ? t : -t;
        mark = t >= 0 ? "L" : "C";
    }
    CString text;
    text.Format("%.*f%s", spacing.decimals, shown, mark);
    return text;
}

} // namespace ph
