#pragma once
// CPhPresView: the window that shows one presentation: the graph area on top (the values over the
// visible part of the position axis with their scales and the coordinate axis), the information
// strip with the cursor texts and the zoom bar's place below it, and the panel area at the
// bottom, in which up to four panels list their values with colour markers, selection marks and
// the values' texts at the cursor.
//
// The layout maths is in PhPresViewLayout.h, painting in PhPresViewPaint.cpp, the cursor in
// PhPresViewCursor.cpp. On the screen the graph is rendered once into a cached image (again only
// after a layout or a change of what it shows, InvalidateGraph); every paint blits it, and the
// cursor lines are inverted over a copy of their column of it ("Cursor" XOR "Backgnd"), so a
// cursor move repaints its two columns and the texts, never a curve.
//
// The view never owns its presentation (OnSetPrstPtr sets the pointer).

#include "framework/core/Resources.h"
#include "framework/gui/View.h"
#include "kernel/model/PhPrintLine.h"
#include "kernel/model/PhValue.h"
#include "kernel/view/PhCursorView.h"
#include "kernel/view/PhPresViewLayout.h"

#include <memory>
#include <span>
#include <vector>

class CPen;
class CPhPresentation;
class CPhPrintHeader;
class QImage;
class QPainter;
class QPoint;
class QRect;
class QRegion;

namespace ph {

// A visible span of the position axis.
struct PosSpan {
    DWORD first = 0;
    DWORD last = 0;
    bool operator==(const PosSpan&) const = default;
};

// The axis position at x of the plot; the fraction may be slightly negative (down to -0.01).
// {first, 0} for a plot of no width.
PHCURPOS ScreenToCursor(DWORD first, DWORD last, const RECT& plot, int x);
// Moves a cursor by End, Home, Left or Right within first .. last; false for any other key.
bool MoveCursorByKey(UINT key, DWORD first, DWORD last, PHCURPOS& cursor);
// Zoom in around a shown cursor: false (nothing) when a quarter of the span is below 4.
bool ZoomInSpan(PosSpan& span, bool cursorShown, DWORD cursor);
// Zoom out to twice the span; true when the result is the whole axis of `count` positions.
bool ZoomOutSpan(PosSpan& span, DWORD count);
// The zoom bar's scrolling (SB_* code, thumb position); false when the span stays.
bool ScrollSpan(PosSpan& span, UINT code, UINT pos, DWORD count, DWORD zoomMode,
                std::span<const DWORD> marks);
// The span of a zoom to the interval a .. b (the greater limited to `last`): at least two
// positions wide where the axis allows; false when the axis has fewer than two positions.
bool IntervalSpan(PosSpan& span, DWORD a, DWORD b, DWORD last, DWORD count);
// Menu 20000: the view's six context submenus (0 Panels, 1 Quantities, 2 Graphs, 3 Time graphs,
// 4 Signals, 5 Scale), for the kernel's resource module.
void AddPresViewMenu(fw::ResourceModule& module);
// The panel choice texts (22132 .. 22135) and the prompts of the view's commands.
std::span<const fw::StringResource> PresViewStrings();

// Hit kinds of GetClickOb.
inline constexpr int kHitNone = 0;
inline constexpr int kHitPlot = 1;
inline constexpr int kHitScale = 2;
inline constexpr int kHitPanelLabel = 3;
inline constexpr int kHitPanelBox = 4;
inline constexpr int kHitRow = 5;
inline constexpr int kHitValue = 6;
// The hit kind at a client point of a laid-out view, with its item and panel.
int HitTest(const CPhPresentation& pres, const PresViewLayout& lay, POINT pt, int* item,
            int* panel);
// The submenu of menu 20000 for a hit kind (the plot's is graphSubMenu); -1 for none.
int ContextSubMenu(int kind, int graphSubMenu);

} // namespace ph

class CPhPresView : public CView, public IPhCursorView, public IPhPrintLine {
    DECLARE_DYNCREATE(CPhPresView)
public:
    CPhPresView();
    ~CPhPresView() override;

    // --- The view's own virtual operations, in this order after those of CView
    // Passes both to the presentation's OnAssignHeader.
    virtual void OnModifyPrintTitle(CPhPrintHeader* header, int page);
    // Sets m_pPres to the document's presentation; nothing in the base.
    virtual void OnSetPrstPtr();
    // Fills an addition to the window title and returns non-zero; 0 (nothing filled) in the base.
    virtual int OnGetAdditionalTitle(CString& text);
    virtual void OnSetActive();
    // After every change of the cursor's position and when it is shown or hidden.
    virtual void OnCursorChange(const PHCURPOS& position);
    // The object file that holds the presentation's record; empty in the base.
    virtual void GetFileName(CString& path);
    // The submenu of menu 20000 for the plot's context menu: 2 "Graphs".
    virtual int GetGraphSubMenuNo();

    // --- Framework
    void OnInitialUpdate() override;
    void OnDraw(CDC* pDC) override;
    int OnCreate(LPCREATESTRUCT lpCreateStruct) override;
    void OnSize(UINT nType, int cx, int cy) override;
    void OnDestroy() override;
    // The view paints all of itself.
    BOOL OnEraseBkgnd(CDC* pDC) override;

    // --- Printing (PhPresViewPrint.cpp): a numerical table while the text window is open,
    // else the graphs page by page.
    BOOL OnPreparePrinting(CPrintInfo* pInfo) override;
    void OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo) override;
    void OnPrint(CDC* pDC, CPrintInfo* pInfo) override;
    void OnEndPrinting(CDC* pDC, CPrintInfo* pInfo) override;
    // IPhPrintLine: the presentation's header lines while a page is printed.
    void SetTab(int index, int column) override;
    void PrintText(const char* text, int indent) override;
    // What the print dialog offers and what the user chose.
    struct PrintChoice {
        CString title;
        int first = 1;
        int last = 1;
        int displayedPage = 0; // offered: 1 "Displayed only" may be chosen; back: not 0 chosen
        int copies = 1;
    };
    // CPhPrintDlg; IDOK or IDCANCEL.
    virtual int RunPrintDialog(CPrintInfo* pInfo, PrintChoice& choice);

    // --- Layout (PhPresView.cpp)
    void ResizeSpace(CDC* pDC);
    void ResizePrestAsGraph(CDC* pDC, const RECT* area);
    void ResizePrestAsSignal(CDC* pDC, const RECT* area);
    void ResizePrestForColumns();
    void CalcDigDists(int textHeight);
    // Lays the presentation out again in the graph area (after the document changed it).
    void ResizeAllGraphs();

    // --- Painting (PhPresViewPaint.cpp)
    void PaintPanels(CDC* pDC);
    void RepaintSel(CDC* pDC);
    void RepaintVal(CDC* pDC);
    void PaintPresAsGraph(CDC* pDC);
    void PaintPresAsSignal(CDC* pDC);
    void PaintValsAsGraph(CDC* pDC);
    void PaintValsAsSignal(CDC* pDC);
    void PaintScales(CDC* pDC, const RECT* area);
    void PaintOneSel(CDC* pDC, const RECT* rect, int selected);
    void PaintOneCirc(CDC* pDC, const RECT* rect, COLORREF colour, int filled);
    void PaintOneSelsca(CDC* pDC, int strip);
    // The graph must be rendered again at the next paint (what it shows has changed).
    void InvalidateGraph();

    // --- Cursors (PhPresViewCursor.cpp); which: 0 the cursor, 1 the memory cursor
    int CursorToScreen(const PHCURPOS& position) const;
    // Draws cursor `which` by inversion on the screen (a second call on the same pixels removes
    // it), in the cursor colour on a printer.
    void PaintCursor(CDC* pDC, int which);
    // Shows or hides cursor `which` (a hidden cursor stands at the first visible position).
    void ShowCursor(int which);
    // Moves cursor `which` and repaints at once only what the move changes: the old and the new
    // cursor column and the texts. Nothing happens to a hidden cursor.
    void MoveCursor(int which, const PHCURPOS& position);

    // --- IPhCursorView (the phasor window, the numerical window and the zoom bar)
    CPhPresentation* GetPresentation() const override { return m_pPres; }
    bool GetCursor(PHCURPOS* pos) const override;
    void OnFazorDestroyed(CFazorWnd* wnd) override;

    // The zoom bar's scroll state: range 0 .. count - 2, page last - first, position first.
    void SetZoomBarState(BOOL redraw);

    // --- Mouse and keys (PhPresViewMouse.cpp, PhPresViewKeys.cpp)
    PHCURPOS ScreenToCursor(int x) const;
    int GetClickOb(POINT* point, int* item, int* panel) const;
    void OnLButtonDown(UINT nFlags, CPoint point) override;
    void OnLButtonUp(UINT nFlags, CPoint point) override;
    void OnMouseMove(UINT nFlags, CPoint point) override;
    void OnContextMenu(CWnd* pWnd, CPoint pos) override;
    void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;
    void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) override;

    // --- Operations of the commands (PhPresViewCommands.cpp)
    void ShowSelected(int show);
    void HidePresPanel(int slot);
    void ChangePresPanel(int slot);
    void SetZoomViaInterval(DWORD a, DWORD b);
    void SetZoomViaMarks();
    void ResetZoom();
    int GetClickedItem() const { return m_nClickedItem; }
    int GetClickedPanel() const { return m_nClickedPanel; }
    CWnd* GetTextWnd() const { return m_pTextWnd; }
    CWnd* GetFazorWnd() const { return m_pFazorWnd; }

    // Command handlers (the message map in PhPresViewCommands.cpp).
    void OnShowSelected();
    void OnHideSelected();
    void OnShowRaster();
    void OnShowCursor();
    void OnShowMemcur();
    void OnSetCursorZoom();
    void OnAutoRange();
    void OnShowMaximum();
    void OnShowMaxSum();
    void OnShowPanel();
    void OnChangePanel();
    void OnSelectPanel();
    void OnHidePanel();
    void OnSetDialogZoom();
    void OnShowTrue();
    void OnSetColumns();
    void OnSetBipolar();
    void OnSetAstext();
    void OnValCmts();
    void OnSetValueProps();
    void OnShowBand();
    void OnPasBand();
    void OnShowFazor();
    void OnChangeStyle();
    void OnSelectValue();
    void OnHideValue();
    void OnExportValues();
    void OnDuplicateZoom();
    void OnReplicateZoom();
    void OnHideOneScale();
    void OnSetScaleProps();
    void OnUpdateAddPanel(CCmdUI* ui);
    void OnUpdateShowRaster(CCmdUI* ui);
    void OnUpdateShowCursor(CCmdUI* ui);
    void OnUpdateShowMemcur(CCmdUI* ui);
    void OnUpdateSetCursorZoom(CCmdUI* ui);
    void OnUpdateAutoRange(CCmdUI* ui);
    void OnUpdateSelectPanel(CCmdUI* ui);
    void OnUpdateChangePanel(CCmdUI* ui);
    void OnUpdateHidePanel(CCmdUI* ui);
    void OnUpdateSetDialogZoom(CCmdUI* ui);
    void OnUpdateShowTrue(CCmdUI* ui);
    void OnUpdateSetColumns(CCmdUI* ui);
    void OnUpdateSetBipolar(CCmdUI* ui);
    void OnUpdateSetAstext(CCmdUI* ui);
    void OnUpdateShowBand(CCmdUI* ui);
    void OnUpdatePasBand(CCmdUI* ui);
    void OnUpdateShowFazor(CCmdUI* ui);
    void OnUpdateSelectValue(CCmdUI* ui);
    void OnUpdateHideValue(CCmdUI* ui);
    void OnUpdateDuplicateZoom(CCmdUI* ui);
    void OnUpdateReplicateZoom(CCmdUI* ui);

    // --- State read by the commands, the printing and the tests
    const ph::PresViewLayout& GetLayout() const { return m_lay; }
    const PHCURPOS& GetCursor(int which) const { return which ? m_memCursor : m_cursor; }
    BOOL IsCursorShown(int which) const { return which ? m_bMemCursorShown : m_bCursorShown; }
    // How many curves (value paints) were painted and how often the graph was rendered, since
    // the view was made.
    long GetCurvePaintCount() const { return m_nCurvePaints; }
    long GetGraphRenderCount() const { return m_nGraphRenders; }

    // Mode fields (the view's own; every new view starts with them off).
    int m_nGridScale = -1; // graph layout: scale of the grid; signal layout: >= 0 grid on
    int m_nZoneScale = -1; // scale of the tolerance zone, -1 none
    BOOL m_bZoneAsBar = FALSE;
    BOOL m_bColumnMode = FALSE;
    BOOL m_bAutoRange = FALSE;
    BOOL m_bBipolar = FALSE;
    BOOL m_bMonochrome = FALSE; // printing in black and white
    BOOL m_bAllDots = FALSE;
    BOOL m_bCursorDrag = FALSE;

protected:
    // Lays the view out for the client size on a device context with the shared fonts.
    void LayOut(CDC* pDC, bool withSpace);
    // Renders the graph area into the cached image when it is out of date, in the format of the
    // image it is blitted to when that is one of the 32-bit formats the graph paints the same
    // pixels in (else in Format_RGB32), so that a blit is a plain copy.
    void RenderGraphCache(const QPainter* target = nullptr);
    // Copies `source` of an image of the cache's format to `at` on the calling thread: clipped to
    // the target rectangle, the raster engine copies rows instead of blending them in pieces
    // spread over its thread pool (which it does under a clip of many rectangles).
    static void Blit(QPainter& p, const QPoint& at, const QImage& image, const QRect& source);
    // The presentation's graph (signal or graph layout) into `pDC`.
    void PaintPres(CDC* pDC);
    // The cursor lines over copies of their cached columns (screen painting).
    void PaintCursorsOverCache(CDC* pDC);
    // The value's paint record for a plot rectangle (PHPAINTVAL, field order as filled).
    void FillPaintRecord(PHPAINTVAL& pv, const RECT& rect) const;
    // Paints one value when it may be: a span of at least one position, and for a value that
    // is not a bit set a valid scale with a finite, non-empty display range.
    void PaintValue(CDC* pDC, CPhValue& value, PHPAINTVAL& pv, bool asColumns);
    // Hit-tests a press and remembers its kind, item and panel (the pending click).
    int TakeClick(CPoint point);
    // Selects or deselects the item of a hit kind 2, 3, 5 or 6.
    void SelectHit(int kind, int item, int on);
    // Repaint helpers of the interaction (nothing without a window).
    void RepaintSelNow();
    void RepaintGraphNow(BOOL erase);
    void RepaintPlotNow();
    // Lays the view out again and repaints all of it.
    void ReLayOutAndRepaint(bool withSpace);
    // The span changed by zoom or scroll: a hidden cursor follows the first visible position.
    void SpanChanged();
    // Creates the zoom bar when there is none.
    void EnsureZoomBar();
    void DestroyZoomBar();

    DECLARE_MESSAGE_MAP()

    CPhPresentation* m_pPres = nullptr;
    // Child windows owned by the view: numerical text window, zoom bar, phasor window.
    CWnd* m_pTextWnd = nullptr;
    CWnd* m_pZoomBar = nullptr;
    CWnd* m_pFazorWnd = nullptr;
    int m_nClientWidth = 0;
    int m_nClientHeight = 0;
    ph::PresViewLayout m_lay;
    PHCURPOS m_cursor;
    PHCURPOS m_memCursor;
    BOOL m_bCursorShown = FALSE;
    BOOL m_bMemCursorShown = FALSE;
    // Mouse and context-menu state (the commands' side).
    int m_nPendingClick = 0;
    int m_nClickedItem = 0;
    int m_nClickedPanel = 0;
    CPen* m_pLightPen = nullptr;
    CPen* m_pDarkPen = nullptr;

    // Printing fields.
    RECT m_rcPrintPage{};
    int m_nPrnCharWidth = 0;
    int m_nPrnLineHeight = 1;
    CString m_strPageFormat;
    CDC* m_pPrintDC = nullptr;
    std::vector<WORD> m_printTabs;
    int m_nPrintLine = 0;
    int m_nPrintCopies = 1;
    int m_nNumRowsHeight = 0; // numerical print: the page height the rows are counted in
    int m_nValColWidth = 0;
    int m_nCoordColWidth = 0;
    int m_nValColsPerPage = 0;
    DWORD m_dwSavedFirst = 0;
    DWORD m_dwSavedLast = 0;
    DWORD m_dwPageSpan = 0;
    BOOL m_bDisplayedOnly = FALSE;
    BOOL m_bNumericalPrint = FALSE;
    std::shared_ptr<CPhPrintHeader> m_pPrintHeader; // prepared .. end of printing

private:
    void PrintTitleLine(CDC* pDC, int page);
    void PrintPresHeader(CDC* pDC, int page);
    void PrintNumericalPage(CDC* pDC, int page);
    void PrintGraphPage(CDC* pDC, int page);
    void PrintLegend(CDC* pDC);

    // Where the cursor texts are written, and the columns of the shown cursor lines.
    QRegion TextRegion() const;
    QRegion ColumnRegion(int x) const;
    QRegion CursorColumns() const;

    std::unique_ptr<QImage> m_graphCache;
    bool m_bGraphDirty = true;
    long m_nCurvePaints = 0;
    long m_nGraphRenders = 0;
};
