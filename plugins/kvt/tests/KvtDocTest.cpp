// The KVT record document: its stored form (KVTINFO and the information block byte for byte),
// loading it back and its refusals, the comparison for joining, the end time, the header of
// its entry, cutting and appending pieces, and the configuration and sampling-mode lines.

#include "framework/core/Archive.h"
#include "framework/core/Exceptions.h"
#include "framework/core/File.h"
#include "kernel/base/PhTimeFunc.h"
#include "kernel/model/PhValue.h"
#include "kernel/testsupport/PhArchiveBytes.h"
#include "plugins/kvt/KvtTgraph.h"
#include "plugins/kvt/tests/KvtTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

namespace {

using kvttest::At;
using kvttest::MakeRecord;
using kvttest::RecordPlan;
using phtest::ByteBuilder;
using phtest::Bytes;

class KvtDocTest : public kvttest::KvtLibrary {};

float Ramp(int value, uint32_t position) {
    return static_cast<float>(value * 1000 + position);
}

// KVTINFO of the small record, written from its table.
Bytes SmallInfo() {
    ByteBuilder b;
    b.U32(1).U32(0).U32(1).U32(0);               // groups, link, outlets, link
    b.U32(1).U32(1);                             // first current scale, current scales
    b.I32(1).I32(0).I32(9);                      // frequencies: count, kind, first channel
    b.I32(0).I32(0).I32(10);                     // temperatures
    b.I64(At(2025, 3, 1)).I64(60000);            // begin, interval
    b.U32(3).U32(50000).U32(0);                  // samples, capacity, write row
    b.U32(0).U32(0);                             // status bits
    b.U16(4711).U16(0).I32(0);                   // serial, padding, comments
    b.U32(0).I32(10);                            // contact, its channel
    b.U16(0).U16(0).U32(0).I32(0);               // status 13, padding, status 14, older
    b.U8(0).U8(0).U16(0);                        // sampling mode, power kind, unused
    b.U32(0).U32(0).I32(0).I32(0).U32(0).U32(0); // outages, harmonics, calibration, ...
    for (int i = 0; i < 44; ++i) b.U8(0);
    return b.bytes;
}

// The information block: the voltage group record, then the outlet record.
Bytes SmallBlock() {
    ByteBuilder b;
    b.I32(3).I32(0).I32(0).I32(100).I32(0).F32(1.0f); // voltages .. factor
    b.I32(0).I32(0).I32(0).I32(0).I32(100);           // harmonics, secondary
    for (int i = 0; i < 12; ++i) b.U8(0);
    b.U32(0).I32(3).I32(3).I32(0).I32(0);              // unused, currents, first, kind, neutral
    b.I32(1).I32(6).I32(0);                            // power factors, first, kind
    for (int i = 0; i < 6; ++i) b.I32(0);              // computed powers and their indexes
    b.U32(400).U32(200).F32(630.0f).I32(0);            // CT, neutral CT, kW, notebook word
    b.F32(400 * 5 * 0.0000625f).F32(200 * 0.0000625f); // current factors
    b.I32(0).I32(0).I32(0).U32(0);                     // powers, first, flags, unused
    b.I32(0).I32(0).I32(0).I32(0);                     // current harmonics
    for (int i = 0; i < 16; ++i) b.U8(0);
    return b.bytes;
}

std::unique_ptr<CKvtDoc> SmallRecord() {
    RecordPlan plan;
    plan.begin = At(2025, 3, 1);
    auto doc = MakeRecord(plan, Ramp);
    doc->m_strObjName = "A";
    doc->m_strDocTitle = "T";
    doc->m_info.capacity = 50000;
    return doc;
}

Bytes Store(CKvtDoc& doc) {
    return phtest::StoreSerialized(doc);
}

std::unique_ptr<CKvtDoc> Load(const Bytes& bytes) {
    auto doc = std::make_unique<CKvtDoc>();
    phtest::LoadSerialized(*doc, bytes);
    return doc;
}

Bytes Slice(const Bytes& b, size_t from, size_t count) {
    return Bytes(b.begin() + static_cast<std::ptrdiff_t>(from),
                 b.begin() + static_cast<std::ptrdiff_t>(from + count));
}

// The record part: name "A" and title "T" (2 bytes each), the comment, the block's size.
constexpr size_t kBlockAt = 2 + 2 + 512 + 4;

TEST_F(KvtDocTest, StoredFormByteForByteAndLoadedBack) {
    auto doc = SmallRecord();
    const Bytes bytes = Store(*doc);
    ASSERT_GT(bytes.size(), kBlockAt + 184 + 188);
    EXPECT_EQ(Slice(bytes, kBlockAt - 4, 4), (Bytes{184, 0, 0, 0}));
    EXPECT_EQ(Slice(bytes, kBlockAt, 184), SmallBlock());
    const Bytes tail = Slice(bytes, bytes.size() - 188, 188);
    EXPECT_EQ(Slice(tail, 0, 184), SmallInfo());
    EXPECT_EQ(Slice(tail, 184, 4), (Bytes{0x6F, 0x00, 112, 0x00}));

    auto loaded = Load(bytes);
    EXPECT_EQ(Store(*loaded), bytes);
    EXPECT_EQ(loaded->m_info.serial, 4711);
    EXPECT_EQ(loaded->m_wTracType, 0x006F);
    EXPECT_EQ(loaded->m_wTracFirmware, 112);
    ASSERT_NE(loaded->GetKvtGraph(), nullptr);
    EXPECT_EQ(loaded->GetKvtGraph()->m_pDoc, loaded.get());
    EXPECT_EQ(loaded->GetOutlet()->ctPrimary, 400u);
    EXPECT_EQ(loaded->GetEndTime(0), At(2025, 3, 1, 0, 3));
    EXPECT_EQ(loaded->GetKvtGraph()->GetValue(2)->Get(DWORD{3}), 2002.0f);

    // Unused bytes are kept; the link slots are written 0 whatever they held.
    Bytes odd = bytes;
    const size_t info = bytes.size() - 188;
    odd[info + 4] = 0x11;      // link slot
    odd[info + 150] = 0x22;    // unused
    odd[kBlockAt + 50] = 0x33; // unused in the voltage group record
    const Bytes again = Store(*Load(odd));
    EXPECT_EQ(again[info + 4], 0);
    EXPECT_EQ(again[info + 150], 0x22);
    EXPECT_EQ(again[kBlockAt + 50], 0x33);
}

TEST_F(KvtDocTest, TruncatedOrInconsistentRecordsAreArchiveErrors) {
    const Bytes bytes = Store(*SmallRecord());
    const size_t info = bytes.size() - 188;
    for (size_t cut : {kBlockAt + 100, info - 10, info + 60, info + 184, bytes.size() - 1}) {
        const Bytes part(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut));
        EXPECT_THROW(Load(part), CException) << cut;
    }
    const auto crafted = [&](size_t at, uint8_t v) {
        Bytes b = bytes;
        b[at] = v;
        return b;
    };
    EXPECT_THROW(Load(crafted(info + 0, 2)), CArchiveException); // two voltage group records
    EXPECT_THROW(Load(crafted(info + 8, 7)), CArchiveException); // outlets beyond the block
    // Samples equal to the graph's positions (an older writer): one sample less.
    auto older = Load(crafted(info + 64, 4));
    EXPECT_EQ(older->m_info.samples, 3u);
}

TEST_F(KvtDocTest, RecordTimesOutsideTheCalendarAreArchiveErrors) {
    // Begin, interval and samples of the description (its graph has 4 positions, so 3
    // samples): the record's end, begin + samples x interval, is what the receptions and the
    // object's tree take from it, for the record and for its copies.
    const Bytes bytes = Store(*SmallRecord());
    const size_t info = bytes.size() - 188;
    const int64_t begin = At(2025, 3, 1);
    struct Case {
        const char* what;
        int64_t begin;
        int64_t interval;
        uint32_t samples;
        bool loads;
    };
    const Case cases[] = {
        {"as stored", begin, 60000, 3, true},
        {"ending a minute before year 10000", PhCalendarEnd() - 4 * 60000, 60000, 3, true},
        {"beginning before year 0", -1, 60000, 3, false},
        {"beginning in year 10000", PhCalendarEnd(), 60000, 3, false},
        {"an interval past year 9999", begin, int64_t{1} << 62, 3, false},
        {"an interval back before year 0", begin, -begin / 2, 3, false},
        {"no samples, the graph's past year 9999", begin, int64_t{1} << 62, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes b = bytes;
        ByteBuilder times;
        times.I64(c.begin).I64(c.interval).U32(c.samples);
        std::copy(times.bytes.begin(), times.bytes.end(), b.begin() + info + 48);
        if (!c.loads) {
            EXPECT_THROW(Load(b), CArchiveException);
            continue;
        }
        auto doc = Load(b);
        EXPECT_EQ(doc->GetEndTime(0), c.begin + 3 * c.interval);
        CKvtDoc copy;
        ASSERT_TRUE(copy.Create(doc.get(), 1));
        EXPECT_EQ(copy.GetEndTime(0), copy.GetEndTime(1) + 3 * c.interval);
    }
}

TEST_F(KvtDocTest, EqualStructureForJoiningComparesTheWholeLayout) {
    const RecordPlan base;
    auto a = MakeRecord(base);
    const std::function<void(RecordPlan&)> changes[] = {
        [](RecordPlan& s) { s.voltages = 2; },
        [](RecordPlan& s) { s.currents = 4; },
        [](RecordPlan& s) { s.pf = false; },
        [](RecordPlan& s) { s.freq = false; },
        [](RecordPlan& s) { s.temps = 1; },
        [](RecordPlan& s) { s.powers = 3; },
        [](RecordPlan& s) { s.contact = true; },
        [](RecordPlan& s) { s.connection = KVT_CONNECTION_DELTA; },
        [](RecordPlan& s) { s.interval = 900000; },
        [](RecordPlan& s) { s.sampleMode = 1; },
        [](RecordPlan& s) { s.powerKind = KVT_POWER_REACTIVE; },
    };
    for (size_t i = 0; i < std::size(changes); ++i) {
        RecordPlan s = base;
        changes[i](s);
        auto b = MakeRecord(s);
        EXPECT_EQ(a->IsEqualStruct(b.get()), 0) << i;
        EXPECT_EQ(b->IsEqualStruct(a.get()), 0) << i;
    }
    RecordPlan powers = base;
    powers.powers = 3;
    auto p1 = MakeRecord(powers);
    powers.powerFlags = KVT_POWER_PAIRS;
    auto p2 = MakeRecord(powers);
    EXPECT_EQ(p1->IsEqualStruct(p2.get()), 0);
    // Kinds of the values and the harmonics word count too.
    auto k = MakeRecord(base);
    KvtVoltGroup g = *k->GetVoltGroup();
    g.kind = KVT_KIND_MAXIMUM;
    k->SetInfoRecords(g, k->GetOutlet());
    EXPECT_EQ(a->IsEqualStruct(k.get()), 0);
    auto h = MakeRecord(base);
    h->m_info.harmWord = 0x10000002;
    EXPECT_EQ(a->IsEqualStruct(h.get()), 0);
    // The same layout at another time and length is equal.
    RecordPlan later = base;
    later.begin = At(2025, 4, 1);
    later.samples = 100;
    EXPECT_EQ(a->IsEqualStruct(MakeRecord(later).get()), 1);
}

TEST_F(KvtDocTest, EntryHeaderAndEndTime) {
    RecordPlan plan;
    plan.begin = At(2025, 3, 1, 6);
    plan.samples = 1440;
    auto doc = MakeRecord(plan);
    EXPECT_EQ(doc->GetEndTime(0), At(2025, 3, 2, 6));
    EXPECT_EQ(doc->GetEndTime(1), At(2025, 3, 1, 6));
    char name[64];
    int icon = 0;
    int64_t begin = 0;
    uint16_t number = 0;
    for (const auto& [kind, expected] : {std::pair{0, 188}, {1, 10005}, {2, 10006}}) {
        doc->m_nProfileKind = kind;
        doc->OnSetHeader(name, icon, begin, number);
        EXPECT_EQ(icon, expected);
    }
    EXPECT_STREQ(name, "Mereni");
    EXPECT_EQ(begin, At(2025, 3, 1, 6));
    EXPECT_EQ(number, 4711);
}

TEST_F(KvtDocTest, DayPiecesOfAThreeDayRecordAndTheirAppend) {
    RecordPlan plan;
    plan.begin = At(2025, 3, 1);
    plan.samples = 3 * 1440;
    auto source = MakeRecord(plan, Ramp);
    CPhTimeGraph& sg = *source->m_pTimeGraph;
    sg.m_dwFirst = 7;
    sg.m_dwLast = 99;
    std::vector<std::unique_ptr<CKvtDoc>> days;
    for (int d = 0; d < 3; ++d) {
        auto piece = std::make_unique<CKvtDoc>();
        ASSERT_EQ(piece->CopyAddTracData(source.get(), At(2025, 3, 1 + d), At(2025, 3, 2 + d), 1),
                  1);
        EXPECT_EQ(piece->m_info.begin, At(2025, 3, 1 + d));
        EXPECT_EQ(piece->m_info.samples, 1440u);
        EXPECT_EQ(piece->GetEndTime(0), At(2025, 3, 2 + d));
        ASSERT_NE(piece->GetKvtGraph(), nullptr);
        EXPECT_EQ(piece->GetKvtGraph()->m_pDoc, piece.get());
        const CPhValue& u2 = *piece->m_pTimeGraph->GetValue(1);
        EXPECT_EQ(u2.Get(DWORD{0}), 1000.0f + 1440.0f * d);
        // Its closing position repeats the one before.
        EXPECT_EQ(u2.Get(DWORD{1440}), 1000.0f + 1440.0f * d + 1439.0f);
        days.push_back(std::move(piece));
    }
    EXPECT_EQ(sg.m_dwFirst, 7u);
    EXPECT_EQ(sg.m_dwLast, 99u);

    // Day 2 appended to day 1: its first sample takes day 1's closing position.
    CKvtDoc& joined = *days[0];
    ASSERT_EQ(joined.CopyAddTracData(source.get(), At(2025, 3, 2), At(2025, 3, 3), 0), 1);
    EXPECT_EQ(joined.m_info.samples, 2880u);
    EXPECT_EQ(joined.m_pTimeGraph->m_dwCount, 2881u);
    const CPhValue& u2 = *joined.m_pTimeGraph->GetValue(1);
    for (DWORD p : {DWORD{0}, DWORD{1439}, DWORD{1440}, DWORD{1441}, DWORD{2879}})
        EXPECT_EQ(u2.Get(p), 1000.0f + p) << p;
    EXPECT_EQ(u2.Get(DWORD{2880}), 1000.0f + 2879);
    EXPECT_EQ(joined.GetEndTime(0), At(2025, 3, 3));

    // A piece before the end, or of another layout, leaves the record as it is.
    const Bytes before = phtest::StoreSerialized(joined);
    EXPECT_EQ(joined.CopyAddTracData(source.get(), At(2025, 3, 1, 12), At(2025, 3, 4), 0), 0);
    RecordPlan other = plan;
    other.begin = At(2025, 3, 3);
    other.interval = 120000;
    auto coarse = MakeRecord(other, Ramp);
    EXPECT_EQ(joined.CopyAddTracData(coarse.get(), At(2025, 3, 3), At(2025, 3, 4), 0), 0);
    EXPECT_EQ(phtest::StoreSerialized(joined), before);
    // A piece of fewer than two positions is none.
    auto none = std::make_unique<CKvtDoc>();
    EXPECT_EQ(none->CopyAddTracData(source.get(), At(2025, 3, 5), At(2025, 3, 6), 1), 0);
}

TEST_F(KvtDocTest, ConfigurationAndSamplingModeLines) {
    RecordPlan plan;
    plan.powers = 3;
    CString line;
    MakeRecord(plan)->GetDevConfString(line);
    EXPECT_EQ(line.ToUtf8(), "Konfigurace:@3U(stř)+3I(stř)+3cosfi(stř)+3P(stř)+f(stř)");

    plan.sampleMode = 2;
    plan.powerKind = KVT_POWER_APPARENT;
    plan.temps = 2;
    plan.contact = true;
    auto doc = MakeRecord(plan);
    KvtVoltGroup g = *doc->GetVoltGroup();
    g.kind = KVT_KIND_SAMPLE;
    doc->SetInfoRecords(g, doc->GetOutlet());
    doc->m_info.freqKind = 3;
    doc->m_info.tempKind = 9; // a 4-bit kind without a label
    doc->GetDevConfString(line);
    EXPECT_EQ(line.ToUtf8(), "Konfigurace:@3U(t)+3I(stř)+3cosfi(stř)+3S(stř)+f(o)+2T+Kontakty");
    doc->GetDevCutString(line, 2);
    EXPECT_EQ(line.ToUtf8(), "Vzorkování:@Dle extrému I");
    doc->GetDevCutString(line, 6);
    EXPECT_EQ(line.ToUtf8(), "Vzorkování:@");

    plan = RecordPlan{};
    plan.currents = 0;
    plan.pf = false;
    MakeRecord(plan)->GetDevConfString(line);
    EXPECT_EQ(line.ToUtf8(), "Konfigurace:@3U(stř)+f(stř)");
    EXPECT_EQ(MakeRecord(plan)->m_info.outlets, 0u);
}

} // namespace
