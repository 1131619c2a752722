/*
 * Turns the layout of a received record into a complete but still sampleless time graph, and
 * prints the record's header lines. CreateViaInfo runs in fixed steps: it completes the conversion
 * factors, adds scales, then values with their sample memory, then panels, and last chooses
 * colours and what is shown. A local builder does the adding, and the index it gets back from the
 * graph is the channel that later steps and the layout refer to. The order of the calls therefore
 * defines the channel numbers, and moving a block shifts all channels after it.
 */
#include "plugins/kvt/KvtTgraph.h"

#include "framework/core/Archive.h"
#include "framework/core/Exceptions.h"
#include "framework/core/ObArray.h"
#include "kernel/base/PhMessages.h"
#include "kernel/base/PhTime.h"
#include "kernel/look/PhValClass.h"
#include "kernel/model/PhPanel.h"
#include "kernel/model/PhScale.h"
#include "kernel/records/InteZpr.h"
#include "kernel/records/RecordTexts.h"
#include "plugins/kvt/KvtDevice.h"
#include "plugins/kvt/KvtDoc.h"
#include "plugins/kvt/KvtTexts.h"
#include "plugins/kvt/model/KvtTypeWord.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

IMPLEMENT_SERIAL(CKvtTgraph, CPhTimeGraph, 0)

namespace {

constexpr DWORD kPresentationFlags = 0x400;
constexpr DWORD kValueFlags = 0x401;
constexpr DWORD kPowerFactorFlags = 0x431;
constexpr DWORD kContactFlags = PH_VAL_BITS;
constexpr uint32_t kAutoScale = 0x82000;
constexpr uint32_t kPowerFactorScale = 0x30;
constexpr DWORD kAllocReserve1 = 128;
constexpr DWORD kAllocReserve2 = 16;
constexpr const char* kRoman[] = {"I", "II", "III", "IV", "V", "VI", "VII", "VIII"};

// Fills a fixed character field. Clearing it first leaves the text terminated, since at most N - 1
// characters are copied; a longer text is cut and a null one gives an empty field.
template <size_t N> void SetText(char (&field)[N], const char* text) {
    std::memset(field, 0, N);
    if (text) std::memcpy(field, text, strnlen(text, N - 1));
}

// Harmonic phases of two bits: 0, 1, or 3 for more.
int PhasesOf(uint32_t bits) {
    return bits > 1 ? 3 : static_cast<int>(bits);
}

// What the power values of one kind need: name letter, unit, panel title, value class, and the
// second letters that tell two power sets apart.
struct PowerKindText {
    char letter;
    const char* unit;
    unsigned panelName;
    const char* valueClass;
    char sets[2];
};

// The kind serves directly as the row index, so the rows must stay in the order of the KVT_POWER
// constants. A kind other than reactive or apparent takes row 0, active power, which also keeps an
// unexpected number from reading past the table.
const PowerKindText& PowerKindOf(int kind) {
    static const PowerKindText kKinds[] = {
        {'P', "W", IDS_PANEL_ACTIVE_POWER, "Power.Cin", {'O', 'D'}},
        {'Q', "var", IDS_PANEL_REACTIVE_POWER, "Power.Jal", {'L', 'C'}},
        {'S', "VA", IDS_PANEL_APPARENT_POWER, "Power.Zdan", {'O', 'D'}},
    };
    return kKinds[kind == KVT_POWER_REACTIVE || kind == KVT_POWER_APPARENT ? kind : 0];
}

// The builder of one graph: scales and values added in order, panels of at most four values.
class Builder {
public:
    Builder(CKvtTgraph& graph, DWORD positions) : graph_(graph), positions_(positions) {}

    // The graph takes over the scale, and the returned index is what AddValue expects as its scale
    // argument.
    int AddScale(const char* cls, const char* name, const char* unit, uint32_t flags) {
        auto scale = std::make_unique<CPhScale>();
        scale->InitNames(cls, name, unit);
        scale->m_dwFlags = flags;
        return graph_.AddScale(scale.release());
    }
    CPhScale& Scale(int index) { return *graph_.GetScale(index); }

    // A value with its samples; its index (its channel).
    int AddValue(const CString& name, const char* unit, const char* cls, int scale, DWORD flags) {
        auto value = std::make_unique<CPhValue>();
        value->m_dwFlags = flags;
        SetText(value->m_szName, name);
        SetText(value->m_szUnit, unit);
        SetText(value->m_szClass, cls);
        value->m_nScale = scale;
        value->m_nPenWidth = 1;
        // The samples are allocated while the unique_ptr still owns the value, so the exception
        // frees it and the graph never holds a value without memory. Values added before the
        // failure stay in the graph.
        if (!value->AllocMem(positions_, 0, 0, kAllocReserve1, kAllocReserve2))
            throw CMemoryException("Not enough memory for the record's samples");
        return graph_.AddValue(value.release());
    }

    // Panels over the values: consecutive panels of four, each with the group's name.
    void AddPanels(const CString& name, int number, int32_t kind, const std::vector<int>& values) {
        // Each round takes the next four indexes and the last one takes the rest: nine values give
        // panels of 4, 4 and 1. An empty list adds no panel.
        for (size_t at = 0; at < values.size(); at += KVT_PANEL_VALUES) {
            auto panel = std::make_unique<CPhPanel>();
            SetText(panel->m_szName, name);
            panel->m_nNumber = number;
            panel->m_nLastNumber = kind;
            const size_t n = std::min<size_t>(KVT_PANEL_VALUES, values.size() - at);
            panel->m_nValues = static_cast<int32_t>(n);
            for (size_t k = 0; k < n; ++k) panel->m_nValIdx[k] = values[at + k];
            // The panel's class is its values' class when they share one.
            const CPhValue* first = graph_.GetValue(values[at]);
            // The comparison covers this panel's own values, not the whole group, so two panels of
            // one mixed group can end with different classes. A mixed panel gets an empty class
            // and is not found by a search such as the one for PwFactor in step 9.
            bool same = true;
            for (size_t k = 1; k < n; ++k)
                same = same && std::strcmp(graph_.GetValue(values[at + k])->m_szClass,
                                           first->m_szClass) == 0;
            SetText(panel->m_szClass, same ? first->m_szClass : "");
            graph_.AddPanel(panel.release());
        }
    }

private:
    CKvtTgraph& graph_;
    DWORD positions_;
};

// The displayed range starts equal to the full range, so the scale opens without zoom. The zone is
// the band marked within it.
void SetPair(CPhScale& scale, const KvtRangePair& range, const KvtRangePair& zone) {
    scale.m_fRangeMin = scale.m_fDispMin = range.min;
    scale.m_fRangeMax = scale.m_fDispMax = range.max;
    scale.m_fZoneMin = zone.min;
    scale.m_fZoneMax = zone.max;
}

void SetFixed(CPhScale& scale, float min, float max, float zoneMin, float zoneMax) {
    SetPair(scale, {min, max}, {zoneMin, zoneMax});
}

// A kind outside the label list yields an empty text, so a name is then built without its label
// instead of reading past the vector.
CString Label(const std::vector<CString>& labels, int kind) {
    return kind >= 0 && static_cast<size_t>(kind) < labels.size()
               ? labels[static_cast<size_t>(kind)]
               : CString();
}

// Asks the document for a default name. Without a document, or when it declines, the result is
// empty, even if the call had already written something into the name.
CString DefaultName(CKvtDoc* doc, int kind) {
    CString name;
    if (!doc || !doc->OnDefaultName(name, kind)) name.Empty();
    return name;
}

} // namespace

// The layout is both input and output: group and outlet are pointers into it, null where the
// record has none, and what is written through them is what the caller later reads. Each quantity
// below is therefore guarded by its pointer as well as by its count.
void CKvtTgraph::CreateViaInfo(kvt::RecordLayout& layout, const KvtRangeSettings& ranges) {
    KVTINFO& info = layout.info;
    KvtVoltGroup* group = layout.group ? &*layout.group : nullptr;
    KvtOutlet* outlet = layout.outlet ? &*layout.outlet : nullptr;
    const uint16_t type = layout.typeWord;

    // 1. Labels of the value kinds, the power-factor names, the time axis.
    std::vector<CString> kinds;
    LoadCharFld(IDS_KVT_KIND_LABELS, kinds);
    // The list is brought to exactly four entries, so that index 3 below exists even if the text
    // resource has fewer parts.
    kinds.resize(4);
    std::vector<CString> sampled = kinds; // voltages, currents, power factors, powers
    // With a sampling mode other than 0, kind 3 is labelled (t) instead of (o). The change is made
    // in a copy, because frequencies, temperatures and powers keep the plain labels.
    if (info.sampleMode != 0) sampled[3] = "(t)";
    // The choice between the names PF and cfi comes from a status bit for types with the extended
    // word, where a cleared bit means PF, and otherwise from bit 0x10 of the type word, where a
    // set bit means PF.
    const bool pfNames = kvt::HasExtendedWord(type) ? info.status13Bit1 == 0 : (type & 0x10) != 0;
    const char* pf = pfNames ? "PF" : "cfi";

    AllocEmpty();
    m_dwFlags |= kPresentationFlags;
    m_nStart = info.begin;
    m_nStep = info.interval;
    // There is one position more than info.samples: 10 samples give 11 positions, visible from 0
    // to 10. Every value is allocated for this same number.
    const DWORD positions = info.samples + 1;
    m_dwCount = positions;
    m_dwFirst = 0;
    m_dwLast = positions - 1;
    Builder b(*this, positions);

    // 2. The voltage scale.
    const int voltScale = b.AddScale("Voltage", "U", "V", 0);
    float factor = 1.0f;
    // Without a voltage transformer, or with a primary of 100, the device's voltage range applies
    // as it is and the factor stays 1.
    if (!group || !group->viaVt || group->vtPrimary == 100) {
        SetPair(b.Scale(voltScale), ranges.ranges[KVT_RANGE_VOLTS],
                ranges.ranges[KVT_RANGE_VBAND1]);
    } else {
        // An implausible secondary is replaced by 100 before VoltageFactor reads it. The
        // correction is written into the layout, so the corrected secondary stays with the record.
        if (group->vtSecondary < 50 || group->vtSecondary > 500) group->vtSecondary = 100;
        factor = kvt::VoltageFactor(*group);
        // With a transformer, the setting decides between the device's predefined range and a
        // range found from the data. In the second case no limits are set here and the autorange
        // flag replaces the scale's other flags.
        if (ranges.predefRanges) {
            SetPair(b.Scale(voltScale), ranges.ranges[KVT_RANGE_VOLTS],
                    ranges.ranges[KVT_RANGE_VBAND1]);
            b.Scale(voltScale).SetWeightViaMax();
        } else {
            b.Scale(voltScale).m_dwFlags = PH_SCALE_AUTORANGE;
        }
    }
    // The factor is stored for each group, also as 1, so its reader needs no separate case for a
    // direct connection.
    if (group) group->factor = factor;

    // 3. The current factors.
    if (outlet) {
        // Phase and neutral currents have separate factors, because the two transformers have
        // their own primaries.
        const kvt::CurrentFactors f =
            kvt::CurrentFactorsOf(type, outlet->ctPrimary, outlet->neutralPrimary);
        outlet->phaseFactor = f.phase;
        outlet->neutralFactor = f.neutral;
    }

    // 4. The scales of currents, power factors, frequency, temperature and power.
    const int currScales = std::max<int>(static_cast<int>(info.outlets), 1);
    const int currScale = b.AddScale("Current", "I", "A", kAutoScale);
    for (int i = 1; i < currScales; ++i) b.AddScale("Current", "I", "A", kAutoScale);
    info.firstCurrScale = static_cast<uint32_t>(currScale);
    info.currScales = static_cast<uint32_t>(currScales);
    const int pfScale = b.AddScale("PwFactor", pf, "", kPowerFactorScale);
    // Only the range is fixed to -1 to 1; the zone limits are read back from the scale and passed
    // in again, so they keep the values InitNames left.
    SetFixed(b.Scale(pfScale), -1.0f, 1.0f, b.Scale(pfScale).m_fZoneMin,
             b.Scale(pfScale).m_fZoneMax);
    const int freqScale = b.AddScale("Freq", "f", "Hz", 0);
    SetPair(b.Scale(freqScale), ranges.ranges[KVT_RANGE_FREQS], ranges.ranges[KVT_RANGE_FBAND]);
    const int tempScale = b.AddScale("Temp", "T", "C", 0);
    SetPair(b.Scale(tempScale), ranges.ranges[KVT_RANGE_TEMPS], ranges.ranges[KVT_RANGE_TBAND]);
    const int powerScale = b.AddScale("Power", "PQS", "", kAutoScale);

    // 5. Values and panels of the basic quantities.
    const uint32_t connection = info.connection;
    if (group && group->voltages > 0) {
        std::vector<int> values;
        for (int i = 0; i < group->voltages; ++i) {
            CString name;
            // The names tell how the voltages were measured: two line voltages against phase 2,
            // line voltages in delta, or phase voltages U1, U2, U3.
            if (connection == KVT_CONNECTION_TWO_VOLTAGES) {
                name = i == 0 ? "U12" : "U32";
            } else if (connection == KVT_CONNECTION_DELTA) {
                // The firmware decides which phase each delta voltage is measured against. From
                // 117 on it is the next one, giving U12, U23, U31; before that the previous one,
                // giving U13, U21, U32. The two tests after this wrap the index round, 3 to 0 and
                // -1 to 2.
                int j = layout.firmware >= 117 ? i + 1 : i - 1;
                if (j > 2) j = 0;
                if (j < 0) j = 2;
                name.Format("U%d%d", i + 1, j + 1);
            } else {
                name.Format("U%d", i + 1);
            }
            const int v = b.AddValue(name, "V", "Voltage", voltScale, kValueFlags);
            // Only the first channel of a group is stored. The others follow without a gap, so
            // voltage i is at firstChannel + i; the same holds for the currents and power factors
            // below.
            if (i == 0) group->firstChannel = v;
            values.push_back(v);
        }
        CString panel;
        panel.Format("%s U%s", LoadChars(IDS_PANEL_VOLTAGE).c_str(),
                     Label(sampled, group->kind).c_str());
        b.AddPanels(panel, 0, group->kind, values);
    }
    if (outlet) {
        if (outlet->currents > 0) {
            // With two voltages the currents arrive in the order 1, 3, 2, so the second channel
            // must be named I3. A fourth current is then I0, while the other connections call it
            // I4.
            static const char* const kTwoVoltages[] = {"I1", "I3", "I2"};
            std::vector<int> values;
            for (int i = 0; i < outlet->currents; ++i) {
                CString name;
                if (connection == KVT_CONNECTION_TWO_VOLTAGES)
                    name = i < 3 ? kTwoVoltages[i] : "I0";
                else
                    name.Format("I%d", i + 1);
                const int v = b.AddValue(name, "A", "Current", currScale, kValueFlags);
                if (i == 0) outlet->firstCurrent = v;
                values.push_back(v);
            }
            CString panel;
            panel.Format("%s I%s", LoadChars(IDS_PANEL_CURRENT).c_str(),
                         Label(sampled, outlet->currKind).c_str());
            b.AddPanels(panel, 0, outlet->currKind, values);
        }
        // Power factors belong to the phases, so there are at most three of them even when a
        // fourth current was recorded, and none without currents.
        const int pfs = outlet->pfOn ? std::min(outlet->currents, 3) : 0;
        if (pfs > 0) {
            std::vector<int> values;
            for (int i = 0; i < pfs; ++i) {
                CString name;
                if (connection == KVT_CONNECTION_TWO_VOLTAGES) {
                    // With two voltages only the three-phase power factor has a name. The
                    // remaining channels are still added, nameless, so that the channel count
                    // stays the same, and step 9 hides them.
                    if (i == 0) name.Format("3%s", pf);
                } else {
                    name.Format("%s%d", pf, i + 1);
                }
                const int v = b.AddValue(name, "", "PwFactor", pfScale, kPowerFactorFlags);
                if (i == 0) outlet->firstPf = v;
                values.push_back(v);
            }
            CString panel;
            panel.Format("%s %s%s", LoadChars(IDS_PANEL_POWER_FACTOR).c_str(), pf,
                         Label(sampled, outlet->pfKind).c_str());
            b.AddPanels(panel, 0, outlet->pfKind, values);
        }
        if (outlet->powers > 0) {
            const PowerKindText& kind = PowerKindOf(info.powerKind);
            const bool pairs = (outlet->powerFlags & KVT_POWER_PAIRS) != 0;
            const bool totalOnly = (outlet->powerFlags & KVT_POWER_TOTAL_ONLY) != 0;
            const CString average = Label(kinds, KVT_KIND_AVERAGE);
            // With pairs the whole group is built twice, each time with its own second letter and
            // its own panels. Three active powers give PO1, PO2, PO3 and the total 3PO, then PD1,
            // PD2, PD3 and 3PD, each followed by the average label.
            for (int set = 0; set < (pairs ? 2 : 1); ++set) {
                CString prefix(kind.letter, 1);
                if (pairs) prefix += kind.sets[set];
                std::vector<int> values;
                const int phases = totalOnly ? 0 : outlet->powers;
                for (int i = 0; i < phases; ++i) {
                    CString name;
                    name.Format("%s%d%s", prefix.c_str(), i + 1, average.c_str());
                    values.push_back(
                        b.AddValue(name, kind.unit, kind.valueClass, powerScale, kValueFlags));
                }
                // A total is added when it is the only value wanted, or when all three phases are
                // there to sum. As powers is above 0 here, one of the two branches has always
                // added a value, so values.front() below is valid.
                if (totalOnly || outlet->powers > 2) {
                    CString name;
                    name.Format("3%s%s", prefix.c_str(), average.c_str());
                    values.push_back(
                        b.AddValue(name, kind.unit, kind.valueClass, powerScale, kValueFlags));
                }
                // The second set starts right behind the first, so its channel follows from
                // firstPower and the size of a set: firstPower + 4 in the three-phase example.
                if (set == 0) outlet->firstPower = values.front();
                CString panel;
                if (pairs)
                    panel.Format("%s - %s", LoadChars(kind.panelName).c_str(), prefix.c_str());
                else
                    panel.Format("%s %c", LoadChars(kind.panelName).c_str(), kind.letter);
                b.AddPanels(panel, 0, outlet->powerFlags & KVT_POWER_TOTAL_ONLY, values);
            }
        }
    }
    {
        // Frequencies, temperatures and the contact share one list and so fill common panels: one
        // frequency, two temperatures and the contact fit into a single panel of four.
        std::vector<int> values;
        for (int i = 0; i < info.freqs; ++i) {
            CString name;
            name.Format("f%s%d", Label(kinds, info.freqKind).c_str(), i + 1);
            const int v = b.AddValue(name, "Hz", "Freq", freqScale, kValueFlags);
            if (i == 0) info.firstFreq = v;
            values.push_back(v);
        }
        for (int i = 0; i < info.temps; ++i) {
            CString name;
            name.Format("T%s%d", Label(kinds, info.tempKind).c_str(), i + 1);
            const int v = b.AddValue(name, "st.C", "Temp", tempScale, kValueFlags);
            if (i == 0) info.firstTemp = v;
            values.push_back(v);
        }
        if (info.contact) {
            // The contact holds bits rather than a measured quantity, so it has no scale, marked
            // by -1, and no class.
            const int v = b.AddValue("Kont", "", "", -1, kContactFlags);
            info.contactChannel = v;
            values.push_back(v);
        }
        if (!values.empty()) b.AddPanels(LoadChars(IDS_PANEL_OTHERS), 0, 0, values);
    }

    // 6. THD and harmonics of QDB and QDC.
    const uint32_t word = info.harmWord;
    // The top four bits of the word hold the phase counts, bits 28 and 29 for voltage, 30 and 31
    // for current. If all are 0, no scales are added either. A top digit of 0xD, binary 1101,
    // means one voltage phase and three current phases.
    if (kvt::IsLongU(type) && (word & 0xF0000000u)) {
        const int thdScale = b.AddScale("THD", "THD", "%", 0);
        SetFixed(b.Scale(thdScale), 0.0f, 100.0f, 0.0f, 50.0f);
        const int harmScale = b.AddScale("Harm", "H(N)", "%", 0);
        SetFixed(b.Scale(harmScale), 0.0f, 100.0f, 0.0f, 50.0f);
        const int spectrumScale = b.AddScale("Spectrum", "N(H)", "", 0);
        SetFixed(b.Scale(spectrumScale), 0.0f, 25.0f, 3.0f, 11.0f);
        // A side without its group or outlet counts as having no phases, whatever the word says.
        // The loops below rely on this and need no further null test.
        const int vPhases = group ? PhasesOf((word >> 28) & 3) : 0;
        const int iPhases = outlet ? PhasesOf((word >> 30) & 3) : 0;
        if (group) group->harmPhases = vPhases;
        if (outlet) outlet->harmPhases = iPhases;

        std::vector<int> thdU, thdI;
        for (int i = 0; i < vPhases; ++i) {
            CString name;
            name.Format("THDU%d", i + 1);
            thdU.push_back(b.AddValue(name, "%", "THD", thdScale, kValueFlags));
        }
        for (int i = 0; i < iPhases; ++i) {
            CString name;
            name.Format("THDI%d", i + 1);
            thdI.push_back(b.AddValue(name, "%", "THD", thdScale, kValueFlags));
        }
        if (group && !thdU.empty()) group->firstThd = thdU.front();
        if (outlet && !thdI.empty()) outlet->firstThd = thdI.front();
        const CString thd = LoadChars(IDS_PANEL_THD);
        // With at most one phase on each side, the voltage and current THD fit together in one
        // panel. Otherwise each side gets its own, titled U or I.
        if (vPhases <= 1 && iPhases <= 1) {
            std::vector<int> both = thdU;
            both.insert(both.end(), thdI.begin(), thdI.end());
            if (!both.empty()) b.AddPanels(thd, 0, 0, both);
        } else {
            if (!thdU.empty()) b.AddPanels(thd + " U", 0, 0, thdU);
            if (!thdI.empty()) b.AddPanels(thd + " I", 0, 0, thdI);
        }

        // Bit 25 changes the meaning of the low bits. For a spectrum the low five bits are a
        // count, so 6 gives the orders 1 to 6. For harmonics bits 0 to 23 select the orders 2 to
        // 25 singly, so 0x2A, bits 1, 3 and 5, gives 3, 5 and 7.
        const bool spectrum = (word & (1u << 25)) != 0;
        std::vector<int> orders;
        if (spectrum) {
            for (int k = 1; k <= static_cast<int>(word & 0x1F); ++k) orders.push_back(k);
        } else {
            for (int k = 0; k < 24; ++k)
                if (word & (1u << k)) orders.push_back(k + 2);
        }
        const int count = static_cast<int>(orders.size());
        if (group) group->harmOrders = count;
        if (outlet) outlet->harmOrders = count;
        const CString title = LoadChars(spectrum ? IDS_PANEL_SPECTRUM : IDS_PANEL_HARMONICS);
        const char* gap = spectrum ? "" : " ";
        const struct {
            char letter;
            int phases;
            int* first;
        } sides[] = {{'U', vPhases, group ? &group->firstHarm : nullptr},
                     {'I', iPhases, outlet ? &outlet->firstHarm : nullptr}};
        for (const auto& side : sides) {
            // This also protects the store through side.first, which is null only for a side whose
            // phase count is 0.
            if (side.phases == 0 || count == 0) continue;
            std::vector<std::vector<int>> byPhase(static_cast<size_t>(side.phases));
            // Values are added phase by phase, all orders of one phase together. With zero-based p
            // and k, order k of phase p is at firstHarm + p * count + k: with 5 orders, the third
            // order of the second phase is at firstHarm + 7.
            for (int p = 0; p < side.phases; ++p) {
                for (int order : orders) {
                    CString name;
                    name.Format("%c%c%d-%d", spectrum ? 'N' : 'H', side.letter, p + 1, order);
                    byPhase[static_cast<size_t>(p)].push_back(
                        b.AddValue(name, spectrum ? "" : "%", spectrum ? "Spectrum" : "Harm",
                                   spectrum ? spectrumScale : harmScale, kValueFlags));
                }
            }
            *side.first = byPhase[0][0];
            if (side.phases == 1) {
                for (int g = 0; g * KVT_PANEL_VALUES < count; ++g) {
                    const auto from = byPhase[0].begin() + g * KVT_PANEL_VALUES;
                    const auto to =
                        byPhase[0].begin() + std::min(count, (g + 1) * KVT_PANEL_VALUES);
                    CString name;
                    name.Format("%s%s%c1 - %s", title.c_str(), gap, side.letter,
                                kRoman[std::min<size_t>(static_cast<size_t>(g), 7)]);
                    b.AddPanels(name, g, 0, std::vector<int>(from, to));
                }
            } else {
                // With several phases each panel compares one order across the phases, so it
                // collects values that are not neighbours in channel order.
                for (int k = 0; k < count; ++k) {
                    std::vector<int> values;
                    for (int p = 0; p < side.phases; ++p)
                        values.push_back(byPhase[static_cast<size_t>(p)][static_cast<size_t>(k)]);
                    CString name;
                    name.Format("%s%s%c - %d", title.c_str(), gap, side.letter, orders[k]);
                    b.AddPanels(name, k, 0, values);
                }
            }
        }
    }

    // 7. The shown panels: the first four, the last instead of the fourth for a record of more
    // panels without harmonics.
    const int panels = GetPanelCount();
    m_nShownPanels = std::min(panels, kMaxShownPanels);
    for (int i = 0; i < m_nShownPanels; ++i) m_nShownIdx[i] = i;
    if (panels > kMaxShownPanels && word == 0) m_nShownIdx[kMaxShownPanels - 1] = panels - 1;

    // 8. Colours from the value classes: by the position in the panel and the panel's index.
    BeginEnumValClasses();
    for (int pi = 0; pi < panels; ++pi) {
        const CPhPanel* panel = GetPanel(pi);
        for (int k = 0; k < panel->m_nValues; ++k) {
            CPhValue* value = GetValue(panel->m_nValIdx[k]);
            // Counting on by four per panel lets neighbouring panels continue through the palette
            // instead of repeating it: the second value of panel 2 takes colour 9, modulo the
            // palette size. A value whose class is not found keeps its colour.
            if (const VALCLASSID* cls = EnumValueClassId(value->m_szClass))
                value->m_crColor = cls->colors[(k + 4 * pi) % PH_VALCLASS_COLORS];
        }
    }
    for (int si = 0; si < GetScaleCount(); ++si) {
        CPhScale* scale = GetScale(si);
        if (const VALCLASSID* cls = EnumValueClassId(scale->m_szClass))
            scale->m_crColor = cls->scaleColor;
    }
    EndEnumValClasses();

    // 9. The shown panels' values are shown; with two voltages only the first power factor.
    UnselectAll();
    for (int i = 0; i < m_nShownPanels; ++i) SelectPanel(m_nShownIdx[i], 1);
    if (connection == KVT_CONNECTION_TWO_VOLTAGES) {
        for (int pi = 0; pi < panels; ++pi) {
            const CPhPanel* panel = GetPanel(pi);
            if (!panel->IsFromClass("PwFactor")) continue;
            // The first value of the panel is the named three-phase power factor, so hiding starts
            // at index 1.
            for (int k = 1; k < panel->m_nValues; ++k) SelectValue(panel->m_nValIdx[k], 0);
            break;
        }
    }
    ShowSelectedItems(1);
}

// Goes by scale class rather than by index, so it works however many current scales lie between.
// Scales of other classes and the flags of all scales are left as they are.
void CKvtTgraph::SetScalesImplicite(const KvtRangeSettings& ranges) {
    for (int i = 0; i < GetScaleCount(); ++i) {
        CPhScale* scale = GetScale(i);
        if (!scale) continue;
        if (scale->IsFromClass("Voltage"))
            SetPair(*scale, ranges.ranges[KVT_RANGE_VOLTS], ranges.ranges[KVT_RANGE_VBAND1]);
        else if (scale->IsFromClass("Freq"))
            SetPair(*scale, ranges.ranges[KVT_RANGE_FREQS], ranges.ranges[KVT_RANGE_FBAND]);
        else if (scale->IsFromClass("Temp"))
            SetPair(*scale, ranges.ranges[KVT_RANGE_TEMPS], ranges.ranges[KVT_RANGE_TBAND]);
    }
}

int CKvtTgraph::GetPrintTitleExtra() {
    const int kind = m_pDoc ? m_pDoc->m_nProfileKind : 0;
    return kind == 1 ? 7 : kind == 2 ? 8 : 0;
}

bool CKvtTgraph::ShowsCutout() const {
    // Written as m_dwLast + 1 < m_dwCount to avoid subtracting from an unsigned count. With 11
    // positions, 0 to 10 is the whole record and 0 to 9 a cut-out.
    return m_dwCount > 0 && (m_dwFirst > 0 || m_dwLast + 1 < m_dwCount);
}

// The lines are printed in the order of the calls, each reusing the same string. Without a
// document the names stay empty, the serial number is 0, the start comes from the graph, and the
// configuration and sampling lines are left out.
void CKvtTgraph::PrintHeader(CDC* /*dc*/, int /*page*/) {
    SetTab(0, 15);
    CString line;
    line.Format(LoadChars(IDS_TRADA_OBJECT_NO), DefaultName(m_pDoc, KEXAL_NAME_NODE_CODE).c_str());
    PrintText(line, 0);
    line.Format(LoadChars(IDS_TRADA_OBJECT_NAME), DefaultName(m_pDoc, KEXAL_NAME_OBJECT).c_str(),
                DefaultName(m_pDoc, KEXAL_NAME_RECORD_NUMBER).c_str());
    PrintText(line, 0);
    line.Format(LoadChars(IDS_TRADA_RECORD_NAME), m_pDoc ? m_pDoc->m_strDocTitle.c_str() : "");
    PrintText(line, 0);
    line.Format(LoadChars(IDS_TRADA_SERIAL_NO), m_pDoc ? int{m_pDoc->m_info.serial} : 0);
    PrintText(line, 0);
    const CPhTime begin(m_pDoc ? m_pDoc->m_info.begin : m_nStart);
    line.Format(LoadChars(IDS_TRADA_RECORD_START), begin.ToStr(1).c_str(), begin.ToStr(0).c_str());
    PrintText(line, 0);
    if (ShowsCutout()) {
        const CPhTime from(GetPosTime(m_dwFirst));
        line.Format(LoadChars(IDS_TRADA_CUTOUT_START), from.ToStr(1).c_str(),
                    from.ToStr(0).c_str());
        PrintText(line, 0);
    }
    if (m_pDoc) {
        m_pDoc->GetDevConfString(line);
        PrintText(line, 0);
        m_pDoc->GetDevCutString(line, m_pDoc->m_info.sampleMode);
        PrintText(line, 0);
    }
}

void CKvtTgraph::OnAssignHeader(CPhPrintHeader* header, int kind) {
    // The base class fills the header first, so the document's entries can replace its general
    // ones.
    CPhTimeGraph::OnAssignHeader(header, kind);
    if (m_pDoc) m_pDoc->OnAssignHeader(header);
}
