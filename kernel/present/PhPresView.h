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

#include "framework/gui/View.h"
#include "kernel/present/PhCursorView.h"
#include "kernel/present/PhPresViewLayout.h"
#include "kernel/present/PhValue.h"

#include <memory>

class CPen;
class CPhPresentation;
class CPhPrintHeader;
class QImage;
class QRegion;

class CPhPresView : public CView, public IPhCursorView {
    DECLARE_DYNCREATE(CPhPresView)
public:
    CPhPresView();
    ~CPhPresView() override;

    // --- The view's own virtual operations, in this order after those of CView
    // Passes both to the presentation's OnAssignHeader.
    virtual void OnModifyPrintTitle(CPhPrintHeader* header, int page);
    // Sets m_pPres to the document's presentation; nothing in the base.
    virtual void OnSetPrstPtr();
    // Writes an addition to the window title; 0 (nothing written) in the base.
    virtual int OnGetAdditionalTitle(char* text);
    virtual void OnSetActive();
    // After every change of the cursor's position and when it is shown or hidden.
    virtual void OnCursorChange(const PHCURPOS& position);
    // The object file that holds the presentation's record; empty in the base.
    virtual void GetFileName(char* path);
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
    // Draws cursor `which` by inversion: a second call on the same pixels removes it.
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
    // Renders the graph area into the cached image when it is out of date.
    void RenderGraphCache();
    // The presentation's graph (signal or graph layout) into `pDC`.
    void PaintPres(CDC* pDC);
    // The cursor lines over copies of their cached columns (screen painting).
    void PaintCursorsOverCache(CDC* pDC);
    // The value's paint record for a plot rectangle (PHPAINTVAL, field order as filled).
    void FillPaintRecord(PHPAINTVAL& pv, const RECT& rect) const;
    // Paints one value when it may be: a span of at least one position, and for a value that
    // is not a bit set a valid scale with a finite, non-empty display range.
    void PaintValue(CDC* pDC, CPhValue& value, PHPAINTVAL& pv, bool asColumns);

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

private:
    // Where the cursor texts are written, and the columns of the shown cursor lines.
    QRegion TextRegion() const;
    QRegion ColumnRegion(int x) const;
    QRegion CursorColumns() const;

    std::unique_ptr<QImage> m_graphCache;
    bool m_bGraphDirty = true;
    long m_nCurvePaints = 0;
    long m_nGraphRenders = 0;
};
