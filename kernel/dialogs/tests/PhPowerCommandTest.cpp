// The power and energy commands of a time graph with their dialogs: what the power dialog is
// shown and what it changes, a power that cannot be computed, the energy command's period dialog.

#include "kernel/analysis/tests/PhPowerTestSupport.h"
#include "kernel/dialogs/MinIntrDlg.h"
#include "kernel/dialogs/PhPwrCalcDlg.h"

#include "framework/core/Resources.h"
#include "framework/tests/DialogTestKit.h"
#include "framework/testsupport/ScriptedMessages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

using namespace powertest;

namespace {

// With the commands' message; their dialogs are put back after each test.
class PhPowerTest : public PowerFixture {
protected:
    // The command's message text is registered before the base set-up so that it is there when a
    // test runs a command.
    void SetUp() override {
        fw::RegisterResourceModule("PhPowerTest").AddStrings(PhPowerStrings());
        PowerFixture::SetUp();
    }
    void TearDown() override {
        // An empty function removes the test's own dialog, whose captured references are no longer
        // valid once the test body has ended.
        ph::SetPwrCalcDialog({});
        ph::SetMinIntrDialog({});
        fw::UnregisterResourceModule("PhPowerTest");
    }
};

} // namespace

TEST_F(PhPowerTest, PowerCommandComputesAndRemovesWhatTheDialogChanged) {
    auto g = Feeder(3, 3);
    // Feeder 2 has a current but no power factor.
    AddPanel(*g, "Current", 1, {{1, 1}});
    PHCOMPPWR record{};
    PHCOMPPWR shown{};
    // The replacement dialog gets a working copy of the record and returns true for OK. Keeping
    // what it was shown lets the test compare the offered powers with those in the caller's
    // record.
    ph::SetPwrCalcDialog([&](PHCOMPPWR& work) {
        shown = work;
        work.dwPresent[PhPwrWord(0, PH_PWR_ACTIVE)] = 1;
        work.dwPresent[PhPwrWord(1, PH_PWR_APPARENT)] = 1;
        return true;
    });
    ASSERT_EQ(ph::ComputePowers(*g, record), 1);
    // Each feeder has four words, so feeder 1 uses 0 to 3 and feeder 2 uses 4 to 7. Without a
    // power factor feeder 2 lacks words 4 and 5, but its apparent power, word 6, remains possible.
    const DWORD can[16] = {1, 1, 1, 1, 0, 0, 1, 1};
    EXPECT_TRUE(std::equal(can, can + 16, record.dwCanCompute));
    EXPECT_TRUE(std::equal(can, can + 16, shown.dwCanCompute));
    EXPECT_EQ(record.dwPresent[0], 1u);
    EXPECT_EQ(record.dwPresent[6], 1u);
    EXPECT_EQ(record.dwIndex[0], 10u);
    // Feeder 1's active power takes the four values 10 to 13, so the apparent power begins at 14.
    // Removing those four brings it to 10 below.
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
        // Returning false cancels: the command gives 0, and the power ticked in the working copy
        // must not reach the record.
        return false;
    });
    EXPECT_EQ(ph::ComputePowers(*g, record), 0);
    EXPECT_EQ(record.dwPresent[0], 0u);
}

TEST_F(PhPowerTest, APowerThatCannotBeComputedStaysAbsentAndIsReported) {
    // Hides the fixture's settings for this test, so the commands find an empty store.
    fw::test::MemorySettings empty;
    auto g = Feeder(1, 1);
    PHCOMPPWR record{};
    ph::SetPwrCalcDialog([](PHCOMPPWR& work) {
        work.dwPresent[PhPwrWord(0, PH_PWR_APPARENT)] = 1;
        return true;
    });
    fw::test::ScriptedMessages messages;
    // The answer is queued before the command because the message is shown while it runs.
    messages.Answer(IDOK);
    EXPECT_EQ(ph::ComputePowers(*g, record), 0);
    // The dialog asked for this power, but the record may mark as present only what was really
    // added to the graph.
    EXPECT_EQ(record.dwPresent[PhPwrWord(0, PH_PWR_APPARENT)], 0u);
    EXPECT_EQ(messages.Count(), 1u);

    // Without a voltage panel the dialog does not open.
    auto h = Graph(2);
    AddPanel(*h, "Current", 0, {{1, 1}});
    // Fails the test if it is called at all, since the missing voltage has to be noticed before a
    // dialog opens.
    ph::SetPwrCalcDialog([](PHCOMPPWR&) {
        ADD_FAILURE() << "no dialog without a voltage";
        return false;
    });
    EXPECT_EQ(ph::ComputePowers(*h, record), 0);
    EXPECT_EQ(ph::CanComputePowers(*h), 0);
    EXPECT_EQ(ph::CanComputePowers(*g), 1);
}

TEST_F(PhPowerTest, EnergyCommandAndItsAvailability) {
    auto g = Graph(30, At(10, 0));
    AddPanel(*g, "Current", 0, {std::vector<float>(30, 1)}, PH_VAL_SELECTED);
    AddPanel(*g, "Power.Other", 0, {std::vector<float>(30, 1)});
    // The selected current does not count, and the power value in the second panel is not selected
    // yet. A subclass such as "Power.Other" counts as power once it is.
    EXPECT_EQ(ph::CanComputeWork(*g), 0); // no selected power value
    g->GetValue(1)->m_dwFlags |= PH_VAL_SELECTED;
    EXPECT_EQ(ph::CanComputeWork(*g), 1);

    struct Seen {
        int64_t period;
        int disabled;
    } seen{0, -1};
    // Records what the command proposes, then picks another period, so the result shows that the
    // changed period is the one used.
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
    // A constant power of 1 over 15 minutes, a quarter of an hour, gives 0.25 of work.
    EXPECT_NEAR(g->GetValue(2)->m_pValues[0], 0.25, 1e-6);

    // A "Work" panel before the power panel decides; so does an hourly step.
    auto h = Graph(3);
    AddPanel(*h, "Work", 0, {{1, 1, 1}});
    AddPanel(*h, "Power", 0, {{1, 1, 1}}, PH_VAL_SELECTED);
    EXPECT_EQ(ph::CanComputeWork(*h), 0);
    auto hourly = Graph(3, At(10, 0), PH_HOUR);
    AddPanel(*hourly, "Power", 0, {{1, 1, 1}}, PH_VAL_SELECTED);
    EXPECT_EQ(ph::CanComputeWork(*hourly), 0);

    // A period is disabled when the graph's step is at least as long. One minute rules out the
    // first period; one short of 15 minutes still rules out only that one, and exactly 15 minutes
    // rules out two.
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
    // Created without a modal loop, so the test can inspect the controls, call OnOK itself and
    // then has to destroy the window.
    ASSERT_TRUE(dlg.Create(IDD_PH_PWRCALC));
    EXPECT_EQ(dlg.IsDlgButtonChecked(IDC_PH_PWR_ACTIVE), 0u);
    EXPECT_EQ(dlg.IsDlgButtonChecked(IDC_PH_PWR_REACTIVE), 1u);
    EXPECT_EQ(dlg.IsDlgButtonChecked(IDC_PH_PWR_APPARENT + 1), 1u);
    // Within a feeder's row a power that cannot be computed is only disabled. The row, label
    // included, is hidden when the feeder has none at all, as for feeder 3.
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
    // Word 1, the reactive power, was ticked from the start and left alone, so OK must keep it
    // while the other two boxes change.
    EXPECT_EQ(dlg.m_work.dwPresent[1], 1u);
    EXPECT_EQ(dlg.m_work.dwPresent[PhPwrWord(1, PH_PWR_APPARENT)], 0u);
    dlg.DestroyWindow();
}

TEST(PhMinIntrDlg, DisablesShortPeriodsAndGivesTheCheckedOne) {
    fw::test::TemplateModule module("PhMinIntrDlgTest");
    AddMinIntrTemplate(*module);
    // Proposes an hour and disables the shortest period, so the one-minute button is off and the
    // hour is checked.
    CMinIntrDlg dlg(PH_HOUR, 1);
    ASSERT_TRUE(dlg.Create(IDD_PH_MININTR));
    EXPECT_FALSE(fw::test::Widget(dlg, IDC_PH_MININTR_1MIN)->isEnabled());
    EXPECT_TRUE(fw::test::Widget(dlg, IDC_PH_MININTR_15MIN)->isEnabled());
    EXPECT_EQ(dlg.GetCheckedRadioButton(IDC_PH_MININTR_1MIN, IDC_PH_MININTR_1HOUR),
              IDC_PH_MININTR_1HOUR);
    dlg.CheckRadioButton(IDC_PH_MININTR_1MIN, IDC_PH_MININTR_1HOUR, IDC_PH_MININTR_15MIN);
    dlg.OnOK();
    EXPECT_EQ(dlg.GetEndCode(), IDOK);
    // The period is read from the checked button on OK and replaces the hour the dialog was opened
    // with.
    EXPECT_EQ(dlg.m_nPeriod, PH_15MINUTES);
    dlg.DestroyWindow();
}
