#pragma once
// Painting of a time graph's coordinate strip (the time axis below the plot) and its grid (the
// plot's frame and one vertical line per label). The label times and columns come from
// PhTimeAxis.h; this side only draws them through a CDC.

#include "framework/core/WinTypes.h"
#include "kernel/model/PhTimeAxis.h"

#include <functional>

class CDC;
class CFont;

// The shared drawing resources of a time axis on one device context.
struct PhTimeAxisGdi {
    CFont* font0 = nullptr; // graph font 0 (null: the font selected in the context)
    CFont* font1 = nullptr; // graph font 0 turned by 90 degrees, reading upward
    COLORREF raster = 0;    // the current scheme's "Raster" colour
};

namespace ph {

// Where a time graph takes its fonts and raster colour from for a context, for tests. Without one,
// the shared graph fonts 0 and 1 (built-in ones outside a font scope) and the scheme's "Raster".
using TimeAxisGdiSource = std::function<PhTimeAxisGdi(CDC&)>;
void SetTimeAxisGdiSource(TimeAxisGdiSource source);
PhTimeAxisGdi GetTimeAxisGdi(CDC& dc);

// The strip height the axis needs: the width of "33:33" in font 0 plus 7.
int TimeCoordSize(CDC& dc, CFont* font0);
// The axis line 5 pixels below the strip's top, a tick and an upward text per drawn label.
// `in` gives the times; its left, right and character height are taken from the strip and font.
void PaintTimeAxis(CDC& dc, const RECT& strip, TimeAxisInput in, const PhTimeAxisGdi& gdi);
// The plot's frame and a vertical grid line at every drawn label (at most right - 1).
void PaintTimeGrid(CDC& dc, const RECT& plot, TimeAxisInput in, const PhTimeAxisGdi& gdi);

} // namespace ph
