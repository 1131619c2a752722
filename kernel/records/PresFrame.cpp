/*
 * Hands the title question to the active view when that is a CPhPresView; any other view, or none,
 * gives 0.
 */
#include "kernel/records/PresFrame.h"

#include "kernel/view/PhPresView.h"

IMPLEMENT_DYNCREATE(CPresFrame, CTradaFrame)

BEGIN_MESSAGE_MAP(CPresFrame, CTradaFrame)
END_MESSAGE_MAP()

CPhPresView* CPresFrame::GetPresView() const {
    return dynamic_cast<CPhPresView*>(GetActiveView());
}

int CPresFrame::OnGetAdditionalTitle(CString& title) {
    CPhPresView* view = GetPresView();
    return view ? view->OnGetAdditionalTitle(title) : 0;
}

void CPresFrame::OnGetMinMaxInfo(MINMAXINFO* lpMMI) {
    CTradaFrame::OnGetMinMaxInfo(lpMMI);
    // Set after the base call, so the base cannot overwrite it.
    lpMMI->ptMinTrackSize = {PRESFRAME_MIN_WIDTH, PRESFRAME_MIN_HEIGHT};
}
