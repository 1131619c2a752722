#pragma once
// CCardDlg: a dialog with several cards (pages) behind hand-drawn tabs in one or more rows.
// Each card is a dialog template built as a hidden child dialog (CDialogChild) in the page
// area; only the current card's child is shown. GetDlgItem finds the dialog's own controls and
// the current card's; the controls of the other cards (parked in their hidden child dialogs)
// are found only while all are loaded (LoadContAll), so that cards may share control ids.
// The card state and the tab geometry are in CardLayout.h; painting is PaintCardTabs.

#include "framework/gui/Dialog.h"
#include "kernel/records/CardLayout.h"

#include <memory>
#include <vector>

class CCardDlg;
class QWidget;

// The hidden child dialog of one card: forwards its controls' commands, horizontal scroll
// notifications and owner-draw requests to the card dialog once that has started, answers item
// measuring with its font's height, and deletes itself with its window.
class CDialogChild final : public CDialog {
public:
    explicit CDialogChild(CCardDlg* owner) : m_pOwner(owner) {}
    // Builds template `nIDTemplate` as a hidden child of the owner; FALSE when it is unknown.
    BOOL CreateChild(UINT nIDTemplate);
    // The owner is gone first (its destructor): nothing more is forwarded.
    void Disown() { m_pOwner = nullptr; }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // Scroll bars of the card report to the card dialog, as its commands do.
    void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) override;
    void OnMeasureItem(int nIDCtl, MEASUREITEMSTRUCT* lpMeasureItemStruct) override;

protected:
    void PostNcDestroy() override;

private:
    CCardDlg* m_pOwner;
};

class CCardDlg : public CDialog {
public:
    CCardDlg(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    ~CCardDlg() override;

    // Takes the card list (in display order) and prepares it; before the window exists.
    using CardList = std::vector<std::unique_ptr<CCardDlgClass>>;
    void SetArr(CardList cards, int tabsPerRow, int current = 0);
    // Builds the cards and lays the dialog out: 1; 0 when a card's template cannot be built
    // (the dialog is ended with 2); -1 when there is nothing to lay out.
    int InitCardDialog();
    // Card number = position in the list as handed to SetArr. FALSE for a bad number, a filler,
    // or disabling the only enabled card.
    BOOL EnableCard(int nCard, BOOL bEnable);
    // Makes the enabled card with that order index the wanted one; FALSE when there is none.
    BOOL SetCardID(int nOrder);
    // Shows the wanted card (asks NotifyPreChange first).
    void ChangeID();
    BOOL LoadCont(int nPosition);
    BOOL UnLoadCont(int nPosition);
    // While all are loaded, GetDlgItem reaches every card's controls.
    BOOL LoadContAll();
    BOOL UnLoadContAll();
    BOOL CanLoadAll() const;
    void InitNotify();
    BOOL SaveNotify();
    // Hides the current card and ends the dialog.
    void EndDialogCard(int nResult);

    BOOL InStart() const { return m_bStarting; }
    BOOL IsAll() const { return m_bAllLoaded; }
    // The current card's number (position + row rotation), -1 when none.
    int GetCurrent() const { return m_cards.CurrentNumber(); }

    const ph::CardState& Cards() const { return m_cards; }
    const ph::CardGeometry& Geometry() const { return m_geometry; }
    CDialogChild* Child(int nPosition) const;

    // The dialog's own control, else the current card's, else (all loaded) another card's.
    CWnd* GetDlgItem(int nID) const override;

    // Asked before the current card is left; FALSE keeps it.
    virtual BOOL NotifyPreChange(int nOrder);
    // Told after a card has been shown.
    virtual void NotifyPostChange(int nOrder);

    void OnLButtonDown(UINT nFlags, CPoint point) override;
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC* pDC) override;
    void OnSize(UINT nType, int cx, int cy) override;

protected:
    int m_bTabs = 1;
    UINT m_nPageAreaId = 0;
    int m_bPageAreaVisible = 0;

private:
    friend class CDialogChild;
    void ChildGone(CDialogChild* child);
    // The position of the card whose child dialog holds the widget (or is it), -1 for none.
    int CardHolding(const QWidget* widget) const;
    // Places the tabs and the cards for the page area's present position.
    void PlaceCards();
    void InvalidateTabs();

    ph::CardState m_cards;
    std::vector<CDialogChild*> m_children; // per position; null for fillers
    ph::CardGeometry m_geometry;
    bool m_bLaidOut = false;
    BOOL m_bStarting = FALSE;
    BOOL m_bAllLoaded = FALSE;
    BOOL m_bSwitching = FALSE;
};

namespace ph {
// Paints the page frame, the row steps and the tabs with their captions.
void PaintCardTabs(CDC& dc, const CardState& cards, const CardGeometry& g);
} // namespace ph
