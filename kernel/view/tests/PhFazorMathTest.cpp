#include "kernel/view/PhFazorMath.h"

#include "kernel/base/PhHelpers.h"
#include "kernel/testsupport/PhPresentationTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <initializer_list>

namespace {

using phtest::MakeValue;

// The layout of a 200 x 220 client with "240" 21 x 13 pixels: d = min(220 - 50, 200 - 66).
ph::FazorLayout SmallLayout() {
    return ph::FazorResize(200, 220, CSize(21, 13));
}

CPhPanel* Panel(const char* cls, int number, std::initializer_list<int> values) {
    CPhPanel* panel = phtest::MakePanel(number, values);
    std::strncpy(panel->m_szClass, cls, CPhPanel::kClassSize - 1);
    return panel;
}

// 14 values; panels: 0 Current#1 (3,4,5), 1 Voltage#1 (0,1,2), 2 Current#2 (6,7,8),
// 3 PwFactor#1 (9,10,11), 4 PwFactor#2 (12,13); shown panels 3 and 2.
void ThreePhase(CPhPresentation& p) {
    p.AllocEmpty();
    for (int i = 0; i < 14; ++i) p.AddValue(MakeValue({float(i), float(i)}));
    p.AddPanel(Panel("Current", 1, {3, 4, 5}));
    p.AddPanel(Panel("Voltage", 1, {0, 1, 2}));
    p.AddPanel(Panel("Current", 2, {6, 7, 8}));
    p.AddPanel(Panel("PwFactor", 1, {9, 10, 11}));
    p.AddPanel(Panel("PwFactor", 2, {12, 13}));
    p.m_nShownPanels = 2;
    p.m_nShownIdx[0] = 3;
    p.m_nShownIdx[1] = 2;
}

} // namespace

TEST(FazorMath, LayoutOfTheSmallWindow) {
    const ph::FazorLayout l = SmallLayout();
    EXPECT_EQ(l.circle.right - l.circle.left, 134);
    EXPECT_EQ(l.circle.left, 33);
    EXPECT_EQ(l.circle.top, 43);
    EXPECT_EQ(l.circle.bottom, 177);
    EXPECT_EQ(l.inner.left, 35);
    EXPECT_EQ(l.inner.right, 165);
    EXPECT_EQ(l.cx, 100);
    EXPECT_EQ(l.cy, 110);
    EXPECT_EQ(l.radius, 67);
    // round(67 sin 30) = 34 (33.5 up), round(67 cos 30) = 58, and for r + 5 = 72: 36, 62
    EXPECT_EQ(l.ticks, (std::array<int, 4>{34, 58, 36, 62}));
    // A client too small for the labels gives an empty circle, never a negative one.
    const ph::FazorLayout tiny = ph::FazorResize(30, 30, CSize(21, 13));
    EXPECT_EQ(tiny.circle.right - tiny.circle.left, 0);
}

TEST(FazorMath, AnglesComeIntoOneTurn) {
    struct Case {
        double in, out;
    } const cases[] = {{-30, 330}, {360, 360}, {0, 0}, {725, 5}, {-720, 0}, {359.5, 359.5}};
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(ph::FazorNormalAngle(c.in), c.out) << c.in;
}

TEST(FazorMath, CurrentAngleFromThePowerFactor) {
    struct Case {
        int k;
        float x;
        bool coded;
        double angle;
    } const cases[] = {
        {0, 0.0f, true, 0.0}, // cos phi 1: on its voltage
        {1, 0.0f, true, 120.0},
        {0, 0.5f, true, -60.0}, // cos phi 0.5 lagging: 60 degrees clockwise
        {1, 0.5f, true, 60.0},
        {0, 0.05f, true, -18.1949}, // cos phi 0.95
        {0, -0.5f, true, 60.0},     // capacitive: leading
        {2, 3.0f, true, 60.0},      // limited to 2: 240 - 180
        {0, 0.5f, false, -30.0},    // an uncoded sample is the sine
        {1, 2.0f, false, 30.0},     // limited to 1
    };
    for (const Case& c : cases)
        EXPECT_NEAR(ph::FazorCurrentAngle(c.k, c.x, c.coded), c.angle, 1e-3)
            << c.k << " " << c.x << " " << c.coded;
}

TEST(FazorMath, EndPointsPointByTheAngle) {
    const ph::FazorLayout l = SmallLayout(); // centre (100, 110), inner half width 65
    struct Case {
        double angle;
        float sample, scale;
        int x, y;
    } const cases[] = {
        {0, 10, 10, 100, 45}, // a sample equal to the scale reaches the inner circle
        {90, 10, 10, 35, 110},  {180, 10, 10, 100, 175}, {270, 10, 10, 165, 110},
        {360, 10, 10, 100, 45}, {-30, 10, 10, 133, 54}, // 330: 32.5 -> 33 right, 56.3 -> 56 up
        {120, 5, 10, 72, 126},                          // half length: 28.1 left, 16.3 down
        {0, -10, 10, 100, 174}, // negative: the opposite way (offsets truncated toward 0)
    };
    for (const Case& c : cases) {
        CPoint end;
        ASSERT_TRUE(ph::FazorEndPoint(l, c.angle, c.sample, c.scale, &end)) << c.angle;
        EXPECT_EQ(end.x, c.x) << c.angle << " " << c.sample;
        EXPECT_EQ(end.y, c.y) << c.angle << " " << c.sample;
    }
    CPoint end(7, 7);
    EXPECT_FALSE(ph::FazorEndPoint(l, 0, 5, 0, &end)); // a scale of 0 draws nothing
    EXPECT_FALSE(ph::FazorEndPoint(l, 0, 5, std::nanf(""), &end));
    EXPECT_EQ(end, CPoint(7, 7));
    // a sample far beyond a tiny scale: far outside, no overflow
    ASSERT_TRUE(ph::FazorEndPoint(l, 0, 5, 1e-45f, &end));
    EXPECT_EQ(end, CPoint(100, 110 - (1 << 20)));
}

TEST(FazorMath, ValuesComeFromTheRightPanels) {
    phtest::RegisterPresentationClasses();
    CPhPresentation p;
    ThreePhase(p);
    ph::FazorValues v;
    ph::FazorChooseValues(p, v);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(v.voltages[size_t(i)], p.GetValue(i));     // Voltage among all panels
        EXPECT_EQ(v.currents[size_t(i)], p.GetValue(6 + i)); // Current among the shown ones
    }
    // PwFactor with the current panel's number (2), not the first one or the shown one
    EXPECT_EQ(v.factors[0], p.GetValue(12));
    EXPECT_EQ(v.factors[1], p.GetValue(13));
    EXPECT_EQ(v.factors[2], nullptr);
    EXPECT_EQ(v.voltages[3], nullptr);
    EXPECT_TRUE(ph::FazorCanShow(p));

    // Without a shown current panel the currents and factors keep what they held.
    p.m_nShownPanels = 1;
    ph::FazorValues kept;
    CPhValue* marker = p.GetValue(13);
    kept.currents.fill(marker);
    kept.factors.fill(marker);
    ph::FazorChooseValues(p, kept);
    EXPECT_EQ(kept.voltages[0], p.GetValue(0));
    EXPECT_EQ(kept.currents[0], marker);
    EXPECT_EQ(kept.factors[2], marker);
}

TEST(FazorMath, CommandEnabledOnlyWithThreeOfEach) {
    phtest::RegisterPresentationClasses();
    struct Case {
        const char* what;
        void (*change)(CPhPresentation&);
        bool enabled;
    } const cases[] = {
        {"as built", [](CPhPresentation&) {}, true},
        {"no voltage panel", [](CPhPresentation& p) { p.GetPanel(1)->m_szClass[0] = 'X'; }, false},
        {"two voltages", [](CPhPresentation& p) { p.GetPanel(1)->m_nValues = 2; }, false},
        {"current not shown", [](CPhPresentation& p) { p.m_nShownIdx[1] = 0; }, true},
        {"no shown current", [](CPhPresentation& p) { p.m_nShownIdx[1] = 1; }, false},
        {"shown factor with two values", [](CPhPresentation& p) { p.m_nShownIdx[0] = 4; }, false},
        {"no shown factor",
         [](CPhPresentation& p) {
             p.m_nShownPanels = 1;
             p.m_nShownIdx[0] = 2;
         },
         false},
    };
    for (const Case& c : cases) {
        CPhPresentation p;
        ThreePhase(p);
        c.change(p);
        EXPECT_EQ(ph::FazorCanShow(p), c.enabled) << c.what;
    }
}

TEST(FazorMath, GroupScaleSkipsMarkersAndBitSets) {
    std::unique_ptr<CPhValue> a(MakeValue({1.0f, -250.0f, PH_NOVALUE, 3.0f}));
    std::unique_ptr<CPhValue> b(MakeValue({PH_NOVALUE, 100.0f}));
    std::unique_ptr<CPhValue> bits(MakeValue({0.0f}, 0, PH_VAL_BITS));
    bits->SetBits(0, 0x7F7FFFFF); // a huge float pattern
    std::unique_ptr<CPhValue> none(MakeValue({PH_NOVALUE, PH_NOVALUE}));
    EXPECT_FLOAT_EQ(ph::FazorGroupScale({a.get(), b.get(), bits.get(), nullptr}), 250.0f);
    EXPECT_FLOAT_EQ(ph::FazorGroupScale({none.get(), nullptr, nullptr, nullptr}), 0.0f);
}
