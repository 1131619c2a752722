#pragma once
// Painting of a scale (CPhScale's SetSize, GetSize, Paint, PaintRaster and PaintPasy): the
// geometry comes from PhScaleTicks.h, this side only draws it through a CDC.

#include "framework/core/WinTypes.h"
#include "kernel/model/PhScale.h"

#include <cstdint>

class CFont;

// Display flag of the presentation: the signal colour scheme is in force.
inline constexpr uint32_t PH_DISPLAY_SIGNALSCHEME = 0x4;

// The paint record of a scale.
struct PHPAINTSCL {
    // The presentation's display flags; PH_DISPLAY_SIGNALSCHEME paints in the scheme's "Scale"
    // colour instead of the scale's own.
    uint32_t dwFlags = 0;
    // The strip beside the plot; top and bottom are the plot's.
    RECT rect{};
    // 0: left of the plot (axis at the strip's right edge); non-zero: right of it.
    int nSide = 0;
    // Non-zero: black.
    int bMono = 0;
};

// The shared drawing resources a scale paints with.
struct PhScaleGdi {
    // Graph font 0 of the device; null: the font selected in the context.
    CFont* font0 = nullptr;
    // The current scheme's "Scale" colour.
    COLORREF schemeScale = 0;
};
