#include "kernel/records/DeviceType.h"

#include "framework/core/Archive.h"
#include "framework/core/Exceptions.h"
#include "framework/gui/Menu.h"
#include "framework/gui/WinApp.h"

#include <QCursor>
#include <array>

IMPLEMENT_SERIAL(CDeviceType, CObject, 0)

namespace {

struct DeviceTypeTable {
    std::array<CDeviceType*, DEVTYPE_TABLE_SIZE> types{};
    int count = 0;
};

DeviceTypeTable& Table() {
    static DeviceTypeTable table;
    return table;
}

// The variant codes of a type that sets none: "None" and "Unknown".
constexpr int32_t kBaseVariants[] = {0, 1};

} // namespace

CDeviceType::CDeviceType() : m_pVariants(kBaseVariants) {
    DeviceTypeTable& table = Table();
    // The table has a fixed size; a further type would overwrite memory.
    if (table.count >= DEVTYPE_TABLE_SIZE) throw CException("Too many device types registered");
    table.types[static_cast<size_t>(table.count++)] = this;
}

int CDeviceType::InitDevice() {
    return 1;
}

void CDeviceType::DestroyDevice() {}

void CDeviceType::SaveDevice() {}

void CDeviceType::CreateSettingsPage() {}

void CDeviceType::GetSettingsRegs(CString& section) const {
    section = "Settings";
    if (m_pszName != nullptr) {
        section += "\\";
        section += m_pszName;
    }
}

void CDeviceType::GetDeviceTypeName(CString& name, int32_t variant) const {
    name = variant == 0 ? "None" : "Unknown";
}

int CDeviceType::GetDeviceTypeLen() const {
    return 2;
}

void CDeviceType::SelectDeviceType() {
    const int n = GetDeviceTypeLen();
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

int GetDeviceTypeCount() {
    return Table().count;
}

CDeviceType* GetDeviceTypeViaIndex(int index) {
    const DeviceTypeTable& table = Table();
    if (index < 0 || index >= table.count)
        return nullptr;
    return table.types[static_cast<size_t>(index)];
}

int GetDeviceTypeIndex(int32_t typeId) {
    const DeviceTypeTable& table = Table();
    for (int i = 0; i < table.count; ++i) {
        if (table.types[static_cast<size_t>(i)]->m_nTypeId == typeId) return i;
    }
    return -1;
}

CDeviceType* GetDeviceType(int32_t typeId) {
    const int index = GetDeviceTypeIndex(typeId);
    return index < 0 ? nullptr : GetDeviceTypeViaIndex(index);
}

namespace fw::test {
void ClearDeviceTypes() {
    Table() = DeviceTypeTable{};
}
} // namespace fw::test
