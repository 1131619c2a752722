/*
 * Draws device and record icons as vector shapes. Grid points are mapped into the target square
 * and pen widths are multiples of its unit, so a drawing scales with the square. The record icons
 * lay down a common sheet first and put a curve or bars on top. AddDeviceTypeIcons hands the
 * drawings to a resource module as callbacks that receive the painter and the square.
 */
#include "plugins/timeseries/PluginIcons.h"

#include "framework/gui/IconResources.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace ts {

namespace {

using kex::kIconOutline;

// A point of the icon grid.
QPointF At(const QRect& square, qreal x, qreal y) {
    return kex::IconPoint(square, x, y);
}

} // namespace

void DrawDeviceIcon(QPainter& painter, const QRect& square, const IconLook& look) {
    const qreal u = IconUnit(square);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(kIconOutline, u));
    painter.setBrush(look.colour);
    painter.drawRoundedRect(QRectF(At(square, 1.5, 2.5), At(square, 14.5, 13.5)), 1.5 * u, 1.5 * u);
    // The display.
    painter.setBrush(QColor(0xE8, 0xF4, 0xE8));
    painter.drawRect(QRectF(At(square, 3.5, 4.5), At(square, 12.5, 8.5)));
    // The mark below it.
    QFont font = painter.font();
    font.setBold(true);
    // The cast cuts off the fraction, so a tiny square could give 0, which Qt does not accept as a
    // pixel size: with u = 0.2 the product 0.9 becomes 0 and is raised to 1.
    font.setPixelSize(std::max(1, static_cast<int>(4.5 * u)));
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRectF(At(square, 2, 8.5), At(square, 14, 13.5)), Qt::AlignCenter,
                     QString::fromLatin1(look.mark));
}

// Returns the area of the sheet left for content, 4 to 12 across and 5 to 13 down. The outline pen
// and the white brush stay set on the painter, so callers choose their own before they draw.
QRectF DrawRecordSheet(QPainter& painter, const QRect& square) {
    const qreal u = IconUnit(square);
    painter.setRenderHint(QPainter::Antialiasing);
    // A sheet with its top right corner folded.
    const QPainterPath sheet =
        kex::IconOutline(square, {{2.5, 1.5}, {10.5, 1.5}, {13.5, 4.5}, {13.5, 14.5}, {2.5, 14.5}});
    painter.setPen(QPen(kIconOutline, u));
    painter.setBrush(Qt::white);
    painter.drawPath(sheet);
    // These two lines close the folded corner against the slanted edge of the outline.
    painter.drawLine(At(square, 10.5, 1.5), At(square, 10.5, 4.5));
    painter.drawLine(At(square, 10.5, 4.5), At(square, 13.5, 4.5));
    return {At(square, 4, 5), At(square, 12, 13)};
}

void DrawTimeRecordIcon(QPainter& painter, const QRect& square, const IconLook& look) {
    const qreal u = IconUnit(square);
    DrawRecordSheet(painter, square);
    QPainterPath curve;
    curve.moveTo(At(square, 4, 11));
    curve.cubicTo(At(square, 6, 4), At(square, 8, 14), At(square, 12, 6));
    painter.setPen(QPen(look.colour, 1.5 * u));
    // Without this the sheet's white brush would fill the area under the open curve.
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(curve);
}

void DrawProfileRecordIcon(QPainter& painter, const QRect& square, const IconLook& look, int kind) {
    DrawRecordSheet(painter, square);
    // Bar heights of the day's course; the second kind peaks in the evening.
    static constexpr qreal kMorning[] = {3, 6, 4, 5};
    static constexpr qreal kEvening[] = {2, 4, 7, 3};
    // Kind 2 takes the evening heights, and any other number takes the morning ones.
    const qreal* heights = kind == 2 ? kEvening : kMorning;
    painter.setPen(Qt::NoPen);
    painter.setBrush(look.colour);
    for (int i = 0; i < 4; ++i) {
        const qreal x = 4 + 2 * i;
        // The y axis points down, so a bar's top is 13 minus its height. The evening bar of height
        // 7 has i = 2 and covers x 8 to 9.5 and y 6 to 13. Bars 1.5 wide at steps of 2 leave a gap
        // of half a unit.
        painter.drawRect(QRectF(At(square, x, 13 - heights[i]), At(square, x + 1.5, 13)));
    }
}

void DrawTelegramRecordIcon(QPainter& painter, const QRect& square, const IconLook& look) {
    const qreal u = IconUnit(square);
    DrawRecordSheet(painter, square);
    QPainterPath curve;
    curve.moveTo(At(square, 4, 8));
    curve.cubicTo(At(square, 6, 4), At(square, 8, 10), At(square, 12, 5));
    painter.setPen(QPen(look.colour, 1.2 * u));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(curve);
    // The telegram's pulses.
    painter.setPen(Qt::NoPen);
    painter.setBrush(kIconOutline);
    // The pulses are equally wide but unevenly spaced, and they start at 10.5, below the ends of
    // the curve.
    for (const qreal x : {4.0, 6.5, 7.5, 10.5})
        painter.drawRect(QRectF(At(square, x, 10.5), At(square, x + 0.8, 13)));
}

void AddDeviceTypeIcons(fw::ResourceModule& module, unsigned windowIcon, unsigned recordIcon,
                        unsigned deviceIcon, const IconLook& look, RecordIconDrawing drawRecord) {
    // The look is captured by value because the drawing is kept by the module and runs after this
    // call has returned. The window icon and the record icon share this one drawing.
    const auto record = [look, drawRecord](QPainter& p, const QRect& r) { drawRecord(p, r, look); };
    fw::AddIconDrawing(module, windowIcon, record);
    fw::AddIconDrawing(module, recordIcon, record);
    fw::AddIconDrawing(module, deviceIcon,
                       [look](QPainter& p, const QRect& r) { DrawDeviceIcon(p, r, look); });
}

} // namespace ts
