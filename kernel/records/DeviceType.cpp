/*
 * Keeps one table of pointers to the device type objects, which the CDeviceType constructor fills
 * and the free functions search from the front. GetDeviceType goes through GetDeviceTypeIndex, so
 * if two entries carry the same id, the one constructed first is found. The virtual methods here
 * are the defaults for a type that overrides nothing.
 */
#include "kernel/records/DeviceType.h"

#include "framework/core/Archive.h"

#include <algorithm>
#include <array>

IMPLEMENT_SERIAL(CDeviceType, CObject, 0)

namespace {

struct DeviceTypeTable {
    std::array<CDeviceType*, DEVTYPE_TABLE_SIZE> types{};
    int count = 0;
};

DeviceTypeTable& Table() {
    // Built on first use, so a type object constructed during the static initialisation of another
    // source file already finds the table ready.
    static DeviceTypeTable table;
    return table;
}

// The variant codes of a type that sets none: "None" and "Unknown".
constexpr int32_t kBaseVariants[] = {0, 1};

constexpr fw::StringResource kStrings[] = {
    {IDS_DEVTYPE_TABLE_FULL,
     "Device types|Library %s: the device type %d was not registered, the table is full."},
    {IDS_DEVTYPE_NUMBER_TAKEN, "Device types|Library %s: the device type %d was not registered, "
                               "another library has registered that number."},
    {IDS_PLUGIN_CLASSES_TAKEN, "Device types|Library %s was not started: the name of one of its "
                               "classes is taken by another library."},
};

} // namespace

CDeviceType::CDeviceType() : m_pVariants(kBaseVariants) {
    DeviceTypeTable& table = Table();
    // The table has a fixed size: a further type is left out.
    if (table.count >= DEVTYPE_TABLE_SIZE) return;
    // The derived constructor has not run yet and m_nTypeId is still 0, so a number that is
    // already taken cannot be noticed at this point.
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
    // Must equal the number of entries in kBaseVariants. A type that points m_pVariants at its own
    // list has to override this as well, because SelectDeviceType reads that many entries.
    return 2;
}

int GetDeviceTypeCount() {
    return Table().count;
}

CDeviceType* GetDeviceTypeViaIndex(int index) {
    const DeviceTypeTable& table = Table();
    if (index < 0 || index >= table.count) return nullptr;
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

bool RemoveDeviceType(const CDeviceType* type) {
    DeviceTypeTable& table = Table();
    const auto end = table.types.begin() + table.count;
    const auto it = std::find(table.types.begin(), end, type);
    if (type == nullptr || it == end) return false;
    // Closes the gap: with five types and this one at index 1, entries 2 to 4 move to 1 to 3 and
    // place 4 is cleared. Indexes fetched earlier may then mean another type.
    std::copy(it + 1, end, it);
    table.types[static_cast<size_t>(--table.count)] = nullptr;
    return true;
}

std::span<const fw::StringResource> DeviceTypeStrings() {
    return kStrings;
}

namespace fw::test {
void ClearDeviceTypes() {
    Table() = DeviceTypeTable{};
}
} // namespace fw::test
