#pragma once
// Painting of the coordinate strips and grids of telegram signals, event signals and value
// graphs, of the trigger mark and of the telegram signal names. The geometry comes from
// PhSignalAxes.h; this side only draws it through a CDC. Printing draws in black.

#include "framework/core/WinTypes.h"
#include "kernel/model/PhSignalAxes.h"

#include <cstdint>

class CDC;
class CFont;
class CPhTlgEvent;

// The shared drawing resources of these axes on one device context.
struct PhSignalGdi {
    CFont* font0 = nullptr;  // graph font 0 (null: the font selected in the context)
    CFont* font1 = nullptr;  // graph font 0 turned by 90 degrees, reading upward
    COLORREF scale = 0;      // the current scheme's "Scale" colour
    COLORREF raster = 0;     // "Raster"
    COLORREF additional = 0; // "Additional"
};

namespace ph {

// The device fonts 0 and 1 (PhFonts.h) and the current scheme's colours (PhColors.h).
PhSignalGdi CurrentSignalGdi();

// The strip height an axis needs: the width of `widest` in font 0 plus 7.
int SignalCoordSize(CDC& dc, CFont* font0, const char* widest);

// A telegram or event axis: the axis line 5 pixels below the strip's top, a tick and an upward
// text per drawn label. The layout's left, right and room are taken from the strip and the height
// of "8" in the turned font; the texts count from `textOrigin` (the trigger, or 0).
void PaintSignalAxis(CDC& dc, const RECT& strip, SignalAxisLayout layout, int64_t textOrigin,
                     const PhSignalGdi& gdi);
// The plot's frame and a vertical line at every label the axis draws.
void PaintSignalGrid(CDC& dc, const RECT& plot, SignalAxisLayout layout, const PhSignalGdi& gdi);

// The trigger mark of an event signal: a vertical line with a triangle standing on the bottom
// edge and one hanging from the top edge, as wide as "3" in font 0 on each side.
void PaintTriggerMark(CDC& dc, const RECT& plot, DWORD period, DWORD pretrigger, DWORD first,
                      DWORD last, const PhSignalGdi& gdi);

// The names of the telegram's signals above the plot, at the signals' times, measured in the
// context's current font and written in font 0; nothing for an unknown system or when the
// names would not fit.
void PaintTlgSignalNames(CDC& dc, const RECT& plot, const CPhTlgEvent& telegram, int64_t period,
                         DWORD first, DWORD last, const PhSignalGdi& gdi);

// A value graph's axis in black with the label texts of ValueLabelText (`flags`: the
// presentation flags); left, right and room from the strip and the width of "C" in font 1.
void PaintValueAxis(CDC& dc, const RECT& strip, ValueAxisInput in, DWORD flags,
                    const PhSignalGdi& gdi);
// The plot's frame and a vertical line at every drawn label (at most right - 1).
void PaintValueGrid(CDC& dc, const RECT& plot, ValueAxisInput in, const PhSignalGdi& gdi);

} // namespace ph
