/*
 * Builds small presentations with known samples and checks the histogram that ph::CreateAsHisto
 * makes of them: value 0 holds the share of the samples in each class in percent, value 1 the
 * share from that class up. Source makes the input, Stored reads a result value back, and
 * ExpectShares compares it with shares worked out by hand. The last test leaves the graph aside
 * and holds ph::HistoClasses against WalkClass, a plain loop over the boundaries.
 */
#include "kernel/analysis/PhHistogram.h"

#include "framework/core/Resources.h"
#include "framework/testsupport/ScriptedMessages.h"
#include "kernel/base/PhHelpers.h"
#include "kernel/model/PhPanel.h"
#include "kernel/model/PhScale.h"
#include "kernel/model/PhValueGraph.h"
#include "kernel/testsupport/PhPresentationTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

using namespace phtest;

namespace {

// Marks a missing sample. It has to compare equal to itself, as a sum check below picks its case
// by it.
constexpr float X = PH_NOVALUE;

class PhHistogramTest : public ::testing::Test {
protected:
    void SetUp() override {
        fw::RegisterResourceModule("PhHistogramTest").AddStrings(PhHistogramStrings());
    }
    void TearDown() override { fw::UnregisterResourceModule("PhHistogramTest"); }

    // A source of values with these samples, all visible, on one scale min .. max of `order`.
    static std::unique_ptr<CPhPresentation> Source(std::vector<std::vector<float>> values,
                                                   float min, float max, int order = 0) {
        auto s = std::make_unique<CPhPresentation>();
        s->AllocEmpty();
        CPhScale* scale = MakeScale("U");
        scale->m_fRangeMin = min;
        scale->m_fRangeMax = max;
        scale->m_nOrder = order;
        s->AddScale(scale);
        DWORD n = 0;
        for (size_t i = 0; i < values.size(); ++i) {
            auto* v = new CPhValue;
            v->AllocMem(static_cast<DWORD>(values[i].size()), 0, 0, 0, 0);
            for (DWORD p = 0; p < values[i].size(); ++p) v->Set(p, values[i][p]);
            CString name;
            name.Format("U%d", static_cast<int>(i) + 1);
            std::strcpy(v->m_szName, name);
            s->AddValue(v);
            n = std::max<DWORD>(n, static_cast<DWORD>(values[i].size()));
        }
        // The visible data are the positions first .. last - 1: one position more.
        s->m_dwCount = n + 1;
        s->m_dwLast = n;
        return s;
    }

    static std::vector<float> Stored(const CPhValueGraph& g, int value) {
        const CPhValue* v = g.GetValue(value);
        return {v->m_pValues, v->m_pValues + v->GetSampleCount()};
    }
};

// Shares are compared to 0.05, so 33.33 may stand for a third. A wrong length leaves this helper
// before want is read past its end, but the calling test runs on.
void ExpectShares(const std::vector<float>& got, const std::vector<float>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 0.05) << "class " << i;
}

// The class walk one boundary at a time, as the classing is defined: the oracle of HistoClasses.
uint32_t WalkClass(float x0, float step, uint32_t n, float v) {
    float b = x0;
    uint32_t k = 0;
    // Counts the boundaries below v. With x0 = 0 and step = 1, v = 2 passes 0 and 1 and gives
    // class 2, v = 2.5 gives class 3. A v at or below x0 gives 0, one above the last boundary
    // gives n. NaN fails b < v at once and gives 0.
    while (k < n && b < v) {
        ++k;
        // Repeated adding keeps the float rounding of each sum; x0 + k * step could round
        // differently and move a sample near a boundary into another class.
        b += step;
    }
    return k;
}

} // namespace

TEST_F(PhHistogramTest, SharesPerClassAndFromClassUp) {
    auto source = Source({{1, 2, 3}}, 0, 5);
    CPhValueGraph g;
    const int idx[] = {0};
    ASSERT_EQ(ph::CreateAsHisto(g, *source, 1, idx, 1.0f, 0), 1);
    EXPECT_EQ(g.m_fOrigin, 0.0f);
    EXPECT_EQ(g.m_fStep, 1.0f);
    EXPECT_EQ(g.m_dwCount, 6u);
    EXPECT_EQ(g.m_dwFirst, 0u);
    EXPECT_EQ(g.m_dwLast, 5u);
    // A sample on a boundary belongs to the class that ends there.
    ExpectShares(Stored(g, 0), {0, 33.33f, 33.33f, 33.33f, 0});
    ExpectShares(Stored(g, 1), {100, 100, 66.67f, 33.33f, 0});

    EXPECT_STREQ(g.m_szCoordName, "U");
    EXPECT_STREQ(g.m_szCoordSymbol, "U1");
    EXPECT_STREQ(g.m_szCoordUnit, "V");
    EXPECT_EQ(g.m_dwFlags, PH_SCALE_SHOWN | 0x1000u);
    ASSERT_EQ(g.GetScaleCount(), 1);
    EXPECT_STREQ(g.GetScale(0)->m_szName, "N(U1) ");
    EXPECT_STREQ(g.GetScale(0)->m_szUnit, "%");
    EXPECT_EQ(g.GetScale(0)->m_fDispMax, 100.0f);
    ASSERT_EQ(g.GetPanelCount(), 1);
    EXPECT_STREQ(g.GetPanel(0)->m_szName, "Rate of occurence");
    EXPECT_EQ(g.GetPanel(0)->m_nValues, 2);
    ASSERT_EQ(g.GetShownPanels().size(), 1u);
    const CPhValue* nh = g.GetValue(0);
    const CPhValue* nd = g.GetValue(1);
    EXPECT_STREQ(nh->m_szName, "NH");
    EXPECT_STREQ(nd->m_szName, "ND");
    EXPECT_EQ(nh->m_crColor, 255u);
    EXPECT_EQ(nd->m_crColor, 65280u);
    EXPECT_EQ(nh->m_dwFlags, 0x4001u);
    EXPECT_EQ(g.m_dwZoomMode, PH_ZOOM_NONE);
}

TEST_F(PhHistogramTest, RangeWidensForEqualSamplesAndTopClassKeepsItsSamples) {
    struct Case {
        std::vector<float> samples;
        float min, max;
        DWORD n;
        std::vector<float> nh;
    };
    const Case cases[] = {
        // Constant 5: the highest becomes 7, N = 8; all in class 5.
        {{5, 5, 5}, 0, 4, 8, {0, 0, 0, 0, 0, 100, 0}},
        // Samples of the top class (4 .. 5] are counted in the last stored class.
        {{5, 4.5f, 1}, 0, 5, 6, {0, 33.33f, 0, 0, 66.67f}},
        // Nothing but missing samples: classes 0 .. 2 over the scale 0 .. 1, all shares 0.
        {{X, X}, 0, 1, 3, {0, 0}},
    };
    for (const Case& c : cases) {
        auto source = Source({c.samples}, c.min, c.max);
        CPhValueGraph g;
        const int idx[] = {0};
        ASSERT_EQ(ph::CreateAsHisto(g, *source, 1, idx, 1.0f, 0), 1);
        EXPECT_EQ(g.m_dwCount, c.n);
        ExpectShares(Stored(g, 0), c.nh);
        // The sum catches a sample that fell outside the stored classes, which would leave less
        // than 100.
        float sum = 0;
        for (float v : Stored(g, 0)) sum += v;
        EXPECT_NEAR(sum, c.samples[0] == X ? 0.0f : 100.0f, 0.01);
    }
}

TEST_F(PhHistogramTest, CutNarrowsTheSpanToTheOccupiedClasses) {
    std::vector<float> samples;
    for (int v = 220; v <= 240; ++v) samples.push_back(static_cast<float>(v));
    auto source = Source({samples}, 0, 250);
    CPhValueGraph g;
    const int idx[] = {0};
    ASSERT_EQ(ph::CreateAsHisto(g, *source, 1, idx, 1.0f, 1), 1);
    // The cut keeps all 251 positions of the scale and narrows only the visible span: 220 is the
    // class that ends at the lowest sample, 241 is one past the class of 240.
    EXPECT_EQ(g.m_dwCount, 251u);
    EXPECT_EQ(g.m_dwFirst, 220u);
    EXPECT_EQ(g.m_dwLast, 241u);
    EXPECT_EQ(g.m_dwZoomMode, PH_ZOOM_INTERVAL);
}

TEST_F(PhHistogramTest, WidthIsInTheScalesPrefixedUnitAndOnlyVisibleSamplesCount) {
    // Two values on a kV scale; the last visible position and beyond are not counted.
    auto source = Source({{500, 1500, 2500, 99999}, {1500, X, 2600, 99999}}, 0, 3000, 1);
    // Source set the end to 4; with 3 only positions 0 .. 2 count, so both 99999 stay out.
    source->m_dwLast = 3;
    CPhValueGraph g;
    const int idx[] = {0, 1};
    ASSERT_EQ(ph::CreateAsHisto(g, *source, 2, idx, 1.0f, 0), 1);
    // Width 1 on a scale of order 1 means 1 kV, hence a step of 1000 in the unit of the samples.
    EXPECT_EQ(g.m_fStep, 1000.0f);
    EXPECT_EQ(g.m_nWeight, 1);
    EXPECT_EQ(g.m_dwCount, 4u);
    EXPECT_STREQ(g.m_szCoordSymbol, "U");
    EXPECT_STREQ(g.m_szCoordUnit, "kV");
    // Both values go into one histogram of five samples: 500 is alone in class 1 (20 %), 1500
    // falls twice into class 2, and 2500 and 2600 from the top class 3 are added to the last
    // stored class 2 (80 %).
    ExpectShares(Stored(g, 0), {0, 20, 80});
    ExpectShares(Stored(g, 1), {100, 100, 80});
}

TEST_F(PhHistogramTest, RefusesWidthsThatGiveNoOrTooManyClasses) {
    auto source = Source({{1, 2, 3}}, 0, 250);
    const int idx[] = {0};
    // The last width is a valid number, but over a range of 250 it would need 250000 classes.
    const float widths[] = {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(),
                            std::numeric_limits<float>::infinity(), 1e-3f};
    for (float w : widths) {
        fw::test::ScriptedMessages messages;
        messages.Answer(IDOK);
        CPhValueGraph g;
        EXPECT_EQ(ph::CreateAsHisto(g, *source, 1, idx, w, 0), 0) << w;
        EXPECT_EQ(messages.Count(), 1u) << w;
        EXPECT_EQ(g.GetValueCount(), 0);
    }
    // No valid value index: nothing to make.
    CPhValueGraph g;
    const int bad[] = {7};
    EXPECT_EQ(ph::CreateAsHisto(g, *source, 1, bad, 1.0f, 0), 0);
}

TEST(PhHistoClasses, FindsTheClassOfTheBoundaryWalk) {
    std::mt19937 rng(7);
    struct Grid {
        float x0, step;
        uint32_t n;
    };
    // The last grid has a step so small against x0 that b + step == b.
    const Grid grids[] = {{0, 1, 300}, {-3.7f, 0.1f, 1000}, {207.3f, 0.37f, 97}, {1e8f, 1, 50}};
    // Floats near 1e8 lie 8 apart, so 1e8 + 1 stays 1e8: the walk runs on to class 50 for a v
    // above it and stops at 0 for the rest.
    for (const Grid& g : grids) {
        ph::HistoClasses classes(g.x0, g.step, g.n);
        std::uniform_real_distribution<float> any(g.x0 - 5 * g.step, g.x0 + (g.n + 5) * g.step);
        std::vector<float> probes;
        for (int i = 0; i < 2000; ++i) probes.push_back(any(rng));
        // A boundary and its two nearest floats are where a computed class is most easily wrong by
        // one.
        for (float b : classes.Boundaries()) {
            probes.push_back(b);
            probes.push_back(std::nextafter(b, -INFINITY));
            probes.push_back(std::nextafter(b, INFINITY));
        }
        // The walk gives class 0 for NaN, and ClassOf has to agree.
        probes.push_back(std::numeric_limits<float>::quiet_NaN());
        for (float v : probes) {
            ASSERT_EQ(classes.ClassOf(v), WalkClass(g.x0, g.step, g.n, v))
                << "x0 " << g.x0 << " step " << g.step << " v " << v;
        }
    }
}
