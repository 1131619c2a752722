// The contexts of a window: its paint event's and, outside it, a measuring one.

#include "framework/gui/PainterDC.h"

#include "framework/gui/Wnd.h"

#include <QWidget>

namespace {
QPaintDevice* WidgetOf(CWnd* pWnd) {
    return pWnd ? pWnd->m_hWnd : nullptr;
}
} // namespace

CPaintDC::CPaintDC(CWnd* pWnd) : PainterDC(WidgetOf(pWnd)), m_hWnd(pWnd) {}

CClientDC::CClientDC(CWnd* pWnd) : PainterDC(WidgetOf(pWnd), MeasureOnly{}), m_hWnd(pWnd) {}

void CClientDC::Undrawn() {
    if (m_hWnd && m_hWnd->m_hWnd) m_hWnd->m_hWnd->update();
}
