#pragma once
// The device contexts that draw through Qt: fw::PainterDC over a QPainter, and the contexts of an
// image, a printer and a window built on it. The drawing state and rules are CDC's
// (framework/core/DC.h).

#include "framework/core/DC.h"

#include <memory>

class CWnd;
class QFont;
class QFontMetrics;
class QImage;
class QPaintDevice;
class QPainter;
class QPolygon;
class QPrinter;

namespace fw {
namespace paint {
struct Mode;
}

// A CDC that draws through a QPainter. Text, pens and brushes follow the rules above on every
// device; on raster devices (images, widgets) one-pixel lines are laid pixel by pixel so that
// their end points are exact, on printers they are drawn as vector lines.
class PainterDC : public CDC {
public:
    // Begins a painter of its own on the device (ended by the destructor).
    explicit PainterDC(QPaintDevice* device);
    // Draws through a painter that is already active; the painter's clip stays in force.
    explicit PainterDC(QPainter* painter);
    ~PainterDC() override;

    QPainter* Painter() const { return m_painter; }
    BOOL HasExactPixels() const override;
    QPaintDevice* Device() const { return m_device; }
    // The Qt font of the selected font on this device, and its metrics there.
    const QFont& CurrentQFont() const;
    const QFontMetrics& CurrentMetrics() const;

    using CDC::DrawText;
    using CDC::Ellipse;
    using CDC::ExtTextOut;
    using CDC::FillSolidRect;
    using CDC::GetTextExtent;
    using CDC::LineTo;
    using CDC::MoveTo;
    using CDC::Rectangle;
    using CDC::TextOut;
    BOOL Polyline(const POINT* lpPoints, int nCount) override;
    // On a raster device with a one-pixel pen the whole path is laid with the transform, clip and
    // pen resolved once, each segment as LineTo lays it; elsewhere one LineTo per segment.
    BOOL PolyDraw(const POINT* lpPoints, const BYTE* lpTypes, int nCount) override;
    BOOL Polygon(const POINT* lpPoints, int nCount) override;
    BOOL LineTo(int x, int y) override;
    CPoint MoveTo(int x, int y) override;
    BOOL Rectangle(int x1, int y1, int x2, int y2) override;
    BOOL Ellipse(int x1, int y1, int x2, int y2) override;
    void FillRect(LPCRECT lpRect, CBrush* pBrush) override;
    void FillSolidRect(LPCRECT lpRect, COLORREF clr) override;
    void FrameRect(LPCRECT lpRect, CBrush* pBrush) override;
    void InvertRect(LPCRECT lpRect) override;
    BOOL TextOut(int x, int y, const char* lpszString, int nCount) override;
    BOOL ExtTextOut(int x, int y, UINT nOptions, LPCRECT lpRect, const char* lpszString,
                    int nCount) override;
    int DrawText(const char* lpszString, int nCount, LPRECT lpRect, UINT nFormat) override;
    CSize GetTextExtent(const char* lpszString, int nCount) const override;
    BOOL GetTextMetrics(LPTEXTMETRIC lpMetrics) const override;
    int GetDeviceCaps(int nIndex) const override;

protected:
    // Measures on `device` without drawing (a CClientDC); drawing calls reach Undrawn().
    struct MeasureOnly {};
    PainterDC(QPaintDevice* device, MeasureOnly);
    // Called instead of drawing when there is no painter.
    virtual void Undrawn() {}
    // Takes a painter begun later (a printer's StartDoc) or drops it (null).
    void AttachPainter(QPainter* painter, bool owned);

    void OnStateChanged() override;
    CSize DeviceSize() const override;

private:
    paint::Mode DrawMode() const;
    QPolygon DevicePoints(const POINT* lpPoints, int nCount) const;

    struct Impl;
    std::unique_ptr<Impl> d;
    QPainter* m_painter = nullptr;
    QPaintDevice* m_device = nullptr;
};

// A context over an image (tests and cached graph images render to one).
class ImageDC final : public PainterDC {
public:
    explicit ImageDC(QImage& image);
};

// A context over a printer: drawing happens between StartDoc and EndDoc, one page at a time.
class PrinterDC final : public PainterDC {
public:
    explicit PrinterDC(QPrinter& printer);
    ~PrinterDC() override;

    QPrinter& Printer() const { return m_printer; }
    // > 0 when the document could be begun (the printer or file could be opened).
    int StartDoc(const char* lpszDocName);
    int StartPage();
    int EndPage();
    int EndDoc();
    int AbortDoc();

    int GetDeviceCaps(int nIndex) const override;

private:
    QPrinter& m_printer;
    bool m_pageStarted = false;
    int m_pages = 0;
};

} // namespace fw

// The context of a window's paint event; made only inside OnPaint.
class CPaintDC final : public fw::PainterDC {
public:
    explicit CPaintDC(CWnd* pWnd);
    CWnd* m_hWnd;
};

// A window's context outside its paint event: it measures on the window's screen; Qt paints
// widgets only in their paint events, so drawing through it asks the window to repaint instead.
class CClientDC final : public fw::PainterDC {
public:
    explicit CClientDC(CWnd* pWnd);
    CWnd* m_hWnd;

protected:
    void Undrawn() override;
};
