#pragma once
// The grid our icon drawings are laid out on: 16 units across the square they draw into, at any
// size, and the outline every drawing shares.

#include <QColor>
#include <QPainterPath>
#include <QPointF>
#include <QRect>

#include <initializer_list>

namespace kex {

inline const QColor kIconOutline(0x30, 0x30, 0x40);

// One unit of the square's grid.
inline qreal IconUnit(const QRect& square) {
    return square.width() / 16.0;
}

// A point of the square's grid.
inline QPointF IconPoint(const QRect& square, qreal x, qreal y) {
    const qreal u = IconUnit(square);
    return {square.left() + x * u, square.top() + y * u};
}

// The closed outline through the grid points given.
inline QPainterPath IconOutline(const QRect& square, std::initializer_list<QPointF> points) {
    QPainterPath path;
    for (const QPointF& p : points) {
        const QPointF at = IconPoint(square, p.x(), p.y());
        if (path.elementCount() == 0)
            path.moveTo(at);
        else
            path.lineTo(at);
    }
    path.closeSubpath();
    return path;
}

} // namespace kex
