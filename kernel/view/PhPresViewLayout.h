#pragma once
// The layout of a presentation view as pure arithmetic: the panel area with its rows, the
// information strip, the zoom bar's place, the graph area and, inside it, the plot with the
// strips of scales (graph layout) or of values (signal layout). Text sizes come through
// ph::IPresTextMetrics, so tests lay out with fixed metrics and the view with its device.
//
// Presentations read from files may be odd; the layout keeps to its arrays and never divides by
// zero: no shown panel gives an empty panel area, a visible span of 0 positions no columns, only
// the first kMaxStrips shown scales or values get strips, bit counts are taken within 0 .. 32.

#include "framework/core/WinTypes.h"
#include "kernel/model/PhValuePaintGeometry.h" // ph::BitCount

class CDC;
class CPhPresentation;
class CPhScale;
class CPhPanel;
class CPhValue;

namespace ph {

inline constexpr int kPresMaxPanels = 4;
inline constexpr int kPresMaxRows = 4;
inline constexpr int kPresMaxStrips = 16;
inline constexpr int kPresMaxBits = 32;

// What the layout measures.
class IPresTextMetrics {
public:
    virtual ~IPresTextMetrics() = default;
    // The extent of `count` characters of a text in the basic font.
    virtual CSize BasicExtent(const char* text, int count) = 0;
    // The extent in graph font 0.
    virtual CSize GraphExtent(const char* text, int count) = 0;
    // The presentation's coordinate strip height (GetCoordSize).
    virtual int CoordSize(CPhPresentation& pres) = 0;
    // CPhScale::SetSize for a plot of that height, then CPhScale::GetSize.
    virtual void SizeScale(CPhScale& scale, int height) = 0;
    virtual int ScaleWidth(const CPhScale& scale) = 0;
};

// Measures on a device context with the shared fonts created (CPhFontsScope).
class DCTextMetrics final : public IPresTextMetrics {
public:
    explicit DCTextMetrics(CDC& dc) : m_dc(dc) {}
    CSize BasicExtent(const char* text, int count) override;
    CSize GraphExtent(const char* text, int count) override;
    int CoordSize(CPhPresentation& pres) override;
    void SizeScale(CPhScale& scale, int height) override;
    int ScaleWidth(const CPhScale& scale) override;

private:
    CDC& m_dc;
};

// The layout's results; every rectangle in device units of the view (or the printer).
struct PresViewLayout {
    int rowCount = 0;
    int panelWidth = 0;
    int panelAreaHeight = 0;
    int rowSelectorWidth = 0;
    int rowHeight = 0;
    int linePitch = 0;
    int groupGap = 0;
    int columnWidth = 1;
    int additionalMode = 0;
    int twoLineRows = 0;
    int coordShown = 0;
    int scalesShown = 0;
    int sideBySideColumns = 0;
    // The shown panels laid out (slots 0 .. shownPanels - 1).
    int shownPanels = 0;
    RECT valueFields[kPresMaxPanels][kPresMaxRows]{};
    RECT addFields[kPresMaxPanels][kPresMaxRows]{};
    RECT rowSelectors[kPresMaxRows]{};
    RECT valueMarkers[kPresMaxPanels][kPresMaxRows]{};
    RECT panelLabels[kPresMaxPanels]{};
    RECT panelBoxes[kPresMaxPanels]{};
    // Graph layout: one per laid-out scale (its index in stripItems, the mark below it in
    // stripLabels); signal layout: one per shown value (value index, label column).
    int stripCount = 0;
    RECT strips[kPresMaxStrips]{};
    RECT stripLabels[kPresMaxStrips]{};
    int stripItems[kPresMaxStrips]{};
    // Graph layout: which side of the plot each strip is on (0 left, 1 right).
    int stripSides[kPresMaxStrips]{};
    RECT panelArea{};
    RECT graphArea{};
    RECT plot{};
    RECT infoStrip{};
    RECT leftText{};
    RECT rightText{};
    RECT zoomBar{0, 0, 50, 30};
};

// The panel of shown slot j, or null when the slot names no panel.
const CPhPanel* ShownPanel(const CPhPresentation& pres, int slot);
// The value of row i of a panel, or null when the row names no value.
CPhValue* PanelValue(const CPhPresentation& pres, const CPhPanel& panel, int row);
// The number of rows of a panel (its value count within 0 .. 4).
int PanelRows(const CPhPanel& panel);
// True for a shown value / a shown scale.
bool IsShown(const CPhValue& value);
bool IsShown(const CPhScale& scale);
// The scale a value may be painted on: valid index and a finite, non-empty display range;
// null otherwise.
const CPhScale* PaintableScale(const CPhPresentation& pres, const CPhValue& value);

// Line pitch and group gap for a text height: 4 x max(1, h / 10) each.
void CalcDigDists(int textHeight, PresViewLayout& lay);
// Panel area, rows, information strip, zoom bar and graph area of a client of width x height.
void ResizeSpace(const CPhPresentation& pres, int width, int height, IPresTextMetrics& tm,
                 PresViewLayout& lay);
// The graph layout inside `area` (sizes the shown scales).
void ResizePrestAsGraph(CPhPresentation& pres, const RECT& area, IPresTextMetrics& tm,
                        PresViewLayout& lay);
// The signal layout inside `area` (sizes the shown scales).
void ResizePrestAsSignal(CPhPresentation& pres, const RECT& area, IPresTextMetrics& tm,
                         PresViewLayout& lay);
// The column width of the side-by-side column mode.
void ResizePrestForColumns(const CPhPresentation& pres, PresViewLayout& lay);

// The x of an axis position in the plot; the plot's left edge for a visible span of 0.
int CursorToScreen(DWORD first, DWORD last, const RECT& plot, DWORD index, float fraction);

} // namespace ph
