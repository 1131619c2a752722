/*
 * Builds small presentations in memory and checks how values, scales and panels react to
 * selecting, hiding, ranging, searching, copying and printing. A typical test calls AllocEmpty,
 * adds values, scales and panels, sets the position count and the visible part by hand, runs one
 * operation and then reads flags, ranges or positions back. Those fields are the shared state: the
 * data searches and the partial copy take positions from m_dwFirst up to but not including
 * m_dwLast. The maximum and auto range searches are also compared with plain reference loops over
 * many visible parts.
 */
#include "kernel/model/PhPresentation.h"

#include "framework/core/WindowHooks.h"
#include "framework/testsupport/MemorySettings.h"
#include "framework/testsupport/TempDir.h"
#include "kernel/base/PhHelpers.h"
#include "kernel/base/PhTimeFunc.h"
#include "kernel/look/PhValClass.h"
#include "kernel/model/PhTimeGraph.h"
#include "kernel/model/PhValueGraph.h"
#include "kernel/testsupport/PhPresentationTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

using namespace phtest;

namespace {

// Marks a missing sample in the tables below. ISPWOFF recognises it, so a search has to skip it
// and must not take it as a number.
constexpr float X = PH_NOVALUE;

// Two panels of two values each; values 0, 1 on scale 0, values 2, 3 on scale 1; panel 0 holds
// values 0 and 2, panel 1 values 1 and 3. Both panels shown.
void BuildCrossed(CPhPresentation& pr) {
    pr.AllocEmpty();
    // i / 2 gives the scales 0, 0, 1, 1, while the panels take 0, 2 and 1, 3. No panel holds a
    // whole scale and no scale fills a panel, so selecting one of them must leave the other kind
    // unselected. A test that sees both change has found a wrong rule.
    for (int i = 0; i < 4; ++i) pr.AddValue(MakeValue({1, 2, 3}, i / 2));
    pr.AddScale(MakeScale("U"));
    pr.AddScale(MakeScale("I"));
    pr.AddPanel(MakePanel(1, {0, 2}));
    pr.AddPanel(MakePanel(2, {1, 3}));
    pr.m_nShownPanels = 2;
    pr.m_nShownIdx[0] = 0;
    pr.m_nShownIdx[1] = 1;
    // Three samples per value give positions 0 to 2. The last visible position is count - 1, as
    // AllocMem sets it in the allocation test.
    pr.m_dwCount = 3;
    pr.m_dwLast = 2;
}

// Reduces the flag word to a bool so that it compares with the expected tables. It is applied to
// scale and panel flags too, so these tests need the selected bit to be the same one in all three
// kinds.
bool Sel(DWORD flags) {
    return (flags & PH_VAL_SELECTED) != 0;
}

} // namespace

TEST(PhPresentation, ConstructionAndAllocation) {
    CPhPresentation pr;
    EXPECT_STREQ(pr.m_szCoordName, "Pos");
    EXPECT_STREQ(pr.m_szCoordSymbol, "X");
    EXPECT_STREQ(pr.m_szCoordUnit, "");
    EXPECT_EQ(pr.m_pValues, nullptr);
    EXPECT_EQ(pr.m_dwDispFlags, 0u);

    // Set before the allocation to show that a first visible position inside the new count
    // survives: 3 stays with 100 positions, but falls back to 0 when the later call allocates
    // none.
    pr.m_dwFirst = 3;
    ASSERT_EQ(pr.AllocMem(3, 100, 0, 8, 0, 0), 1);
    EXPECT_EQ(pr.GetValueCount(), 3);
    EXPECT_EQ(pr.m_dwCount, 100u);
    EXPECT_EQ(pr.m_dwLast, 99u);
    EXPECT_EQ(pr.m_dwFirst, 3u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(pr.GetValue(i)->GetHeaderSize(), 8u);
    // The first argument is added to the existing room: 100 + 10 gives a capacity of 110 samples.
    // The position count stays 100, because room for growth is not yet data.
    ASSERT_EQ(pr.ReAllocMem(10, 0), 1);
    EXPECT_EQ(pr.GetValue(2)->GetSampleCapacity(), 110u);
    EXPECT_EQ(pr.m_dwCount, 100u);

    // Without positions the last visible position stays 0, never count - 1 wrapped.
    ASSERT_EQ(pr.AllocMem(2, 0, 0, 0, 0, 0), 1);
    EXPECT_EQ(pr.m_dwLast, 0u);
    EXPECT_EQ(pr.m_dwFirst, 0u);
    // An index past the two values gives null, and so does any scale here: AllocMem creates values
    // but no scales. Callers have to test the pointer.
    EXPECT_EQ(pr.GetValue(5), nullptr);
    EXPECT_EQ(pr.GetScale(0), nullptr);
}

TEST(PhPresentation, SelectionFollowsValues) {
    // Each case runs one action on a fresh crossed presentation and lists the selected flags
    // expected afterwards. The actions capture nothing, so the lambdas convert to a plain function
    // pointer.
    struct Case {
        const char* what;
        void (*act)(CPhPresentation&);
        std::vector<bool> values; // selected flags of values 0..3
        std::vector<bool> scales;
        std::vector<bool> panels;
    };
    const Case cases[] = {
        {"scale 0 shares its panels with scale 1's values",
         [](CPhPresentation& p) { p.SelectScale(0, 1); },
         {true, true, false, false},
         {true, false},
         {false, false}},
        {"a panel selects its values and the scales they complete",
         [](CPhPresentation& p) { p.SelectPanel(0, 1); },
         {true, false, true, false},
         {false, false},
         {true, false}},
        {"row 1 of both shown panels is values 2 and 3, all of scale 1",
         [](CPhPresentation& p) { p.SelectRow(1, 1); },
         {false, false, true, true},
         {false, true},
         {false, false}},
        {"one value alone completes nothing",
         [](CPhPresentation& p) { p.SelectValue(3, 1); },
         {false, false, false, true},
         {false, false},
         {false, false}},
        {"every value selected selects every scale and panel",
         [](CPhPresentation& p) {
             // Row 0 is the first value of each shown panel, values 0 and 1, and row 1 is values 2
             // and 3. Neither call alone covers a panel; after the second one both panels and both
             // scales are complete.
             p.SelectRow(0, 1);
             p.SelectRow(1, 1);
         },
         {true, true, true, true},
         {true, true},
         {true, true}},
        {"unselecting a value takes its scale and panel back",
         [](CPhPresentation& p) {
             p.SelectRow(0, 1);
             p.SelectRow(1, 1);
             // Value 0 belongs to scale 0 and panel 0, so both lose their selection although
             // values 1 and 2 stay selected. Scale 1 (values 2, 3) and panel 1 (values 1, 3)
             // remain complete.
             p.SelectValue(0, 0);
         },
         {false, true, true, true},
         {false, true},
         {false, true}},
        {"a row past every panel's values changes nothing",
         [](CPhPresentation& p) { p.SelectRow(7, 1); },
         {false, false, false, false},
         {false, false},
         {false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CPhPresentation pr;
        BuildCrossed(pr);
        c.act(pr);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(Sel(pr.GetValue(i)->m_dwFlags), c.values[i]) << i;
        for (int i = 0; i < 2; ++i) EXPECT_EQ(Sel(pr.GetScale(i)->m_dwFlags), c.scales[i]) << i;
        for (int i = 0; i < 2; ++i) EXPECT_EQ(Sel(pr.GetPanel(i)->m_dwFlags), c.panels[i]) << i;
        pr.UnselectAll();
        for (int i = 0; i < 4; ++i) EXPECT_FALSE(Sel(pr.GetValue(i)->m_dwFlags));
        for (int i = 0; i < 2; ++i) EXPECT_FALSE(Sel(pr.GetScale(i)->m_dwFlags));
    }
}

TEST(PhPresentation, EmptyItemsBecomeSelectedAndRowStatusAndsFlags) {
    CPhPresentation pr;
    BuildCrossed(pr);
    pr.AddScale(MakeScale("spare")); // no value on it
    pr.AddPanel(MakePanel(3, {}));
    // Any change of selection works out the scales and panels again. One counts as selected when
    // none of its values is unselected, which holds trivially for the spare scale and the empty
    // panel, even though this call names neither.
    pr.SelectValue(0, 1);
    EXPECT_TRUE(Sel(pr.GetScale(2)->m_dwFlags));
    EXPECT_TRUE(Sel(pr.GetPanel(2)->m_dwFlags));

    // Row 0 is value 0 with 0xC001 and value 1 with 0x8002. A row reports the bits its values have
    // in common, so 0xC001 & 0x8002 leaves 0x8000.
    pr.GetValue(0)->m_dwFlags = 0x8000 | 0x4000 | 0x1;
    pr.GetValue(1)->m_dwFlags = 0x8000 | 0x0002;
    EXPECT_EQ(pr.GetObjectStatus(PH_OBJ_ROW, 0), 0x8000u);
    EXPECT_EQ(pr.GetObjectStatus(PH_OBJ_VALUE, 0), 0xC001u);
    EXPECT_EQ(pr.GetObjectStatus(PH_OBJ_SCALE, 1), pr.GetScale(1)->m_dwFlags);
    EXPECT_EQ(pr.GetObjectStatus(PH_OBJ_PANEL, 2), pr.GetPanel(2)->m_dwFlags);
    // An object kind that is not handled and an index past the end both report 0, so a caller sees
    // no flag set.
    EXPECT_EQ(pr.GetObjectStatus(4, 0), 0u);
    EXPECT_EQ(pr.GetObjectStatus(PH_OBJ_VALUE, 99), 0u);
    // With no shown panel there is nothing to AND and the starting value of all ones comes back. A
    // caller that tests a single bit of a row's status will find it set, so an empty row needs its
    // own check.
    pr.m_nShownPanels = 0;
    EXPECT_EQ(pr.GetObjectStatus(PH_OBJ_ROW, 0), 0xFFFFFFFFu);
}

TEST(PhPresentation, ShowSelectedItemsShowsScalesOfShownValues) {
    CPhPresentation pr;
    BuildCrossed(pr);
    // Selecting the scale selects values 2 and 3, and it is these values that the next call hides.
    // Hiding also drops the selection of what is no longer visible.
    pr.SelectScale(1, 1);
    pr.ShowSelectedItems(0); // values 2 and 3 hidden: scale 1 has no shown value left
    EXPECT_FALSE(pr.GetValue(2)->m_dwFlags & PH_VAL_SHOWN);
    EXPECT_FALSE(pr.GetValue(2)->m_dwFlags & PH_VAL_SELECTED);
    EXPECT_TRUE(pr.GetScale(0)->m_dwFlags & PH_SCALE_SHOWN);
    EXPECT_FALSE(pr.GetScale(1)->m_dwFlags & PH_SCALE_SHOWN);
    EXPECT_FALSE(pr.GetScale(1)->m_dwFlags & PH_SCALE_SELECTED);
    // One shown value is enough to bring its scale back: value 2 is still hidden when scale 1
    // becomes shown again.
    pr.SelectValue(3, 1);
    pr.ShowSelectedItems(1);
    EXPECT_TRUE(pr.GetValue(3)->m_dwFlags & PH_VAL_SHOWN);
    EXPECT_TRUE(pr.GetScale(1)->m_dwFlags & PH_SCALE_SHOWN);
}

TEST(PhPresentation, AutoRangeOverTheVisibleSamples) {
    struct Case {
        const char* what;
        std::vector<std::vector<float>> values; // all shown, on scale 0
        float min, max;
    };
    // The visible part is 0 up to but not including 3, so the 99 and the 1000 at position 3 must
    // not count. Without any sample the range falls back to 0..1, and a flat line at 5 is widened
    // by 1 on both sides to 4..6, so that the range never has zero height.
    const Case cases[] = {
        {"only missing samples", {{X, X, X, X}}, 0, 1},
        {"all equal", {{5, 5, 5, 5}}, 4, 6},
        {"a second value without samples does not disturb", {{2, 7, 3, 99}, {X, X, X, X}}, 2, 7},
        {"the last visible position is outside the data", {{1, 2, 3, 1000}}, 1, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CPhPresentation pr;
        pr.AllocEmpty();
        for (const auto& samples : c.values) {
            CPhValue* v = MakeValue({0, 0, 0, 0});
            for (DWORD p = 0; p < samples.size(); ++p) v->Set(p, samples[p]);
            pr.AddValue(v);
        }
        // The display flags are left as a graph's, where auto range treats selected scales. The
        // call then swaps the selected flag for the auto display flag, which the last check
        // expects.
        pr.AddScale(MakeScale("U", PH_SCALE_SELECTED));
        pr.m_dwCount = 4;
        pr.m_dwLast = 3;
        pr.SetAutoRange(1);
        const CPhScale* s = pr.GetScale(0);
        EXPECT_EQ(s->m_fDispMin, c.min);
        EXPECT_EQ(s->m_fDispMax, c.max);
        EXPECT_EQ(s->m_dwFlags & (PH_SCALE_SELECTED | PH_SCALE_AUTODISPLAY), PH_SCALE_AUTODISPLAY);
    }
}

TEST(PhPresentation, AutoRangeTreatsShownOrSelectedScalesAndRestores) {
    CPhPresentation pr;
    pr.AllocEmpty();
    // With m_dwLast at 1 only position 0 is visible, so both values show a single 3. The automatic
    // range is therefore 2..4 by widening; the 4 at position 1 plays no part in it.
    pr.AddValue(MakeValue({3, 4}, 0));
    pr.AddValue(MakeValue({3, 4}, 1, PH_VAL_SHOWN | PH_VAL_BIPOLAR));
    for (const char* name : {"A", "B"}) {
        CPhScale* s = MakeScale(name, PH_SCALE_SHOWN);
        s->m_fRangeMin = 1;
        s->m_fRangeMax = 10;
        pr.AddScale(s);
    }
    pr.m_dwCount = 2;
    pr.m_dwLast = 1;
    // Laid out as a graph only selected scales are treated.
    pr.SetAutoRange(1);
    EXPECT_FALSE(pr.GetScale(0)->m_dwFlags & PH_SCALE_AUTODISPLAY);
    // As a signal the shown ones.
    pr.m_dwDispFlags = PH_DISPLAY_SIGNAL;
    pr.SetAutoRange(1);
    EXPECT_EQ(pr.GetScale(0)->m_fDispMin, 2.0f);
    EXPECT_EQ(pr.GetScale(0)->m_fDispMax, 4.0f);
    // Switching off restores the display range from m_fRangeMin and m_fRangeMax, here 1..10. A
    // scale with a bipolar value is mirrored instead: its lower end becomes -m_fRangeMax, so -10
    // and not 1.
    pr.SetAutoRange(0);
    EXPECT_EQ(pr.GetScale(0)->m_fDispMin, 1.0f);
    EXPECT_EQ(pr.GetScale(0)->m_fDispMax, 10.0f);
    EXPECT_EQ(pr.GetScale(1)->m_fDispMin, -10.0f); // carries a bipolar value
    EXPECT_FALSE(pr.GetScale(1)->m_dwFlags & PH_SCALE_AUTODISPLAY);
}

TEST(PhPresentation, BipolarAndAutoSize) {
    CPhPresentation pr;
    pr.AllocEmpty();
    pr.AddValue(MakeValue({-3, 4}, 0));
    pr.AddValue(MakeValue({X, X}, 1));
    // Scale A has the bipolar flag and scale B has not. SetBipolar(1) therefore marks value 0 and
    // opens A's display down to -8, while value 1 on scale B stays as it was.
    CPhScale* a = MakeScale("A", PH_SCALE_BIPOLAR | PH_SCALE_AUTORANGE);
    a->m_fRangeMin = 0;
    a->m_fRangeMax = 8;
    pr.AddScale(a);
    pr.AddScale(MakeScale("B", PH_SCALE_AUTORANGE));
    pr.SetBipolar(1);
    EXPECT_EQ(a->m_fDispMin, -8.0f);
    EXPECT_TRUE(pr.GetValue(0)->m_dwFlags & PH_VAL_BIPOLAR);
    EXPECT_FALSE(pr.GetValue(1)->m_dwFlags & PH_VAL_BIPOLAR);
    pr.SetBipolar(0);
    EXPECT_EQ(a->m_fDispMin, 0.0f);
    EXPECT_FALSE(pr.GetValue(0)->m_dwFlags & PH_VAL_BIPOLAR);

    // Scale B's value has no data: SetRangeViaMinMax gets the untouched start values.
    CPhScale expectedB;
    // A minimum search starts high and a maximum search starts low, so a value without data leaves
    // this reversed pair. The expected range comes from the same routine, whatever rounding it
    // applies.
    expectedB.SetRangeViaMinMax(1e16f, -1e16f);
    CPhScale expectedA;
    // The samples are -3 and 4, but value 0 is no longer bipolar after SetBipolar(0). Its figures
    // count by magnitude, which makes the minimum 3 and not -3.
    expectedA.SetRangeViaMinMax(3, 4);
    pr.AutoSizeScales();
    EXPECT_EQ(a->m_fRangeMin, expectedA.m_fRangeMin);
    EXPECT_EQ(a->m_fRangeMax, expectedA.m_fRangeMax);
    EXPECT_EQ(pr.GetScale(1)->m_fRangeMax, expectedB.m_fRangeMax);
}

TEST(PhPresentation, DefaultColoursFromValueClasses) {
    fw::test::MemorySettings settings;
    VALCLASSID cls{};
    std::strcpy(cls.id, "Voltage");
    std::strcpy(cls.name, "U");
    std::strcpy(cls.scaleName, "U"); // the scale colour is stored with a scale name only
    // Each colour carries its own index, so a result such as 0x101 tells at once that entry 1 was
    // picked.
    for (int i = 0; i < PH_VALCLASS_COLORS; ++i) cls.colors[i] = 0x100 + static_cast<DWORD>(i);
    cls.scaleColor = 0xABCDEF;
    cls.histoStep = 1;
    ASSERT_EQ(SetValueClassId(&cls), 1);

    CPhPresentation pr;
    pr.AllocEmpty();
    for (int i = 0; i < 3; ++i) {
        CPhValue* v = MakeValue({1});
        // Values 0 and 1 get the stored class, value 2 a class that does not exist. The pen width
        // 3 and colour 0x55 are there to show which fields SetImplicite overwrites and which it
        // leaves.
        std::strcpy(v->m_szClass, i < 2 ? "Voltage" : "Unknown");
        v->m_nPenWidth = 3;
        v->m_crColor = 0x55;
        pr.AddValue(v);
    }
    pr.GetValue(1)->m_dwFlags |= PH_VAL_BITS;
    // The panel number 4 shifts the start in the colour table by 4 x 4 = 16, which wraps to 0.
    // Value 1 then takes (1 + 16) mod 16 = 1.
    pr.AddPanel(MakePanel(4, {0, 1, 2}));
    pr.AddScale(MakeScale("U"));
    pr.SetImplicite();
    EXPECT_EQ(pr.GetValue(0)->m_crColor, 0x100u); // (0 + 4 x 4) mod 16
    EXPECT_EQ(pr.GetValue(1)->m_crColor, 0x101u);
    EXPECT_EQ(pr.GetValue(0)->m_nPenWidth, 1);
    EXPECT_EQ(pr.GetValue(1)->m_nPenWidth, 3); // a bit set keeps its bit count
    EXPECT_EQ(pr.GetValue(2)->m_crColor, 0x55u);
    EXPECT_EQ(pr.GetScale(0)->m_crColor, 0xABCDEFu);
}

TEST(PhPresentation, SumMaxFindsTheEarliestBest) {
    CPhPresentation pr;
    pr.AllocEmpty();
    // Position 3 and position 7 both reach 9, and the 50s at position 9 lie outside the visible
    // part. If the end were included, 9 would win every search here.
    pr.AddValue(MakeValue({1, 2, 3, 9, 1, 1, 1, 9, 1, 50}, 0));
    pr.AddValue(MakeValue({1, 1, 1, 1, X, X, X, 1, 8, 50}, 0));
    pr.AddValue(MakeValue({0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 1)); // another scale: not taken
    pr.m_dwCount = 10;
    pr.m_dwLast = 9; // position 9 is outside the visible data
    DWORD pos = 77;
    EXPECT_EQ(pr.GetSumMax(&pos, 0), 1);
    EXPECT_EQ(pos, 3u);
    EXPECT_EQ(pr.GetSumMax(&pos, 1), 1);
    EXPECT_EQ(pos, 3u); // 10 at 3, 9 at 8, 10 at 7: the earliest wins
    // The sum at position 8 becomes 1 + 20 = 21 and beats the 10 at position 3, so a later
    // position wins only when it is strictly better.
    pr.GetValue(1)->Set(8, 20);
    EXPECT_EQ(pr.GetSumMax(&pos, 1), 1);
    EXPECT_EQ(pos, 8u);
    // A selection names the values that take part.
    pr.SelectValue(1, 1);
    pr.GetValue(1)->Set(8, 1);
    EXPECT_EQ(pr.GetSumMax(&pos, 0), 1);
    EXPECT_EQ(pos, 0u); // all 1 where present; markers skipped
    // An empty visible part gives the first visible position.
    pr.m_dwFirst = pr.m_dwLast = 4;
    EXPECT_EQ(pr.GetSumMax(&pos, 0), 1);
    EXPECT_EQ(pos, 4u);
    // Nothing shown or selected: no result, position untouched.
    for (int i = 0; i < 3; ++i) pr.GetValue(i)->m_dwFlags = 0;
    pos = 77;
    EXPECT_EQ(pr.GetSumMax(&pos, 0), 0);
    EXPECT_EQ(pos, 77u);
}

namespace {

// GetSumMax and SetAutoRange as they were, visiting every visible position: the results of the
// versions that visit only the samples must equal these.
int SumMaxEveryPosition(const CPhPresentation& pr, DWORD* position, int sum) {
    // Selected values take precedence and shown ones are the fallback. The first value found
    // leads: its scale decides which others join, since figures of different scales cannot be
    // compared or added.
    DWORD which = PH_VAL_SELECTED;
    const CPhValue* lead = nullptr;
    for (DWORD bit : {PH_VAL_SELECTED, PH_VAL_SHOWN}) {
        for (int i = 0; i < pr.GetValueCount() && !lead; ++i)
            if (pr.GetValue(i)->m_dwFlags & bit) lead = pr.GetValue(i);
        if (lead) {
            which = bit;
            break;
        }
    }
    if (!lead) return 0;
    std::vector<const CPhValue*> taking;
    // At most 32 values take part. A reference without this limit would differ from it once more
    // values share the scale.
    for (int i = 0; i < pr.GetValueCount() && taking.size() < 32; ++i) {
        const CPhValue* v = pr.GetValue(i);
        if ((v->m_dwFlags & which) && v->m_nScale == lead->m_nScale) taking.push_back(v);
    }
    if (pr.m_dwFirst >= pr.m_dwLast) {
        *position = pr.m_dwFirst;
        return 1;
    }
    float best = -1e16f;
    DWORD bestPos = pr.m_dwFirst;
    for (DWORD p = pr.m_dwFirst; p < pr.m_dwLast; ++p) {
        // A sum starts at 0, so a position where all samples are missing scores 0 and beats
        // negative sums: with -3, -1, -2 from position 2 on, position 0 wins if it is visible. A
        // maximum starts at -1e16 and cannot pass the strict comparison below without a sample.
        float figure = sum ? 0.0f : -1e16f;
        for (const CPhValue* v : taking) {
            const float x = v->Get(p);
            if (ISPWOFF(x)) continue;
            figure = sum ? figure + x : std::max(figure, x);
        }
        if (figure > best) {
            best = figure;
            bestPos = p;
        }
    }
    *position = bestPos;
    return 1;
}

std::pair<float, float> AutoRangeEveryPosition(const CPhPresentation& pr, int scale) {
    bool any = false;
    float lo = 0, hi = 0;
    for (int i = 0; i < pr.GetValueCount(); ++i) {
        const CPhValue* v = pr.GetValue(i);
        if (v->m_nScale != scale || !(v->m_dwFlags & PH_VAL_SHOWN)) continue;
        for (DWORD p = pr.m_dwFirst; p < pr.m_dwLast; ++p) {
            const float x = v->Get(p);
            if (ISPWOFF(x)) continue;
            // The first sample sets both ends directly, so no start value can leak into the range,
            // whatever the sign of the data.
            lo = any ? std::min(lo, x) : x;
            hi = any ? std::max(hi, x) : x;
            any = true;
        }
    }
    if (!any) return {0.0f, 1.0f};
    if (lo == hi) return {lo - 1, hi + 1};
    return {lo, hi};
}

// A value whose samples begin at firstPos, so sample i belongs to position firstPos + i. Positions
// outside that stretch have no sample, which is what these cases need.
struct SpanValue {
    DWORD firstPos;
    std::vector<float> samples;
    int scale = 0;
};

} // namespace

TEST(PhPresentation, MaximumAndAutoRangeVisitOnlySamplesWithTheSameResults) {
    const DWORD bipolar = PH_VAL_SHOWN | PH_VAL_BIPOLAR;
    struct Case {
        const char* what;
        std::vector<SpanValue> values;
        DWORD flags = PH_VAL_SHOWN;
    };
    const Case cases[] = {
        {"a stretch without samples before", {{5, {3, 9, 2}}}},
        {"a stretch between", {{0, {1, 4, 2}}, {7, {4, 1, 5}}}},
        {"a stretch after", {{0, {2, 8, 8, 1}}}},
        {"overlapping values", {{1, {1, 2, 3, 4}}, {3, {5, X, 1}}, {2, {2}}}},
        {"missing samples within", {{2, {X, X, 7, X}}, {4, {X, 6, X}}}},
        {"all-negative sums", {{2, {-3, -1, -2}}, {3, {-1, -5}}}, bipolar},
        {"all-negative without stretches",
         {{0, {-3, -1, -2, -4, -1, -1, -2, -3, -1, -2, -4, -6}}},
         bipolar},
        {"another scale is not taken", {{4, {1, 2}}, {0, {9, 9, 9, 9, 9, 9, 9, 9}, 1}}},
        {"no samples at all", {{0, {}}}},
    };
    for (const Case& c : cases) {
        CPhPresentation pr;
        pr.AllocEmpty();
        for (const SpanValue& sv : c.values) {
            auto* v = new CPhValue;
            v->m_dwFlags = c.flags;
            v->m_nScale = sv.scale;
            ASSERT_EQ(v->AllocMem(static_cast<DWORD>(sv.samples.size()), 0, 0, 0, 0), 1);
            // Must be set before the loop, because Set takes positions of the presentation and not
            // sample indexes. For firstPos 5 the first sample goes to position 5.
            v->m_dwFirstPos = sv.firstPos;
            for (DWORD i = 0; i < sv.samples.size(); ++i) v->Set(sv.firstPos + i, sv.samples[i]);
            pr.AddValue(v);
        }
        pr.AddScale(MakeScale("U", PH_SCALE_SHOWN));
        pr.AddScale(MakeScale("I", PH_SCALE_SHOWN));
        pr.m_dwDispFlags = PH_DISPLAY_SIGNAL; // auto range on the shown scales
        pr.m_dwCount = 12;
        // Tries each pair first <= last from 0 to 12, which is 91 visible parts per case. They
        // include empty ones, ones lying wholly in a gap and ones that cut through a value, where
        // skipping to the next sample is easiest to get wrong.
        for (DWORD first = 0; first <= 12; ++first) {
            for (DWORD last = first; last <= 12; ++last) {
                SCOPED_TRACE(std::string(c.what) + ", " + std::to_string(first) + ".." +
                             std::to_string(last));
                pr.m_dwFirst = first;
                pr.m_dwLast = last;
                for (int sum : {0, 1}) {
                    // Both start at the same odd number, so if neither search writes a position
                    // they still compare equal.
                    DWORD got = 99, want = 99;
                    EXPECT_EQ(pr.GetSumMax(&got, sum), SumMaxEveryPosition(pr, &want, sum));
                    EXPECT_EQ(got, want) << "sum " << sum;
                }
                pr.SetAutoRange(1);
                for (int scale : {0, 1}) {
                    const auto [lo, hi] = AutoRangeEveryPosition(pr, scale);
                    EXPECT_EQ(pr.GetScale(scale)->m_fDispMin, lo) << scale;
                    EXPECT_EQ(pr.GetScale(scale)->m_fDispMax, hi) << scale;
                }
            }
        }
    }
}

TEST(PhPresentation, CopyOfTheVisiblePart) {
    CPhPresentation src;
    src.AllocEmpty();
    CPhValue* v = MakeValue({});
    v->AllocMem(40, 0, 0, 0, 0);
    // Each sample equals its position, so a value read from a copy shows where it came from.
    for (DWORD p = 0; p < 40; ++p) v->Set(p, static_cast<float>(p));
    src.AddValue(v);
    src.AddScale(MakeScale("U"));
    src.AddPanel(MakePanel(1, {0}));
    src.m_dwCount = 40;
    src.m_dwFirst = 10;
    src.m_dwLast = 20;
    src.m_dwZoomMode = PH_ZOOM_MARKS;
    // The visible part is 10 to 19. Marks 10 and 15 lie in it and are moved by -10 to 0 and 5; 20
    // is the excluded end and is dropped along with 0 and 30.
    const DWORD marks[] = {0, 10, 15, 20, 30};
    src.SetZoomMarks(marks);
    src.m_dwFlags = 0x30;
    std::strcpy(src.m_szCoordUnit, "Hz");

    CPhPresentation part;
    part.Create(&src, 0);
    EXPECT_EQ(part.m_dwCount, 10u);
    EXPECT_EQ(part.m_dwFirst, 0u);
    EXPECT_EQ(part.m_dwLast, 9u);
    EXPECT_EQ(part.m_dwZoomMode, PH_ZOOM_MARKS);
    EXPECT_EQ(std::vector<DWORD>(part.GetZoomMarks().begin(), part.GetZoomMarks().end()),
              (std::vector<DWORD>{0, 5}));
    EXPECT_EQ(part.GetValue(0)->Get(DWORD{0}), 10.0f);
    EXPECT_EQ(part.GetValue(0)->Get(DWORD{9}), 19.0f);
    EXPECT_EQ(part.GetValue(0)->GetSampleCount(), 10u);
    EXPECT_EQ(part.m_dwFlags, 0x30u);
    EXPECT_STREQ(part.m_szCoordUnit, "Hz");

    CPhPresentation whole;
    // A second argument of 1 takes all 40 positions and keeps the visible part and the marks where
    // they were, instead of moving them to start at 0.
    whole.Create(&src, 1);
    EXPECT_EQ(whole.m_dwCount, 40u);
    EXPECT_EQ(whole.m_dwFirst, 10u);
    EXPECT_EQ(whole.GetZoomMarks().size(), 5u);
    // Independent: changing the copy leaves the source alone.
    whole.GetValue(0)->Set(3, -1);
    whole.GetScale(0)->m_dwFlags = 0;
    whole.SetZoomMarks({});
    EXPECT_EQ(src.GetValue(0)->Get(DWORD{3}), 3.0f);
    EXPECT_EQ(src.GetScale(0)->m_dwFlags, PH_SCALE_SHOWN);
    EXPECT_EQ(src.GetZoomMarks().size(), 5u);

    // An empty visible part gives an empty copy, not the whole block.
    src.m_dwFirst = src.m_dwLast = 0;
    CPhPresentation empty;
    empty.Create(&src, 0);
    EXPECT_EQ(empty.m_dwCount, 0u);
    EXPECT_EQ(empty.m_dwLast, 0u);
    EXPECT_EQ(empty.GetValue(0)->GetSampleCount(), 0u);

    // Missing lists stay missing.
    CPhPresentation bare;
    CPhPresentation bareCopy;
    bareCopy.Create(&bare, 0);
    EXPECT_EQ(bareCopy.m_pValues, nullptr);
    EXPECT_EQ(bareCopy.m_pZoomMarks, nullptr);
}

TEST(PhPresentation, PrintPoznCutsLines) {
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::string> lines;
    };
    // A run of control characters ends one line however long it is, and a break at the very end
    // adds no empty line. Letters above 0x7F must not be taken for control characters where char
    // is signed. The literals are split after \xF8 because the following e and d would otherwise
    // be read as further hex digits.
    const Case cases[] = {
        {"two words, two line breaks", "a\r\n\r\nb", {"2|a", "2|b"}},
        {"empty", "", {}},
        {"breaks only: one empty line", "\r\n\t\x1f", {"2|"}},
        {"a leading break prints an empty first line", "\nfirst line\n", {"2|", "2|first line"}},
        {"code-page letters are text",
         "P\xF8"
         "edn\xED",
         {"2|P\xF8"
          "edn\xED"}},
        {"a long line goes on in the next",
         std::string(300, 'x'),
         {"2|" + std::string(255, 'x'), "2|" + std::string(45, 'x')}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CPhPresentation pr;
        RecordingPrintLine sink;
        pr.m_pView = &sink;
        pr.PrintPozn(c.text.c_str(), 2);
        EXPECT_EQ(sink.calls, c.lines);
    }
    // Tabs and lines go to the owning view; without one nothing happens.
    CPhPresentation pr;
    // m_pView is still null here, so both calls must return without using it.
    pr.PrintPozn("nobody listens", 0);
    pr.SetTab(0, 10);
    RecordingPrintLine sink;
    pr.m_pView = &sink;
    pr.SetTab(1, 12);
    pr.PrintText("a@b", 3);
    EXPECT_EQ(sink.calls, (std::vector<std::string>{"tab 1 12", "3|a@b"}));
}

TEST(PhPresentation, BaseCoordinateTexts) {
    CPhPresentation pr;
    CString text;
    pr.GetCoordStr(text, PHCURPOS{12, 0.25f});
    EXPECT_STREQ(text, "12.25"); // a point under the Czech locale as well
    pr.GetMaxCoordStr(text);
    EXPECT_STREQ(text, "99999.99");
    DWORD first = 1;
    DWORD last = 2;
    EXPECT_EQ(pr.GetZoomInterval(&first, &last), 0);
    EXPECT_EQ(pr.AddOther(&pr), 0);
}

// Without windows no zoom dialog is installed: the manual zoom of the graphs chooses nothing and
// leaves the positions alone.
TEST(PhPresentation, ManualZoomWithoutWindowsChoosesNothing) {
    // With window hooks present GetZoomInterval could open a dialog and wait for a user, so the
    // test runs only where none are installed.
    if (fw::GetWindowHooks()) GTEST_SKIP() << "a program with windows has the zoom dialogs";
    CPhTimeGraph time;
    time.m_nStep = PH_SECOND;
    time.m_dwCount = 10;
    CPhValueGraph value;
    value.m_fStep = 1.0f;
    value.m_dwCount = 10;
    for (CPhPresentation* graph :
         {static_cast<CPhPresentation*>(&time), static_cast<CPhPresentation*>(&value)}) {
        // Odd start values, so that the checks below notice if a refused zoom still writes to its
        // output arguments.
        DWORD first = 3;
        DWORD last = 4;
        EXPECT_EQ(graph->GetZoomInterval(&first, &last), 0);
        EXPECT_EQ(first, 3u);
        EXPECT_EQ(last, 4u);
    }
}

TEST(PhPresentation, CommentsSavedOnlyIntoAnExistingFile) {
    fw::test::TempDir dir;
    const std::string path = dir.File("missing.kme");
    CPhPresentation pr;
    pr.AllocEmpty();
    pr.AddValue(MakeValue({1}));
    pr.SaveCmtsToDisk(path.c_str());
    EXPECT_FALSE(std::filesystem::exists(path));
    // Not in a file: nothing is moved either.
    pr.MovedOnDisk(100);
    EXPECT_EQ(pr.GetValue(0)->m_dwCmtFilePos, 0u);
    pr.GetValue(0)->m_dwCmtFilePos = 50;
    pr.MovedOnDisk(-20);
    EXPECT_EQ(pr.GetValue(0)->m_dwCmtFilePos, 30u);
}
