#pragma once
// CPropertySheet: a modal dialog with one tab per page and the buttons OK, Cancel and Apply
// (Apply enabled while a page is modified). See CPropertyPage for what each button asks of the
// pages. DoModal gives IDOK or IDCANCEL.

#include "framework/core/MessageService.h"
#include "framework/gui/PropertyPage.h"

#include <QPointer>

#include <memory>
#include <vector>

class QDialog;
class QTabWidget;

inline constexpr UINT ID_APPLY_NOW = 0x3021;
inline constexpr DWORD PSH_NOAPPLYNOW = 0x00000080;

struct PROPSHEETHEADER {
    DWORD dwFlags = 0;
    UINT nStartPage = 0;
};

namespace fw {
class SheetWidget;
} // namespace fw

class CPropertySheet : public CWnd {
    DECLARE_DYNAMIC(CPropertySheet)
public:
    explicit CPropertySheet(UINT nIDCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
    explicit CPropertySheet(const char* pszCaption, CWnd* pParentWnd = nullptr,
                            UINT iSelectPage = 0);
    ~CPropertySheet() override;

    // The pages are not owned; they stay valid while the sheet runs.
    void AddPage(CPropertyPage* pPage);
    int GetPageCount() const { return static_cast<int>(m_pages.size()); }
    CPropertyPage* GetPage(int nPage) const;
    CPropertyPage* GetActivePage() const;
    int GetActiveIndex() const { return m_nActive; }
    int GetPageIndex(CPropertyPage* pPage) const;
    // As if the user chose the page's tab (the pages may refuse).
    BOOL SetActivePage(int nPage);
    BOOL SetActivePage(CPropertyPage* pPage) { return SetActivePage(GetPageIndex(pPage)); }
    void SetTitle(const char* lpszText);

    virtual INT_PTR DoModal();
    void EndDialog(int nEndID);

    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnClose() override;

    // The sheet's buttons, as pressing them does.
    void OnSheetOK();
    void OnSheetCancel();
    void OnSheetApply();
    // A page's SetModified: Apply follows whether any page is modified.
    void PageModified();

    PROPSHEETHEADER m_psh;

private:
    friend class fw::SheetWidget;
    BOOL Activate(int nPage, bool askActive);
    BOOL ApplyAll();
    void TabChosen(int index);

    CString m_strCaption;
    CWnd* m_pParentWnd;
    std::vector<CPropertyPage*> m_pages;
    std::vector<QWidget*> m_tabs;
    std::vector<std::unique_ptr<CWnd>> m_buttons;
    QPointer<QDialog> m_pBox;
    QPointer<QTabWidget> m_pTabs;
    int m_nActive = -1;
    int m_nEndCode = 0;
    bool m_bEnded = false;
    int m_nSwitching = 0;
    // Pages hold it weakly: a page outliving its sheet does not call it.
    std::shared_ptr<int> m_life = std::make_shared<int>(0);
};
