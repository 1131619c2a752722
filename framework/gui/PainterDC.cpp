// fw::PainterDC: CDC drawing through a QPainter, and the contexts built on it.

#include "framework/gui/PainterDC.h"

#include "framework/gui/FontMap.h"
#include "framework/gui/PenBrush.h"
#include "framework/gui/QtColor.h"
#include "framework/gui/QtText.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPolygon>
#include <QRegion>
#include <QTextLayout>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>

namespace {

// Carries out CDC drawing calls on a QPainter and measures text with Qt fonts. A drawing call maps
// its logical coordinates with ToDevice, takes pen, brush, colours and modes from m_state, and
// hands the work to the fw::paint helpers or straight to the painter. Without a painter, shape and
// text calls end in Undrawn(), while measuring still works from the device alone. The font, its
// metrics, the outside painter's clip and the dash position are kept in Impl between calls.
// Drawing relies on the painter's clip being set already, so OnStateChanged has to run whenever
// the clip in m_state changes.
QRect ToQRect(const CRect& r) {
    return QRect(r.left, r.top, r.Width(), r.Height());
}

// Narrows the painter's clip (Qt's IntersectClip needs a clip to intersect with).
void ClipTo(QPainter* p, const QRect& r) {
    p->setClipRect(r, p->hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
}

// Swaps edges given in reverse, so (10, 0, 2, 5) becomes (2, 0, 10, 5) and the width and height
// taken from it are not negative.
CRect Normalized(const RECT& r) {
    CRect n(r);
    n.NormalizeRect();
    return n;
}

// A null text or a count of zero or less gives an empty string, so callers may pass both through
// unchecked.
QString ToText(const char* text, int count) {
    if (!text || count <= 0) return QString();
    return fw::ToQString(CString(text, count));
}

} // namespace

// Both the const font getters and the drawing methods change this state; a const method may do so
// because only the pointer to it is const there.
struct fw::PainterDC::Impl {
    // Set only when this context must delete the painter; it stays null for a painter that belongs
    // to the caller.
    std::unique_ptr<QPainter> own;
    bool raster = false;      // pixel-exact lines and raster operations
    bool hadBaseClip = false; // the clip of a painter given from outside
    QRegion baseClip;
    QFont font;
    std::optional<QFontMetrics> metrics; // of `font` on the device
    // The LOGFONT that `font` and `metrics` were made from; it means nothing until fontValid is
    // true.
    LOGFONT fontFor{};
    bool fontValid = false;
    int dashPos = 0; // position in the dash pattern, continued from segment to segment
};

// If begin() fails the painter is dropped but m_device stays, so the context can still measure and
// its drawing calls go to Undrawn().
fw::PainterDC::PainterDC(QPaintDevice* device) : d(std::make_unique<Impl>()), m_device(device) {
    if (device) {
        d->own = std::make_unique<QPainter>();
        if (d->own->begin(device)) {
            AttachPainter(d->own.get(), true);
        } else {
            d->own.reset();
        }
    }
    OnStateChanged();
}

// An inactive or null painter leaves both the painter and the device null, and DeviceSize() is
// then 0 by 0.
fw::PainterDC::PainterDC(QPainter* painter) : d(std::make_unique<Impl>()) {
    if (painter && painter->isActive()) {
        m_device = painter->device();
        // The clip must be read before AttachPainter, whose OnStateChanged call replaces or
        // switches off the painter's clip.
        d->hadBaseClip = painter->hasClipping();
        if (d->hadBaseClip) d->baseClip = painter->clipRegion();
        AttachPainter(painter, false);
    }
    OnStateChanged();
}

fw::PainterDC::PainterDC(QPaintDevice* device, MeasureOnly)
    : d(std::make_unique<Impl>()), m_device(device) {
    OnStateChanged();
}

// Ends only a painter of its own; one given from outside stays active for its owner.
fw::PainterDC::~PainterDC() {
    if (d->own && d->own->isActive()) d->own->end();
}

void fw::PainterDC::AttachPainter(QPainter* painter, bool owned) {
    // The constructor has already stored its painter in `own`, so the comparison keeps reset()
    // from being handed the pointer it holds. In other cases the previous own painter is deleted
    // here, also when null is passed to drop it.
    if (d->own.get() != painter) d->own.reset(owned ? painter : nullptr);
    m_painter = painter;
    // Decided once per painter: this flag selects pixel-laid lines, raster operations and
    // InvertRect, none of which is used on vector engines such as a printer's.
    d->raster =
        painter && painter->paintEngine() && painter->paintEngine()->type() == QPaintEngine::Raster;
    if (painter) {
        painter->setRenderHint(QPainter::Antialiasing, false);
        painter->setBackgroundMode(Qt::TransparentMode);
    }
    OnStateChanged();
}

// Builds the Qt font only when the selected LOGFONT differs from the cached one. The reference
// points at the cache itself, so a later call after another font is selected changes what it
// shows.
const QFont& fw::PainterDC::CurrentQFont() const {
    // The comparison covers the whole struct, bytes behind the face name's terminator included; a
    // difference there costs only a needless rebuild.
    if (!d->fontValid || std::memcmp(&d->fontFor, &m_state.logFont, sizeof(LOGFONT)) != 0) {
        d->font = MakeQFont(m_state.logFont, m_device);
        d->metrics.emplace(d->font, m_device);
        d->fontFor = m_state.logFont;
        d->fontValid = true;
    }
    return d->font;
}

// The call refreshes the cache first; without it the optional could be empty or hold the metrics
// of the font selected before.
const QFontMetrics& fw::PainterDC::CurrentMetrics() const {
    CurrentQFont();
    return *d->metrics;
}

// Builds the clip anew from m_state instead of narrowing the present one, so that it can also grow
// again. With a clip the result is m_state.clip cut by the outside painter's own clip; without one
// it is that base clip alone, or no clipping. m_state.clip is used unmapped, as device
// coordinates.
void fw::PainterDC::OnStateChanged() {
    if (!m_painter) return;
    if (m_state.hasClip) {
        m_painter->setClipRect(ToQRect(m_state.clip), Qt::ReplaceClip);
        if (d->hadBaseClip) m_painter->setClipRegion(d->baseClip, Qt::IntersectClip);
    } else if (d->hadBaseClip) {
        m_painter->setClipRegion(d->baseClip, Qt::ReplaceClip);
    } else {
        m_painter->setClipping(false);
    }
}

BOOL fw::PainterDC::HasExactPixels() const {
    return m_painter && d->raster ? TRUE : FALSE;
}

CSize fw::PainterDC::DeviceSize() const {
    return m_device ? CSize(m_device->width(), m_device->height()) : CSize(0, 0);
}

// A snapshot by value: later changes of m_state do not reach a Mode already taken.
fw::paint::Mode fw::PainterDC::DrawMode() const {
    return paint::Mode{d->raster, m_state.rop2, m_state.bkMode, m_state.bkColor};
}

QPolygon fw::PainterDC::DevicePoints(const POINT* lpPoints, int nCount) const {
    QPolygon poly(nCount);
    for (int i = 0; i < nCount; ++i) {
        const CPoint p = ToDevice(lpPoints[i].x, lpPoints[i].y);
        poly[i] = QPoint(p.x, p.y);
    }
    return poly;
}

// A new start point begins the dash pattern afresh, while LineTo calls that follow one another
// carry it on.
CPoint fw::PainterDC::MoveTo(int x, int y) {
    d->dashPos = 0;
    return CDC::MoveTo(x, y);
}

BOOL fw::PainterDC::LineTo(int x, int y) {
    // Both ends are mapped before CDC::LineTo runs, because that call is given the new end point
    // and `from` needs the old position.
    const CPoint from = ToDevice(m_state.position.x, m_state.position.y);
    const CPoint to = ToDevice(x, y);
    CDC::LineTo(x, y);
    if (!m_painter) {
        Undrawn();
        return TRUE;
    }
    const QPoint pts[2] = {QPoint(from.x, from.y), QPoint(to.x, to.y)};
    paint::StrokeSegments(m_painter, DrawMode(), m_state.logPen, pts, 2, false, &d->dashPos);
    return TRUE;
}

// The pattern starts at 0 in a local counter, so neither the current position nor the dashes of a
// LineTo chain are touched.
BOOL fw::PainterDC::Polyline(const POINT* lpPoints, int nCount) {
    if (!lpPoints || nCount < 2) return FALSE;
    if (!m_painter) {
        Undrawn();
        return TRUE;
    }
    const QPolygon poly = DevicePoints(lpPoints, nCount);
    int dashPos = 0;
    paint::StrokeSegments(m_painter, DrawMode(), m_state.logPen, poly.constData(), nCount, false,
                          &dashPos);
    return TRUE;
}

// The fast path needs a painter, a raster device and a pen at most one pixel wide; the base class
// handles the rest.
BOOL fw::PainterDC::PolyDraw(const POINT* lpPoints, const BYTE* lpTypes, int nCount) {
    if (!m_painter || !d->raster || m_state.logPen.lopnWidth.x > 1)
        return CDC::PolyDraw(lpPoints, lpTypes, nCount);
    if (nCount > 0 && (!lpPoints || !lpTypes)) return FALSE;
    // The types are checked before anything is drawn, so a refused path leaves no partial line and
    // no moved position. The match is exact: a type combined with another flag is refused too.
    for (int i = 0; i < nCount; ++i) {
        if (lpTypes[i] != PT_MOVETO && lpTypes[i] != PT_LINETO) return FALSE;
    }
    // One stroker serves the whole path, and its raster operation stays in force until it is
    // destroyed, so no other painting belongs inside this scope.
    const paint::PixelStroker stroker(m_painter, DrawMode(), m_state.logPen);
    CPoint at = ToDevice(m_state.position.x, m_state.position.y);
    for (int i = 0; i < nCount; ++i) {
        const CPoint to = ToDevice(lpPoints[i].x, lpPoints[i].y);
        if (lpTypes[i] == PT_MOVETO) {
            d->dashPos = 0;
        } else {
            stroker.Segment(QPoint(at.x, at.y), QPoint(to.x, to.y), &d->dashPos);
        }
        // Moves and lines both advance `at`, kept in device coordinates. A segment leaves out its
        // end pixel and the next one starts there, so a joint is painted once, which matters under
        // an XOR pen.
        at = to;
    }
    // The position is stored in logical coordinates, unlike `at`; an empty path leaves it alone.
    if (nCount > 0) m_state.position = CPoint(lpPoints[nCount - 1].x, lpPoints[nCount - 1].y);
    return TRUE;
}

// The interior is filled first and the closed outline laid over it, each under its own RopScope.
BOOL fw::PainterDC::Polygon(const POINT* lpPoints, int nCount) {
    if (!lpPoints || nCount < 2) return FALSE;
    if (!m_painter) {
        Undrawn();
        return TRUE;
    }
    const QPolygon poly = DevicePoints(lpPoints, nCount);
    const paint::Mode mode = DrawMode();
    if (m_state.logBrush.lbStyle != BS_NULL && mode.rop != R2_NOP) {
        // The scope is opened before save() and closes after restore(), so restore() brings back
        // the scope's composition mode and the scope then returns to source-over.
        paint::RopScope scope(m_painter, mode);
        m_painter->save();
        m_painter->setPen(Qt::NoPen);
        // A hatch brush paints only its lines; in OPAQUE mode the gaps get the background colour
        // first.
        if (m_state.logBrush.lbStyle == BS_HATCHED && mode.bkMode == OPAQUE) {
            m_painter->setBrush(ToQColor(mode.bk));
            m_painter->drawPolygon(poly, Qt::OddEvenFill);
        }
        m_painter->setBrush(paint::MakeQBrush(m_state.logBrush, mode.rop));
        m_painter->drawPolygon(poly, Qt::OddEvenFill);
        m_painter->restore();
    }
    int dashPos = 0;
    paint::StrokeSegments(m_painter, mode, m_state.logPen, poly.constData(), nCount, true,
                          &dashPos);
    return TRUE;
}

// The interior is filled without the frame's area, so that under an XOR operation the brush and
// the pen do not mix on the frame.
BOOL fw::PainterDC::Rectangle(int x1, int y1, int x2, int y2) {
    if (!m_painter) {
        Undrawn();
        return TRUE;
    }
    const CRect r = Normalized(ToDevice(RECT{x1, y1, x2, y2}));
    const LOGPEN& pen = m_state.logPen;
    const paint::Mode mode = DrawMode();
    if (pen.lopnStyle == PS_NULL) {
        // Without a pen the filled area is one pixel narrower and lower.
        paint::FillBrush(m_painter, mode, QRect(r.left, r.top, r.Width() - 1, r.Height() - 1),
                         m_state.logBrush);
        return TRUE;
    }
    // Width 0 counts as one pixel, and the upper limit keeps 2 * w far from integer overflow.
    const int w = std::clamp<int>(pen.lopnWidth.x, 1, 1 << 20);
    // A 10 by 8 rectangle with a pen of 2 leaves a 6 by 4 interior. When the pen takes up the
    // whole size the QRect is empty and FillBrush does nothing.
    paint::FillBrush(m_painter, mode,
                     QRect(r.left + w, r.top + w, r.Width() - 2 * w, r.Height() - 2 * w),
                     m_state.logBrush);
    if (r.Width() <= 0 || r.Height() <= 0) return TRUE;
    if (paint::IsStyled(pen)) {
        // The right and bottom edges are exclusive, so the last pixels lie at right - 1 and bottom
        // - 1. Styled pens are at most one pixel wide, which makes this outline fit the interior
        // filled above.
        const QPoint pts[4] = {QPoint(r.left, r.top), QPoint(r.right - 1, r.top),
                               QPoint(r.right - 1, r.bottom - 1), QPoint(r.left, r.bottom - 1)};
        int dashPos = 0;
        paint::StrokeSegments(m_painter, mode, pen, pts, 4, true, &dashPos);
        return TRUE;
    }
    // The frame lies inside the rectangle: four bands of the pen's width.
    const LOGBRUSH band{BS_SOLID, pen.lopnColor, 0};
    const paint::Mode solid{mode.raster, mode.rop, TRANSPARENT, 0};
    // Limits the bands to the rectangle, so a thick pen on a small one does not paint outside it.
    const int bw = std::min(w, r.Width()), bh = std::min(w, r.Height());
    auto fill = [&](int x, int y, int cx, int cy) {
        paint::FillBrush(m_painter, solid, QRect(x, y, cx, cy), band);
    };
    fill(r.left, r.top, r.Width(), bh);
    if (r.Height() > bh) fill(r.left, r.bottom - bh, r.Width(), bh);
    // The side bands cover only the rows between top and bottom: at height 8 with a pen of 2 that
    // is 4 rows. The corners are thus not painted again, which XOR would undo.
    const int inner = r.Height() - 2 * bh;
    if (inner > 0) {
        fill(r.left, r.top + bh, bw, inner);
        if (r.Width() > bw) fill(r.right - bw, r.top + bh, bw, inner);
    }
    return TRUE;
}

BOOL fw::PainterDC::Ellipse(int x1, int y1, int x2, int y2) {
    if (!m_painter) {
        Undrawn();
        return TRUE;
    }
    const CRect r = Normalized(ToDevice(RECT{x1, y1, x2, y2}));
    const paint::Mode mode = DrawMode();
    if (r.Width() < 2 || r.Height() < 2 || mode.rop == R2_NOP) return TRUE;
    const LOGPEN& pen = m_state.logPen;
    paint::RopScope scope(m_painter, mode);
    m_painter->save();
    // A one-pixel outline of QRect(l, t, w - 1, h - 1) covers columns l .. r - 1; a wider pen
    // is kept inside by its half width.
    QRectF box(r.left, r.top, r.Width() - 1, r.Height() - 1);
    if (pen.lopnStyle != PS_NULL && pen.lopnWidth.x > 1) {
        // A pen of 5 moves the box in by 2 on each side, and half of the pen then reaches back out
        // to the edge.
        const qreal in = (pen.lopnWidth.x - 1) / 2.0;
        box.adjust(in, in, -in, -in);
    }
    if (m_state.logBrush.lbStyle == BS_HATCHED && mode.bkMode == OPAQUE) {
        m_painter->setPen(Qt::NoPen);
        m_painter->setBrush(ToQColor(mode.bk));
        m_painter->drawEllipse(box);
    }
    m_painter->setPen(paint::MakeQPen(pen, mode.rop));
    m_painter->setBrush(paint::MakeQBrush(m_state.logBrush, mode.rop));
    m_painter->drawEllipse(box);
    m_painter->restore();
    return TRUE;
}

// The rectangle is not normalized, so one with reversed edges counts as empty and paints nothing.
// The selected raster operation is ignored in favour of R2_COPYPEN.
void fw::PainterDC::FillRect(LPCRECT lpRect, CBrush* pBrush) {
    if (!lpRect || !pBrush || !pBrush->IsCreated()) return;
    if (!m_painter) return Undrawn();
    const CRect r = ToDevice(*lpRect);
    if (r.IsRectEmpty()) return;
    const paint::Mode mode{d->raster, R2_COPYPEN, m_state.bkMode, m_state.bkColor};
    paint::FillBrush(m_painter, mode, ToQRect(r), pBrush->LogBrush());
}

void fw::PainterDC::FillSolidRect(LPCRECT lpRect, COLORREF clr) {
    // The base call comes first and also runs when the rectangle is null or there is no painter.
    CDC::FillSolidRect(lpRect, clr);
    if (!lpRect) return;
    if (!m_painter) return Undrawn();
    const CRect r = ToDevice(*lpRect);
    if (!r.IsRectEmpty()) m_painter->fillRect(ToQRect(r), ToQColor(clr));
}

// The frame is one pixel thick whatever pen is selected, and is painted with the brush.
void fw::PainterDC::FrameRect(LPCRECT lpRect, CBrush* pBrush) {
    if (!lpRect || !pBrush || !pBrush->IsCreated()) return;
    if (!m_painter) return Undrawn();
    const CRect r = ToDevice(*lpRect);
    if (r.IsRectEmpty()) return;
    const LOGBRUSH& b = pBrush->LogBrush();
    const paint::Mode mode{d->raster, R2_COPYPEN, m_state.bkMode, m_state.bkColor};
    auto fill = [&](int x, int y, int cx, int cy) {
        paint::FillBrush(m_painter, mode, QRect(x, y, cx, cy), b);
    };
    fill(r.left, r.top, r.Width(), 1);
    if (r.Height() > 1) fill(r.left, r.bottom - 1, r.Width(), 1);
    // The sides skip the top and bottom rows, so a height of 5 gives sides of 3; at width 1 the
    // left side is the only one.
    if (r.Height() > 2) {
        fill(r.left, r.top + 1, 1, r.Height() - 2);
        if (r.Width() > 1) fill(r.right - 1, r.top + 1, 1, r.Height() - 2);
    }
}

// Reversed edges are accepted here, unlike in FillRect. On devices without raster operations
// nothing is drawn.
void fw::PainterDC::InvertRect(LPCRECT lpRect) {
    if (!lpRect) return;
    if (!m_painter) return Undrawn();
    const CRect r = Normalized(ToDevice(*lpRect));
    if (!d->raster || r.IsRectEmpty()) return;
    m_painter->setCompositionMode(QPainter::RasterOp_NotDestination);
    // The operation inverts what is there and ignores the source, so the colour given has no
    // effect.
    m_painter->fillRect(ToQRect(r), Qt::black);
    // Source-over is the mode expected between calls; the direct pixel path of the line drawing is
    // not taken in another mode.
    m_painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
}

namespace {

// One line of text shaped once: its advance (what QFontMetrics::horizontalAdvance gives) and the
// shaped line, drawn as QPainter::drawText draws the text from the start of its baseline.
class ShapedLine {
public:
    ShapedLine(const QString& text, const QFont& font, const QPaintDevice* device)
        : layout_(text, font, device) {
        QTextOption option;
        option.setWrapMode(QTextOption::NoWrap);
        layout_.setTextOption(option);
        // Kept after the layout, so that drawing does not shape the text again.
        layout_.setCacheEnabled(true);
        layout_.beginLayout();
        line_ = layout_.createLine();
        layout_.endLayout();
    }
    // line_ refers into this object's layout_, so a copied line would still point at the
    // original's layout.
    ShapedLine(const ShapedLine&) = delete;
    ShapedLine& operator=(const ShapedLine&) = delete;

    int Width() const { return line_.isValid() ? qRound(line_.horizontalAdvance()) : 0; }
    void Draw(QPainter* p, const QPointF& baseline) const {
        // QTextLine::draw wants the top of the line, not its baseline: with a baseline at 50 and
        // an ascent of 12 it is drawn from 38.
        if (line_.isValid() && !layout_.text().isEmpty())
            line_.draw(p, QPointF(baseline.x(), baseline.y() - line_.ascent()));
    }

private:
    QTextLayout layout_;
    QTextLine line_;
};

// One line of text at a device reference point, aligned by TA_ flags and turned by
// `tenthsCcw` about the reference point; `opaque` fills the text cell first.
void DrawTextRun(QPainter* p, const QFont& font, const QFontMetrics& m, QPoint ref,
                 const ShapedLine& text, UINT align, int tenthsCcw, bool opaque, COLORREF bk,
                 COLORREF color) {
    const int width = text.Width();
    const int ascent = m.ascent(), height = m.ascent() + m.descent();
    int left = 0;
    // TA_CENTER contains the TA_RIGHT bit, and TA_BASELINE the TA_BOTTOM bit. The full masks are
    // therefore compared first; a plain bit test would take centred text for right-aligned.
    if ((align & TA_CENTER) == TA_CENTER) {
        left = -width / 2;
    } else if (align & TA_RIGHT) {
        left = -width;
    }
    int top = 0;
    if ((align & TA_BASELINE) == TA_BASELINE) {
        top = -ascent;
    } else if (align & TA_BOTTOM) {
        top = -height;
    }
    // Unturned text needs no change of the transform: at the same pixels, drawn in place. The
    // callers keep the painter's state around the call (its font and pen change here).
    const bool turned = tenthsCcw % 3600 != 0;
    if (turned) {
        p->save();
        p->translate(ref);
        // Qt turns clockwise for positive angles and lfEscapement counts tenths of a degree the
        // other way, so 900 becomes -90. The origin now lies at the reference point, and left and
        // top stay relative to it.
        p->rotate(-tenthsCcw / 10.0);
    } else {
        left += ref.x();
        top += ref.y();
    }
    if (opaque) p->fillRect(QRect(left, top, width, height), fw::ToQColor(bk));
    p->setFont(font);
    p->setPen(fw::ToQColor(color));
    // The baseline is the cell's top plus the ascent of the same metrics that sized the cell, so
    // background and glyphs line up.
    text.Draw(p, QPointF(left, top + ascent));
    if (turned) p->restore();
}

} // namespace

BOOL fw::PainterDC::TextOut(int x, int y, const char* lpszString, int nCount) {
    return ExtTextOut(x, y, 0, nullptr, lpszString, nCount);
}

// An empty string is valid, even with a null pointer, and still fills the rectangle when
// ETO_OPAQUE is given.
BOOL fw::PainterDC::ExtTextOut(int x, int y, UINT nOptions, LPCRECT lpRect, const char* lpszString,
                               int nCount) {
    if (nCount < 0 || (!lpszString && nCount > 0)) return FALSE;
    if (!m_painter) {
        Undrawn();
        return TRUE;
    }
    // Covers the narrowed clip as well as the font and pen that DrawTextRun sets; without the
    // matching restore() the clip would cut later calls.
    m_painter->save();
    if (lpRect) {
        const QRect r = ToQRect(Normalized(ToDevice(*lpRect)));
        if (nOptions & ETO_OPAQUE) m_painter->fillRect(r, ToQColor(m_state.bkColor));
        if (nOptions & ETO_CLIPPED) ClipTo(m_painter, r);
    }
    const CPoint ref = ToDevice(x, y);
    const ShapedLine line(ToText(lpszString, nCount), CurrentQFont(), m_device);
    DrawTextRun(m_painter, CurrentQFont(), CurrentMetrics(), QPoint(ref.x, ref.y), line,
                m_state.textAlign, m_state.logFont.lfEscapement, m_state.bkMode == OPAQUE,
                m_state.bkColor, m_state.textColor);
    m_painter->restore();
    return TRUE;
}

// Returns the height of all lines, also when nothing is drawn. Lines break only at newlines, and
// an empty text still counts as one line.
int fw::PainterDC::DrawText(const char* lpszString, int nCount, LPRECT lpRect, UINT nFormat) {
    if (!lpRect || nCount < 0 || (!lpszString && nCount > 0)) return 0;
    const CString raw(lpszString ? lpszString : "", nCount);
    const CString text = (nFormat & DT_NOPREFIX) ? raw : StripPrefix(raw, raw.GetLength());
    QStringList lines;
    // A single line turns each newline into a space; otherwise "a\r\nb" gives two lines, the
    // carriage return being removed in both cases.
    if (nFormat & DT_SINGLELINE) {
        QString one = ToQString(text);
        one.remove(QLatin1Char('\r'));
        one.replace(QLatin1Char('\n'), QLatin1Char(' '));
        lines << one;
    } else {
        QString all = ToQString(text);
        all.remove(QLatin1Char('\r'));
        lines = all.split(QLatin1Char('\n'));
    }
    const QFontMetrics& m = CurrentMetrics();
    const int lineHeight = m.ascent() + m.descent();
    const int total = lineHeight * static_cast<int>(lines.size());
    // Measuring comes before the painter check, so it works on a context that cannot draw. Only
    // right and bottom are changed.
    if (nFormat & DT_CALCRECT) {
        int widest = 0;
        for (const QString& line : lines) widest = std::max(widest, m.horizontalAdvance(line));
        lpRect->right = lpRect->left + widest;
        lpRect->bottom = lpRect->top + total;
        return total;
    }
    if (!m_painter) {
        Undrawn();
        return total;
    }
    const CRect r = ToDevice(*lpRect);
    m_painter->save();
    if (!(nFormat & DT_NOCLIP)) ClipTo(m_painter, ToQRect(r));
    int y = r.top;
    // Vertical placement applies to single lines only: in a rectangle 30 high a line of 16 starts
    // 7 below the top.
    if (nFormat & DT_SINGLELINE) {
        if (nFormat & DT_VCENTER) {
            y = r.top + (r.Height() - lineHeight) / 2;
        } else if (nFormat & DT_BOTTOM) {
            y = r.bottom - lineHeight;
        }
    }
    for (const QString& line : lines) {
        // Shaped once, for its width and its drawing.
        const bool opaque = m_state.bkMode == OPAQUE;
        const ShapedLine shaped(line, CurrentQFont(), m_device);
        const int width = shaped.Width();
        int x = r.left;
        if (nFormat & DT_CENTER) {
            x = r.left + (r.Width() - width) / 2;
        } else if (nFormat & DT_RIGHT) {
            x = r.right - width;
        }
        // The position is already worked out from nFormat, so the selected text alignment and
        // escapement are deliberately not passed on.
        DrawTextRun(m_painter, CurrentQFont(), m, QPoint(x, y), shaped, TA_LEFT | TA_TOP, 0, opaque,
                    m_state.bkColor, m_state.textColor);
        y += lineHeight;
    }
    m_painter->restore();
    return total;
}

CSize fw::PainterDC::GetTextExtent(const char* lpszString, int nCount) const {
    const QFontMetrics& m = CurrentMetrics();
    return CSize(m.horizontalAdvance(ToText(lpszString, nCount)), m.ascent() + m.descent());
}

BOOL fw::PainterDC::GetTextMetrics(LPTEXTMETRIC lpMetrics) const {
    if (!lpMetrics) return FALSE;
    const QFont& font = CurrentQFont();
    const QFontMetrics& m = CurrentMetrics();
    TEXTMETRIC tm{};
    tm.tmAscent = m.ascent();
    tm.tmDescent = m.descent();
    tm.tmHeight = tm.tmAscent + tm.tmDescent;
    // The part of the height beyond the font's pixel size: ascent 15 and descent 4 with size 16
    // give 3. The maximum keeps it from going negative.
    tm.tmInternalLeading = std::max(0, tm.tmHeight - font.pixelSize());
    tm.tmExternalLeading = std::max(0, m.leading());
    tm.tmAveCharWidth = m.averageCharWidth();
    tm.tmMaxCharWidth = m.maxWidth();
    tm.tmWeight = m_state.logFont.lfWeight > 0 ? m_state.logFont.lfWeight : FW_NORMAL;
    tm.tmDigitizedAspectX = m_device ? m_device->logicalDpiX() : 96;
    tm.tmDigitizedAspectY = m_device ? m_device->logicalDpiY() : 96;
    tm.tmFirstChar = 0x20;
    tm.tmLastChar = char(0xFF);
    tm.tmDefaultChar = '?';
    tm.tmBreakChar = ' ';
    tm.tmItalic = m_state.logFont.lfItalic;
    tm.tmUnderlined = m_state.logFont.lfUnderline;
    tm.tmStruckOut = m_state.logFont.lfStrikeOut;
    // Keeps the family in the high four bits and drops the pitch bits.
    tm.tmPitchAndFamily = m_state.logFont.lfPitchAndFamily & 0xF0;
    tm.tmCharSet = m_state.logFont.lfCharSet;
    *lpMetrics = tm;
    return TRUE;
}

int fw::PainterDC::GetDeviceCaps(int nIndex) const {
    if (!m_device) return CDC::GetDeviceCaps(nIndex);
    switch (nIndex) {
    case LOGPIXELSX:
        return m_device->logicalDpiX();
    case LOGPIXELSY:
        return m_device->logicalDpiY();
    case HORZSIZE:
        return m_device->widthMM();
    case VERTSIZE:
        return m_device->heightMM();
    case BITSPIXEL:
        return m_device->depth();
    case PLANES:
        return 1;
    case NUMCOLORS:
        // A depth of 8 gives 256 colours; deeper devices report -1 in place of a count.
        return m_device->depth() <= 8 ? (1 << m_device->depth()) : -1;
    default:
        return CDC::GetDeviceCaps(nIndex);
    }
}

// The painter stays active on the image until this context is destroyed, so the image must outlive
// it.
fw::ImageDC::ImageDC(QImage& image) : PainterDC(&image) {}
