// fw::PrinterDC: a document of pages on a QPrinter.

#include "framework/gui/PainterDC.h"

#include "framework/gui/QtText.h"

#include <QPainter>
#include <QPrinter>

#include <memory>

// Starts without a painter. From here on, a non-null Painter() is what marks an open document for
// the other methods.
fw::PrinterDC::PrinterDC(QPrinter& printer)
    : PainterDC(&printer, MeasureOnly{}), m_printer(printer) {
    m_bPrinting = TRUE;
}

// A document left open is aborted rather than finished.
fw::PrinterDC::~PrinterDC() {
    if (Painter()) AbortDoc();
}

int fw::PrinterDC::StartDoc(const char* lpszDocName) {
    if (Painter()) return -1;
    if (lpszDocName) m_printer.setDocName(ToQString(lpszDocName));
    auto painter = std::make_unique<QPainter>();
    // If begin fails, the unique_ptr frees the painter and the context stays without a document.
    if (!painter->begin(&m_printer)) return -1;
    m_pages = 0;
    m_pageStarted = false;
    AttachPainter(painter.release(), true);
    return 1;
}

int fw::PrinterDC::StartPage() {
    if (!Painter() || m_pageStarted) return -1;
    // QPainter::begin already opened the first page, so a document of three pages calls newPage
    // twice.
    if (m_pages > 0 && !m_printer.newPage()) return -1;
    m_pageStarted = true;
    ++m_pages;
    return 1;
}

// Clears the mark only; the page break waits for the next StartPage, so no empty page follows the
// last one.
int fw::PrinterDC::EndPage() {
    if (!Painter() || !m_pageStarted) return -1;
    m_pageStarted = false;
    return 1;
}

int fw::PrinterDC::EndDoc() {
    QPainter* painter = Painter();
    if (!painter) return -1;
    // The result is taken before the painter is detached, as it decides the return value.
    const bool ok = painter->end();
    AttachPainter(nullptr, false);
    return ok ? 1 : -1;
}

int fw::PrinterDC::AbortDoc() {
    QPainter* painter = Painter();
    if (!painter) return -1;
    m_printer.abort();
    if (painter->isActive()) painter->end();
    AttachPainter(nullptr, false);
    return 1;
}

int fw::PrinterDC::GetDeviceCaps(int nIndex) const {
    const QRect paper = m_printer.paperRect(QPrinter::DevicePixel).toAlignedRect();
    const QRect page = m_printer.pageRect(QPrinter::DevicePixel).toAlignedRect();
    switch (nIndex) {
    case PHYSICALWIDTH:
        return paper.width();
    case PHYSICALHEIGHT:
        return paper.height();
    case PHYSICALOFFSETX:
        // The unprintable left margin: paper starting at 0 and a printable area starting at 100
        // give 100.
        return page.left() - paper.left();
    case PHYSICALOFFSETY:
        return page.top() - paper.top();
    // The count the system compares with 8 to choose black-and-white output.
    case NUMCOLORS:
        return m_printer.colorMode() == QPrinter::GrayScale ? 2 : 256;
    default:
        return PainterDC::GetDeviceCaps(nIndex);
    }
}
