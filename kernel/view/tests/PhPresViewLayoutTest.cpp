// The presentation view's layout with fixed text metrics: every basic-font character 6 x 12,
// the graph font's "3" 7 x 14, a coordinate strip of 20 and scales 40 wide unless a case says
// otherwise.

#include "kernel/view/PhPresViewLayout.h"

#include "kernel/model/PhPanel.h"
#include "kernel/model/PhPresentation.h"
#include "kernel/model/PhScale.h"
#include "kernel/model/PhValue.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

// Rectangles compared and printed field by field (found by argument lookup on RECT).
static bool operator==(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// gtest prints a failed comparison through this operator; without it a RECT would appear as raw
// bytes.
static std::ostream& operator<<(std::ostream& os, const RECT& r) {
    return os << "{" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << "}";
}

namespace {

// Replaces real font and scale measurement, so that every expected coordinate is plain arithmetic:
// an extent depends on the character count alone, and "U123" is 4 x 6 = 24 wide in the basic font.
class FixedMetrics final : public ph::IPresTextMetrics {
public:
    CSize BasicExtent(const char*, int count) override { return CSize(6 * count, 12); }
    CSize GraphExtent(const char*, int count) override { return CSize(7 * count, 14); }
    int CoordSize(CPhPresentation&) override { return coord; }
    // Leaves the scale as it is and records the height asked for, one entry per call, so a test
    // can check both the heights and the number of calls.
    void SizeScale(CPhScale&, int height) override { sizedHeights.push_back(height); }
    int ScaleWidth(const CPhScale&) override { return scaleWidth; }

    int coord = 20;
    int scaleWidth = 40;
    std::vector<int> sizedHeights;
};

// A presentation of `values` shown values on scale 0 (one shown scale), positions 0 .. 100.
struct PresBuilder {
    CPhPresentation pres;

    // 101 positions with 0 .. 100 visible make a span of 100 steps, and it is the steps that pixel
    // widths are divided by.
    PresBuilder() {
        pres.AllocEmpty();
        pres.m_dwCount = 101;
        pres.m_dwFirst = 0;
        pres.m_dwLast = 100;
    }
    // Returns the value after handing it to the presentation, so a case can still set its pen
    // width or additional name before the layout runs. The scale is an index in the order of the
    // AddScale calls; bit sets pass -1.
    CPhValue& AddValue(const char* name, DWORD flags = PH_VAL_SHOWN, int scale = 0) {
        auto* v = new CPhValue;
        v->m_dwFlags = flags;
        std::strncpy(v->m_szName, name, CPhValue::kNameSize - 1);
        v->m_nScale = scale;
        pres.AddValue(v);
        return *v;
    }
    CPhScale& AddScale(DWORD flags = PH_SCALE_SHOWN) {
        auto* s = new CPhScale;
        s->InitNames("Voltage", "U", "V");
        s->m_dwFlags = flags;
        s->m_fDispMin = 0.0f;
        s->m_fDispMax = 250.0f;
        pres.AddScale(s);
        return *s;
    }
    // Fills the panel with value indices, then enters the panel's own index in the shown list,
    // from which the layout takes its panels. Both counts double as write positions, so they have
    // to start at 0.
    void AddShownPanel(std::initializer_list<int> values) {
        auto* p = new CPhPanel;
        std::strcpy(p->m_szName, "Feeder");
        for (int v : values) p->m_nValIdx[p->m_nValues++] = v;
        const int index = pres.AddPanel(p);
        pres.m_nShownIdx[pres.m_nShownPanels++] = index;
    }
};

TEST(PhPresViewLayout, PanelWidthsAndRowSelectorColumn) {
    struct Case {
        int width, panels, panelWidth, selectorWidth;
    };
    // Each panel gets (width - 24) / panels, rounded down, and the remainder widens the selector
    // column, so that the last panel still ends at the window's edge. For 800 and 3: 776 / 3 = 258
    // with 2 left over, the selector is 16 + 2 = 18, and 18 + 8 + 3 x 258 = 800.
    const Case cases[] = {{800, 1, 776, 16},
                          {800, 2, 388, 16},
                          {800, 3, 258, 18},
                          {800, 4, 194, 16},
                          {801, 3, 259, 16}};
    for (const Case& c : cases) {
        PresBuilder b;
        b.AddScale();
        for (int j = 0; j < c.panels; ++j) {
            b.AddValue("U");
            b.AddShownPanel({j});
        }
        FixedMetrics tm;
        ph::PresViewLayout lay;
        ph::ResizeSpace(b.pres, c.width, 600, tm, lay);
        EXPECT_EQ(lay.panelWidth, c.panelWidth) << c.width << " / " << c.panels;
        EXPECT_EQ(lay.rowSelectorWidth, c.selectorWidth) << c.width << " / " << c.panels;
        EXPECT_EQ(lay.panelBoxes[c.panels - 1].right,
                  c.selectorWidth + 8 + c.panels * c.panelWidth);
    }
}

TEST(PhPresViewLayout, OnePanelOfThreeValuesFramesTheWindow) {
    PresBuilder b;
    b.AddScale();
    b.AddValue("U1");
    b.AddValue("U2");
    b.AddValue("U123");
    b.AddShownPanel({0, 1, 2});
    FixedMetrics tm;
    ph::PresViewLayout lay;
    ph::ResizeSpace(b.pres, 800, 600, tm, lay);

    // th 12, three rows of 12: panel area 3 x 12 + 12 + 10 = 58 high; rows from 600 - 58 + 17.
    EXPECT_EQ(lay.rowCount, 3);
    EXPECT_EQ(lay.rowHeight, 12);
    EXPECT_EQ(lay.panelAreaHeight, 58);
    EXPECT_EQ(lay.linePitch, 4);
    EXPECT_EQ(lay.rowSelectors[0], (RECT{4, 559, 20, 571}));
    EXPECT_EQ(lay.rowSelectors[2], (RECT{4, 583, 20, 595}));
    // Entries past the row count stay empty.
    EXPECT_EQ(lay.rowSelectors[3], (RECT{}));
    EXPECT_EQ(lay.panelBoxes[0], (RECT{24, 542, 800, 600}));
    EXPECT_EQ(lay.panelLabels[0], (RECT{26, 542, 46, 557}));
    // A marker starts 3 pixels inside its box and is 20 wide, 24 + 3 = 27 to 47. The text field
    // continues from there: 47 + 2 x 6 + 24 = 83.
    EXPECT_EQ(lay.valueMarkers[0][1], (RECT{27, 571, 47, 583}));
    // Texts start after the markers, two "C" and the widest name ("U123", 24).
    EXPECT_EQ(lay.valueFields[0][0], (RECT{83, 559, 796, 571}));
    EXPECT_EQ(lay.panelArea, (RECT{0, 542, 800, 600}));
    // The strip sits directly on the panel area, 542 - 21 = 521, and the graph gets the rest above
    // it. The zoom bar's place is 800 / 3 = 266 pixels at the right, from 534; without a zoom the
    // strip still runs the full width and its two texts meet at 400.
    EXPECT_EQ(lay.infoStrip, (RECT{0, 521, 800, 542}));
    EXPECT_EQ(lay.zoomBar, (RECT{534, 521, 800, 542}));
    EXPECT_EQ(lay.leftText, (RECT{10, 526, 400, 538}));
    EXPECT_EQ(lay.rightText, (RECT{400, 526, 796, 538}));
    EXPECT_EQ(lay.graphArea, (RECT{0, 0, 800, 521}));

    // A zoomed presentation leaves the strip's right third to the zoom bar.
    b.pres.m_dwZoomMode = PH_ZOOM_INTERVAL;
    // The same layout object is filled again, so the results of the first pass have to be
    // overwritten. With the strip ending at 534 the texts meet at 534 / 2 = 267 and the right one
    // stops 4 pixels before the bar.
    ph::ResizeSpace(b.pres, 800, 600, tm, lay);
    EXPECT_EQ(lay.infoStrip.right, 534);
    EXPECT_EQ(lay.rightText, (RECT{267, 526, 530, 538}));
}

TEST(PhPresViewLayout, AdditionalTextsBelowInNarrowPanelsElseBeside) {
    // Four panels; two-line rows below 2 x 78 + 20 = 176 pixels of panel width.
    struct Case {
        int width;
        int twoLines;
    };
    // The two widths lie on either side of the limit: (724 - 24) / 4 = 175 is below 176 and gives
    // two lines, 704 / 4 = 176 is not and gives one.
    for (const Case c : {Case{724, 1}, Case{728, 0}}) {
        PresBuilder b;
        b.AddScale();
        for (int j = 0; j < 4; ++j) {
            CPhValue& v = b.AddValue("U", PH_VAL_SHOWN | PH_VAL_CHANGES);
            std::strcpy(v.m_szAddName, "Tap");
            b.AddShownPanel({j});
        }
        FixedMetrics tm;
        ph::PresViewLayout lay;
        ph::ResizeSpace(b.pres, c.width, 600, tm, lay);
        // The rectangles below hold for this mode only, so another mode ends the test here instead
        // of failing one by one.
        ASSERT_EQ(lay.additionalMode, 1);
        EXPECT_EQ(lay.twoLineRows, c.twoLines) << c.width;
        const RECT& box = lay.panelBoxes[1];
        const RECT& v = lay.valueFields[1][0];
        const RECT& a = lay.addFields[1][0];
        // Right edge of the value marker: 3 pixels inside the box plus its width of 20.
        const int mr = box.left + 23;
        if (c.twoLines) {
            EXPECT_EQ(lay.rowHeight, 24);
            // nw = max(name 6, additional name 18) = 18.
            EXPECT_EQ(v, (RECT{mr + 12 + 18, v.top, box.right - 4, v.top + 12}));
            EXPECT_EQ(a, (RECT{v.left, v.top + 12, box.right - 4, v.top + 24}));
        } else {
            EXPECT_EQ(lay.rowHeight, 12);
            // Side by side, each text clears just its own name. At a panel width of 176 the split
            // is mr + 148 / 2 = mr + 74: the value runs from mr + 18 up to it, and the additional
            // text starts 18 + 12 further on, at mr + 104.
            const int split = mr + (lay.panelWidth - 28) / 2;
            EXPECT_EQ(v, (RECT{mr + 12 + 6, v.top, split, v.top + 12}));
            EXPECT_EQ(a, (RECT{split + 18 + 12, v.top, box.right - 4, v.top + 12}));
        }
    }
}

TEST(PhPresViewLayout, GraphLayoutPutsScalesLeftRightLeft) {
    PresBuilder b;
    for (int i = 0; i < 3; ++i) b.AddScale();
    b.AddValue("U");
    FixedMetrics tm;
    ph::PresViewLayout lay;
    // ResizeSpace, which otherwise sets this area, is not called here; the rectangle is the one it
    // yields for 800 x 600 with three rows.
    lay.graphArea = RECT{0, 0, 800, 521};
    ph::ResizePrestAsGraph(b.pres, lay.graphArea, tm, lay);

    EXPECT_EQ(lay.coordShown, 1);
    EXPECT_EQ(lay.scalesShown, 1);
    // The two scales on the left take 10 + 2 x 40 + 5 = 95 pixels, the one on the right 5 + 40 +
    // 10 = 55. The remaining 650 is already a multiple of 10, so no remainder has to be shared
    // out.
    EXPECT_EQ(lay.plot, (RECT{95, 31, 745, 487}));
    EXPECT_EQ((lay.plot.right - lay.plot.left) % 10, 0);
    ASSERT_EQ(lay.stripCount, 3);
    // Strips keep the order of the scales while their sides alternate, and a later scale goes
    // outside an earlier one on its side: the third ends at 50, where the first begins.
    EXPECT_EQ(lay.strips[0], (RECT{50, 31, 90, 487}));
    EXPECT_EQ(lay.strips[1], (RECT{750, 31, 790, 487}));
    EXPECT_EQ(lay.strips[2], (RECT{10, 31, 50, 487}));
    // Labels keep 7 pixels from the strip edge that faces the plot: on the left they end at 90 - 7
    // = 83, on the right they start at 750 + 7 = 757.
    EXPECT_EQ(lay.stripLabels[0], (RECT{69, 501, 83, 515}));
    EXPECT_EQ(lay.stripLabels[1], (RECT{757, 501, 771, 515}));
    EXPECT_EQ(lay.stripLabels[2], (RECT{29, 501, 43, 515}));
    // Each shown scale sized for the plot height of step 3 (27 .. 487).
    EXPECT_EQ(tm.sizedHeights, (std::vector<int>{460, 460, 460}));
}

TEST(PhPresViewLayout, GraphLayoutDropsScalesWhenNarrowAndAxisWhenLow) {
    PresBuilder b;
    for (int i = 0; i < 3; ++i) b.AddScale();
    FixedMetrics tm;
    ph::PresViewLayout lay;
    lay.graphArea = RECT{0, 0, 180, 521};
    // 180 - 144 = 36 < 60: no scales; the plot keeps the narrow width, 5 + 6 / 2 from the left.
    ph::ResizePrestAsGraph(b.pres, lay.graphArea, tm, lay);
    EXPECT_EQ(lay.scalesShown, 0);
    EXPECT_EQ(lay.plot.left, 8);
    // The 36 pixels are cut to 30, a multiple of 10, and half of the leftover 6 goes to the left,
    // so the plot runs from 8 to 8 + 30 = 38.
    EXPECT_EQ(lay.plot.right, 38);
    EXPECT_EQ(lay.plot.top, 8);

    // Below 80 pixels less the coordinate strip: no axis, the plot bottom 10 + (R - R / 2)
    // above the area's bottom with R = (height - 14 - 10) mod 10.
    for (int height : {60, 90, 95, 99}) {
        lay.graphArea = RECT{0, 0, 800, height};
        ph::ResizePrestAsGraph(b.pres, lay.graphArea, tm, lay);
        // Halving rounds down, so an odd remainder leaves its extra pixel at the bottom. Height 60
        // gives R = 6 and a margin of 10 + 3 = 13; height 95 gives R = 1 and 10 + 1 = 11.
        const int R = (height - 14 - 10) % 10;
        EXPECT_EQ(lay.coordShown, 0) << height;
        EXPECT_EQ(height - lay.plot.bottom, 10 + (R - R / 2)) << height;
    }
}

TEST(PhPresViewLayout, SignalLayoutStacksAnalogStripsAboveBitLines) {
    PresBuilder b;
    b.AddScale();
    b.AddValue("U1");
    b.AddValue("U2");
    CPhValue& bits = b.AddValue("DI", PH_VAL_SHOWN | PH_VAL_BITS, -1);
    // For a bit set the pen width field holds the number of bits, here 16 lines.
    bits.m_nPenWidth = 16;
    // Without the shown flag a value must take no strip, hence three strips for four values.
    b.AddValue("hidden", 0);
    FixedMetrics tm;
    ph::PresViewLayout lay;
    const RECT area{0, 0, 800, 521};
    ph::ResizePrestAsSignal(b.pres, area, tm, lay);

    // Pitch 4: D = 17 x 4 + 4 x 4 = 84, the bit strip 16 x 4 + 4 x 4 = 80; available
    // 521 - 7 - 20 - 10 = 484, analog strips (484 - 84) / 2 = 200.
    EXPECT_EQ(lay.coordShown, 1);
    EXPECT_EQ(lay.scalesShown, 0);
    ASSERT_EQ(lay.stripCount, 3);
    // Strips touch without gaps: 5 + 200 = 205, 205 + 200 = 405, 405 + 80 = 485. The plot is the
    // rectangle around all three.
    EXPECT_EQ(lay.strips[0], (RECT{28, 5, 788, 205}));
    EXPECT_EQ(lay.strips[1], (RECT{28, 205, 788, 405}));
    EXPECT_EQ(lay.strips[2], (RECT{28, 405, 788, 485}));
    EXPECT_EQ(lay.stripItems[2], 2);
    EXPECT_EQ(lay.stripLabels[1], (RECT{7, 205, 21, 405}));
    EXPECT_EQ(lay.plot, (RECT{28, 5, 788, 485}));

    // Without room for the axis the plot starts at 14 + 5 and the labels at 5.
    ph::ResizePrestAsSignal(b.pres, RECT{0, 0, 800, 100}, tm, lay);
    EXPECT_EQ(lay.coordShown, 0);
    EXPECT_EQ(lay.plot.left, 19);
    EXPECT_EQ(lay.stripLabels[0].left, 5);
}

TEST(PhPresViewLayout, ColumnWidthSharesAPositionAmongStepwiseValues) {
    PresBuilder b;
    b.AddScale();
    b.AddValue("A", PH_VAL_SHOWN | PH_VAL_STEPS);
    b.AddValue("B", PH_VAL_SHOWN | PH_VAL_STEPS);
    // Stepwise but not shown, so it must not count among the values that share a position; with
    // three sharers the width would be 6 / 3 = 2.
    b.AddValue("C", PH_VAL_STEPS);
    ph::PresViewLayout lay;
    lay.plot = RECT{95, 31, 745, 487};
    ph::ResizePrestForColumns(b.pres, lay);
    EXPECT_EQ(lay.columnWidth, 3); // (650 / 100) / 2
    EXPECT_EQ(lay.sideBySideColumns, 1);
    // 650 / 400 leaves 1 pixel per position, and 1 / 2 is 0: too little for two columns, so the
    // side-by-side flag has to go off again.
    b.pres.m_dwLast = 400;
    ph::ResizePrestForColumns(b.pres, lay);
    EXPECT_EQ(lay.columnWidth, 0);
    EXPECT_EQ(lay.sideBySideColumns, 0);
}

// Presentations a damaged or unusual record may bring.
TEST(PhPresViewLayout, DegeneratePresentationsStayWithinTheLayout) {
    FixedMetrics tm;
    {
        SCOPED_TRACE("no shown panel: an empty panel area, the graph as usual");
        PresBuilder b;
        b.AddScale();
        b.AddValue("U");
        ph::PresViewLayout lay;
        // With no panels the width must come out as 0 without dividing by their number. The panel
        // area keeps its 12 + 10 = 22 pixels, and 600 - 22 - 21 = 557 remain for the graph.
        ph::ResizeSpace(b.pres, 800, 600, tm, lay);
        ph::ResizePrestAsGraph(b.pres, lay.graphArea, tm, lay);
        EXPECT_EQ(lay.shownPanels, 0);
        EXPECT_EQ(lay.rowCount, 0);
        EXPECT_EQ(lay.panelWidth, 0);
        EXPECT_EQ(lay.panelAreaHeight, 22);
        EXPECT_EQ(lay.graphArea, (RECT{0, 0, 800, 557}));
        EXPECT_GT(lay.plot.right, lay.plot.left);
    }
    {
        SCOPED_TRACE("visible span 0: no columns");
        PresBuilder b;
        b.AddScale();
        b.AddValue("S", PH_VAL_SHOWN | PH_VAL_STEPS);
        // Equal ends make a span of 0, which neither the column width nor the cursor mapping may
        // divide by. The width falls back to 1 and the position to the plot's left edge.
        b.pres.m_dwFirst = b.pres.m_dwLast = 7;
        ph::PresViewLayout lay;
        ph::ResizePrestAsGraph(b.pres, RECT{0, 0, 800, 500}, tm, lay);
        EXPECT_EQ(lay.sideBySideColumns, 0);
        EXPECT_EQ(lay.columnWidth, 1);
        EXPECT_EQ(ph::CursorToScreen(7, 7, lay.plot, 7, 0.0f), lay.plot.left);
    }
    {
        SCOPED_TRACE("more shown scales and values than strips; a panel with a bad count");
        PresBuilder b;
        for (int i = 0; i < 20; ++i) b.AddScale();
        for (int i = 0; i < 20; ++i) b.AddValue("U", PH_VAL_SHOWN, i);
        b.AddShownPanel({0, 1});
        // Overwritten after two values were stored, so the layout meets a count it cannot trust
        // and has to cap the rows.
        b.pres.GetPanel(0)->m_nValues = 9;
        ph::PresViewLayout lay;
        ph::ResizeSpace(b.pres, 800, 600, tm, lay);
        EXPECT_EQ(lay.rowCount, ph::kPresMaxRows);
        // 3000 pixels leave room for all the scales, so it is the strip limit that stops the count
        // and not the rule for narrow windows.
        ph::ResizePrestAsGraph(b.pres, RECT{0, 0, 3000, 500}, tm, lay);
        EXPECT_EQ(lay.stripCount, ph::kPresMaxStrips);
        EXPECT_EQ(lay.stripItems[15], 15);
        ph::ResizePrestAsSignal(b.pres, RECT{0, 0, 800, 500}, tm, lay);
        EXPECT_EQ(lay.stripCount, ph::kPresMaxStrips);
        EXPECT_LE(lay.plot.bottom, 500);
    }
    {
        SCOPED_TRACE("bit sets wider than 32 bits count as 32, negative ones as 0");
        PresBuilder b;
        b.AddValue("DI", PH_VAL_SHOWN | PH_VAL_BITS, -1).m_nPenWidth = 1000;
        b.AddValue("DO", PH_VAL_SHOWN | PH_VAL_BITS, -1).m_nPenWidth = -5;
        ph::PresViewLayout lay;
        ph::ResizePrestAsSignal(b.pres, RECT{0, 0, 800, 521}, tm, lay);
        // The bit count is limited before the height is computed. Each bit takes one pitch of 4
        // and every four bits one more, so 32 bits need 128 + 32 = 160 pixels.
        EXPECT_EQ(lay.strips[0].bottom - lay.strips[0].top, 32 * 4 + 8 * 4);
        EXPECT_EQ(lay.strips[1].bottom - lay.strips[1].top, 0);
    }
    {
        SCOPED_TRACE("a value on no scale or on an empty or non-finite range is not paintable");
        PresBuilder b;
        CPhScale& s = b.AddScale();
        CPhValue& ok = b.AddValue("A");
        CPhValue& none = b.AddValue("B", PH_VAL_SHOWN, 5);
        // Has to succeed first: the nulls for this same value further down then come from the
        // changed range alone.
        EXPECT_NE(ph::PaintableScale(b.pres, ok), nullptr);
        EXPECT_EQ(ph::PaintableScale(b.pres, none), nullptr);
        s.m_fDispMax = s.m_fDispMin;
        EXPECT_EQ(ph::PaintableScale(b.pres, ok), nullptr);
        // NaN compares false with every number, so a test for max <= min would not catch it; the
        // limits need a check for being finite.
        s.m_fDispMax = std::numeric_limits<float>::quiet_NaN();
        EXPECT_EQ(ph::PaintableScale(b.pres, ok), nullptr);
    }
}

TEST(PhPresViewLayout, CursorToScreenRoundsToTheNearestPixel) {
    const RECT plot{100, 0, 200, 50};
    struct Case {
        DWORD first, last, index;
        float fraction;
        int x;
    };
    // With 300 steps on 100 pixels, index 1 lies at 0.33 and stays at 100, while index 2 at 0.67
    // goes to 101. An index before the first lands left of the plot and is not clamped to it. In
    // the last row the offset would be about 1.07e11, beyond an int, so it is limited to
    // 1000000000.
    const Case cases[] = {{0, 100, 0, 0.0f, 100},
                          {0, 100, 100, 0.0f, 200},
                          {0, 100, 50, 0.5f, 150},
                          {0, 300, 1, 0.0f, 100},
                          {0, 300, 2, 0.0f, 101},
                          {10, 20, 5, 0.0f, 51},
                          {0, 4, 0xFFFFFFFFu, 0.0f, 100 + 1000000000}};
    for (const Case& c : cases)
        EXPECT_EQ(ph::CursorToScreen(c.first, c.last, plot, c.index, c.fraction), c.x)
            << c.first << ".." << c.last << " at " << c.index << "+" << c.fraction;
}

} // namespace
