#pragma once
// The arithmetic of a value axis, free of any device: range fitting, the grid step for a plot
// height, the tick positions of the axis and of the grid, label texts and zone edges.

#include "framework/core/String.h"

#include <cstdint>
#include <vector>

namespace ph {

// A fitted scale range and its decimal order.
struct ScaleRange {
    float min = 0.0f;
    float max = 10.0f;
    int order = 0;
    // False when min or max was a no-value marker: the range is 0 .. 10 and the order unchanged.
    bool fitted = false;
};
// The range of a scale for data from min to max: symmetric around 0 for data of both signs,
// mirrored for negative data, 1-2-5 steps; a narrow band far from zero keeps its leading digits.
ScaleRange FitScaleRange(float min, float max);

// The grid step chosen for a plot.
struct GridStep {
    float step = 1.0f;
    bool wideLabels = false;
};
// span: display max - min; order: decimal order (bounded to -6..4 here); height: plot height; cy3:
// height of the text "3" (taken as 1 when not positive).
GridStep ChooseGridStep(float span, int order, int height, int cy3);

// The vertical geometry of a display range over a strip or plot.
struct AxisFrame {
    float dispMin = 0.0f;
    float dispMax = 1.0f;
    int top = 0;
    int bottom = 0;
};
// The row of v: bottom + trunc((dispMin - v) x H / span + 0.1). The frame must have a positive,
// finite span; the result is bounded to a few heights around the frame.
int RowOf(const AxisFrame& frame, float v);
// True when the display range can be painted: finite, max above min, top at or above bottom.
bool IsPaintable(const AxisFrame& frame);

// One tick of the axis or line of the grid.
struct Tick {
    float v;
    int y;
};
enum class TickRule {
    Axis,  // a tick at the display maximum is always drawn
    Raster // no line within cy3 of the top, the one at the display maximum included
};
// Ticks from the display minimum up to the display maximum: the second falls on a multiple of
// the grid step, later ones a step apart, the last at the display maximum; ticks too close to the
// top or to the first are left out. Empty when the frame is not paintable. A step that is not
// positive or no longer moves the float value jumps to the display maximum; at most one tick per
// row of the frame plus two are considered.
std::vector<Tick> ScaleTicks(const AxisFrame& frame, float gridStep, int cy3, TickRule rule);

// Decimals of the labels for a grid step in units of the decimal order: 0 for steps of 10 and
// more, else -floor(log10 step) (at most 10; 0 for a step that is not positive or not finite).
int LabelDecimals(float stepInOrder);
// The label of v: v in the decimal order (coef = 10^(3 x order); order 0 divides not), rounded
// to `decimals`, written with that many decimals; with power-factor flag 0x10 u < 0 gives u + 1
// and "C", else 1 - u and "L"; with L/C flag 0x20 |u| and "C" or "L".
CString ScaleLabel(float v, int order, float coef, int decimals, uint32_t flags);
// The sample label that sizes a strip: "33333." or "3333.", "C" for flag 0x20, "-" below zero.
CString SampleLabel(bool wideLabels, uint32_t flags, float dispMin);
// A grid step in the decimal order with "%.2f", trailing zeros and point removed, then the prefix
// and unit text and "/d".
CString RasterText(float stepInOrder, const char* prefixUnit);

// The rows of a tolerance zone over a plot, or nothing when it lies outside the display range.
struct ZoneRows {
    bool visible = false;
    int yHigh = 0;
    int yLow = 0;
};
ZoneRows ZoneRowsOf(const AxisFrame& frame, float zoneMin, float zoneMax);

} // namespace ph
