#pragma once
// Printing: the print information a view fills in, the framework's print loop and print
// preview. A view takes part through the four printing steps (and OnPrepareDC) of
// fw::PrintSteps; CView has them under the same names, and fw::PrintStepsOf adapts any such
// class.
//
// The loop: OnPreparePrinting (FALSE: nothing happens); OnBeginPrinting; the document is
// begun on the printer; for m_nCurPage from GetFromPage() to GetToPage() (both kept within
// GetMinPage() .. GetMaxPage()): m_bContinuePrinting is set (FALSE after the first page when
// the length is unknown, GetMaxPage() 0xFFFF), OnPrepareDC may clear it to stop, a page is
// begun, m_rectDraw becomes the printable area (logical units), OnPrint, the page ends;
// OnEndPrinting; the document ends. OnEndPrinting is called whenever OnBeginPrinting was.

#include "framework/core/String.h"
#include "framework/core/WinTypes.h"

#include <memory>

class CDC;
class CPrintDialog;
class QPrinter;
class QWidget;

// A page count the view does not know: print until it says stop (or one page).
inline constexpr UINT kPrintUnknownLength = 0xFFFF;
// The framework's standard page description of print preview: one page, several pages.
inline constexpr const char* kPrintPageDesc = "Page %u\nPages %u-%u\n";

class CPrintInfo {
public:
    CPrintInfo();
    ~CPrintInfo();
    CPrintInfo(const CPrintInfo&) = delete;
    CPrintInfo& operator=(const CPrintInfo&) = delete;

    // The print dialog's data: page limits and range, copies, and the printer (GetPrinter()).
    CPrintDialog* m_pPD;
    BOOL m_bDirect = FALSE;  // print without the dialog
    BOOL m_bPreview = FALSE; // the steps run for print preview
    BOOL m_bContinuePrinting = TRUE;
    UINT m_nCurPage = 1;
    UINT m_nNumPreviewPages = 0;
    CString m_strPageDesc = kPrintPageDesc;
    void* m_lpUserData = nullptr;
    CRect m_rectDraw; // the printable area of the current page, logical units
    // TRUE once m_pPD's printer is chosen (a stored printer setup applied to it, the default
    // printer, or the user's choice); DoPreparePrinting chooses one otherwise.
    BOOL m_bHavePrinter = FALSE;

    void SetMinPage(UINT nMinPage);
    void SetMaxPage(UINT nMaxPage);
    UINT GetMinPage() const;
    UINT GetMaxPage() const;
    UINT GetFromPage() const;
    UINT GetToPage() const;
    QPrinter& GetPrinter();

private:
    std::unique_ptr<CPrintDialog> m_dialog;
};

namespace fw {

class PrintSteps {
public:
    virtual ~PrintSteps() = default;
    virtual BOOL OnPreparePrinting(CPrintInfo* pInfo) = 0;
    virtual void OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo) = 0;
    virtual void OnPrepareDC(CDC* pDC, CPrintInfo* pInfo) = 0;
    virtual void OnPrint(CDC* pDC, CPrintInfo* pInfo) = 0;
    virtual void OnEndPrinting(CDC* pDC, CPrintInfo* pInfo) = 0;
};

// The steps of a view-like class (CView) that has the five functions under these names.
template <class View> class PrintStepsOf final : public PrintSteps {
public:
    explicit PrintStepsOf(View& view) : m_view(view) {}
    BOOL OnPreparePrinting(CPrintInfo* pInfo) override { return m_view.OnPreparePrinting(pInfo); }
    void OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo) override {
        m_view.OnBeginPrinting(pDC, pInfo);
    }
    void OnPrepareDC(CDC* pDC, CPrintInfo* pInfo) override { m_view.OnPrepareDC(pDC, pInfo); }
    void OnPrint(CDC* pDC, CPrintInfo* pInfo) override { m_view.OnPrint(pDC, pInfo); }
    void OnEndPrinting(CDC* pDC, CPrintInfo* pInfo) override { m_view.OnEndPrinting(pDC, pInfo); }

private:
    View& m_view;
};

enum class PrintResult {
    Printed,
    Cancelled, // OnPreparePrinting refused (the user cancelled, no printer)
    Failed,    // the printer (or the output file) could not be opened
};

// The framework's preparation, for a view's OnPreparePrinting: a highest page below the lowest
// is raised to it; without a chosen printer the default printer is taken, or else (not for
// preview, which can show pages without a printer) the print dialog is asked, whose Cancel
// gives FALSE; the range becomes the lowest to the highest page unless the dialog chose pages.
BOOL DoPreparePrinting(CPrintInfo* pInfo);

// Prints a document: the whole loop on pInfo's printer.
PrintResult PrintDocument(PrintSteps& steps, CPrintInfo& info, const CString& docName);
// The loop after OnPreparePrinting, on a given printer (a PDF printer in tests).
PrintResult PrintPages(PrintSteps& steps, CPrintInfo& info, QPrinter& printer,
                       const CString& docName);
// Print preview: OnPreparePrinting with m_bPreview, then a preview dialog showing the pages;
// OnBeginPrinting before its first pages, OnEndPrinting when it closes.
PrintResult PreviewDocument(PrintSteps& steps, CPrintInfo& info, QWidget* parent);

} // namespace fw
