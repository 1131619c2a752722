#pragma once
// CPhReportView: shows a report's lines in a scrolling window and prints them page by page with
// the print title and the page number at the top of each page; each page comes out `copies`
// times in a row. Text is in print font 2, columns at their tab stops in characters of "C".

#include "framework/core/String.h"
#include "framework/gui/Print.h"
#include "framework/gui/ScrollView.h"

#include <cstdint>
#include <vector>

class CPhReportDoc;
class CPhReportLine;

class CPhReportView : public CScrollView {
    DECLARE_DYNCREATE(CPhReportView)
public:
    CPhReportView();

    CPhReportDoc* GetDocument() const;

    void OnInitialUpdate() override;
    void OnDraw(CDC* pDC) override;
    // Paints one line at (x, y): part 0 at its indent, the others at their tab stops; a line
    // with its own tab stops puts them in force.
    void PaintOneLine(CDC* pDC, const CPhReportLine* line, int x, int y);

    BOOL OnPreparePrinting(CPrintInfo* pInfo) override;
    void OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo) override;
    void OnPrint(CDC* pDC, CPrintInfo* pInfo) override;
    void OnEndPrinting(CDC* pDC, CPrintInfo* pInfo) override;

    // What the last print preparation found.
    int GetLinesPerPage() const { return m_nLinesPerPage; }
    int GetCopies() const { return m_nCopies; }
    const CString& GetPrintTitle() const { return m_strPrintTitle; }
    CSize GetCharSize() const { return {m_nCharWidth, m_nLineHeight}; }

    // The print dialog of OnPreparePrinting; tests replace it. IDOK or IDCANCEL.
    virtual int RunPrintDialog(CPrintInfo* pInfo, CString& title, int& from, int& to, int& copies);

protected:
    DECLARE_MESSAGE_MAP()

private:
    void MeasureScreen(CDC& dc);

    int m_nCharWidth = 0; // screen
    int m_nLineHeight = 0;
    int m_nPrnCharWidth = 0; // printer
    int m_nPrnLineHeight = 0;
    CRect m_rectPrint;
    CString m_strPrintTitle;
    CString m_strPageText;
    int m_nLinesPerPage = 1;
    int m_nCopies = 1;
    std::vector<uint16_t> m_tabs; // in force while painting
};
