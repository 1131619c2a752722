// The dialog-driven power and energy commands of a time graph.
#include "kernel/analysis/PhPower.h"

#include "framework/core/MessageService.h"
#include "framework/gui/CmdTarget.h"
#include "kernel/dialogs/MinIntrDlg.h"
#include "kernel/base/PhMessages.h"
#include "kernel/model/PhPanel.h"
#include "kernel/dialogs/PhPwrCalcDlg.h"
#include "kernel/base/PhTimeFunc.h"
#include "kernel/model/PhTimeGraph.h"
#include "kernel/model/PhValue.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace {

const fw::StringResource kPowerStrings[] = {
    {IDS_PH_PWR_FAILED, "Power calculation|Some of the chosen powers could not be computed: "
                        "their voltage, current or power factor panel or their quantity class "
                        "is missing"},
};

// The hook lives in a function so that it is constructed on first use, whatever the order of
// static initialisation. While it holds a function, that is called in place of the modal dialog.
ph::PwrCalcDialog& PwrCalcDialogHook() {
    static ph::PwrCalcDialog hook;
    return hook;
}

ph::MinIntrDialog& MinIntrDialogHook() {
    static ph::MinIntrDialog hook;
    return hook;
}

// With the built-in dialog, work is written only after IDOK; a cancel leaves it as passed in.
bool RunPwrCalc(PHCOMPPWR& work) {
    if (PwrCalcDialogHook()) return PwrCalcDialogHook()(work);
    CPhPwrCalcDlg dlg(work);
    if (dlg.DoModal() != IDOK) return false;
    work = dlg.m_work;
    return true;
}

bool RunMinIntr(int64_t& period, int disabled) {
    if (MinIntrDialogHook()) return MinIntrDialogHook()(period, disabled);
    CMinIntrDlg dlg(period, disabled);
    if (dlg.DoModal() != IDOK) return false;
    period = dlg.m_nPeriod;
    return true;
}

// After values first .. first + count - 1 were removed, the index words of the powers still
// present follow them down.
void FollowRemoval(PHCOMPPWR& record, int first, int count) {
    for (int w = 0; w < 16; ++w) {
        // With first 4 and count 2, an index of 7 becomes 5 while 3 stays. Absent powers are
        // skipped, as their index words refer to no value.
        if (record.dwPresent[w] && static_cast<int>(record.dwIndex[w]) >= first + count)
            record.dwIndex[w] -= static_cast<DWORD>(count);
    }
}

bool HasSelectedValue(const CPhTimeGraph& graph, const CPhPanel& panel) {
    for (int i = 0; i < std::clamp(panel.m_nValues, 0, CPhPanel::kMaxValues); ++i) {
        const CPhValue* v = graph.GetValue(panel.m_nValIdx[i]);
        if (v && (v->m_dwFlags & PH_VAL_SELECTED)) return true;
    }
    return false;
}

} // namespace

std::span<const fw::StringResource> PhPowerStrings() {
    return kPowerStrings;
}

namespace ph {

void SetPwrCalcDialog(PwrCalcDialog dialog) {
    PwrCalcDialogHook() = std::move(dialog);
}

void SetMinIntrDialog(MinIntrDialog dialog) {
    MinIntrDialogHook() = std::move(dialog);
}

// Works out which powers the panels allow, lets the dialog edit a copy of the record, then makes
// the graph follow the differences between the two. Returns 1 only if a value was added or
// removed; a cancel, missing panels or no effective change give 0.
int ComputePowers(CPhTimeGraph& graph, PHCOMPPWR& record) {
    std::fill(std::begin(record.dwCanCompute), std::end(record.dwCanCompute), 0u);
    bool current[PH_PWR_FEEDERS] = {};
    bool pf[PH_PWR_FEEDERS] = {};
    bool voltage = false;
    bool anyCurrent = false;
    for (int i = 0; i < graph.GetPanelCount(); ++i) {
        const CPhPanel* p = graph.GetPanel(i);
        if (!p) continue;
        // A voltage panel counts whatever its number, so it is tested before the range check;
        // current and power factor are kept per feeder.
        voltage = voltage || p->IsFromClass("Voltage");
        if (p->m_nNumber < 0 || p->m_nNumber >= PH_PWR_FEEDERS) continue;
        if (p->IsFromClass("Current")) current[p->m_nNumber] = anyCurrent = true;
        if (p->IsFromClass("PwFactor")) pf[p->m_nNumber] = true;
    }
    if (!voltage || !anyCurrent) return 0;
    for (int f = 0; f < PH_PWR_FEEDERS; ++f) {
        // A feeder with a current panel but no power factor panel gets 0 here, and 1 for its
        // apparent power and for kind 3.
        const DWORD withPf = current[f] && pf[f] ? 1 : 0;
        record.dwCanCompute[PhPwrWord(f, PH_PWR_ACTIVE)] = withPf;
        record.dwCanCompute[PhPwrWord(f, PH_PWR_REACTIVE)] = withPf;
        record.dwCanCompute[PhPwrWord(f, PH_PWR_APPARENT)] = current[f] ? 1 : 0;
        record.dwCanCompute[PhPwrWord(f, 3)] = current[f] ? 1 : 0;
    }
    // The dialog works on a copy, so after a cancel the record's present and index words are
    // unchanged; dwCanCompute has already been refreshed.
    PHCOMPPWR work = record;
    if (!RunPwrCalc(work)) return 0;

    bool changed = false;
    bool failed = false;
    {
        // The enclosing block ends the wait cursor before the failure message can appear.
        CWaitCursor wait;
        for (int f = 0; f < PH_PWR_FEEDERS; ++f) {
            // Apparent power needs the least, a current panel beside the voltage, so this test
            // passes over feeders for which nothing can be computed.
            if (!record.dwCanCompute[PhPwrWord(f, PH_PWR_APPARENT)]) continue;
            for (int kind = PH_PWR_ACTIVE; kind <= PH_PWR_APPARENT; ++kind) {
                const int w = PhPwrWord(f, kind);
                // The negations compare the words as yes or no, so different non-zero values count
                // as equal and the power is left alone.
                if (!record.dwPresent[w] == !work.dwPresent[w]) continue;
                if (record.dwPresent[w]) {
                    int first = 0;
                    const int removed = DeletePwr(graph, kind, f, &first);
                    // Cleared before FollowRemoval runs, so that the index of the removed power is
                    // not shifted along with those of the remaining ones.
                    record.dwPresent[w] = 0;
                    if (removed > 0) {
                        FollowRemoval(record, first, removed);
                        changed = true;
                    }
                    continue;
                }
                const int index = ComputePwr(graph, 0, f, f, kind);
                if (index < 0) {
                    // Not computed: it stays absent, so the record keeps no false power.
                    failed = true;
                    continue;
                }
                record.dwIndex[w] = static_cast<DWORD>(index);
                record.dwPresent[w] = 1;
                changed = true;
            }
        }
        // Scaling waits until all removals and additions are done, and is left out if there were
        // none.
        if (changed) graph.AutoSizeScales();
    }
    if (failed) PropsMsg(IDS_PH_PWR_FAILED, MB_OK | MB_ICONEXCLAMATION);
    return changed ? 1 : 0;
}

// Adds work values for the "Power" panels that hold a selected value, over a period the user
// chooses starting from PH_HOUR. A cancel returns before the graph is touched.
int ComputeWorks(CPhTimeGraph& graph) {
    int64_t period = PH_HOUR;
    if (!RunMinIntr(period, DisabledPeriods(graph.m_nStep))) return 0;
    CWaitCursor wait;
    bool added = false;
    // The count is taken once, so panels appended during the loop would not be visited.
    const int panels = graph.GetPanelCount();
    for (int i = 0; i < panels; ++i) {
        const CPhPanel* p = graph.GetPanel(i);
        // ComputeWrk stands first in the expression because, with added in front, the
        // short-circuit would skip every panel after the first success.
        if (p && p->IsFromClass("Power") && HasSelectedValue(graph, *p))
            added = ComputeWrk(graph, i, period) >= 0 || added;
    }
    graph.AutoSizeScales();
    return added ? 1 : 0;
}

} // namespace ph
