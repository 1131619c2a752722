/*
 * Checks the power and energy values computed from a graph's voltage, current and power-factor
 * panels. ph::PowerSample is tested sample by sample; ph::ComputePwr appends a panel with its
 * values to a graph, ph::DeletePwr takes it out again, and ph::ComputeWrk turns a power panel into
 * energy per period. Graphs come from Feeder or, where exact positions and times matter, from
 * Graph and AddPanel. The last two tests compare ph::IsPeriodBoundary and ph::PeriodEnergy with
 * plainer ways to the same result.
 */
#include "kernel/analysis/PhPower.h"

#include "framework/core/Resources.h"
#include "framework/testsupport/MemorySettings.h"
#include "kernel/analysis/tests/PhPowerTestSupport.h"
#include "kernel/base/PhHelpers.h"
#include "kernel/base/PhTimeFunc.h"
#include "kernel/look/PhValClass.h"
#include "kernel/model/PhPanel.h"
#include "kernel/model/PhScale.h"
#include "kernel/model/PhTimeGraph.h"
#include "kernel/testsupport/PhPresentationTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

using namespace phtest;
using namespace powertest;

using PhPowerTest = PowerFixture;

TEST(PhPowerSample, FollowsTheFormulasAndTheNoValueRules) {
    struct Case {
        float u, i, x;
        float p, q, s;
    };
    const Case cases[] = {
        {230, 10, 0.05f, 2185, 718.2f, 2300},
        {230, 10, -0.05f, 2185, -718.2f, 2300},
        {230, -10, 0, -2300, 0, 2300},
        {230, -10, 0.05f, -2185, 718.2f, 2300}, // Q keeps no sign of I
        {230, 0, 0.05f, 0, 0, 0},               // no current: the sample stays 0
        {230, X, 0.05f, X, X, X},               // missing current stays missing
        {X, 10, 0.05f, X, X, X},
        {0, 10, 0.05f, 0, 0, 0},
        {230, 10, X, X, X, 2300},
    };
    for (const Case& c : cases) {
        // The function takes the current before the voltage, the other way round than the table.
        const float got[] = {ph::PowerSample(PH_PWR_ACTIVE, c.i, c.u, c.x),
                             ph::PowerSample(PH_PWR_REACTIVE, c.i, c.u, c.x),
                             ph::PowerSample(PH_PWR_APPARENT, c.i, c.u, c.x)};
        const float want[] = {c.p, c.q, c.s};
        for (int k = 0; k < 3; ++k) {
            if (want[k] == X) {
                EXPECT_TRUE(ISPWOFF(got[k])) << "kind " << k << " u " << c.u << " i " << c.i;
            } else {
                EXPECT_NEAR(got[k], want[k], 0.1) << "kind " << k << " u " << c.u << " i " << c.i;
            }
        }
    }
}

TEST_F(PhPowerTest, ThreePhasesGiveASumValueInTheFourthPlace) {
    auto g = Feeder(3, 3);
    // Phase 2 misses its current at position 1: the sum has no value there.
    g->GetValue(g->GetPanel(1)->m_nValIdx[1])->Set(1, X);
    const int first = ph::ComputePwr(*g, 0, 0, 0, PH_PWR_ACTIVE);
    // Feeder's three panels hold values 0 .. 8, so the first new index is 9 and the sum, which
    // comes last, is 12.
    ASSERT_EQ(first, 9);
    ASSERT_EQ(g->GetPanelCount(), 4);
    const CPhPanel* panel = g->GetPanel(3);
    EXPECT_STREQ(panel->m_szName, "Active power P1(c)");
    EXPECT_STREQ(panel->m_szClass, "Power.Cin");
    EXPECT_EQ(panel->m_nValues, 4);
    EXPECT_EQ(panel->m_nLastNumber, 0);
    EXPECT_EQ(panel->m_dwFlags, 0u);
    const char* names[] = {"P11", "P12", "P13", "3P1"};
    for (int j = 0; j < 4; ++j) {
        const CPhValue* v = g->GetValue(panel->m_nValIdx[j]);
        EXPECT_EQ(panel->m_nValIdx[j], first + j);
        EXPECT_STREQ(v->m_szName, names[j]);
        EXPECT_STREQ(v->m_szUnit, "W");
        EXPECT_EQ(v->m_crColor, 0x100u + static_cast<unsigned>(j));
        EXPECT_EQ(v->m_dwFlags & PH_VAL_SHOWN, 0u);
        EXPECT_EQ(v->m_nScale, 0);
    }
    EXPECT_NEAR(g->GetValue(9)->m_pValues[0], 2185, 0.1);
    EXPECT_NEAR(g->GetValue(9)->m_pValues[1], -2300, 0.1);
    EXPECT_NEAR(g->GetValue(12)->m_pValues[0], 3 * 2185, 0.5);
    // One missing phase makes the whole sum missing, rather than giving a total of the other two.
    EXPECT_TRUE(ISPWOFF(g->GetValue(12)->m_pValues[1]));
    const CPhScale* scale = g->GetScale(0);
    ASSERT_NE(scale, nullptr);
    EXPECT_STREQ(scale->m_szClass, "Power");
    EXPECT_STREQ(scale->m_szName, "PQS");
    EXPECT_EQ(scale->m_dwFlags & 0x82000u, 0x82000u);
    EXPECT_EQ(scale->m_crColor, 0x123456u);

    // A second power shares the scale.
    EXPECT_EQ(ph::ComputePwr(*g, 0, 0, 0, PH_PWR_REACTIVE), 13);
    EXPECT_EQ(g->GetScaleCount(), 1);
}

TEST_F(PhPowerTest, PhasesAreTheFewestOfThePanelsAndMissingPartsChangeNothing) {
    auto g = Feeder(3, 2);
    ASSERT_EQ(ph::ComputePwr(*g, 0, 0, 0, PH_PWR_ACTIVE), 8);
    // The smallest panel gives two phases, and with two there is no sum value: 8 + 2 = 10 values
    // in the graph.
    EXPECT_EQ(g->GetPanel(3)->m_nValues, 2);
    EXPECT_EQ(g->GetValueCount(), 10);

    auto h = Feeder(3, 3);
    // The refusals below must leave the graph as it was; one that gave up half-way would show as
    // an extra value, panel or scale.
    const int values = h->GetValueCount();
    EXPECT_EQ(ph::ComputePwr(*h, 0, 1, 1, PH_PWR_ACTIVE), -1);   // no current panel 1
    EXPECT_EQ(ph::ComputePwr(*h, 1, 0, 0, PH_PWR_APPARENT), -1); // no voltage panel 1
    EXPECT_EQ(ph::ComputePwr(*h, 0, 0, -1, PH_PWR_REACTIVE), -1);
    std::strcpy(h->GetPanel(2)->m_szClass, "Other");
    EXPECT_EQ(ph::ComputePwr(*h, 0, 0, 0, PH_PWR_ACTIVE), -1); // no power-factor panel
    EXPECT_EQ(h->GetValueCount(), values);
    EXPECT_EQ(h->GetPanelCount(), 3);
    EXPECT_EQ(h->GetScaleCount(), 0);
    // Apparent power needs no power factor.
    EXPECT_EQ(ph::ComputePwr(*h, 0, 0, 0, PH_PWR_APPARENT), values);
}

TEST_F(PhPowerTest, AnUnregisteredClassChangesNothing) {
    // Settings without a registered class, in place of the fixture's. Apparent power needs no
    // power factor and the other panels are there, so the class is the only reason to refuse.
    fw::test::MemorySettings empty;
    auto g = Feeder(1, 1);
    EXPECT_EQ(ph::ComputePwr(*g, 0, 0, 0, PH_PWR_APPARENT), -1);
    EXPECT_EQ(g->GetValueCount(), 3);
    EXPECT_EQ(g->GetScaleCount(), 0);
}

TEST_F(PhPowerTest, CurrentSamplesMeetVoltageAtTheirOwnPositions) {
    // A converted value holds count - 1 samples from position 1.
    auto g = Graph(3);
    AddPanel(*g, "Voltage", 0, {{100, 200, 300}});
    AddPanel(*g, "Current", 0, {{}});
    CPhValue* i = g->GetValue(1);
    i->AllocMem(2, 0, 0, 0, 0);
    // Set takes positions, not array indexes: position 2 fits into two samples only once the first
    // position is 1.
    i->m_dwFirstPos = 1;
    i->Set(1, 1);
    i->Set(2, 2);
    ASSERT_EQ(ph::ComputePwr(*g, 0, 0, 0, PH_PWR_APPARENT), 2);
    const CPhValue* s = g->GetValue(2);
    EXPECT_EQ(s->m_dwFirstPos, 1u);
    // Paired by position: 200 x 1 and 300 x 2. Paired by array index it would be 100 and 400.
    EXPECT_EQ(Stored(*s), (std::vector<float>{200, 600}));
}

TEST_F(PhPowerTest, DeletingAPowerRenumbersTheOthersAndKeepsThemShown) {
    auto g = Feeder(3, 3);
    ASSERT_EQ(ph::ComputePwr(*g, 0, 0, 0, PH_PWR_ACTIVE), 9);
    ASSERT_EQ(ph::ComputePwr(*g, 0, 0, 0, PH_PWR_REACTIVE), 13);
    // Shows panel 0 and the reactive panel 4, which lies behind the active panel 3 that is deleted
    // first.
    g->m_nShownPanels = 2;
    g->m_nShownIdx[0] = 0;
    g->m_nShownIdx[1] = 4;
    int first = -1;
    // Returns the number of values removed and hands out their first index. Values 13 .. 16 move
    // down to 9 .. 12 and panel 4 becomes 3, so the panel's indexes and the shown list have to
    // follow.
    EXPECT_EQ(ph::DeletePwr(*g, PH_PWR_ACTIVE, 0, &first), 4);
    EXPECT_EQ(first, 9);
    ASSERT_EQ(g->GetPanelCount(), 4);
    EXPECT_STREQ(g->GetPanel(3)->m_szClass, "Power.Jal");
    EXPECT_EQ(g->GetPanel(3)->m_nValIdx[0], 9);
    EXPECT_EQ(g->GetPanel(3)->m_nValIdx[3], 12);
    EXPECT_STREQ(g->GetValue(9)->m_szName, "Q11");
    EXPECT_EQ(g->GetValueCount(), 13);
    ASSERT_EQ(g->m_nShownPanels, 2);
    EXPECT_EQ(g->m_nShownIdx[1], 3);
    // The removed one was not shown; removing a shown one takes it from the list.
    EXPECT_EQ(ph::DeletePwr(*g, PH_PWR_REACTIVE, 0), 4);
    EXPECT_EQ(g->m_nShownPanels, 1);
    EXPECT_EQ(ph::DeletePwr(*g, PH_PWR_REACTIVE, 0), 0);
}

TEST_F(PhPowerTest, EnergyStandsFromEachPeriodsOpeningBoundary) {
    // Power samples 1, 2, 3, ... at 1-minute steps.
    std::vector<float> samples(40);
    for (size_t k = 0; k < samples.size(); ++k) samples[k] = static_cast<float>(k + 1);
    // Sample number k has the value k, so a sum of numbers is also the sum of the power.
    auto sumOf = [&](int from, int to) { // sample numbers, inclusive
        double s = 0;
        for (int k = from; k <= to; ++k) s += k;
        return s;
    };
    struct Case {
        int startMinute;
        std::vector<std::pair<int, double>> want; // position, energy
    };
    // A sample on a boundary still counts in the period it closes, while its position already
    // carries the next one. From 10:05, sample 11 stands at 10:15: 66 / 11 x 0.25 h = 1.5 Wh goes
    // to positions 0 .. 9, and position 10 starts the next period with 285 / 15 x 0.25 h = 4.75
    // Wh. The unfinished period gets 469 x 1/60 h = 7.82 Wh.
    const Case cases[] = {
        // From 10:05: positions 0..9 carry samples of 10:05..10:15 / 11; 10..24 those of 10:16
        // ..10:30 / 15; the partial last period 25..39 its samples so far x step.
        {5,
         {{0, sumOf(1, 11) / 11 * 0.25},
          {9, sumOf(1, 11) / 11 * 0.25},
          {10, sumOf(12, 26) / 15 * 0.25},
          {24, sumOf(12, 26) / 15 * 0.25},
          {25, sumOf(27, 40) / 60},
          {39, sumOf(27, 40) / 60}}},
        // From 10:00: the 10:00 sample closes a period written nowhere.
        {0, {{0, sumOf(2, 16) / 15 * 0.25}, {14, sumOf(2, 16) / 15 * 0.25}}},
    };
    for (const Case& c : cases) {
        auto g = Graph(40, At(10, c.startMinute));
        AddPanel(*g, "Power.Cin", 0, {samples}, PH_VAL_SELECTED);
        ASSERT_EQ(ph::ComputeWrk(*g, 0, PH_15MINUTES), 1);
        const CPhPanel* panel = g->GetPanel(1);
        EXPECT_STREQ(panel->m_szClass, "Work.Cin");
        EXPECT_STREQ(panel->m_szName, "Active energy AP1(c)");
        const CPhValue* w = g->GetValue(1);
        EXPECT_STREQ(w->m_szName, "AP11");
        EXPECT_STREQ(w->m_szUnit, "Wh");
        EXPECT_EQ(w->m_dwFlags, PH_VAL_SELECTED);
        for (const auto& [p, want] : c.want) EXPECT_NEAR(w->m_pValues[p], want, 1e-3) << p;
        EXPECT_EQ(g->GetScale(w->m_nScale)->m_dwFlags & PH_SCALE_AUTORANGE, PH_SCALE_AUTORANGE);
    }
}

TEST_F(PhPowerTest, MissingPowerSamplesCountButAddNothing) {
    // The samples stand at 10:14 .. 10:17, with the missing one right on the 10:15 boundary.
    auto g = Graph(4, At(10, 14));
    AddPanel(*g, "Power.Cin", 0, {{4, X, 4, 8}});
    ASSERT_EQ(ph::ComputeWrk(*g, 0, PH_MINUTE * 2), 1);
    // 2 minutes is no interval of the calendar: no boundary, one partial period.
    EXPECT_NEAR(g->GetValue(1)->m_pValues[0], 16.0 / 60, 1e-5);
    ASSERT_EQ(ph::ComputeWrk(*g, 0, PH_15MINUTES), 2);
    // 10:15 closes (4 + nothing) / 2 x 0.25 at position 0; the rest holds (4 + 8) x 1 min.
    EXPECT_NEAR(g->GetValue(2)->m_pValues[0], 4.0 / 2 * 0.25, 1e-5);
    EXPECT_NEAR(g->GetValue(2)->m_pValues[1], 12.0 / 60, 1e-5);
    EXPECT_NEAR(g->GetValue(2)->m_pValues[3], 12.0 / 60, 1e-5);
}

TEST_F(PhPowerTest, EnergyTakesEachSampleAtItsOwnTime) {
    // Samples from position 1: the first stands at 10:15 and closes a period alone.
    auto g = Graph(4, At(10, 14));
    AddPanel(*g, "Power.Cin", 0, {{}});
    CPhValue* p = g->GetValue(0);
    p->AllocMem(3, 0, 0, 0, 0);
    // The value starts one position after the graph, at 10:15. Timed from the graph's start, its
    // second sample would close the period and the first energy would be 12 / 2 x 0.25 = 1.5
    // instead of 0.2.
    p->m_dwFirstPos = 1;
    for (DWORD k = 1; k <= 3; ++k) p->Set(k, 6);
    ASSERT_EQ(ph::ComputeWrk(*g, 0, PH_15MINUTES), 1);
    const CPhValue* w = g->GetValue(1);
    EXPECT_EQ(w->m_dwFirstPos, 1u);
    EXPECT_EQ(Stored(*w), (std::vector<float>{0.2f, 0.2f, 0.2f})); // (6 + 6) x 1 min
}

TEST(PhPeriodBoundary, AgreesWithTheCalendarFields) {
    std::mt19937_64 rng(11);
    std::uniform_int_distribution<int64_t> any(-PH_YEAR * 3, PH_YEAR * 2100);
    const int64_t intervals[] = {PH_SECOND, PH_MINUTE, PH_10MINUTES, PH_15MINUTES, PH_HOUR,
                                 PH_6HOURS, PH_DAY,    120000,       PH_WEEK};
    for (int i = 0; i < 20000; ++i) {
        int64_t t = any(rng);
        // Half of the probes on whole minutes, so that boundaries are met.
        if (i % 2) t -= t % PH_MINUTE;
        for (int64_t interval : intervals) {
            ASSERT_EQ(ph::IsPeriodBoundary(t, interval), IsThisTime(t, interval))
                << t << " " << interval;
        }
    }
}

// The energy as the walk is written: each sample's time tested on its own.
std::vector<float> EnergyByTimes(const std::vector<float>& power, int64_t first, int64_t step,
                                 int64_t period) {
    std::vector<float> out(power.size());
    // count includes the sample at hand: it starts at 1 and grows at the end of each round, also
    // after a reset to 0, so the division below never meets 0.
    double sum = 0.0, count = 1.0;
    size_t from = 0;
    // Unsigned, since times may run past the end of the range and signed overflow is undefined;
    // the cast back gives the wrapped time.
    auto time = static_cast<uint64_t>(first);
    for (size_t i = 0; i < power.size(); ++i, time += static_cast<uint64_t>(step)) {
        // A missing sample adds nothing but is still counted, so it lowers the average.
        if (!ISPWOFF(power[i])) sum += power[i];
        if (ph::IsPeriodBoundary(static_cast<int64_t>(time), period)) {
            // Position i is left out, as it belongs to the period that opens here. At i = 0 the
            // range is empty and the sample's power is written nowhere.
            std::fill(out.begin() + from, out.begin() + i,
                      static_cast<float>(sum / count * (double(period) / PH_HOUR)));
            sum = 0.0;
            count = 0.0;
            from = i;
        }
        count += 1.0;
    }
    // The unfinished period is not averaged over a full length: each of its samples counts for one
    // step.
    std::fill(out.begin() + from, out.end(), static_cast<float>(sum * double(step) / PH_HOUR));
    return out;
}

// Whatever the start, step and period, and where the times wrap, the energy is the one that
// tests each sample's time for a boundary, bit for bit.
TEST(PhPeriodEnergy, EqualsTheWalkThatTestsEveryTime) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> load(0.0f, 5000.0f);
    std::vector<float> power(3000);
    // Samples at multiples of 37 are missing, unless the next loop turns them into zeros of either
    // sign.
    for (size_t i = 0; i < power.size(); ++i) power[i] = i % 37 ? load(rng) : PH_NOVALUE;
    for (size_t i = 5; i < power.size(); i += 101) power[i] = i % 2 ? -0.0f : 0.0f;
    const int64_t day = At(0, 0);
    // The last two lie close to the ends of the range, so that longer steps forward and steps back
    // wrap around.
    const int64_t starts[] = {
        day, day + 5 * PH_MINUTE,          day + 7,       -day - 90 * PH_SECOND, -day,
        0,   INT64_MAX - 1000 * PH_MINUTE, INT64_MIN + 17};
    // Step 0 never moves the time: either all samples are on a boundary or none is.
    const int64_t steps[] = {PH_SECOND,  PH_MINUTE, 90 * PH_SECOND, 7 * PH_MINUTE, PH_HOUR,
                             -PH_MINUTE, 0};
    const int64_t periods[] = {PH_SECOND, PH_MINUTE, PH_10MINUTES, PH_15MINUTES, PH_HOUR,
                               PH_6HOURS, PH_DAY,    120000,       PH_WEEK};
    for (const int64_t first : starts) {
        for (const int64_t step : steps) {
            for (const int64_t period : periods) {
                std::vector<float> energy(power.size());
                ph::PeriodEnergy(power, first, step, period, energy);
                const std::vector<float> expected = EnergyByTimes(power, first, step, period);
                // Comparing bytes also tells 0.0f from -0.0f, which == would not: a leftover sum
                // of 0 times a negative step gives -0.0f.
                ASSERT_EQ(std::memcmp(energy.data(), expected.data(), energy.size() * 4), 0)
                    << first << " " << step << " " << period;
            }
        }
    }
}
