/*
 * Runs a set of pages as tabs of one modal QDialog. DoModal builds the box, tabs and buttons,
 * waits, and takes them down again. A chosen tab goes through TabChosen to Activate, where the old
 * page may refuse to be left before the new one is built and shown. Buttons arrive through
 * OnCommand and keys through SheetWidget, and both lead to the OnSheet methods. The pages belong
 * to the caller; m_pages and m_tabs share one index, and m_nActive is the shown page or -1.
 */
#include "framework/gui/PropertySheet.h"

#include "framework/core/Resources.h"
#include "framework/gui/Controls.h"
#include "framework/gui/QtText.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace fw {

// The sheet's box: Enter is OK (or the focused button), Escape and closing are Cancel.
class SheetWidget final : public QDialog {
public:
    SheetWidget(CPropertySheet& sheet, QWidget* parent) : QDialog(parent), sheet_(&sheet) {}
    // Cuts the link to the sheet; after this, keys and closing no longer reach it.
    void Forget() { sheet_ = nullptr; }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (!sheet_) return;
        switch (event->key()) {
        case Qt::Key_Escape:
            sheet_->OnSheetCancel();
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // A focused button in the box takes Enter for itself, so Enter on Cancel cancels. If
            // that button is disabled, the key does nothing.
            if (auto* focused = qobject_cast<QPushButton*>(QApplication::focusWidget());
                focused && isAncestorOf(focused)) {
                if (focused->isEnabled()) focused->click();
                return;
            }
            sheet_->OnSheetOK();
            return;
        default:
            QWidget::keyPressEvent(event);
            return;
        }
    }
    // The base reject is not called, so the box stays open when a page refuses the cancel;
    // EndDialog closes it otherwise.
    void reject() override {
        if (sheet_) sheet_->OnSheetCancel();
    }

private:
    CPropertySheet* sheet_;
};

} // namespace fw

IMPLEMENT_DYNAMIC(CPropertySheet, CWnd)

CPropertySheet::CPropertySheet(UINT nIDCaption, CWnd* pParentWnd, UINT iSelectPage)
    : m_pParentWnd(pParentWnd) {
    LoadString(m_strCaption, nIDCaption);
    m_psh.nStartPage = iSelectPage;
}

CPropertySheet::CPropertySheet(const char* pszCaption, CWnd* pParentWnd, UINT iSelectPage)
    : m_strCaption(pszCaption ? pszCaption : ""), m_pParentWnd(pParentWnd) {
    m_psh.nStartPage = iSelectPage;
}

// The box forgets the sheet before the window is destroyed, so that closing it cannot call back
// into a half-destroyed object.
CPropertySheet::~CPropertySheet() {
    // The pages may be gone already (members of a derived sheet): they are not touched.
    if (m_pBox) static_cast<fw::SheetWidget*>(m_pBox.data())->Forget();
    DestroyWindow();
}

void CPropertySheet::AddPage(CPropertyPage* pPage) {
    if (!pPage || GetPageIndex(pPage) >= 0) return;
    pPage->m_pSheet = this;
    // The page watches this token, so its GetSheet gives null once the sheet is gone.
    pPage->m_sheetLife = m_life;
    m_pages.push_back(pPage);
}

CPropertyPage* CPropertySheet::GetPage(int nPage) const {
    return nPage >= 0 && nPage < GetPageCount() ? m_pages[static_cast<size_t>(nPage)] : nullptr;
}

CPropertyPage* CPropertySheet::GetActivePage() const {
    return GetPage(m_nActive);
}

int CPropertySheet::GetPageIndex(CPropertyPage* pPage) const {
    for (int i = 0; i < GetPageCount(); ++i)
        if (m_pages[static_cast<size_t>(i)] == pPage) return i;
    return -1;
}

BOOL CPropertySheet::SetActivePage(int nPage) {
    if (!m_pBox) {
        // Before the sheet runs: the page it opens on.
        if (nPage < 0 || nPage >= GetPageCount()) return FALSE;
        m_psh.nStartPage = static_cast<UINT>(nPage);
        return TRUE;
    }
    return Activate(nPage, true);
}

void CPropertySheet::SetTitle(const char* lpszText) {
    m_strCaption = lpszText ? lpszText : "";
    if (m_pBox) m_pBox->setWindowTitle(fw::ToQString(m_strCaption));
}

BOOL CPropertySheet::Activate(int nPage, bool askActive) {
    if (nPage < 0 || nPage >= GetPageCount() || !m_pTabs) return FALSE;
    // setCurrentIndex emits currentChanged, which leads back to TabChosen. The counter makes
    // TabChosen ignore changes made here; otherwise the pages would be asked again.
    auto showTab = [this](int index) {
        ++m_nSwitching;
        if (index >= 0) m_pTabs->setCurrentIndex(index);
        --m_nSwitching;
    };
    // Already shown: only the tab is set, and the page is neither asked to leave nor refilled.
    if (nPage == m_nActive) {
        showTab(nPage);
        return TRUE;
    }
    CPropertyPage* old = GetActivePage();
    // On a click the tab widget has switched before this runs, so a refusal must switch it back.
    // With page 0 active and tab 2 clicked, a FALSE from page 0 returns to tab 0 and page 2 is not
    // built.
    if (askActive && old && !old->OnKillActive()) {
        showTab(m_nActive);
        return FALSE;
    }
    CPropertyPage* page = m_pages[static_cast<size_t>(nPage)];
    // The page is built on its first showing. If it cannot be built or refuses, the old page,
    // which may already have agreed to leave, is made active again.
    if (!page->CreatePage(m_tabs[static_cast<size_t>(nPage)]) || !page->OnSetActive()) {
        showTab(m_nActive);
        if (old) old->OnSetActive();
        return FALSE;
    }
    m_nActive = nPage;
    showTab(nPage);
    return TRUE;
}

void CPropertySheet::TabChosen(int index) {
    if (m_nSwitching) return;
    Activate(index, true);
}

INT_PTR CPropertySheet::DoModal() {
    // Refuses to run twice at once or without pages.
    if (m_pBox || m_pages.empty()) return -1;
    auto* box = new fw::SheetWidget(*this, fw::OwnerWindow(m_pParentWnd));
    box->setWindowTitle(fw::ToQString(m_strCaption));
    m_pBox = box;
    AttachOwned(box);
    // Reset before the pages are built, because a page may end the sheet while it is being set up.
    m_bEnded = false;
    m_nEndCode = 0;
    m_nActive = -1;

    auto* column = new QVBoxLayout(m_pBox);
    m_pTabs = new QTabWidget(m_pBox);
    column->addWidget(m_pTabs);
    m_tabs.clear();
    for (CPropertyPage* page : m_pages) {
        auto* tab = new QWidget(m_pTabs);
        m_tabs.push_back(tab);
        m_pTabs->addTab(tab, fw::ToQString(page->GetCaption()));
        page->m_bModified = FALSE;
    }
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    struct ButtonInfo {
        UINT id;
        const char* text;
        DWORD style;
    };
    const ButtonInfo buttonInfos[] = {{IDOK, "OK", BS_DEFPUSHBUTTON},
                                      {IDCANCEL, "Cancel", BS_PUSHBUTTON},
                                      {ID_APPLY_NOW, "&Apply", BS_PUSHBUTTON | WS_DISABLED}};
    for (const ButtonInfo& info : buttonInfos) {
        if (info.id == ID_APPLY_NOW && (m_psh.dwFlags & PSH_NOAPPLYNOW)) continue;
        auto button = std::make_unique<CButton>();
        if (!button->Create(info.text, info.style | WS_CHILD | WS_VISIBLE | WS_TABSTOP,
                            RECT{0, 0, 0, 0}, this, info.id))
            continue;
        row->addWidget(button->GetSafeHwnd());
        m_buttons.push_back(std::move(button));
    }
    column->addLayout(row);
    // Connected after the tabs are added: adding the first one changes the current index and would
    // activate page 0 ahead of the start page.
    QObject::connect(m_pTabs, &QTabWidget::currentChanged, m_pBox,
                     [this](int index) { TabChosen(index); });

    // The start page, or the first page that agrees to be shown.
    const int start = static_cast<int>(m_psh.nStartPage) < GetPageCount()
                          ? static_cast<int>(m_psh.nStartPage)
                          : 0;
    // There is no page to leave yet, so OnKillActive is not asked. If no page agrees, the sheet
    // still opens, with m_nActive at -1.
    if (!Activate(start, false))
        for (int i = 0; i < GetPageCount() && m_nActive < 0; ++i) Activate(i, false);

    // Skipped when a page ended the sheet during activation, since there would be nothing left to
    // end the wait.
    if (!m_bEnded) {
        m_pBox->setModal(true);
        m_pBox->exec();
    }
    // Copied to a local because the sheet may be deleted in DestroyWindow below.
    const int result = m_nEndCode;
    // The page windows go, but the page objects stay, and a later DoModal builds them afresh.
    for (CPropertyPage* page : m_pages)
        if (page->IsCreated()) page->DestroyWindow();
    if (m_pBox) static_cast<fw::SheetWidget*>(m_pBox.data())->Forget();
    m_pBox = nullptr;
    m_pTabs = nullptr;
    m_tabs.clear();
    m_nActive = -1;
    // The buttons live until the window is gone (PostNcDestroy may delete the sheet).
    std::vector<std::unique_ptr<CWnd>> buttons = std::move(m_buttons);
    m_buttons.clear();
    DestroyWindow();
    return result;
}

void CPropertySheet::EndDialog(int nEndID) {
    m_nEndCode = nEndID;
    // Remembered for calls made before exec has started, which DoModal checks.
    m_bEnded = true;
    if (m_pBox) m_pBox->done(nEndID);
}

// Applies the built pages in order; pages that were not shown are skipped. If page 1 of three
// refuses, page 0 stays applied, page 2 is not asked, and page 1 is brought to the front without
// asking the active page to leave.
BOOL CPropertySheet::ApplyAll() {
    for (int i = 0; i < GetPageCount(); ++i) {
        CPropertyPage* page = m_pages[static_cast<size_t>(i)];
        if (!page->IsCreated()) continue;
        if (!page->OnApply()) {
            Activate(i, false);
            return FALSE;
        }
        page->m_bModified = FALSE;
    }
    PageModified();
    return TRUE;
}

void CPropertySheet::OnSheetOK() {
    CPropertyPage* active = GetActivePage();
    // Asking the active page is enough here, since a page left by a tab click was asked at that
    // moment.
    if (active && !active->OnKillActive()) return;
    if (!ApplyAll()) return;
    EndDialog(IDOK);
}

void CPropertySheet::OnSheetCancel() {
    CPropertyPage* active = GetActivePage();
    // Asked before any page is reset, so a refusal leaves all of them as they were.
    if (active && !active->OnQueryCancel()) return;
    for (CPropertyPage* page : m_pages)
        if (page->IsCreated()) page->OnReset();
    EndDialog(IDCANCEL);
}

void CPropertySheet::OnSheetApply() {
    CPropertyPage* active = GetActivePage();
    if (active && !active->OnKillActive()) return;
    ApplyAll();
}

void CPropertySheet::PageModified() {
    bool any = false;
    for (const CPropertyPage* page : m_pages) any = any || page->IsModified();
    // The button is missing when PSH_NOAPPLYNOW is set. Otherwise one modified page is enough to
    // enable it.
    if (CWnd* apply = GetDlgItem(ID_APPLY_NOW)) apply->EnableWindow(any);
}

BOOL CPropertySheet::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (HIWORD(wParam) == BN_CLICKED) {
        switch (LOWORD(wParam)) {
        case IDOK:
            OnSheetOK();
            return TRUE;
        case IDCANCEL:
            OnSheetCancel();
            return TRUE;
        case ID_APPLY_NOW:
            OnSheetApply();
            return TRUE;
        default:
            break;
        }
    }
    return CWnd::OnCommand(wParam, lParam);
}

void CPropertySheet::OnClose() {
    OnSheetCancel();
}
