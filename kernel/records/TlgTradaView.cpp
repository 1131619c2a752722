/*
 * Shows one telegram of the record's signal and steps through the others. Both step commands go
 * through StepTlg, which changes the signal, repaints this window and then has the event list
 * window follow. The menu state handlers ask the signal whether a step in the same direction is
 * possible.
 */
#include "kernel/records/TlgTradaView.h"

#include "framework/gui/CmdUI.h"
#include "kernel/model/PhTlgSignal.h"
#include "kernel/records/RecordTexts.h"
#include "kernel/records/TimeTradaDoc.h"

IMPLEMENT_DYNCREATE(CTlgTradaView, CPhTimePresView)

BEGIN_MESSAGE_MAP(CTlgTradaView, CPhTimePresView)
ON_COMMAND(ID_TRADA_NEXT_TLG, OnNextTlg)
ON_COMMAND(ID_TRADA_PREV_TLG, OnPrevTlg)
ON_UPDATE_COMMAND_UI(ID_TRADA_NEXT_TLG, OnUpdateNextTlg)
ON_UPDATE_COMMAND_UI(ID_TRADA_PREV_TLG, OnUpdatePrevTlg)
END_MESSAGE_MAP()

CTimeTradaDoc* CTlgTradaView::GetTimeDoc() const {
    return dynamic_cast<CTimeTradaDoc*>(GetDocument());
}

void CTlgTradaView::OnSetPrstPtr() {
    CTimeTradaDoc* doc = GetTimeDoc();
    m_pPres = doc ? doc->m_pTlgSignal : nullptr;
}

int CTlgTradaView::OnGetAdditionalTitle(CString& text) {
    return kex::PutAdditionalTitle(text, IDS_TRADA_DATA_RECORDED);
}

void CTlgTradaView::GetFileName(CString& path) {
    CTimeTradaDoc* doc = GetTimeDoc();
    path = doc ? doc->m_strNodePath : CString();
}

void CTlgTradaView::StepTlg(int back) {
    auto* signal = dynamic_cast<CPhTlgSignal*>(m_pPres);
    if (!signal) return;
    // The argument is a direction, 0 for the next telegram and 1 for the previous, the same values
    // that CanNextTlg gets below.
    signal->SelectNextTlg(back);
    // Repainted at once, the graph rendered again.
    InvalidateGraph();
    Invalidate(TRUE);
    UpdateWindow();
    // Comes after the step, so that the list is updated for the new telegram and not the one just
    // left.
    if (CTimeTradaDoc* doc = GetTimeDoc()) doc->UpdateEventView();
}

void CTlgTradaView::OnNextTlg() {
    StepTlg(0);
}

void CTlgTradaView::OnPrevTlg() {
    StepTlg(1);
}

void CTlgTradaView::OnUpdateNextTlg(CCmdUI* pCmdUI) {
    const auto* signal = dynamic_cast<const CPhTlgSignal*>(m_pPres);
    // Disabled both without a signal and when the signal has no further telegram in this
    // direction.
    pCmdUI->Enable(signal && signal->CanNextTlg(0));
}

void CTlgTradaView::OnUpdatePrevTlg(CCmdUI* pCmdUI) {
    const auto* signal = dynamic_cast<const CPhTlgSignal*>(m_pPres);
    pCmdUI->Enable(signal && signal->CanNextTlg(1));
}
