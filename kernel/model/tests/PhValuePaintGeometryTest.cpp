#include "kernel/model/PhValuePaintGeometry.h"

#include "framework/core/GdiObjects.h"
#include "kernel/testsupport/PhValuePaintTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>

namespace ph {
// Printed as the painter would call it.
void PrintTo(const PenStep& s, std::ostream* os) {
    *os << (s.draw ? "Line(" : "Move(") << s.x << "," << s.y << ")";
}
void PrintTo(const Column& c, std::ostream* os) {
    *os << "{" << c.rect.left << "," << c.rect.top << "," << c.rect.right << "," << c.rect.bottom
        << "}";
}
} // namespace ph

namespace {

using ph::PenPath;
using ph::test::kNo;
using ph::test::MakeValue;
using ph::test::Record;

constexpr ph::PenStep Move(int x, int y) {
    return {false, x, y};
}
constexpr ph::PenStep Line(int x, int y) {
    return {true, x, y};
}

ph::PositionScale Xs(const PHPAINTVAL& paint) {
    const auto xs = ph::MakePositionScale(paint);
    EXPECT_TRUE(xs.has_value());
    return xs.value_or(ph::PositionScale{0, 1, 0, 1});
}
ph::LevelScale Ys(const PHPAINTVAL& paint) {
    const auto ys = ph::MakeLevelScale(paint);
    EXPECT_TRUE(ys.has_value());
    return ys.value_or(ph::LevelScale{0, 1, 0, 1, 1});
}

PenPath Cont(const CPhValue& v, const PHPAINTVAL& paint, bool allDots = false) {
    const ph::PositionScale xs = Xs(paint);
    return ph::ContPath(v, paint, xs, Ys(paint), ph::ThinningStep(xs, allDots));
}
PenPath Steps(const CPhValue& v, const PHPAINTVAL& paint) {
    const ph::PositionScale xs = Xs(paint);
    return ph::StepsPath(v, paint, xs, Ys(paint), ph::ThinningStep(xs, false));
}

} // namespace

TEST(ValuePaintGeometry, PositionsMapInSixtyFourBits) {
    struct Case {
        RECT rect;
        DWORD first, last;
        uint64_t p;
        int x;
    } const cases[] = {
        {{10, 0, 110, 50}, 0, 10, 0, 10},
        {{10, 0, 110, 50}, 0, 10, 3, 40},
        {{10, 0, 110, 50}, 0, 10, 10, 110},
        {{0, 0, 7, 50}, 100, 103, 101, 2}, // truncated
        {{0, 0, 7, 50}, 100, 103, 102, 4},
        // a long record on a printed plot: (p - first) x W is far beyond 32 bits
        {{0, 0, 6000, 50}, 0, 3000000, 2999999, 5999},
        {{0, 0, 6000, 50}, 0, 3000000, 1500000, 3000},
        {{-20, 0, 20, 50}, 4294000000u, 4294967295u, 4294967295u, 20},
    };
    for (const Case& c : cases) {
        const PHPAINTVAL paint = Record(c.rect, 0, 1, c.first, c.last);
        EXPECT_EQ(ph::PositionX(Xs(paint), c.p), c.x) << c.first << ".." << c.last << " " << c.p;
    }
}

TEST(ValuePaintGeometry, LevelsTruncateAndStayNearThePlot) {
    constexpr int kFar = ph::kOverreach;
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float min, max;
        double v;
        int y;
    } const cases[] = {
        {0, 100, 0, 110},  // 0.1 rounds nothing at the bottom
        {0, 100, 100, 11}, // trunc(-99.9): the top level lies one below the top edge
        {0, 100, 50, 61},           {0, 100, 25, 86},
        {0, 100, -10, 120},                          // below the plot
        {-1, 1, 0.5, 36},           {100, 0, 0, 11}, // a reversed range turns the plot over
        {0, 100, 1e30, 10 - kFar},  {0, 100, -1e30, 110 + kFar},
        {0, 100, kNaN, 110 + kFar}, {0, 100, 1e6, 110 - 999999}, // within the band: as it is
    };
    for (const Case& c : cases) {
        const PHPAINTVAL paint = Record({0, 10, 40, 110}, c.min, c.max, 0, 4);
        EXPECT_EQ(ph::NumberY(Ys(paint), c.v), c.y) << c.min << ".." << c.max << " " << c.v;
    }
}

TEST(ValuePaintGeometry, NothingToPaintOutsideTheLimits) {
    constexpr float kInf = std::numeric_limits<float>::infinity();
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        RECT rect;
        DWORD first, last;
        bool positions;
        float min, max;
        bool levels;
    } const cases[] = {
        {{0, 0, 1, 10}, 0, 1, true, 0, 1, true},
        {{5, 0, 5, 10}, 0, 10, false, 0, 0, false},    // no width; an empty range
        {{5, 0, 4, 10}, 0, 10, false, kInf, 1, false}, // negative width
        {{0, 0, 100, 10}, 7, 7, false, 0, kNaN, false},
        {{0, 0, 100, 10}, 8, 7, false, -kInf, kInf, false},
        {{0, 0, 100, 0}, 0, 1, true, -3.4e38f, 3.4e38f, true}, // no height still maps
    };
    for (const Case& c : cases) {
        const PHPAINTVAL paint = Record(c.rect, c.min, c.max, c.first, c.last);
        EXPECT_EQ(ph::MakePositionScale(paint).has_value(), c.positions) << c.first << c.last;
        EXPECT_EQ(ph::MakeLevelScale(paint).has_value(), c.levels) << c.min << " " << c.max;
    }
}

TEST(ValuePaintGeometry, ThinningPaintsAboutOnePointInTwoPixelColumns) {
    struct Case {
        DWORD span;
        int width;
        bool allDots;
        uint64_t step;
    } const cases[] = {
        {10, 100, false, 1},      {100, 100, false, 2},
        {199, 100, false, 2},     {200, 100, false, 4},
        {43200, 1600, false, 54}, {2600000, 1600, false, 3250},
        {43200, 1600, true, 1},   {4294967295u, 1, false, 8589934590u},
    };
    for (const Case& c : cases) {
        const PHPAINTVAL paint = Record({0, 0, c.width, 10}, 0, 1, 0, c.span);
        EXPECT_EQ(ph::ThinningStep(Xs(paint), c.allDots), c.step) << c.span << "/" << c.width;
    }
}

TEST(ValuePaintGeometry, ContinuousLineGapsAndClipping) {
    struct Case {
        const char* what;
        float min, max;
        std::vector<float> samples;
        PenPath path;
    } const cases[] = {
        // the missing first sample stands at the y of 0, and no segment leaves it
        {"marker first",
         0,
         100,
         {kNo, 50, 60, 70},
         {Move(0, 100), Move(10, 51), Line(20, 41), Line(30, 31)}},
        // out through the top edge and back in; the stretch between lies wholly above the plot
        {"both ends above",
         0,
         100,
         {50, 150, 160, 50},
         {Move(0, 51), Line(5, 0), Move(25, 0), Line(30, 51)}},
        // out through the bottom edge and back: drawn up to the edge, from the edge
        {"below", 10, 110, {60, 0, 60}, {Move(0, 51), Line(8, 100), Move(11, 100), Line(20, 51)}},
        // the same with a missing sample (at the y of 0, below the plot): moves only
        {"gap below",
         10,
         110,
         {60, kNo, 60},
         {Move(0, 51), Move(8, 100), Move(11, 100), Move(20, 51)}},
        // no number at all is a gap too
        {"NaN",
         0,
         100,
         {50, std::numeric_limits<float>::quiet_NaN(), 50},
         {Move(0, 51), Move(10, 100), Move(20, 51)}},
    };
    for (const Case& c : cases) {
        const auto v = MakeValue(0, 0, c.samples);
        const PHPAINTVAL paint = Record({0, 0, 30, 100}, c.min, c.max, 0, 3);
        EXPECT_EQ(Cont(*v, paint), c.path) << c.what;
    }
}

TEST(ValuePaintGeometry, ContinuousLineThinsOnTheVisibleGrid) {
    std::vector<float> samples(1000, 50.0f);
    const auto v = MakeValue(0, 0, samples);
    const PHPAINTVAL paint = Record({0, 0, 100, 100}, 0, 100, 0, 999);
    // S / W = 9: every 18th position, 0 .. 990
    const PenPath thinned = Cont(*v, paint);
    ASSERT_EQ(thinned.size(), 56u);
    EXPECT_EQ(thinned[1], Line(1, 51)); // position 18
    EXPECT_EQ(thinned.back(), Line(99, 51));
    EXPECT_EQ(Cont(*v, paint, /*allDots=*/true).size(), 1000u);

    // a value that starts and ends inside the visible span keeps the grid of the first visible
    // position: 0, 18, ... from its first position 100 to its last 199
    const auto inner = MakeValue(0, 100, std::vector<float>(100, 50.0f));
    const PenPath part = Cont(*inner, paint);
    ASSERT_EQ(part.size(), 6u); // 108, 126, 144, 162, 180, 198
    EXPECT_EQ(part.front(), Move(10, 51));
    EXPECT_EQ(part.back(), Line(19, 51));
    // a visible span wholly past the value paints nothing
    EXPECT_TRUE(Cont(*inner, Record({0, 0, 100, 100}, 0, 100, 200, 999)).empty());
}

TEST(ValuePaintGeometry, StepsRisersAndTreads) {
    struct Case {
        const char* what;
        DWORD flags;
        std::vector<float> samples;
        PenPath path;
    } const cases[] = {
        // a missing level leaves its interval out; a level above the plot keeps its risers
        {"start-stamped",
         PH_VAL_STEPS,
         {20, 40, kNo, 150, 30},
         {Move(0, 81), Line(10, 81), Line(10, 61), Line(20, 61), Move(30, 0), Move(40, 0),
          Line(40, 71), Line(50, 71)}},
        {"end-stamped",
         PH_VAL_STEPS | PH_VAL_ENDSTAMP,
         {20, 40, kNo, 150, 30},
         {Move(0, 61), Line(10, 61), Move(20, 0), Move(30, 0), Line(30, 71), Line(40, 71)}},
        // two levels above the plot in a row: no riser between them
        {"clipped twice",
         PH_VAL_STEPS,
         {150, 160, 50},
         {Move(0, 0), Move(10, 0), Move(20, 0), Line(20, 51), Line(30, 51)}},
    };
    for (const Case& c : cases) {
        const auto v = MakeValue(c.flags, 0, c.samples);
        EXPECT_EQ(Steps(*v, Record({0, 0, 50, 100}, 0, 100, 0, 5)), c.path) << c.what;
    }

    // an end-stamped value's first sample covers the interval before its position
    const auto late = MakeValue(PH_VAL_STEPS | PH_VAL_ENDSTAMP, 2, {40});
    EXPECT_EQ(Steps(*late, Record({0, 0, 50, 100}, 0, 100, 0, 5)),
              (PenPath{Move(10, 61), Line(20, 61)}));
}

TEST(ValuePaintGeometry, StepsWiderThanThePlotAreTheContinuousLine) {
    std::vector<float> samples;
    for (int i = 0; i < 300; ++i) samples.push_back(static_cast<float>(i % 7) * 10);
    samples[40] = kNo;
    const auto v = MakeValue(PH_VAL_STEPS, 0, samples);
    const PHPAINTVAL wide = Record({0, 0, 100, 100}, 0, 100, 0, 299);
    EXPECT_EQ(Steps(*v, wide), Cont(*v, wide));
    // a span of exactly the plot's width is drawn as steps, every second position
    const PHPAINTVAL exact = Record({0, 0, 100, 100}, 0, 100, 0, 100);
    const PenPath steps = Steps(*v, exact);
    EXPECT_NE(steps, Cont(*v, exact));
    EXPECT_EQ(steps.front(), Move(0, 91)); // position 2 shows sample 1
}

TEST(ValuePaintGeometry, ColumnsStandOnTheZeroLine) {
    // y0 = 51; 50 -> 26, -50 -> 76, 300 -> above the plot, -300 -> 200
    struct Case {
        const char* what;
        DWORD flags;
        std::vector<float> samples;
        int width, index;
        std::vector<ph::Column> columns;
    } const cases[] = {
        {"start-stamped",
         PH_VAL_BIPOLAR,
         {50, -50, 0, 300},
         10,
         0,
         {{{0, 26, 10, 51}}, {{10, 51, 20, 76}}, {{20, 51, 30, 51}}}},
        {"end-stamped",
         PH_VAL_BIPOLAR | PH_VAL_ENDSTAMP,
         {50, -50, 0, 300},
         10,
         0,
         {{{0, 51, 10, 76}}, {{10, 51, 20, 51}}, {{20, 0, 30, 51}}}},
        // side by side: right of x, or left of it when end-stamped
        {"second column",
         PH_VAL_BIPOLAR,
         {50, -300},
         4,
         1,
         {{{4, 26, 8, 51}}, {{14, 51, 18, 200}}}},
        {"second end-stamped",
         PH_VAL_BIPOLAR | PH_VAL_ENDSTAMP,
         {50, -300, 50, 50},
         4,
         1,
         {{{2, 51, 6, 200}}, {{12, 26, 16, 51}}, {{22, 26, 26, 51}}}},
        {"markers", PH_VAL_BIPOLAR, {kNo, 50, kNo, kNo}, 10, 0, {{{10, 26, 20, 51}}}},
    };
    for (const Case& c : cases) {
        const auto v = MakeValue(c.flags, 0, c.samples);
        const PHPAINTVAL paint = Record({0, 0, 40, 100}, -100, 100, 0, 4);
        const ph::PositionScale xs = Xs(paint);
        EXPECT_EQ(
            ph::Columns(*v, paint, xs, Ys(paint), ph::ThinningStep(xs, false), c.width, c.index),
            c.columns)
            << c.what;
    }
}

TEST(ValuePaintGeometry, ColumnWidthOutlineAndHatch) {
    const auto plain = MakeValue(0, 0, {1});
    const auto steps = MakeValue(PH_VAL_STEPS, 0, {1});
    EXPECT_EQ(ph::ColumnWidth(*plain, Xs(Record({0, 0, 40, 1}, 0, 1, 0, 4)), 7), 10);
    EXPECT_EQ(ph::ColumnWidth(*plain, Xs(Record({0, 0, 40, 1}, 0, 1, 0, 100)), 7), 1);
    EXPECT_EQ(ph::ColumnWidth(*steps, Xs(Record({0, 0, 40, 1}, 0, 1, 0, 4)), 7), 7);

    EXPECT_EQ(ph::ColumnOutline(RECT{0, 26, 10, 51}),
              (PenPath{Move(0, 51), Line(0, 26), Line(9, 26), Line(9, 52)}));
    // an empty column keeps its outline along the zero line
    EXPECT_EQ(ph::ColumnOutline(RECT{20, 51, 30, 51}),
              (PenPath{Move(20, 51), Line(20, 51), Line(29, 51), Line(29, 52)}));

    const int hatches[][2] = {{0, HS_BDIAGONAL}, {1, HS_FDIAGONAL}, {2, HS_CROSS},
                              {3, HS_DIAGCROSS}, {4, HS_BDIAGONAL}, {-1, HS_DIAGCROSS}};
    for (const auto& h : hatches) EXPECT_EQ(ph::ColumnHatch(h[0]), h[1]) << h[0];
}

TEST(ValuePaintGeometry, ColumnsThinLikeTheLine) {
    const auto v = MakeValue(0, 0, std::vector<float>(1000, 50.0f));
    const PHPAINTVAL paint = Record({0, 0, 100, 100}, 0, 100, 0, 999);
    const ph::PositionScale xs = Xs(paint);
    // every 18th position below 998, one pixel wide
    const std::vector<ph::Column> columns =
        ph::Columns(*v, paint, xs, Ys(paint), ph::ThinningStep(xs, false), 1, 0);
    ASSERT_EQ(columns.size(), 56u);
    EXPECT_EQ(columns[1], (ph::Column{{1, 51, 2, 100}}));
}

TEST(ValuePaintGeometry, BitBandsAndStretches) {
    // base lines of 8 bits, pitch 8, gap 8 after every four: bit 4 at top + 48
    const int bases[] = {18, 26, 34, 42, 58, 66, 74, 82};
    for (int k = 0; k < 8; ++k) EXPECT_EQ(ph::BitBaseLine(10, 8, 8, k), bases[k]) << k;
    const int bands[][2] = {{8, 2}, {16, 4}, {3, 1}, {0, 1}};
    for (const auto& b : bands) EXPECT_EQ(ph::BitHalfBand(b[0]), b[1]) << b[0];

    auto bits = ph::test::MakeBits(0, {1, 2, 3, 0}, 8);
    EXPECT_EQ(ph::BitCount(*bits), 8);
    // the bits are 32 at most, whatever the stored count says
    bits->m_nPenWidth = 40;
    EXPECT_EQ(ph::BitCount(*bits), 32);
    bits->m_nPenWidth = -3;
    EXPECT_EQ(ph::BitCount(*bits), 0);

    // each stretch ends at a position and shows the set before it; the last position is left out
    const PHPAINTVAL paint = Record({0, 0, 40, 100}, 0, 0, 0, 4);
    const ph::PositionScale xs = Xs(paint);
    using S = ph::BitStretch;
    EXPECT_EQ(ph::BitStretches(*bits, paint, xs, 1),
              (std::vector<S>{{0, 10, 1}, {10, 20, 2}, {20, 30, 3}}));
    const auto late = ph::test::MakeBits(2, {5, 6, 7}, 3);
    EXPECT_EQ(ph::BitStretches(*late, paint, xs, 1), (std::vector<S>{{20, 30, 5}}));
}
