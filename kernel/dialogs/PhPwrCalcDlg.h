#pragma once
// CPhPwrCalcDlg: the power calculation dialog (template 20175, "Power calculation"). One row per
// three-phase feeder: its number and check boxes for active, reactive and apparent power. It
// edits the present words of its own copy of the power command's record.

#include "framework/core/Resources.h"
#include "framework/gui/Dialog.h"
#include "kernel/analysis/PhPower.h"

inline constexpr UINT IDD_PH_PWRCALC = 20175;
// Per feeder f (0 .. 3): label f + 1, then the active, reactive and apparent boxes.
inline constexpr int IDC_PH_PWR_FEEDER = 21073;
inline constexpr int IDC_PH_PWR_ACTIVE = 21078;
inline constexpr int IDC_PH_PWR_REACTIVE = 21082;
inline constexpr int IDC_PH_PWR_APPARENT = 21086;

// Registers template 20175 in the kernel's module.
void AddPhPwrCalcTemplate(fw::ResourceModule& module);

class CPhPwrCalcDlg : public CDialog {
public:
    explicit CPhPwrCalcDlg(const PHCOMPPWR& record, CWnd* pParentWnd = nullptr);

    // Active and reactive boxes show the present words where active power can be computed and
    // are disabled elsewhere; a feeder without apparent power has its row hidden.
    BOOL OnInitDialog() override;
    // "Calculate": the three boxes of every feeder into the present words.
    void OnOK() override;

    PHCOMPPWR m_work;
};
