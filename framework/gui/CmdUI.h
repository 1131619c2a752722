#pragma once
// CCmdUI: one user-interface item of a command (a menu item, a toolbar button, a status-bar pane)
// during the update pass. The command's update handler enables, checks or renames it; an item
// whose update handler does not enable it is enabled exactly when some target handles the command.

#include "framework/core/WinTypes.h"
#include "framework/gui/CmdTarget.h"

class CMenu;
class CWnd;

class CCmdUI {
public:
    CCmdUI() = default;
    CCmdUI(const CCmdUI&) = delete;
    CCmdUI& operator=(const CCmdUI&) = delete;
    virtual ~CCmdUI() = default;

    UINT m_nID = 0;
    UINT m_nIndex = 0;           // the item's position in its menu or bar
    UINT m_nIndexMax = 0;        // the number of items there (menus may grow during the pass)
    CMenu* m_pMenu = nullptr;    // the popup menu holding a menu item, else null
    CMenu* m_pSubMenu = nullptr; // the popup that the item opens, else null
    CWnd* m_pOther = nullptr;    // the toolbar or status bar holding the item, else null
    BOOL m_bEnableChanged = FALSE;
    BOOL m_bContinueRouting = FALSE;

    // A menu item works on m_pMenu at m_nIndex; bars override these.
    virtual void Enable(BOOL bOn = TRUE);
    virtual void SetCheck(int nCheck = 1); // 0 off, 1 on, 2 indeterminate (shown as on)
    virtual void SetRadio(BOOL bOn = TRUE);
    virtual void SetText(const char* lpszText);

    // Asks the route to go on past the current update handler.
    void ContinueRouting() { m_bContinueRouting = TRUE; }

    // Runs the update pass for this item through pTarget's routing; with bDisableIfNoHndler an
    // item that no update handler enabled or disabled follows whether a command handler exists.
    BOOL DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHndler);
};
