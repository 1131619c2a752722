#pragma once
// Our drawings of the plug-ins' icons (device entries, record entries, record windows), each in
// its family's colour with the family's mark. They draw into the square given, on a transparent
// background, at any size (fw::AddIconDrawing calls them per size).

#include "kernel/records/IconGrid.h"

#include <QColor>
#include <QRectF>

class QPainter;
class QRect;

namespace fw {
class ResourceModule;
}

namespace ts {

struct IconLook {
    QColor colour;    // the family's colour
    const char* mark; // one or two letters on the recorder
};

// A recorder: a box with a display and the mark.
void DrawDeviceIcon(QPainter& painter, const QRect& square, const IconLook& look);
// A record sheet with a time curve.
void DrawTimeRecordIcon(QPainter& painter, const QRect& square, const IconLook& look);
// A record sheet with the bars of a daily profile; kinds 1 and 2 differ in their bars.
void DrawProfileRecordIcon(QPainter& painter, const QRect& square, const IconLook& look, int kind);
// A record sheet with a time curve over a row of telegram pulses.
void DrawTelegramRecordIcon(QPainter& painter, const QRect& square, const IconLook& look);

// A family's drawing of its record icon.
using RecordIconDrawing = void (*)(QPainter& painter, const QRect& square, const IconLook& look);
// The icons of a device type in its family's look: its record window's and its record entries'
// (the record drawing), its device entries' (DrawDeviceIcon).
void AddDeviceTypeIcons(fw::ResourceModule& module, unsigned windowIcon, unsigned recordIcon,
                        unsigned deviceIcon, const IconLook& look,
                        RecordIconDrawing drawRecord = DrawTimeRecordIcon);

// The parts the waveform family draws its own record icon with.
// The sheet of every record icon; gives the sheet's inner area in the icon's 16-unit grid.
QRectF DrawRecordSheet(QPainter& painter, const QRect& square);
// One unit of the 16-unit grid of the square.
using kex::IconUnit;

} // namespace ts
