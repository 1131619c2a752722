#pragma once
// CPhPrintDlg: "Print" (template 20109): the print title, the printer and its location, the
// range (all, the displayed page only, or pages from .. to) and the copies. OK refuses page
// numbers outside the range given at opening, a "to" below "from", copies below 1 and more
// printed pages ("to" x copies) than the print loop numbers (message 22138) and stays open.

#include "framework/core/Resources.h"
#include "framework/gui/Dialog.h"

class CPrintInfo;

inline constexpr UINT IDD_PH_PRINT = 20109;
inline constexpr int IDC_PH_PRN_TITLE = 21028;
inline constexpr int IDC_PH_PRN_PRINTER = 21057;
inline constexpr int IDC_PH_PRN_ALL = 21067;
inline constexpr int IDC_PH_PRN_DISPLAYED = 21068;
inline constexpr int IDC_PH_PRN_PAGES = 21069;
inline constexpr int IDC_PH_PRN_FROM = 21070;
inline constexpr int IDC_PH_PRN_TO = 21071;
inline constexpr int IDC_PH_PRN_COPIES = 21186;

inline constexpr int PH_PRINT_DLG_TITLE_MAX = 255;
// The highest printed page number the print loop carries (16 bits).
inline constexpr int kPhPrintMaxPages = 0xFFFF;

// Registers template 20109 in the kernel's module.
void AddPhPrintTemplate(fw::ResourceModule& module);

class CPhPrintDlg : public CDialog {
public:
    // `pInfo` gives the printer shown (may be null: no printer text).
    explicit CPhPrintDlg(CPrintInfo* pInfo, CWnd* pParentWnd = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;

    CString m_strTitle;
    int m_nFromPage = 1;
    int m_nToPage = 1;
    int m_nDisplayedPage = 0; // not 0 after OK: "Displayed only" was chosen
    int m_nCopies = 1;
    CPrintInfo* m_pInfo;

protected:
    void OnAll();
    void OnDisplayed();
    void OnPages();

    DECLARE_MESSAGE_MAP()

private:
    void EnablePageEdits(BOOL enable);
    void ShowRange(int from, int to);

    int m_nMinLimit = 1;
    int m_nMaxLimit = 1;
};
