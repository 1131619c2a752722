#pragma once
// CPropertyPage: one page of a property sheet, made from a dialog template like a dialog. The
// page is built (and gets OnInitDialog) when it is first shown. Leaving it asks OnKillActive
// (the default saves and checks its data: UpdateData(TRUE)); refusing keeps the user on it.
// OK and Apply call OnApply (then OnOK) of every page that was shown; Cancel calls OnReset
// (then OnCancel). SetModified enables the sheet's Apply button.

#include "framework/gui/Dialog.h"

#include <memory>

class CPropertySheet;

class CPropertyPage : public CDialog {
    DECLARE_DYNAMIC(CPropertyPage)
public:
    // nIDCaption: a string id for the tab's text; 0 takes the template's caption.
    explicit CPropertyPage(UINT nIDTemplate, UINT nIDCaption = 0);
    ~CPropertyPage() override;

    // The page is about to be shown: FALSE keeps the sheet on the page it was on. The default
    // refills the controls from the members on every showing but the first.
    virtual BOOL OnSetActive();
    // The page is about to be left (another page, OK, Apply): FALSE stays on it.
    virtual BOOL OnKillActive();
    virtual BOOL OnApply();
    virtual void OnReset();
    // Cancel was pressed while this page is shown: FALSE keeps the sheet open.
    virtual BOOL OnQueryCancel();
    // Called by OnApply and OnReset; the defaults do nothing (pages never end a dialog).
    void OnOK() override;
    void OnCancel() override;

    void SetModified(BOOL bChanged = TRUE);
    BOOL IsModified() const { return m_bModified; }
    // The sheet the page was added to, while it exists.
    CPropertySheet* GetSheet() const { return m_sheetLife.expired() ? nullptr : m_pSheet; }

    // The tab's text (system text).
    CString GetCaption() const;
    // Builds the page into the sheet's tab (once); TRUE when it exists.
    BOOL CreatePage(QWidget* tab);
    BOOL IsCreated() const { return m_hWnd != nullptr; }

private:
    friend class CPropertySheet;
    UINT m_nIDCaption;
    CPropertySheet* m_pSheet = nullptr;
    std::weak_ptr<int> m_sheetLife;
    BOOL m_bModified = FALSE;
    BOOL m_bFirstSetActive = TRUE;
};
