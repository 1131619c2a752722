#pragma once
// CView: a child window that shows its document. The framework calls OnInitialUpdate once the
// view has its frame and document, OnUpdate on each change of the document, OnDraw to paint
// (screen and printer alike), and the print steps while printing.

#include "framework/gui/Print.h"
#include "framework/gui/Wnd.h"

class CDC;
class CDocument;
class CFrameWnd;
class CPrintInfo;
struct CCreateContext;

class CView : public CWnd {
    DECLARE_DYNAMIC(CView)
public:
    CView();
    ~CView() override;

    CDocument* GetDocument() const { return m_pDocument; }

    // Creates the view's widget in its frame and joins the context's document.
    BOOL Create(const char* lpszClassName, const char* lpszWindowName, DWORD dwStyle,
                const RECT& rect, CWnd* pParentWnd, UINT nID, void* pContext = nullptr) override;

    virtual void OnInitialUpdate();
    virtual void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint);
    virtual void OnDraw(CDC* pDC) = 0;
    virtual void OnPrepareDC(CDC* pDC, CPrintInfo* pInfo = nullptr);
    virtual void OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView);
    virtual void OnActivateFrame(UINT nState, CFrameWnd* pFrameWnd);

    // Printing steps (the print loop of Print.h calls them).
    virtual BOOL OnPreparePrinting(CPrintInfo* pInfo);
    virtual void OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo);
    virtual void OnPrint(CDC* pDC, CPrintInfo* pInfo);
    virtual void OnEndPrinting(CDC* pDC, CPrintInfo* pInfo);

    // Prints through the print loop on the printer of `info` (the print commands make it); a
    // printer or output file that cannot be opened is told to the user.
    fw::PrintResult PrintView(CPrintInfo& info);

    // Commands: the view, then its document.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

    // Paints through OnPrepareDC and OnDraw into the widget.
    void OnPaint() override;
    int OnCreate(LPCREATESTRUCT lpCreateStruct) override;
    void OnDestroy() override;
    // A view is made with new by its frame and deletes itself when its window goes.
    void PostNcDestroy() override;

    // Joins or leaves a document (AddView/RemoveView call these).
    void SetDocument(CDocument* pDocument) { m_pDocument = pDocument; }

protected:
    // The print commands (ID_FILE_PRINT, ID_FILE_PRINT_DIRECT without the print dialog,
    // ID_FILE_PRINT_PREVIEW); a view that prints maps them to these.
    void OnFilePrint();
    void OnFilePrintDirect();
    void OnFilePrintPreview();

    CDocument* m_pDocument = nullptr;
    QWidget* CreateWidget(QWidget* parent, DWORD dwStyle) override;
    bool HandleWidgetEvent(QEvent* event) override;

    DECLARE_MESSAGE_MAP()
};
