#pragma once
// Power and energy of a time graph (members of CPhTimeGraph in the record views' calls): active,
// reactive and apparent power of up to four three-phase feeders from the "Voltage" panel 0 and
// each feeder's "Current" and "PwFactor" panels, and energy over 1 minute, 15 minutes or 1 hour
// from "Power" panels. The results become panels and values of the same graph.
//
// Power-factor samples x are the signed deviation of cos phi from 1: c = 1 - x for x >= 0
// (inductive), c = 1 + x for x < 0 (capacitive).

#include "framework/core/Resources.h"
#include "framework/core/WinTypes.h"

#include <cstdint>
#include <functional>
#include <span>

class CPhTimeGraph;

// Kinds of power, in the order of the power command.
inline constexpr int PH_PWR_ACTIVE = 0;
inline constexpr int PH_PWR_REACTIVE = 1;
inline constexpr int PH_PWR_APPARENT = 2;
inline constexpr int PH_PWR_FEEDERS = 4;

// "Power calculation|..." shown when a chosen power could not be computed.
inline constexpr unsigned IDS_PH_PWR_FAILED = 21880;

// The power command's record, kept by the record views between calls (48 u32 words). Feeder f
// (0 .. 3) owns words 4f .. 4f + 3 of each group: active, reactive, apparent and a fourth word.
struct PHCOMPPWR {
    DWORD dwCanCompute[16]; // written by ComputePowers; the fourth word repeats the apparent one
    DWORD dwPresent[16];    // the powers in the graph; read and written by ComputePowers
    DWORD dwIndex[16];      // index of the first value of each computed power panel
};
static_assert(sizeof(PHCOMPPWR) == 48 * 4);

inline constexpr int PhPwrWord(int feeder, int kind) {
    return 4 * feeder + kind;
}

// The power and energy strings, for the kernel's registration.
std::span<const fw::StringResource> PhPowerStrings();

namespace ph {

// The power factor of a power-factor sample.
double PowerFactor(float x);
// One power sample from current I (as stored, signed), voltage U and power-factor sample x (as
// Get gives them); PH_NOVALUE for no value.
float PowerSample(int kind, float current, float voltage, float pf);

// 1 when `time` lies on a boundary of the interval, as IsThisTime says (a modular test for the
// intervals that divide a day).
int IsPeriodBoundary(int64_t time, int64_t interval);

// Energy of power samples taken at firstTime + i x step over periods of `period` ms. A period
// runs from the sample after one boundary (IsPeriodBoundary) to the next boundary's sample, the
// first one from sample 0; its energy, mean power (missing samples add nothing but count) x
// period / 1 hour, stands from its opening boundary's sample up to the one before its closing
// boundary, so a first period that is sample 0 alone is written nowhere. The samples after the
// last boundary, a period the data end in, get the energy so far: their sum x step / 1 hour.
void PeriodEnergy(std::span<const float> power, int64_t firstTime, int64_t step, int64_t period,
                  std::span<float> energy);

// Power of one kind from the voltage panel `voltageNo` and the current (and, for active and
// reactive power, power-factor) panel `currentNo`; `pfArg` must be 0 or more for active and
// reactive power. Returns the index of the new panel's first value, or -1 with the graph
// unchanged (a panel or the value class missing, no phase).
int ComputePwr(CPhTimeGraph& graph, int voltageNo, int currentNo, int pfArg, int kind);
// Removes the power panel of that kind and feeder with its values (nothing when there is none)
// and renumbers the value indexes of the other panels and the shown panels. Returns the number
// of values removed and their first index in *first.
int DeletePwr(CPhTimeGraph& graph, int kind, int feeder, int* first = nullptr);
// 1 when the graph has a "Voltage" and a "Current" panel.
int CanComputePowers(const CPhTimeGraph& graph);

// Runs the power dialog on a copy of the record (its present words); true for "Calculate".
using PwrCalcDialog = std::function<bool(PHCOMPPWR& work)>;
// Puts another dialog in the place of CPhPwrCalcDlg, as tests do; empty brings it back.
void SetPwrCalcDialog(PwrCalcDialog dialog);
// The power command: fills the can-compute words, runs the dialog and computes or removes each
// power whose box changed. A power that cannot be computed keeps its present word and is
// reported in one message. 1 when anything was added or removed.
int ComputePowers(CPhTimeGraph& graph, PHCOMPPWR& record);

// The energy class of a power panel class: "Work.Cin", "Work.Jal", "Work.Zdan" or "Work".
const char* WorkClassOf(const char* powerClass);
// Energy of the power panel `panelIndex` over periods of `period` ms. Returns the index of the
// new panel's first value, or -1 with the graph unchanged.
int ComputeWrk(CPhTimeGraph& graph, int panelIndex, int64_t period);
// 1 when energy can be computed (step below 1 hour and a "Power" panel with a selected value
// before any "Work" panel).
int CanComputeWork(const CPhTimeGraph& graph);

// The energy period dialog: period in ms on opening (3600000), the number of leading radio
// buttons disabled; true for "Execute" with the period chosen.
using MinIntrDialog = std::function<bool(int64_t& period, int disabled)>;
void SetMinIntrDialog(MinIntrDialog dialog);
// Leading period buttons disabled for a graph step: 0 below 1 min, 1 below 15 min, else 2.
int DisabledPeriods(int64_t step);
// The energy command: the period dialog, then ComputeWrk for every "Power" panel with a selected
// value. 1 when any energy was added.
int ComputeWorks(CPhTimeGraph& graph);

} // namespace ph
