/*
 * Connects the event list window to its time record and passes a picked event on, first to the
 * record's selection flags and then, for a recorded telegram, to the telegram window.
 */
#include "kernel/records/TimeEventView.h"

#include "kernel/base/PhMessages.h"
#include "kernel/model/PhTlgEvent.h"
#include "kernel/model/PhTlgSignal.h"
#include "kernel/records/EventList.h"
#include "kernel/records/RecordTexts.h"
#include "kernel/records/TimeTradaDoc.h"

IMPLEMENT_DYNCREATE(CTimeEventView, CPhEventView)

BEGIN_MESSAGE_MAP(CTimeEventView, CPhEventView)
END_MESSAGE_MAP()

CTimeTradaDoc* CTimeEventView::GetTimeDoc() const {
    return dynamic_cast<CTimeTradaDoc*>(GetDocument());
}

void CTimeEventView::OnSetEventsPtr() {
    CTimeTradaDoc* doc = GetTimeDoc();
    m_pEvents = doc ? doc->m_pEventList : nullptr;
}

int CTimeEventView::OnGetAdditionalTitle(CString& title) {
    title = LoadChars(IDS_TRADA_EVENT_LIST);
    return 1;
}

void CTimeEventView::OnSelectEvent(int nIndex) {
    CTimeTradaDoc* doc = GetTimeDoc();
    if (!doc) return;
    // Selected before the checks below, so events without a waveform are marked too. An index of
    // -1 clears the flag on all events.
    doc->SelectEvent(nIndex);
    if (!doc->m_pTlgSignal) return;
    const CPhEvent* event = kex::EventAt(doc->m_pEventList, nIndex);
    if (!event || !event->IsKindOf(RUNTIME_CLASS(CPhTlgEvent))) return;
    // A negative recording number leaves the telegram window on the telegram it shows.
    if (static_cast<const CPhTlgEvent*>(event)->m_nRecording < 0) return;
    // The plug-ins put event t's telegram into value t.
    doc->m_pTlgSignal->SelectTlg(nIndex);
    doc->UpdateSigView();
}
