/*
 * Builds the caption of an MDI child from its document's title and keeps three status bar panes in
 * step with the child being activated or deactivated. An activation goes from OnMDIActivate to
 * OnSetByActivate, which asks the document for its names and passes them to SayObjectPanes.
 * Subclasses change the caption through OnGetAdditionalTitle and the panes through
 * OnSetByActivate.
 */
#include "kernel/records/TradaFrame.h"

#include "framework/gui/StdIds.h"
#include "kernel/base/PhFunimSay.h"
#include "kernel/records/KexalDoc.h"

IMPLEMENT_DYNCREATE(CTradaFrame, CMDIChildWnd)

BEGIN_MESSAGE_MAP(CTradaFrame, CMDIChildWnd)
END_MESSAGE_MAP()

namespace kex {

CString JoinFrameTitle(const CString& title, const CString* addition) {
    return addition ? title + TRADA_TITLE_JOIN + *addition : title;
}

void SayObjectPanes(const CString* node, const CString* record, const CString* name) {
    const CString* texts[] = {node, record, name};
    // Panes count from 1 and the array from 0, so pane 3 takes texts[2], the name.
    for (int pane = 1; pane <= 3; ++pane) {
        const CString* text = texts[pane - 1];
        FunimSay(text ? text->c_str() : "", pane, TRUE);
    }
}

} // namespace kex

namespace {

// The document's own title (a record's or object's); the framework's for other documents.
CString DocumentTitle(CDocument& doc) {
    if (auto* kexal = dynamic_cast<CKexalDoc*>(&doc)) return kexal->m_strDocTitle;
    return doc.GetTitle();
}

} // namespace

void CTradaFrame::OnUpdateFrameTitle(BOOL bAddToTitle) {
    CDocument* doc = GetActiveDocument();
    if (!(m_dwStyle & FWS_ADDTOTITLE) || !bAddToTitle || !doc) {
        CMDIChildWnd::OnUpdateFrameTitle(bAddToTitle);
        return;
    }
    CString addition;
    // The return value decides, not the text: an override that writes an addition but returns 0
    // leaves the title alone.
    const bool added = OnGetAdditionalTitle(addition) != 0;
    SetWindowText(kex::JoinFrameTitle(DocumentTitle(*doc), added ? &addition : nullptr));
    // The base handler is not called on this path, so the main frame has to be told here to
    // refresh its own title.
    if (m_pMDIFrame) m_pMDIFrame->OnUpdateFrameTitle(TRUE);
}

void CTradaFrame::OnMDIActivate(BOOL bActivate, CWnd* pActivateWnd, CWnd* pDeactivateWnd) {
    CMDIChildWnd::OnMDIActivate(bActivate, pActivateWnd, pDeactivateWnd);
    OnSetByActivate(bActivate);
}

int CTradaFrame::OnGetAdditionalTitle(CString&) {
    return 0;
}

void CTradaFrame::OnSetByActivate(BOOL bActive) {
    auto* doc = bActive ? dynamic_cast<CKexalDoc*>(GetActiveDocument()) : nullptr;
    if (!doc) {
        // Emptied also when the document went first: no name of it may stay in the bar.
        kex::SayObjectPanes(nullptr, nullptr, nullptr);
        return;
    }
    CString names[3];
    bool has[3];
    // The document numbers its names from 1, so index 0 asks for name 1, the node code.
    for (int kind = 0; kind < 3; ++kind) has[kind] = doc->OnDefaultName(names[kind], kind + 1) != 0;
    kex::SayObjectPanes(has[0] ? &names[0] : nullptr, has[1] ? &names[1] : nullptr,
                        has[2] ? &names[2] : nullptr);
}
