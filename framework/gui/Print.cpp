/*
 * Takes a document through the steps of fw::PrintSteps, on a printer or in Qt's preview dialog.
 * Both ways ask OnPreparePrinting first and then share PrintRange, which runs the pages of one
 * begun document on a fw::PrinterDC. The page limits, the range and the printer live in the
 * CPrintDialog owned by CPrintInfo, so the dialog and the loop work on the same numbers. StartDoc
 * must have succeeded before PrintRange, because StartPage fails without a document.
 */
#include "framework/gui/Print.h"

#include "framework/gui/PainterDC.h"
#include "framework/gui/PrintDialog.h"
#include "framework/gui/QtText.h"
#include "framework/gui/WinApp.h"

#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>

namespace {

// PRINTDLG holds pages as WORD. A plain cast would wrap 70000 to 4464; this gives 65535.
WORD ToWord(UINT n) {
    return static_cast<WORD>(std::min<UINT>(n, 0xFFFF));
}

// The pages the loop prints: the range kept within the limits.
struct PageRange {
    UINT first;
    UINT last;
};

PageRange RangeOf(const CPrintInfo& info) {
    // The upper limit is raised to the lower one because std::clamp needs ordered bounds. With
    // limits 2 to 5, a range of 1 to 9 becomes 2 to 5; a range of 4 to 3 stays reversed and prints
    // nothing.
    const UINT lo = info.GetMinPage(), hi = std::max(info.GetMinPage(), info.GetMaxPage());
    return {std::clamp(info.GetFromPage(), lo, hi), std::clamp(info.GetToPage(), lo, hi)};
}

// The pages of one run on a begun document.
void PrintRange(fw::PrintSteps& steps, CPrintInfo& info, fw::PrinterDC& dc) {
    const PageRange range = RangeOf(info);
    for (info.m_nCurPage = range.first; info.m_nCurPage <= range.last; ++info.m_nCurPage) {
        // With an unknown length, OnPrepareDC must set this back to TRUE for each page after the
        // first.
        info.m_bContinuePrinting =
            info.GetMaxPage() != kPrintUnknownLength || info.m_nCurPage == range.first;
        // Asked before StartPage, so stopping here leaves no blank page behind.
        steps.OnPrepareDC(&dc, &info);
        if (!info.m_bContinuePrinting) break;
        if (dc.StartPage() <= 0) break;
        info.m_rectDraw.SetRect(0, 0, dc.GetDeviceCaps(HORZRES), dc.GetDeviceCaps(VERTRES));
        // Converted after OnPrepareDC, so that a mapping set there counts.
        dc.DPtoLP(&info.m_rectDraw);
        steps.OnPrint(&dc, &info);
        dc.EndPage();
    }
}

} // namespace

CPrintInfo::CPrintInfo() : m_dialog(std::make_unique<CPrintDialog>(FALSE)) {
    m_pPD = m_dialog.get();
    m_pPD->m_pd.nMinPage = 1;
    m_pPD->m_pd.nMaxPage = kPrintUnknownLength;
    m_pPD->m_pd.nFromPage = 1;
    m_pPD->m_pd.nToPage = kPrintUnknownLength;
}

// Defined here because the unique_ptr needs the complete CPrintDialog to delete it.
CPrintInfo::~CPrintInfo() = default;

void CPrintInfo::SetMinPage(UINT nMinPage) {
    m_pPD->m_pd.nMinPage = ToWord(nMinPage);
}
void CPrintInfo::SetMaxPage(UINT nMaxPage) {
    m_pPD->m_pd.nMaxPage = ToWord(nMaxPage);
}
UINT CPrintInfo::GetMinPage() const {
    return m_pPD->m_pd.nMinPage;
}
UINT CPrintInfo::GetMaxPage() const {
    return m_pPD->m_pd.nMaxPage;
}
UINT CPrintInfo::GetFromPage() const {
    return m_pPD->m_pd.nFromPage;
}
UINT CPrintInfo::GetToPage() const {
    return m_pPD->m_pd.nToPage;
}
QPrinter& CPrintInfo::GetPrinter() {
    return m_pPD->GetPrinter();
}

BOOL fw::DoPreparePrinting(CPrintInfo* pInfo) {
    if (!pInfo) return FALSE;
    PRINTDLG& pd = pInfo->m_pPD->m_pd;
    if (pd.nMaxPage < pd.nMinPage) pd.nMaxPage = pd.nMinPage;
    bool dialogChosePages = false;
    if (!pInfo->m_bHavePrinter) {
        const QPrinterInfo standard = QPrinterInfo::defaultPrinter();
        const CWinApp* app = AfxGetApp();
        if (app && !app->GetPrinterName().IsEmpty()) {
            pInfo->m_pPD->SetPrinterName(app->GetPrinterName());
        } else if (!standard.isNull()) {
            pInfo->m_pPD->SetPrinterName(FromQString(standard.printerName()));
        } else if (!pInfo->m_bPreview) {
            if (pInfo->m_pPD->DoModal() != IDOK) return FALSE;
            dialogChosePages = pInfo->m_pPD->PrintRange();
        }
        pInfo->m_bHavePrinter = TRUE;
    }
    // Overwrites a range set beforehand: limits 1 and 5 give pages 1 to 5 unless the dialog run
    // above chose others.
    if (!dialogChosePages) {
        pd.nFromPage = pd.nMinPage;
        pd.nToPage = pd.nMaxPage;
    }
    return TRUE;
}

fw::PrintResult fw::PrintDocument(PrintSteps& steps, CPrintInfo& info, const CString& docName) {
    info.m_bPreview = FALSE;
    if (!steps.OnPreparePrinting(&info)) return PrintResult::Cancelled;
    return PrintPages(steps, info, info.GetPrinter(), docName);
}

fw::PrintResult fw::PrintPages(PrintSteps& steps, CPrintInfo& info, QPrinter& printer,
                               const CString& docName) {
    PrinterDC dc(printer);
    // No document is open yet, so the context can only measure at this step.
    steps.OnBeginPrinting(&dc, &info);
    if (dc.StartDoc(docName) <= 0) {
        steps.OnEndPrinting(&dc, &info);
        return PrintResult::Failed;
    }
    PrintRange(steps, info, dc);
    // Comes before EndDoc, so the step still has the open document.
    steps.OnEndPrinting(&dc, &info);
    return dc.EndDoc() > 0 ? PrintResult::Printed : PrintResult::Failed;
}

fw::PrintResult fw::PreviewDocument(PrintSteps& steps, CPrintInfo& info, QWidget* parent) {
    info.m_bPreview = TRUE;
    if (!steps.OnPreparePrinting(&info)) return PrintResult::Cancelled;
    QPrinter& printer = info.GetPrinter();
    PrinterDC dc(printer);
    bool begun = false;
    QPrintPreviewDialog dialog(&printer, parent);
    // The dialog asks for the pages again whenever its page setup changes.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, [&](QPrinter* target) {
        // The context is bound to this one printer and cannot draw on another.
        if (target != &printer) return;
        if (dc.StartDoc(nullptr) <= 0) return;
        // Each repaint is a new document, but the view is told to begin once; unlike in
        // PrintPages, the document is already open then.
        if (!begun) {
            steps.OnBeginPrinting(&dc, &info);
            begun = true;
        }
        PrintRange(steps, info, dc);
        dc.EndDoc();
    });
    dialog.exec();
    if (begun) steps.OnEndPrinting(&dc, &info);
    return PrintResult::Printed;
}
