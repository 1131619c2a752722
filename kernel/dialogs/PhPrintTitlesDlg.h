#pragma once
// CPhPrintTitlesDlg: "Print titles setup" (template 20110): the print kinds' labels one per line
// in a read-only edit, and beside it their header templates one per line. Enter in the template
// edit moves to the start of the next line; the label edit scrolls with it. "Execute" takes line
// i (at most 255 characters, empty when missing) into entry i of the caller's list.

#include "framework/core/Resources.h"
#include "framework/gui/Dialog.h"

#include <memory>
#include <vector>

inline constexpr UINT IDD_PH_PRINTTITLES = 20110;
inline constexpr int IDC_PH_PT_TEMPLATES = 21099;
inline constexpr int IDC_PH_PT_LABELS = 21100;

inline constexpr int PH_PRINT_TITLE_MAX = 255;

// Registers template 20110 in the kernel's module.
void AddPhPrintTitlesTemplate(fw::ResourceModule& module);

class CPhPrintTitlesDlg : public CDialog {
public:
    explicit CPhPrintTitlesDlg(std::vector<CString>& titles, CWnd* pParentWnd = nullptr);
    ~CPhPrintTitlesDlg() override;

    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    class Hooks;
    std::vector<CString>& m_titles;
    std::unique_ptr<Hooks> m_hooks;
};
