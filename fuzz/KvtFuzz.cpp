// The KVT plug-in's targets, with the plug-in's library started as the program starts it: its
// record and time graph read from archives and used as the record window, its print and its cuts
// use them; the recorder's answers decoded; and a whole reception whose recorder answers with
// the input. Seeds: receptions from the recorder simulator's KVT recorder, and what they stored.
#include "fuzz/ArchiveFuzz.h"

#include "framework/core/ByteFields.h"
#include "framework/core/Exceptions.h"
#include "framework/core/RecordingDC.h"
#include "kernel/base/PhTime.h"
#include "kernel/base/PhTimeFunc.h"
#include "kernel/comm/HwInfo.h"
#include "kernel/look/PhPrintHeader.h"
#include "kernel/testsupport/PhArchiveInput.h"
#include "plugins/kvt/KvtDevice.h"
#include "plugins/kvt/KvtDoc.h"
#include "plugins/kvt/KvtLib.h"
#include "plugins/kvt/KvtTgraph.h"
#include "plugins/kvt/model/KvtAnswers.h"
#include "plugins/kvt/model/KvtTypeWord.h"
#include "tools/recsim/KvtMonth.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

namespace kexfuzz {

namespace {

// The library once, as the program's start step loads it.
void StartKvt() {
    static const bool started = [] {
        LoadKvtLib();
        if (!GetKvtDevice()) std::abort();
        GetKvtDevice()->InitDevice();
        // The receptions never ask: the receive dialog takes what the recorder gave.
        kvt::SetRecvDialogRunner([](KvtRecvFields&) { return true; });
        return true;
    }();
    (void)started;
}

// --- The record and its graph

// What the record window, its print and the day cuts do beyond what every time record does.
void ExerciseKvt(CObject& ob) {
    fw::RecordingDC dc;
    CPhPrintHeader header;
    if (auto* doc = dynamic_cast<CKvtDoc*>(&ob)) {
        CString text;
        doc->GetDevTypeString(text);
        doc->GetDevConfString(text);
        doc->GetDevCutString(text, doc->m_info.sampleMode);
        if (CKvtTgraph* graph = doc->GetKvtGraph()) {
            graph->GetPrintTitleExtra();
            graph->OnAssignHeader(&header, 0);
            for (const int page : {0, 1}) graph->PrintHeader(&dc, page);
        }
        // Cut into days: the first day as a record of its own, the rest appended to it.
        if (doc->m_pTimeGraph && doc->m_pTimeGraph->m_nStep > 0) {
            const int64_t begin = doc->m_pTimeGraph->m_nStart;
            CKvtDoc piece;
            if (piece.CopyAddTracData(doc, begin, begin + PH_DAY, 1))
                piece.CopyAddTracData(doc, begin + PH_DAY, doc->GetEndTime(0), 0);
        }
    } else if (auto* graph = dynamic_cast<CKvtTgraph*>(&ob)) {
        graph->ShowsCutout();
        graph->GetPrintTitleExtra();
        graph->OnAssignHeader(&header, 0);
        graph->PrintHeader(&dc, 0);
        graph->SetScalesImplicite(KvtSettings());
    }
}

void RunKvtArchive(const CRuntimeClass* cls, std::span<const uint8_t> in) {
    StartKvt();
    RunArchive(cls, in, ExerciseKvt);
}

// --- The reception

// A line way whose recorder answers every request with the next bytes of the input, as many as
// the request expects; once the input runs out, requests go unanswered. With a model the
// model answers instead, and its answers are kept (a seed).
class AnswerStream final : public CHwInfo {
public:
    explicit AnswerStream(std::span<const uint8_t> input) : input_(input) { m_bOpened = 1; }
    explicit AnswerStream(recsim::DeviceModel& model) : model_(&model) { m_bOpened = 1; }
    ~AnswerStream() override { m_bOpened = 0; }

    int NakedRac(int command, void* buffer) override {
        auto* bytes = static_cast<uint8_t*>(buffer);
        const size_t m = bytes ? static_cast<size_t>(std::max(m_nAnswerLen, 0)) : 0;
        if (model_) {
            const size_t n = bytes ? static_cast<size_t>(std::max(m_nSendLen, 0)) : 0;
            const std::optional<Bytes> answer =
                model_->Answer(static_cast<uint8_t>(command), Bytes(bytes, bytes + n));
            if (!answer || answer->size() < m) return NoAnswer();
            if (m) std::memcpy(bytes, answer->data(), m);
            answered.insert(answered.end(), answer->begin(),
                            answer->begin() + static_cast<std::ptrdiff_t>(m));
            return 1;
        }
        if (input_.size() - at_ < m) {
            at_ = input_.size();
            return NoAnswer();
        }
        if (m) std::memcpy(bytes, input_.data() + at_, m);
        at_ += m;
        if (command == kvt::kCmdStatus && m >= kSamplesAt + 4) LimitSamples(bytes);
        return 1;
    }

    Bytes answered;

private:
    // The status answer's sample count (big-endian): the record's values are made for that many
    // samples before the first row is asked for. This recorder announces no more samples than
    // the rest of its answers could carry (a row takes a byte at least), so that it cannot have
    // gigabytes reserved by a few bytes of input (cheap in the program, where untouched memory
    // costs nothing, but slow under the sanitizers).
    static constexpr size_t kSamplesAt = 20;
    void LimitSamples(uint8_t* status) const {
        const uint32_t announced = fw::be::GetU32(status + kSamplesAt);
        const auto most = static_cast<uint32_t>(std::min<size_t>(input_.size() - at_, UINT32_MAX));
        if (announced > most) fw::be::PutU32(status + kSamplesAt, most);
    }

    int NoAnswer() {
        m_nStatus = hw::kStatusNoAnswer;
        return 0;
    }

    std::span<const uint8_t> input_;
    size_t at_ = 0;
    recsim::DeviceModel* model_ = nullptr;
};

// The clock of the receptions: power-off times take their year from it.
int64_t ReceptionClock() {
    SYSTEMTIME t{2025, 4, 0, 1, 12, 0, 0, 0};
    return OurMktime(t);
}

// The object document's steps: the quiet status call, the one that may ask, then the data.
std::unique_ptr<CKvtDoc> Receive(CHwInfo& link, int kind, uint16_t type, uint16_t firmware) {
    SetPhClock(ReceptionClock);
    auto doc = std::make_unique<CKvtDoc>();
    doc->m_nProfileKind = kind;
    doc->m_wTracType = type;
    doc->m_wTracFirmware = firmware;
    doc->m_strNodePath = "/data/OBJ1_75";
    const bool received = doc->OnReceiveStatus(&link, 0, 0) > 0 &&
                          doc->OnReceiveStatus(&link, 0, 1) > 0 &&
                          doc->OnReceiveData(&link, 0, 0) != 0;
    SetPhClock({});
    if (!received) return nullptr;
    return doc;
}

// The input: byte 0 the record kind (0 a record, 1 and 2 the daily profiles), bytes 1-4 the
// type word and the firmware the identification gave (little-endian), then the answers.
constexpr size_t kReceptionHead = 5;

void RunReception(std::span<const uint8_t> in) {
    StartKvt();
    if (in.size() < kReceptionHead) return;
    AnswerStream link(in.subspan(kReceptionHead));
    const auto type = static_cast<uint16_t>(in[1] | in[2] << 8);
    const auto firmware = static_cast<uint16_t>(in[3] | in[4] << 8);
    std::unique_ptr<CKvtDoc> doc = Receive(link, in[0] % 3, type, firmware);
    if (!doc) return;
    // A received record is stored into its object file and must load from there again.
    const Bytes stored = phtest::MakeArchiveInput(*doc, 0);
    try {
        phtest::ReadArchiveInput(RUNTIME_CLASS(CKvtDoc), stored);
    } catch (const CException& e) {
        std::fprintf(stderr, "a received record does not load again: %s\n", e.what());
        __builtin_trap();
    }
    RunArchive(RUNTIME_CLASS(CKvtDoc), stored, ExerciseKvt);
}

struct ModelReception {
    Bytes input;
    std::unique_ptr<CKvtDoc> doc;
};

// Receptions from the simulator's KVT recorder: a record whose ring has not wrapped yet, one
// whose ring has, and the first daily profile.
std::vector<ModelReception> ModelReceptions() {
    StartKvt();
    std::vector<ModelReception> out;
    struct Case {
        uint32_t capacity;
        uint64_t recorded;
        int kind;
    };
    for (const Case c : {Case{64, 40, 0}, Case{48, 100, 0}, Case{1450, 1440, 1}}) {
        recsim::KvtSetup setup = recsim::KvtMonthSetup();
        setup.capacity = c.capacity;
        if (c.kind > 0) {
            // Profile 1 complete, from 1 March 2025; profile 2 not.
            setup.profileMemory = {0, 0x25, 0x03, 0x01, 0x00, 0x00, 0x00, 0xFF};
        }
        recsim::KvtModel model(setup, recsim::KvtMonthRow, c.recorded);
        AnswerStream link(model);
        ModelReception r;
        r.doc = Receive(link, c.kind, recsim::kKvtMonthType, recsim::kKvtMonthFirmware);
        if (!r.doc) continue;
        r.input = {static_cast<uint8_t>(c.kind), recsim::kKvtMonthType & 0xFF,
                   recsim::kKvtMonthType >> 8, recsim::kKvtMonthFirmware & 0xFF,
                   recsim::kKvtMonthFirmware >> 8};
        r.input.insert(r.input.end(), link.answered.begin(), link.answered.end());
        out.push_back(std::move(r));
    }
    return out;
}

std::vector<Bytes> ReceptionSeeds() {
    std::vector<Bytes> out;
    for (ModelReception& r : ModelReceptions()) out.push_back(std::move(r.input));
    return out;
}

std::vector<Bytes> KvtDocSeeds() {
    std::vector<Bytes> out;
    CKvtDoc empty;
    AddRecordSeeds(out, empty);
    for (const ModelReception& r : ModelReceptions()) AddRecordSeeds(out, *r.doc);
    return out;
}

std::vector<Bytes> KvtGraphSeeds() {
    std::vector<Bytes> out;
    for (const ModelReception& r : ModelReceptions()) {
        if (r.doc->m_pTimeGraph) AddSeeds(out, *r.doc->m_pTimeGraph);
    }
    return out;
}

// --- The answers

// The layouts receptions made of the simulator's records, for decoding rows.
const std::vector<kvt::RecordLayout>& ReceivedLayouts() {
    static const std::vector<kvt::RecordLayout> layouts = [] {
        std::vector<kvt::RecordLayout> out;
        for (const ModelReception& r : ModelReceptions()) out.push_back(r.doc->GetLayout());
        return out;
    }();
    return layouts;
}

// Each answer's decoder on the input, as the reception hands the answer over: the status, the
// notebook's page 0, the profile memory and the power-off list (their sizes, the input
// zero-padded), the installation block (the input as long as it is) and the row blocks of a
// ring. The power-off list takes its count from the status, the clock's year and month from
// bytes 0 and 1. Then rows: the input's bytes from 4 on, decoded by a received record's layout
// with the type word and firmware of bytes 0-3 (as an identification gives them).
void RunAnswers(std::span<const uint8_t> in) {
    StartKvt();
    auto fixed = [&]<size_t N>(std::integral_constant<size_t, N>) {
        std::array<uint8_t, N> answer{};
        std::copy_n(in.begin(), std::min(in.size(), N), answer.begin());
        return answer;
    };
    const auto status = fixed(std::integral_constant<size_t, kvt::kStatusSize>{});
    const kvt::KvtStatus s = kvt::DecodeStatus(status);
    const auto page = fixed(std::integral_constant<size_t, kvt::kPageSize>{});
    const kvt::KvtNotebookPage0 page0 = kvt::DecodeNotebookPage0(page);
    kvt::SameObjectCode(page0.objectCode, kvt::ObjectCodeOf(page0));
    const auto memory = fixed(std::integral_constant<size_t, kvt::kProfileMemorySize>{});
    kvt::DecodeProfileMemory(memory);
    kvt::DecodeInstallation(in);
    const auto list = fixed(std::integral_constant<size_t, kvt::kPowerOffListSize>{});
    std::vector<kvt::KvtOutage> outages =
        kvt::DecodePowerOffList(list, s.powerOffs, 1950 + page[0] % 100, 1 + page[1] % 12);
    kvt::OrderOutages(outages);
    // The ring's blocks as the reception walks them.
    if (s.capacity > 0) {
        const int rowsPerBlock = 1 + page[4] % 64;
        uint32_t position = s.writeRow % s.capacity;
        for (int i = 0; i < 4; ++i) {
            const kvt::RowBlock block = kvt::NextRowBlock(s.capacity, position, rowsPerBlock);
            if (block.rows <= 0) break;
            kvt::EncodeRowRequest(position, page[5] % 3, block.rows, 14, block.blocks);
            position = static_cast<uint32_t>((uint64_t{position} + block.rows) % s.capacity);
        }
    }
    const uint16_t type = static_cast<uint16_t>(page[0] | page[1] << 8);
    const uint16_t firmware = static_cast<uint16_t>(page[2] | page[3] << 8);
    kvt::TypeName(type);
    for (kvt::RecordLayout layout : ReceivedLayouts()) {
        layout.typeWord = type;
        layout.firmware = firmware;
        const kvt::RowDecoder decoder(layout);
        const auto size = static_cast<size_t>(decoder.RowSize());
        std::vector<float> out(static_cast<size_t>(decoder.Channels()));
        for (size_t at = 4; size > 0 && in.size() - std::min(in.size(), at) >= size; at += size)
            decoder.Decode(in.subspan(at, size), out);
    }
}

std::vector<Bytes> AnswerSeeds() {
    recsim::KvtSetup setup = recsim::KvtMonthSetup();
    setup.capacity = 64;
    recsim::KvtModel model(setup, recsim::KvtMonthRow, 100);
    std::vector<Bytes> out;
    for (const uint8_t command : {20, 31, 57, 38, 21}) {
        const Bytes request = command == 31 ? Bytes{0} : Bytes{};
        if (std::optional<Bytes> answer = model.Answer(command, request)) {
            if (command == 31) answer->erase(answer->begin()); // the page number echoed
            out.push_back(std::move(*answer));
        }
    }
    // Rows behind the identification's type word and firmware.
    Bytes rows = {recsim::kKvtMonthType & 0xFF, recsim::kKvtMonthType >> 8,
                  recsim::kKvtMonthFirmware & 0xFF, recsim::kKvtMonthFirmware >> 8};
    for (uint64_t i = 0; i < 8; ++i) {
        const Bytes row = recsim::KvtMonthRow(i);
        rows.insert(rows.end(), row.begin(), row.end());
    }
    out.push_back(std::move(rows));
    return out;
}

} // namespace

std::vector<Target> KvtTargets() {
    return {
        {"archive_CKvtDoc",
         [](std::span<const uint8_t> in) { RunKvtArchive(RUNTIME_CLASS(CKvtDoc), in); },
         KvtDocSeeds},
        {"archive_CKvtTgraph",
         [](std::span<const uint8_t> in) { RunKvtArchive(RUNTIME_CLASS(CKvtTgraph), in); },
         KvtGraphSeeds},
        {"kvt_answers", RunAnswers, AnswerSeeds},
        {"kvt_reception", RunReception, ReceptionSeeds},
    };
}

} // namespace kexfuzz
