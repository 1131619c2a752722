/*
 * Takes the frame title and the status panes from the title lines of the active report document.
 * Both paths check the document's type first: without a report, the title falls back to the
 * framework's and the panes are emptied.
 */
#include "kernel/records/ReportFrame.h"

#include "framework/gui/StdIds.h"
#include "kernel/base/PhMessages.h"
#include "kernel/export/PhReportDoc.h"
#include "kernel/records/KexalDoc.h"
#include "kernel/records/RecordTexts.h"
#include "kernel/records/TradaFrame.h"

IMPLEMENT_DYNCREATE(CReportFrame, CMDIChildWnd)

BEGIN_MESSAGE_MAP(CReportFrame, CMDIChildWnd)
END_MESSAGE_MAP()

void CReportFrame::OnUpdateFrameTitle(BOOL bAddToTitle) {
    auto* report = dynamic_cast<CPhReportDoc*>(GetActiveDocument());
    if (!(m_dwStyle & FWS_ADDTOTITLE) || !bAddToTitle || !report) {
        CMDIChildWnd::OnUpdateFrameTitle(bAddToTitle);
        return;
    }
    const CString addition = LoadChars(IDS_TRADA_RECORD_REPORT);
    SetWindowText(kex::JoinFrameTitle(report->Title(KEXAL_REPORT_TITLE_DOC), &addition));
    // The base class is bypassed on this path, so the main frame is told to refresh its own title
    // here.
    if (m_pMDIFrame) m_pMDIFrame->OnUpdateFrameTitle(TRUE);
}

void CReportFrame::OnMDIActivate(BOOL bActivate, CWnd* pActivateWnd, CWnd* pDeactivateWnd) {
    CMDIChildWnd::OnMDIActivate(bActivate, pActivateWnd, pDeactivateWnd);
    OnSetByActivate(bActivate);
}

void CReportFrame::OnSetByActivate(BOOL bActive) {
    // On deactivation the document is not looked up, which leads to the same emptying as a
    // document that is no report.
    auto* report = bActive ? dynamic_cast<CPhReportDoc*>(GetActiveDocument()) : nullptr;
    if (!report) {
        kex::SayObjectPanes(nullptr, nullptr, nullptr);
        return;
    }
    kex::SayObjectPanes(&report->Title(KEXAL_REPORT_TITLE_NODE_CODE),
                        &report->Title(KEXAL_REPORT_TITLE_RECORD),
                        &report->Title(KEXAL_REPORT_TITLE_NODE_NAME));
}
