/*
 * Shows a report document as scrolling text and prints it in pages with a title and page number.
 * Screen and printer have their own character width and line height, but both draw through
 * PaintOneLine. Tab stops carry on from line to line in m_tabs, so a drawing run first loads the
 * stops in force above its first line and then paints downwards. OnPreparePrinting must come
 * before OnPrint, which relies on its print rectangle, line height, lines per page and number of
 * copies.
 */
#include "kernel/view/PhReportView.h"

#include "framework/core/GdiObjects.h"
#include "framework/core/MessageService.h"
#include "framework/core/Numbers.h"
#include "framework/gui/PainterDC.h"
#include "framework/gui/Print.h"
#include "framework/gui/PrintDialog.h"
#include "framework/gui/StdIds.h"
#include "kernel/base/PhMessages.h"
#include "kernel/dialogs/PhPrintDlg.h"
#include "kernel/export/PhReportDoc.h"
#include "kernel/export/PhReportLayout.h"
#include "kernel/look/PhDevModes.h"
#include "kernel/look/PhFonts.h"

#include <algorithm>

IMPLEMENT_DYNCREATE(CPhReportView, CScrollView)

BEGIN_MESSAGE_MAP(CPhReportView, CScrollView)
ON_COMMAND(ID_FILE_PRINT, OnFilePrint)
ON_COMMAND(ID_FILE_PRINT_DIRECT, OnFilePrintDirect)
ON_COMMAND(ID_FILE_PRINT_PREVIEW, OnFilePrintPreview)
END_MESSAGE_MAP()

namespace {

// Character width and line height of "C" in the selected font.
CSize CharCell(const CDC& dc) {
    return dc.GetTextExtent("C", 1);
}

} // namespace

CPhReportView::CPhReportView() = default;

// Gives null if no document is attached or it is of another type, so callers check the result.
CPhReportDoc* CPhReportView::GetDocument() const {
    return dynamic_cast<CPhReportDoc*>(m_pDocument);
}

void CPhReportView::MeasureScreen(CDC& dc) {
    const CSize cell = CharCell(dc);
    m_nCharWidth = cell.cx;
    // The height is kept at 1 or more because OnDraw divides by it.
    m_nLineHeight = std::max(cell.cy, 1);
}

void CPhReportView::OnInitialUpdate() {
    CScrollView::OnInitialUpdate();
    CPhReportDoc* doc = GetDocument();
    CClientDC dc(this);
    CPhFontsScope fonts(dc);
    CFont* old = dc.SelectObject(GetPhFont(PH_FONT_PRINT));
    MeasureScreen(dc);
    CSize total(0, 0);
    if (doc && doc->GetLineCount() > 0) {
        int widest = 0;
        std::vector<uint16_t> tabs;
        const auto extent = [&dc](const CString& s) { return dc.GetTextExtent(s).cx; };
        for (int i = 0; i < doc->GetLineCount(); ++i) {
            const CPhReportLine* line = doc->GetLine(i);
            // A line without stops of its own is measured with those of the line before, just as
            // PaintOneLine draws it. Otherwise the width would not match the painted text.
            if (line->HasTabs()) tabs.assign(line->GetTabs().begin(), line->GetTabs().end());
            widest =
                std::max(widest, ph::ReportLineWidth(line->GetText(), tabs, m_nCharWidth, extent));
        }
        // OnDraw starts its text one character width from the left, hence the addition. 200 lines
        // of 16 pixels make a height of 3200.
        total = CSize(m_nCharWidth + widest, doc->GetLineCount() * m_nLineHeight);
    }
    dc.SelectObject(old);
    CRect client;
    GetClientRect(&client);
    // A page scroll is one line less than the window, so one line stays in view for orientation.
    // In a very small window the step is 0, not negative.
    const CSize page(std::max(client.Width() - m_nCharWidth, 0),
                     std::max(client.Height() - m_nLineHeight, 0));
    SetScrollSizes(MM_TEXT, total, page, CSize(m_nCharWidth, m_nLineHeight));
}

void CPhReportView::OnDraw(CDC* pDC) {
    CPhReportDoc* doc = GetDocument();
    if (!doc || !pDC) return;
    m_tabs.clear();
    CPhFontsScope fonts(*pDC);
    CFont* old = pDC->SelectObject(GetPhFont(PH_FONT_PRINT));
    // Drawing before the screen has been measured would otherwise divide by zero below.
    if (m_nLineHeight <= 0) MeasureScreen(*pDC);
    pDC->SetBkMode(TRANSPARENT);
    CRect client;
    GetClientRect(&client);
    const int first = std::max(GetScrollPosition().y / m_nLineHeight, 0);
    const int last = std::min(first + client.Height() / m_nLineHeight + 2, doc->GetLineCount());
    // Lines above the window only hand on their tab stops.
    const auto inForce = doc->GetTabsInForce(first - 1);
    m_tabs.assign(inForce.begin(), inForce.end());
    for (int i = first; i < last; ++i) {
        PaintOneLine(pDC, doc->GetLine(i), m_nCharWidth, i * m_nLineHeight);
    }
    pDC->SelectObject(old);
}

// Updates m_tabs as it goes, so lines have to be painted in document order. Stops are in
// characters and need the width that belongs to the device drawn on.
void CPhReportView::PaintOneLine(CDC* pDC, const CPhReportLine* line, int x, int y) {
    if (!pDC || !line) return;
    const int width = pDC->IsPrinting() ? m_nPrnCharWidth : m_nCharWidth;
    if (line->HasTabs()) m_tabs.assign(line->GetTabs().begin(), line->GetTabs().end());
    const auto extent = [pDC](const CString& s) { return int(pDC->GetTextExtent(s).cx); };
    for (const ph::ReportPart& part :
         ph::LayOutReportLine(line->GetText(), line->GetIndent(), m_tabs, width, extent)) {
        if (!part.text.IsEmpty()) pDC->TextOut(x + part.x, y, part.text);
    }
}

// Title, range and copies are written back on OK alone, so a cancelled dialog leaves the caller's
// values as they were.
int CPhReportView::RunPrintDialog(CPrintInfo* pInfo, CString& title, int& from, int& to,
                                  int& copies) {
    CPhPrintDlg dlg(pInfo, this);
    dlg.m_strTitle = title;
    dlg.m_nFromPage = from;
    dlg.m_nToPage = to;
    dlg.m_nDisplayedPage = 0;
    dlg.m_nCopies = copies;
    if (dlg.DoModal() != IDOK) return IDCANCEL;
    title = dlg.m_strTitle;
    from = dlg.m_nFromPage;
    to = dlg.m_nToPage;
    copies = dlg.m_nCopies;
    return IDOK;
}

// Refuses a report without lines. All measuring happens before the dialog, because the page count
// is its default for the last page.
BOOL CPhReportView::OnPreparePrinting(CPrintInfo* pInfo) {
    CPhReportDoc* doc = GetDocument();
    if (!pInfo || !doc || doc->GetLineCount() == 0) return FALSE;
    if (GetDevNames(PH_PRINTER_REPORT) && GetDevMode(PH_PRINTER_REPORT)) {
        ApplyDevMode(PH_PRINTER_REPORT, pInfo->GetPrinter());
        pInfo->m_bHavePrinter = TRUE;
    }
    if (!fw::DoPreparePrinting(pInfo)) return FALSE;

    // Measures on the printer: the printable area less the report setup's margins, the cell of
    // print font 2.
    fw::PrinterDC dc(pInfo->GetPrinter());
    CRect margins;
    GetDevRect(&dc, PH_PRINTER_REPORT, &margins);
    m_rectPrint.SetRect(margins.left, margins.top, dc.GetDeviceCaps(HORZRES) - margins.right,
                        dc.GetDeviceCaps(VERTRES) - margins.bottom);
    m_strPrintTitle = doc->Title(PH_REPORT_PRINT_TITLE);
    m_strPageText = LoadChars(IDS_PH_PAGE_NUMBER);
    {
        CPhFontsScope fonts(dc);
        CFont* old = dc.SelectObject(GetPhFont(PH_FONT_PRINT));
        const CSize cell = CharCell(dc);
        m_nPrnCharWidth = cell.cx;
        m_nPrnLineHeight = std::max(cell.cy, 1);
        dc.SelectObject(old);
    }
    // OnPrint uses this same number to find the first line of a page, so counting and printing
    // divide the report alike.
    m_nLinesPerPage = ph::ReportLinesPerPage(m_rectPrint.Height(), m_nPrnLineHeight);
    const int pages = ph::ReportPageCount(doc->GetLineCount(), m_nLinesPerPage);

    m_nCopies = 1;
    int from = 1, to = pages;
    if (!pInfo->m_bPreview) {
        CString title = m_strPrintTitle;
        int copies = 1;
        if (RunPrintDialog(pInfo, title, from, to, copies) != IDOK) return FALSE;
        m_strPrintTitle = title;
        m_nCopies = std::max(copies, 1);
    }
    const ph::PrintedRange printed = ph::ReportPrintedRange(from, to, m_nCopies);
    pInfo->SetMinPage(1);
    // Each copy adds its own run of pages: 4 pages in 3 copies make 12. OnPrint finds the report
    // page again with ReportPageOfPrinted.
    pInfo->SetMaxPage(static_cast<UINT>(pages * m_nCopies));
    // The fields hold 16 bits, so an uncapped page 70000 would turn into 4464.
    pInfo->m_pPD->m_pd.nFromPage = static_cast<WORD>(std::min(printed.first, 0xFFFF));
    pInfo->m_pPD->m_pd.nToPage = static_cast<WORD>(std::min(printed.last, 0xFFFF));
    m_tabs.clear();
    return TRUE;
}

void CPhReportView::OnBeginPrinting(CDC*, CPrintInfo*) {}

void CPhReportView::OnPrint(CDC* pDC, CPrintInfo* pInfo) {
    CPhReportDoc* doc = GetDocument();
    if (!pDC || !pInfo || !doc) return;
    const int page = ph::ReportPageOfPrinted(static_cast<int>(pInfo->m_nCurPage), m_nCopies);
    CPhFontsScope fonts(*pDC);
    pDC->SetBkMode(TRANSPARENT);

    CFont* old = pDC->SelectObject(GetPhFont(PH_FONT_PRINT_TITLE));
    pDC->TextOut(m_rectPrint.left, m_rectPrint.top, m_strPrintTitle);
    // The page text is a resource: its number goes in by replacement, never as a format.
    CString pageText = m_strPageText;
    pageText.Replace("%d", fw::FormatC("%d", page + 1).c_str());
    const UINT align = pDC->SetTextAlign(TA_RIGHT | TA_TOP);
    pDC->TextOut(m_rectPrint.right, m_rectPrint.top, pageText);
    pDC->SetTextAlign(align);

    pDC->SelectObject(GetPhFont(PH_FONT_PRINT));
    const int first = page * m_nLinesPerPage;
    const int last = std::min(first + m_nLinesPerPage, doc->GetLineCount());
    // The stops come from the document and not from the page printed before, since a range may
    // begin in the middle of the report and further copies start again at an earlier page.
    const auto inForce = doc->GetTabsInForce(first - 1);
    m_tabs.assign(inForce.begin(), inForce.end());
    // The text begins three lines below the top, leaving room for the title line.
    int y = m_rectPrint.top + 3 * m_nPrnLineHeight;
    for (int i = first; i < last; ++i, y += m_nPrnLineHeight) {
        PaintOneLine(pDC, doc->GetLine(i), m_rectPrint.left, y);
    }
    pDC->SelectObject(old);
}

void CPhReportView::OnEndPrinting(CDC*, CPrintInfo*) {}
