#pragma once
// Pens and brushes on a QPainter by the system's drawing rules (fw::PainterDC draws with
// these): one-pixel lines are laid pixel by pixel on raster devices and leave out their last
// point; styled pens follow their dash patterns; hatches lie over the background colour when
// the background is opaque; raster operations apply on raster devices only.

#include "framework/core/GdiObjects.h"

#include <QBrush>
#include <QPen>

#include <memory>
#include <optional>

class QPainter;
class QPoint;
class QRect;

namespace fw::paint {

// How a context draws at the moment: on a raster device or not, its raster operation
// (R2_ value) and background (mode and colour).
struct Mode {
    bool raster;
    int rop;
    int bkMode;
    COLORREF bk;
};

// A dashed or dotted pen of one pixel (a wider styled pen draws solid).
bool IsStyled(const LOGPEN& pen);
// The Qt pen and brush of a description under a raster operation.
QPen MakeQPen(const LOGPEN& pen, int rop);
QBrush MakeQBrush(const LOGBRUSH& brush, int rop);

// Sets the painter's composition for a raster operation for the time of one call.
class RopScope {
public:
    RopScope(QPainter* p, const Mode& mode);
    ~RopScope();
    RopScope(const RopScope&) = delete;
    RopScope& operator=(const RopScope&) = delete;

private:
    QPainter* p_;
    bool set_ = false;
};

// One-pixel segments on a raster device, one after the other, with the painter's transform and
// clip, the device's bounds and the pen's colours and dashes resolved once for all of them (a
// pen path). Each segment gives the pixels StrokeSegments gives it. The raster operation is in
// force while the object lives.
class PixelStroker {
public:
    PixelStroker(QPainter* p, const Mode& mode, const LOGPEN& pen);
    ~PixelStroker();
    PixelStroker(const PixelStroker&) = delete;
    PixelStroker& operator=(const PixelStroker&) = delete;
    // Device points; the last pixel is left out. `dashPos` carries the dash pattern on.
    void Segment(QPoint a, QPoint b, int* dashPos) const;

private:
    struct Direct;
    struct Line;
    bool draws_;
    std::optional<RopScope> scope_;
    std::unique_ptr<Direct> direct_;
    std::unique_ptr<Line> line_;
};

// Strokes the segments between `count` device points (and back to the first when `closed`).
// `dashPos` carries the position in the dash pattern from call to call.
void StrokeSegments(QPainter* p, const Mode& mode, const LOGPEN& pen, const QPoint* pts, int count,
                    bool closed, int* dashPos);
// Fills a device rectangle with a brush.
void FillBrush(QPainter* p, const Mode& mode, const QRect& r, const LOGBRUSH& brush);

} // namespace fw::paint
