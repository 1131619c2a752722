/*
 * Shows the time graph of a record and builds a histogram from it on command. The graph and file
 * path come from the document, and the title from its profile kind. CreateHistogram hands its
 * result over through the document's m_pPrstPtr, which must be filled before the new view is
 * created.
 */
#include "kernel/records/TimeTradaView.h"

#include "framework/gui/CmdTarget.h"
#include "framework/gui/FrameWnd.h"
#include "kernel/model/PhTimeGraph.h"
#include "kernel/model/PhValueGraph.h"
#include "kernel/records/HistogramDlg.h"
#include "kernel/records/HistogramView.h"
#include "kernel/records/RecordTexts.h"
#include "kernel/records/TimeTradaDoc.h"

#include <memory>

IMPLEMENT_DYNCREATE(CTimeTradaView, CPhTimePresView)

BEGIN_MESSAGE_MAP(CTimeTradaView, CPhTimePresView)
ON_COMMAND(ID_TRADA_CREATE_HISTO, CreateHistogram)
END_MESSAGE_MAP()

CTimeTradaDoc* CTimeTradaView::GetTimeDoc() const {
    return dynamic_cast<CTimeTradaDoc*>(GetDocument());
}

void CTimeTradaView::OnSetPrstPtr() {
    CTimeTradaDoc* doc = GetTimeDoc();
    m_pPres = doc ? doc->m_pTimeGraph : nullptr;
}

int CTimeTradaView::OnGetAdditionalTitle(CString& text) {
    CTimeTradaDoc* doc = GetTimeDoc();
    // Without a time record the title falls back to the one for profile kind 0.
    return kex::PutAdditionalTitle(text, kex::ProfileTitleId(doc ? doc->m_nProfileKind : 0));
}

void CTimeTradaView::GetFileName(CString& path) {
    CTimeTradaDoc* doc = GetTimeDoc();
    path = doc ? doc->m_strNodePath : CString();
}

void CTimeTradaView::CreateHistogram() {
    CTimeTradaDoc* doc = GetTimeDoc();
    if (!doc) return;
    for (CView* view : doc->Views()) {
        if (view && view->IsKindOf(RUNTIME_CLASS(CHistogramView))) {
            // The open histogram is not computed again and no dialog appears, so other quantities
            // can be chosen only once that window is closed.
            if (CFrameWnd* frame = view->GetParentFrame()) frame->ActivateFrame(-1);
            return;
        }
    }
    auto* graph = dynamic_cast<CPhTimeGraph*>(m_pPres);
    if (!graph) return;
    CHistogramDlg dlg(*graph, this);
    // Confirming the dialog with no quantity chosen is treated like cancelling it.
    if (dlg.DoModal() != IDOK || dlg.m_indexes.empty()) return;

    auto histogram = std::make_unique<CPhValueGraph>();
    {
        // The inner block limits the wait cursor to the computation: it ends before the new window
        // is created, and also on the early return.
        CWaitCursor wait;
        if (!histogram->CreateAsHisto(*graph, static_cast<int>(dlg.m_indexes.size()),
                                      dlg.m_indexes.data(), dlg.m_fStep, dlg.m_bCut))
            return; // refused or no memory: no window, nothing handed over
    }
    // A graph that no view took before goes; the new window takes this one.
    delete doc->m_pPrstPtr;
    doc->m_pPrstPtr = histogram.release();
    doc->CreatePresentView(RUNTIME_CLASS(CHistogramView));
}
