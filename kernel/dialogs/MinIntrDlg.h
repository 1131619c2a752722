#pragma once
// CMinIntrDlg: the energy calculation period dialog (template 20176, "Energy calculation
// period"): 1 minute, 15 minutes or 1 hour, the periods shorter than the graph's step disabled.

#include "framework/core/Resources.h"
#include "framework/gui/Dialog.h"

#include <cstdint>

inline constexpr UINT IDD_PH_MININTR = 20176;
inline constexpr int IDC_PH_MININTR_1MIN = 21139;
inline constexpr int IDC_PH_MININTR_15MIN = 21140;
inline constexpr int IDC_PH_MININTR_1HOUR = 21141;

// Registers template 20176 in the kernel's module.
void AddMinIntrTemplate(fw::ResourceModule& module);

class CMinIntrDlg : public CDialog {
public:
    CMinIntrDlg(int64_t period, int disabled, CWnd* pParentWnd = nullptr);

    // Disables the first m_nDisabled buttons and checks the one of the period: "1 hour" from
    // 1 hour up, "1 minute" below 15 minutes, else "15 minutes".
    BOOL OnInitDialog() override;
    // "Execute": the period of the checked button.
    void OnOK() override;

    int64_t m_nPeriod;
    int m_nDisabled;
};
