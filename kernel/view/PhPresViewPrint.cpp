// The presentation view's printing: a numerical table of the visible span while the text
// window is open, else the graphs with a title line, the presentation's header lines and a
// legend, either the displayed span on one page or the record cut into pages by the zoom.
// The page arithmetic is in PhPresPrintPages.cpp.

#include "kernel/view/PhPresView.h"

#include "framework/core/GdiObjects.h"
#include "framework/core/Numbers.h"
#include "framework/gui/PainterDC.h"
#include "framework/gui/Print.h"
#include "framework/gui/PrintDialog.h"
#include "framework/gui/WinApp.h"
#include "kernel/base/PhMessages.h"
#include "kernel/dialogs/PhPrintDlg.h"
#include "kernel/export/PhReportDoc.h"
#include "kernel/export/PhReportLayout.h"
#include "kernel/look/PhColors.h"
#include "kernel/look/PhDevModes.h"
#include "kernel/look/PhFonts.h"
#include "kernel/look/PhPrintHeader.h"
#include "kernel/model/PhPresentation.h"
#include "kernel/model/PhScale.h"
#include "kernel/view/PhPresPrintPages.h"
#include "kernel/view/WText.h"

#include <algorithm>
#include <cstring>

namespace {

// The widest value text a numerical column is made for.
inline constexpr const char* kValueColumnSample = "CCC.CCC";
// Precision of texts without a valid scale.
inline constexpr int kNoScalePrecision = 100;
// Fewer colours than this print in black and white.
inline constexpr int kMinPrintColours = 8;

// Measures one "C" in the font selected at the time, so a caller has to select the print font
// first. The width serves as the gap between columns and the height as the line height.
CSize CharCell(const CDC& dc) {
    return dc.GetTextExtent("C", 1);
}

// Reads at most size characters, because a name that fills its field completely need not end in a
// zero byte.
CString Text(const char* field, size_t size) {
    return CString(field, static_cast<int>(strnlen(field, size)));
}

// The margins come from the graph printer's setup, and the numerical table uses them too. Right
// and bottom are coordinates, not sizes: a HORZRES of 4800 with a left margin of 100 and a right
// margin of 200 gives 100 to 4600.
RECT PageRect(CDC& dc) {
    RECT margins{};
    GetDevRect(&dc, PH_PRINTER_GRAPH, &margins);
    return RECT{margins.left, margins.top, dc.GetDeviceCaps(HORZRES) - margins.right,
                dc.GetDeviceCaps(VERTRES) - margins.bottom};
}

// Copies are handled as additional framework pages, so 5 pages in 3 copies give a maximum page of
// 15. OnPrint turns a framework page back into a page of the presentation with LogicalPage, which
// must stay the counterpart of FrameworkPages.
void SetPages(CPrintInfo* pInfo, int pages, UINT first, UINT last, int copies) {
    const ph::PrintPageRange range = ph::FrameworkPages(first, last, copies);
    pInfo->SetMinPage(1);
    pInfo->SetMaxPage(UINT(std::max(pages, 1)) * UINT(std::max(copies, 1)));
    // The print structure holds these pages as 16-bit numbers. Without the cap a larger page
    // number would wrap round to a small one.
    pInfo->m_pPD->m_pd.nFromPage = static_cast<WORD>(std::min<UINT>(range.from, 0xFFFF));
    pInfo->m_pPD->m_pd.nToPage = static_cast<WORD>(std::min<UINT>(range.to, 0xFFFF));
}

} // namespace

// The choice carries the defaults in and the answers out, and stays unchanged on cancel. Copies
// are raised to at least 1 here, while the page range comes back unchecked for OnPreparePrinting
// to clamp.
int CPhPresView::RunPrintDialog(CPrintInfo* pInfo, PrintChoice& choice) {
    CPhPrintDlg dlg(pInfo, this);
    dlg.m_strTitle = choice.title;
    dlg.m_nFromPage = choice.first;
    dlg.m_nToPage = choice.last;
    dlg.m_nDisplayedPage = choice.displayedPage;
    dlg.m_nCopies = choice.copies;
    if (dlg.DoModal() != IDOK) return IDCANCEL;
    choice.title = dlg.m_strTitle;
    choice.first = dlg.m_nFromPage;
    choice.last = dlg.m_nToPage;
    choice.displayedPage = dlg.m_nDisplayedPage;
    choice.copies = std::max(dlg.m_nCopies, 1);
    return IDOK;
}

// Settles what the page functions read later: the kind of print, the page count, the column widths
// or page span, and the header. The page count must be ready before the dialog opens, since it is
// the default for the last page.
BOOL CPhPresView::OnPreparePrinting(CPrintInfo* pInfo) {
    if (!pInfo || !m_pPres) return FALSE;
    m_pPres->NormaliseSpan();
    m_nPrintCopies = 1;
    // The kind of print is decided once and kept in a flag, so that every later step of the job
    // takes the same branch.
    m_bNumericalPrint = m_pTextWnd != nullptr;
    const int setup = m_bNumericalPrint ? PH_PRINTER_REPORT : PH_PRINTER_GRAPH;
    if (GetDevNames(setup) && GetDevMode(setup)) {
        ApplyDevMode(setup, pInfo->GetPrinter());
        pInfo->m_bHavePrinter = TRUE;
    }
    if (!fw::DoPreparePrinting(pInfo)) return FALSE;
    m_strPageFormat = LoadChars(IDS_PH_PAGE_NUMBER);

    PrintChoice choice;
    int pages = 1;
    if (m_bNumericalPrint) {
        // Column widths are measured on the printer, as screen widths would not fit its
        // resolution.
        fw::PrinterDC dc(pInfo->GetPrinter());
        m_rcPrintPage = PageRect(dc);
        {
            // The print font is available for this device while the scope lives. The old font is
            // selected back before the closing brace, so no font of the scope is still in use when
            // it ends.
            CPhFontsScope fonts(dc);
            CFont* old = dc.SelectObject(GetPhFont(PH_FONT_PRINT));
            const CSize cell = CharCell(dc);
            m_nPrnCharWidth = cell.cx;
            m_nPrnLineHeight = std::max(int(cell.cy), 1);
            CString coord;
            m_pPres->GetMaxCoordStr(coord);
            m_nCoordColWidth = dc.GetTextExtent(coord).cx + m_nPrnCharWidth;
            m_nValColWidth = dc.GetTextExtent(kValueColumnSample).cx + m_nPrnCharWidth;
            // With a page from 100 to 4600, a coordinate column of 500 and value columns of 400,
            // (4600 - 500 - 100) / 400 gives 10 columns. A page too narrow for the coordinate
            // column gives 0 instead of a negative count.
            m_nValColsPerPage =
                std::max(0, int((m_rcPrintPage.right - m_nCoordColWidth - m_rcPrintPage.left) /
                                std::max(m_nValColWidth, 1)));
            dc.SelectObject(old);
        }
        m_nNumRowsHeight = int(m_rcPrintPage.bottom - m_rcPrintPage.top);
        // The positions are unsigned, so a reversed span has to be caught before subtracting or it
        // would become a huge row count.
        const DWORD rows =
            m_pPres->m_dwLast > m_pPres->m_dwFirst ? m_pPres->m_dwLast - m_pPres->m_dwFirst : 0;
        pages = ph::NumericPageCount(rows, m_nNumRowsHeight, m_nPrnLineHeight);
        m_pPrintHeader = std::make_shared<CPhPrintHeader>();
        m_pPrintHeader->Load(PH_PRINT_GRAPH_VALUES);
        choice.displayedPage = 0;
    } else {
        // PrintGraphPage overwrites the presentation's span for each page it cuts, so the user's
        // span is kept here for OnEndPrinting to put back.
        m_dwSavedFirst = m_pPres->m_dwFirst;
        m_dwSavedLast = m_pPres->m_dwLast;
        // The smaller of the two ends is subtracted so that the result cannot wrap: first 500 and
        // last 300 give 300 - 300 = 0.
        m_dwPageSpan = m_dwSavedLast - std::min(m_dwSavedFirst, m_dwSavedLast);
        m_bDisplayedOnly = TRUE;
        // PrintGraphPage passes the same zoom mode, record length, page span and marks to
        // GraphPageSpan, so the number of pages and their contents rest on the same input.
        const ph::GraphPaging paging =
            ph::CountGraphPages(m_pPres->m_dwZoomMode, m_pPres->m_dwCount, m_dwPageSpan,
                                m_pPres->GetZoomMarks().size());
        pages = paging.pages;
        const bool asSignal = (m_pPres->m_dwDispFlags & PH_DISPLAY_SIGNAL) != 0;
        m_pPrintHeader = std::make_shared<CPhPrintHeader>();
        m_pPrintHeader->Load(asSignal || m_pPres->m_dwZoomMode == PH_ZOOM_NONE
                                 ? m_pPres->GetPrintTitleExtra()
                                 : PH_PRINT_GRAPH_CUT);
        // Pages count from 0, so -1 marks a call made for no particular page. It comes before the
        // template is offered as the dialog's title.
        OnModifyPrintTitle(m_pPrintHeader.get(), -1);
        choice.displayedPage = paging.displayedOffered ? 1 : 0;
    }

    // Mode 1 with a span of 0 positions cannot be paged: it prints the displayed span.
    const bool paged = m_bNumericalPrint || choice.displayedPage != 0;
    if (pInfo->m_bPreview) {
        // The preview shows one page: the displayed span (graphs) or the first page (numerical).
        m_bDisplayedOnly = TRUE;
        SetPages(pInfo, 1, 1, 1, 1);
    } else {
        choice.title = m_pPrintHeader->m_strTemplate;
        choice.first = 1;
        choice.last = pages;
        choice.copies = 1;
        // Cancelling drops the header again, and OnPrint draws nothing without one.
        if (RunPrintDialog(pInfo, choice) != IDOK) {
            m_pPrintHeader.reset();
            return FALSE;
        }
        m_pPrintHeader->m_strTemplate = choice.title;
        m_nPrintCopies = std::max(choice.copies, 1);
        // A displayed page takes precedence over the entered range: with pages 2 to 5 and
        // displayed page 1, only page 1 is printed.
        if (choice.displayedPage != 0) {
            m_bDisplayedOnly = TRUE;
            choice.first = choice.last = std::clamp(choice.displayedPage, 1, pages);
        } else if (paged) {
            // Reached for graphs when the displayed page was offered but not chosen.
            // PrintGraphPage then works out a span of its own for each page.
            m_bDisplayedOnly = FALSE;
        }
        // First is clamped before last because it is the lower bound for last: of 5 pages, a
        // request for 7 to 3 becomes 5 to 5. std::clamp needs ordered bounds, so pages must be at
        // least 1.
        choice.first = std::clamp(choice.first, 1, pages);
        choice.last = std::clamp(choice.last, choice.first, pages);
        SetPages(pInfo, pages, UINT(choice.first), UINT(choice.last), m_nPrintCopies);
    }
    const CWinApp* app = AfxGetApp();
    pInfo->m_nNumPreviewPages = app ? app->m_nNumPreviewPages : 0;
    pInfo->m_strPageDesc = kPrintPageDesc;
    m_strPageFormat = LoadChars(IDS_PH_PAGE_NUMBER);
    return TRUE;
}

// The numerical page rectangle was already measured in OnPreparePrinting, so just the graph sets
// it here. The fonts are made for this device and serve all pages until OnEndPrinting destroys
// them.
void CPhPresView::OnBeginPrinting(CDC* pDC, CPrintInfo*) {
    if (!pDC) return;
    if (!m_bNumericalPrint) {
        m_rcPrintPage = PageRect(*pDC);
        // A printer reporting 2 colours counts as monochrome, one reporting 8 does not.
        // PrintLegend then leaves the text colour alone.
        const int colours = pDC->GetDeviceCaps(NUMCOLORS);
        // -1 is a device of more than 8 bits per pixel: in colour.
        m_bMonochrome = colours >= 0 && colours < kMinPrintColours;
    }
    CreatePhFonts(pDC);
}

// Numerical printing does not touch the span, so it needs no restoring. After graphs the saved
// span goes back first, and the new layout then replaces the one made for the printer.
void CPhPresView::OnEndPrinting(CDC*, CPrintInfo*) {
    DestroyPhFonts();
    m_pPrintHeader.reset();
    if (m_bNumericalPrint || !m_pPres) return;
    m_pPres->m_dwFirst = m_dwSavedFirst;
    m_pPres->m_dwLast = m_dwSavedLast;
    m_bMonochrome = FALSE;
    ReLayOutAndRepaint(true);
}

void CPhPresView::OnPrint(CDC* pDC, CPrintInfo* pInfo) {
    if (!pDC || !pInfo || !m_pPres || !m_pPrintHeader) return;
    // The framework's current page counts through all copies. LogicalPage reduces it to a page
    // counted from 0.
    const int page = ph::LogicalPage(pInfo->m_nCurPage, m_nPrintCopies);
    CFont* old = pDC->SelectObject(GetPhFont(PH_FONT_PRINT));
    const CSize cell = CharCell(*pDC);
    m_nPrnCharWidth = cell.cx;
    m_nPrnLineHeight = std::max(int(cell.cy), 1);
    pDC->SetBkMode(TRANSPARENT);
    if (m_bNumericalPrint)
        PrintNumericalPage(pDC, page);
    else
        PrintGraphPage(pDC, page);
    if (old) pDC->SelectObject(old);
}

// OnModifyPrintTitle has to see the header before Create builds the result from it. The function
// leaves the ordinary print font selected for the text that follows, and OnPrint restores the
// device's original font.
void CPhPresView::PrintTitleLine(CDC* pDC, int page) {
    OnModifyPrintTitle(m_pPrintHeader.get(), page);
    m_pPrintHeader->Create();
    pDC->SelectObject(GetPhFont(PH_FONT_PRINT_TITLE));
    pDC->TextOut(m_rcPrintPage.left, m_rcPrintPage.top, m_pPrintHeader->m_strResult);
    // The page text is a resource: its number goes in by replacement, never as a format.
    CString pageText = m_strPageFormat;
    pageText.Replace("%d", fw::FormatC("%d", page + 1).c_str());
    // Right alignment lets the page text end exactly at the margin whatever its length. It must be
    // undone, since later text is placed by its left edge.
    const UINT align = pDC->SetTextAlign(TA_RIGHT | TA_TOP);
    pDC->TextOut(m_rcPrintPage.right, m_rcPrintPage.top, pageText);
    pDC->SetTextAlign(align);
    pDC->SelectObject(GetPhFont(PH_FONT_PRINT));
}

// Puts this view in the place of the presentation's own line receiver while PrintHeader runs, so
// that header lines arrive at SetTab and PrintText. The device pointer is valid just for that
// time, and the tab stops are cleared on both sides so that none carry over.
void CPhPresView::PrintPresHeader(CDC* pDC, int page) {
    m_nPrintLine = m_rcPrintPage.top + 2 * m_nPrnLineHeight;
    IPhPrintLine* const owner = m_pPres->m_pView;
    m_pPres->m_pView = this;
    m_pPrintDC = pDC;
    m_printTabs.clear();
    m_pPres->PrintHeader(pDC, page);
    m_printTabs.clear();
    m_pPrintDC = nullptr;
    m_pPres->m_pView = owner;
}

void CPhPresView::SetTab(int index, int column) {
    if (index < 0) return;
    // Stops may be set in any order. Setting index 3 in an empty list makes four entries, the
    // first three being 0.
    if (size_t(index) >= m_printTabs.size()) m_printTabs.resize(size_t(index) + 1, 0);
    m_printTabs[size_t(index)] = static_cast<WORD>(std::clamp(column, 0, 0xFFFF));
}

// A null text prints nothing but still moves down one line, which makes it a blank line.
void CPhPresView::PrintText(const char* text, int indent) {
    if (text && m_pPrintDC) {
        CDC* dc = m_pPrintDC;
        const auto extent = [dc](const CString& s) { return int(dc->GetTextExtent(s).cx); };
        for (const ph::ReportPart& part :
             ph::LayOutReportLine(text, indent, m_printTabs, m_nPrnCharWidth, extent)) {
            if (!part.text.IsEmpty())
                m_pPrintDC->TextOut(m_rcPrintPage.left + part.x, m_nPrintLine, part.text);
        }
    }
    m_nPrintLine += m_nPrnLineHeight;
}

void CPhPresView::PrintNumericalPage(CDC* pDC, int page) {
    const int lh = m_nPrnLineHeight;
    PrintTitleLine(pDC, page);
    m_nPrintLine = m_rcPrintPage.top + 2 * lh;
    if (page == 0) {
        PrintPresHeader(pDC, 0);
        // The table starts at a fixed line on the first page, however many lines the header used,
        // so its position does not depend on the presentation's texts.
        m_nPrintLine = m_rcPrintPage.top + ph::kNumHeaderLines * lh;
    }
    std::vector<CPhValue*> columns;
    if (auto* text = dynamic_cast<CWText*>(m_pTextWnd)) columns = text->GetShownValues();
    // Values that do not fit the page width are left out, not continued on another page. If the
    // text window is not a CWText, the table has just its coordinate column.
    if (columns.size() > size_t(m_nValColsPerPage)) columns.resize(size_t(m_nValColsPerPage));

    const int left = m_rcPrintPage.left;
    pDC->TextOut(left, m_nPrintLine, Text(m_pPres->m_szCoordName, CPhPresentation::kCoordTextSize));
    for (size_t k = 0; k < columns.size(); ++k)
        pDC->TextOut(left + m_nCoordColWidth + int(k) * m_nValColWidth, m_nPrintLine,
                     Text(columns[k]->m_szName, CPhValue::kNameSize));
    m_nPrintLine += 2 * lh;

    DWORD pos = ph::NumericFirstRow(page, m_pPres->m_dwFirst, m_nNumRowsHeight, lh);
    // The last position is exclusive, and a row must end above the bottom edge: with a bottom of
    // 1000 and lines of 40, a row at 959 is printed and one at 960 is not.
    for (; pos < m_pPres->m_dwLast && m_nPrintLine + lh < m_rcPrintPage.bottom; ++pos) {
        CString text;
        m_pPres->GetCoordStr(text, PHCURPOS{pos, 0.0f});
        pDC->TextOut(left, m_nPrintLine, text);
        for (size_t k = 0; k < columns.size(); ++k) {
            const CPhScale* scale = m_pPres->GetValueScale(columns[k]);
            text.Empty();
            columns[k]->GetStr(text, pos, scale ? scale->GetOrder() : kNoScalePrecision);
            pDC->TextOut(left + m_nCoordColWidth + int(k) * m_nValColWidth, m_nPrintLine, text);
        }
        m_nPrintLine += lh;
    }
}

// The span must be set first, as everything below works on it. Header and legend then move the
// print line down, and the graphs get the space that is left.
void CPhPresView::PrintGraphPage(CDC* pDC, int page) {
    if (!m_bDisplayedOnly) {
        if (m_pPres->m_dwZoomMode == PH_ZOOM_NONE) {
            // Without a zoom there is nothing to cut the record by, so the span stays as
            // displayed.
            m_bDisplayedOnly = TRUE;
        } else {
            // The page span was fixed before printing because the presentation's own span changes
            // from page to page.
            const ph::PosSpan span =
                ph::GraphPageSpan(page, m_pPres->m_dwZoomMode, m_pPres->m_dwCount, m_dwPageSpan,
                                  m_pPres->GetZoomMarks(), {m_pPres->m_dwFirst, m_pPres->m_dwLast});
            m_pPres->m_dwFirst = span.first;
            m_pPres->m_dwLast = span.last;
        }
    }
    PrintTitleLine(pDC, page);
    PrintPresHeader(pDC, page);
    PrintLegend(pDC);

    const RECT area{m_rcPrintPage.left, m_nPrintLine, m_rcPrintPage.right, m_rcPrintPage.bottom};
    // The layout has to be made for the printer's area before painting. The cursors come last so
    // that they lie over the graphs.
    if (m_pPres->m_dwDispFlags & PH_DISPLAY_SIGNAL)
        ResizePrestAsSignal(pDC, &area);
    else
        ResizePrestAsGraph(pDC, &area);
    PaintPres(pDC);
    if (m_bMemCursorShown) PaintCursor(pDC, 1);
    if (m_bCursorShown) PaintCursor(pDC, 0);
}

// Works in two passes, since the columns can be placed only when the widest name, value text and
// comment are known.
void CPhPresView::PrintLegend(CDC* pDC) {
    struct Row {
        const CPhValue* value;
        CString name, text, comment;
    };
    std::vector<Row> rows;
    int nw = 0, vw = 0, mw = 0;
    for (int i = 0; i < m_pPres->GetValueCount(); ++i) {
        const CPhValue* v = m_pPres->GetValue(i);
        if (!v || !(v->m_dwFlags & PH_VAL_SHOWN)) continue;
        Row row{v,
                Text(v->m_szName, CPhValue::kNameSize),
                {},
                Text(v->m_szComment, CPhValue::kCommentSize)};
        // Value texts are read at the cursor. Without one their width stays 0 and the comment
        // moves directly behind the name.
        if (m_bCursorShown) {
            v->GetStr(row.text, m_cursor, kNoScalePrecision);
            if (m_lay.additionalMode && (v->m_dwFlags & PH_VAL_CHANGES)) {
                CString add;
                v->GetAddStr(add, m_cursor, kNoScalePrecision);
                row.text += ", ";
                row.text += add;
            }
        }
        nw = std::max(nw, int(pDC->GetTextExtent(row.name).cx));
        vw = std::max(vw, int(pDC->GetTextExtent(row.text).cx));
        mw = std::max(mw, int(pDC->GetTextExtent(row.comment).cx));
        rows.push_back(std::move(row));
    }
    const ph::LegendLayout lay =
        ph::LayOutLegend(m_rcPrintPage, m_nPrnCharWidth, m_nPrnLineHeight, int(rows.size()), nw, vw,
                         mw, m_bCursorShown != FALSE);
    const COLORREF oldColour = pDC->GetTextColor();
    for (size_t k = 0; k < rows.size(); ++k) {
        const POINT at = lay.rows[k];
        if (!m_bMonochrome) pDC->SetTextColor(rows[k].value->m_crColor);
        pDC->TextOut(at.x, at.y, rows[k].name);
        // With a row at 100, names up to 240 wide and a character width of 30, the value text
        // starts at 370. If value texts are up to 150 wide, the comment follows at 550.
        int x2 = at.x + nw + m_nPrnCharWidth;
        if (m_bCursorShown) {
            pDC->TextOut(x2, at.y, rows[k].text);
            x2 += vw + m_nPrnCharWidth;
        }
        pDC->TextOut(x2, at.y, rows[k].comment);
    }
    pDC->SetTextColor(oldColour);
    // The legend is placed from the page rectangle and may end above the header's last line, so
    // the lower of the two decides where the graphs start.
    m_nPrintLine = std::max(m_nPrintLine, lay.bottom);
}
