/*
 * Tests that lay several time graphs over one common period and pin down the result as exact
 * positions, samples and names. Each graph test builds its sources from short panel plans, passes
 * them as a pointer array to ph::CreateCommon with a week as the period, and reads the values,
 * scales, panels and shown list of the target graph. The finest step that all sources can share
 * sets the grid, so a coarser source has its samples repeated. The selection flags set on the
 * source values decide what is copied at all.
 */
#include "kernel/analysis/PhCommonGraph.h"

#include "framework/testsupport/MemorySettings.h"
#include "kernel/base/PhTimeFunc.h"
#include "kernel/look/PhValClass.h"
#include "kernel/model/PhPanel.h"
#include "kernel/model/PhScale.h"
#include "kernel/model/PhTimeGraph.h"
#include "kernel/testsupport/PhPresentationTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

using namespace phtest;

namespace {

// Times lie in 2024, where 4 March is a Monday; the expected week offsets below depend on that.
// Fields not passed stay 0, so a bare date means midnight.
int64_t At(int month, int day, int hour = 0, int minute = 0) {
    SYSTEMTIME f{};
    f.wYear = 2024;
    f.wMonth = static_cast<uint16_t>(month);
    f.wDay = static_cast<uint16_t>(day);
    f.wHour = static_cast<uint16_t>(hour);
    f.wMinute = static_cast<uint16_t>(minute);
    return OurMktime(f);
}

CPhScale* Scale(const char* cls) {
    auto* s = new CPhScale;
    s->InitNames(cls, cls, "V");
    s->m_dwFlags = PH_SCALE_AUTORANGE;
    return s;
}

// A time graph with one panel per entry: class, number and the samples of its values (the first
// value of each panel selected unless `select` is false).
struct PanelPlan {
    const char* cls;
    int number;
    // Needs at least one value, since Graph takes the sample count from values[0].
    std::vector<std::vector<float>> values;
    bool select = true;
};

// Builds the source in the order the indexes require: the scale first, then the values that refer
// to it, then the panel that lists those values.
std::unique_ptr<CPhTimeGraph> Graph(int64_t start, int64_t step, std::vector<PanelPlan> panels) {
    auto g = std::make_unique<CPhTimeGraph>();
    g->AllocEmpty();
    g->m_nStart = start;
    g->m_nStep = step;
    for (const PanelPlan& layout : panels) {
        auto* panel = new CPhPanel;
        std::strcpy(panel->m_szClass, layout.cls);
        std::strcpy(panel->m_szName, "Own name");
        panel->m_nNumber = layout.number;
        // Arbitrary marks, this number and the flag below, that the first CreateCommon test looks
        // for in the copied panel.
        panel->m_nLastNumber = 7;
        panel->m_dwFlags = 0x10;
        int scale = -1;
        // Panels of one class share a scale: two "Current" panels both end up on the scale added
        // for the first.
        for (int i = 0; i < g->GetScaleCount(); ++i) {
            if (std::strcmp(g->GetScale(i)->m_szClass, layout.cls) == 0) scale = i;
        }
        if (scale < 0) scale = g->AddScale(Scale(layout.cls));
        for (size_t j = 0; j < layout.values.size(); ++j) {
            CPhValue* v = MakeValue({}, scale, 0);
            v->AllocMem(static_cast<DWORD>(layout.values[j].size()), 0, 0, 0, 0);
            for (DWORD p = 0; p < layout.values[j].size(); ++p) v->Set(p, layout.values[j][p]);
            if (layout.select && j == 0) v->m_dwFlags |= PH_VAL_SELECTED;
            panel->m_nValIdx[panel->m_nValues++] = g->AddValue(v);
        }
        g->AddPanel(panel);
        // Only the first value of each panel is measured, so a plan must put its longest value
        // first.
        g->m_dwCount = std::max<DWORD>(g->m_dwCount, static_cast<DWORD>(layout.values[0].size()));
    }
    g->m_dwLast = g->m_dwCount - 1;
    return g;
}

// Reads the sample array directly, so the comparison sees what is stored and not what Get makes of
// it for display.
std::vector<float> Stored(const CPhValue& v) {
    return {v.m_pValues, v.m_pValues + v.GetSampleCount()};
}

// Only "Voltage" is registered, with the short name "U". Its panels are therefore named U1, U2 and
// so on, while the other classes keep the panel's own name.
class PhCommonGraphTest : public ::testing::Test {
protected:
    void SetUp() override { SetValueClass("Voltage", "U", "V", 0, "U", "V"); }
    fw::test::MemorySettings settings_;
};

} // namespace

TEST(PhCommonStep, WalksTheTableWhileEveryStepIsAMultiple) {
    struct Case {
        std::vector<int64_t> steps;
        int64_t want;
    };
    // In the first case 900000 itself divides both steps, yet the result is 60000: 900000 / 120000
    // is 7.5, and the walk stops there without trying larger entries. The last cases guard the
    // degenerate inputs, since 0 is a multiple of every step and an empty list would pass each
    // test.
    const Case cases[] = {
        {{900000, 900000}, 60000}, // 120000 fails and ends the walk
        {{60000, 900000}, 60000},
        {{3600000}, 3600000},
        {{600000, 1800000}, 600000},
        {{1000, 3600000}, 1000},
        {{1500}, 0},
        {{0}, 0},
        {{-60000}, 0},
        {{}, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(ph::CommonStep(c.steps), c.want);
}

TEST_F(PhCommonGraphTest, RecordsOfDifferentWeeksLieOverEachOther) {
    // Tuesday 10:00 of one week at 1-minute steps, Thursday 00:00 of the next at 15 minutes.
    auto a = Graph(At(3, 5, 10), 60000, {{"Voltage", 0, {{1, 2, 3}}}});
    auto b = Graph(At(3, 14), 900000, {{"Voltage", 1, {{7, 8}}}});
    const CPhTimeGraph* graphs[] = {a.get(), b.get()};
    CPhTimeGraph g;
    ASSERT_EQ(ph::CreateCommon(g, graphs, nullptr, PH_WEEK), 1);
    EXPECT_EQ(g.m_nStart, At(3, 4)); // the Monday of the earlier one
    EXPECT_EQ(g.m_nStep, 60000);
    ASSERT_EQ(g.GetValueCount(), 2);
    const CPhValue* va = g.GetValue(0);
    const CPhValue* vb = g.GetValue(1);
    // From Monday 00:00 to Tuesday 10:00 is 24 + 10 = 34 hours, at 60 positions an hour on the
    // 1-minute grid.
    EXPECT_EQ(va->m_dwFirstPos, 34u * 60);
    EXPECT_EQ(Stored(*va), (std::vector<float>{1, 2, 3}));
    // Each 15-minute sample repeated 15 times from Thursday 00:00 of its own week.
    EXPECT_EQ(vb->m_dwFirstPos, 3u * 24 * 60);
    std::vector<float> repeated(15, 7);
    repeated.insert(repeated.end(), 15, 8);
    EXPECT_EQ(Stored(*vb), repeated);
    // The later record ends last: it starts at 4320 and holds 2 x 15 = 30 positions, which makes
    // 4350.
    EXPECT_EQ(g.m_dwCount, 3u * 24 * 60 + 30);
    EXPECT_EQ(g.m_dwLast, g.m_dwCount - 1);

    // Both share the common graph's one "Voltage" scale; panels are named by group and class.
    EXPECT_EQ(g.GetScaleCount(), 1);
    EXPECT_EQ(va->m_nScale, 0);
    EXPECT_EQ(vb->m_nScale, 0);
    ASSERT_EQ(g.GetPanelCount(), 2);
    EXPECT_STREQ(g.GetPanel(0)->m_szName, "Gr. 1: U1");
    EXPECT_STREQ(g.GetPanel(1)->m_szName, "Gr. 2: U2");
    // The source number 1 survives only in the name, as U2; the copied panel's own number comes
    // out as 0.
    EXPECT_EQ(g.GetPanel(1)->m_nNumber, 0);
    EXPECT_EQ(g.GetPanel(1)->m_nLastNumber, 7);
    EXPECT_EQ(g.GetPanel(1)->m_dwFlags & 0x10u, 0x10u);
}

TEST_F(PhCommonGraphTest, OnlySelectedValuesComeAndAtMostFourPanelsAreShown) {
    auto a = Graph(At(3, 5), 60000,
                   {{"Voltage", 0, {{1, 1}, {2, 2}}},
                    {"Current", 0, {{3, 3}}, false},
                    {"Current", 1, {{4, 4}}},
                    {"Temp", 0, {{5, 5}}}});
    auto b = Graph(At(3, 5), 60000, {{"Other", 0, {{6, 6}}}, {"Other", 1, {{7, 7}}}});
    const CPhTimeGraph* graphs[] = {a.get(), b.get()};
    // Shorter than the list of graphs on purpose: the second graph has no name here and falls back
    // to "Gr. 2".
    const std::vector<CString> names = {"Station A"};
    CPhTimeGraph g;
    ASSERT_EQ(ph::CreateCommon(g, graphs, &names, PH_WEEK), 1);
    // The unselected current panel gives none; of the voltage panel only its selected value.
    ASSERT_EQ(g.GetPanelCount(), 5);
    EXPECT_EQ(g.GetPanel(0)->m_nValues, 1);
    EXPECT_STREQ(g.GetPanel(0)->m_szName, "Station A: U1");
    EXPECT_STREQ(g.GetPanel(1)->m_szName, "Station A: Own name"); // "Current" is unregistered
    EXPECT_STREQ(g.GetPanel(3)->m_szName, "Gr. 2: Own name");
    EXPECT_EQ(g.GetScaleCount(), 4); // Voltage, Current, Temp, Other
    ASSERT_EQ(g.GetShownPanels().size(), 4u);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(g.GetShownPanels()[i], i);
    // The copies come selected, so every one is shown; the fifth panel is not in the list.
    for (int i = 0; i < g.GetValueCount(); ++i) {
        // Masking both flags checks two things at once: shown is set and selected is clear.
        EXPECT_EQ(g.GetValue(i)->m_dwFlags & (PH_VAL_SHOWN | PH_VAL_SELECTED), PH_VAL_SHOWN);
    }
    // The scales were sized from their values.
    EXPECT_LE(g.GetScale(0)->m_fRangeMin, 1.0f);
    EXPECT_GE(g.GetScale(0)->m_fRangeMax, 1.0f);
}

TEST_F(PhCommonGraphTest, NoCommonStepBuildsNothing) {
    auto a = Graph(At(3, 5), 1500, {{"Voltage", 0, {{1}}}});
    auto b = Graph(At(3, 5), 60000, {{"Voltage", 0, {{1}}}});
    const CPhTimeGraph* graphs[] = {a.get(), b.get()};
    CPhTimeGraph g;
    EXPECT_EQ(ph::CreateCommon(g, graphs, nullptr, PH_WEEK), 0);
    EXPECT_EQ(g.GetValueCount(), 0);
    EXPECT_EQ(g.GetPanelCount(), 0);
    const CPhTimeGraph* one[] = {b.get()};
    // A period of 0 and an empty list are refused even where the step itself would do. The target
    // can be reused because the refused calls leave it empty.
    EXPECT_EQ(ph::CreateCommon(g, one, nullptr, 0), 0);
    EXPECT_EQ(ph::CreateCommon(g, {}, nullptr, PH_WEEK), 0);
}
