#pragma once
// The maths of the coordinate axes of telegram signals (seconds over sample periods in ms),
// event signals (milliseconds from the trigger over sample periods in µs) and value graphs
// (values of a quantity): label steps, label positions and texts, which labels are left out,
// the trigger mark and the columns of the telegram signal names. Painting (PhSignalPaint.h)
// draws what these give; nothing here touches a device.

#include "framework/core/String.h"
#include "framework/core/WinTypes.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace ph {

// --- Telegram and event axes (times in the axis unit: ms or µs)

// The label step for q, the visible duration per label slot: for e = 10^7, 10^6 … 10 the first
// rung with q > 5e gives 10e (for e = 10^7 the whole visible duration), q > 2e gives 5e, q > e
// gives 2e; q <= 10 gives q itself. At least 1.
int64_t SignalLabelStep(int64_t q, int64_t visible);

struct SignalAxisLabel {
    int64_t time = 0; // from the first sample
    int x = 0;
    bool drawn = true; // false: left out (no tick, no text, no grid line)
};

// What a telegram or event axis is computed from. The visible part is `intervals` sample
// periods from t0 = period x first; labels 1 … are a whole number of steps from `align`.
struct SignalAxisLayout {
    int64_t period = 0;
    int64_t align = 0;
    DWORD first = 0;
    int64_t intervals = 0;
    int left = 0;
    int right = 0;
    int room = 1; // E.cy: the height of "8" in the turned graph font
};

// The step the labels of the layout use; 0 when the axis has nothing to show (a period below 1,
// fewer than 1 interval, times that do not fit 64 bits).
int64_t SignalAxisStep(const SignalAxisLayout& layout);
// Label 0 at t0, label 1 at the first time after t0 a whole number of steps from `align`, one
// step apart after that; the last at t0 + visible. x = left + trunc((t - t0) x width /
// intervals + 0.1) / period. Left out: the label before the last within `room` of the right
// edge, label 1 within `room` of the left edge. Empty when SignalAxisStep is 0.
std::vector<SignalAxisLabel> SignalAxisLabels(const SignalAxisLayout& layout);

// The telegram axis: `period` ms per position, positions first .. last visible.
SignalAxisLayout TlgAxisLayout(int64_t period, DWORD first, DWORD last, int left, int right,
                               int room);
// The event axis: `period` µs per position, the trigger `pretrigger` µs after the first
// sample, last - first - 1 intervals visible.
SignalAxisLayout EventAxisLayout(DWORD period, DWORD pretrigger, DWORD first, DWORD last, int left,
                                 int right, int room);

// A label's text for v units of 1/1000 (ms of a telegram, µs from the trigger): "%ld" of
// v / 1000 when v is a multiple of 1000, else "%.3f" of v / 1000 less as many trailing zeros
// as the period has trailing zero digits (at most three; a digit that is not 0 stays).
CString SignalLabelText(int64_t v, int64_t period);

// --- The trigger mark of an event signal

// The mark's column: p = pretrigger / period, at left + (p - first) x width / (last - first -
// 1). Nothing for a period of 0, p outside first .. last or last - first below 2.
std::optional<int> TriggerMarkX(DWORD period, DWORD pretrigger, DWORD first, DWORD last, int left,
                                int width);

// --- Signal names of a telegram signal

// Where the first signal of a telegram system lies and how far apart its signals are, in ms
// from the telegram's start; systems 1 to 5.
struct TlgSignalTiming {
    int offset = 0;
    int distance = 0;
};
std::optional<TlgSignalTiming> TlgSignalTimingOf(int system);

struct TlgNameColumn {
    int signal = 0;
    int x = 0;
};
// The signals whose names are written over the plot and their left ends: signal j at offset +
// j x distance, while that time is below period x last and j below `sigCount`, those at or
// after period x first, at left + (time - start) x width / visible. Empty when the visible time
// is below 1 or when visible / distance >= width / maxNameWidth (the names would not fit).
std::vector<TlgNameColumn> TlgNameColumns(const TlgSignalTiming& timing, int sigCount,
                                          int64_t period, DWORD first, DWORD last, int left,
                                          int width, int maxNameWidth);

// --- Value axis of a value graph

// What a value axis is computed from: position p stands for origin + p x step; positions
// first .. last visible over the columns left .. right. `room` is C.cx, the width of "C" in the
// turned graph font.
struct ValueAxisInput {
    float origin = 0.0f;
    float step = 1.0f;
    int weight = 0; // prefix index: the labels are in units of 1000^weight
    DWORD first = 0;
    DWORD last = 0;
    int left = 0;
    int right = 0;
    int room = 1;
};

// The label spacing of a value axis.
struct ValueAxisSpacing {
    float x0 = 0.0f; // the values at the first and last visible positions
    float x1 = 0.0f;
    double factor = 1.0;  // 1000^weight
    double spacing = 0.0; // coordinate units between two labels
    int decimals = 0;     // of the label texts
};
// slots = (width / room) / 2, at least 1; d = range / factor; mult 1 (d >= 10), 10 (1 <= d <
// 10) or 100; q = d x mult / slots; n = 1 (q <= 1), 50000 (q > 50000) or the smallest of 2, 5,
// 10, 20, 50 … at least q; spacing = n x factor / mult; decimals = max(0, -floor(log10
// |spacing / factor|)). Nothing when the axis is invalid: a step of 0 or not finite, no span,
// a width below 1, a range of 0 or not finite.
std::optional<ValueAxisSpacing> ValueAxisSpacingOf(const ValueAxisInput& in);

struct ValueAxisLabel {
    double value = 0.0;
    int x = 0;
    bool drawn = true;
};
// Label 0 at x0, label 1 at spacing x trunc((x0 + spacing) / spacing), one spacing apart after
// that; a value at or beyond x1 becomes x1 and the last label. x = left + trunc((v - x0) x
// width / range + 0.1). Left out as on the other axes, with `room`. At most one label per
// column plus two; a spacing too small to advance a value ends the list there.
std::vector<ValueAxisLabel> ValueAxisLabels(const ValueAxisInput& in);

// Presentation flags of a value graph's coordinate (as a scale's flags word).
inline constexpr DWORD PH_VGRAPH_POWERFACTOR = 0x0010; // a signed deviation from 1
inline constexpr DWORD PH_VGRAPH_LC = 0x0020;          // the sign means inductive / capacitive
inline constexpr DWORD PH_VGRAPH_PRECISE = 0x1000;     // GetFloatStr's precise flag

// A value label's text: t = v / factor (v with weight 0) rounded to the decimals; with the
// power-factor flag 1 - t "L" (t >= 0) or t + 1 "C", else with the L/C flag t "L" or -t "C".
CString ValueLabelText(double v, const ValueAxisSpacing& spacing, int weight, DWORD flags);

} // namespace ph
