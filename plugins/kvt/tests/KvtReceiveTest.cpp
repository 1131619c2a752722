// The KVT reception over the scripted link: a whole record as the recorder describes it, the
// ring read block by block, a from time, the channel comments, the power-off list, the daily
// profiles, every refusal (also in the quiet first call), and the receive dialog.

#include "framework/tests/DialogTestKit.h"
#include "kernel/base/PhModlMsg.h"
#include "kernel/model/PhPwoffEvent.h"
#include "kernel/model/PhValue.h"
#include "plugins/kvt/KvtRecvDlg.h"
#include "plugins/kvt/KvtTgraph.h"
#include "plugins/kvt/tests/KvtTestSupport.h"

#include "framework/core/ObArray.h"

#include <gtest/gtest.h>

#include <bit>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using hwtest::ScriptedLink;
using kvttest::At;
using kvttest::Bcd;
using kvttest::Bytes;
using kvttest::ScriptedKvt;

// A progress sink that keeps what the reception shows.
struct Progress : CPhModlMsg {
    void SetText(const char* text, int field) override { texts[field] = text; }
    void SetInt(UINT value, int field, int) override {
        ints[field] = value;
        // Field 3 is the running row count. The maps keep only the latest value of a field, so its
        // whole history goes to `rows`, where a test can check the first value, the last and how
        // many came.
        if (field == 3) rows.push_back(value);
    }
    std::map<int, std::string> texts;
    std::map<int, UINT> ints;
    std::vector<UINT> rows;
};

// Our own decoding of a KVT row of 3 U (8 bits), 3 I, 3 power factors, f, T.
struct Row {
    uint8_t u[3];
    uint16_t i[3];
    int8_t pf[3];
    uint8_t f;
    int8_t t;
    // Gives the 14 bytes of one ring row: 3 voltages, 3 currents of two bytes with the high byte
    // first, 3 power factors, f and T. The order must match the status that Recorder() describes,
    // or the document would decode shifted columns.
    Bytes Encode() const {
        Bytes b = {u[0], u[1], u[2]};
        for (uint16_t c : i) {
            b.push_back(static_cast<uint8_t>(c >> 8));
            b.push_back(static_cast<uint8_t>(c));
        }
        for (int8_t c : pf) b.push_back(static_cast<uint8_t>(c));
        b.push_back(f);
        b.push_back(static_cast<uint8_t>(t));
        return b;
    }
};
// Builds a row from its number, so a decoded value tells which ring row it came from. Three
// channels are fixed at codes that mean no value: 0xFF, 0x7FFF and the power factor 101. The
// voltages repeat every 20 rows, and the first current wraps at 16 bits: row 996 gives 99600 -
// 65536 = 34064, which reads as a negative number.
Row RowOf(uint32_t n) {
    return {{static_cast<uint8_t>(170 + n % 20), static_cast<uint8_t>(171 + n % 20), 0xFF},
            {static_cast<uint16_t>(100 * n), static_cast<uint16_t>(n), 0x7FFF},
            {static_cast<int8_t>(n % 50), static_cast<int8_t>(-(static_cast<int>(n) % 50)), 101},
            static_cast<uint8_t>(120 + n % 16),
            static_cast<int8_t>(n % 30 - 10)};
}
// The values our decoding expects for the row, in channel order (phase factor 400 x 5 / 16000).
std::vector<float> Expected(const Row& r) {
    const float none = PH_NOVALUE;
    // Code 25 gives 1 - 0.25 = 0.75 and code -25 gives -1 + 0.25 = -0.75. Code 0 counts as
    // positive and gives 1; a code beyond 100 either way is no value.
    auto pf = [](int8_t c) -> float {
        if (c > 100 || c < -100) return PH_NOVALUE;
        const double f = c * 0.01;
        return static_cast<float>(f >= 0 ? 1 - f : -1 - f);
    };
    // The currents are cast to signed 16 bits before scaling, so row 996, with raw 34064, stands
    // for -31472 x 0.125 = -3934. For row 0 the voltages are 220 and 221, and f is 120 x 0.1 +
    // 37.2 = 49.2.
    return {r.u[0] + 50.0f,
            r.u[1] + 50.0f,
            none,
            static_cast<float>(static_cast<int16_t>(r.i[0]) * 0.125),
            static_cast<float>(static_cast<int16_t>(r.i[1]) * 0.125),
            none,
            pf(r.pf[0]),
            pf(r.pf[1]),
            pf(r.pf[2]),
            static_cast<float>(r.f * 0.1 + 37.2),
            static_cast<float>(r.t)};
}

class KvtReceive : public kvttest::KvtLibrary {
protected:
    void SetUp() override {
        KvtLibrary::SetUp();
        // The sink is global while progress_ lives only as long as this fixture, so the previous
        // one is kept and put back in TearDown.
        previous_ = PhSetModlMsg(&progress_);
        link_.Open();
        kvt::SetRecvDialogRunner([this](KvtRecvFields& f) {
            ++dialogs_;
            // Copied before the name is replaced, so shown_ holds what the reception offered and
            // not what the test typed.
            shown_ = f;
            if (!accept_) return false;
            if (!typedName_.empty()) f.name = typedName_.c_str();
            return true;
        });
    }
    void TearDown() override {
        PhSetModlMsg(previous_);
        KvtLibrary::TearDown();
    }

    // The recorder: 3 U, 3 I with power factors, f, T (14 bytes a row), `samples` of a ring of
    // `capacity` written up to `writeRow`, ending at `end`.
    ScriptedKvt Recorder(uint32_t samples, uint32_t capacity, uint32_t writeRow, int64_t end) {
        ScriptedKvt r;
        r.status.voltages = 3;
        r.status.currents = 3 | 0x08;
        r.status.freqs = 1;
        r.status.temps = 1;
        r.status.capacity = capacity;
        r.status.samples = samples;
        r.status.writeRow = writeRow;
        r.status.end = end;
        r.status.serial = 4711;
        // The whole ring is filled, also slots the recorder has not written yet. A reception that
        // took a value from an unwritten slot would therefore get a plausible row with a different
        // number, which the comparisons can tell apart.
        for (uint32_t i = 0; i < capacity; ++i) r.ring.push_back(RowOf(i).Encode());
        return r;
    }
    // Kind 0 is the ordinary record, 1 and 2 are the daily profiles. Type and firmware are set
    // before the first status call because the refusals and the row layout depend on them.
    std::unique_ptr<CKvtDoc> NewDoc(int kind = 0, uint16_t type = 0x006F, uint16_t firmware = 112) {
        auto doc = std::make_unique<CKvtDoc>();
        doc->m_wTracType = type;
        doc->m_wTracFirmware = firmware;
        doc->m_nProfileKind = kind;
        doc->m_strNodePath = "/data/obj1_75";
        return doc;
    }
    // The quiet call, then the interactive one and the data.
    int Receive(CKvtDoc& doc, int64_t from = 0) {
        const int quiet = doc.OnReceiveStatus(&link_, 0, 0);
        // A refusal in the quiet call is passed on as it came, while one in the interactive call
        // becomes 0. A caller that must know which call refused has to make the calls itself.
        if (quiet < 1) return quiet;
        const int records = doc.OnReceiveStatus(&link_, 0, 1);
        if (records < 1) return 0;
        return doc.OnReceiveData(&link_, 0, from);
    }
    // `from` is a command count taken earlier on the same link; it must not exceed the present
    // count, since it is added to the begin iterator unchecked.
    std::vector<int> CommandsAfter(size_t from) const {
        const std::vector<int> all = link_.Commands();
        return std::vector<int>(all.begin() + static_cast<std::ptrdiff_t>(from), all.end());
    }

    ScriptedLink link_;
    Progress progress_;
    CPhModlMsg* previous_ = nullptr;
    fw::test::ScriptedMessages messages_;
    int dialogs_ = 0;
    bool accept_ = true;
    std::string typedName_;
    KvtRecvFields shown_;
};

TEST_F(KvtReceive, AWholeRecordWithCommentsAndEvents) {
    const int64_t end = At(2025, 3, 1, 10);
    ScriptedKvt r = Recorder(10, 20, 10, end);
    r.page0.name = "Stanice Dolni";
    r.page0.objectCode = "OBJ1";
    // Page 0 is the notebook, so 3 pages leave pages 1 and 2 for the comments. That accounts for
    // the two extra 31 commands at the end of the status sequence.
    r.status.pages = 3;
    r.status.powerOffs = 1;
    r.pages[1] = kvttest::CommentPage({"Faze L1", "Faze L2", "Faze L3", "Proud 1"});
    r.pages[2] = kvttest::CommentPage({"Proud 2", "Proud 3", "Ucinik 1", std::string(40, 'x')});
    // An outage takes eight BCD bytes: month, day, hour and minute of its start, then the same of
    // its end. No year is stored, so it has to come from the PC clock set below.
    r.powerOffs[0] = Bcd(3);
    r.powerOffs[1] = Bcd(1);
    r.powerOffs[2] = Bcd(8);
    r.powerOffs[4] = Bcd(3);
    r.powerOffs[5] = Bcd(1);
    r.powerOffs[6] = Bcd(8);
    r.powerOffs[7] = Bcd(20);
    r.Install(link_);
    SetPhClock([] { return At(2025, 3, 5, 12); });
    typedName_ = "Dolni";
    auto doc = NewDoc();

    EXPECT_EQ(doc->OnReceiveStatus(&link_, 0, 0), 1);
    // The quiet call reads the comment pages and keeps nothing; it asks nothing.
    EXPECT_EQ(link_.Commands(), (std::vector<int>{17, 31, 20, 38, 31, 31}));
    EXPECT_EQ(dialogs_, 0);
    // The interactive call repeats the whole status sequence because the quiet one kept nothing.
    // Counting from here separates its commands from those already checked.
    const size_t before = link_.Commands().size();
    ASSERT_EQ(doc->OnReceiveStatus(&link_, 0, 1), 1);
    EXPECT_EQ(dialogs_, 1);
    EXPECT_EQ(std::string(shown_.name), "Stanice Dolni");
    EXPECT_EQ(std::string(shown_.objectCode), "OBJ1");
    EXPECT_EQ(shown_.ctPrimary, 400u);
    EXPECT_EQ(shown_.nominalPower, 630);
    ASSERT_EQ(doc->OnReceiveData(&link_, 0, 0), 1);
    // 11 positions in two blocks of 8 rows, then the power-off list.
    EXPECT_EQ(CommandsAfter(before), (std::vector<int>{17, 31, 20, 38, 31, 31, 22, 22, 21}));
    EXPECT_EQ(kvttest::RowRequestStarts(link_), (std::vector<uint32_t>{0, 8}));

    const KVTINFO& info = doc->m_info;
    // Ten samples of one minute before the end at 10:00 give the begin 09:50.
    EXPECT_EQ(info.begin, At(2025, 3, 1, 9, 50));
    EXPECT_EQ(info.interval, 60000);
    EXPECT_EQ(info.samples, 10u);
    EXPECT_EQ(info.capacity, 20u);
    EXPECT_EQ(info.serial, 4711);
    // Two pages of four comments. The 40-character one counts too, although it is cut when stored.
    EXPECT_EQ(info.comments, 8);
    EXPECT_EQ(info.freqs, 1);
    // The channels stand in the order 3 U, 3 I, 3 power factors, f, T, which puts the first power
    // factor at 6, f at 9 and T at 10.
    EXPECT_EQ(info.firstFreq, 9);
    EXPECT_EQ(info.firstTemp, 10);
    EXPECT_EQ(doc->GetEndTime(0), end);
    EXPECT_EQ(std::string(doc->m_strDocTitle), "Dolni");
    const KvtOutlet outlet = *doc->GetOutlet();
    EXPECT_EQ(outlet.ctPrimary, 400u);
    EXPECT_EQ(outlet.neutralPrimary, 200u);
    EXPECT_EQ(outlet.notebookWord, 0x0123);
    EXPECT_EQ(outlet.firstPf, 6);
    EXPECT_FLOAT_EQ(outlet.phaseFactor, 0.125f);
    EXPECT_EQ(doc->GetVoltGroup()->viaVt, 0); // a KVT with type bit 6: measured directly

    const CPhTimeGraph& g = *doc->m_pTimeGraph;
    // 3 + 3 + 3 + 1 + 1 values. Ten samples make 11 positions, because the end of the last
    // interval gets a position of its own.
    ASSERT_EQ(g.GetValueCount(), 11);
    ASSERT_EQ(g.m_dwCount, 11u);
    EXPECT_EQ(g.m_nStart, info.begin);
    // Position 10 has to repeat row 9. Ring slot 10 was read in the second block and holds
    // RowOf(10), whose T is 0 and not -1, so using that slot's data would fail here.
    for (uint32_t p = 0; p < 11; ++p) {
        const std::vector<float> want = Expected(RowOf(p == 10 ? 9 : p));
        for (int v = 0; v < 11; ++v) {
            const float got = g.GetValue(v)->m_pValues[p];
            if (want[static_cast<size_t>(v)] == PH_NOVALUE)
                EXPECT_EQ(got, PH_NOVALUE) << v << "@" << p;
            else
                EXPECT_NEAR(got, want[static_cast<size_t>(v)], 1e-4) << v << "@" << p;
        }
    }
    // Comments by the settings' list: U1-U3, I1-I3, cfi1, cfi2 (cut at 31 characters).
    EXPECT_STREQ(g.GetValue(0)->m_szComment, "Faze L1");
    EXPECT_STREQ(g.GetValue(5)->m_szComment, "Proud 3");
    EXPECT_STREQ(g.GetValue(6)->m_szComment, "Ucinik 1");
    EXPECT_EQ(std::string(g.GetValue(7)->m_szComment), std::string(31, 'x'));
    EXPECT_STREQ(g.GetValue(8)->m_szComment, "");
    // Progress: name, serial, samples, the rows read at a block request now and then (at most
    // once a block) and at the end.
    EXPECT_EQ(progress_.texts[0], "Dolni");
    EXPECT_EQ(progress_.texts[1], "04711");
    EXPECT_EQ(progress_.ints[2], 10u);
    // How often the count is shown between blocks may vary with time, so only its bounds are
    // checked: the first value 0, the last 11, and at most three values for two blocks. The last
    // counts positions, not samples.
    ASSERT_GE(progress_.rows.size(), 2u);
    EXPECT_LE(progress_.rows.size(), 3u);
    EXPECT_EQ(progress_.rows.front(), 0u);
    EXPECT_EQ(progress_.rows.back(), 11u);
    // The outage of this year.
    ASSERT_NE(doc->m_pEventList, nullptr);
    ASSERT_EQ(doc->m_pEventList->GetSize(), 1);
    const auto* e = static_cast<const CPhPwoffEvent*>(doc->m_pEventList->GetAt(0));
    EXPECT_EQ(e->m_time, At(2025, 3, 1, 8, 0));
    EXPECT_EQ(e->m_end, At(2025, 3, 1, 8, 20));
    EXPECT_EQ(messages_.Count(), 0u);
}

TEST_F(KvtReceive, AFullRingIsReadFromItsWriteRowAndWraps) {
    // With as many samples as the ring holds, the write row 996 is the oldest row, and reading
    // starts there. Only four rows remain before the ring's end, so the first block is cut short
    // and the next starts at slot 0.
    ScriptedKvt r = Recorder(1000, 1000, 996, At(2025, 3, 1));
    r.Install(link_);
    auto doc = NewDoc();
    ASSERT_EQ(Receive(*doc), 1);
    const std::vector<uint32_t> starts = kvttest::RowRequestStarts(link_);
    ASSERT_GE(starts.size(), 3u);
    EXPECT_EQ(starts[0], 996u);
    EXPECT_EQ(starts[1], 0u);
    EXPECT_EQ(starts[2], 8u);
    const auto& requests = link_.Requests();
    const auto first22 = std::find_if(requests.begin(), requests.end(),
                                      [](const hwtest::LinkCall& c) { return c.command == 22; });
    // Four bytes of start row, high byte first, then the length in bytes: 0x03E4 is 996 and 0x38
    // is 56, four rows of 14.
    EXPECT_EQ(first22->request, (Bytes{0x00, 0x00, 0x03, 0xE4, 0x38}));
    // The answer repeats the five request bytes before the rows.
    EXPECT_EQ(first22->recv, 5 + 4 * 14);
    // Position 0 is ring row 996, position 4 ring row 0.
    const CPhValue& u1 = *doc->m_pTimeGraph->GetValue(0);
    // Row 996 has 170 + 996 % 20 = 186 and so 236 V; row 0 has 170 and so 220 V. The two differ,
    // so a missed wrap shows.
    EXPECT_FLOAT_EQ(u1.m_pValues[0], RowOf(996).u[0] + 50.0f);
    EXPECT_FLOAT_EQ(u1.m_pValues[4], RowOf(0).u[0] + 50.0f);
    EXPECT_EQ(doc->m_pTimeGraph->m_dwCount, 1001u);
}

TEST_F(KvtReceive, TwoSamplesGiveThreePositionsTheLastACopy) {
    // Two samples are the smallest record taken; a single one is refused as no record. With the
    // end at 00:02 the record begins at 00:00.
    ScriptedKvt r = Recorder(2, 20, 2, At(2025, 3, 1, 0, 2));
    r.Install(link_);
    auto doc = NewDoc();
    ASSERT_EQ(Receive(*doc), 1);
    const CPhValue& u1 = *doc->m_pTimeGraph->GetValue(0);
    ASSERT_EQ(u1.m_dwCount, 3u);
    EXPECT_FLOAT_EQ(u1.m_pValues[1], RowOf(1).u[0] + 50.0f);
    EXPECT_FLOAT_EQ(u1.m_pValues[2], u1.m_pValues[1]);
    // The closing position carries the end time of the record, although its value is that of the
    // minute before.
    EXPECT_EQ(doc->m_pTimeGraph->GetPosTime(2), At(2025, 3, 1, 0, 2));
}

TEST_F(KvtReceive, FromATimeWholeIntervalsAreSkippedOnTheRecordsGrid) {
    // A full ring of 30 written up to row 25: the record's row 0 is ring row 25.
    ScriptedKvt r = Recorder(30, 30, 25, At(2025, 3, 1, 1, 0));
    r.Install(link_);
    auto doc = NewDoc();
    // 07:30 after the begin (00:30): 7 rows skipped, the begin 00:37.
    ASSERT_EQ(Receive(*doc, At(2025, 3, 1, 0, 37, 30)), 1);
    // The begin moves by whole intervals only, so the odd 30 seconds are dropped and the row that
    // contains the wanted time is kept.
    EXPECT_EQ(doc->m_info.begin, At(2025, 3, 1, 0, 37));
    EXPECT_EQ(doc->m_info.samples, 23u);
    EXPECT_EQ(doc->GetEndTime(0), At(2025, 3, 1, 1, 0));
    // The skipped rows are counted from the oldest row and wrap with the ring: (25 + 7) % 30 = 2.
    // Hence the first voltage below is that of RowOf(2), 222 V.
    EXPECT_EQ(kvttest::RowRequestStarts(link_).front(), (25u + 7u) % 30u);
    EXPECT_FLOAT_EQ(doc->m_pTimeGraph->GetValue(0)->m_pValues[0], RowOf(2).u[0] + 50.0f);
}

TEST_F(KvtReceive, ARowOf121BytesGoesAloneInItsRequest) {
    // QDB: 3 voltages of 2 bytes, f, and 3 + 3 harmonic phases of 18 orders: 121 bytes.
    ScriptedKvt r;
    r.status.voltages = 3;
    r.status.freqs = 1;
    r.status.capacity = 10;
    r.status.samples = 3;
    r.status.writeRow = 3;
    r.status.end = At(2025, 3, 1);
    // The low 18 bits choose 18 harmonic orders. Each of the 6 phases takes those and one value
    // more, 19 bytes, so a row has 3 x 2 + 1 + 6 x 19 = 121 bytes.
    r.status.harmWord = 0xF0000000u | 0x3FFFF;
    r.installation = kvttest::Installation(0x40); // measured directly
    for (int i = 0; i < 10; ++i) r.ring.push_back(Bytes(121, 0x10));
    r.rowsPerAnswer = 1;
    r.Install(link_);
    auto doc = NewDoc(0, 0x0903);
    ASSERT_EQ(Receive(*doc), 1);
    // Three samples make four positions, and a row is requested for the closing one too, even
    // though its value is then copied from the one before.
    EXPECT_EQ(kvttest::RowRequestStarts(link_), (std::vector<uint32_t>{0, 1, 2, 3}));
    for (const hwtest::LinkCall& c : link_.Requests()) {
        if (c.command == 22) {
            EXPECT_EQ(c.recv, 5 + 121);
        }
    }
    EXPECT_EQ(doc->m_pTimeGraph->GetValueCount(), 3 + 1 + 6 + 6 * 18);
    // These voltages are two bytes in tenths of a volt: 0x1010 is 4112, which gives 411.2 V.
    EXPECT_FLOAT_EQ(doc->m_pTimeGraph->GetValue(0)->m_pValues[1], 0x1010 * 0.1f);
}

// One way a reception is turned down. `recorder` spoils an otherwise good recorder, `message` is
// the expected caption and text joined by a bar, and `quiet` tells whether the first call already
// refuses or only the interactive one.
struct Refusal {
    const char* what;
    std::function<void(ScriptedKvt&)> recorder;
    int kind;
    uint16_t firmware;
    const char* message; // empty: none
    bool quiet;          // the quiet call refuses too
    uint16_t type = 0x006F;
};

TEST_F(KvtReceive, RefusalsGiveNoRecordAndTheirMessagesAlsoInTheQuietCall) {
    const auto qdbHarmonics = [](ScriptedKvt& r, uint32_t spectrum) {
        r.status.voltages = 7;
        r.status.currents = 7 | 0x08;
        r.status.powerConfig = 3 | (2 << 2);
        r.status.freqs = 15;
        r.status.temps = 15;
        r.status.byte13 = 1;
        r.status.harmWord = 0xF0000000u | (1u << 25) | spectrum;
    };
    const Refusal cases[] = {
        {"memory error", [](ScriptedKvt& r) { r.status.memoryError = 0x3A; }, 0, 112,
         "Device|Memory error 3A, retry device setup.", true},
        {"one sample", [](ScriptedKvt& r) { r.status.samples = 1; }, 0, 112,
         "Device|No record in device", true},
        {"interval 0",
         [](ScriptedKvt& r) {
             // The interval is the sum of both fields, so both must be 0 to make it 0.
             r.status.intervalMinutes = 0;
             r.status.intervalSeconds = 0;
         },
         0, 112, "Přístroj|Záznam v přístroji má nesmyslné parametry.", true},
        {"capacity 0", [](ScriptedKvt& r) { r.status.capacity = 0; }, 0, 112,
         "Přístroj|Záznam v přístroji má nesmyslné parametry.", true},
        {"a ring whose positions leave 32 bits",
         [](ScriptedKvt& r) {
             // 0xFFFFFFFF samples need one position more for the end, and that count would wrap to
             // 0 in 32 bits.
             r.status.capacity = 0xFFFFFFFF;
             r.status.samples = 0xFFFFFFFF;
         },
         0, 112, "Přístroj|Záznam v přístroji má nesmyslné parametry.", true},
        {"a row of 248 bytes", [&](ScriptedKvt& r) { qdbHarmonics(r, 26); }, 0, 112,
         "Přístroj|Záznam v přístroji má nesmyslné parametry.", true, 0x0903},
        {"a row of 247 bytes",
         [&](ScriptedKvt& r) {
             qdbHarmonics(r, 26);
             // One bit fewer in the temperatures takes one byte off the 248 of the case above. The
             // pair fixes the limit from both sides: 247 bytes are accepted, 248 refused.
             r.status.temps = 14;
         },
         0, 112, "", false, 0x0903},
        {"object code declined", [](ScriptedKvt& r) { r.page0.objectCode = "OTHER"; }, 0, 112,
         "Device|Different object number. Continue ?", false},
        {"cancel", [](ScriptedKvt&) {}, 0, 112, "", false},
        {"profile below firmware 112", [](ScriptedKvt&) {}, 1, 111,
         "Přístroj|Tento přístroj měření profilů nepodporuje", true},
        {"incomplete profile", [](ScriptedKvt& r) { r.profileMemory[1] = 0xFF; }, 1, 112,
         "Přístroj|Měření požadovaného profilu ještě není dokončeno", true},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case has its own link, so neither answers nor logged commands carry over from the
        // case before.
        ScriptedLink link;
        link.Open();
        ScriptedKvt r = Recorder(10, 20, 10, At(2025, 3, 1));
        // A complete profile dated 1 March 2025 in BCD at bytes 1 to 3. It is set before the
        // case's change, so the firmware case fails for its firmware alone, and the incomplete
        // case can overwrite the year.
        r.profileMemory = Bytes(24, 0);
        r.profileMemory[1] = Bcd(25);
        r.profileMemory[2] = Bcd(3);
        r.profileMemory[3] = Bcd(1);
        c.recorder(r);
        r.Install(link);
        const bool accepted = std::string(c.what) == "a row of 247 bytes";
        accept_ = std::string(c.what) != "cancel";
        messages_.Clear();
        auto doc = NewDoc(c.kind, c.kind ? 0x0903 : c.type, c.firmware);
        const bool question = std::string(c.message).find("Continue") != std::string::npos;
        // The answer is queued before the call, because the message is shown and answered inside
        // it.
        if (c.quiet) messages_.Answer(IDOK);
        const int quiet = doc->OnReceiveStatus(&link, 0, 0);
        EXPECT_EQ(quiet, c.quiet ? 0 : (c.kind ? 2 : 1));
        EXPECT_EQ(messages_.Count(), c.quiet ? 1u : 0u);
        if (c.quiet) {
            EXPECT_EQ(messages_.Last().CaptionUtf8() + "|" + messages_.Last().TextUtf8(),
                      c.message);
            // Style 1 is MB_OKCANCEL.
            EXPECT_EQ(messages_.Last().style, 1u);
        }
        messages_.Clear();
        // The object code question is declined with No, which must end in 0 just like a refusal
        // the user can only acknowledge.
        if (*c.message) messages_.Answer(question ? IDNO : IDOK);
        EXPECT_EQ(doc->OnReceiveStatus(&link, 0, 1), accepted ? 1 : 0);
        if (*c.message) {
            ASSERT_EQ(messages_.Count(), 1u);
            EXPECT_EQ(messages_.Last().CaptionUtf8() + "|" + messages_.Last().TextUtf8(),
                      c.message);
            // 0x24 is MB_YESNO with MB_ICONQUESTION.
            EXPECT_EQ(messages_.Last().style, question ? 0x24u : 1u);
        } else {
            EXPECT_EQ(messages_.Count(), 0u);
        }
        // This holds for the accepted case too: the status calls alone make no time graph, only
        // the data call does.
        EXPECT_EQ(doc->m_pTimeGraph, nullptr);
    }
    accept_ = true;
}

// Names the request that is to fail and the call in which it does. `request` is matched as a
// prefix, so one page or one block can fail while others with the same command are answered.
struct FailingRequest {
    const char* what;
    int command;
    Bytes request; // the request bytes the failing rule matches (empty: any)
    int kind;
    int failsIn; // 0 the quiet call, 1 the interactive call, 2 the data
};

TEST_F(KvtReceive, AFailingRequestEndsTheReceptionAtOnceWithoutARecord) {
    const FailingRequest cases[] = {
        {"clock", 17, {}, 0, 0},
        {"notebook page 0", 31, {0}, 0, 0},
        {"status", 20, {}, 0, 0},
        {"installation", 38, {}, 0, 0},
        {"installation in the interactive call", 38, {}, 0, 1},
        {"a comment page", 31, {2}, 0, 0},
        {"the first rows", 22, {}, 0, 2},
        {"rows midway", 22, {0x00, 0x00, 0x00, 0x08}, 0, 2},
        {"status of a profile", 20, {}, 1, 0},
        {"profile memory", 57, {}, 1, 0},
        {"installation of a profile", 38, {}, 1, 0},
        {"rows of a profile", 22, {0x40, 0x00, 0x00, 0x08}, 1, 2},
    };
    for (const FailingRequest& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedKvt r = Recorder(10, 20, 10, At(2025, 3, 1));
        r.status.pages = 3;
        // One outage is announced so that the power-off list would be asked for after the rows.
        // When the rows fail, command 21 must not follow.
        r.status.powerOffs = 1;
        r.pages[1] = kvttest::CommentPage({"U1"});
        r.pages[2] = kvttest::CommentPage({"I2"});
        if (c.kind) {
            r.profileMemory = Bytes(24, 0);
            r.profileMemory[1] = Bcd(25);
            r.profileMemory[2] = Bcd(3);
            r.profileMemory[3] = Bcd(1);
            r.kind = c.kind;
            // A profile is 1440 rows long, far more than the 20 in this ring. The added rows are
            // copies, as no values are compared here.
            r.ring.resize(1450, r.ring.front());
        }
        ScriptedLink link;
        link.Open();
        // Failing in the interactive call: the quiet call's request is answered.
        if (c.failsIn == 1) link.Answer(38, r.installation, 1);
        // The failing rule is set before Install because the first matching rule on the link
        // serves; afterwards the recorder's own answer would win.
        link.Fail(c.command, hw::kStatusNoAnswer, c.request);
        r.Install(link);
        messages_.Clear();
        auto doc = NewDoc(c.kind);
        const int records = c.kind ? 2 : 1;
        const int quiet = doc->OnReceiveStatus(&link, 0, 0);
        EXPECT_EQ(quiet, c.failsIn == 0 ? 0 : records);
        int result = quiet;
        if (quiet > 0) {
            result = doc->OnReceiveStatus(&link, 0, 1);
            EXPECT_EQ(result, c.failsIn == 1 ? 0 : records);
        }
        if (result > 0) {
            EXPECT_EQ(doc->OnReceiveData(&link, 0, 0), 0);
        }
        // Nothing more is asked after the failing request, and the link has told the user.
        ASSERT_FALSE(link.Commands().empty());
        EXPECT_EQ(link.Commands().back(), c.command);
        const Bytes last = link.Requests().back().request;
        // Only the given bytes are compared: a row request has a fifth byte, its length, which the
        // table leaves open.
        EXPECT_TRUE(last.size() >= c.request.size() &&
                    std::equal(c.request.begin(), c.request.end(), last.begin()));
        EXPECT_EQ(messages_.Count(), 0u);
        EXPECT_EQ(doc->m_pTimeGraph, nullptr);
        EXPECT_EQ(doc->m_pEventList, nullptr);
    }
}

TEST_F(KvtReceive, NonsenseInTheAnswersGivesASoundRecord) {
    // More samples than the ring holds and a write row beyond it: a full ring read from the
    // write row modulo the capacity, the begin from the capacity's count.
    ScriptedKvt r = Recorder(50, 20, 47, At(2025, 3, 1, 1));
    // The list has room for 16 outages of 8 bytes, so the count has to be capped before the
    // entries are read.
    r.status.powerOffs = 200; // far more than the list holds
    std::fill(r.powerOffs.begin(), r.powerOffs.end(), 0x99);
    r.Install(link_);
    auto doc = NewDoc();
    ASSERT_EQ(Receive(*doc), 1);
    EXPECT_EQ(doc->m_info.samples, 20u);
    // The begin is counted from the 20 rows the ring can hold, not from the 50 claimed: 01:00 less
    // 20 minutes.
    EXPECT_EQ(doc->m_info.begin, At(2025, 3, 1, 0, 40));
    // 47 % 20 = 7. A start row of 47 would lie outside the ring.
    EXPECT_EQ(kvttest::RowRequestStarts(link_).front(), 7u);
    EXPECT_FLOAT_EQ(doc->m_pTimeGraph->GetValue(0)->m_pValues[0], RowOf(7).u[0] + 50.0f);
    EXPECT_EQ(doc->m_pTimeGraph->m_dwCount, 21u);
    // Sixteen outages of no real date: kept as they are, the record marked.
    ASSERT_NE(doc->m_pEventList, nullptr);
    EXPECT_EQ(doc->m_pEventList->GetSize(), 16);
    EXPECT_EQ(doc->m_info.moreOutages, 1u);

    // Times of no valid digits: a record still, on its own grid.
    ScriptedKvt g = Recorder(10, 20, 10, 0);
    Bytes status = g.status.Encode();
    // Bytes 28 to 33 of the status are the BCD time of the recorder's end. The date that results
    // is not checked, only that begin and end stay ten intervals apart.
    std::fill(status.begin() + 28, status.begin() + 34, 0xFF);
    ScriptedLink bad;
    bad.Open();
    bad.Answer(20, status); // before the recorder's own: the first rule serves
    g.Install(bad);
    auto other = NewDoc();
    ASSERT_EQ(other->OnReceiveStatus(&bad, 0, 1), 1);
    ASSERT_EQ(other->OnReceiveData(&bad, 0, 0), 1);
    EXPECT_EQ(other->GetEndTime(0) - other->m_info.begin, 10 * 60000);
    EXPECT_EQ(other->m_pTimeGraph->m_dwCount, 11u);
    EXPECT_EQ(messages_.Count(), 0u);
}

TEST_F(KvtReceive, PowerOffListInTheYearOfThePcClock) {
    ScriptedKvt r = Recorder(10, 20, 10, At(2025, 2, 5));
    // Four outages are announced but only three are filled in. The unfilled entry yields no event
    // and does not count as one left out.
    r.status.powerOffs = 4;
    const int entries[][4] = {{1, 15, 8, 0}, {1, 15, 8, 30},   {2, 1, 10, 0},
                              {2, 1, 10, 5}, {12, 30, 22, 15}, {12, 30, 23, 5}};
    for (size_t i = 0; i < std::size(entries); ++i)
        for (size_t k = 0; k < 4; ++k) r.powerOffs[4 * i + k] = Bcd(entries[i][k]);
    r.Install(link_);
    // An entry later in the year than this clock belongs to the year before: on 10 February 2025
    // the outage of 30 December becomes one of 2024. It stands last in the recorder's list but
    // comes first in the record, which is in order of time.
    SetPhClock([] { return At(2025, 2, 10, 12); });
    auto doc = NewDoc();
    ASSERT_EQ(Receive(*doc), 1);
    ASSERT_NE(doc->m_pEventList, nullptr);
    std::vector<int64_t> starts;
    for (int i = 0; i < doc->m_pEventList->GetSize(); ++i)
        starts.push_back(static_cast<const CPhEvent*>(doc->m_pEventList->GetAt(i))->m_time);
    EXPECT_EQ(starts, (std::vector<int64_t>{At(2024, 12, 30, 22, 15), At(2025, 1, 15, 8),
                                            At(2025, 2, 1, 10)}));
    EXPECT_EQ(doc->m_info.moreOutages, 0u);

    // 17 outages: 16 kept, the record marked.
    ScriptedLink many;
    many.Open();
    ScriptedKvt m = Recorder(10, 20, 10, At(2025, 2, 5));
    m.status.powerOffs = 17;
    for (int i = 0; i < 16; ++i) {
        // Outage i lies on January 1 + i from 01:00 to 02:00, so all 16 are real and distinct and
        // only the count of 17 causes the mark.
        const int e[8] = {1, 1 + i, 1, 0, 1, 1 + i, 2, 0};
        for (int k = 0; k < 8; ++k) m.powerOffs[static_cast<size_t>(8 * i + k)] = Bcd(e[k]);
    }
    m.Install(many);
    auto marked = NewDoc();
    ASSERT_EQ(marked->OnReceiveStatus(&many, 0, 1), 1);
    ASSERT_EQ(marked->OnReceiveData(&many, 0, 0), 1);
    EXPECT_EQ(marked->m_pEventList->GetSize(), 16);
    EXPECT_EQ(marked->m_info.moreOutages, 1u);

    // A failing list keeps the record without events.
    ScriptedLink failing;
    failing.Open();
    failing.Fail(21, hw::kStatusNoAnswer);
    m.Install(failing);
    auto plain = NewDoc();
    ASSERT_EQ(plain->OnReceiveStatus(&failing, 0, 1), 1);
    // Unlike a failing row request, a failing power-off list does not end the reception: the
    // measured values are complete without it.
    EXPECT_EQ(plain->OnReceiveData(&failing, 0, 0), 1);
    EXPECT_EQ(plain->m_pEventList, nullptr);
    EXPECT_NE(plain->m_pTimeGraph, nullptr);
}

TEST_F(KvtReceive, DailyProfilesOfAQdbAndTheNameOfTheFirst) {
    ScriptedKvt r;
    r.status.serial = 321;
    r.profileMemory = Bytes(24, 0);
    const uint8_t one[6] = {Bcd(25), Bcd(3), Bcd(1), 0, 0, 0};
    const uint8_t two[6] = {Bcd(25), Bcd(3), Bcd(2), 0, 0, 0};
    // Byte 0 comes before the entries. Each profile then takes six bytes, so the first starts at 1
    // and the second at 7.
    std::copy(one, one + 6, r.profileMemory.begin() + 1);
    std::copy(two, two + 6, r.profileMemory.begin() + 7);
    r.installation = kvttest::Installation(0x40);
    for (int i = 0; i < 1450; ++i) r.ring.push_back(Bytes(17, static_cast<uint8_t>(i)));
    r.rowsPerAnswer = 7;
    r.kind = 2;
    r.Install(link_);
    typedName_ = "Profil A";
    auto first = NewDoc(1, 0x0903);
    ScriptedLink kind1;
    kind1.Open();
    ScriptedKvt r1 = r;
    // The two profiles are read from separate links, since a scripted recorder serves the rows of
    // one kind only. Both have serial 321, which makes them the same recorder to the reception.
    r1.kind = 1;
    r1.Install(kind1);
    ASSERT_EQ(first->OnReceiveStatus(&kind1, 0, 1), 2);
    ASSERT_EQ(first->OnReceiveData(&kind1, 0, 0), 1);
    EXPECT_EQ(first->m_info.begin, At(2025, 3, 1));
    // A profile is one day of one-minute rows: 24 x 60 = 1440.
    EXPECT_EQ(first->m_info.samples, 1440u);
    EXPECT_EQ(first->m_pTimeGraph->GetValueCount(), 10);
    EXPECT_EQ(std::string(first->m_strDocTitle), "Profil A");

    // The second profile of the same recorder takes the name without a dialog.
    auto second = NewDoc(2, 0x0903);
    ASSERT_EQ(second->OnReceiveStatus(&link_, 1, 1), 2);
    EXPECT_EQ(dialogs_, 1);
    EXPECT_EQ(std::string(second->m_strDocTitle), "Profil A");
    ASSERT_EQ(second->OnReceiveData(&link_, 1, 0), 1);
    EXPECT_EQ(second->m_info.begin, At(2025, 3, 2));
    const auto& requests = link_.Requests();
    const auto rows = std::find_if(requests.begin(), requests.end(),
                                   [](const hwtest::LinkCall& c) { return c.command == 22; });
    ASSERT_NE(rows, requests.end());
    // The top bits of the first byte choose the ring: 0x80 for the second profile, 0x40 for the
    // first. 0x77 is 119 bytes, seven rows of 17.
    EXPECT_EQ(rows->request, (Bytes{0x80, 0x00, 0x00, 0x00, 0x77}));
    const std::vector<int> commands = link_.Commands();
    EXPECT_EQ(std::count(commands.begin(), commands.end(), 20), 1);

    // Another recorder's second profile asks again.
    ScriptedLink other;
    other.Open();
    ScriptedKvt r2 = r;
    // The name is carried over by serial number, so a different one must bring the dialog back.
    r2.status.serial = 999;
    r2.Install(other);
    typedName_ = "Jiny";
    auto third = NewDoc(2, 0x0903);
    ASSERT_EQ(third->OnReceiveStatus(&other, 1, 1), 2);
    EXPECT_EQ(dialogs_, 2);
    EXPECT_EQ(std::string(third->m_strDocTitle), "Jiny");
}

TEST_F(KvtReceive, NotebookObjectCode) {
    ScriptedKvt r = Recorder(10, 20, 10, At(2025, 3, 1));
    r.page0.objectCode = "ABCDEFGHIJ";
    r.Install(link_);
    char code[16];
    // Filled with a letter so that a missing terminator would show. Ten characters are cut to
    // nine, which with the terminator take ten bytes.
    std::memset(code, 'z', sizeof code);
    auto doc = NewDoc();
    ASSERT_EQ(doc->OnReceiveNotbk(&link_, code), 1);
    EXPECT_STREQ(code, "ABCDEFGHI");
    ScriptedLink silent;
    silent.Open();
    EXPECT_EQ(doc->OnReceiveNotbk(&silent, code), 0);
}

// The dialog itself: the fields shown, the secondary toggled, bad numbers refused.
class KvtRecvDialog : public kvttest::KvtLibrary {
protected:
    // Valid only while the modal dialog runs, which means from within the steps given to RunModal.
    static CDialog* Active() {
        return static_cast<CDialog*>(CWnd::FromHandle(QApplication::activeModalWidget()));
    }
    static CString Text(int id) {
        CString t;
        Active()->GetDlgItemText(id, t);
        return t;
    }
    fw::test::ScriptedMessages messages_;
};

TEST(KvtRecvFieldsRead, NumbersInTheirRanges) {
    KvtRecvFields f;
    EXPECT_EQ(kvt::ReadRecvFields("Name", "400", true, "22000", "630", f), 0u);
    EXPECT_EQ(f.ctPrimary, 400u | KVT_CT_FIVE_AMPS);
    EXPECT_EQ(f.vtPrimary, 22000u);
    EXPECT_EQ(f.nominalPower, 630);
    // `error` is 0 or the number of the message for the field at fault: 10800 for either
    // transformer primary, 10801 for the power. The fields stand here as ct, power, vt, but the
    // call takes vt before power.
    const struct {
        const char* ct;
        const char* power;
        const char* vt;
        unsigned error;
    } cases[] = {
        {"0", "630", "100", 10800},
        {"-5", "630", "100", 10800},
        {"  -0", "630", "100", 10800},
        {"abc", "630", "100", 10800},
        {"400", "32768", "100", 10801},
        {"400", "-1", "100", 10801},
        {"400", "", "100", 10801},
        {"400", "630", "x", 10800},
        // 42949672: its first 8 characters
        {"4294967295", "630", "100", 0},
        {"99999999", "32767", "0", 0},
    };
    // The limits differ by field: a current primary of 0 is refused while a voltage primary of 0
    // passes, and the power goes from 0 to 32767. Ten digits do not overflow because the text is
    // cut to eight first.
    for (const auto& c : cases)
        EXPECT_EQ(kvt::ReadRecvFields("N", c.ct, false, c.vt, c.power, f), c.error)
            << c.ct << " " << c.power << " " << c.vt;
    EXPECT_EQ(kvt::ReadRecvFields("N", "123456789", false, "0", "0", f), 0u);
    EXPECT_EQ(f.ctPrimary, 12345678u); // only the first 8 characters are read
    EXPECT_EQ(kvt::ReadRecvFields(CString(std::string(40, 'n')), "1", false, "0", "0", f), 0u);
    EXPECT_EQ(f.name.GetLength(), 31);
}

TEST_F(KvtRecvDialog, FieldsShownToggledAndRefused) {
    KvtRecvFields f;
    f.objectCode = "OBJ1";
    f.name = "Mereni";
    f.ctPrimary = 400 | KVT_CT_FIVE_AMPS;
    f.vtPrimary = 22000;
    f.nominalPower = 630;
    // Queued for the message about the bad power, which appears while the first step's click on OK
    // is still being handled.
    messages_.Answer(IDOK);
    std::deque<std::function<void()>> steps = {
        [] {
            EXPECT_EQ(Text(IDC_KVT_RECV_OBJECT).str(), "OBJ1");
            EXPECT_EQ(Text(IDC_KVT_RECV_CT).str(), "400");
            EXPECT_EQ(Text(IDC_KVT_RECV_SECONDARY).str(), "5");
            EXPECT_EQ(Text(IDC_KVT_RECV_VT).str(), "22000");
            EXPECT_FALSE(Active()->GetDlgItem(IDC_KVT_RECV_VT)->IsWindowEnabled());
            fw::test::Click(*Active(), IDC_KVT_RECV_SECONDARY);
            EXPECT_EQ(Text(IDC_KVT_RECV_SECONDARY).str(), "1");
            // 40000 is above the limit of 32767, so OK is refused and the dialog stays open; the
            // next step goes on in the same dialog.
            Active()->SetDlgItemText(IDC_KVT_RECV_POWER, "40000");
            fw::test::Click(*Active(), IDOK);
        },
        [&] {
            ASSERT_EQ(messages_.Count(), 1u);
            EXPECT_EQ(messages_.Last().TextUtf8(), "Chybně zadaný výkon trafa.");
            Active()->SetDlgItemText(IDC_KVT_RECV_POWER, "250");
            Active()->SetDlgItemText(IDC_KVT_RECV_NAME, "Nove");
            fw::test::Click(*Active(), IDOK);
        }};
    KvtRecvFields result = f;
    EXPECT_EQ(fw::test::RunModal([&] { return kvt::RunRecvDialog(result) ? IDOK : IDCANCEL; },
                                 std::move(steps)),
              IDOK);
    // The flag for the 5 A secondary is gone after the one click that switched it to 1 A, leaving
    // the bare 400.
    EXPECT_EQ(result.ctPrimary, 400u);
    EXPECT_EQ(result.nominalPower, 250);
    EXPECT_EQ(std::string(result.name), "Nove");
}

} // namespace
