// CWnd's message handlers: the widget's Qt events turned into the handlers' calls, and the
// handlers' base versions.

#include "framework/gui/Wnd.h"

#include "framework/gui/PainterDC.h"
#include "framework/gui/QtText.h"
#include "framework/gui/WndHook.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>

namespace {

// Truncates toward zero, so a position of (10.7, 3.2) becomes (10, 3).
CPoint ToPoint(const QPointF& p) {
    return CPoint(static_cast<int>(p.x()), static_cast<int>(p.y()));
}

// Combines the held buttons and modifiers into one MK_ mask: the left button with Shift gives
// 0x0001 | 0x0004 = 0x0005.
UINT MouseFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods) {
    UINT f = 0;
    if (buttons & Qt::LeftButton) f |= MK_LBUTTON;
    if (buttons & Qt::RightButton) f |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton) f |= MK_MBUTTON;
    if (mods & Qt::ShiftModifier) f |= MK_SHIFT;
    if (mods & Qt::ControlModifier) f |= MK_CONTROL;
    return f;
}

} // namespace

int CWnd::OnCreate(LPCREATESTRUCT) {
    return 0;
}
void CWnd::OnDestroy() {}
void CWnd::PostNcDestroy() {}
// An override that returns without calling this version keeps the window open, because
// HandleWidgetEvent then finds the widget still attached and ignores the close event.
void CWnd::OnClose() {
    DestroyWindow();
}
void CWnd::OnSize(UINT, int, int) {
    Default();
}
void CWnd::OnMove(int, int) {
    Default();
}
void CWnd::OnPaint() {
    Default();
}
// HandleWidgetEvent does not look at the result, so an override declines the erasing simply by
// drawing nothing.
BOOL CWnd::OnEraseBkgnd(CDC* pDC) {
    // The window's class background: the system's window colour.
    if (!pDC) return FALSE;
    CRect client;
    GetClientRect(&client);
    pDC->FillSolidRect(&client, RGB(255, 255, 255));
    return TRUE;
}
void CWnd::OnShowWindow(BOOL, UINT) {
    Default();
}
// An override that never reaches Default() leaves m_bDefault clear, and HandleWidgetEvent then
// keeps the event from the widget. The same holds for the other mouse handlers.
void CWnd::OnLButtonDown(UINT, CPoint) {
    Default();
}
void CWnd::OnLButtonUp(UINT, CPoint) {
    Default();
}
void CWnd::OnLButtonDblClk(UINT, CPoint) {
    Default();
}
void CWnd::OnRButtonDown(UINT, CPoint) {
    Default();
}
void CWnd::OnRButtonUp(UINT, CPoint) {
    Default();
}
void CWnd::OnMouseMove(UINT, CPoint) {
    Default();
}
// The result is not used by HandleWidgetEvent; whether the widget also scrolls depends on
// Default() alone.
BOOL CWnd::OnMouseWheel(UINT, short, CPoint) {
    Default();
    return FALSE;
}
void CWnd::OnKeyDown(UINT, UINT, UINT) {
    Default();
}
void CWnd::OnKeyUp(UINT, UINT, UINT) {
    Default();
}
void CWnd::OnChar(UINT, UINT, UINT) {
    Default();
}
void CWnd::OnContextMenu(CWnd*, CPoint) {
    Default();
}
void CWnd::OnHScroll(UINT, UINT, CScrollBar*) {
    Default();
}
void CWnd::OnVScroll(UINT, UINT, CScrollBar*) {
    Default();
}
void CWnd::OnTimer(UINT_PTR) {}
void CWnd::OnSetFocus(CWnd*) {
    Default();
}
void CWnd::OnKillFocus(CWnd*) {
    Default();
}
void CWnd::OnActivate(UINT, CWnd*, BOOL) {
    Default();
}

bool CWnd::HandleWidgetEvent(QEvent* event) {
    m_bDefault = false;
    // A handler may destroy and delete this window (OnClose, a command): nothing of it is read
    // after that.
    const std::weak_ptr<int> life = m_life;
    // True keeps the event from the widget: either the window is gone or its handler did not call
    // Default(). The expiry test must come first, since m_bDefault belongs to an object that may
    // already be deleted.
    auto handled = [this, &life] { return life.expired() || !m_bDefault; };
    switch (event->type()) {
    case QEvent::Resize: {
        const QSize s = static_cast<QResizeEvent*>(event)->size();
        // Minimized is tested first because Qt can hold the minimized and maximized states
        // together; such a window reports SIZE_MINIMIZED.
        const UINT type = m_hWnd->isMinimized()   ? SIZE_MINIMIZED
                          : m_hWnd->isMaximized() ? SIZE_MAXIMIZED
                                                  : SIZE_RESTORED;
        OnSize(type, s.width(), s.height());
        return false; // the widget lays itself out too
    }
    case QEvent::Move:
        OnMove(m_hWnd->x(), m_hWnd->y());
        return false;
    case QEvent::Paint:
        // A window on a widget of its own is erased first, unless OnEraseBkgnd declines (a
        // window that paints all of itself).
        if (m_bErase) {
            // The block ends this device context before OnPaint runs, as Qt allows only one active
            // painter on a widget at a time.
            fw::PainterDC dc(GetClientWidget());
            OnEraseBkgnd(&dc);
            if (life.expired()) return true;
        }
        // OnEraseBkgnd may have called Default(); clearing the flag again lets OnPaint alone
        // decide whether the widget paints itself.
        m_bDefault = false;
        OnPaint();
        return handled();
    case QEvent::Show:
    case QEvent::Hide:
        OnShowWindow(event->type() == QEvent::Show, 0);
        return false;
    case QEvent::Close:
        OnClose();
        // A window that is still there after OnClose stays open.
        if (!life.expired() && m_hWnd) event->ignore();
        return true;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: {
        auto* me = static_cast<QMouseEvent*>(event);
        const CPoint pt = ToPoint(me->position());
        // Qt leaves the released button out of buttons(), so OnLButtonUp comes without MK_LBUTTON
        // while OnLButtonDown has it. Code that needs the changed button must go by the handler
        // called, not by the flags.
        const UINT flags = MouseFlags(me->buttons(), me->modifiers());
        const bool left = me->button() == Qt::LeftButton;
        const bool right = me->button() == Qt::RightButton;
        if (event->type() == QEvent::MouseMove)
            OnMouseMove(flags, pt);
        else if (event->type() == QEvent::MouseButtonPress && left)
            OnLButtonDown(flags, pt);
        else if (event->type() == QEvent::MouseButtonPress && right)
            OnRButtonDown(flags, pt);
        else if (event->type() == QEvent::MouseButtonRelease && left)
            OnLButtonUp(flags, pt);
        else if (event->type() == QEvent::MouseButtonRelease && right)
            OnRButtonUp(flags, pt);
        else if (event->type() == QEvent::MouseButtonDblClick && left)
            OnLButtonDblClk(flags, pt);
        else
            return false;
        return handled();
    }
    case QEvent::Wheel: {
        auto* we = static_cast<QWheelEvent*>(event);
        const QPoint global = we->globalPosition().toPoint();
        // The handler gets screen coordinates here, unlike the other mouse handlers, which get
        // positions within the widget.
        OnMouseWheel(MouseFlags(we->buttons(), we->modifiers()),
                     static_cast<short>(we->angleDelta().y()), CPoint(global.x(), global.y()));
        return handled();
    }
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        auto* ke = static_cast<QKeyEvent*>(event);
        const UINT vk = fw::VirtualKeyOf(*ke);
        // Held keys arrive as separate calls, each with a repeat count of 1; bit 0x4000 tells the
        // repeats from the first press.
        const UINT flags = ke->isAutoRepeat() ? 0x4000u : 0u;
        bool done = false;
        if (event->type() == QEvent::KeyPress) {
            if (vk) {
                OnKeyDown(vk, 1, flags);
                done = handled();
            }
            const CString text = fw::FromQString(ke->text());
            // OnChar follows only when OnKeyDown let the key through. Control characters such as
            // Enter (0x0D) stop here and are seen by OnKeyDown alone. The cast matters where char
            // is signed: byte 0xE9 would otherwise compare as -23 and be dropped.
            if (!done && text.GetLength() == 1 && static_cast<unsigned char>(text[0]) >= 0x20) {
                // OnKeyDown has usually set the flag by calling Default(); left set, it would make
                // an OnChar that consumed the character look as if it had passed it on.
                m_bDefault = false;
                OnChar(static_cast<unsigned char>(text[0]), 1, flags);
                done = handled();
            }
        } else if (vk) {
            OnKeyUp(vk, 1, flags);
            done = handled();
        }
        return done;
    }
    case QEvent::ContextMenu: {
        auto* ce = static_cast<QContextMenuEvent*>(event);
        const QPoint g = ce->globalPos();
        // A keyboard request comes as (-1, -1), as the handlers expect.
        const CPoint pos =
            ce->reason() == QContextMenuEvent::Keyboard ? CPoint(-1, -1) : CPoint(g.x(), g.y());
        OnContextMenu(this, pos);
        return handled();
    }
    case QEvent::FocusIn:
        // The other window is not looked up, so overrides of both focus handlers must accept null.
        OnSetFocus(nullptr);
        return false;
    case QEvent::FocusOut:
        OnKillFocus(nullptr);
        return false;
    default:
        return false;
    }
}
