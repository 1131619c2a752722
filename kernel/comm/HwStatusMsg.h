#pragma once
// The transfer status windows of the communication layer: modeless progress dialogs with a
// Cancel button, made current as the progress sink while a transfer runs (CHwInfo).

#include "kernel/base/PhDlgModlMsg.h"

namespace fw {
class ResourceModule;
}

namespace hw {
inline constexpr UINT IDD_HW_STATUS = 20128;
inline constexpr UINT IDD_HW_RECDATA = 20130;
inline constexpr UINT IDC_HW_STATUS_TEXT = 21170;
inline constexpr UINT IDC_HW_RECDATA_TEXT = 21028;
inline constexpr UINT IDC_HW_RECDATA_SERIAL = 21075;
inline constexpr UINT IDC_HW_RECDATA_LENGTH = 21097;
inline constexpr UINT IDC_HW_RECDATA_ITEMS = 21098;

// Adds the two dialog templates to the library's resource module.
void RegisterHwStatusDialogs(fw::ResourceModule& module);
} // namespace hw

// "Device": one text field.
class CHwStatusMsg : public CPhDlgModlMsg {
    DECLARE_DYNAMIC(CHwStatusMsg)
public:
    CHwStatusMsg();
};

// "Record receiving": text, serial number, record length, items read (fields 0 to 3).
class CHwRecdataMsg : public CPhDlgModlMsg {
    DECLARE_DYNAMIC(CHwRecdataMsg)
public:
    CHwRecdataMsg();
};
