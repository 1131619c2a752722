#include "kernel/analysis/PhPower.h"

#include "framework/core/Resources.h"
#include "framework/tests/DialogTestKit.h"
#include "framework/testsupport/MemorySettings.h"
#include "framework/testsupport/ScriptedMessages.h"
#include "kernel/base/PhHelpers.h"
#include "kernel/base/PhTimeFunc.h"
#include "kernel/dialogs/MinIntrDlg.h"
#include "kernel/dialogs/PhPwrCalcDlg.h"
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

namespace {

constexpr float X = PH_NOVALUE;

int64_t At(int hour, int minute) {
    SYSTEMTIME f{};
    f.wYear = 2024;
    f.wMonth = 3;
    f.wDay = 5;
    f.wHour = static_cast<uint16_t>(hour);
    f.wMinute = static_cast<uint16_t>(minute);
    return OurMktime(f);
}

void Register(const char* id, const char* name, const char* unit, const char* local,
              const char* scaleName = "") {
    VALCLASSID r;
    std::memset(&r, 0, sizeof r);
    std::strcpy(r.id, id);
    std::strcpy(r.name, name);
    std::strcpy(r.unit, unit);
    std::strcpy(r.localName, local);
    std::strcpy(r.scaleName, scaleName);
    std::strcpy(r.scaleUnit, unit);
    r.scaleColor = 0x123456;
    for (int i = 0; i < PH_VALCLASS_COLORS; ++i) r.colors[i] = 0x100u + static_cast<unsigned>(i);
    r.histoStep = 1.0f;
    ASSERT_EQ(SetValueClassId(&r), 1);
}

class PhPowerTest : public ::testing::Test {
protected:
    void SetUp() override {
        fw::RegisterResourceModule("PhPowerTest").AddStrings(PhPowerStrings());
        Register("Power", "P", "W", "Power", "PQS");
        Register("Power.Cin", "P", "W", "Active power");
        Register("Power.Jal", "Q", "var", "Reactive power");
        Register("Power.Zdan", "S", "VA", "Apparent power");
        Register("Work", "A", "Wh", "El. energy", "A");
        Register("Work.Cin", "AP", "Wh", "Active energy");
    }
    void TearDown() override {
        ph::SetPwrCalcDialog({});
        ph::SetMinIntrDialog({});
        fw::UnregisterResourceModule("PhPowerTest");
    }

    // Appends a panel of one value per sample list.
    static int AddPanel(CPhTimeGraph& g, const char* cls, int number,
                        const std::vector<std::vector<float>>& values, DWORD flags = 0) {
        auto* panel = new CPhPanel;
        std::strcpy(panel->m_szClass, cls);
        panel->m_nNumber = number;
        for (const auto& samples : values) {
            auto* v = new CPhValue;
            v->m_dwFlags = flags;
            std::strcpy(v->m_szClass, cls);
            v->AllocMem(static_cast<DWORD>(samples.size()), 0, 0, 0, 0);
            for (DWORD p = 0; p < samples.size(); ++p) v->Set(p, samples[p]);
            panel->m_nValIdx[panel->m_nValues++] = g.AddValue(v);
        }
        return g.AddPanel(panel);
    }

    static std::unique_ptr<CPhTimeGraph> Graph(DWORD count, int64_t start = At(10, 5),
                                               int64_t step = PH_MINUTE) {
        auto g = std::make_unique<CPhTimeGraph>();
        g->AllocEmpty();
        g->m_nStart = start;
        g->m_nStep = step;
        g->m_dwCount = count;
        g->m_dwLast = count - 1;
        return g;
    }

    // Voltage panel 0 and current and power-factor panels of feeder 0 with n, n, m phases.
    static std::unique_ptr<CPhTimeGraph> Feeder(int phases, int pfPhases) {
        auto g = Graph(2);
        AddPanel(*g, "Voltage", 0, std::vector<std::vector<float>>(phases, {230, 230}));
        AddPanel(*g, "Current", 0, std::vector<std::vector<float>>(phases, {10, -10}));
        AddPanel(*g, "PwFactor", 0, std::vector<std::vector<float>>(pfPhases, {0.05f, 0}),
                 PH_VAL_POWERFACTOR | PH_VAL_LC);
        return g;
    }

    static std::vector<float> Stored(const CPhValue& v) {
        return {v.m_pValues, v.m_pValues + v.GetSampleCount()};
    }

    fw::test::MemorySettings settings_;
};

} // namespace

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
    EXPECT_EQ(g->GetPanel(3)->m_nValues, 2);
    EXPECT_EQ(g->GetValueCount(), 10);

    auto h = Feeder(3, 3);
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
    i->m_dwFirstPos = 1;
    i->Set(1, 1);
    i->Set(2, 2);
    ASSERT_EQ(ph::ComputePwr(*g, 0, 0, 0, PH_PWR_APPARENT), 2);
    const CPhValue* s = g->GetValue(2);
    EXPECT_EQ(s->m_dwFirstPos, 1u);
    EXPECT_EQ(Stored(*s), (std::vector<float>{200, 600}));
}

TEST_F(PhPowerTest, DeletingAPowerRenumbersTheOthersAndKeepsThemShown) {
    auto g = Feeder(3, 3);
    ASSERT_EQ(ph::ComputePwr(*g, 0, 0, 0, PH_PWR_ACTIVE), 9);
    ASSERT_EQ(ph::ComputePwr(*g, 0, 0, 0, PH_PWR_REACTIVE), 13);
    g->m_nShownPanels = 2;
    g->m_nShownIdx[0] = 0;
    g->m_nShownIdx[1] = 4;
    int first = -1;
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

TEST_F(PhPowerTest, PowerCommandComputesAndRemovesWhatTheDialogChanged) {
    auto g = Feeder(3, 3);
    // Feeder 2 has a current but no power factor.
    AddPanel(*g, "Current", 1, {{1, 1}});
    PHCOMPPWR record{};
    PHCOMPPWR shown{};
    ph::SetPwrCalcDialog([&](PHCOMPPWR& work) {
        shown = work;
        work.dwPresent[PhPwrWord(0, PH_PWR_ACTIVE)] = 1;
        work.dwPresent[PhPwrWord(1, PH_PWR_APPARENT)] = 1;
        return true;
    });
    ASSERT_EQ(ph::ComputePowers(*g, record), 1);
    const DWORD can[16] = {1, 1, 1, 1, 0, 0, 1, 1};
    EXPECT_TRUE(std::equal(can, can + 16, record.dwCanCompute));
    EXPECT_TRUE(std::equal(can, can + 16, shown.dwCanCompute));
    EXPECT_EQ(record.dwPresent[0], 1u);
    EXPECT_EQ(record.dwPresent[6], 1u);
    EXPECT_EQ(record.dwIndex[0], 10u);
    EXPECT_EQ(record.dwIndex[6], 14u);

    // Removing the active power of feeder 1 moves the index of feeder 2's apparent power down.
    ph::SetPwrCalcDialog([](PHCOMPPWR& work) {
        work.dwPresent[0] = 0;
        return true;
    });
    ASSERT_EQ(ph::ComputePowers(*g, record), 1);
    EXPECT_EQ(record.dwPresent[0], 0u);
    EXPECT_EQ(record.dwIndex[6], 10u);
    EXPECT_STREQ(g->GetValue(10)->m_szName, "S21");

    ph::SetPwrCalcDialog([](PHCOMPPWR& work) {
        work.dwPresent[0] = 1;
        return false;
    });
    EXPECT_EQ(ph::ComputePowers(*g, record), 0);
    EXPECT_EQ(record.dwPresent[0], 0u);
}

TEST_F(PhPowerTest, APowerThatCannotBeComputedStaysAbsentAndIsReported) {
    fw::test::MemorySettings empty;
    auto g = Feeder(1, 1);
    PHCOMPPWR record{};
    ph::SetPwrCalcDialog([](PHCOMPPWR& work) {
        work.dwPresent[PhPwrWord(0, PH_PWR_APPARENT)] = 1;
        return true;
    });
    fw::test::ScriptedMessages messages;
    messages.Answer(IDOK);
    EXPECT_EQ(ph::ComputePowers(*g, record), 0);
    EXPECT_EQ(record.dwPresent[PhPwrWord(0, PH_PWR_APPARENT)], 0u);
    EXPECT_EQ(messages.Count(), 1u);

    // Without a voltage panel the dialog does not open.
    auto h = Graph(2);
    AddPanel(*h, "Current", 0, {{1, 1}});
    ph::SetPwrCalcDialog([](PHCOMPPWR&) {
        ADD_FAILURE() << "no dialog without a voltage";
        return false;
    });
    EXPECT_EQ(ph::ComputePowers(*h, record), 0);
    EXPECT_EQ(ph::CanComputePowers(*h), 0);
    EXPECT_EQ(ph::CanComputePowers(*g), 1);
}

TEST_F(PhPowerTest, EnergyStandsFromEachPeriodsOpeningBoundary) {
    // Power samples 1, 2, 3, ... at 1-minute steps.
    std::vector<float> samples(40);
    for (size_t k = 0; k < samples.size(); ++k) samples[k] = static_cast<float>(k + 1);
    auto sumOf = [&](int from, int to) { // sample numbers, inclusive
        double s = 0;
        for (int k = from; k <= to; ++k) s += k;
        return s;
    };
    struct Case {
        int startMinute;
        std::vector<std::pair<int, double>> want; // position, energy
    };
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
    double sum = 0.0, count = 1.0;
    size_t from = 0;
    auto time = static_cast<uint64_t>(first);
    for (size_t i = 0; i < power.size(); ++i, time += static_cast<uint64_t>(step)) {
        if (!ISPWOFF(power[i])) sum += power[i];
        if (ph::IsPeriodBoundary(static_cast<int64_t>(time), period)) {
            std::fill(out.begin() + from, out.begin() + i,
                      static_cast<float>(sum / count * (double(period) / PH_HOUR)));
            sum = 0.0;
            count = 0.0;
            from = i;
        }
        count += 1.0;
    }
    std::fill(out.begin() + from, out.end(), static_cast<float>(sum * double(step) / PH_HOUR));
    return out;
}

// Whatever the start, step and period, and where the times wrap, the energy is the one that
// tests each sample's time for a boundary, bit for bit.
TEST(PhPeriodEnergy, EqualsTheWalkThatTestsEveryTime) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> load(0.0f, 5000.0f);
    std::vector<float> power(3000);
    for (size_t i = 0; i < power.size(); ++i) power[i] = i % 37 ? load(rng) : PH_NOVALUE;
    const int64_t day = At(0, 0);
    const int64_t starts[] = {
        day, day + 5 * PH_MINUTE,          day + 7,       -day - 90 * PH_SECOND,
        0,   INT64_MAX - 1000 * PH_MINUTE, INT64_MIN + 17};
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
                ASSERT_EQ(std::memcmp(energy.data(), expected.data(), energy.size() * 4), 0)
                    << first << " " << step << " " << period;
            }
        }
    }
}

TEST_F(PhPowerTest, EnergyCommandAndItsAvailability) {
    auto g = Graph(30, At(10, 0));
    AddPanel(*g, "Current", 0, {std::vector<float>(30, 1)}, PH_VAL_SELECTED);
    AddPanel(*g, "Power.Other", 0, {std::vector<float>(30, 1)});
    EXPECT_EQ(ph::CanComputeWork(*g), 0); // no selected power value
    g->GetValue(1)->m_dwFlags |= PH_VAL_SELECTED;
    EXPECT_EQ(ph::CanComputeWork(*g), 1);

    struct Seen {
        int64_t period;
        int disabled;
    } seen{0, -1};
    ph::SetMinIntrDialog([&](int64_t& period, int disabled) {
        seen = {period, disabled};
        period = PH_15MINUTES;
        return true;
    });
    EXPECT_EQ(ph::ComputeWorks(*g), 1);
    EXPECT_EQ(seen.period, PH_HOUR);
    EXPECT_EQ(seen.disabled, 1);
    ASSERT_EQ(g->GetPanelCount(), 3);
    EXPECT_STREQ(g->GetPanel(2)->m_szClass, "Work");
    EXPECT_NEAR(g->GetValue(2)->m_pValues[0], 0.25, 1e-6);

    // A "Work" panel before the power panel decides; so does an hourly step.
    auto h = Graph(3);
    AddPanel(*h, "Work", 0, {{1, 1, 1}});
    AddPanel(*h, "Power", 0, {{1, 1, 1}}, PH_VAL_SELECTED);
    EXPECT_EQ(ph::CanComputeWork(*h), 0);
    auto hourly = Graph(3, At(10, 0), PH_HOUR);
    AddPanel(*hourly, "Power", 0, {{1, 1, 1}}, PH_VAL_SELECTED);
    EXPECT_EQ(ph::CanComputeWork(*hourly), 0);

    const std::pair<int64_t, int> disabled[] = {
        {1000, 0}, {PH_MINUTE, 1}, {PH_15MINUTES - 1, 1}, {PH_15MINUTES, 2}};
    for (const auto& [step, n] : disabled) EXPECT_EQ(ph::DisabledPeriods(step), n) << step;
}

TEST(PhPwrCalcDlg, ShowsWhatCanBeComputedAndStoresTheBoxes) {
    fw::test::TemplateModule module("PhPwrCalcDlgTest");
    AddPhPwrCalcTemplate(*module);
    PHCOMPPWR record{};
    // Feeder 1: everything; feeder 2: apparent only; feeders 3 and 4: nothing.
    for (int k = 0; k < 4; ++k) record.dwCanCompute[k] = 1;
    record.dwCanCompute[PhPwrWord(1, PH_PWR_APPARENT)] = 1;
    record.dwPresent[PhPwrWord(0, PH_PWR_REACTIVE)] = 1;
    record.dwPresent[PhPwrWord(1, PH_PWR_APPARENT)] = 1;
    CPhPwrCalcDlg dlg(record);
    ASSERT_TRUE(dlg.Create(IDD_PH_PWRCALC));
    EXPECT_EQ(dlg.IsDlgButtonChecked(IDC_PH_PWR_ACTIVE), 0u);
    EXPECT_EQ(dlg.IsDlgButtonChecked(IDC_PH_PWR_REACTIVE), 1u);
    EXPECT_EQ(dlg.IsDlgButtonChecked(IDC_PH_PWR_APPARENT + 1), 1u);
    EXPECT_FALSE(fw::test::Widget(dlg, IDC_PH_PWR_ACTIVE + 1)->isEnabled());
    EXPECT_TRUE(fw::test::Widget(dlg, IDC_PH_PWR_APPARENT + 1)->isEnabled());
    EXPECT_TRUE(fw::test::Widget(dlg, IDC_PH_PWR_FEEDER + 2)->isHidden());
    EXPECT_TRUE(fw::test::Widget(dlg, IDC_PH_PWR_APPARENT + 2)->isHidden());
    EXPECT_FALSE(fw::test::Widget(dlg, IDC_PH_PWR_FEEDER + 1)->isHidden());

    dlg.CheckDlgButton(IDC_PH_PWR_ACTIVE, 1);
    dlg.CheckDlgButton(IDC_PH_PWR_APPARENT + 1, 0);
    dlg.OnOK();
    EXPECT_EQ(dlg.GetEndCode(), IDOK);
    EXPECT_EQ(dlg.m_work.dwPresent[0], 1u);
    EXPECT_EQ(dlg.m_work.dwPresent[1], 1u);
    EXPECT_EQ(dlg.m_work.dwPresent[PhPwrWord(1, PH_PWR_APPARENT)], 0u);
    dlg.DestroyWindow();
}

TEST(PhMinIntrDlg, DisablesShortPeriodsAndGivesTheCheckedOne) {
    fw::test::TemplateModule module("PhMinIntrDlgTest");
    AddMinIntrTemplate(*module);
    CMinIntrDlg dlg(PH_HOUR, 1);
    ASSERT_TRUE(dlg.Create(IDD_PH_MININTR));
    EXPECT_FALSE(fw::test::Widget(dlg, IDC_PH_MININTR_1MIN)->isEnabled());
    EXPECT_TRUE(fw::test::Widget(dlg, IDC_PH_MININTR_15MIN)->isEnabled());
    EXPECT_EQ(dlg.GetCheckedRadioButton(IDC_PH_MININTR_1MIN, IDC_PH_MININTR_1HOUR),
              IDC_PH_MININTR_1HOUR);
    dlg.CheckRadioButton(IDC_PH_MININTR_1MIN, IDC_PH_MININTR_1HOUR, IDC_PH_MININTR_15MIN);
    dlg.OnOK();
    EXPECT_EQ(dlg.GetEndCode(), IDOK);
    EXPECT_EQ(dlg.m_nPeriod, PH_15MINUTES);
    dlg.DestroyWindow();
}
