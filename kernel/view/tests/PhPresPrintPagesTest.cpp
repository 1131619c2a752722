// The presentation view's print arithmetic: framework pages and copies, graph pages by zoom
// mode, numerical rows per page and the legend.

#include "kernel/view/PhPresPrintPages.h"
#include "kernel/model/PhPresentation.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using ph::PosSpan;

TEST(PhPresPrintPages, CopiesRepeatEachLogicalPageInARow) {
    EXPECT_EQ(ph::FrameworkPages(2, 3, 3), (ph::PrintPageRange{4, 9}));
    std::vector<int> logical;
    for (UINT n = 4; n <= 9; ++n) logical.push_back(ph::LogicalPage(n, 3));
    EXPECT_EQ(logical, (std::vector<int>{1, 1, 1, 2, 2, 2}));
    EXPECT_EQ(ph::FrameworkPages(1, 1, 1), (ph::PrintPageRange{1, 1}));
    // No copies count as one; a last page below the first is raised to it.
    EXPECT_EQ(ph::FrameworkPages(3, 2, 0), (ph::PrintPageRange{3, 3}));
    EXPECT_EQ(ph::LogicalPage(5, 0), 4);
}

TEST(PhPresPrintPages, GraphPagesByZoomMode) {
    // Mode 1: 100 of 1000 positions, ten pages, the last ending at 999.
    EXPECT_EQ(ph::CountGraphPages(PH_ZOOM_INTERVAL, 1000, 100, 0), (ph::GraphPaging{10, true}));
    EXPECT_EQ(ph::GraphPageSpan(0, PH_ZOOM_INTERVAL, 1000, 100, {}, {}), (PosSpan{0, 100}));
    EXPECT_EQ(ph::GraphPageSpan(9, PH_ZOOM_INTERVAL, 1000, 100, {}, {}), (PosSpan{900, 999}));
    // A remainder beyond the last full page gives one page more.
    EXPECT_EQ(ph::CountGraphPages(PH_ZOOM_INTERVAL, 1050, 100, 0).pages, 11);
    // Mode 2: page p from mark p to mark p + 1, the last to the last position.
    const DWORD marks[] = {0, 300, 700};
    EXPECT_EQ(ph::CountGraphPages(PH_ZOOM_MARKS, 1000, 300, 3), (ph::GraphPaging{3, true}));
    EXPECT_EQ(ph::GraphPageSpan(1, PH_ZOOM_MARKS, 1000, 0, marks, {}), (PosSpan{300, 700}));
    EXPECT_EQ(ph::GraphPageSpan(2, PH_ZOOM_MARKS, 1000, 0, marks, {}), (PosSpan{700, 999}));
    EXPECT_EQ(ph::GraphPageSpan(5, PH_ZOOM_MARKS, 1000, 0, marks, {}), (PosSpan{0, 999}));
    // Mode 0: one page of the whole axis, "Displayed only" not offered.
    EXPECT_EQ(ph::CountGraphPages(PH_ZOOM_NONE, 1000, 999, 0), (ph::GraphPaging{1, false}));
    EXPECT_EQ(ph::GraphPageSpan(0, PH_ZOOM_NONE, 1000, 999, {}, {0, 999}), (PosSpan{0, 999}));
    // A zero span never divides.
    EXPECT_EQ(ph::CountGraphPages(PH_ZOOM_INTERVAL, 1000, 0, 0).pages, 1);
}

TEST(PhPresPrintPages, NumericalRowsFollowWhatFitsEachPage) {
    // 60 lines and a part (R = 58): page 0 holds 44 rows, the later pages 56.
    const int lh = 10, height = 605;
    EXPECT_EQ(ph::NumericFirstRow(0, 7, height, lh), 7u);
    EXPECT_EQ(ph::NumericFirstRow(1, 7, height, lh), 7u + 44);
    EXPECT_EQ(ph::NumericFirstRow(2, 7, height, lh), 7u + 100);
    EXPECT_EQ(ph::NumericPageCount(44, height, lh), 1);
    EXPECT_EQ(ph::NumericPageCount(45, height, lh), 2);
    EXPECT_EQ(ph::NumericPageCount(100, height, lh), 2);
    EXPECT_EQ(ph::NumericPageCount(101, height, lh), 3);
    // A page of exactly 60 lines holds one row fewer on each page; no row is skipped.
    EXPECT_EQ(ph::NumericRowsOnPage(0, 600, lh), 43);
    EXPECT_EQ(ph::NumericRowsOnPage(1, 600, lh), 55);
    EXPECT_EQ(ph::NumericFirstRow(2, 0, 600, lh), 98u);
    // A page too small for the header holds no row on page 0; the later pages still advance
    // (never backwards, never / 0).
    EXPECT_EQ(ph::NumericRowsOnPage(0, 100, lh), 0);
    EXPECT_EQ(ph::NumericRowsOnPage(1, 100, lh), 5);
    EXPECT_EQ(ph::NumericFirstRow(1, 0, 100, lh), 0u);
    EXPECT_EQ(ph::NumericFirstRow(3, 0, 100, lh), 2u * 5);
    EXPECT_EQ(ph::NumericPageCount(10, 100, lh), 3);
    EXPECT_EQ(ph::NumericPageCount(10, 100, 0), 10);
}

TEST(PhPresPrintPages, LegendOfSixValuesInTwoColumns) {
    const RECT page{0, 0, 1000, 800};
    const auto two = ph::LayOutLegend(page, 10, 20, 6, 50, 60, 100, true);
    EXPECT_EQ(two.width, 100 + 20 + 60 + 50 + 10);
    ASSERT_TRUE(two.twoColumns);
    ASSERT_EQ(two.rows.size(), 6u);
    const std::vector<POINT> expected{{520, 40}, {520, 60}, {520, 80},
                                      {760, 40}, {760, 60}, {760, 80}};
    for (size_t k = 0; k < 6; ++k) {
        EXPECT_EQ(two.rows[k].x, expected[k].x) << k;
        EXPECT_EQ(two.rows[k].y, expected[k].y) << k;
    }
    EXPECT_EQ(two.bottom, 100);
    // One value in two columns stands in the right one.
    const auto single = ph::LayOutLegend(page, 10, 20, 1, 50, 60, 100, true);
    ASSERT_TRUE(single.twoColumns);
    EXPECT_EQ(single.rows.at(0).x, 1000 - 240);
    EXPECT_EQ(single.rows.at(0).y, 40);
    EXPECT_EQ(single.bottom, 60);
    // Too narrow for two: one column at the right edge.
    const auto one = ph::LayOutLegend(RECT{0, 0, 400, 800}, 10, 20, 3, 50, 60, 100, false);
    EXPECT_FALSE(one.twoColumns);
    EXPECT_EQ(one.rows[2].x, 400 - 230);
    EXPECT_EQ(one.rows[2].y, 80);
    EXPECT_EQ(one.bottom, 100);
}

} // namespace
