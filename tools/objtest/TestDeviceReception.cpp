// The test recorder type's reception steps: its record document reads the directory and the
// samples of RecorderImage.h by memory reads through the connection, and cuts and continues
// records as the time-series records are.

#include "kernel/comm/HwInfo.h"
#include "kernel/model/PhTimeGraph.h"
#include "kernel/model/PhValue.h"
#include "tools/objtest/RecorderImage.h"
#include "tools/objtest/TestDevice.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

namespace testdev {

namespace {

// A static inside the function is constructed at the first call, so SetStepHook and StepAllowed
// share it whatever the order of static initialisation.
StepHook& Hook() {
    static StepHook hook;
    return hook;
}

// With no hook set, the step is allowed. The steps ask here before they read or change anything,
// so a hook that throws or refuses leaves the document as it was.
bool StepAllowed(const char* step, int index) {
    return !Hook() || Hook()(step, index);
}

uint64_t Get(const uint8_t* bytes, int width) {
    uint64_t v = 0;
    // Widened before the shift, since a byte shifted as an int could not reach the upper half of
    // an 8-byte field.
    for (int i = 0; i < width; ++i) v |= uint64_t{bytes[i]} << (8 * i);
    return v;
}

// `size` bytes of the recorder's memory from `address`, by memory reads; every answer must
// repeat the five request bytes.
bool ReadMemory(CHwInfo* conn, uint32_t address, uint8_t* out, size_t size) {
    if (!conn) return false;
    uint8_t buffer[5 + kMaxReadBytes];
    while (size > 0) {
        // One answer carries at most 247 bytes, so 500 are read as 247, 247 and 6. A size of 0
        // skips the loop and succeeds without a request.
        const uint32_t count = static_cast<uint32_t>(std::min<size_t>(size, kMaxReadBytes));
        const uint8_t request[5] = {static_cast<uint8_t>(address >> 24),
                                    static_cast<uint8_t>(address >> 16),
                                    static_cast<uint8_t>(address >> 8),
                                    static_cast<uint8_t>(address), static_cast<uint8_t>(count)};
        // The answer arrives in the same buffer, so the request is kept apart for the comparison
        // and copied in again each round.
        std::memcpy(buffer, request, 5);
        if (!conn->Rac(kCmdMemoryRead, buffer, 5, static_cast<int>(5 + count))) return false;
        if (conn->GetStatus() != 0 || std::memcmp(buffer, request, 5) != 0) return false;
        std::memcpy(out, buffer + 5, count);
        out += count;
        size -= count;
        address += count;
    }
    return true;
}

struct Directory {
    uint16_t records = 0;
    uint16_t objectNumber = 0;
};

bool ReadHead(CHwInfo* conn, Directory* dir) {
    uint8_t head[kImageHeadSize];
    if (!ReadMemory(conn, 0, head, sizeof head)) return false;
    dir->records = static_cast<uint16_t>(Get(head, 2));
    dir->objectNumber = static_cast<uint16_t>(Get(head + 2, 2));
    return true;
}

bool ReadEntry(CHwInfo* conn, int index, CTestRecordDoc::Remote* remote, CString* name) {
    uint8_t entry[kImageEntrySize];
    if (index < 0 ||
        !ReadMemory(conn, kImageHeadSize + uint32_t(index) * kImageEntrySize, entry, sizeof entry))
        return false;
    remote->begin = static_cast<int64_t>(Get(entry, 8));
    remote->samples = static_cast<uint32_t>(Get(entry + 8, 4));
    remote->address = static_cast<uint32_t>(Get(entry + 12, 4));
    remote->step = static_cast<int64_t>(Get(entry + 16, 4));
    remote->values = static_cast<uint16_t>(Get(entry + 20, 2));
    if (name) {
        // One byte more than the field, so a name filling all 24 bytes still ends with a zero.
        char text[kImageNameSize + 1] = {};
        std::memcpy(text, entry + 24, kImageNameSize);
        *name = text;
    }
    // A step of 0 is refused because PositionAtOrAfter divides by it.
    return remote->step > 0;
}

// The first position at or after `time` of positions from `start`, `step` apart.
int64_t PositionAtOrAfter(int64_t start, int64_t step, int64_t time) {
    if (time <= start) return 0;
    // Rounds up: with start 1000 and step 60000, time 61000 gives (60000 + 59999) / 60000 = 1 and
    // time 61001 gives 2.
    return (time - start + step - 1) / step;
}

// The closing position repeats the one before it.
void CloseLikeBefore(CPhTimeGraph& graph) {
    for (int v = 0; v < graph.GetValueCount(); ++v) {
        CPhValue* value = graph.GetValue(v);
        const DWORD n = value->GetSampleCount();
        if (n >= 2 && value->m_pValues) value->m_pValues[n - 1] = value->m_pValues[n - 2];
    }
}

} // namespace

void SetStepHook(StepHook hook) {
    Hook() = std::move(hook);
}

} // namespace testdev

using namespace testdev;

void CTestRecordDoc::Structure(int64_t* step, int* values) const {
    if (m_pTimeGraph) {
        *step = m_pTimeGraph->m_nStep;
        *values = m_pTimeGraph->GetValueCount();
    } else {
        *step = m_remote.step;
        *values = m_remote.values;
    }
}

int CTestRecordDoc::IsEqualStruct(CTradaDoc* pOther) {
    auto* other = dynamic_cast<CTestRecordDoc*>(pOther);
    if (!other) return 0;
    int64_t step = 0, otherStep = 0;
    int values = 0, otherValues = 0;
    Structure(&step, &values);
    other->Structure(&otherStep, &otherValues);
    // Two documents with neither a graph nor a status read would both give step 0; step > 0 keeps
    // them from passing as equal.
    return step > 0 && step == otherStep && values == otherValues ? 1 : 0;
}

int CTestRecordDoc::OnReceiveStatus(CHwInfo* pConn, int index, int) {
    if (!StepAllowed("status", index)) return -1;
    Directory dir;
    if (!ReadHead(pConn, &dir)) return -1;
    m_wObjNum = dir.objectNumber;
    // An index outside the directory, such as -1, still brings the object number and the count but
    // leaves title and m_remote alone.
    if (index >= 0 && index < dir.records) {
        CString name;
        if (!ReadEntry(pConn, index, &m_remote, &name)) return -1;
        m_strDocTitle = name;
    }
    return dir.records;
}

int64_t CTestRecordDoc::GetRemoteBeg(CHwInfo* pConn, int index) {
    if (!StepAllowed("begin", index)) return 0;
    // Read into a local, so asking for a begin does not disturb the record kept in m_remote.
    Remote remote;
    return ReadEntry(pConn, index, &remote, nullptr) ? remote.begin : 0;
}

int CTestRecordDoc::OnReceiveData(CHwInfo* pConn, int index, int64_t tFrom) {
    if (!StepAllowed("data", index)) return 0;
    CString name;
    Remote remote;
    if (!ReadEntry(pConn, index, &remote, &name) || remote.values == 0) return 0;
    // With 10 samples and tFrom three steps after the begin, first is 3 and rows 7. A tFrom past
    // the end is capped at the sample count, so rows is 0 and the step succeeds with an empty
    // graph.
    const uint32_t first = static_cast<uint32_t>(
        std::min<int64_t>(PositionAtOrAfter(remote.begin, remote.step, tFrom), remote.samples));
    const uint32_t rows = remote.samples - first;
    const size_t rowBytes = size_t{remote.values} * 4;
    std::vector<uint8_t> bytes(rows * rowBytes);
    if (!ReadMemory(pConn, remote.address + static_cast<uint32_t>(first * rowBytes), bytes.data(),
                    bytes.size()))
        return 0;

    auto graph = std::make_unique<CPhTimeGraph>();
    graph->AllocEmpty();
    graph->m_nStart = remote.begin + int64_t{first} * remote.step;
    graph->m_nStep = remote.step;
    // The extra position stands at the end time: 7 rows make 8 positions, and CloseLikeBefore
    // fills the last.
    const DWORD positions = rows ? rows + 1 : 0;
    graph->m_dwCount = positions;
    graph->m_dwFirst = 0;
    graph->m_dwLast = positions ? positions - 1 : 0;
    std::vector<float*> columns;
    for (int v = 0; v < remote.values; ++v) {
        auto value = std::make_unique<CPhValue>();
        std::snprintf(value->m_szName, CPhValue::kNameSize, "U%d", v + 1);
        std::strncpy(value->m_szClass, "Voltage", CPhValue::kClassSize - 1);
        std::strncpy(value->m_szUnit, "V", CPhValue::kUnitSize - 1);
        if (positions && !value->AllocMem(positions, 0, 0, 0, 0)) return 0;
        columns.push_back(value->m_pValues);
        graph->AddValue(value.release());
    }
    // Row by row: each row's values go to their columns.
    const uint8_t* row = bytes.data();
    // The f32 bytes are copied unchanged, so the host must be little-endian like the recorder's
    // memory.
    for (uint32_t i = 0; i < rows; ++i, row += rowBytes)
        for (size_t v = 0; v < columns.size(); ++v) std::memcpy(&columns[v][i], row + v * 4, 4);
    CloseLikeBefore(*graph);
    // Until here only locals were changed, so a failed read keeps the old graph, title and
    // m_remote; now they are replaced together.
    delete m_pTimeGraph;
    m_pTimeGraph = graph.release();
    m_remote = remote;
    m_strDocTitle = name;
    return 1;
}

int CTestRecordDoc::CopyAddTracData(CTradaDoc* pSource, int64_t tFrom, int64_t tTo, int flag) {
    if (!StepAllowed("copy", flag)) return 0;
    auto* source = dynamic_cast<CTestRecordDoc*>(pSource);
    CPhTimeGraph* from = source ? source->m_pTimeGraph : nullptr;
    // A source of fewer than two positions has no sample besides its closing position, and a
    // document cannot be copied into itself.
    if (!from || from == m_pTimeGraph || from->m_nStep <= 0 || from->m_dwCount < 2) return 0;
    const DWORD last = from->m_dwCount - 1;
    const DWORD first = static_cast<DWORD>(
        std::min<int64_t>(PositionAtOrAfter(from->m_nStart, from->m_nStep, tFrom), last));
    const DWORD end = static_cast<DWORD>(
        std::min<int64_t>(PositionAtOrAfter(from->m_nStart, from->m_nStep, tTo), last));
    // With tTo at or before tFrom, or tFrom at the last position or later, the piece would hold no
    // sample.
    if (end <= first) return 0;

    // Positions first .. end through the graph's copy of its visible part.
    const DWORD keepFirst = from->m_dwFirst, keepLast = from->m_dwLast;
    // The source's visible range is borrowed for the copy and put back right after it.
    from->m_dwFirst = first;
    from->m_dwLast = end + 1;
    auto piece = std::make_unique<CPhTimeGraph>();
    piece->Create(from, 0);
    from->m_dwFirst = keepFirst;
    from->m_dwLast = keepLast;
    CloseLikeBefore(*piece);

    if (flag) {
        delete m_pTimeGraph;
        m_pTimeGraph = piece.release();
        m_strDocTitle = source->m_strDocTitle;
        m_wObjNum = source->m_wObjNum;
        m_wTracType = source->m_wTracType;
        m_wTracFirmware = source->m_wTracFirmware;
        return 1;
    }
    // Appended: from the end time on only, the closing position giving way to the piece's first.
    if (!m_pTimeGraph || !m_pTimeGraph->m_dwCount || !IsEqualStruct(source)) return 0;
    // Must be checked before the counts are lowered: GetEndTime works from m_dwCount and would
    // then give a time one step too early.
    if (piece->m_nStart < GetEndTime(0)) return 0;
    CPhTimeGraph& graph = *m_pTimeGraph;
    std::vector<DWORD> counts;
    // The closing position is dropped by lowering the counts of the graph and its values together;
    // the old counts are kept so that a failed AddOther can be followed by putting them back.
    for (int v = 0; v < graph.GetValueCount(); ++v) {
        counts.push_back(graph.GetValue(v)->m_dwCount);
        if (graph.GetValue(v)->m_dwCount) --graph.GetValue(v)->m_dwCount;
    }
    --graph.m_dwCount;
    if (!graph.AddOther(piece.get())) {
        for (int v = 0; v < graph.GetValueCount(); ++v) graph.GetValue(v)->m_dwCount = counts[v];
        ++graph.m_dwCount;
        return 0;
    }
    return 1;
}
