/*
 * Ties the histogram view to its own presentation: the base draws through m_pPres, which points
 * into m_pOwnPres.
 */
#include "kernel/records/HistogramView.h"

#include "kernel/analysis/PhHistogram.h"
#include "kernel/model/PhPresentation.h"
#include "kernel/records/PrstHandOver.h"
#include "kernel/records/RecordTexts.h"

IMPLEMENT_DYNCREATE(CHistogramView, CPhValuePresView)

BEGIN_MESSAGE_MAP(CHistogramView, CPhValuePresView)
END_MESSAGE_MAP()

CHistogramView::CHistogramView() = default;

CHistogramView::~CHistogramView() {
    // Members are destroyed before the base, so its destructor must not find the pointer still
    // set.
    m_pPres = nullptr;
}

void CHistogramView::OnSetPrstPtr() {
    // A repeated call keeps the presentation already taken.
    if (!m_pOwnPres) m_pOwnPres = kex::TakeHandedOverPresentation(GetDocument());
    m_pPres = m_pOwnPres.get();
}

int CHistogramView::OnGetAdditionalTitle(CString& text) {
    return kex::PutAdditionalTitle(text, IDS_PH_HISTO_PANEL);
}
