/*
 * Joins a child window to a document and carries painting, printing and commands between the two.
 * Create makes the widget, and OnCreate joins the document named in the create context; from then
 * on OnUpdate invalidates, and OnPaint runs OnPrepareDC and then OnDraw. Printing reaches the same
 * OnDraw through OnPrint. A click or the focus makes the view the active one of its frame,
 * OnDestroy gives that place up, and PostNcDestroy leaves the document and deletes the object.
 */
#include "framework/gui/View.h"

#include "framework/core/MessageService.h"
#include "framework/gui/Document.h"
#include "framework/gui/FrameWnd.h"
#include "framework/gui/PainterDC.h"
#include "framework/gui/WndHook.h"

#include <QEvent>
#include <QWidget>

IMPLEMENT_DYNAMIC(CView, CWnd)

BEGIN_MESSAGE_MAP(CView, CWnd)
END_MESSAGE_MAP()

CView::CView() = default;

// RemoveView resets m_pDocument through SetDocument, so a view that already left its document in
// PostNcDestroy does not leave it a second time here.
CView::~CView() {
    if (m_pDocument) m_pDocument->RemoveView(this);
}

QWidget* CView::CreateWidget(QWidget* parent, DWORD dwStyle) {
    QWidget* widget = CWnd::CreateWidget(parent, dwStyle);
    // A view takes the keyboard when clicked, as the framework's views do.
    fw::ClientWidget(widget)->setFocusPolicy(Qt::StrongFocus);
    // With the attribute off, Qt does not count on the paint event to cover every pixel, so OnDraw
    // may leave background untouched.
    fw::ClientWidget(widget)->setAttribute(Qt::WA_OpaquePaintEvent, false);
    return widget;
}

BOOL CView::Create(const char* lpszClassName, const char* lpszWindowName, DWORD dwStyle,
                   const RECT& rect, CWnd* pParentWnd, UINT nID, void* pContext) {
    return CWnd::Create(lpszClassName, lpszWindowName, dwStyle | WS_CHILD, rect, pParentWnd, nID,
                        pContext);
}

int CView::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    // The pContext given to Create arrives here unchanged and is cast without a check: it has to
    // be a CCreateContext or null.
    auto* context =
        lpCreateStruct ? static_cast<CCreateContext*>(lpCreateStruct->lpCreateParams) : nullptr;
    if (context && context->m_pCurrentDoc) context->m_pCurrentDoc->AddView(this);
    return 0;
}

void CView::OnDestroy() {
    // DestroyWindow calls this before it detaches the widget; GetParentFrame needs m_hWnd to find
    // the frame.
    if (CFrameWnd* frame = GetParentFrame()) {
        if (frame->GetActiveView() == this) frame->SetActiveView(nullptr, FALSE);
    }
}

void CView::PostNcDestroy() {
    // Leaving the document may end it (its last view): the document goes before the view.
    if (m_pDocument) m_pDocument->RemoveView(this);
    delete this;
}

void CView::OnInitialUpdate() {
    OnUpdate(nullptr, 0, nullptr);
}

void CView::OnUpdate(CView* pSender, LPARAM, CObject*) {
    (void)pSender;
    Invalidate(TRUE);
}

void CView::OnPrepareDC(CDC*, CPrintInfo*) {}

void CView::OnActivateView(BOOL bActivate, CView* pActivateView, CView*) {
    if (bActivate && pActivateView == this && m_hWnd) SetFocus();
}

void CView::OnActivateFrame(UINT, CFrameWnd*) {}

BOOL CView::OnPreparePrinting(CPrintInfo*) {
    return TRUE;
}
void CView::OnBeginPrinting(CDC*, CPrintInfo*) {}
void CView::OnPrint(CDC* pDC, CPrintInfo*) {
    // Without an override, paper gets the same drawing as the screen.
    OnDraw(pDC);
}
void CView::OnEndPrinting(CDC*, CPrintInfo*) {}

fw::PrintResult CView::PrintView(CPrintInfo& info) {
    fw::PrintStepsOf<CView> steps(*this);
    CDocument* doc = GetDocument();
    const fw::PrintResult result =
        fw::PrintDocument(steps, info, doc ? doc->GetTitle() : CString());
    if (result == fw::PrintResult::Failed) {
        AfxMessageBox("Cannot print: the printer or the output file cannot be opened.",
                      MB_OK | MB_ICONEXCLAMATION);
    }
    return result;
}

void CView::OnFilePrint() {
    CPrintInfo info;
    PrintView(info);
}

void CView::OnFilePrintDirect() {
    CPrintInfo info;
    info.m_bDirect = TRUE;
    PrintView(info);
}

void CView::OnFilePrintPreview() {
    CPrintInfo info;
    fw::PrintStepsOf<CView> steps(*this);
    fw::PreviewDocument(steps, info, GetSafeHwnd());
}

BOOL CView::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
    return m_pDocument && m_pDocument->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void CView::OnPaint() {
    // The paint event's device context on the client area, prepared (origins), then drawn.
    fw::PainterDC dc(fw::ClientWidget(m_hWnd));
    OnPrepareDC(&dc);
    OnDraw(&dc);
}

bool CView::HandleWidgetEvent(QEvent* event) {
    // A click into a view makes it the active view of its frame.
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::FocusIn) {
        if (CFrameWnd* frame = GetParentFrame()) {
            // OnActivateView sets the focus, which can bring a FocusIn back here; the test keeps
            // an active view from being activated again.
            if (frame->GetActiveView() != this) frame->SetActiveView(this);
        }
    }
    return CWnd::HandleWidgetEvent(event);
}
