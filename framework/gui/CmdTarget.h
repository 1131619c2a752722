#pragma once
// Command targets and message maps. A class's message map is a table of entries
// {message, notification code, id range, handler}, chained to its base class's table; a command
// (a numeric id with a notification code) is looked up along that chain, and the routing classes
// (views, documents, frames, the application) pass it on in the framework's order.

#include "framework/core/Object.h"
#include "framework/core/WinTypes.h"
#include "framework/core/WindowHooks.h" // CWaitCursor

#include <cstdint>

class CCmdTarget;
class CCmdUI;

using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;

// Messages that reach a window by number.
inline constexpr UINT WM_NULL = 0x0000;
inline constexpr UINT WM_DESTROY = 0x0002;
inline constexpr UINT WM_CLOSE = 0x0010;
inline constexpr UINT WM_NOTIFY = 0x004E;
inline constexpr UINT WM_COMMAND = 0x0111;
inline constexpr UINT WM_USER = 0x0400;

// Notification codes of OnCmdMsg: a command, its update pass; control codes are >= 0.
inline constexpr int CN_COMMAND = 0;
inline constexpr int CN_UPDATE_COMMAND_UI = -1;

inline constexpr WORD LOWORD(std::uintptr_t v) {
    return static_cast<WORD>(v & 0xFFFF);
}
inline constexpr WORD HIWORD(std::uintptr_t v) {
    return static_cast<WORD>((v >> 16) & 0xFFFF);
}
inline constexpr WPARAM MAKEWPARAM(WORD lo, WORD hi) {
    return static_cast<WPARAM>(lo) | (static_cast<WPARAM>(hi) << 16);
}

// The header of a WM_NOTIFY message: which control sent which code.
struct NMHDR {
    void* hwndFrom = nullptr; // the control's CWnd
    std::uintptr_t idFrom = 0;
    UINT code = 0;
};

namespace fw {

// The handler's signature, so that the table knows how to call it.
enum class MsgSig : std::uint8_t {
    Command,      // void ()
    CommandRange, // void (UINT id)
    CommandEx,    // BOOL (UINT id): FALSE passes the command on
    UpdateUI,     // void (CCmdUI*)
    Notify,       // void (NMHDR*, LRESULT*)
    NotifyRange,  // void (UINT id, NMHDR*, LRESULT*)
    Message,      // LRESULT (WPARAM, LPARAM)
};

union MsgHandler {
    void (*command)(CCmdTarget*);
    void (*commandRange)(CCmdTarget*, UINT);
    BOOL (*commandEx)(CCmdTarget*, UINT);
    void (*updateUI)(CCmdTarget*, CCmdUI*);
    void (*notify)(CCmdTarget*, NMHDR*, LRESULT*);
    void (*notifyRange)(CCmdTarget*, UINT, NMHDR*, LRESULT*);
    LRESULT (*message)(CCmdTarget*, WPARAM, LPARAM);
};

struct MsgMapEntry {
    UINT message; // WM_COMMAND, WM_NOTIFY or the window message of ON_MESSAGE
    int code;     // CN_COMMAND, CN_UPDATE_COMMAND_UI or a control's notification code
    UINT first;   // id range, inclusive (unused for ON_MESSAGE)
    UINT last;
    MsgSig sig;
    MsgHandler fn;
};

struct MsgMap {
    const MsgMap* (*base)(); // the base class's table, null at CCmdTarget's
    const MsgMapEntry* entries;
    int count;
};

// Thunks: one per handler, calling the member function on the target's real class.
template <class T, auto Fn> void CmdThunk(CCmdTarget* t) {
    (static_cast<T*>(t)->*Fn)();
}
template <class T, auto Fn> void CmdRangeThunk(CCmdTarget* t, UINT id) {
    (static_cast<T*>(t)->*Fn)(id);
}
template <class T, auto Fn> BOOL CmdExThunk(CCmdTarget* t, UINT id) {
    return (static_cast<T*>(t)->*Fn)(id);
}
template <class T, auto Fn> void UpdateThunk(CCmdTarget* t, CCmdUI* ui) {
    (static_cast<T*>(t)->*Fn)(ui);
}
template <class T, auto Fn> void NotifyThunk(CCmdTarget* t, NMHDR* h, LRESULT* r) {
    (static_cast<T*>(t)->*Fn)(h, r);
}
template <class T, auto Fn> void NotifyRangeThunk(CCmdTarget* t, UINT id, NMHDR* h, LRESULT* r) {
    (static_cast<T*>(t)->*Fn)(id, h, r);
}
template <class T, auto Fn> LRESULT MessageThunk(CCmdTarget* t, WPARAM w, LPARAM l) {
    return (static_cast<T*>(t)->*Fn)(w, l);
}

// The notification code under which a WM_NOTIFY code is routed through OnCmdMsg.
constexpr int NotifyCode(UINT code) {
    return static_cast<int>((static_cast<unsigned>(WM_NOTIFY) << 16) | (code & 0xFFFFu));
}

} // namespace fw

// Told by OnCmdMsg when asked only whether a handler exists (the update pass).
struct AFX_CMDHANDLERINFO {
    CCmdTarget* pTarget = nullptr;
    const fw::MsgMapEntry* pEntry = nullptr;
};

// clang-format off
// Leaves the access at protected, as the class framework's does.
#define DECLARE_MESSAGE_MAP()                                                                      \
protected:                                                                                         \
    static const ::fw::MsgMap* GetThisMessageMap();                                                \
    const ::fw::MsgMap* GetMessageMap() const override { return GetThisMessageMap(); }

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                                     \
    const ::fw::MsgMap* theClass::GetThisMessageMap() {                                            \
        using ThisClass [[maybe_unused]] = theClass;                                               \
        using TheBaseClass = baseClass;                                                            \
        static const ::fw::MsgMapEntry entries[] = {

#define END_MESSAGE_MAP()                                                                          \
            {0, 0, 0, 0, ::fw::MsgSig::Command, {nullptr}}};                                       \
        static const int count = static_cast<int>(sizeof(entries) / sizeof(entries[0])) - 1;    \
        static const ::fw::MsgMap map = {&TheBaseClass::GetThisMessageMap, entries, count};       \
        return &map;                                                                               \
    }

#define ON_COMMAND(id, fn)                                                                         \
    {WM_COMMAND, CN_COMMAND, UINT(id), UINT(id), ::fw::MsgSig::Command,                            \
     {.command = &::fw::CmdThunk<ThisClass, &ThisClass::fn>}},

#define ON_COMMAND_RANGE(first, last, fn)                                                          \
    {WM_COMMAND, CN_COMMAND, UINT(first), UINT(last), ::fw::MsgSig::CommandRange,                  \
     {.commandRange = &::fw::CmdRangeThunk<ThisClass, &ThisClass::fn>}},

#define ON_COMMAND_EX(id, fn)                                                                      \
    {WM_COMMAND, CN_COMMAND, UINT(id), UINT(id), ::fw::MsgSig::CommandEx,                          \
     {.commandEx = &::fw::CmdExThunk<ThisClass, &ThisClass::fn>}},

#define ON_UPDATE_COMMAND_UI(id, fn)                                                               \
    {WM_COMMAND, CN_UPDATE_COMMAND_UI, UINT(id), UINT(id), ::fw::MsgSig::UpdateUI,                 \
     {.updateUI = &::fw::UpdateThunk<ThisClass, &ThisClass::fn>}},

#define ON_UPDATE_COMMAND_UI_RANGE(first, last, fn)                                                \
    {WM_COMMAND, CN_UPDATE_COMMAND_UI, UINT(first), UINT(last), ::fw::MsgSig::UpdateUI,            \
     {.updateUI = &::fw::UpdateThunk<ThisClass, &ThisClass::fn>}},

// A control's notification (BN_CLICKED, EN_CHANGE, LBN_SELCHANGE …) sent as WM_COMMAND.
#define ON_CONTROL(code, id, fn)                                                                   \
    {WM_COMMAND, int(code), UINT(id), UINT(id), ::fw::MsgSig::Command,                             \
     {.command = &::fw::CmdThunk<ThisClass, &ThisClass::fn>}},

#define ON_CONTROL_RANGE(code, first, last, fn)                                                    \
    {WM_COMMAND, int(code), UINT(first), UINT(last), ::fw::MsgSig::CommandRange,                   \
     {.commandRange = &::fw::CmdRangeThunk<ThisClass, &ThisClass::fn>}},

// A control's WM_NOTIFY (tree selection, spin delta …).
#define ON_NOTIFY(code, id, fn)                                                                    \
    {WM_NOTIFY, ::fw::NotifyCode(UINT(code)), UINT(id), UINT(id), ::fw::MsgSig::Notify,            \
     {.notify = &::fw::NotifyThunk<ThisClass, &ThisClass::fn>}},

#define ON_NOTIFY_RANGE(code, first, last, fn)                                                     \
    {WM_NOTIFY, ::fw::NotifyCode(UINT(code)), UINT(first), UINT(last), ::fw::MsgSig::NotifyRange,  \
     {.notifyRange = &::fw::NotifyRangeThunk<ThisClass, &ThisClass::fn>}},

// A window message by number (WM_USER + n), sent with SendMessage or PostMessage.
#define ON_MESSAGE(msg, fn)                                                                        \
    {UINT(msg), 0, 0, 0, ::fw::MsgSig::Message,                                                    \
     {.message = &::fw::MessageThunk<ThisClass, &ThisClass::fn>}},

// Window messages reach CWnd's virtual handlers (OnSize, OnPaint …) whether or not the map names
// them; these entries only keep a map's list of what the class handles.
#define afx_msg
#define ON_WM_CREATE()
#define ON_WM_DESTROY()
#define ON_WM_CLOSE()
#define ON_WM_SIZE()
#define ON_WM_MOVE()
#define ON_WM_PAINT()
#define ON_WM_ERASEBKGND()
#define ON_WM_SHOWWINDOW()
#define ON_WM_TIMER()
#define ON_WM_LBUTTONDOWN()
#define ON_WM_LBUTTONUP()
#define ON_WM_LBUTTONDBLCLK()
#define ON_WM_RBUTTONDOWN()
#define ON_WM_RBUTTONUP()
#define ON_WM_MOUSEMOVE()
#define ON_WM_MOUSEWHEEL()
#define ON_WM_KEYDOWN()
#define ON_WM_KEYUP()
#define ON_WM_CHAR()
#define ON_WM_CONTEXTMENU()
#define ON_WM_HSCROLL()
#define ON_WM_VSCROLL()
#define ON_WM_SETFOCUS()
#define ON_WM_KILLFOCUS()
#define ON_WM_ACTIVATE()
// clang-format on

class CCmdTarget : public CObject {
    DECLARE_DYNAMIC(CCmdTarget)
public:
    CCmdTarget() = default;
    CCmdTarget(const CCmdTarget&) = delete;
    CCmdTarget& operator=(const CCmdTarget&) = delete;
    ~CCmdTarget() override = default;

    // Looks the command up in this object's message map chain and calls its handler: TRUE when
    // handled. With pHandlerInfo it only tells whether (and where) a handler exists. Routing
    // classes override it to pass the command on. pExtra is the CCmdUI* of an update pass or the
    // NMHDR-carrying fw::NotifyInfo* of a notification.
    virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo);

    // Finds and calls the handler of a window message (ON_MESSAGE): TRUE when one exists.
    BOOL DispatchMessageEntry(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);

    // The wait cursor for a long step (an override cursor over the whole application).
    void BeginWaitCursor();
    void EndWaitCursor();
    void RestoreWaitCursor();

protected:
    static const fw::MsgMap* GetThisMessageMap();
    virtual const fw::MsgMap* GetMessageMap() const { return GetThisMessageMap(); }

    // Calls the handler of one message-map entry.
    BOOL DispatchEntry(const fw::MsgMapEntry& entry, UINT nID, int nCode, void* pExtra);
};

namespace fw {
// What OnCmdMsg's pExtra points to for a WM_NOTIFY.
struct NotifyInfo {
    NMHDR* pNMHDR = nullptr;
    LRESULT* pResult = nullptr;
};
} // namespace fw
