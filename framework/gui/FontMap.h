#pragma once
// Fonts for Qt from LOGFONT descriptions: the face names the system stores (faces of another
// platform, "Helv", "Arial", "Courier New" …) are substituted by the Liberation families.

#include "framework/core/WinTypes.h"

#include <QFont>
#include <QString>

class QPaintDevice;

namespace fw {

// The family to use for a stored face name; an unknown face that this machine lacks, or an
// empty one, is chosen by the pitch and family bits (FF_ROMAN serif, FIXED_PITCH or FF_MODERN
// monospaced, otherwise sans serif).
QString SubstituteFace(const char* face, BYTE pitchAndFamily = 0);

// The Qt font for a LOGFONT on a device (null: the screen): a negative lfHeight is the
// character (em) height in device pixels, a positive one the cell height (ascent + descent),
// 0 a cell of 16 pixels. The escapement is not part of the font: the context turns the text.
QFont MakeQFont(const LOGFONT& lf, const QPaintDevice* device = nullptr);

} // namespace fw
