/*
 * Derives power values from voltage, current and power factor panels of a time graph, and energy
 * values from power panels. ComputePwr and ComputeWrk follow one pattern: find the source values,
 * look up the value class, find or make a scale, overwrite copies of the source samples, and add
 * the panel once its indexes are filled in. PowerSample does the arithmetic for one sample and
 * PeriodEnergy for a whole series. DeletePwr takes a power panel out again together with its
 * values and renumbers the indexes that other panels and the shown list hold.
 */
#include "kernel/analysis/PhPower.h"

#include "framework/core/ObArray.h"
#include "kernel/base/PhHelpers.h"
#include "kernel/base/PhTimeFunc.h"
#include "kernel/look/PhValClass.h"
#include "kernel/model/PhPanel.h"
#include "kernel/model/PhScale.h"
#include "kernel/model/PhTimeGraph.h"
#include "kernel/model/PhValue.h"
#include "kernel/model/PhValueRecord.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <strings.h>
#include <vector>

namespace {

// Indexed directly by the power kind, so the order must match the PH_PWR_ values, and kWork in
// WorkClassOf must keep the same order. Callers check the kind's range before indexing.
const char* const kPowerClasses[] = {"Power.Cin", "Power.Jal", "Power.Zdan"};
constexpr int kMaxPhases = 3;

template <size_t N> void CopyText(char (&field)[N], const char* text) {
    ph::SetField(field, N, text ? text : "");
}

// The look-up cache open for one computation.
struct ValClassCache {
    // Opening and closing are tied to the object's life, so each early return after its
    // declaration closes the cache too.
    ValClassCache() { BeginEnumValClasses(); }
    ~ValClassCache() { EndEnumValClasses(); }
    // A copy would close the cache a second time.
    ValClassCache(const ValClassCache&) = delete;
    ValClassCache& operator=(const ValClassCache&) = delete;
};

// Gives the first panel with both this class and this number, or null.
const CPhPanel* FindPanel(const CPhTimeGraph& graph, const char* cls, int number) {
    for (int i = 0; i < graph.GetPanelCount(); ++i) {
        const CPhPanel* p = graph.GetPanel(i);
        if (p && p->m_nNumber == number && p->IsFromClass(cls)) return p;
    }
    return nullptr;
}

// The panel's first `n` values; empty when one of them is missing.
std::vector<const CPhValue*> PanelValues(const CPhTimeGraph& graph, const CPhPanel& panel, int n) {
    // An `n` of 0 or less gives an empty list too, so callers take empty as failure. `n` must not
    // exceed the panel's index array; callers limit it beforehand.
    std::vector<const CPhValue*> out;
    for (int j = 0; j < n; ++j) {
        const CPhValue* v = graph.GetValue(panel.m_nValIdx[j]);
        if (!v) return {};
        out.push_back(v);
    }
    return out;
}

COLORREF ClassColour(const VALCLASSID& vc, int number) {
    // The second remainder brings a negative number into range: -1 picks the last colour instead
    // of reading before the array.
    return vc.colors[((number % PH_VALCLASS_COLORS) + PH_VALCLASS_COLORS) % PH_VALCLASS_COLORS];
}

// The first scale of the class, else a new one from the value class.
int FindOrMakeScale(CPhTimeGraph& graph, const char* cls, const VALCLASSID& vc, DWORD flags) {
    // `flags` are applied to a new scale only; one that already exists keeps its own settings.
    for (int i = 0; i < graph.GetScaleCount(); ++i) {
        const CPhScale* s = graph.GetScale(i);
        if (s && s->IsFromClass(cls)) return i;
    }
    auto* scale = new CPhScale;
    scale->InitNames(cls, vc.scaleName, vc.scaleUnit);
    scale->m_dwFlags |= flags;
    scale->m_crColor = vc.scaleColor;
    return graph.AddScale(scale);
}

// The computed panel: "%s %s%d(c)" of local name, name and number + 1.
CPhPanel* NewPanel(const VALCLASSID& vc, const char* cls, int number, int values) {
    // The caller still has to fill m_nValIdx and add the panel to the graph. Numbers count from 0
    // but are shown from 1.
    auto* panel = new CPhPanel;
    panel->m_nNumber = number;
    panel->m_nLastNumber = 0;
    panel->m_dwFlags = 0;
    CopyText(panel->m_szClass, cls);
    CString name;
    name.Format("%s %s%d(c)", vc.localName, vc.name, number + 1);
    CopyText(panel->m_szName, name);
    panel->m_nValues = values;
    return panel;
}

// A copy of `source` named "%s%d%d" with the value class's unit and colour.
CPhValue* NewComputedValue(const CPhValue& source, const VALCLASSID& vc, const char* cls,
                           int number, int j, int scale) {
    auto* value = new CPhValue;
    // The copy brings the source's samples and position along; FillPower and FillWork then
    // overwrite those samples in place.
    value->Create(&source, 0, 0, 1);
    CString name;
    name.Format("%s%d%d", vc.name, number + 1, j + 1);
    CopyText(value->m_szName, name);
    CopyText(value->m_szUnit, vc.unit);
    CopyText(value->m_szClass, cls);
    value->m_nScale = scale;
    // Four colours are set aside for each number: three phases and, at 4 x number + 3, their sum.
    value->m_crColor = ClassColour(vc, 4 * number + j);
    return value;
}

// The stored sample of a value at an axis position; PH_NOVALUE outside its samples.
float StoredAt(const CPhValue& v, uint64_t position) {
    // Positions before the first sample are rejected first, because the unsigned subtraction below
    // would wrap.
    if (!v.m_pValues || position < v.m_dwFirstPos) return PH_NOVALUE;
    const uint64_t i = position - v.m_dwFirstPos;
    return i < v.GetSampleCount() ? v.m_pValues[i] : PH_NOVALUE;
}

// On entry `power` holds a copy of the current. Each sample is read as current and replaced by the
// power, so a second run on the same value would take powers for currents.
void FillPower(CPhValue& power, int kind, const CPhValue& voltage, const CPhValue* pf) {
    // Sample i stands at axis position first + i: voltage and power factor are read there.
    const CPhValue::Reader voltageAt(voltage);
    const CPhValue::Reader pfAt(pf ? *pf : voltage); // read only with a power factor
    for (DWORD i = 0; power.m_pValues && i < power.GetSampleCount(); ++i) {
        const DWORD p = power.m_dwFirstPos + i;
        // The 0 stands in for apparent power, whose formula does not use it.
        const float x = pf ? pfAt.Get(p) : 0.0f;
        power.m_pValues[i] = ph::PowerSample(kind, power.m_pValues[i], voltageAt.Get(p), x);
    }
}

// Phases are matched by axis position, not by sample index, since their first positions may
// differ. One missing phase makes the sum missing: a total of two phases would pass for a smaller
// three-phase power.
void FillSum(CPhValue& sum, const CPhValue* const (&phases)[kMaxPhases]) {
    for (DWORD i = 0; sum.m_pValues && i < sum.GetSampleCount(); ++i) {
        const uint64_t p = uint64_t{sum.m_dwFirstPos} + i;
        float total = 0.0f;
        for (const CPhValue* phase : phases) {
            const float v = StoredAt(*phase, p);
            if (ISPWOFF(v)) {
                total = PH_NOVALUE;
                break;
            }
            total += v;
        }
        sum.m_pValues[i] = total;
    }
}

// The time of the first power sample sets where the periods begin. `work` is a copy of `power`, so
// index i means the same position in both.
void FillWork(CPhValue& work, const CPhValue& power, const CPhTimeGraph& graph, int64_t period) {
    const DWORD n = std::min(work.GetSampleCount(), power.GetSampleCount());
    if (!work.m_pValues || !power.m_pValues) return;
    ph::PeriodEnergy({power.m_pValues, n}, graph.GetPosTime(power.m_dwFirstPos), graph.m_nStep,
                     period, {work.m_pValues, n});
}

bool HasSelectedValue(const CPhTimeGraph& graph, const CPhPanel& panel) {
    // The count is clamped so that the loop stays inside the panel's index array.
    for (int i = 0; i < std::clamp(panel.m_nValues, 0, CPhPanel::kMaxValues); ++i) {
        const CPhValue* v = graph.GetValue(panel.m_nValIdx[i]);
        if (v && (v->m_dwFlags & PH_VAL_SELECTED)) return true;
    }
    return false;
}

} // namespace

namespace ph {

// Gives 1 - |x|: both 0.2 and -0.2 mean a factor of 0.8. The sign carries separate information,
// which PowerSample uses for reactive power.
double PowerFactor(float x) {
    return x >= 0.0f ? 1.0 - x : 1.0 + x;
}

// The order of the tests decides which gap matters: a current of 0 gives 0 even without a voltage,
// and a voltage of 0 gives 0 even without a power factor. With voltage 100, current -5 and pf 0.2,
// active power is 0.8 x 100 x -5 = -400, reactive 0.6 x 100 x 5 = 300 and apparent 500. So active
// power follows the sign of the current, reactive that of pf.
float PowerSample(int kind, float current, float voltage, float pf) {
    if (current == 0.0f || ISPWOFF(current)) return current;
    if (ISPWOFF(voltage)) return PH_NOVALUE;
    if (voltage == 0.0f) return 0.0f;
    const double u = voltage;
    const double i = current;
    switch (kind) {
    case PH_PWR_ACTIVE:
        if (ISPWOFF(pf)) return PH_NOVALUE;
        return static_cast<float>(PowerFactor(pf) * u * i);
    case PH_PWR_REACTIVE: {
        if (ISPWOFF(pf)) return PH_NOVALUE;
        const double c = PowerFactor(pf);
        const double q = 1.0 - c * c;
        // q is negative once |pf| exceeds 2: 2.5 gives c = -1.5 and q = -1.25. Taking 0 then keeps
        // the root from giving NaN.
        double s = q < 0.0 ? 0.0 : std::sqrt(q);
        if (pf < 0.0f) s = -s;
        return static_cast<float>(s * u * std::fabs(i));
    }
    default:
        return static_cast<float>(u * std::fabs(i));
    }
}

namespace {

// The periods that cut every day into whole parts.
bool IsWholeDayPart(int64_t interval) {
    // Only these constants may use the plain remainder test; other intervals are left to
    // IsThisTime.
    switch (interval) {
    case PH_SECOND:
    case PH_MINUTE:
    case PH_10MINUTES:
    case PH_15MINUTES:
    case PH_HOUR:
    case PH_6HOURS:
    case PH_DAY:
        return true;
    default:
        return false;
    }
}

} // namespace

// The remainder is compared with 0 only, so times before 0 work as well, although their remainders
// are negative.
int IsPeriodBoundary(int64_t time, int64_t interval) {
    // Every day is exactly PH_DAY long from time 0, so the fields follow from the remainder.
    if (IsWholeDayPart(interval)) return time % interval == 0 ? 1 : 0;
    return IsThisTime(time, interval);
}

namespace {

// The period walk; `boundary()` answers for one sample after the other.
template <class Boundary>
void EnergyWalk(std::span<const float> power, std::span<float> energy, size_t n, double perHour,
                int64_t step, Boundary boundary) {
    // A sample on a boundary closes the period that ends there, and the energy is written to the
    // positions from the previous boundary up to the one before it. Quarter-hour powers 0, 4, 4,
    // 8, 8 from a full hour with a period of one hour: the last sample closes with 24 / 4 = 6,
    // written to positions 0 .. 3.
    double sum = 0.0;
    // Starts at 1 because the current sample is already in the sum when the boundary is tested;
    // after a reset the ++count below restores that.
    uint64_t count = 1; // a whole number: counted exactly as a double would count it
    size_t from = 0;
    for (size_t i = 0; i < n; ++i) {
        const float v = power[i];
        // A missing sample adds nothing but is still counted, so it lowers the average as a power
        // of 0 would.
        if (!ISPWOFF(v)) sum += v;
        if (boundary()) {
            // A period of one sample (every sample at short periods): x / 1 is x exactly.
            const double average = count == 1 ? sum : sum / static_cast<double>(count);
            const auto w = static_cast<float>(average * perHour);
            if (i == from + 1)
                energy[from] = w; // one sample a period: no fill loop for it
            else
                std::fill(energy.begin() + from, energy.begin() + i, w);
            sum = 0.0;
            count = 0;
            // Position i opens the next period although its sample was counted in the one just
            // closed.
            from = i;
        }
        ++count;
    }
    // The last, unfinished period gets the energy of its samples so far, not a projection to the
    // full period: two quarter-hour samples of 8 give 16 x 0.25 = 4.
    const auto rest = static_cast<float>(sum * static_cast<double>(step) / PH_HOUR);
    std::fill(energy.begin() + from, energy.begin() + n, rest);
}

} // namespace

// `period` must be above 0, which ComputeWrk checks. `energy` is written up to the shorter of the
// two lengths.
void PeriodEnergy(std::span<const float> power, int64_t firstTime, int64_t step, int64_t period,
                  std::span<float> energy) {
    const size_t n = std::min(power.size(), energy.size());
    const double perHour = static_cast<double>(period) / PH_HOUR;
    // Computed in 128 bits because the product and sum may not fit in 64. Times move in one
    // direction, so if the first and the last fit, those between do too.
    const __int128 last =
        __int128{firstTime} + __int128{step} * static_cast<__int128>(n ? n - 1 : 0);
    if (IsWholeDayPart(period) && last >= std::numeric_limits<int64_t>::min() &&
        last <= std::numeric_limits<int64_t>::max()) {
        // No time wraps: a time is a boundary when its remainder is 0, and the remainders follow
        // one another by the step's remainder, without a division per sample.
        const int64_t stepRest = ((step % period) + period) % period;
        // Both remainders are brought into 0 .. period - 1, so negative times and steps work too.
        // In minutes, a start at 30 with step 15 and period 60 runs 30, 45, 0: the third sample is
        // a boundary.
        int64_t rest = ((firstTime % period) + period) % period;
        if (stepRest == 0 && rest == 0) {
            // Every time a boundary (one-minute samples at one-minute periods): each period is
            // one sample, whose energy stands at the position before it; the walk's sum of one
            // sample is 0 + v, and the last position keeps an empty sum.
            for (size_t i = 1; i < n; ++i) {
                // Sample 0 is not read: it would close a period that lies before the first
                // position.
                const float v = power[i];
                // Adding to 0.0 is not idle: it turns a -0 sample into +0, as the walk's running
                // sum does.
                const double sum = ISPWOFF(v) ? 0.0 : 0.0 + static_cast<double>(v);
                energy[i - 1] = static_cast<float>(sum * perHour);
            }
            if (n > 0)
                energy[n - 1] = static_cast<float>(0.0 * static_cast<double>(step) / PH_HOUR);
            return;
        }
        // Answers for the current sample, then moves on to the next. Both remainders are below the
        // period, so a single subtraction brings their sum back into range.
        EnergyWalk(power, energy, n, perHour, step, [&] {
            const bool at = rest == 0;
            rest += stepRest;
            if (rest >= period) rest -= period;
            return at;
        });
        return;
    }
    // Times wrap instead of overflowing on nonsense start and step values.
    auto time = static_cast<uint64_t>(firstTime);
    // The time is kept unsigned because signed overflow would be undefined; it is turned back to
    // signed only for the test.
    EnergyWalk(power, energy, n, perHour, step, [&] {
        const bool at = IsPeriodBoundary(static_cast<int64_t>(time), period) != 0;
        time += static_cast<uint64_t>(step);
        return at;
    });
}

// Returns the value index of the first phase, or -1. The refusals come before FindOrMakeScale, the
// first step that changes the graph, so a -1 leaves it as it was. `pfArg` is only tested for being
// negative; the power factor panel is looked up under the current's number.
int ComputePwr(CPhTimeGraph& graph, int voltageNo, int currentNo, int pfArg, int kind) {
    if (kind < PH_PWR_ACTIVE || kind > PH_PWR_APPARENT) return -1;
    const bool needsPf = kind != PH_PWR_APPARENT;
    if (needsPf && pfArg < 0) return -1;
    const CPhPanel* voltage = FindPanel(graph, "Voltage", voltageNo);
    const CPhPanel* current = FindPanel(graph, "Current", currentNo);
    const CPhPanel* pf = needsPf ? FindPanel(graph, "PwFactor", currentNo) : nullptr;
    if (!voltage || !current || (needsPf && !pf)) return -1;
    const char* cls = kPowerClasses[kind];
    ValClassCache cache;
    const VALCLASSID* vc = EnumValueClassId(cls);
    if (!vc) return -1;
    // Uses as many phases as the poorest panel offers, three at most: voltage 3, current 3 and
    // power factor 2 give two powers and no sum.
    int n = std::min({voltage->m_nValues, current->m_nValues, kMaxPhases});
    if (pf) n = std::min(n, pf->m_nValues);
    const auto u = PanelValues(graph, *voltage, n);
    const auto i = PanelValues(graph, *current, n);
    const auto x = pf ? PanelValues(graph, *pf, n) : std::vector<const CPhValue*>{};
    if (n <= 0 || u.empty() || i.empty() || (pf && x.empty())) return -1;

    const int feeder = currentNo;
    const int scale = FindOrMakeScale(graph, "Power", *vc, PH_SCALE_BIPOLAR | PH_SCALE_AUTORANGE);
    // The fourth slot is for the three-phase sum, which exists only when there are exactly three
    // phases.
    CPhPanel* panel = NewPanel(*vc, cls, feeder, n == kMaxPhases ? n + 1 : n);
    const CPhValue* phases[kMaxPhases] = {};
    int firstIndex = -1;
    for (int j = 0; j < n; ++j) {
        CPhValue* value = NewComputedValue(*i[j], *vc, cls, feeder, j, scale);
        value->m_dwFlags &= ~PH_VAL_SHOWN;
        FillPower(*value, kind, *u[j], pf ? x[j] : nullptr);
        phases[j] = value;
        panel->m_nValIdx[j] = graph.AddValue(value);
        if (j == 0) firstIndex = panel->m_nValIdx[0];
    }
    if (n == kMaxPhases) {
        auto* sum = new CPhValue;
        // Copied after the phase has been filled, so class, unit and scale come from it; only the
        // name, colour and samples are set here.
        sum->Create(phases[0], 0, 0, 1);
        CString name;
        name.Format("3%s%d", vc->name, feeder + 1);
        CopyText(sum->m_szName, name);
        sum->m_crColor = ClassColour(*vc, 4 * feeder + 3);
        FillSum(*sum, phases);
        panel->m_nValIdx[kMaxPhases] = graph.AddValue(sum);
    }
    graph.AddPanel(panel);
    return firstIndex;
}

// Returns the number of values removed. That is 0 when no panel matches, but also when the panel
// found had no valid value and was removed alone. The scale stays in the graph, where
// FindOrMakeScale can pick it up again.
int DeletePwr(CPhTimeGraph& graph, int kind, int feeder, int* firstOut) {
    if (kind < PH_PWR_ACTIVE || kind > PH_PWR_APPARENT) return 0;
    int index = -1;
    for (int k = 0; k < graph.GetPanelCount() && index < 0; ++k) {
        const CPhPanel* p = graph.GetPanel(k);
        if (p && p->m_nNumber == feeder && p->IsFromClass(kPowerClasses[kind])) index = k;
    }
    if (index < 0) return 0;
    CPhPanel* panel = graph.GetPanel(index);
    // The values removed: the panel's valid indexes, each once, ascending.
    std::vector<int> removed;
    // Listing each index once matters: a value named twice by the panel would otherwise be deleted
    // twice.
    for (int j = 0; j < std::clamp(panel->m_nValues, 0, CPhPanel::kMaxValues); ++j) {
        const int v = panel->m_nValIdx[j];
        if (graph.GetValue(v) && std::find(removed.begin(), removed.end(), v) == removed.end())
            removed.push_back(v);
    }
    std::sort(removed.begin(), removed.end());
    // Indexes above removed values move down by the number removed below them.
    for (int k = 0; k < graph.GetPanelCount(); ++k) {
        CPhPanel* p = graph.GetPanel(k);
        if (!p || k == index) continue;
        for (int j = 0; j < std::clamp(p->m_nValues, 0, CPhPanel::kMaxValues); ++j) {
            int& v = p->m_nValIdx[j];
            if (std::binary_search(removed.begin(), removed.end(), v)) continue;
            // With 3, 4 and 6 removed, index 7 has three below it and becomes 4, index 5 becomes
            // 3, and 2 or a negative index stays.
            v -= static_cast<int>(std::lower_bound(removed.begin(), removed.end(), v) -
                                  removed.begin());
        }
    }
    // The shown panels without it.
    int shown = 0;
    for (int k = 0; k < graph.m_nShownPanels && k < CPhPresentation::kMaxShownPanels; ++k) {
        const int s = graph.m_nShownIdx[k];
        if (s == index) continue;
        // Compacts the list in place, keeping its order; panels behind the removed one move down
        // by one. `shown` never passes k, so no entry is overwritten before it is read.
        graph.m_nShownIdx[shown++] = s > index ? s - 1 : s;
    }
    for (int k = shown; k < CPhPresentation::kMaxShownPanels; ++k) graph.m_nShownIdx[k] = 0;
    graph.m_nShownPanels = shown;
    // Goes from the highest index down, so that each removal leaves the indexes still to come
    // unchanged.
    for (auto it = removed.rbegin(); it != removed.rend(); ++it) {
        delete graph.GetValue(*it);
        graph.m_pValues->RemoveAt(*it);
    }
    graph.m_pPanels->RemoveAt(index);
    delete panel;
    // `firstOut` is written only when a panel was removed; on the early returns it keeps its old
    // content.
    if (firstOut) *firstOut = removed.empty() ? 0 : removed.front();
    return static_cast<int>(removed.size());
}

// A coarse test: numbers, value counts and power factor panels are not looked at, so ComputePwr
// can still return -1 after a 1 here.
int CanComputePowers(const CPhTimeGraph& graph) {
    bool voltage = false;
    bool current = false;
    for (int i = 0; i < graph.GetPanelCount(); ++i) {
        const CPhPanel* p = graph.GetPanel(i);
        if (!p) continue;
        voltage = voltage || p->IsFromClass("Voltage");
        current = current || p->IsFromClass("Current");
    }
    return voltage && current ? 1 : 0;
}

// Compares without regard to case. A null or unknown class gives the general "Work", so a panel of
// another class can still be integrated.
const char* WorkClassOf(const char* powerClass) {
    static const char* const kWork[] = {"Work.Cin", "Work.Jal", "Work.Zdan"};
    for (int k = 0; k < 3; ++k) {
        if (powerClass && strcasecmp(powerClass, kPowerClasses[k]) == 0) return kWork[k];
    }
    return "Work";
}

// `panelIndex` is a place in the panel list, unlike the panel numbers ComputePwr takes. The values
// of the panel are integrated one by one, a three-phase sum among them. Returns the first new
// value's index, or -1 with the graph unchanged.
int ComputeWrk(CPhTimeGraph& graph, int panelIndex, int64_t period) {
    const CPhPanel* power = graph.GetPanel(panelIndex);
    if (!power || period <= 0) return -1;
    const int n = std::clamp(power->m_nValues, 0, CPhPanel::kMaxValues);
    const auto values = PanelValues(graph, *power, n);
    if (values.empty()) return -1;
    const char* cls = WorkClassOf(power->m_szClass);
    ValClassCache cache;
    const VALCLASSID* vc = EnumValueClassId(cls);
    if (!vc) return -1;

    const int number = power->m_nNumber;
    const int scale = FindOrMakeScale(graph, "Work", *vc, PH_SCALE_AUTORANGE);
    CPhPanel* panel = NewPanel(*vc, cls, number, n);
    int firstIndex = -1;
    for (int j = 0; j < n; ++j) {
        CPhValue* value = NewComputedValue(*values[j], *vc, cls, number, j, scale);
        FillWork(*value, *values[j], graph, period);
        panel->m_nValIdx[j] = graph.AddValue(value);
        if (j == 0) firstIndex = panel->m_nValIdx[0];
    }
    graph.AddPanel(panel);
    return firstIndex;
}

// The scan ends at the first panel that decides: a work panel gives 0, a power panel with a
// selected value gives 1. Steps of an hour or more are refused outright.
int CanComputeWork(const CPhTimeGraph& graph) {
    if (graph.m_nStep >= PH_HOUR) return 0;
    for (int i = 0; i < graph.GetPanelCount(); ++i) {
        const CPhPanel* p = graph.GetPanel(i);
        if (!p) continue;
        if (p->IsFromClass("Work")) return 0;
        if (p->IsFromClass("Power") && HasSelectedValue(graph, *p)) return 1;
    }
    return 0;
}

// Steps below a minute give 0, a 1 or 10 minute step gives 1, and 15 minutes or more gives 2.
int DisabledPeriods(int64_t step) {
    if (step < PH_MINUTE) return 0;
    return step < PH_15MINUTES ? 1 : 2;
}

} // namespace ph
