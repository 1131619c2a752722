#include "plugins/kvt/tests/KvtTestSupport.h"

#include "kernel/model/PhValue.h"
#include "plugins/kvt/KvtTgraph.h"

#include <memory>

namespace kvttest {

std::unique_ptr<CKvtDoc> MakeRecord(const RecordSpec& spec,
                                    float (*sample)(int value, uint32_t position)) {
    auto doc = std::make_unique<CKvtDoc>();
    doc->m_wTracType = spec.type;
    doc->m_wTracFirmware = spec.firmware;
    doc->m_strDocTitle = "Mereni";
    KVTINFO& info = doc->m_info;
    info.begin = spec.begin;
    info.interval = spec.interval;
    info.samples = spec.samples;
    info.capacity = 50000;
    info.serial = 4711;
    info.sampleMode = spec.sampleMode;
    info.powerKind = spec.powerKind;
    info.connection = spec.connection;
    info.harmWord = spec.harmWord;
    KvtVoltGroup group;
    group.voltages = spec.voltages;
    group.vtPrimary = 100;
    int channel = spec.voltages;
    KvtOutlet outlet;
    outlet.currents = spec.currents;
    outlet.firstCurrent = channel;
    channel += spec.currents;
    outlet.pfOn = spec.pf ? 1 : 0;
    outlet.firstPf = channel;
    if (spec.pf) channel += std::min(spec.currents, 3);
    outlet.ctPrimary = 400;
    outlet.neutralPrimary = 200;
    outlet.nominalPower = 630.0f;
    outlet.powers = spec.powers;
    outlet.powerFlags = spec.powerFlags;
    if (spec.powers > 0) {
        outlet.firstPower = channel;
        const int set = spec.powers + (spec.powers > 2 ? 1 : 0);
        channel += (spec.powerFlags & KVT_POWER_PAIRS) ? 2 * set : set;
    }
    info.freqs = spec.freq ? 1 : 0;
    info.firstFreq = channel;
    channel += info.freqs;
    info.temps = spec.temps;
    info.firstTemp = channel;
    channel += spec.temps;
    info.contact = spec.contact ? 1 : 0;
    info.contactChannel = channel;
    if (spec.harmWord & 0xF0000000u) {
        const auto phases = [](uint32_t bits) { return bits > 1 ? 3 : static_cast<int>(bits); };
        group.harmPhases = phases((spec.harmWord >> 28) & 3);
        outlet.harmPhases = phases((spec.harmWord >> 30) & 3);
    }
    const bool hasOutlet = spec.currents > 0 || spec.powers > 0 || outlet.harmPhases > 0;
    doc->SetInfoRecords(group, hasOutlet ? std::optional(outlet) : std::nullopt);
    kvt::RecordLayout layout = doc->GetLayout();
    auto graph = std::make_unique<CKvtTgraph>();
    graph->CreateViaInfo(layout, KvtSettings());
    doc->m_info = layout.info;
    doc->SetInfoRecords(layout.group, layout.outlet);
    if (sample) {
        for (int v = 0; v < graph->GetValueCount(); ++v) {
            CPhValue* value = graph->GetValue(v);
            for (uint32_t p = 0; p < spec.samples; ++p) value->Set(p, sample(v, p));
            value->Set(spec.samples, sample(v, spec.samples - 1));
        }
    }
    doc->m_pTimeGraph = graph.release();
    doc->SetSgiPtrs();
    return doc;
}

} // namespace kvttest
