#pragma once
// Painting of a value (CPhValue's Paint, PaintAsCont, PaintAsSteps, PaintAsColumns and
// PaintAsBits, declared in PhValue.h): the view fills one PHPAINTVAL per value and calls Paint.
// The arithmetic (positions to pixels, thinning, columns, bit bands) is in
// PhValuePaintGeometry.h; this side only draws it through a CDC.
//
// Nothing is painted for a plot narrower than 1 pixel or a visible span below 1 position; the
// level painters (all but the bits) paint nothing either for an empty or non-finite display
// range.

#include "framework/core/WinTypes.h"
#include "kernel/model/PhScalePaint.h" // PH_DISPLAY_SIGNALSCHEME

// The paint record of a value.
struct PHPAINTVAL {
    // Device rectangle to paint into.
    RECT rect{};
    // Values at the bottom and the top edge.
    float fDispMin = 0.0f;
    float fDispMax = 0.0f;
    // Axis positions at the left and the right edge.
    DWORD dwFirstPos = 0;
    DWORD dwLastPos = 0;
    // The presentation's display flags; PH_DISPLAY_SIGNALSCHEME paints every value in the
    // scheme's "Value" colour instead of its own.
    DWORD dwFlags = 0;
    // Side-by-side column mode: the width in pixels of one column and which column this value
    // is (0, 1, 2 ...). PaintAsColumns sets the index to 0 for a value that is not stepwise.
    int nColWidth = 0;
    int nColIndex = 0;
    // Bit lines: distance in pixels between two base lines, extra pixels after every four.
    int nLinePitch = 0;
    int nGroupGap = 0;
    // Non-zero: every position is painted, no thinning.
    int bAllDots = 0;
    // Non-zero: black pens and hatched column brushes (printing in black and white).
    int bMono = 0;
};
