#include "kernel/model/PhScaleTicks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace {

using ph::AxisFrame;
using ph::Tick;
using ph::TickRule;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

std::string Ticks(const std::vector<Tick>& ticks) {
    std::string text;
    for (const Tick& t : ticks) {
        if (!text.empty()) text += ' ';
        CString one;
        one.Format("%g@%d", static_cast<double>(t.v), t.y);
        text += one.str();
    }
    return text;
}

} // namespace

TEST(ScaleRangeFit, FitsDataToOneTwoFiveRanges) {
    struct Case {
        float min, max;
        float rangeMin, rangeMax;
        int order;
    } const cases[] = {
        {230, 230, 229, 232, 0},          // flat data: widened by 1, narrow band keeps 2 digits
        {0, 230, 0, 500, 0},              //
        {-50, 230, -500, 500, 0},         // both signs: symmetric
        {-230, -10, -500, 0, 0},          // negative data: mirrored
        {-231, -229, -232, -229, 0},      // mirrored narrow band
        {0, 23000, 0, 50000, 1},          // kilo
        {0.002f, 0.0031f, 0, 0.005f, -1}, // milli
        {0, 0.7f, 0, 1, -1},
        {-3, -3, -5, 0, 0}, // flat negative data: -4 .. -2 mirrored
    };
    for (const Case& c : cases) {
        const ph::ScaleRange r = ph::FitScaleRange(c.min, c.max);
        EXPECT_TRUE(r.fitted);
        EXPECT_FLOAT_EQ(r.min, c.rangeMin) << c.min << " " << c.max;
        EXPECT_FLOAT_EQ(r.max, c.rangeMax) << c.min << " " << c.max;
        EXPECT_EQ(r.order, c.order) << c.min << " " << c.max;
    }
}

TEST(ScaleRangeFit, DataWithoutMeasurementGivesZeroToTen) {
    const std::pair<float, float> noData[] = {{1e16f, -1e16f}, {1e16f, 5.0f}, {-3.0f, 2e15f}};
    for (const auto& [min, max] : noData) {
        const ph::ScaleRange r = ph::FitScaleRange(min, max);
        EXPECT_FALSE(r.fitted);
        EXPECT_EQ(r.min, 0.0f);
        EXPECT_EQ(r.max, 10.0f);
    }
}

TEST(ScaleGridStep, ChoosesTheSmallestSeriesStepThatKeepsLabelsApart) {
    struct Case {
        float span;
        int order, height, cy3;
        float step;
        bool wide;
    } const cases[] = {
        {500, 0, 312, 13, 50, true},      // n = 12, r = 41.7
        {1, 0, 200, 13, 0.2f, true},      // n = 7, m = 10, r = 1.43
        {1e6f, 0, 13, 13, 50000, false},  // n = 1, r above the cap
        {40000, 0, 20, 13, 50000, false}, // r = 40000: the series' 50000
        {150, 0, 26, 13, 200, false},     // n = 1, r = 150
        {100, 0, 260, 13, 10, true},      // r = 10 exactly
        {1, 0, 2600, 13, 0.1f, true},     // r <= 1: step 1 of 1/m
        {0.5f, 0, 260, 13, 0.05f, true},  // m = 100, r = 5
        {50000, 1, 312, 13, 5000, true},  // in kilo: s = 50, r = 4.2
        {500, 0, 20, 0, 50, true},        // no text height: taken as 1, n = 10
    };
    for (const Case& c : cases) {
        const ph::GridStep g = ph::ChooseGridStep(c.span, c.order, c.height, c.cy3);
        EXPECT_FLOAT_EQ(g.step, c.step) << c.span << " " << c.height;
        EXPECT_EQ(g.wideLabels, c.wide) << c.span << " " << c.height;
    }
    // a span that is not a number still ends with a step
    EXPECT_EQ(ph::ChooseGridStep(kNaN, 0, 300, 13).step, 1.0f);
}

TEST(ScaleTicks, AxisAndGridFollowTheTickRules) {
    struct Case {
        const char* what;
        AxisFrame frame;
        float step;
        const char* axis;
        const char* grid;
    } const cases[] = {
        {"tick below the top left out, the maximum kept on the axis only",
         {0, 16, 0, 160},
         5,
         "0@160 5@111 10@61 16@1",
         "0@160 5@111 10@61"},
        {"second tick snapped to a step multiple and left out near the first",
         {4, 20, 0, 160},
         5,
         "4@160 10@101 15@51 20@1",
         "4@160 10@101 15@51"},
        {"negative minimum snaps toward zero",
         {-1, 1, 0, 100},
         0.5f,
         "-1@100 -0.5@76 0@51 0.5@26 1@1",
         "-1@100 -0.5@76 0@51 0.5@26"},
        {"whole range",
         {0, 500, 0, 312},
         50,
         "0@312 50@281 100@250 150@219 200@188 250@157 300@125 350@94 400@63 450@32 500@1",
         "0@312 50@281 100@250 150@219 200@188 250@157 300@125 350@94 400@63 450@32"},
        {"strip below the window's top", {0, 10, 100, 200}, 5, "0@200 5@151 10@101", "0@200 5@151"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Ticks(ph::ScaleTicks(c.frame, c.step, 13, TickRule::Axis)), c.axis) << c.what;
        EXPECT_EQ(Ticks(ph::ScaleTicks(c.frame, c.step, 13, TickRule::Raster)), c.grid) << c.what;
    }
}

TEST(ScaleTicks, DegenerateRangesAndStepsEnd) {
    // empty, reversed and not finite display ranges paint no tick
    for (const AxisFrame& f :
         {AxisFrame{5, 5, 0, 100}, AxisFrame{5, 1, 0, 100}, AxisFrame{kNaN, 1, 0, 100},
          AxisFrame{0, kInf, 0, 100}, AxisFrame{0, 1, 100, 0}}) {
        EXPECT_TRUE(ph::ScaleTicks(f, 0.1f, 13, TickRule::Axis).empty());
        EXPECT_TRUE(ph::ScaleTicks(f, 0.1f, 13, TickRule::Raster).empty());
    }
    // a step that cannot move the value, or no step at all: the minimum and the maximum
    for (const float step : {0.1f, 0.0f, -1.0f, kNaN, kInf}) {
        const AxisFrame far{1e7f, 1e7f + 8, 0, 100};
        const std::vector<Tick> ticks = ph::ScaleTicks(far, step, 13, TickRule::Axis);
        ASSERT_EQ(ticks.size(), 2u) << step;
        EXPECT_EQ(ticks.front().y, 100);
        EXPECT_EQ(ticks.back().v, 1e7f + 8);
    }
    // a step far below one row: never more ticks than rows plus two
    const AxisFrame dense{0, 1000, 0, 100};
    EXPECT_LE(ph::ScaleTicks(dense, 0.001f, 0, TickRule::Axis).size(), 102u);
}

TEST(ScaleTicks, RowsOfValuesStayNearTheFrame) {
    const AxisFrame f{0, 100, 0, 200};
    EXPECT_EQ(ph::RowOf(f, 0), 200);
    EXPECT_EQ(ph::RowOf(f, 50), 101); // trunc(-100 + 0.1) = -99
    EXPECT_EQ(ph::RowOf(f, 1e30f), 200 - 4 * 201);
    EXPECT_EQ(ph::RowOf(f, -1e30f), 200 + 4 * 201);
}

TEST(ScaleLabels, DecimalsFollowTheGridStep) {
    struct Case {
        float step;
        int decimals;
    } const cases[] = {{50, 0},    {10, 0}, {1, 0},    {0.2f, 1}, {0.05f, 2},
                       {-0.2f, 1}, {0, 0},  {kNaN, 0}, {kInf, 0}, {1e-20f, 10}};
    for (const Case& c : cases) EXPECT_EQ(ph::LabelDecimals(c.step), c.decimals) << c.step;
}

TEST(ScaleLabels, TextsOfPlainPowerFactorAndLcScales) {
    struct Case {
        float v;
        int order;
        float coef;
        int decimals;
        uint32_t flags;
        const char* text;
    } const cases[] = {
        {0.25f, 0, 1, 2, 0, "0.25"},
        {1500, 1, 1000, 1, 0, "1.5"}, // in kilo
        {0.149f, 0, 1, 1, 0, "0.1"},  // rounded before it is written
        {-40, 0, 1, 0, 0, "-40"},
        {0.1f, 0, 1, 1, 0x10, "0.9L"},  // power factor: 1 - u inductive
        {-0.1f, 0, 1, 1, 0x10, "0.9C"}, // u + 1 capacitive
        {0, 0, 1, 1, 0x10, "1.0L"},
        {-0.3f, 0, 1, 1, 0x20, "0.3C"}, // L/C: the magnitude
        {0.3f, 0, 1, 1, 0x20, "0.3L"},
        {0.3f, 0, 1, 1, 0x30, "0.7L"}, // power factor wins over L/C
    };
    for (const Case& c : cases)
        EXPECT_EQ(ph::ScaleLabel(c.v, c.order, c.coef, c.decimals, c.flags), c.text) << c.text;
}

TEST(ScaleLabels, SampleAndRasterTexts) {
    EXPECT_EQ(ph::SampleLabel(true, 0, 0), "33333.");
    EXPECT_EQ(ph::SampleLabel(false, 0, 0), "3333.");
    EXPECT_EQ(ph::SampleLabel(false, 0x20, -1), "3333.C-");
    struct Case {
        float step;
        const char* unit;
        const char* text;
    } const cases[] = {{0.25f, "A", "0.25A/d"}, {2, "A", "2A/d"},    {0.5f, "kV", "0.5kV/d"},
                       {10, "V", "10V/d"},      {0.2f, "", "0.2/d"}, {100, "MW", "100MW/d"}};
    for (const Case& c : cases) EXPECT_EQ(ph::RasterText(c.step, c.unit), c.text);
}

TEST(ScaleZone, RowsOfTheToleranceZone) {
    const AxisFrame f{0, 100, 0, 200};
    struct Case {
        float zmin, zmax;
        bool visible;
        int yHigh, yLow;
    } const cases[] = {
        {120, 150, false, 0, 0},   // above the display range
        {-20, -10, false, 0, 0},   // below it
        {-10, 50, true, 100, 200}, // the low edge below the range: the plot's bottom
        {20, 110, true, 0, 160},   // the high edge above it: the plot's top
        {100, 120, true, 0, 0},    // touching the maximum
        {kNaN, 50, false, 0, 0},
    };
    for (const Case& c : cases) {
        const ph::ZoneRows z = ph::ZoneRowsOf(f, c.zmin, c.zmax);
        EXPECT_EQ(z.visible, c.visible) << c.zmin << " " << c.zmax;
        if (!c.visible) continue;
        EXPECT_EQ(z.yHigh, c.yHigh) << c.zmin << " " << c.zmax;
        EXPECT_EQ(z.yLow, c.yLow) << c.zmin << " " << c.zmax;
    }
    EXPECT_FALSE(ph::ZoneRowsOf(AxisFrame{1, 1, 0, 200}, 0, 2).visible);
}
