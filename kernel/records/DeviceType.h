#pragma once
// CDeviceType: one recorder model or family served by a plug-in, and the kernel's table of the
// registered types. A plug-in's load function creates its one type object; the constructor
// appends it to the table (construction order, not owned by the table). The plug-in's end takes
// it out of the table (RemoveDeviceType) before deleting it.

#include "framework/core/Object.h"
#include "framework/core/Resources.h"
#include "framework/core/String.h"

#include <cstdint>
#include <span>

// Permanent type ids (stored in object files and sent by the recorders).
inline constexpr int32_t DEVTYPE_QUMAR = 8;
inline constexpr int32_t DEVTYPE_WOLBY = 12;
inline constexpr int32_t DEVTYPE_BRIXO = 24;
inline constexpr int32_t DEVTYPE_ZUKOR = 32;
inline constexpr int32_t DEVTYPE_KVT = 48;

// Most types the table takes; a further type is not entered (and never found).
inline constexpr int DEVTYPE_TABLE_SIZE = 64;

// Default icons of record and device entries.
inline constexpr uint32_t IDI_DEVTYPE_RECORD = 138;
inline constexpr uint32_t IDI_DEVTYPE_DEVICE = 137;

// The kernel menu whose fifth submenu ("Device types") is the variant popup.
inline constexpr unsigned IDR_DEVTYPE_MENU = 20001;
inline constexpr int DEVTYPE_MENU_SUBMENU = 4;
// Command of variant i of the popup is ID_DEVTYPE_VARIANT_FIRST + i; the object document serves
// 24 of them (through ID_DEVTYPE_VARIANT_LAST), so the popup offers at most that many.
inline constexpr unsigned ID_DEVTYPE_VARIANT_FIRST = 48169;
inline constexpr unsigned ID_DEVTYPE_VARIANT_LAST = 48192;
inline constexpr int DEVTYPE_MAX_VARIANTS =
    static_cast<int>(ID_DEVTYPE_VARIANT_LAST - ID_DEVTYPE_VARIANT_FIRST + 1);

class CDeviceType : public CObject {
    DECLARE_SERIAL(CDeviceType)
public:
    // Appends this object to the table; when the table is full the type stays out of it (a throw
    // while a plug-in loads would end the program).
    CDeviceType();
    ~CDeviceType() override = default;

    // Registers the type's value classes and reads its options; 1 on success.
    virtual int InitDevice();
    virtual void DestroyDevice();
    virtual void SaveDevice();
    virtual void CreateSettingsPage();
    // The type's registry section below the profile key: "Settings" or "Settings\<name>".
    virtual void GetSettingsRegs(CString& section) const;
    // Display name of a variant; the base gives "None" for 0 and "Unknown" otherwise.
    virtual void GetDeviceTypeName(CString& name, int32_t variant) const;
    // Entries of the variant list.
    virtual int GetDeviceTypeLen() const;

    // Shows the variant popup at the cursor, owned by the main window; nothing when the type has
    // no variants. The choice goes to the main window as ID_DEVTYPE_VARIANT_FIRST + index; the
    // first DEVTYPE_MAX_VARIANTS variants are offered. A window: built with the windowed kernel
    // (DeviceTypeMenu.cpp).
    void SelectDeviceType();

    int32_t m_nTypeId = 0; // 0: no templates or documents
    const CRuntimeClass* m_pDocClass = nullptr;
    const CRuntimeClass* m_pFrameClass = nullptr; // null: the standard record frame
    const CRuntimeClass* m_pViewClass = nullptr;  // null: the standard time record view
    const CRuntimeClass* m_pSettingsDocClass = nullptr;
    const CRuntimeClass* m_pSettingsPageClass = nullptr;
    uint32_t m_nRecordIcon = IDI_DEVTYPE_RECORD;
    uint32_t m_nDeviceIcon = IDI_DEVTYPE_DEVICE;
    uint32_t m_nTemplateId = 0;
    int m_bInstallation = 0;
    int m_bProfiles = 0;
    int m_bEventReport = 0;
    int m_bFixedReceiveMode = 0;
    int m_bFixedStoreMode = 0;
    const char* m_pszName = nullptr;      // Windows-1250, not owned; null: no name
    const int32_t* m_pVariants = nullptr; // GetDeviceTypeLen() entries, not owned
};

int GetDeviceTypeCount();
// The type at a table index; null outside 0 .. count - 1.
CDeviceType* GetDeviceTypeViaIndex(int index);
// Table index of the first type with that id, or -1.
int GetDeviceTypeIndex(int32_t typeId);
// First registered type with that id, or null.
CDeviceType* GetDeviceType(int32_t typeId);
// Takes the type out of the table; the types after it move up one place. False when it is not
// listed. The object itself is left to its owner.
bool RemoveDeviceType(const CDeviceType* type);

// Messages of a plug-in library whose start could not register what it brings (caption "|" text;
// %s the library's name, %d the device type number).
inline constexpr unsigned IDS_DEVTYPE_TABLE_FULL = 22290;
inline constexpr unsigned IDS_DEVTYPE_NUMBER_TAKEN = 22291;
inline constexpr unsigned IDS_PLUGIN_CLASSES_TAKEN = 22292;
std::span<const fw::StringResource> DeviceTypeStrings();

namespace fw::test {
// Empties the device-type table (tests only; the objects are not deleted).
void ClearDeviceTypes();
} // namespace fw::test
