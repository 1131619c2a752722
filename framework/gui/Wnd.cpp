/*
 * Gives a QWidget the handle, messages and handlers of a window object. Attach ties the two one to
 * one: m_hWnd holds the widget, a property of the widget holds the object's address, and a WndHook
 * serves posted messages, timers and scroll bars. Create builds the widget, attaches it, then
 * calls OnCreate and OnSize. DestroyWindow runs OnDestroy, ends the child windows, detaches and
 * finishes with PostNcDestroy, after which the object may be gone. Geometry and window state work
 * on m_hWnd, while drawing, focus and client coordinates use the widget that fw::ClientWidget
 * gives for it.
 */
#include "framework/gui/Wnd.h"

#include "framework/core/DC.h"
#include "framework/core/MessageService.h"
#include "framework/gui/FrameWnd.h"
#include "framework/gui/QtText.h"
#include "framework/gui/WndHook.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QVariant>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace {

const char* const kWndProperty = "fwCWnd";
const char* const kIdProperty = "fwCtrlId";

} // namespace

IMPLEMENT_DYNCREATE(CWnd, CCmdTarget)

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
END_MESSAGE_MAP()

CWnd::CWnd() = default;

// Ends the widget without OnDestroy or PostNcDestroy; a window whose handlers must run has to go
// through DestroyWindow first. Ownership is read before Detach, which clears it.
CWnd::~CWnd() {
    if (!m_hWnd) return;
    QWidget* widget = m_hWnd;
    const bool owned = m_bOwnsWidget;
    Detach();
    if (owned) fw::DisposeWidget(widget);
}

// Reads back the address that Attach stored. Detach clears the property, so a widget without a
// window object gives null.
CWnd* CWnd::FromHandle(const QWidget* widget) {
    if (!widget) return nullptr;
    const QVariant v = widget->property(kWndProperty);
    return v.isValid() ? reinterpret_cast<CWnd*>(v.value<quintptr>()) : nullptr;
}

QWidget* CWnd::GetClientWidget() const {
    return m_hWnd ? fw::ClientWidget(m_hWnd) : nullptr;
}

CWnd* CWnd::FromHandleOrAncestor(const QWidget* widget) {
    // Starts with the widget itself, then climbs: an inner widget that has no window object of its
    // own is answered by the nearest one around it.
    for (; widget; widget = widget->parentWidget())
        if (CWnd* w = FromHandle(widget)) return w;
    return nullptr;
}

BOOL CWnd::Attach(QWidget* widget) {
    // Keeps the tie one to one: neither an object that has a widget nor a widget that has an
    // object is taken again.
    if (!widget || m_hWnd || FromHandle(widget)) return FALSE;
    m_hWnd = widget;
    // An attached widget stays the property of whoever made it; AttachOwned sets the flag
    // afterwards for widgets this object has to dispose of.
    m_bOwnsWidget = false;
    widget->setProperty(kWndProperty, QVariant::fromValue(reinterpret_cast<quintptr>(this)));
    m_hook = std::make_unique<fw::WndHook>(this, widget);
    // An ID set while there was no widget was kept in m_nID and is handed on now.
    if (m_nID != 0) widget->setProperty(kIdProperty, m_nID);
    return TRUE;
}

BOOL CWnd::AttachOwned(QWidget* widget) {
    if (!Attach(widget)) return FALSE;
    m_bOwnsWidget = true;
    return TRUE;
}

// Hands the widget back alive and unlinked. The ownership flag is cleared too, so disposing of the
// widget is then up to the caller.
QWidget* CWnd::Detach() {
    QWidget* widget = m_hWnd;
    if (!widget) return nullptr;
    m_hook.reset();
    widget->setProperty(kWndProperty, QVariant());
    m_hWnd = nullptr;
    m_bOwnsWidget = false;
    return widget;
}

QWidget* CWnd::CreateWidget(QWidget* parent, DWORD dwStyle) {
    m_bErase = true; // a plain widget has no painting of its own
    if (dwStyle & (WS_HSCROLL | WS_VSCROLL))
        return new fw::ScrollFrame(parent, dwStyle & WS_HSCROLL, dwStyle & WS_VSCROLL);
    return new QWidget(parent);
}

BOOL CWnd::Create(const char*, const char* lpszWindowName, DWORD dwStyle, const RECT& rect,
                  CWnd* pParentWnd, UINT nID, void* pContext) {
    if (m_hWnd) return FALSE;
    QWidget* parent = pParentWnd ? pParentWnd->m_hWnd : nullptr;
    // A child window cannot exist without a parent that already has its widget.
    if ((dwStyle & WS_CHILD) && !parent) return FALSE;
    m_dwStyle = dwStyle;
    // A window without WS_CHILD is made without a parent and gets its owner below, where the
    // window flags can be given along with it.
    QWidget* widget = CreateWidget((dwStyle & WS_CHILD) ? parent : nullptr, dwStyle);
    if (!widget) return FALSE;
    if (!(dwStyle & WS_CHILD) && parent) {
        // An owned top-level window: a tool window stays over its owner.
        widget->setParent(parent, (m_dwStyle & WS_CAPTION) ? Qt::Tool : Qt::Window);
        m_pOwner = pParentWnd;
    }
    // Has to come before the ID and the text, since SetWindowText does nothing without m_hWnd.
    AttachOwned(widget);
    SetDlgCtrlID(static_cast<int>(nID));
    if (lpszWindowName) SetWindowText(lpszWindowName);
    // A reversed rectangle counts as empty: left 50 and right 20 give a width of 0, not -30.
    const int w = std::max<int>(0, rect.right - rect.left);
    const int h = std::max<int>(0, rect.bottom - rect.top);
    // An empty rectangle leaves the size to the widget (frames, views laid out by their frame).
    if (w > 0 && h > 0) widget->setGeometry(rect.left, rect.top, w, h);
    if (dwStyle & WS_DISABLED) widget->setEnabled(false);

    // Lives on the stack, so OnCreate must not keep a pointer to it.
    CREATESTRUCT cs;
    cs.lpCreateParams = pContext;
    cs.hwndParent = pParentWnd;
    cs.x = rect.left;
    cs.y = rect.top;
    cs.cx = w;
    cs.cy = h;
    cs.style = dwStyle;
    cs.lpszName = lpszWindowName;
    if (OnCreate(&cs) == -1) {
        // DestroyWindow ends in PostNcDestroy, which for a class like CView deletes the object. No
        // member may be touched after it, and the caller must not use such an object once Create
        // has failed.
        DestroyWindow();
        return FALSE;
    }
    // The size the window was made with reaches OnSize once, as on creation.
    if (m_hWnd) OnSize(SIZE_RESTORED, m_hWnd->width(), m_hWnd->height());
    // Shown last, after OnCreate and OnSize have run, so the window appears with its contents set
    // up.
    if (m_hWnd && (dwStyle & WS_VISIBLE)) m_hWnd->show();
    return m_hWnd != nullptr;
}

BOOL CWnd::CreateEx(DWORD dwExStyle, const char* lpszClassName, const char* lpszWindowName,
                    DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID, void* pContext) {
    if (dwExStyle & WS_EX_TOOLWINDOW) dwStyle |= WS_CAPTION;
    return Create(lpszClassName, lpszWindowName, dwStyle, rect, pParentWnd, nID, pContext);
}

BOOL CWnd::DestroyWindow() {
    // The flag stops a handler that calls DestroyWindow again from within OnDestroy or while the
    // children are going.
    if (!m_hWnd || m_bDestroying) return FALSE;
    m_bDestroying = true;
    // Runs while the widget and the children still exist, so a handler can still reach its parent
    // frame and controls.
    OnDestroy();
    // Child windows go now, each with its own handlers, before this window's end.
    while (CWnd* child = m_hWnd ? FirstChildWnd() : nullptr)
        if (!child->DestroyWindow()) break;
    QWidget* widget = m_hWnd;
    const bool owned = m_bOwnsWidget;
    Detach();
    m_bDestroying = false;
    if (owned) fw::DisposeWidget(widget);
    // Stays the last step: nothing of the object is used after it.
    PostNcDestroy(); // may delete this
    return TRUE;
}

CWnd* CWnd::FirstChildWnd() const {
    const QList<QWidget*> children = m_hWnd->findChildren<QWidget*>();
    for (QWidget* child : children) {
        CWnd* w = FromHandle(child);
        // findChildren also lists deeper descendants. The test on the nearest window object above
        // lets through direct child windows alone, including those that sit inside plain widgets;
        // grandchildren are left to their own parent.
        if (w && w != this && FromHandleOrAncestor(child->parentWidget()) == this) return w;
    }
    return nullptr;
}

void CWnd::WidgetDestroyed() {
    // The widget is being deleted by Qt (its parent went): nothing of it may be touched.
    if (m_hook) m_hook.release()->deleteLater();
    m_hWnd = nullptr;
    m_bOwnsWidget = false;
    // Unlike in DestroyWindow, m_hWnd is already null when this OnDestroy runs, so handlers have
    // to cope with a window that has no widget.
    OnDestroy();
    PostNcDestroy();
}

int CWnd::GetDlgCtrlID() const {
    return m_nID;
}

int CWnd::SetDlgCtrlID(int nID) {
    const int old = m_nID;
    m_nID = nID;
    if (m_hWnd) m_hWnd->setProperty(kIdProperty, nID);
    return old;
}

// Searches the descendants at every depth, not just direct children. If an ID occurs twice, the
// first in the order of findChildren is returned.
CWnd* CWnd::GetDlgItem(int nID) const {
    if (!m_hWnd) return nullptr;
    const QList<QWidget*> children = m_hWnd->findChildren<QWidget*>();
    for (QWidget* child : children) {
        CWnd* w = FromHandle(child);
        if (w && w->m_nID == nID) return w;
    }
    return nullptr;
}

void CWnd::SetWindowText(const char* lpszString) {
    if (!m_hWnd) return;
    fw::SetWidgetText(m_hWnd, fw::ToQString(lpszString ? lpszString : ""));
}

void CWnd::GetWindowText(CString& rString) const {
    rString = m_hWnd ? fw::FromQString(fw::WidgetText(m_hWnd)) : CString();
}

int CWnd::GetWindowText(char* lpszStringBuf, int nMaxCount) const {
    if (!lpszStringBuf || nMaxCount <= 0) return 0;
    CString text;
    GetWindowText(text);
    // Leaves room for the terminator: "Report" with nMaxCount 4 copies 3 characters, gives "Rep"
    // and returns 3.
    const int n = std::min(text.GetLength(), nMaxCount - 1);
    std::copy_n(text.c_str(), n, lpszStringBuf);
    lpszStringBuf[n] = '\0';
    return n;
}

int CWnd::GetWindowTextLength() const {
    CString text;
    GetWindowText(text);
    return text.GetLength();
}

BOOL CWnd::EnableWindow(BOOL bEnable) {
    if (!m_hWnd) return FALSE;
    // Returns the former state as "was disabled", so TRUE means the window could not be used
    // before. Qt also reports a widget as disabled while its parent is.
    const BOOL wasDisabled = !m_hWnd->isEnabled();
    m_hWnd->setEnabled(bEnable != FALSE);
    return wasDisabled;
}

BOOL CWnd::IsWindowEnabled() const {
    return m_hWnd && m_hWnd->isEnabled();
}

// Returns whether the window was visible before, not whether the call worked.
BOOL CWnd::ShowWindow(int nCmdShow) {
    if (!m_hWnd) return FALSE;
    const BOOL wasVisible = m_hWnd->isVisible();
    switch (nCmdShow) {
    case SW_HIDE:
        m_hWnd->hide();
        break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
        m_hWnd->showMinimized();
        break;
    case SW_SHOWMAXIMIZED:
        m_hWnd->showMaximized();
        break;
    case SW_RESTORE:
        // A minimized window that was maximized comes back maximized.
        if (m_hWnd->isWindow() && m_hWnd->isMinimized() &&
            (m_hWnd->windowState() & Qt::WindowMaximized)) {
            m_hWnd->setWindowState(Qt::WindowMaximized);
            m_hWnd->show();
            break;
        }
        // In the remaining cases restoring is the same as showing normally.
        [[fallthrough]];
    case SW_SHOWNORMAL:
        if (m_hWnd->isWindow())
            m_hWnd->showNormal();
        else
            m_hWnd->show();
        break;
    default:
        // Shows the window in the state it has, without leaving minimized or maximized.
        m_hWnd->show();
        break;
    }
    return wasVisible;
}

BOOL CWnd::IsWindowVisible() const {
    return m_hWnd && m_hWnd->isVisible();
}
BOOL CWnd::GetWindowPlacement(WINDOWPLACEMENT* lpwndpl) const {
    if (!lpwndpl || !m_hWnd || !m_hWnd->isWindow()) return FALSE;
    const Qt::WindowStates state = m_hWnd->windowState();
    const bool minimized = (state & Qt::WindowMinimized) != 0;
    const bool maximized = (state & Qt::WindowMaximized) != 0;
    QRect normal = m_hWnd->normalGeometry();
    // Without a valid normal geometry the present one has to serve.
    if (!normal.isValid()) normal = m_hWnd->geometry();
    *lpwndpl = WINDOWPLACEMENT{};
    // Qt keeps both state bits on a window that was minimized while maximized. The flag carries
    // the second one, and SetWindowPlacement turns it back into that bit.
    lpwndpl->flags = minimized && maximized ? WPF_RESTORETOMAXIMIZED : 0;
    lpwndpl->showCmd = minimized ? SW_SHOWMINIMIZED : maximized ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
    // Right and bottom lie just outside, as RECT wants them: left 10 and width 100 give 110,
    // whereas QRect::right() would give 109.
    lpwndpl->rcNormalPosition = RECT{normal.left(), normal.top(), normal.left() + normal.width(),
                                     normal.top() + normal.height()};
    return TRUE;
}

BOOL CWnd::SetWindowPlacement(const WINDOWPLACEMENT* lpwndpl) {
    if (!lpwndpl || !m_hWnd || !m_hWnd->isWindow()) return FALSE;
    const RECT& r = lpwndpl->rcNormalPosition;
    // The normal rectangle first, in the normal state, so that it is the one restored later.
    m_hWnd->setWindowState(Qt::WindowNoState);
    m_hWnd->setGeometry(r.left, r.top, std::max(0, int(r.right - r.left)),
                        std::max(0, int(r.bottom - r.top)));
    Qt::WindowStates state = Qt::WindowNoState;
    switch (lpwndpl->showCmd) {
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
        state = Qt::WindowMinimized;
        if (lpwndpl->flags & WPF_RESTORETOMAXIMIZED) state |= Qt::WindowMaximized;
        break;
    case SW_SHOWMAXIMIZED:
        state = Qt::WindowMaximized;
        break;
    default:
        break;
    }
    m_hWnd->setWindowState(state);
    // A hidden window gets its rectangle and state but is not shown.
    if (lpwndpl->showCmd == static_cast<UINT>(SW_HIDE)) return TRUE;
    const QRect normal = m_hWnd->geometry();
    m_hWnd->show();
    // A platform may place a window that shows for the first time by its frame: the rectangle
    // is the client area's.
    if (state == Qt::WindowNoState && m_hWnd->geometry() != normal) m_hWnd->setGeometry(normal);
    return TRUE;
}

BOOL CWnd::IsIconic() const {
    return m_hWnd && m_hWnd->isMinimized();
}
BOOL CWnd::IsZoomed() const {
    return m_hWnd && m_hWnd->isMaximized();
}

void CWnd::MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint) {
    if (!m_hWnd) return;
    if (m_hWnd->isWindow()) {
        // For a top-level window, move places the corner of the frame, while resize sets the size
        // without the frame. A child has no frame, so one setGeometry does both.
        m_hWnd->move(x, y);
        m_hWnd->resize(std::max(0, nWidth), std::max(0, nHeight));
    } else {
        m_hWnd->setGeometry(x, y, std::max(0, nWidth), std::max(0, nHeight));
    }
    if (bRepaint) m_hWnd->update();
}

void CWnd::MoveWindow(const RECT* lpRect, BOOL bRepaint) {
    if (lpRect)
        MoveWindow(lpRect->left, lpRect->top, lpRect->right - lpRect->left,
                   lpRect->bottom - lpRect->top, bRepaint);
}

void CWnd::GetClientRect(RECT* lpRect) const {
    if (!lpRect) return;
    const QSize s = m_hWnd ? fw::ClientWidget(m_hWnd)->size() : QSize(0, 0);
    lpRect->left = 0;
    lpRect->top = 0;
    lpRect->right = s.width();
    lpRect->bottom = s.height();
}

void CWnd::GetWindowRect(RECT* lpRect) const {
    if (!lpRect) return;
    if (!m_hWnd) {
        *lpRect = RECT{0, 0, 0, 0};
        return;
    }
    // A top-level window is measured with its frame, in screen coordinates already. A child's
    // geometry is relative to its parent widget and is mapped to the screen below.
    const QRect g = m_hWnd->isWindow() ? m_hWnd->frameGeometry() : m_hWnd->geometry();
    const QPoint topLeft = m_hWnd->isWindow() ? g.topLeft()
                           : m_hWnd->parentWidget()
                               ? m_hWnd->parentWidget()->mapToGlobal(g.topLeft())
                               : g.topLeft();
    lpRect->left = topLeft.x();
    lpRect->top = topLeft.y();
    lpRect->right = topLeft.x() + g.width();
    lpRect->bottom = topLeft.y() + g.height();
}

void CWnd::ClientToScreen(POINT* lpPoint) const {
    if (!lpPoint || !m_hWnd) return;
    const QPoint p = fw::ClientWidget(m_hWnd)->mapToGlobal(QPoint(lpPoint->x, lpPoint->y));
    lpPoint->x = p.x();
    lpPoint->y = p.y();
}

void CWnd::ClientToScreen(RECT* lpRect) const {
    if (!lpRect) return;
    // The corners are converted one by one through the POINT version. Without a widget that
    // version changes nothing, so the rectangle comes back as it was.
    POINT a{lpRect->left, lpRect->top};
    POINT b{lpRect->right, lpRect->bottom};
    ClientToScreen(&a);
    ClientToScreen(&b);
    *lpRect = RECT{a.x, a.y, b.x, b.y};
}

void CWnd::ScreenToClient(POINT* lpPoint) const {
    if (!lpPoint || !m_hWnd) return;
    const QPoint p = fw::ClientWidget(m_hWnd)->mapFromGlobal(QPoint(lpPoint->x, lpPoint->y));
    lpPoint->x = p.x();
    lpPoint->y = p.y();
}

void CWnd::ScreenToClient(RECT* lpRect) const {
    if (!lpRect) return;
    POINT a{lpRect->left, lpRect->top};
    POINT b{lpRect->right, lpRect->bottom};
    ScreenToClient(&a);
    ScreenToClient(&b);
    *lpRect = RECT{a.x, a.y, b.x, b.y};
}

void CWnd::CenterWindow(CWnd* pAlternateOwner) {
    if (!m_hWnd) return;
    CWnd* owner = pAlternateOwner ? pAlternateOwner : GetOwner();
    QRect area;
    // Centers over a visible owner, otherwise over the screen's available area, which leaves out
    // task bars and the like.
    if (owner && owner->m_hWnd && owner->m_hWnd->isVisible())
        area = owner->m_hWnd->frameGeometry();
    else if (QScreen* screen = m_hWnd->screen())
        area = screen->availableGeometry();
    if (area.isEmpty()) return;
    const QSize s = m_hWnd->frameGeometry().size();
    // An area at 100,100 of 800 by 600 has its QRect center at 499,399; a window of 400 by 300
    // then goes to 299,249.
    QPoint topLeft = area.center() - QPoint(s.width() / 2, s.height() / 2);
    // The position so far is in screen coordinates, but move expects the parent's for a child.
    if (!m_hWnd->isWindow() && m_hWnd->parentWidget())
        topLeft = m_hWnd->parentWidget()->mapFromGlobal(topLeft);
    m_hWnd->move(topLeft);
}

void CWnd::BringWindowToTop() {
    if (!m_hWnd) return;
    m_hWnd->raise();
    if (m_hWnd->isWindow()) m_hWnd->activateWindow();
}

void CWnd::Invalidate(BOOL) {
    // Only schedules a paint event; Qt merges several of these into one. UpdateWindow is the call
    // that paints at once.
    if (m_hWnd) fw::ClientWidget(m_hWnd)->update();
}

void CWnd::InvalidateRect(const RECT* lpRect, BOOL) {
    if (!m_hWnd) return;
    if (!lpRect) {
        fw::ClientWidget(m_hWnd)->update();
        return;
    }
    fw::ClientWidget(m_hWnd)->update(QRect(lpRect->left, lpRect->top, lpRect->right - lpRect->left,
                                           lpRect->bottom - lpRect->top));
}

void CWnd::UpdateWindow() {
    if (m_hWnd && m_hWnd->isVisible()) fw::ClientWidget(m_hWnd)->repaint();
}

void CWnd::ScrollWindow(int, int, const RECT*, const RECT*) {
    // Nothing is shifted: the whole client area is drawn again, so OnDraw has to use the new
    // scroll position.
    Invalidate(FALSE);
}

CWnd* CWnd::SetFocus() {
    CWnd* old = GetFocus();
    if (m_hWnd) fw::ClientWidget(m_hWnd)->setFocus(Qt::OtherFocusReason);
    return old;
}

CWnd* CWnd::GetFocus() {
    // The focus often sits on an inner widget, such as the client area, so the window object is
    // looked for upwards.
    return FromHandleOrAncestor(QApplication::focusWidget());
}

CWnd* CWnd::SetCapture() {
    // Qt grabs the mouse for the widget that took the button press; nothing more is needed.
    return nullptr;
}

void CWnd::ReleaseCapture() {}

CWnd* CWnd::GetParent() const {
    if (!m_hWnd) return nullptr;
    // A top-level window answers with the owner recorded in Create, a child with the nearest
    // window object above it.
    if (m_hWnd->isWindow()) return m_pOwner;
    return FromHandleOrAncestor(m_hWnd->parentWidget());
}

CWnd* CWnd::SetParent(CWnd* pWndNewParent) {
    CWnd* old = GetParent();
    if (m_hWnd && pWndNewParent && pWndNewParent->m_hWnd) {
        // Qt hides a widget when its parent changes, so one that was visible has to be shown
        // again. A missing new parent changes nothing.
        const bool visible = m_hWnd->isVisible();
        m_hWnd->setParent(pWndNewParent->m_hWnd);
        if (visible) m_hWnd->show();
    }
    return old;
}

CWnd* CWnd::GetTopLevelParent() const {
    if (!m_hWnd) return nullptr;
    return FromHandleOrAncestor(m_hWnd->window());
}

CFrameWnd* CWnd::GetParentFrame() const {
    if (!m_hWnd) return nullptr;
    // Begins above the window, so a frame does not find itself. An owned top-level window has its
    // owner as its Qt parent, so the search goes on into the owner's frame.
    for (QWidget* w = m_hWnd->parentWidget(); w; w = w->parentWidget())
        if (auto* frame = dynamic_cast<CFrameWnd*>(FromHandle(w))) return frame;
    return nullptr;
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    // Runs the handler before returning, whereas PostMessage leaves the message with the hook and
    // needs a window that is attached.
    return WindowProc(message, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (!m_hook) return FALSE;
    m_hook->Post(message, wParam, lParam);
    return TRUE;
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_COMMAND:
        return OnCommand(wParam, lParam);
    case WM_NOTIFY: {
        LRESULT result = 0;
        OnNotify(wParam, lParam, &result);
        return result;
    }
    case WM_CLOSE:
        OnClose();
        return 0;
    default:
        break;
    }
    // Stays 0 unless a handler sets it, so an unhandled message and a handler that returns 0 look
    // alike to the sender.
    LRESULT result = 0;
    DispatchMessageEntry(message, wParam, lParam, &result);
    return result;
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
    // The low word is the command ID, the high word the notification code: 0x00010064 means ID 100
    // with code 1.
    const UINT nID = LOWORD(wParam);
    const int nCode = HIWORD(wParam);
    (void)lParam;
    return OnCmdMsg(nID, nCode, nullptr, nullptr);
}

BOOL CWnd::OnNotify(WPARAM, LPARAM lParam, LRESULT* pResult) {
    auto* hdr = reinterpret_cast<NMHDR*>(lParam);
    if (!hdr) return FALSE;
    // The header and the place for the result travel together through pExtra, as OnCmdMsg has one
    // pointer for extra data. Both live just for this call.
    fw::NotifyInfo info{hdr, pResult};
    return OnCmdMsg(static_cast<UINT>(hdr->idFrom), fw::NotifyCode(hdr->code), &info, nullptr);
}

UINT_PTR CWnd::SetTimer(UINT_PTR nIDEvent, UINT nElapse, void*) {
    if (!m_hook) return 0;
    // Success returns the timer's own ID, so IDs should not be 0, which means failure. The
    // callback argument is not used.
    return m_hook->StartTimer(nIDEvent, nElapse) ? nIDEvent : 0;
}

BOOL CWnd::KillTimer(UINT_PTR nIDEvent) {
    return m_hook && m_hook->StopTimer(nIDEvent);
}

void CWnd::SetScrollRange(int nBar, int nMinPos, int nMaxPos, BOOL) {
    if (QScrollBar* bar = m_hook ? m_hook->ScrollBar(nBar) : nullptr)
        bar->setRange(nMinPos, std::max(nMinPos, nMaxPos));
}

int CWnd::SetScrollPos(int nBar, int nPos, BOOL) {
    QScrollBar* bar = m_hook ? m_hook->ScrollBar(nBar) : nullptr;
    if (!bar) return 0;
    const int old = bar->value();
    // Keeps the bar from signalling a change the program made itself, which would otherwise look
    // like scrolling by the user. Qt limits the value to the bar's range, so the range has to be
    // set before the position.
    const QSignalBlocker block(bar);
    bar->setValue(nPos);
    return old;
}

int CWnd::GetScrollPos(int nBar) const {
    QScrollBar* bar = m_hook ? m_hook->ScrollBar(nBar) : nullptr;
    return bar ? bar->value() : 0;
}

void CWnd::GetScrollRange(int nBar, int* lpMinPos, int* lpMaxPos) const {
    QScrollBar* bar = m_hook ? m_hook->ScrollBar(nBar) : nullptr;
    if (lpMinPos) *lpMinPos = bar ? bar->minimum() : 0;
    if (lpMaxPos) *lpMaxPos = bar ? bar->maximum() : 0;
}

void CWnd::ShowScrollBar(UINT nBar, BOOL bShow) {
    if (QScrollBar* bar = m_hook ? m_hook->ScrollBar(static_cast<int>(nBar)) : nullptr)
        bar->setVisible(bShow != FALSE);
}

BOOL CWnd::ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT) {
    const DWORD old = m_dwStyle;
    // Removes first and adds second, so a bit named in both ends up set. Just the recorded style
    // changes; the widget is not touched.
    m_dwStyle = (m_dwStyle & ~dwRemove) | dwAdd;
    return old != m_dwStyle;
}

void CWnd::Default() {
    m_bDefault = true;
}

void CWnd::SetDlgItemText(int nID, const char* lpszString) {
    if (CWnd* w = GetDlgItem(nID)) w->SetWindowText(lpszString);
}

int CWnd::GetDlgItemText(int nID, CString& rString) const {
    // Emptied first, so a missing control gives an empty text and a length of 0.
    rString.Empty();
    if (CWnd* w = GetDlgItem(nID)) w->GetWindowText(rString);
    return rString.GetLength();
}

BOOL IsWindow(const QWidget* hWnd) {
    return hWnd != nullptr;
}

BOOL MessageBeep(UINT uType) {
    // Through the message service, so that tests hear it; the platform's beep without one.
    if (fw::IMessageService* service = fw::GetMessageService())
        service->Beep(uType);
    else
        QApplication::beep();
    return TRUE;
}
