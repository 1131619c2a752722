// The device type's variant popup: the one member of CDeviceType that opens a window, so it is
// built with the windowed part of the kernel.

#include "kernel/records/DeviceType.h"

#include "framework/gui/Menu.h"
#include "framework/gui/WinApp.h"

#include <QCursor>
#include <algorithm>

void CDeviceType::SelectDeviceType() {
    // Further ids would fall on the view's commands.
    const int n = std::min(GetDeviceTypeLen(), DEVTYPE_MAX_VARIANTS);
    if (n < 1 || m_pVariants == nullptr) return;
    CMenu menu;
    CMenu* popup = nullptr;
    bool placeholder = false;
    if (menu.LoadMenu(IDR_DEVTYPE_MENU)) popup = menu.GetSubMenu(DEVTYPE_MENU_SUBMENU);
    if (popup != nullptr) {
        placeholder = popup->GetMenuItemCount() > 0;
    } else {
        // Without the kernel's menu the popup is built empty; the items are the same.
        menu.DestroyMenu();
        if (!menu.CreatePopupMenu()) return;
        popup = &menu;
    }
    for (int i = 0; i < n; ++i) {
        CString text;
        GetDeviceTypeName(text, m_pVariants[i]);
        popup->AppendMenu(MF_STRING, ID_DEVTYPE_VARIANT_FIRST + static_cast<UINT>(i), text);
    }
    if (placeholder) popup->DeleteMenu(0, MF_BYPOSITION);
    const QPoint at = QCursor::pos();
    popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, at.x(), at.y(), AfxGetMainWnd());
    menu.DestroyMenu();
}
