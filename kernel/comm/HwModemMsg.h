#pragma once
// CHwModemMsg: the modem's status window while it dials ("Modem initialization") or hangs up
// ("Modem disconnecting"): one text field and Cancel.

#include "kernel/base/PhDlgModlMsg.h"

namespace fw {
class ResourceModule;
}

namespace hw {
inline constexpr UINT IDD_HW_MODEM_INIT = 20124;
inline constexpr UINT IDD_HW_MODEM_CLOSE = 20125;
inline constexpr UINT IDC_HW_MODEM_TEXT = 21169;

// Adds both templates to the library's resource module.
void RegisterHwModemDialogs(fw::ResourceModule& module);
} // namespace hw

class CHwModemMsg : public CPhDlgModlMsg {
    DECLARE_DYNAMIC(CHwModemMsg)
public:
    // The template: IDD_HW_MODEM_INIT or IDD_HW_MODEM_CLOSE.
    explicit CHwModemMsg(UINT nTemplateID = hw::IDD_HW_MODEM_INIT);
    UINT GetTemplateID() const { return m_nTemplateID; }
};
