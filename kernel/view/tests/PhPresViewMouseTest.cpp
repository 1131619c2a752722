// The presentation view's mouse: the hit test, selection by press and release, and dragging the
// cursor inside the plot.

#include "kernel/view/tests/PhPresViewTestSupport.h"

#include "framework/core/RecordingDC.h"
#include "framework/gui/Menu.h"

#include <gtest/gtest.h>

namespace {

// Drives a laid-out view with mouse messages aimed at the centres of its own layout rectangles, so
// the points follow the layout rather than fixed coordinates. The hit test turns a point into a
// kind, an item and a panel, and presses and context menus act on that result. A press leaves
// state behind for the messages after it: whether the release deselects, and whether moves drag
// the cursor. The tests therefore depend on the order of press, move and release, and read the
// outcome from value flags, the cursor and the popup shown.
POINT Inside(const RECT& r) {
    return POINT{r.left + (r.right - r.left) / 2, r.top + (r.bottom - r.top) / 2};
}

class PhPresViewMouse : public ::testing::Test {
protected:
    void SetUp() override {
        phtest::ResetPhLook();
        pres.AllocEmpty();
        phtest::AddScale(pres, "Voltage", "U", "V", 0.0f, 10.0f, 0x0000FF);
        phtest::AddValue(pres, "U1", 0, 200, 0x0000FF, [](DWORD p) { return p % 10; });
        phtest::AddValue(pres, "U2", 0, 200, 0x00FF00, [](DWORD p) { return p % 7; });
        phtest::AddShownPanel(pres, "Voltages", {0, 1});
        phtest::SetAxis(pres, 200);
        view.LayOutOn(dc, 800, 600);
    }
    int Hit(POINT p, int* item, int* panel) { return view.GetClickOb(&p, item, panel); }
    void Press(POINT p) { view.OnLButtonDown(MK_LBUTTON, CPoint(p.x, p.y)); }
    void Release(POINT p) { view.OnLButtonUp(0, CPoint(p.x, p.y)); }
    bool ValueSelected(int i) const { return pres.GetValue(i)->m_dwFlags & PH_VAL_SELECTED; }

    CPhPresentation pres;
    phtest::TestPresView view{&pres};
    fw::RecordingDC dc;
};

TEST_F(PhPresViewMouse, HitKindsOfTheLaidOutView) {
    const ph::PresViewLayout& L = view.GetLayout();
    // The cases below read strip 0, which is filled only if the scale got a strip.
    ASSERT_GT(L.stripCount, 0);
    struct Case {
        const char* name;
        POINT point;
        int kind;
        int item;
        int panel;
    };
    const Case cases[] = {
        {"plot", Inside(L.plot), ph::kHitPlot, 0, 0},
        {"scale strip", Inside(L.strips[0]), ph::kHitScale, L.stripItems[0], 0},
        {"row selector", Inside(L.rowSelectors[1]), ph::kHitRow, 1, 0},
        {"panel label", Inside(L.panelLabels[0]), ph::kHitPanelLabel, 0, 0},
        {"value marker", Inside(L.valueMarkers[0][1]), ph::kHitValue, 1, 0},
        {"outside", POINT{-5, -5}, ph::kHitNone, 0, 0},
    };
    for (const Case& c : cases) {
        // Starting from -1 proves that both outputs are written on each kind of hit, with 0 where
        // they do not apply, even when nothing is hit.
        int item = -1, panel = -1;
        EXPECT_EQ(Hit(c.point, &item, &panel), c.kind) << c.name;
        EXPECT_EQ(item, c.item) << c.name;
        EXPECT_EQ(panel, c.panel) << c.name;
    }
}

TEST_F(PhPresViewMouse, PressSelectsAndPressReleaseOnASelectedItemDeselects) {
    const POINT marker = Inside(view.GetLayout().valueMarkers[0][0]);
    Press(marker);
    EXPECT_TRUE(ValueSelected(0));
    Release(marker);
    EXPECT_TRUE(ValueSelected(0)); // the release of the selecting click keeps it
    // The value is already selected, so this press only prepares the deselection; the flag changes
    // on release.
    Press(marker);
    EXPECT_TRUE(ValueSelected(0));
    Release(POINT{-5, -5}); // released elsewhere: not tested again
    EXPECT_FALSE(ValueSelected(0));
}

TEST_F(PhPresViewMouse, PlotClickMovesOnlyAShownCursorAndDragsWithinThePlot) {
    const RECT& plot = view.GetLayout().plot;
    const POINT mid = Inside(plot);
    Press(mid);
    Release(mid);
    EXPECT_FALSE(view.IsCursorShown(0));
    EXPECT_EQ(view.GetCursor(0).dwPos, 0u);

    view.ShowCursor(0);
    Press(mid);
    const DWORD atClick = view.GetCursor(0).dwPos;
    // The middle of positions 0 .. 199 is 99.5, and the tolerance of 1 covers the pixel rounding.
    EXPECT_NEAR(double(atClick), 100.0, 1.0);
    // 300 pixels beyond the edge, the drag goes on and the cursor stops at the last visible
    // position, 199.
    view.OnMouseMove(MK_LBUTTON, CPoint(plot.right + 300, mid.y));
    EXPECT_EQ(view.GetCursor(0).dwPos, 199u);
    view.OnMouseMove(MK_LBUTTON, CPoint(plot.left - 300, mid.y));
    EXPECT_EQ(view.GetCursor(0).dwPos, 0u);
    Release(mid);
    EXPECT_FALSE(view.m_bCursorDrag);
    view.OnMouseMove(MK_LBUTTON, CPoint(mid.x, mid.y));
    EXPECT_EQ(view.GetCursor(0).dwPos, 0u); // no drag after the release
}

TEST_F(PhPresViewMouse, ContextMenuLeavesNoPendingClick) {
    const POINT marker = Inside(view.GetLayout().valueMarkers[0][1]);
    Press(marker); // selects value 1
    Release(marker);
    // Without a selected value the stray release below would have nothing to deselect and prove
    // nothing.
    ASSERT_TRUE(ValueSelected(1));
    view.OnContextMenu(&view, CPoint(marker.x, marker.y));
    EXPECT_EQ(view.GetClickedItem(), 1);
    Release(marker); // a stray release must not deselect
    EXPECT_TRUE(ValueSelected(1));
}

// The first command of the popup shown last.
UINT g_firstShown = 0;

TEST_F(PhPresViewMouse, ContextMenusFollowTheHit) {
    auto& module = fw::RegisterResourceModule("PresViewMenuTest", fw::ModuleRole::Library);
    ph::AddPresViewMenu(module);
    // The lambda captures nothing, so it reports through the global. An empty menu reads as 0, the
    // same as no popup.
    fw::SetPopupChooser([](CMenu* menu) -> UINT {
        g_firstShown = menu->GetMenuItemCount() ? menu->GetMenuItemID(0) : 0;
        return 0u;
    });
    const ph::PresViewLayout& L = view.GetLayout();
    struct Case {
        POINT point;
        UINT first; // the first command of the submenu, 0 when none pops up
    };
    const Case cases[] = {
        {Inside(L.plot), 48085},           {Inside(L.strips[0]), 48208},
        {Inside(L.panelLabels[0]), 48101}, {Inside(L.valueMarkers[0][1]), 48194},
        {Inside(L.rowSelectors[0]), 0},    {POINT{-5, -5}, 0},
    };
    for (const Case& c : cases) {
        // Cleared for each case, since the chooser does not run when no menu pops up and the
        // previous command would remain.
        g_firstShown = 0;
        view.OnContextMenu(&view, CPoint(c.point.x, c.point.y));
        EXPECT_EQ(g_firstShown, c.first) << c.point.x << "," << c.point.y;
    }
    // The chooser and the module are registered outside the fixture and would carry over into
    // later tests. The loop uses EXPECT, not ASSERT, so a mismatch still gets here.
    fw::SetPopupChooser(nullptr);
    fw::UnregisterResourceModule("PresViewMenuTest");
}

} // namespace
