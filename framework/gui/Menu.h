#pragma once
// CMenu on QMenu: items are QActions carrying their command id; a popup item's action carries
// the submenu. A menu routes its commands to the window it belongs to (the frame that shows it,
// or the window given to TrackPopupMenu) as WM_COMMAND, and runs the update pass of its items
// just before it opens.

#include "framework/core/String.h"
#include "framework/core/WinTypes.h"

class QAction;
class QMenu;
class CWnd;

// Item flags.
inline constexpr UINT MF_BYCOMMAND = 0x0000;
inline constexpr UINT MF_BYPOSITION = 0x0400;
inline constexpr UINT MF_STRING = 0x0000;
inline constexpr UINT MF_ENABLED = 0x0000;
inline constexpr UINT MF_GRAYED = 0x0001;
inline constexpr UINT MF_DISABLED = 0x0002;
inline constexpr UINT MF_UNCHECKED = 0x0000;
inline constexpr UINT MF_CHECKED = 0x0008;
inline constexpr UINT MF_POPUP = 0x0010;
inline constexpr UINT MF_SEPARATOR = 0x0800;
// TrackPopupMenu flags.
inline constexpr UINT TPM_LEFTALIGN = 0x0000;
inline constexpr UINT TPM_LEFTBUTTON = 0x0000;
inline constexpr UINT TPM_RIGHTBUTTON = 0x0002;
inline constexpr UINT TPM_CENTERALIGN = 0x0004;
inline constexpr UINT TPM_RIGHTALIGN = 0x0008;
inline constexpr UINT TPM_NONOTIFY = 0x0080;
inline constexpr UINT TPM_RETURNCMD = 0x0100;

class CMenu {
public:
    CMenu() = default;
    CMenu(const CMenu&) = delete;
    CMenu& operator=(const CMenu&) = delete;
    ~CMenu(); // destroys a menu it made and that no other menu took as a popup

    QMenu* m_hMenu = nullptr;
    QMenu* GetSafeHmenu() const { return m_hMenu; }

    // The wrapper of a menu (made on first use, living as long as the menu), or null.
    static CMenu* FromHandle(QMenu* menu);

    BOOL CreateMenu();
    BOOL CreatePopupMenu();
    // Builds the menu from a menu resource (MenuResources.h) found along the resource chain.
    BOOL LoadMenu(UINT nIDResource);
    BOOL DestroyMenu();
    BOOL Attach(QMenu* menu);
    QMenu* Detach();

    UINT GetMenuItemCount() const;
    // The command id at a position: 0 for a separator, 0xFFFFFFFF for a popup or no item.
    UINT GetMenuItemID(int nPos) const;
    CMenu* GetSubMenu(int nPos) const;
    // MF_GRAYED, MF_CHECKED, MF_POPUP, MF_SEPARATOR bits; 0xFFFFFFFF when there is no such item.
    UINT GetMenuState(UINT nID, UINT nFlags) const;
    int GetMenuString(UINT nIDItem, CString& rString, UINT nFlags) const;

    // Both give the previous state (MF_CHECKED or MF_GRAYED), 0xFFFFFFFF without such an item.
    UINT CheckMenuItem(UINT nIDCheckItem, UINT nCheck);
    UINT EnableMenuItem(UINT nIDEnableItem, UINT nEnable);
    BOOL SetItemText(UINT nItem, UINT nFlags, const char* lpszText);

    // With MF_POPUP, nIDNewItem is the popup's QMenu* (a CMenu's m_hMenu), which this menu then
    // owns. MF_BYCOMMAND positions of InsertMenu name the item to insert before.
    BOOL AppendMenu(UINT nFlags, UINT_PTR nIDNewItem = 0, const char* lpszNewItem = nullptr);
    BOOL InsertMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem = 0,
                    const char* lpszNewItem = nullptr);
    BOOL ModifyMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem = 0,
                    const char* lpszNewItem = nullptr);
    BOOL DeleteMenu(UINT nPosition, UINT nFlags);
    BOOL RemoveMenu(UINT nPosition, UINT nFlags);

    // Shows the menu at a screen point and waits for the choice: the chosen command goes to
    // pWnd as WM_COMMAND, or with TPM_RETURNCMD is returned (0 when nothing was chosen).
    BOOL TrackPopupMenu(UINT nFlags, int x, int y, CWnd* pWnd, const RECT* lpRect = nullptr);

    // The action of an item, or null.
    QAction* ItemAction(UINT nItem, UINT nFlags) const;

private:
    bool m_bOwns = false;
};

namespace fw {

// The window a menu's commands and update pass go to (set by the frame that shows it).
void SetMenuTarget(QMenu* menu, CWnd* target);
CWnd* MenuTarget(const QMenu* menu);
// Runs the update pass over a popup's items for its target, as before it opens.
void UpdateMenuItems(CMenu* popup);
// Sends the command of a menu, toolbar or accelerator action to the window; nothing while the
// busy state keeps input from that window (BusyState.h).
void RouteUserCommand(CWnd* target, UINT nID);

// While set, TrackPopupMenu does not open but takes this function's choice (0 = none): tests.
using PopupChooser = UINT (*)(CMenu* menu);
void SetPopupChooser(PopupChooser chooser);

} // namespace fw
