/*
 * Keeps, copies, compares and stores the description of a KVT record together with its time graph.
 * The channel counts in m_info decide where the voltage group and outlet records lie in the
 * information block, so counts and block have to change together, as SetInfoRecords does.
 * Serialize and Create bring in the description and the graph, then let the graph point back to
 * its record. When a copy or an append changes the graph, the sample count in m_info is set again
 * from the graph's positions.
 */
#include "plugins/kvt/KvtDoc.h"

#include "framework/core/Archive.h"
#include "framework/core/Exceptions.h"
#include "kernel/base/PhMessages.h"
#include "kernel/base/PhTimeFunc.h"
#include "kernel/base/PhUpgradeLevel.h"
#include "kernel/model/PhTimeGraph.h"
#include "plugins/kvt/KvtDevice.h"
#include "plugins/kvt/KvtTexts.h"
#include "plugins/kvt/KvtTgraph.h"
#include "plugins/kvt/model/KvtTypeWord.h"
#include "plugins/timeseries/TimeRecordPieces.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

IMPLEMENT_SERIAL(CKvtDoc, CTimeTradaDoc, 0)

namespace {

constexpr int kNameField = 64;
constexpr int kSampleModes = 6;

// A kind without a label gives an empty text, so the configuration line just lacks that bracket.
CString KindLabel(const std::vector<CString>& labels, int kind) {
    return kind >= 0 && static_cast<size_t>(kind) < labels.size()
               ? labels[static_cast<size_t>(kind)]
               : CString();
}

} // namespace

CKvtDoc::CKvtDoc() = default;

CKvtDoc::~CKvtDoc() = default;

CKvtTgraph* CKvtDoc::GetKvtGraph() const {
    return dynamic_cast<CKvtTgraph*>(m_pTimeGraph);
}

void CKvtDoc::SetSgiPtrs() {
    // The graph holds a plain pointer to the record, so this has to run again whenever
    // m_pTimeGraph is replaced.
    if (CKvtTgraph* graph = GetKvtGraph()) graph->m_pDoc = this;
}

std::optional<KvtVoltGroup> CKvtDoc::GetVoltGroup() const {
    if (m_info.voltGroups == 0 || GetInfoSize() < static_cast<int32_t>(KVT_VOLTGROUP_SIZE))
        return std::nullopt;
    // The result is a decoded copy. Changing it leaves the block as it was until SetInfoRecords
    // writes it back.
    return kvt::DecodeVoltGroup(
        std::span<const uint8_t, KVT_VOLTGROUP_SIZE>(GetInfo(), KVT_VOLTGROUP_SIZE));
}

std::optional<KvtOutlet> CKvtDoc::GetOutlet() const {
    // The outlet's place depends on the counts in m_info, so they have to be right before this is
    // called.
    const size_t at = kvt::OutletOffset(m_info);
    if (m_info.outlets == 0 || static_cast<size_t>(GetInfoSize()) < at + KVT_OUTLET_SIZE)
        return std::nullopt;
    return kvt::DecodeOutlet(
        std::span<const uint8_t, KVT_OUTLET_SIZE>(GetInfo() + at, KVT_OUTLET_SIZE));
}

void CKvtDoc::SetInfoRecords(const std::optional<KvtVoltGroup>& group,
                             const std::optional<KvtOutlet>& outlet) {
    // The counts come first because both the block's size and the outlet's offset are worked out
    // from them.
    m_info.voltGroups = group ? 1 : 0;
    m_info.outlets = outlet ? 1 : 0;
    const auto size =
        static_cast<int32_t>(std::max(kvt::InfoBlockNeeds(m_info), KVT_INFOBLOCK_SIZE));
    if (GetInfoSize() != size) AllocInfo(size);
    // Clears what an earlier pair of records left, since a block of the right size is used again
    // and an absent record writes nothing.
    std::memset(GetInfo(), 0, static_cast<size_t>(size));
    if (group)
        kvt::EncodeVoltGroup(*group,
                             std::span<uint8_t, KVT_VOLTGROUP_SIZE>(GetInfo(), KVT_VOLTGROUP_SIZE));
    if (outlet)
        kvt::EncodeOutlet(*outlet, std::span<uint8_t, KVT_OUTLET_SIZE>(
                                       GetInfo() + kvt::OutletOffset(m_info), KVT_OUTLET_SIZE));
}

// Returns a snapshot. Code that changes the layout has to store it back through m_info and
// SetInfoRecords, as OnReceiveData does.
kvt::RecordLayout CKvtDoc::GetLayout() const {
    kvt::RecordLayout layout;
    layout.info = m_info;
    layout.group = GetVoltGroup();
    layout.outlet = GetOutlet();
    layout.typeWord = m_wTracType;
    layout.firmware = m_wTracFirmware;
    layout.profile = m_nProfileKind > 0;
    return layout;
}

void CKvtDoc::Serialize(CArchive& ar) {
    CTimeTradaDoc::Serialize(ar);
    if (ar.IsStoring()) {
        uint8_t bytes[KVTINFO_SIZE];
        kvt::EncodeKvtInfo(m_info, bytes);
        ar.Write(bytes, KVTINFO_SIZE);
        ar << m_wTracType << m_wTracFirmware;
        return;
    }
    // An older record went to UpgradeDoc with the time record's part.
    if (IsUpgrade()) return;
    uint8_t bytes[KVTINFO_SIZE];
    ar.CheckBytesLeft(KVTINFO_SIZE);
    ar.Read(bytes, KVTINFO_SIZE);
    // Everything is read into locals and checked before the members are set, so a refused record
    // throws with m_info and the two words as they were.
    KVTINFO info = kvt::DecodeKvtInfo(bytes);
    uint16_t type = 0;
    uint16_t firmware = 0;
    ar >> type >> firmware;
    if (!kvt::InfoCountsValid(info) ||
        kvt::InfoBlockNeeds(info) > static_cast<size_t>(std::max(GetInfoSize(), 0)))
        throw CArchiveException(CArchiveException::generic,
                                "KVT record: its description does not fit its information block");
    // Its begin and end (begin + samples x interval) lie within the calendar, as every record's;
    // its graph's samples count too, as a copy or an append takes them as the record's.
    const uint32_t samples =
        std::max(info.samples, m_pTimeGraph ? ts::SamplesOf(m_pTimeGraph->m_dwCount) : 0u);
    // Computed in 128 bits, so that extreme stored values cannot overflow and wrap into the
    // allowed range before the check.
    const __int128 end = __int128{info.begin} + __int128{info.interval} * samples;
    for (const __int128 t : {__int128{info.begin}, end}) {
        if (t < 0 || t >= PhCalendarEnd())
            throw CArchiveException(CArchiveException::generic,
                                    "KVT record: its times lie outside years 0 to 9999");
    }
    // A graph has one position more than the record has samples. With 1441 positions, a stored
    // count of 1441 becomes 1440, while a count of 1440 or less is kept.
    if (m_pTimeGraph && info.samples >= m_pTimeGraph->m_dwCount)
        info.samples = ts::SamplesOf(m_pTimeGraph->m_dwCount);
    m_info = info;
    m_wTracType = type;
    m_wTracFirmware = firmware;
    SetSgiPtrs();
}

int CKvtDoc::Create(CTradaDoc* pSource, int bWhole) {
    if (!CTimeTradaDoc::Create(pSource, bWhole)) return 0;
    auto* source = dynamic_cast<CKvtDoc*>(pSource);
    if (source) m_info = source->m_info;
    // The base copied a plain time graph: a KVT graph takes its place.
    delete m_pTimeGraph;
    // Cleared before the allocation below, so an exception there does not leave the record holding
    // a deleted graph.
    m_pTimeGraph = nullptr;
    const CPhTimeGraph* from = source ? source->m_pTimeGraph : nullptr;
    if (from) {
        auto graph = std::make_unique<CKvtTgraph>();
        graph->Create(from, bWhole);
        m_pTimeGraph = graph.release();
        // A partial copy may start later and be shorter than the source, so the values copied with
        // m_info are replaced by those of the new graph.
        m_info.begin = m_pTimeGraph->m_nStart;
        m_info.samples = ts::SamplesOf(m_pTimeGraph->m_dwCount);
    }
    SetSgiPtrs();
    return 1;
}

void CKvtDoc::SetImplicite() {
    if (CKvtTgraph* graph = GetKvtGraph()) graph->SetScalesImplicite(KvtSettings());
    CTimeTradaDoc::SetImplicite();
}

// Compares what shapes the channels. Serial number, begin, sample count and transformer primaries
// are left out, so records of different recorders or days can match. The power factor kind counts
// only where power factors are on.
int CKvtDoc::IsEqualStruct(CTradaDoc* pOther) {
    auto* other = dynamic_cast<CKvtDoc*>(pOther);
    if (!other) return 0;
    const KVTINFO& a = m_info;
    const KVTINFO& b = other->m_info;
    if (a.voltGroups != b.voltGroups || a.outlets != b.outlets || a.freqs != b.freqs ||
        a.freqKind != b.freqKind || a.temps != b.temps || a.tempKind != b.tempKind ||
        a.sampleMode != b.sampleMode || a.powerKind != b.powerKind || a.interval != b.interval ||
        a.contact != b.contact || a.harmWord != b.harmWord || a.connection != b.connection)
        return 0;
    const auto g1 = GetVoltGroup();
    const auto g2 = other->GetVoltGroup();
    if (g1.has_value() != g2.has_value()) return 0;
    if (g1 && (g1->voltages != g2->voltages || g1->kind != g2->kind)) return 0;
    const auto o1 = GetOutlet();
    const auto o2 = other->GetOutlet();
    if (o1.has_value() != o2.has_value()) return 0;
    if (o1 && (o1->currents != o2->currents || o1->currKind != o2->currKind ||
               o1->pfOn != o2->pfOn || (o1->pfOn && o1->pfKind != o2->pfKind) ||
               o1->powers != o2->powers || o1->powerFlags != o2->powerFlags))
        return 0;
    return 1;
}

int64_t CKvtDoc::GetEndTime(int which) {
    if (which) return m_info.begin;
    // Widened to 64 bits before multiplying: 100000 samples of 60000 ms make 6,000,000,000 ms,
    // more than 32 bits hold.
    return m_info.begin + static_cast<int64_t>(m_info.samples) * m_info.interval;
}

void CKvtDoc::OnSetHeader(char* pszName, int& nIcon, int64_t& tBegin, uint16_t& nObjNum) {
    if (pszName) {
        // The caller's field has to hold 64 bytes. Clearing it and copying at most 63 characters
        // leaves the name terminated.
        std::memset(pszName, 0, kNameField);
        std::strncpy(pszName, m_strDocTitle, kNameField - 1);
    }
    nIcon = m_nProfileKind == 1   ? IDI_KVT_PROFILE_1
            : m_nProfileKind == 2 ? IDI_KVT_PROFILE_2
                                  : IDI_KVT_RECORD;
    tBegin = m_info.begin;
    nObjNum = m_info.serial;
}

int CKvtDoc::OnAddOtherData(CTradaDoc* /*pOther*/) {
    return 1;
}

int CKvtDoc::CopyAddTracData(CTradaDoc* pSource, int64_t tFrom, int64_t tTo, int flag) {
    auto* source = dynamic_cast<CKvtDoc*>(pSource);
    if (!source || source == this || !source->m_pTimeGraph) return 0;
    const auto piece = ts::PieceOf(*source->m_pTimeGraph, tFrom, tTo);
    if (!piece) return 0;
    // Has to stay in scope through the copies below: both run with bWhole 0, which takes only the
    // visible part of the source graph.
    const ts::ShownPiece shown(*source->m_pTimeGraph, *piece);
    if (flag) {
        if (!Create(source, 0)) return 0;
        if (m_pTimeGraph) ts::CloseLikeBefore(*m_pTimeGraph);
        return 1;
    }
    if (!m_pTimeGraph) return 0;
    // The piece is first copied into a graph of its own, closed there and then appended. The
    // sample count is renewed only after the append worked; the record's begin does not move.
    CKvtTgraph part;
    part.Create(source->m_pTimeGraph, 0);
    ts::CloseLikeBefore(part);
    if (!ts::AppendPiece(*m_pTimeGraph, part)) return 0;
    m_info.samples = ts::SamplesOf(m_pTimeGraph->m_dwCount);
    return 1;
}

void CKvtDoc::GetDevTypeString(CString& text) const {
    text = kvt::TypeName(m_wTracType);
}

void CKvtDoc::GetDevConfString(CString& text) const {
    std::vector<CString> labels;
    LoadCharFld(IDS_KVT_KIND_LABELS_BRACKETED, labels);
    // Makes indexes 0 to 3 valid even when the text resource has fewer labels; the missing ones
    // are empty.
    labels.resize(4);
    std::vector<CString> sampled = labels; // voltages, currents, power factors, powers
    // With a sampling mode other than 0 the label of kind 3 becomes "(t)" for voltages, currents
    // and power factors. Frequency and temperatures use the unchanged list, and powers its first
    // label.
    if (m_info.sampleMode != 0) sampled[3] = "(t)";
    text = LoadChars(IDS_KVT_CONFIGURATION);
    const auto group = GetVoltGroup();
    const auto outlet = GetOutlet();
    if (group && group->voltages > 0)
        text.AppendFormat("%dU%s+", group->voltages, KindLabel(sampled, group->kind).c_str());
    if (outlet) {
        if (outlet->currents > 0)
            text.AppendFormat("%dI%s+", outlet->currents,
                              KindLabel(sampled, outlet->currKind).c_str());
        // At most three currents have a power factor: four currents with power factors on give
        // "3cosfi".
        const int pfs = outlet->pfOn ? std::min(outlet->currents, 3) : 0;
        if (pfs > 0)
            text.AppendFormat("%dcosfi%s+", pfs, KindLabel(sampled, outlet->pfKind).c_str());
        if (outlet->powers > 0) {
            const char letter = m_info.powerKind == KVT_POWER_REACTIVE   ? 'Q'
                                : m_info.powerKind == KVT_POWER_APPARENT ? 'S'
                                                                         : 'P';
            text.AppendFormat("%d%c%s+", outlet->powers, letter, labels[0].c_str());
        }
    }
    if (m_info.freqs > 0) text.AppendFormat("f%s+", KindLabel(labels, m_info.freqKind).c_str());
    if (m_info.temps > 0)
        text.AppendFormat("%dT%s+", m_info.temps, KindLabel(labels, m_info.tempKind).c_str());
    if (m_info.contact) text += LoadChars(IDS_KVT_CONTACTS);
    // Each quantity ends with a plus sign, and the last one is cut off here. A contact text added
    // after it normally ends the line instead.
    if (text.GetLength() > 0 && text[text.GetLength() - 1] == '+')
        text = text.Left(text.GetLength() - 1);
}

void CKvtDoc::GetDevCutString(CString& text, uint16_t mode) const {
    text = LoadChars(IDS_KVT_SAMPLING);
    std::vector<CString> modes;
    LoadCharFld(IDS_KVT_SAMPLE_MODES, modes);
    // The status carries the mode in three bits, so 6 and 7 can occur; they leave the heading
    // without a mode text.
    if (mode < kSampleModes && mode < modes.size()) text += modes[mode];
}
