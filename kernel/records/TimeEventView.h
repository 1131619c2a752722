#pragma once
// CTimeEventView: the event list window of a time record (CTimeTradaDoc). Picking an event
// selects it in the record; a telegram event with a recorded waveform also shows that telegram
// in the record's telegram window.

#include "kernel/view/PhEventView.h"

class CTimeTradaDoc;

class CTimeEventView : public CPhEventView {
    DECLARE_DYNCREATE(CTimeEventView)
public:
    CTimeEventView() = default;

    CTimeTradaDoc* GetTimeDoc() const;

    // The document's event list.
    void OnSetEventsPtr() override;
    // "Event list".
    int OnGetAdditionalTitle(CString& title) override;
    // The event of the list's selection index (-1 when none): selected in the record; a telegram
    // event whose recording is 0 or more shows telegram `nIndex` and repaints the telegram view.
    void OnSelectEvent(int nIndex) override;

protected:
    DECLARE_MESSAGE_MAP()
};
