#pragma once
// CPhEventView: the events of a record document in an owner-drawn list, one item per event, each
// measured and painted by the event itself. A derived view hands over the document's event array
// (OnSetEventsPtr) and reacts to the user's choice (OnSelectEvent).

#include "framework/gui/ListBox.h"
#include "framework/gui/View.h"

class CObArray;
class CPhEvent;
struct DRAWITEMSTRUCT;
struct MEASUREITEMSTRUCT;

// The control id of the view's list.
inline constexpr UINT IDC_PH_EVENTLIST = 21002;

class CPhEventView : public CView {
    DECLARE_DYNAMIC(CPhEventView)
public:
    CPhEventView() = default;

    // Virtual operations, in this order after those of CView.
    // Stores the document's event array in m_pEvents; nothing here.
    virtual void OnSetEventsPtr();
    // An addition to the window title in `title`; 0 for none (the base).
    virtual int OnGetAdditionalTitle(CString& title);
    // The user chose list item `nIndex`; nothing here.
    virtual void OnSelectEvent(int nIndex);

    // Selects the first event flagged PH_EVENT_SELECTED; the list stays as it is when none is.
    void UpdateSelection();

    CListBox& GetList() { return m_wndList; }

    void OnInitialUpdate() override;
    void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
    // The list paints everything.
    void OnDraw(CDC* pDC) override;

    int OnCreate(LPCREATESTRUCT lpCreateStruct) override;
    void OnSize(UINT nType, int cx, int cy) override;
    void OnDestroy() override;
    // The list's measure and draw requests (WM_MEASUREITEM, WM_DRAWITEM), then the base.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    // The event shown by a list item (its item data is the event's index), or null.
    CPhEvent* EventOfItem(DWORD_PTR itemData) const;

    LRESULT OnMeasureItem(WPARAM wParam, LPARAM lParam);
    LRESULT OnDrawItem(WPARAM wParam, LPARAM lParam);
    void OnListSelChange();

    // The document's events; not owned.
    CObArray* m_pEvents = nullptr;
    // 1 until the list exists.
    BOOL m_bNotCreated = TRUE;
    CListBox m_wndList;

    DECLARE_MESSAGE_MAP()
};
