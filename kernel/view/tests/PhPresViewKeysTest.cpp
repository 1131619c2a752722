// The presentation view's cursor keys and the mapping between plot x and axis positions.

#include "kernel/view/tests/PhPresViewTestSupport.h"

#include "framework/core/RecordingDC.h"

#include <gtest/gtest.h>

namespace {

// Checks how the arrow, Home and End keys move a cursor and how a plot pixel maps to an axis
// position and back. The free functions come first, on plain numbers: the key rule through
// ph::MoveCursorByKey, the mapping as a round trip through ph::CursorToScreen and
// ph::ScreenToCursor. A fixture then sends keys to a laid-out view, where the cursor has to be
// shown before they act and the visible span 10 .. 60 bounds it.
struct KeyCase {
    const char* name;
    UINT key;
    PHCURPOS from;
    PHCURPOS to;
};

TEST(PhPresViewKeys, KeysMoveTheCursorWithinTheVisibleSpan) {
    // Visible span 3 .. 40.
    const KeyCase cases[] = {
        {"left drops the fraction", VK_LEFT, {5, 0.3f}, {5, 0.0f}},
        {"left steps back", VK_LEFT, {5, 0.0f}, {4, 0.0f}},
        {"left at first stays", VK_LEFT, {3, 0.0f}, {3, 0.0f}},
        {"left at index 0 below first", VK_LEFT, {0, 0.0f}, {3, 0.0f}},
        {"right steps on", VK_RIGHT, {5, 0.3f}, {6, 0.0f}},
        {"right at last stays", VK_RIGHT, {40, 0.0f}, {40, 0.0f}},
        {"end", VK_END, {7, 0.5f}, {40, 0.0f}},
        {"home", VK_HOME, {7, 0.5f}, {3, 0.0f}},
    };
    // A handled key returns true even when the cursor is already at its limit. The case from index
    // 0 guards the unsigned position: a plain 0 - 1 would wrap round instead of ending at 3.
    for (const KeyCase& c : cases) {
        PHCURPOS p = c.from;
        EXPECT_TRUE(ph::MoveCursorByKey(c.key, 3, 40, p)) << c.name;
        EXPECT_EQ(p.dwPos, c.to.dwPos) << c.name;
        EXPECT_FLOAT_EQ(p.fPart, c.to.fPart) << c.name;
    }
    PHCURPOS p{5, 0.3f};
    EXPECT_FALSE(ph::MoveCursorByKey(VK_UP, 3, 40, p));
    EXPECT_FALSE(ph::MoveCursorByKey('A', 3, 40, p));
    EXPECT_EQ(p.dwPos, 5u);
    EXPECT_FLOAT_EQ(p.fPart, 0.3f);
}

TEST(PhPresViewKeys, ScreenToCursorInvertsCursorToScreen) {
    const RECT plot{50, 10, 750, 400};
    for (DWORD first : {0u, 100u})
        for (DWORD index = first; index <= first + 70; index += 7) {
            // 700 pixels for 70 positions make 10 each, so index first + 7 lies at x = 50 + 70 =
            // 120 for either value of first.
            const int x = ph::CursorToScreen(first, first + 70, plot, index, 0.0f);
            const PHCURPOS p = ph::ScreenToCursor(first, first + 70, plot, x);
            EXPECT_EQ(p.dwPos, index);
            EXPECT_NEAR(p.fPart, 0.0f, 0.01f);
        }
    // Halfway between two positions, and a plot of no width.
    const PHCURPOS mid = ph::ScreenToCursor(0, 70, plot, 55);
    EXPECT_EQ(mid.dwPos, 0u);
    EXPECT_NEAR(mid.fPart, 0.5f, 1e-4f);
    // No width leaves nothing to divide by, so the result is the first position.
    const PHCURPOS none = ph::ScreenToCursor(9, 70, RECT{5, 0, 5, 10}, 5);
    EXPECT_EQ(none.dwPos, 9u);
}

class PhPresViewKeyView : public ::testing::Test {
protected:
    void SetUp() override {
        phtest::ResetPhLook();
        pres.AllocEmpty();
        phtest::AddScale(pres, "Voltage", "U", "V", 0.0f, 10.0f, 0x0000FF);
        phtest::AddValue(pres, "U1", 0, 100, 0x0000FF, [](DWORD p) { return p % 10; });
        phtest::AddShownPanel(pres, "P", {0});
        phtest::SetAxis(pres, 100);
        // The cursor starts at 0, outside this span, which shows that a hidden cursor is not even
        // pulled into it.
        pres.m_dwFirst = 10;
        pres.m_dwLast = 60;
        view.LayOutOn(dc, 800, 600);
    }
    CPhPresentation pres;
    phtest::TestPresView view{&pres};
    fw::RecordingDC dc;
};

TEST_F(PhPresViewKeyView, KeysMoveOnlyAShownCursor) {
    view.OnKeyDown(VK_END, 1, 0);
    EXPECT_EQ(view.GetCursor(0).dwPos, 0u); // hidden: untouched
    view.ShowCursor(0);
    view.OnKeyDown(VK_END, 1, 0);
    EXPECT_EQ(view.GetCursor(0).dwPos, 60u);
    view.OnKeyDown(VK_RIGHT, 1, 0);
    EXPECT_EQ(view.GetCursor(0).dwPos, 60u);
    view.OnKeyDown(VK_HOME, 1, 0);
    view.OnKeyDown(VK_LEFT, 1, 0);
    EXPECT_EQ(view.GetCursor(0).dwPos, 10u);
    // The keys never scroll.
    EXPECT_EQ(pres.m_dwFirst, 10u);
    EXPECT_EQ(pres.m_dwLast, 60u);
}

} // namespace
