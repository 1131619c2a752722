/*
 * Turns a RecordPlan into a filled CKvtDoc for tests. The plan's counts become consecutive channel
 * numbers in the info, voltage group and outlet. The document derives a layout from these,
 * CreateViaInfo builds the graph from that layout, and the layout's records then go back into the
 * document. Samples are written last, once the graph has its values.
 */
#include "plugins/kvt/tests/KvtTestSupport.h"

#include "kernel/model/PhValue.h"
#include "plugins/kvt/KvtTgraph.h"

#include <memory>

namespace kvttest {

std::unique_ptr<CKvtDoc> MakeRecord(const RecordPlan& plan,
                                    float (*sample)(int value, uint32_t position)) {
    auto doc = std::make_unique<CKvtDoc>();
    doc->m_wTracType = plan.type;
    doc->m_wTracFirmware = plan.firmware;
    doc->m_strDocTitle = "Mereni";
    KVTINFO& info = doc->m_info;
    info.begin = plan.begin;
    info.interval = plan.interval;
    info.samples = plan.samples;
    info.capacity = 50000;
    info.serial = 4711;
    info.sampleMode = plan.sampleMode;
    info.powerKind = plan.powerKind;
    info.connection = plan.connection;
    info.harmWord = plan.harmWord;
    KvtVoltGroup group;
    group.voltages = plan.voltages;
    group.vtPrimary = 100;
    // Next free channel; each block takes its start here and then advances it, so block order
    // fixes the numbering. The default plan gives voltages 0-2, currents 3-5, power factors 6-8
    // and frequency 9.
    int channel = plan.voltages;
    KvtOutlet outlet;
    outlet.currents = plan.currents;
    outlet.firstCurrent = channel;
    channel += plan.currents;
    outlet.pfOn = plan.pf ? 1 : 0;
    outlet.firstPf = channel;
    // Four currents still take only three power factor channels.
    if (plan.pf) channel += std::min(plan.currents, 3);
    outlet.ctPrimary = 400;
    outlet.neutralPrimary = 200;
    outlet.nominalPower = 630.0f;
    outlet.powers = plan.powers;
    outlet.powerFlags = plan.powerFlags;
    if (plan.powers > 0) {
        outlet.firstPower = channel;
        // More than two powers add one extra channel, and pairs double the set: 3 powers with
        // KVT_POWER_PAIRS take 2 * 4 = 8.
        const int set = plan.powers + (plan.powers > 2 ? 1 : 0);
        channel += (plan.powerFlags & KVT_POWER_PAIRS) ? 2 * set : set;
    }
    info.freqs = plan.freq ? 1 : 0;
    info.firstFreq = channel;
    channel += info.freqs;
    info.temps = plan.temps;
    info.firstTemp = channel;
    channel += plan.temps;
    info.contact = plan.contact ? 1 : 0;
    info.contactChannel = channel;
    if (plan.harmWord & 0xF0000000u) {
        // Two-bit field to phase count: 0 gives 0, 1 gives 1, 2 and 3 both give 3.
        const auto phases = [](uint32_t bits) { return bits > 1 ? 3 : static_cast<int>(bits); };
        group.harmPhases = phases((plan.harmWord >> 28) & 3);
        outlet.harmPhases = phases((plan.harmWord >> 30) & 3);
    }
    // Harmonic phases alone are enough to keep the outlet; the power factor flag is not.
    const bool hasOutlet = plan.currents > 0 || plan.powers > 0 || outlet.harmPhases > 0;
    doc->SetInfoRecords(group, hasOutlet ? std::optional(outlet) : std::nullopt);
    kvt::RecordLayout layout = doc->GetLayout();
    auto graph = std::make_unique<CKvtTgraph>();
    graph->CreateViaInfo(layout, KvtSettings());
    doc->m_info = layout.info;
    doc->SetInfoRecords(layout.group, layout.outlet);
    if (sample) {
        for (int v = 0; v < graph->GetValueCount(); ++v) {
            CPhValue* value = graph->GetValue(v);
            for (uint32_t p = 0; p < plan.samples; ++p) value->Set(p, sample(v, p));
            value->Set(plan.samples, sample(v, plan.samples - 1));
        }
    }
    // The document's raw pointer takes over the graph here, before SetSgiPtrs runs.
    doc->m_pTimeGraph = graph.release();
    doc->SetSgiPtrs();
    return doc;
}

} // namespace kvttest
