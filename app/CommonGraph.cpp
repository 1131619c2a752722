/*
 * Merges the selected curves of the open time graphs into one new graph shown in a frame of its
 * own. CollectMarkedGraphs serves both the command's update handler and the command itself, so the
 * entry is enabled by the same test that later finds the sources. The new document is made here
 * without a template, so OnCommonGraph has to manage its lifetime by hand until the frame stands.
 */
#include "app/CommonGraph.h"

#include "app/Kexal32App.h"
#include "app/ProgramIds.h"
#include "framework/gui/CmdUI.h"
#include "framework/gui/DocTemplate.h"
#include "framework/gui/WinApp.h"
#include "kernel/model/PhTimeGraph.h"
#include "kernel/model/PhValue.h"
#include "kernel/records/PresFrame.h"
#include "kernel/records/TimeTradaView.h"
#include "kernel/records/TradaPoznDlg.h"
#include "kernel/view/PhPresView.h"

namespace {

// The title of the common graph's window.
constexpr const char* kCommonGraphTitle = "Společný graf";

// Null values are passed over, and the first selected one settles the answer.
bool HasSelectedValue(const CPhPresentation& pres) {
    for (int i = 0; i < pres.GetValueCount(); ++i)
        if (const CPhValue* value = pres.GetValue(i); value && (value->m_dwFlags & PH_VAL_SELECTED))
            return true;
    return false;
}

// A document that is no CKexalDoc gets an empty label. Record numbers count from 0 but are shown
// from 1: node code "A7" with m_nRecordNum 0 gives "A7:1".
CString LabelOf(CDocument& doc) {
    auto* kexal = dynamic_cast<CKexalDoc*>(&doc);
    if (!kexal) return CString();
    CString code;
    kexal->GetNodeCode(code);
    if (auto* record = dynamic_cast<CTradaDoc*>(kexal)) {
        CString label;
        label.Format("%s:%d", code.c_str(), static_cast<int>(record->m_nRecordNum) + 1);
        return label;
    }
    return code;
}

} // namespace

int CollectMarkedGraphs(const CWinApp& app, std::vector<CPhTimeGraph*>* graphs,
                        std::vector<CString>* labels) {
    int count = 0;
    for (POSITION t = app.GetFirstDocTemplatePosition(); t;) {
        CDocTemplate* tmpl = app.GetNextDocTemplate(t);
        // A null template yields a null position, so the inner loop ends before tmpl is used.
        for (POSITION d = tmpl ? tmpl->GetFirstDocPosition() : nullptr; d;) {
            CDocument* doc = tmpl->GetNextDoc(d);
            if (!doc) continue;
            for (CView* view : doc->Views()) {
                auto* presView = dynamic_cast<CPhPresView*>(view);
                auto* graph =
                    presView ? dynamic_cast<CPhTimeGraph*>(presView->GetPresentation()) : nullptr;
                if (!graph || !HasSelectedValue(*graph)) continue;
                ++count;
                // Without a graph array only the number counts, and labels stays unfilled even
                // when given. With both arrays every graph gets one label, so equal indices belong
                // together.
                if (!graphs) continue;
                graphs->push_back(graph);
                if (labels) labels->push_back(LabelOf(*doc));
            }
        }
    }
    return count;
}

IMPLEMENT_DYNAMIC(CCommonGraphDoc, CTimeTradaDoc)

BEGIN_MESSAGE_MAP(CCommonGraphDoc, CTimeTradaDoc)
ON_COMMAND(ID_TRADA_OPEN_POZN, OnOpenPozn)
END_MESSAGE_MAP()

CCommonGraphDoc::CCommonGraphDoc() = default;

void CCommonGraphDoc::SaveCmtsInPlace(const CPhPresentation&) {}

void CCommonGraphDoc::OnOpenPozn() {
    CTradaPoznDlg dlg;
    dlg.m_strPozn = GetPozn();
    // Cancel leaves the stored text as it was. After OK the null sender makes the update reach
    // every view, with none left out.
    if (dlg.DoModal() != IDOK) return;
    SetPozn(dlg.m_strPozn);
    UpdateAllViews(nullptr);
}

void CKexal32App::OnUpdateCommonGraph(CCmdUI* pCmdUI) {
    pCmdUI->Enable(CollectMarkedGraphs(*this, nullptr, nullptr) > 0);
}

void CKexal32App::OnCommonGraph() {
    std::vector<CPhTimeGraph*> graphs;
    std::vector<CString> labels;
    if (CollectMarkedGraphs(*this, &graphs, &labels) == 0) return;
    CWaitCursor wait;
    auto* doc = new CCommonGraphDoc;
    doc->m_pTimeGraph = new CPhTimeGraph;
    const CString title = CString::FromUtf8(kCommonGraphTitle);
    doc->m_strDocTitle = title;
    doc->SetTitle(title);
    // A vector of plain pointers does not convert to one of pointers to const, so the pointers are
    // copied; the graphs are not.
    std::vector<const CPhTimeGraph*> sources(graphs.begin(), graphs.end());
    if (!doc->m_pTimeGraph->CreateCommon(sources, &labels, kCommonGraphInterval)) {
        delete doc;
        return;
    }
    // The frame must not take the document with it while it is being made.
    doc->m_bAutoDelete = FALSE;
    auto* frame = new CPresFrame;
    CCreateContext context;
    context.m_pNewViewClass = RUNTIME_CLASS(CTimeTradaView);
    context.m_pCurrentDoc = doc;
    if (!frame->LoadFrame(IDR_KEXAL_COMMON_GRAPH, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr,
                          &context)) {
        if (frame->m_hWnd) frame->DestroyWindow();
        delete doc;
        return;
    }
    // From here the document goes with its last view. Up to this line it was this method's to
    // delete on each failure.
    doc->m_bAutoDelete = TRUE;
    frame->InitialUpdateFrame(doc, TRUE);
}
