/*
 * Forwards the title request to the active view; any other view, or none, gives 0 and leaves the
 * title unchanged.
 */
#include "kernel/records/EventFrame.h"

#include "kernel/view/PhEventView.h"

IMPLEMENT_DYNCREATE(CEventFrame, CTradaFrame)

BEGIN_MESSAGE_MAP(CEventFrame, CTradaFrame)
END_MESSAGE_MAP()

int CEventFrame::OnGetAdditionalTitle(CString& title) {
    auto* view = dynamic_cast<CPhEventView*>(GetActiveView());
    return view ? view->OnGetAdditionalTitle(title) : 0;
}
