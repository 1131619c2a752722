#include "framework/gui/PenBrush.h"

#include "framework/core/DC.h"
#include "framework/gui/QtColor.h"

#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// Dash patterns of one-pixel styled pens, in pixels: on, off, on, off …
struct DashPattern {
    int style;
    int length;
    int runs[6];
};
const DashPattern kDashes[] = {
    {PS_DASH, 2, {18, 6}},
    {PS_DOT, 2, {3, 3}},
    {PS_DASHDOT, 4, {9, 6, 3, 6}},
    {PS_DASHDOTDOT, 6, {9, 3, 3, 3, 3, 3}},
};

// A multiple of every pattern's period (24, 24, 24 and 24 pixels): dash positions wrap at it.
constexpr int64_t kDashCycle = 24 * 1024;

const DashPattern* DashOf(const LOGPEN& pen) {
    if (pen.lopnWidth.x > 1) return nullptr; // wider styled pens draw solid
    for (const DashPattern& d : kDashes) {
        if (d.style == static_cast<int>(pen.lopnStyle)) return &d;
    }
    return nullptr;
}

Qt::BrushStyle HatchStyle(LONG hatch) {
    // HS_HORIZONTAL, HS_VERTICAL, HS_FDIAGONAL "\\", HS_BDIAGONAL "/", HS_CROSS, HS_DIAGCROSS
    static const Qt::BrushStyle kHatches[] = {Qt::HorPattern,   Qt::VerPattern,
                                              Qt::FDiagPattern, Qt::BDiagPattern,
                                              Qt::CrossPattern, Qt::DiagCrossPattern};
    return (hatch >= 0 && hatch < 6) ? kHatches[hatch] : Qt::SolidPattern;
}

// The colour a pen or brush draws in under a raster operation.
QColor RopColor(int rop, COLORREF c) {
    if (rop == R2_BLACK) return Qt::black;
    if (rop == R2_WHITE) return Qt::white;
    return fw::ToQColor(c);
}

// Lit runs written straight into a 32-bit image, where the painter would only fill plain opaque
// rectangles anyway: one painter call per run costs more than the line itself on long curves.
// It serves only when nothing but a translation, at most one clip rectangle and plain source-over
// painting of an opaque colour are in force; else the painter fills the runs.
class DirectRuns {
public:
    DirectRuns(QPainter* p, const QColor& color) {
        auto* image = dynamic_cast<QImage*>(p->device());
        if (!image || color.alpha() != 255 || p->opacity() != 1.0) return;
        const QImage::Format f = image->format();
        if (f != QImage::Format_RGB32 && f != QImage::Format_ARGB32 &&
            f != QImage::Format_ARGB32_Premultiplied)
            return;
        if (p->compositionMode() != QPainter::CompositionMode_SourceOver) return;
        const QTransform& t = p->transform();
        if (t.type() > QTransform::TxTranslate || t.dx() != std::floor(t.dx()) ||
            t.dy() != std::floor(t.dy()))
            return;
        dx_ = static_cast<int>(t.dx());
        dy_ = static_cast<int>(t.dy());
        clip_ = image->rect();
        if (p->hasClipping()) {
            const QRegion region = p->clipRegion();
            if (region.rectCount() > 1) return;
            clip_ &= region.boundingRect().translated(dx_, dy_);
        }
        left_ = clip_.left();
        right_ = clip_.right() + 1;
        top_ = clip_.top();
        bottom_ = clip_.bottom() + 1;
        // constBits: the painter holds the image, and bits() could detach it from the painter.
        base_ = const_cast<uchar*>(image->constBits());
        bpl_ = image->bytesPerLine();
        argb_ = color.rgb() | 0xFF000000u;
    }
    bool Serves() const { return base_ != nullptr; }
    void Fill(int x, int y, int w, int h) const {
        // Within the clip: columns left_ .. right_ - 1, rows top_ .. bottom_ - 1.
        const int x0 = std::max(x + dx_, left_), x1 = std::min(x + dx_ + w, right_);
        const int y0 = std::max(y + dy_, top_), y1 = std::min(y + dy_ + h, bottom_);
        if (x0 >= x1) return;
        if (x1 - x0 == 1) {
            // A vertical run: one pixel a row.
            uchar* at = base_ + static_cast<qsizetype>(y0) * bpl_ + static_cast<qsizetype>(x0) * 4;
            for (int row = y0; row < y1; ++row, at += bpl_)
                *reinterpret_cast<uint32_t*>(at) = argb_;
            return;
        }
        for (int row = y0; row < y1; ++row) {
            auto* line = reinterpret_cast<uint32_t*>(base_ + static_cast<qsizetype>(row) * bpl_);
            std::fill(line + x0, line + x1, argb_);
        }
    }

private:
    uchar* base_ = nullptr;
    qsizetype bpl_ = 0;
    int dx_ = 0, dy_ = 0;
    QRect clip_;
    int left_ = 0, right_ = 0, top_ = 0, bottom_ = 0;
    uint32_t argb_ = 0;
};

// One-pixel segments laid pixel by pixel: point i of a segment from a to b with n = the larger
// of |dx| and |dy| steps is a + round(i / n * (b - a)), for i from 0 to n - 1, so b is left out.
// Neighbouring pixels of one row (or column) and one dash state are filled as one run.
struct PixelLine {
    QPainter* p;
    QColor on;
    QColor off; // invalid: dash gaps stay untouched
    const DashPattern* dash;
    QRect bounds; // pixels outside are not visited: a far-off segment costs no time
    const DirectRuns* direct = nullptr; // lit runs go straight into the image when it serves

    void Fill(int x, int y, int w, int h, bool lit) const {
        if (lit && direct) {
            direct->Fill(x, y, w, h);
        } else if (lit) {
            p->fillRect(QRect(x, y, w, h), on);
        } else if (off.isValid()) {
            p->fillRect(QRect(x, y, w, h), off);
        }
    }

    void Draw(QPoint a, QPoint b, int* dashPos) const {
        const int64_t dx = int64_t(b.x()) - a.x(), dy = int64_t(b.y()) - a.y();
        const int64_t adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
        const int64_t n = std::max(adx, ady);
        if (n == 0) return;
        const bool xMajor = adx >= ady;
        const int stepX = dx < 0 ? -1 : 1, stepY = dy < 0 ? -1 : 1;
        int runX = 0, runY = 0, runLen = 0, lastX = 0, lastY = 0;
        bool runLit = false;
        auto flush = [&] {
            if (runLen == 0) return;
            const int rx = xMajor && stepX < 0 ? runX - runLen + 1 : runX;
            const int ry = !xMajor && stepY < 0 ? runY - runLen + 1 : runY;
            Fill(rx, ry, xMajor ? runLen : 1, xMajor ? 1 : runLen, runLit);
            runLen = 0;
        };
        // Along the major axis point i lies exactly at a + i * step: visit only the steps
        // inside the bounds, the dash pattern moving on as if all were drawn.
        const int64_t from = xMajor ? a.x() : a.y(), step = xMajor ? stepX : stepY;
        const int64_t lo = xMajor ? bounds.left() : bounds.top();
        const int64_t hi = xMajor ? bounds.right() : bounds.bottom();
        const int64_t first = std::max<int64_t>(0, step > 0 ? lo - from : from - hi);
        const int64_t last = std::min<int64_t>(n - 1, step > 0 ? hi - from : from - lo);
        const int64_t dashStart = *dashPos;
        *dashPos = static_cast<int>((dashStart + first) % kDashCycle);
        // The minor axis at point i: round(i * delta / n) with halves upward, that is
        // floor((2 i delta + n) / 2n), kept as quotient and remainder from point to point (a
        // step adds 2 delta, |delta| <= n, so the quotient moves by at most one).
        const int64_t delta = xMajor ? dy : dx, den = 2 * n;
        int64_t num = 2 * std::max<int64_t>(first, 0) * delta + n;
        int64_t quot = num >= 0 ? num / den : -((-num + den - 1) / den);
        int64_t rem = num - quot * den;
        const int64_t minorFrom = xMajor ? a.y() : a.x();
        if (!dash) {
            // Every pixel lit: a run along the major axis ends where the minor axis moves.
            const auto fill = [&](int64_t begin, int64_t end, int64_t minor) {
                const int64_t lowMajor = step > 0 ? from + begin : from - (end - 1);
                const int len = static_cast<int>(end - begin);
                const int mj = static_cast<int>(lowMajor), mn = static_cast<int>(minorFrom + minor);
                Fill(xMajor ? mj : mn, xMajor ? mn : mj, xMajor ? len : 1, xMajor ? 1 : len, true);
            };
            int64_t runBegin = first, runQuot = quot;
            for (int64_t i = first; i <= last; ++i) {
                if (quot != runQuot) {
                    fill(runBegin, i, runQuot);
                    runBegin = i;
                    runQuot = quot;
                }
                rem += 2 * delta;
                if (rem >= den) {
                    rem -= den;
                    ++quot;
                } else if (rem < 0) {
                    rem += den;
                    --quot;
                }
            }
            if (runBegin <= last) fill(runBegin, last + 1, runQuot);
            *dashPos = static_cast<int>((dashStart + n) % kDashCycle);
            return;
        }
        // The dash state of point `first`: which run of the pattern and how far into it, moved on
        // from pixel to pixel (IsOn of the position, without its division).
        int period = 0;
        for (int k = 0; k < dash->length; ++k) period += dash->runs[k];
        int dashRun = 0;
        int dashLeft = *dashPos % period; // pixels into the pattern, then left in the run
        while (dashLeft >= dash->runs[dashRun]) dashLeft -= dash->runs[dashRun++];
        dashLeft = dash->runs[dashRun] - dashLeft;
        for (int64_t i = first; i <= last; ++i) {
            const int major = static_cast<int>(from + i * step);
            const int minor = static_cast<int>(minorFrom + quot);
            const int x = xMajor ? major : minor;
            const int y = xMajor ? minor : major;
            rem += 2 * delta;
            if (rem >= den) {
                rem -= den;
                ++quot;
            } else if (rem < 0) {
                rem += den;
                --quot;
            }
            const bool lit = dashRun % 2 == 0;
            if (--dashLeft == 0) {
                dashRun = dashRun + 1 == dash->length ? 0 : dashRun + 1;
                dashLeft = dash->runs[dashRun];
            }
            const bool continues =
                runLen > 0 && lit == runLit &&
                (xMajor ? (y == runY && x == lastX + stepX) : (x == runX && y == lastY + stepY));
            if (continues) {
                ++runLen;
            } else {
                flush();
                runX = x, runY = y, runLen = 1, runLit = lit;
            }
            lastX = x, lastY = y;
        }
        flush();
        *dashPos = static_cast<int>((dashStart + n) % kDashCycle);
    }
};

} // namespace

bool fw::paint::IsStyled(const LOGPEN& pen) {
    return DashOf(pen) != nullptr;
}

QPen fw::paint::MakeQPen(const LOGPEN& pen, int rop) {
    if (pen.lopnStyle == PS_NULL) return Qt::NoPen;
    QPen qpen(RopColor(rop, pen.lopnColor));
    if (pen.lopnWidth.x <= 1) {
        qpen.setWidth(1);
        qpen.setCosmetic(true);
        qpen.setCapStyle(Qt::FlatCap);
        if (const DashPattern* dash = DashOf(pen)) {
            QList<qreal> runs;
            for (int i = 0; i < dash->length; ++i) runs.append(dash->runs[i]);
            qpen.setDashPattern(runs);
        }
    } else {
        qpen.setWidth(std::min<int>(pen.lopnWidth.x, 1 << 16));
        qpen.setCapStyle(Qt::RoundCap);
        qpen.setJoinStyle(Qt::RoundJoin);
    }
    return qpen;
}

QBrush fw::paint::MakeQBrush(const LOGBRUSH& brush, int rop) {
    if (brush.lbStyle == BS_NULL) return Qt::NoBrush;
    const QColor color = RopColor(rop, brush.lbColor);
    if (brush.lbStyle == BS_HATCHED) return QBrush(color, HatchStyle(brush.lbHatch));
    return QBrush(color);
}

fw::paint::RopScope::RopScope(QPainter* p, const Mode& mode) : p_(p) {
    if (!mode.raster) return;
    switch (mode.rop) {
    case R2_XORPEN:
        p_->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        break;
    case R2_NOT:
        p_->setCompositionMode(QPainter::RasterOp_NotDestination);
        break;
    case R2_NOTXORPEN:
        p_->setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
        break;
    default:
        return;
    }
    set_ = true;
}

fw::paint::RopScope::~RopScope() {
    if (set_) p_->setCompositionMode(QPainter::CompositionMode_SourceOver);
}

struct fw::paint::PixelStroker::Direct : DirectRuns {
    using DirectRuns::DirectRuns;
};
struct fw::paint::PixelStroker::Line : PixelLine {};

fw::paint::PixelStroker::PixelStroker(QPainter* p, const Mode& mode, const LOGPEN& pen)
    : draws_(pen.lopnStyle != PS_NULL && mode.rop != R2_NOP) {
    if (!draws_) return;
    scope_.emplace(p, mode);
    const DashPattern* dash = DashOf(pen);
    const bool opaqueGaps = dash && mode.bkMode == OPAQUE;
    const QRect device(0, 0, p->device()->width(), p->device()->height());
    const QRect bounds = p->transform().inverted().mapRect(device).adjusted(-1, -1, 1, 1);
    const QColor on = RopColor(mode.rop, pen.lopnColor);
    direct_ = std::make_unique<Direct>(p, on);
    line_ = std::make_unique<Line>(Line{{p, on, opaqueGaps ? fw::ToQColor(mode.bk) : QColor(), dash,
                                         bounds, direct_->Serves() ? direct_.get() : nullptr}});
}

fw::paint::PixelStroker::~PixelStroker() = default;

void fw::paint::PixelStroker::Segment(QPoint a, QPoint b, int* dashPos) const {
    if (draws_) line_->Draw(a, b, dashPos);
}

void fw::paint::StrokeSegments(QPainter* p, const Mode& mode, const LOGPEN& pen, const QPoint* pts,
                               int count, bool closed, int* dashPos) {
    if (pen.lopnStyle == PS_NULL || mode.rop == R2_NOP || !pts || count < 2) return;
    if (mode.raster && pen.lopnWidth.x <= 1) {
        const PixelStroker stroker(p, mode, pen);
        for (int i = 0; i + 1 < count; ++i) stroker.Segment(pts[i], pts[i + 1], dashPos);
        if (closed) stroker.Segment(pts[count - 1], pts[0], dashPos);
        return;
    }
    RopScope scope(p, mode);
    const bool opaqueGaps = DashOf(pen) && mode.bkMode == OPAQUE;
    p->save();
    if (opaqueGaps) {
        p->setBackgroundMode(Qt::OpaqueMode);
        p->setBackground(fw::ToQColor(mode.bk));
    }
    p->setPen(MakeQPen(pen, mode.rop));
    p->setBrush(Qt::NoBrush);
    if (closed) {
        p->drawPolygon(pts, count);
    } else {
        p->drawPolyline(pts, count);
    }
    p->restore();
}

void fw::paint::FillBrush(QPainter* p, const Mode& mode, const QRect& r, const LOGBRUSH& brush) {
    if (brush.lbStyle == BS_NULL || r.isEmpty() || mode.rop == R2_NOP) return;
    RopScope scope(p, mode);
    if (brush.lbStyle == BS_HATCHED && mode.bkMode == OPAQUE) p->fillRect(r, ToQColor(mode.bk));
    p->fillRect(r, MakeQBrush(brush, mode.rop));
}
