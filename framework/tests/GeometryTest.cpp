// The value types of framework/core/WinTypes.h: rectangles with excluded right and bottom
// edges, points and sizes, colours, MulDiv.

#include "framework/core/WinTypes.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

TEST(GeometryTest, RectangleExcludesRightAndBottomEdges) {
    const CRect r(0, 0, 10, 10);
    EXPECT_EQ(r.Width(), 10);
    EXPECT_EQ(r.Height(), 10);
    EXPECT_TRUE(r.PtInRect(CPoint(0, 0)));
    EXPECT_TRUE(r.PtInRect(CPoint(9, 9)));
    EXPECT_FALSE(r.PtInRect(CPoint(10, 5)));
    EXPECT_FALSE(r.PtInRect(CPoint(5, 10)));
    EXPECT_FALSE(r.PtInRect(CPoint(-1, 5)));
    EXPECT_TRUE(PtInRect(&r, POINT{9, 0}));
    // The free function takes a pointer and answers FALSE for a null rectangle instead of reading
    // through it.
    EXPECT_FALSE(PtInRect(nullptr, POINT{0, 0}));
}

// Empty means without area, so one side of zero or negative length is enough; null means that all
// four edges are zero. {5, 5, 5, 9} has width 5 - 5 = 0 and is empty, yet not null.
TEST(GeometryTest, EmptyAndNullRectangles) {
    struct Case {
        CRect r;
        bool empty;
        bool null;
    };
    const Case cases[] = {
        {CRect(), true, true},
        {CRect(0, 0, 1, 1), false, false},
        {CRect(5, 5, 5, 9), true, false},
        {CRect(5, 5, 9, 5), true, false},
        {CRect(9, 0, 5, 4), true, false}, // inverted: no area
    };
    for (const Case& c : cases) {
        // Comparing with 0 first turns the BOOL into a bool, so any nonzero answer counts as true.
        EXPECT_EQ(c.r.IsRectEmpty() != 0, c.empty) << c.r.left << "," << c.r.right;
        EXPECT_EQ(c.r.IsRectNull() != 0, c.null) << c.r.left << "," << c.r.right;
    }
}

TEST(GeometryTest, IntersectionAndUnion) {
    struct Case {
        CRect a, b;
        CRect both;
        BOOL overlap;
        CRect either;
    };
    const Case cases[] = {
        {{0, 0, 10, 10}, {5, 5, 15, 15}, {5, 5, 10, 10}, TRUE, {0, 0, 15, 15}},
        // touching edges share no pixel: the intersection is empty and all zero
        {{0, 0, 10, 10}, {10, 0, 20, 10}, {0, 0, 0, 0}, FALSE, {0, 0, 20, 10}},
        {{0, 0, 10, 10}, {20, 20, 30, 30}, {0, 0, 0, 0}, FALSE, {0, 0, 30, 30}},
        // an empty rectangle takes no part in a union
        {{0, 0, 10, 10}, {50, 50, 50, 60}, {0, 0, 0, 0}, FALSE, {0, 0, 10, 10}},
        {{3, 3, 3, 3}, {1, 2, 4, 5}, {0, 0, 0, 0}, FALSE, {1, 2, 4, 5}},
    };
    for (const Case& c : cases) {
        // The target starts with values that no case expects, so the rows without overlap prove
        // that IntersectRect writes zeros and does not leave the old contents.
        CRect both(99, 99, 99, 99);
        EXPECT_EQ(both.IntersectRect(&c.a, &c.b), c.overlap);
        EXPECT_EQ(both, c.both);
        EXPECT_EQ(c.a & c.b, c.both);
        EXPECT_EQ(c.a | c.b, c.either);
        // The free function must agree with the member and the operator on a plain RECT, which is
        // turned into a CRect only to be compared.
        RECT plain{};
        EXPECT_EQ(IntersectRect(&plain, &c.a, &c.b), c.overlap);
        EXPECT_EQ(CRect(plain), c.both);
    }
}

// Each step works on the rectangle the step before left behind, so the order of the calls is part
// of the expected numbers.
TEST(GeometryTest, MovingAndResizing) {
    CRect r(10, 20, 30, 50);
    r.OffsetRect(5, -5);
    EXPECT_EQ(r, CRect(15, 15, 35, 45));
    // Both edges of a direction move outwards: 15 - 2 = 13 and 35 + 2 = 37 across, 15 - 3 = 12 and
    // 45 + 3 = 48 down.
    r.InflateRect(2, 3);
    EXPECT_EQ(r, CRect(13, 12, 37, 48));
    // With four arguments each edge has its own inset: 13 + 1, 12 + 2, 37 - 3 and 48 - 4.
    r.DeflateRect(1, 2, 3, 4);
    EXPECT_EQ(r, CRect(14, 14, 34, 44));
    // The move keeps the size of 20 by 30, so the right and bottom edges follow.
    r.MoveToXY(0, 0);
    EXPECT_EQ(r, CRect(0, 0, 20, 30));
    EXPECT_EQ(r.CenterPoint(), CPoint(10, 15));
    EXPECT_EQ(r.TopLeft(), CPoint(0, 0));
    EXPECT_EQ(r.BottomRight(), CPoint(20, 30));
    EXPECT_EQ(r + CPoint(1, 1), CRect(1, 1, 21, 31));
    EXPECT_EQ(r - CSize(1, 1), CRect(-1, -1, 19, 29));

    CRect flipped(30, 40, 10, 20);
    // Swaps left with right and top with bottom where they are the wrong way round.
    flipped.NormalizeRect();
    EXPECT_EQ(flipped, CRect(10, 20, 30, 40));
    EXPECT_EQ(CRect(CPoint(1, 2), CSize(3, 4)), CRect(1, 2, 4, 6));
}

TEST(GeometryTest, PointsAndSizes) {
    const CPoint a(3, 4), b(10, 20);
    EXPECT_EQ(b - a, CSize(7, 16)); // the difference of two points is a size
    EXPECT_EQ(a + CSize(1, 1), CPoint(4, 5));
    EXPECT_EQ(-a, CPoint(-3, -4));
    CPoint c = a;
    c.Offset(2, 2);
    EXPECT_EQ(c, CPoint(5, 6));
    EXPECT_EQ(CSize(2, 3) + CSize(4, 5), CSize(6, 8));
}

TEST(GeometryTest, ColoursAreRedInTheLowByte) {
    const COLORREF c = RGB(0x12, 0x34, 0x56);
    EXPECT_EQ(c, 0x00563412u);
    EXPECT_EQ(GetRValue(c), 0x12);
    EXPECT_EQ(GetGValue(c), 0x34);
    EXPECT_EQ(GetBValue(c), 0x56);
    // 300 is 0x12C, so 0x2C remains of it, and -1 becomes 0xFF without spilling into the
    // neighbouring parts.
    EXPECT_EQ(RGB(300, -1, 0), RGB(300 & 0xFF, 0xFF, 0)); // each part is one byte
}

TEST(GeometryTest, MulDivRoundsHalfAwayFromZeroInSixtyFourBits) {
    struct Case {
        int a, b, c, result;
    };
    const Case cases[] = {
        {10, 96, 72, 13}, // 13.33
        {11, 96, 72, 15}, // 14.67
        {3, 1, 2, 2},     // 1.5 rounds up
        {-3, 1, 2, -2},   // -1.5 rounds away from zero
        {3, -1, 2, -2},
        {3, 1, -2, -2},
        {-3, -1, -2, -2},
        {10, 600, 72, 83}, // a print font at 600 dpi
        {5, 0, 7, 0},
        {7, 3, 0, -1},                        // division by zero
        {INT_MAX, INT_MAX, INT_MAX, INT_MAX}, // the product needs 64 bits
        {100000, 100000, 1000000, 10000},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.result) << c.a << " * " << c.b << " / " << c.c;
    }
}

} // namespace
