/*
 * Checks that the zoom bar is a visible horizontal child at the given place and that its scrolling
 * reaches the owner window. The bar sends its codes to the owner's OnHScroll, and the owner sets
 * the new position on the bar it is handed.
 */
#include "kernel/view/WZoom.h"

#include "kernel/view/tests/PhCursorViewTestSupport.h"

#include <QScrollBar>

#include <gtest/gtest.h>

#include <vector>

namespace {

// The view's side of the zoom bar: it is told of the scrolling and moves the bar itself.
class ZoomOwner final : public CWnd {
public:
    void OnHScroll(UINT code, UINT pos, CScrollBar* bar) override {
        codes.push_back(code);
        if (bar && code == SB_THUMBPOSITION) bar->SetScrollPos(static_cast<int>(pos));
        source = bar;
    }
    std::vector<UINT> codes;
    CScrollBar* source = nullptr;
};

} // namespace

TEST(ZoomBar, AHorizontalChildBarReportingToItsView) {
    CPhPresentation pres;
    phtest::TestCursorView view;
    view.presentation = &pres;
    ZoomOwner owner;
    ASSERT_TRUE(owner.Create(nullptr, "view", WS_VISIBLE, CRect(0, 0, 400, 300), nullptr, 0));
    CWZoom zoom(&view);
    EXPECT_EQ(zoom.GetPresentation(), &pres);
    ASSERT_TRUE(zoom.CreateZoom(&owner, CRect(0, 280, 400, 296)));
    EXPECT_EQ(owner.GetDlgItem(IDC_PH_WZOOM), &zoom);
    auto* bar = qobject_cast<QScrollBar*>(zoom.GetSafeHwnd());
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->orientation(), Qt::Horizontal);
    EXPECT_TRUE(bar->isVisible());
    // CRect gives edges, QRect a size: 296 - 280 is the height 16.
    EXPECT_EQ(bar->geometry(), QRect(0, 280, 400, 16));

    zoom.SetScrollRange(0, 9);
    zoom.Scroll(SB_THUMBPOSITION, 4);
    EXPECT_EQ(owner.source, &zoom);
    EXPECT_EQ(zoom.GetScrollPos(), 4);
    // One scroll brings at least two codes, the position and then the closing SB_ENDSCROLL, which
    // the owner records without moving the bar.
    ASSERT_GE(owner.codes.size(), 2u);
    EXPECT_EQ(owner.codes.back(), SB_ENDSCROLL);
    zoom.DestroyWindow();
    owner.DestroyWindow();
}
