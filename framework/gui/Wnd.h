#pragma once
// CWnd: a command target attached to a QWidget. The widget's events reach the window's message
// handlers (OnSize, OnPaint, OnLButtonDown …, all virtual here); a handler that calls the base
// version (or Default()) lets the widget do its own handling as well. Child windows carry a
// numeric control id and are found by it (GetDlgItem). Commands (WM_COMMAND with an id) go
// through OnCommand and OnCmdMsg.
//
// Ownership: a CWnd made by `Create` owns its widget and deletes it in DestroyWindow or its
// destructor; a widget deleted by Qt (with its parent) detaches itself from its CWnd first.

#include "framework/core/String.h"
#include "framework/core/WinTypes.h"
#include "framework/gui/CmdTarget.h"

#include <memory>

class QWidget;
class QEvent;
class CWnd;
class CMenu;
class CScrollBar;
class CFrameWnd;
class CDC;

namespace fw {
class WndHook;
}

// ShowWindow commands.
inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOWNORMAL = 1;
inline constexpr int SW_NORMAL = 1;
inline constexpr int SW_SHOWMINIMIZED = 2;
inline constexpr int SW_SHOWMAXIMIZED = 3;
inline constexpr int SW_MAXIMIZE = 3;
inline constexpr int SW_SHOWNOACTIVATE = 4;
inline constexpr int SW_SHOW = 5;
inline constexpr int SW_MINIMIZE = 6;
inline constexpr int SW_SHOWMINNOACTIVE = 7;
inline constexpr int SW_RESTORE = 9;

// Window placement: where a top-level window lies when shown normally, and how it shows.
inline constexpr UINT WPF_SETMINPOSITION = 0x0001;
inline constexpr UINT WPF_RESTORETOMAXIMIZED = 0x0002; // minimized, it comes back maximized
struct WINDOWPLACEMENT {
    UINT length = sizeof(WINDOWPLACEMENT);
    UINT flags = 0;
    UINT showCmd = 0; // SW_SHOWNORMAL, SW_SHOWMAXIMIZED, SW_SHOWMINIMIZED, SW_SHOWMINNOACTIVE
    POINT ptMinPosition{};
    POINT ptMaxPosition{};
    RECT rcNormalPosition{}; // the window's rectangle when shown normally
};

// Window styles the Parts name (the ones that change what a window does here).
inline constexpr DWORD WS_CHILD = 0x40000000;
inline constexpr DWORD WS_VISIBLE = 0x10000000;
inline constexpr DWORD WS_DISABLED = 0x08000000;
inline constexpr DWORD WS_BORDER = 0x00800000;
inline constexpr DWORD WS_VSCROLL = 0x00200000;
inline constexpr DWORD WS_HSCROLL = 0x00100000;
inline constexpr DWORD WS_POPUP = 0x80000000;
inline constexpr DWORD WS_CAPTION = 0x00C00000;
inline constexpr DWORD WS_SYSMENU = 0x00080000;
inline constexpr DWORD WS_THICKFRAME = 0x00040000;
inline constexpr DWORD WS_OVERLAPPEDWINDOW = 0x00CF0000;
inline constexpr DWORD WS_EX_TOOLWINDOW = 0x00000080;

// OnSize types.
inline constexpr UINT SIZE_RESTORED = 0;
inline constexpr UINT SIZE_MINIMIZED = 1;
inline constexpr UINT SIZE_MAXIMIZED = 2;

// Mouse flags of the mouse handlers.
inline constexpr UINT MK_LBUTTON = 0x0001;
inline constexpr UINT MK_RBUTTON = 0x0002;
inline constexpr UINT MK_SHIFT = 0x0004;
inline constexpr UINT MK_CONTROL = 0x0008;
inline constexpr UINT MK_MBUTTON = 0x0010;

// Scroll bar codes (OnHScroll, OnVScroll) and bars.
inline constexpr UINT SB_LINEUP = 0;
inline constexpr UINT SB_LINELEFT = 0;
inline constexpr UINT SB_LINEDOWN = 1;
inline constexpr UINT SB_LINERIGHT = 1;
inline constexpr UINT SB_PAGEUP = 2;
inline constexpr UINT SB_PAGELEFT = 2;
inline constexpr UINT SB_PAGEDOWN = 3;
inline constexpr UINT SB_PAGERIGHT = 3;
inline constexpr UINT SB_THUMBPOSITION = 4;
inline constexpr UINT SB_THUMBTRACK = 5;
inline constexpr UINT SB_TOP = 6;
inline constexpr UINT SB_LEFT = 6;
inline constexpr UINT SB_BOTTOM = 7;
inline constexpr UINT SB_RIGHT = 7;
inline constexpr UINT SB_ENDSCROLL = 8;
inline constexpr int SB_HORZ = 0;
inline constexpr int SB_VERT = 1;
inline constexpr int SB_CTL = 2;

// Virtual key codes of the key handlers.
inline constexpr UINT VK_BACK = 0x08;
inline constexpr UINT VK_TAB = 0x09;
inline constexpr UINT VK_RETURN = 0x0D;
inline constexpr UINT VK_SHIFT = 0x10;
inline constexpr UINT VK_CONTROL = 0x11;
inline constexpr UINT VK_MENU = 0x12;
inline constexpr UINT VK_ESCAPE = 0x1B;
inline constexpr UINT VK_SPACE = 0x20;
inline constexpr UINT VK_PRIOR = 0x21;
inline constexpr UINT VK_NEXT = 0x22;
inline constexpr UINT VK_END = 0x23;
inline constexpr UINT VK_HOME = 0x24;
inline constexpr UINT VK_LEFT = 0x25;
inline constexpr UINT VK_UP = 0x26;
inline constexpr UINT VK_RIGHT = 0x27;
inline constexpr UINT VK_DOWN = 0x28;
inline constexpr UINT VK_INSERT = 0x2D;
inline constexpr UINT VK_DELETE = 0x2E;
inline constexpr UINT VK_ADD = 0x6B;
inline constexpr UINT VK_SUBTRACT = 0x6D;
inline constexpr UINT VK_F1 = 0x70; // VK_F1 + n - 1 for Fn up to F12
inline constexpr UINT VK_OEM_PLUS = 0xBB;
inline constexpr UINT VK_OEM_MINUS = 0xBD;

// The parameters of window creation as OnCreate receives them.
struct CREATESTRUCT {
    void* lpCreateParams = nullptr;
    CWnd* hwndParent = nullptr;
    int cx = 0, cy = 0, x = 0, y = 0;
    DWORD style = 0;
    const char* lpszName = nullptr;
};
using LPCREATESTRUCT = CREATESTRUCT*;

class CWnd : public CCmdTarget {
    DECLARE_DYNCREATE(CWnd)
public:
    CWnd();
    ~CWnd() override;

    // The attached widget (the window handle); null when there is none.
    QWidget* m_hWnd = nullptr;
    QWidget* GetSafeHwnd() const { return m_hWnd; }
    // The widget the window paints on and takes mouse and keys in: m_hWnd, or for a window with
    // scroll bars (WS_HSCROLL, WS_VSCROLL) the client area inside it. Device contexts of the
    // window draw here.
    QWidget* GetClientWidget() const;

    // The CWnd attached to a widget, or null.
    static CWnd* FromHandle(const QWidget* widget);
    // Like FromHandle, or the nearest ancestor widget's CWnd.
    static CWnd* FromHandleOrAncestor(const QWidget* widget);

    // Attaches an existing widget (made by a derived class or by Qt) without owning it.
    BOOL Attach(QWidget* widget);
    // Attaches and owns: DestroyWindow deletes the widget.
    BOOL AttachOwned(QWidget* widget);
    QWidget* Detach();
    BOOL SubclassWidget(QWidget* widget) { return Attach(widget); }

    // Creates a plain child (or, without WS_CHILD, a top-level) widget for this window.
    // lpszClassName is ignored; rect is in the parent's client coordinates.
    virtual BOOL Create(const char* lpszClassName, const char* lpszWindowName, DWORD dwStyle,
                        const RECT& rect, CWnd* pParentWnd, UINT nID, void* pContext = nullptr);
    BOOL CreateEx(DWORD dwExStyle, const char* lpszClassName, const char* lpszWindowName,
                  DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID,
                  void* pContext = nullptr);
    virtual BOOL DestroyWindow();
    BOOL IsWindow() const { return m_hWnd != nullptr; }

    // Control id.
    int GetDlgCtrlID() const;
    int SetDlgCtrlID(int nID);
    // The child window (at any depth) with that control id, or null. A window that keeps some
    // of its children out of reach overrides it; the other lookups by id go through it.
    virtual CWnd* GetDlgItem(int nID) const;

    // Texts (code-page bytes; converted at the widget). A window whose text lives elsewhere
    // (the status bar's first pane) overrides the first two.
    virtual void SetWindowText(const char* lpszString);
    virtual void GetWindowText(CString& rString) const;
    int GetWindowText(char* lpszStringBuf, int nMaxCount) const;
    int GetWindowTextLength() const;

    BOOL EnableWindow(BOOL bEnable = TRUE);
    BOOL IsWindowEnabled() const;
    BOOL ShowWindow(int nCmdShow);
    BOOL IsWindowVisible() const;
    BOOL IsIconic() const;
    BOOL IsZoomed() const;
    // A top-level window's placement: its normal rectangle (the client area's place on the
    // screen) and its state; FALSE for a child window or without a window.
    BOOL GetWindowPlacement(WINDOWPLACEMENT* lpwndpl) const;
    // Gives the window that normal rectangle and shows it in the state of showCmd (SW_HIDE
    // leaves it hidden). The positions of minimized and maximized windows are the platform's.
    BOOL SetWindowPlacement(const WINDOWPLACEMENT* lpwndpl);

    // Geometry: client coordinates, screen coordinates; right and bottom exclusive.
    void MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint = TRUE);
    void MoveWindow(const RECT* lpRect, BOOL bRepaint = TRUE);
    void GetClientRect(RECT* lpRect) const;
    void GetWindowRect(RECT* lpRect) const;
    void ClientToScreen(POINT* lpPoint) const;
    void ClientToScreen(RECT* lpRect) const;
    void ScreenToClient(POINT* lpPoint) const;
    void ScreenToClient(RECT* lpRect) const;
    void CenterWindow(CWnd* pAlternateOwner = nullptr);
    void BringWindowToTop();

    void Invalidate(BOOL bErase = TRUE);
    void InvalidateRect(const RECT* lpRect, BOOL bErase = TRUE);
    void UpdateWindow();
    // Scrolls the painted contents; the whole client area is repainted here.
    void ScrollWindow(int xAmount, int yAmount, const RECT* lpRect = nullptr,
                      const RECT* lpClipRect = nullptr);

    CWnd* SetFocus();
    static CWnd* GetFocus();
    CWnd* SetCapture();
    static void ReleaseCapture();

    CWnd* GetParent() const;
    CWnd* SetParent(CWnd* pWndNewParent);
    CWnd* GetTopLevelParent() const;
    // The frame window above this one, or null.
    CFrameWnd* GetParentFrame() const;
    CWnd* GetOwner() const { return m_pOwner ? m_pOwner : GetParent(); }
    void SetOwner(CWnd* pOwner) { m_pOwner = pOwner; }

    // Messages by number. WM_COMMAND carries MAKEWPARAM(id, code) and the sending control's CWnd*
    // as lParam; WM_NOTIFY carries the control id and an NMHDR*; WM_CLOSE asks to close.
    // SendMessage handles the message now; PostMessage queues it to the Qt event loop (dropped
    // with the window when it is destroyed first, and a WM_COMMAND dropped when it arrives while
    // the busy state keeps input from the window).
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    // The window procedure: OnCommand, OnNotify, OnClose, then ON_MESSAGE entries.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // A WM_COMMAND: control notifications and commands, routed through OnCmdMsg.
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult);

    // Timers (OnTimer); ids per window.
    UINT_PTR SetTimer(UINT_PTR nIDEvent, UINT nElapse, void* lpfnTimer = nullptr);
    BOOL KillTimer(UINT_PTR nIDEvent);

    // Window scroll bars of a window created with WS_HSCROLL/WS_VSCROLL (the widget shows them).
    virtual void SetScrollRange(int nBar, int nMinPos, int nMaxPos, BOOL bRedraw = TRUE);
    virtual int SetScrollPos(int nBar, int nPos, BOOL bRedraw = TRUE);
    virtual int GetScrollPos(int nBar) const;
    virtual void GetScrollRange(int nBar, int* lpMinPos, int* lpMaxPos) const;
    void ShowScrollBar(UINT nBar, BOOL bShow = TRUE);

    DWORD GetStyle() const { return m_dwStyle; }
    BOOL ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0);

    // The menu of a top-level window (frames); null elsewhere.
    virtual CMenu* GetMenu() const { return nullptr; }

    // Lets the widget do its own handling of the message being handled now.
    void Default();

    // Shortcuts on children by id (dialogs use these most).
    void SetDlgItemText(int nID, const char* lpszString);
    int GetDlgItemText(int nID, CString& rString) const;

    // Message handlers. The base versions of the input, size and paint handlers call Default()
    // (the widget handles the event too); the base OnClose destroys the window.
    virtual int OnCreate(LPCREATESTRUCT lpCreateStruct);
    virtual void OnDestroy();
    virtual void PostNcDestroy();
    virtual void OnClose();
    virtual void OnSize(UINT nType, int cx, int cy);
    virtual void OnMove(int x, int y);
    virtual void OnPaint();
    // Erases the client area of a window Create made (white); TRUE when erased.
    virtual BOOL OnEraseBkgnd(CDC* pDC);
    virtual void OnShowWindow(BOOL bShow, UINT nStatus);
    virtual void OnLButtonDown(UINT nFlags, CPoint point);
    virtual void OnLButtonUp(UINT nFlags, CPoint point);
    virtual void OnLButtonDblClk(UINT nFlags, CPoint point);
    virtual void OnRButtonDown(UINT nFlags, CPoint point);
    virtual void OnRButtonUp(UINT nFlags, CPoint point);
    virtual void OnMouseMove(UINT nFlags, CPoint point);
    virtual BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
    virtual void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    virtual void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
    virtual void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
    virtual void OnContextMenu(CWnd* pWnd, CPoint pos);
    virtual void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    virtual void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    virtual void OnTimer(UINT_PTR nIDEvent);
    virtual void OnSetFocus(CWnd* pOldWnd);
    virtual void OnKillFocus(CWnd* pNewWnd);
    virtual void OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized);

    // Routes a Qt event of the attached widget to the handlers above: true when the widget must
    // not see it. Derived widgets that override their event functions may call it themselves.
    virtual bool HandleWidgetEvent(QEvent* event);

    // Qt's deletion of the widget (with its parent): detaches, runs OnDestroy and PostNcDestroy.
    void WidgetDestroyed();

protected:
    // The widget Create makes; a derived class may make its own kind.
    virtual QWidget* CreateWidget(QWidget* parent, DWORD dwStyle);

    DWORD m_dwStyle = 0;
    CWnd* m_pOwner = nullptr;

    DECLARE_MESSAGE_MAP()

private:
    friend class fw::WndHook;
    CWnd* FirstChildWnd() const;
    bool m_bOwnsWidget = false;
    bool m_bDefault = false; // Default() was called for the message being handled
    bool m_bDestroying = false;
    bool m_bErase = false; // the widget is the plain one Create made: erased before painting
    int m_nID = 0;
    std::unique_ptr<fw::WndHook> m_hook;
    std::shared_ptr<int> m_life = std::make_shared<int>(0); // expires with this object
};

using HWND = QWidget*;
BOOL IsWindow(const QWidget* hWnd);
// The warning sound (any type), given to the message service (framework/core/MessageService.h).
BOOL MessageBeep(UINT uType);

namespace fw {
// Widgets of destroyed windows are deleted from the event loop (a window may be destroyed from
// inside one of its own events); this deletes the pending ones now (tests, the program's end).
void FlushDestroyedWindows();
} // namespace fw
