#pragma once
// The maths of a time graph's axis: the label interval for the plot's width, the label times and
// their pixel columns, and which labels are left out. Painting (PhTimeGraphPaint.h) draws what
// these give; nothing here touches a device.

#include "framework/core/WinTypes.h"

#include <cstdint>
#include <vector>

namespace ph {

// What the axis is computed from: position p stands for start + p x step; positions first ..
// last are visible over the plot's columns left .. right. `charHeight` is the height of "C" in
// the turned graph font (the room a label needs across the axis).
struct TimeAxisInput {
    int64_t start = 0;
    int64_t step = 0;
    DWORD first = 0;
    DWORD last = 0;
    int left = 0;
    int right = 0;
    int charHeight = 1;
};

struct TimeAxisLabel {
    int64_t time = 0;
    int x = 0;
    bool drawn = true; // false: left out (no tick, no text)
};

// The label interval for `q`, the visible duration per label slot (all in ms, strict
// comparisons): minute, 10 minutes, hour, 6 hours, day, week, month, year, or above a year the
// whole duration.
int64_t TimeLabelInterval(int64_t q, int64_t duration);
// The interval the axis uses: q = duration / max(1, (width / charHeight) / 2). 0 when the axis
// has nothing to show (step <= 0, an empty span, a width below 1, times that overflow).
int64_t TimeAxisInterval(const TimeAxisInput& in);
// The column of time t: left + trunc((t - t0) x width / span / step + 0.01), in floating point.
int TimeToX(const TimeAxisInput& in, int64_t t);
// Every label from the first visible time to the last visible one, in order; the last one is at
// the last visible time. At most one label per pixel column plus two: a step that stops
// advancing ends the list there. Empty when TimeAxisInterval is 0.
std::vector<TimeAxisLabel> TimeAxisLabels(const TimeAxisInput& in);

} // namespace ph
