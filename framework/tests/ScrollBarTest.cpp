/*
 * Drives scroll bars, both as controls and as parts of a window, and checks the limits on their
 * position and what their owner is told. A call of Scroll reaches the owner's OnHScroll or
 * OnVScroll, and both go through Take, which records the call and may set the bar's new position.
 * The fixture gives each test a fresh top-level owner as parent of its bars and windows. The last
 * test uses the same owner to put controls made at run time where a placeholder stood.
 */
#include "framework/gui/ScrollBar.h"

#include "framework/gui/ControlPlace.h"
#include "framework/gui/Controls.h"

#include <QHBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A window that records the scrolling it is told of and, like the windows of the system, sets
// the bar's position itself for line steps.
class ScrollOwner : public CWnd {
public:
    struct Call {
        bool horz;
        UINT code;
        UINT pos;
        CScrollBar* bar;
    };
    void OnHScroll(UINT code, UINT pos, CScrollBar* bar) override { Take(true, code, pos, bar); }
    void OnVScroll(UINT code, UINT pos, CScrollBar* bar) override { Take(false, code, pos, bar); }

    std::vector<Call> calls;
    // When false, the owner only records, which shows that a bar does not move by itself.
    bool follow = true;

private:
    void Take(bool horz, UINT code, UINT pos, CScrollBar* bar) {
        // Recorded before the early return, so calls that the owner does not act on are counted
        // too.
        calls.push_back({horz, code, pos, bar});
        // The bar is null when a window's own scroll bar reports, so it must be checked before it
        // is used below.
        if (!follow || !bar || code != SB_LINEDOWN) return;
        bar->SetScrollPos(bar->GetScrollPos() + 1);
    }
};

class ScrollBars : public ::testing::Test {
protected:
    ScrollBars() { owner.Create(nullptr, "owner", WS_VISIBLE, CRect(0, 0, 300, 200), nullptr, 0); }
    // Runs after the locals of the test body are gone, so their destructors still find the parent
    // window in place.
    ~ScrollBars() override { owner.DestroyWindow(); }
    ScrollOwner owner;
};

SCROLLINFO Info(int nMin, int nMax, UINT page, int pos) {
    SCROLLINFO si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    si.nMin = nMin;
    si.nMax = nMax;
    si.nPage = page;
    si.nPos = pos;
    return si;
}

} // namespace

TEST_F(ScrollBars, PageLeavesMaxLessPagePlusOneAsTheHighestPosition) {
    CScrollBar bar;
    ASSERT_TRUE(bar.Create(WS_CHILD | WS_VISIBLE | SBS_HORZ, CRect(0, 0, 200, 16), &owner, 5));
    struct Case {
        // The expected limit is nMax - max(page - 1, 0), but not below nMin, and kept is pos held
        // to that limit. For the first case 99 - 9 = 90, so 95 becomes 90. For the third 5 - 9 =
        // -4, which is raised to nMin, 0.
        int nMin, nMax;
        UINT page;
        int pos, limit, kept;
    } const cases[] = {
        {0, 99, 10, 95, 90, 90}, // a page of 10 over 100 positions
        {0, 99, 0, 95, 99, 95},  // no page: the maximum itself
        {0, 5, 10, 3, 0, 0},     // a page larger than the range: nothing to scroll
        {10, 20, 1, 25, 20, 20},
    };
    for (const Case& c : cases) {
        const SCROLLINFO in = Info(c.nMin, c.nMax, c.page, c.pos);
        // The same bar serves all cases, so each call has to replace the range, page and position
        // of the one before.
        ASSERT_TRUE(bar.SetScrollInfo(&in));
        EXPECT_EQ(bar.GetScrollLimit(), c.limit) << c.nMax << "/" << c.page;
        EXPECT_EQ(bar.GetScrollPos(), c.kept) << c.nMax << "/" << c.page;
        SCROLLINFO out;
        ASSERT_TRUE(bar.GetScrollInfo(&out));
        EXPECT_EQ(out.nMin, c.nMin);
        EXPECT_EQ(out.nMax, c.nMax); // as given, not the limit
        EXPECT_EQ(out.nPage, c.page);
    }
    EXPECT_EQ(owner.GetDlgItem(5), &bar);
}

TEST_F(ScrollBars, TheOwnerIsToldAndSetsThePosition) {
    CScrollBar bar;
    ASSERT_TRUE(bar.Create(WS_CHILD | WS_VISIBLE | SBS_VERT, CRect(0, 0, 16, 100), &owner, 6));
    // The highest position here is 49 - 4 = 45, so the limit does not affect the positions 10 and
    // 11 used below.
    const SCROLLINFO in = Info(0, 49, 5, 10);
    bar.SetScrollInfo(&in);

    bar.Scroll(SB_LINEDOWN);
    // Asserted, not just expected, because the next lines index into calls.
    ASSERT_EQ(owner.calls.size(), 1u);
    EXPECT_FALSE(owner.calls[0].horz);
    EXPECT_EQ(owner.calls[0].code, SB_LINEDOWN);
    EXPECT_EQ(owner.calls[0].bar, &bar);
    EXPECT_EQ(bar.GetScrollPos(), 11); // where the owner put it

    owner.follow = false;
    // Calls pile up over the test; clearing them lets each step count from index 0.
    owner.calls.clear();
    bar.Scroll(SB_PAGEDOWN);
    ASSERT_EQ(owner.calls.size(), 1u);
    EXPECT_EQ(owner.calls[0].code, SB_PAGEDOWN);
    EXPECT_EQ(bar.GetScrollPos(), 11); // an owner that does not move it: it stays

    owner.calls.clear();
    bar.Scroll(SB_THUMBPOSITION, 30);
    // One move of the thumb is told as a sequence: tracking, the final position, then the end of
    // scrolling.
    ASSERT_EQ(owner.calls.size(), 3u);
    EXPECT_EQ(owner.calls[0].code, SB_THUMBTRACK);
    EXPECT_EQ(owner.calls[0].pos, 30u);
    EXPECT_EQ(owner.calls[1].code, SB_THUMBPOSITION);
    EXPECT_EQ(owner.calls[1].pos, 30u);
    EXPECT_EQ(owner.calls[2].code, SB_ENDSCROLL);
}

TEST_F(ScrollBars, WindowScrollBarsTakeScrollInfo) {
    ScrollOwner win;
    ASSERT_TRUE(win.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL,
                           CRect(0, 0, 200, 150), &owner, 7));
    ASSERT_TRUE(fw::SetScrollInfo(win, SB_VERT, Info(0, 99, 20, 90)));
    // Asked for 90, but the limit is 99 - 19 = 80.
    EXPECT_EQ(win.GetScrollPos(SB_VERT), 80);
    SCROLLINFO out;
    ASSERT_TRUE(fw::GetScrollInfo(win, SB_VERT, out));
    EXPECT_EQ(out.nMax, 99);
    EXPECT_EQ(out.nPage, 20u);

    fw::ScrollWindowBar(win, SB_VERT, SB_PAGEUP);
    ASSERT_EQ(win.calls.size(), 1u);
    EXPECT_EQ(win.calls[0].code, SB_PAGEUP);
    EXPECT_EQ(win.calls[0].bar, nullptr);     // a window scroll bar, not a control
    // Take leaves the position alone here, as it gets no bar and the code is not SB_LINEDOWN.
    EXPECT_EQ(win.GetScrollPos(SB_VERT), 80); // the window did not move it

    ScrollOwner plain;
    ASSERT_TRUE(
        plain.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 50, 50), &owner, 8));
    EXPECT_FALSE(fw::SetScrollInfo(plain, SB_VERT, Info(0, 9, 1, 0))); // no bar
}

TEST_F(ScrollBars, ControlMadeAtRunTimeTakesThePlaceholdersCell) {
    CStatic first;
    CStatic place;
    ASSERT_TRUE(first.Create("label", WS_CHILD | WS_VISIBLE, CRect(), &owner, 10));
    ASSERT_TRUE(place.Create("", WS_CHILD | WS_VISIBLE, CRect(), &owner, 11));
    // Built on the owner's widget, which becomes the layout's parent, so Qt deletes the layout
    // along with it.
    auto* row = new QHBoxLayout(owner.GetSafeHwnd());
    row->addWidget(first.GetSafeHwnd());
    row->addWidget(place.GetSafeHwnd());

    CEdit edit;
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | ES_MULTILINE, CRect(), &owner, 12));
    ASSERT_TRUE(fw::PutInPlaceOf(edit, place));
    // The label has index 0 and the placeholder had 1; the edit takes that index and the
    // placeholder leaves the layout.
    EXPECT_EQ(row->indexOf(edit.GetSafeHwnd()), 1);
    EXPECT_EQ(row->indexOf(place.GetSafeHwnd()), -1);
    EXPECT_TRUE(place.GetSafeHwnd()->isHidden());
    EXPECT_EQ(owner.GetDlgItem(11), &place); // the placeholder keeps its id

    // Outside the layout the control takes the placeholder's geometry.
    CStatic loose;
    ASSERT_TRUE(loose.Create("", WS_CHILD | WS_VISIBLE, CRect(20, 30, 120, 60), &owner, 13));
    CEdit other;
    ASSERT_TRUE(other.Create(WS_CHILD | WS_VISIBLE, CRect(), &owner, 14));
    ASSERT_TRUE(fw::PutInPlaceOf(other, loose));
    // CRect holds edges and QRect a size: 120 - 20 = 100 wide and 60 - 30 = 30 high.
    EXPECT_EQ(other.GetSafeHwnd()->geometry(), QRect(20, 30, 100, 30));
}
