#pragma once
// CInteZprDlg: the "Electric energy message" dialog (template 20172) of a time record's energy
// calculation: the interval's start and end, each as a date and a time of day. Bad input (a
// text that does not parse, a bound broken, an end not after the start) beeps and leaves the
// dialog open with the fields shown again from what was accepted (kex::InteZprReadFields).

#include "framework/core/Resources.h"
#include "framework/gui/Dialog.h"
#include "kernel/records/InteZpr.h"

inline constexpr UINT IDD_TRADA_INTEZPR = 20172;
inline constexpr int IDC_INTEZPR_FROMDATE = 21163;
inline constexpr int IDC_INTEZPR_FROMTIME = 21164;
inline constexpr int IDC_INTEZPR_TODATE = 21165;
inline constexpr int IDC_INTEZPR_TOTIME = 21166;

// Registers template 20172 in the kernel's module.
void AddInteZprTemplate(fw::ResourceModule& module);

class CInteZprDlg : public CDialog {
public:
    explicit CInteZprDlg(const kex::InteZprTimes& times, CWnd* pParentWnd = nullptr);

    BOOL OnInitDialog() override;
    // "Execute": closes with IDOK only when both times were accepted; else a beep.
    void OnOK() override;

    kex::InteZprTimes m_times;

private:
    void ShowFields();
};
