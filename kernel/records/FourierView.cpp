/*
 * Shows a presentation that the view itself owns: OnSetPrstPtr takes it over and lends the base
 * class a plain pointer to it in m_pPres.
 */
#include "kernel/records/FourierView.h"

#include "kernel/model/PhValueGraph.h"
#include "kernel/records/PrstHandOver.h"
#include "kernel/records/RecordTexts.h"
#include "kernel/records/TradaDoc.h"

IMPLEMENT_DYNCREATE(CFourierView, CPhValuePresView)

BEGIN_MESSAGE_MAP(CFourierView, CPhValuePresView)
ON_COMMAND(ID_TRADA_SHOW_THD, OnShowThd)
END_MESSAGE_MAP()

CFourierView::CFourierView() = default;

CFourierView::~CFourierView() {
    // m_pOwnPres is destroyed before the base destructor runs, so the borrowed pointer must not
    // outlive this body.
    m_pPres = nullptr;
}

void CFourierView::OnSetPrstPtr() {
    // A repeated call keeps the presentation already taken.
    if (!m_pOwnPres) m_pOwnPres = kex::TakeHandedOverPresentation(GetDocument());
    m_pPres = m_pOwnPres.get();
}

int CFourierView::OnGetAdditionalTitle(CString& text) {
    return kex::PutAdditionalTitle(text, IDS_TRADA_DATA_RECORDED);
}

void CFourierView::GetFileName(CString& path) {
    auto* doc = dynamic_cast<CTradaDoc*>(GetDocument());
    path = doc ? doc->m_strNodePath : CString();
}

void CFourierView::OnShowThd() {
    if (auto* graph = dynamic_cast<CPhValueGraph*>(m_pPres)) graph->ShowFourierThd();
}
