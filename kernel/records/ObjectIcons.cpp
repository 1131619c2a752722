/*
 * Draws the icons of the object tree in code and registers each drawing with a resource module
 * under its icon id. The shape functions take their points from a small grid that is mapped to the
 * target rectangle, and their line widths from IconUnit, so one drawing serves different sizes.
 * AddObjectIcons picks shape, colour and size for each id. Each shape sets its own pen and brush
 * before it paints and leaves them changed in the painter.
 */
#include "kernel/records/ObjectIcons.h"

#include "framework/gui/IconResources.h"
#include "kernel/records/EmeItem.h"
#include "kernel/records/IconGrid.h"

#include <QPainter>
#include <QPainterPath>

namespace {

using kex::IconUnit;
using kex::kIconOutline;

// A point of the icon grid.
QPointF At(const QRect& r, qreal x, qreal y) {
    return kex::IconPoint(r, x, y);
}

void Folder(QPainter& p, const QRect& r, const QColor& colour) {
    const QPainterPath path =
        kex::IconOutline(r, {{1.5, 4.5}, {6, 4.5}, {7.5, 6}, {14.5, 6}, {14.5, 13.5}, {1.5, 13.5}});
    p.setPen(QPen(kIconOutline, IconUnit(r)));
    p.setBrush(colour);
    p.drawPath(path);
}

void Box(QPainter& p, const QRect& r, const QColor& colour) {
    p.setPen(QPen(kIconOutline, IconUnit(r)));
    p.setBrush(colour);
    p.drawRoundedRect(QRectF(At(r, 2.5, 3.5), At(r, 13.5, 12.5)), IconUnit(r), IconUnit(r));
    // The pale panel keeps the outline pen set above, so it gets a border as well.
    p.setBrush(QColor(0xE8, 0xF4, 0xE8));
    p.drawRect(QRectF(At(r, 4.5, 5.5), At(r, 11.5, 8.5)));
}

void Sheet(QPainter& p, const QRect& r) {
    const QPainterPath path =
        kex::IconOutline(r, {{3.5, 1.5}, {10.5, 1.5}, {12.5, 3.5}, {12.5, 14.5}, {3.5, 14.5}});
    p.setPen(QPen(kIconOutline, IconUnit(r)));
    p.setBrush(Qt::white);
    p.drawPath(path);
    QPainterPath curve;
    curve.moveTo(At(r, 5, 11));
    curve.cubicTo(At(r, 7, 4), At(r, 8, 13), At(r, 11, 6));
    p.setPen(QPen(QColor(0x20, 0x60, 0xC0), 1.5 * IconUnit(r)));
    // Without this the white brush of the sheet would still be active and fill the area under the
    // open curve.
    p.setBrush(Qt::NoBrush);
    p.drawPath(curve);
}

// A house for stations and networks, marked when the object file exists.
void Station(QPainter& p, const QRect& r, const QColor& colour, bool hasFile) {
    const QPainterPath path =
        kex::IconOutline(r, {{2.5, 7.5}, {8, 2.5}, {13.5, 7.5}, {13.5, 13.5}, {2.5, 13.5}});
    p.setPen(QPen(kIconOutline, IconUnit(r)));
    p.setBrush(colour);
    p.drawPath(path);
    // Painted last so that it covers the corner of the house: the mark reaches to 15 on the grid,
    // the walls to 13.5.
    if (hasFile) {
        p.setBrush(QColor(0x20, 0xA0, 0x20));
        p.drawEllipse(QRectF(At(r, 9, 9), At(r, 15, 15)));
    }
}

void Dot(QPainter& p, const QRect& r, const QColor& colour, qreal size) {
    p.setPen(QPen(kIconOutline, IconUnit(r)));
    p.setBrush(colour);
    // Centred on grid point 8, 8 with `size` as the radius: 6 spans from 2 to 14.
    p.drawEllipse(QRectF(At(r, 8 - size, 8 - size), At(r, 8 + size, 8 + size)));
}

} // namespace

void AddObjectIcons(fw::ResourceModule& module) {
    fw::AddIconDrawing(module, EME_ICON_RECORDS,
                       [](QPainter& p, const QRect& r) { Folder(p, r, QColor(0xF0, 0xD0, 0x60)); });
    fw::AddIconDrawing(module, EME_ICON_DEVICES,
                       [](QPainter& p, const QRect& r) { Folder(p, r, QColor(0x90, 0xB8, 0xE8)); });
    fw::AddIconDrawing(module, EME_ICON_DEVICE,
                       [](QPainter& p, const QRect& r) { Box(p, r, QColor(0x70, 0x70, 0x80)); });
    fw::AddIconDrawing(module, EME_ICON_RECORD, [](QPainter& p, const QRect& r) { Sheet(p, r); });
    // The three dots shrink from 6 to 4 as the id rises, so they differ in size as well as in
    // colour.
    fw::AddIconDrawing(module, IDI_KORVU_ROOT,
                       [](QPainter& p, const QRect& r) { Dot(p, r, QColor(0xC0, 0x30, 0x30), 6); });
    fw::AddIconDrawing(module, IDI_KORVU_ROOT + 1,
                       [](QPainter& p, const QRect& r) { Dot(p, r, QColor(0xE0, 0x80, 0x20), 5); });
    fw::AddIconDrawing(module, IDI_KORVU_ROOT + 2,
                       [](QPainter& p, const QRect& r) { Dot(p, r, QColor(0x40, 0x90, 0x40), 4); });
    // Captured by value below, so the drawings do not depend on these locals once the function has
    // returned.
    const QColor station(0xD0, 0xD0, 0xE8), network(0xE8, 0xE0, 0xB0);
    fw::AddIconDrawing(module, IDI_KORVU_ROOT + 3,
                       [station](QPainter& p, const QRect& r) { Station(p, r, station, false); });
    fw::AddIconDrawing(module, IDI_KORVU_ROOT + 4,
                       [network](QPainter& p, const QRect& r) { Station(p, r, network, false); });
    // The marked icons lie two ids above their plain ones: 3 and 5 are the station, 4 and 6 the
    // network. A change to this order must keep the pairs together.
    fw::AddIconDrawing(module, IDI_KORVU_ROOT + 5,
                       [station](QPainter& p, const QRect& r) { Station(p, r, station, true); });
    fw::AddIconDrawing(module, IDI_KORVU_ROOT + 6,
                       [network](QPainter& p, const QRect& r) { Station(p, r, network, true); });
    // The same folder as for the records, in a paler yellow.
    fw::AddIconDrawing(module, EME_ICON_HEADING,
                       [](QPainter& p, const QRect& r) { Folder(p, r, QColor(0xF8, 0xE8, 0xA8)); });
}
