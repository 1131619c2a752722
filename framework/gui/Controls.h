#pragma once
// The basic controls of dialogs: CStatic (QLabel), CButton (push, check, radio and owner-drawn
// buttons), CEdit (QLineEdit, or QPlainTextEdit with ES_MULTILINE). Each sends its notifications
// to the window above it as WM_COMMAND (MAKEWPARAM(id, code), the control's CWnd*). Texts are
// system text (Windows-1250); multi-line texts separate lines with "\r\n".
//
// Controls keep their state in their widgets, so that a member object taking a control over
// (DDX_Control) finds it as the template left it.

#include "framework/gui/OwnerDraw.h"
#include "framework/gui/Wnd.h"

#include <vector>

// The id of controls that are never reached (labels).
inline constexpr int IDC_STATIC = -1;

// Window styles of controls.
inline constexpr DWORD WS_GROUP = 0x00020000;
inline constexpr DWORD WS_TABSTOP = 0x00010000;

// Static styles.
inline constexpr DWORD SS_LEFT = 0x0000;
inline constexpr DWORD SS_CENTER = 0x0001;
inline constexpr DWORD SS_RIGHT = 0x0002;
inline constexpr DWORD SS_SIMPLE = 0x000B;
inline constexpr DWORD SS_LEFTNOWORDWRAP = 0x000C;
inline constexpr DWORD SS_TYPEMASK = 0x001F;
inline constexpr DWORD SS_NOTIFY = 0x0100;
inline constexpr DWORD SS_CENTERIMAGE = 0x0200;
inline constexpr DWORD SS_SUNKEN = 0x1000;

// Button styles, states and notifications.
inline constexpr DWORD BS_PUSHBUTTON = 0x0;
inline constexpr DWORD BS_DEFPUSHBUTTON = 0x1;
inline constexpr DWORD BS_CHECKBOX = 0x2;
inline constexpr DWORD BS_AUTOCHECKBOX = 0x3;
inline constexpr DWORD BS_RADIOBUTTON = 0x4;
inline constexpr DWORD BS_3STATE = 0x5;
inline constexpr DWORD BS_AUTO3STATE = 0x6;
inline constexpr DWORD BS_GROUPBOX = 0x7;
inline constexpr DWORD BS_AUTORADIOBUTTON = 0x9;
inline constexpr DWORD BS_OWNERDRAW = 0xB;
inline constexpr DWORD BS_TYPEMASK = 0xF;
inline constexpr DWORD BS_LEFTTEXT = 0x20;
inline constexpr UINT BST_UNCHECKED = 0;
inline constexpr UINT BST_CHECKED = 1;
inline constexpr UINT BST_INDETERMINATE = 2;
inline constexpr UINT BST_PUSHED = 4;
inline constexpr UINT BST_FOCUS = 8;
inline constexpr WORD BN_CLICKED = 0;
inline constexpr WORD BN_DOUBLECLICKED = 5;

// Edit styles and notifications.
inline constexpr DWORD ES_LEFT = 0x0000;
inline constexpr DWORD ES_CENTER = 0x0001;
inline constexpr DWORD ES_RIGHT = 0x0002;
inline constexpr DWORD ES_MULTILINE = 0x0004;
inline constexpr DWORD ES_UPPERCASE = 0x0008;
inline constexpr DWORD ES_LOWERCASE = 0x0010;
inline constexpr DWORD ES_PASSWORD = 0x0020;
inline constexpr DWORD ES_AUTOVSCROLL = 0x0040;
inline constexpr DWORD ES_AUTOHSCROLL = 0x0080;
inline constexpr DWORD ES_READONLY = 0x0800;
inline constexpr DWORD ES_WANTRETURN = 0x1000;
inline constexpr DWORD ES_NUMBER = 0x2000;
inline constexpr WORD EN_SETFOCUS = 0x0100;
inline constexpr WORD EN_KILLFOCUS = 0x0200;
inline constexpr WORD EN_CHANGE = 0x0300;
inline constexpr WORD EN_MAXTEXT = 0x0501;
inline constexpr WORD EN_HSCROLL = 0x0601;
inline constexpr WORD EN_VSCROLL = 0x0602;

// Notifications every common control (tree, list) sends as WM_NOTIFY with an NMHDR first.
inline constexpr UINT NM_CLICK = static_cast<UINT>(-2);
inline constexpr UINT NM_DBLCLK = static_cast<UINT>(-3);
inline constexpr UINT NM_RCLICK = static_cast<UINT>(-5);

// Message-map entries of the controls' notifications.
#define ON_BN_CLICKED(id, fn) ON_CONTROL(BN_CLICKED, id, fn)
#define ON_BN_DOUBLECLICKED(id, fn) ON_CONTROL(BN_DOUBLECLICKED, id, fn)
#define ON_EN_CHANGE(id, fn) ON_CONTROL(EN_CHANGE, id, fn)
#define ON_EN_SETFOCUS(id, fn) ON_CONTROL(EN_SETFOCUS, id, fn)
#define ON_EN_KILLFOCUS(id, fn) ON_CONTROL(EN_KILLFOCUS, id, fn)
#define ON_EN_MAXTEXT(id, fn) ON_CONTROL(EN_MAXTEXT, id, fn)
#define ON_EN_HSCROLL(id, fn) ON_CONTROL(EN_HSCROLL, id, fn)
#define ON_EN_VSCROLL(id, fn) ON_CONTROL(EN_VSCROLL, id, fn)

class CStatic : public CWnd {
    DECLARE_DYNAMIC(CStatic)
public:
    CStatic() = default;
    BOOL Create(const char* lpszText, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                UINT nID = static_cast<UINT>(-1));
};

class CButton : public CWnd, public fw::OwnerDrawn {
    DECLARE_DYNAMIC(CButton)
public:
    CButton() = default;
    BOOL Create(const char* lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                UINT nID);

    // BST_UNCHECKED, BST_CHECKED or BST_INDETERMINATE (check and radio buttons; 0 otherwise).
    int GetCheck() const;
    void SetCheck(int nCheck);
    // BST_PUSHED while held down, with the check state.
    UINT GetState() const;
    UINT GetButtonStyle() const;
    // Presses the button as a click would (BN_CLICKED to the parent).
    void Click();

    // Paints a BS_OWNERDRAW button; the default paints nothing.
    void DrawItem(DRAWITEMSTRUCT* lpDrawItemStruct) override;
};

class CEdit : public CWnd {
    DECLARE_DYNAMIC(CEdit)
public:
    CEdit() = default;
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

    // The most characters the user may enter (0: the largest allowed); longer texts are cut.
    void LimitText(int nChars = 0);
    void SetLimitText(UINT nMax) { LimitText(static_cast<int>(nMax)); }
    UINT GetLimitText() const;

    // Lines (a multi-line edit's paragraphs; a single-line edit has one).
    int GetLineCount() const;
    // Copies line nIndex (without its line break) into the buffer, at most nMaxLength bytes and
    // not terminated, as the platform does; gives the bytes copied (0 past the last line).
    int GetLine(int nIndex, char* lpszBuffer, int nMaxLength) const;
    // The line's length; nLine -1: the caret's line.
    int LineLength(int nLine = -1) const;
    // The character index where line nLine starts (-1: the caret's line); -1 past the last line.
    int LineIndex(int nLine = -1) const;
    // The line holding character nIndex (-1: the caret).
    int LineFromChar(int nIndex = -1) const;
    int GetFirstVisibleLine() const;
    // Scrolls by lines (down for positive counts) and characters.
    void LineScroll(int nLines, int nChars = 0);

    // Selection and caret in characters ("\r\n" counts as two, as the platform counts).
    void GetSel(int& nStartChar, int& nEndChar) const;
    DWORD GetSel() const;
    void SetSel(int nStartChar, int nEndChar, BOOL bNoScroll = FALSE);
    void ReplaceSel(const char* lpszNewText, BOOL bCanUndo = FALSE);
    BOOL SetReadOnly(BOOL bReadOnly = TRUE);
    BOOL GetModify() const;
    void SetModify(BOOL bModified = TRUE);

    // EN_SETFOCUS and EN_KILLFOCUS to the parent.
    void OnSetFocus(CWnd* pOldWnd) override;
    void OnKillFocus(CWnd* pNewWnd) override;
};

namespace fw {
// Sends a control's notification to the window above it (WM_COMMAND).
void NotifyParent(CWnd* control, WORD code);
// Sends a common control's notification to the window above it (WM_NOTIFY): fills the header's
// sender, id and code; the owner's result (0 when there is no owner).
LRESULT NotifyOwner(CWnd* control, NMHDR& header, UINT code);
// The window a control reports to: the nearest window above its widget.
CWnd* ControlOwner(const CWnd* control);
// A control's style as it was created (kept on its widget).
DWORD ControlStyle(const QWidget* widget);
void SetControlStyle(QWidget* widget, DWORD style);
// Makes a control's widget known by id and style: attaches it to the control (owned), sets id,
// geometry (when the rectangle is not empty), WS_VISIBLE and WS_DISABLED.
BOOL AttachControl(CWnd& control, QWidget* widget, DWORD style, const RECT& rect, UINT nID);
// The check state of a check or radio button's widget (BST_), and setting it.
int GetButtonCheck(const QWidget* widget);
void SetButtonCheck(QWidget* widget, int nCheck);
// The radio buttons of the group a button belongs to, in the order they were made.
std::vector<CWnd*> RadioGroupOf(const CWnd* radio);
} // namespace fw
