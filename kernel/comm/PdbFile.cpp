/*
 * Loads the record list of a handheld database file once, then answers recorder requests by
 * looking records up in it. Open runs Load, which builds one index entry per record plus two
 * sorted lists, by key and by data offset; these must exist before any lookup. Rac is the way in
 * for requests: it saves the request, clears the buffer and hands over to a whole-record, page or
 * memory answer. Each of these finds its record by key, takes the record's limits from the index
 * and fetches bytes through ReadAt, which hides whether the file is in memory. The memory block
 * number is kept between requests, so a run of rising addresses does not search from the start.
 */
#include "kernel/comm/PdbFile.h"

#include "framework/core/Exceptions.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace hw {
namespace {

// Each byte is widened to unsigned before the shift; a plain p[0] << 24 would be done in int and
// could reach the sign bit.
uint32_t GetU32(const uint8_t* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

uint16_t GetU16(const uint8_t* p) {
    return static_cast<uint16_t>((p[0] << 8) | p[1]);
}

struct WholeRecord {
    int command;
    uint32_t size;
};

// The command number is also the record's key. Size 0 means "not listed" to the callers, so an
// entry here needs a size above 0.
constexpr WholeRecord kWholeRecords[] = {{1, 14}, {20, 52}, {21, 28}, {38, 128}, {57, 24}};

constexpr int kCmdPages = 31;
constexpr int kCmdMemory = 22;
constexpr int kMemRequestSize = 5; // u32 address, u8 byte count

} // namespace

uint32_t PdbWholeRecordSize(int command) {
    for (const WholeRecord& r : kWholeRecords) {
        if (r.command == command) return r.size;
    }
    return 0;
}

} // namespace hw

CPalmDatabase::~CPalmDatabase() {
    Close();
}

// Also used by Open to clear a half-built index after a failed Load. The memory block number is
// not reset here but in Open. clear alone would keep the buffer's capacity, which can be up to 64
// MiB, hence the request to shrink.
void CPalmDatabase::Close() {
    m_index.clear();
    m_byKey.clear();
    m_byData.clear();
    m_nRecords = 0;
    m_nLength = 0;
    m_data.clear();
    m_data.shrink_to_fit();
    m_bBuffered = false;
    if (m_file.IsOpen()) m_file.Abort();
}

int CPalmDatabase::Open(const char* path) {
    Close();
    m_nMemBlock = 0;
    try {
        if (m_file.Open(path, CFile::modeRead | CFile::shareDenyWrite | CFile::typeBinary) &&
            Load()) {
            return 1;
        }
    } catch (const CException&) {
    }
    Close();
    return 0;
}

// The length must be set first, because ReadAt checks every range against it. A false return may
// leave the index partly filled; Open then closes everything.
bool CPalmDatabase::Load() {
    m_nLength = m_file.GetLength();
    // Backup databases are small: held in memory, a request costs no file access. A larger
    // file is read where needed.
    if (m_nLength <= hw::kPdbMaxBuffered) {
        std::vector<uint8_t> bytes(static_cast<size_t>(m_nLength));
        // The buffered flag is still false here, so this read goes to the file. Setting it earlier
        // would make ReadAt copy from the empty m_data.
        if (!ReadAt(0, bytes.data(), static_cast<uint32_t>(bytes.size()))) return false;
        m_data = std::move(bytes);
        m_bBuffered = true;
    }
    uint8_t head[hw::kPdbHeaderSize];
    if (!ReadAt(0, head, sizeof head)) return false;
    if (std::memcmp(head + hw::kPdbOffType, "JVQD", 4) != 0 ||
        std::memcmp(head + hw::kPdbOffCreator, "JVQ1", 4) != 0) {
        return false;
    }
    const uint32_t count = hw::GetU16(head + hw::kPdbOffRecords);
    if (count < 1 || count > hw::kPdbMaxRecords) return false;
    std::vector<uint8_t> entries(size_t{count} * hw::kPdbEntrySize);
    if (!ReadAt(hw::kPdbHeaderSize, entries.data(), static_cast<uint32_t>(entries.size()))) {
        return false;
    }
    m_index.reserve(count);
    m_byKey.reserve(count);
    m_byData.reserve(count);
    // One record whose position or key lies outside the file makes the whole load fail.
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t at = hw::GetU32(&entries[size_t{i} * hw::kPdbEntrySize]);
        uint8_t key[hw::kPdbKeySize];
        // The first test keeps at + 4 within 32 bits. As the data starts 4 bytes after the record,
        // a data offset is at least 4, which leaves 0 free to mean "no record".
        if (at > UINT32_MAX - hw::kPdbKeySize || !ReadAt(at, key, sizeof key)) return false;
        m_index.push_back({hw::GetU32(key), at + hw::kPdbKeySize, 0});
        m_byKey.emplace_back(m_index.back().key, i);
        m_byData.emplace_back(m_index.back().data, i);
    }
    // Most files list their records in file order: no sorting needed then.
    if (!std::is_sorted(m_byKey.begin(), m_byKey.end())) {
        std::sort(m_byKey.begin(), m_byKey.end());
    }
    if (!std::is_sorted(m_byData.begin(), m_byData.end())) {
        std::sort(m_byData.begin(), m_byData.end());
    }
    // A record's data ends where the next record (by position) begins, the last one at the end
    // of the file.
    uint32_t nextStart = static_cast<uint32_t>(std::min<uint64_t>(m_nLength, UINT32_MAX));
    // Walks from the last position to the first. With data offsets 100, 100 and 150 in a 200-byte
    // file, the last record ends at 200 and both others at 146, where the next key starts. Records
    // at the same offset keep the same end, since nextStart moves only when the offset changes.
    for (size_t j = m_byData.size(); j-- > 0;) {
        if (j + 1 < m_byData.size() && m_byData[j + 1].first != m_byData[j].first) {
            nextStart = m_byData[j + 1].first - hw::kPdbKeySize;
        }
        Entry& e = m_index[m_byData[j].second];
        // Records less than 4 bytes apart would end before their data starts; they become empty
        // instead, so end - data cannot go below zero.
        e.end = std::max(nextStart, e.data);
    }
    m_nRecords = static_cast<int>(count);
    m_dwCreated = hw::GetU32(head + hw::kPdbOffCreated);
    m_dwModified = hw::GetU32(head + hw::kPdbOffModified);
    return true;
}

bool CPalmDatabase::ReadAt(uint64_t at, void* out, uint32_t n) {
    // Testing `at` first keeps the subtraction from wrapping, and subtracting rather than adding
    // at + n avoids an overflow.
    if (!m_file.IsOpen() || at > m_nLength || n > m_nLength - at) return false;
    if (m_bBuffered) {
        if (n) std::memcpy(out, m_data.data() + at, n);
        return true;
    }
    try {
        m_file.Seek(static_cast<int64_t>(at), CFile::begin);
        return m_file.Read(out, n) == n;
    } catch (const CException&) {
        return false;
    }
}

// Searching for index 0 with the key lands on the lowest index among duplicates, so the first
// listed record wins.
uint32_t CPalmDatabase::FindRecord(uint32_t key) const {
    const auto it = std::lower_bound(m_byKey.begin(), m_byKey.end(), Slot{key, 0});
    return it == m_byKey.end() || it->first != key ? 0 : m_index[it->second].data;
}

const CPalmDatabase::Entry* CPalmDatabase::EntryAt(uint32_t dataOffset) const {
    const auto it = std::lower_bound(m_byData.begin(), m_byData.end(), Slot{dataOffset, 0});
    return it == m_byData.end() || it->first != dataOffset ? nullptr : &m_index[it->second];
}

// Checks only that the head lies within the file, not within its record. On failure the outputs
// keep their old values.
bool CPalmDatabase::ReadMemHead(uint32_t data, uint32_t& first, uint32_t& count, uint8_t* size) {
    uint8_t h[hw::kPdbMemHeadSize];
    if (!ReadAt(data, h, sizeof h)) return false;
    first = hw::GetU32(h);
    count = hw::GetU32(h + 4);
    if (size) *size = h[8];
    return true;
}

// The slots are sorted by key and then index, so one binary search for the pair finds the next
// duplicate. With a key at indexes 2 and 7, from = 3 gives 7.
size_t CPalmDatabase::NextWithKey(uint64_t key, size_t from) const {
    if (key > UINT32_MAX) return m_index.size();
    const Slot wanted{static_cast<uint32_t>(key), from};
    const auto it = std::lower_bound(m_byKey.begin(), m_byKey.end(), wanted);
    return it == m_byKey.end() || it->first != wanted.first ? m_index.size() : it->second;
}

// The first pass starts at the kept block number and the second at block 0, which covers addresses
// below the kept block. When both fail the number is left at 0.
uint32_t CPalmDatabase::FindMemRecord(uint32_t a, uint32_t& wrap) {
    wrap = 0;
    // The records are scanned in index order for the current block's key; the per-key
    // positions jump straight to the next such record.
    for (int pass = 0; pass < 2; ++pass) {
        size_t from = 0;
        for (;;) {
            // Block 1 gives key 0x10016. The sum is 64 bits wide, so a large block number cannot
            // wrap round to the key of a low one.
            const uint64_t key =
                (uint64_t{static_cast<uint32_t>(m_nMemBlock)} << 16) + hw::kPdbKeyMemory;
            const size_t i = NextWithKey(key, from);
            if (i >= m_index.size()) break;
            from = i + 1;
            const Entry& e = m_index[i];
            uint32_t s = 0;
            uint32_t l = 0;
            if (!ReadMemHead(e.data, s, l)) continue;
            // An address below the block's start may still belong to it when the addresses start
            // again from 0 inside the block. The next block's start tells where this one stops
            // after that point.
            if (a < s) {
                const uint32_t next = FindRecordKey(key + (uint64_t{1} << 16));
                uint32_t s2 = 0;
                uint32_t l2 = 0;
                if (next && ReadMemHead(next, s2, l2)) {
                    if (s2 > a) {
                        // With s = 1000, l = 50 and s2 = 20, wrap is 1030: the block holds 1000 to
                        // 1029, then 0 to 19.
                        wrap = l - s2 + s;
                        return e.data;
                    }
                    if (s2 == a) {
                        ++m_nMemBlock;
                        return next;
                    }
                }
                continue;
            }
            // The sum is taken in 64 bits because s + l can pass 32 bits. If the address is past
            // the block, the number moves on while `from` stays, so the scan only goes forward
            // through the index.
            if (uint64_t{a} < uint64_t{s} + l) return e.data;
            ++m_nMemBlock;
        }
        m_nMemBlock = 0;
    }
    return 0;
}

uint32_t CPalmDatabase::FindRecordKey(uint64_t key) const {
    return key <= UINT32_MAX ? FindRecord(static_cast<uint32_t>(key)) : 0;
}

bool CPalmDatabase::Serves(int command) {
    return hw::PdbWholeRecordSize(command) != 0 || command == hw::kCmdPages ||
           command == hw::kCmdMemory;
}

// A refusal in the first test leaves the buffer untouched. Later failures return 0 with the buffer
// already cleared, and possibly partly filled.
int CPalmDatabase::Rac(int command, uint8_t* buffer, int send, int capacity) {
    if (!buffer || capacity <= 0 || !IsOpen() || !Serves(command)) return 0;
    // The request is read from the buffer the answer goes into: keep it first.
    uint8_t request[hw::kMemRequestSize] = {};
    send = std::clamp(send, 0, capacity);
    std::memcpy(request, buffer, static_cast<size_t>(std::min(send, hw::kMemRequestSize)));
    std::memset(buffer, 0, static_cast<size_t>(capacity));
    if (command == hw::kCmdPages) return AnswerPage(request, send, buffer, capacity);
    if (command == hw::kCmdMemory) return AnswerMemory(request, send, buffer, capacity);
    return AnswerWhole(static_cast<uint32_t>(command), hw::PdbWholeRecordSize(command), buffer,
                       capacity);
}

// The length given is that of the command, not of the record: for a size of 52, a 40-byte record
// and room for 100, it copies 40 bytes and returns 52.
int CPalmDatabase::AnswerWhole(uint32_t key, uint32_t size, uint8_t* buffer, int capacity) {
    const uint32_t data = FindRecord(key);
    if (!data) return 0;
    // At most the caller's room; a short record gives what it holds, the rest stays zero.
    const Entry* e = EntryAt(data);
    const uint32_t held = e ? e->end - e->data : 0;
    const uint32_t n = std::min({size, held, static_cast<uint32_t>(capacity)});
    if (!ReadAt(data, buffer, n)) return 0;
    return static_cast<int>(std::min(size, static_cast<uint32_t>(capacity)));
}

int CPalmDatabase::AnswerPage(const uint8_t* request, int send, uint8_t* buffer, int capacity) {
    if (send < 1) return 0;
    const uint32_t data = FindRecord(hw::kPdbKeyPages);
    const Entry* e = data ? EntryAt(data) : nullptr;
    if (!e) return 0;
    const uint32_t page = request[0];
    const uint64_t at = uint64_t{e->data} + uint64_t{page} * hw::kPdbPageSize;
    // The whole 128-byte page must lie in the record, even if the buffer takes less of it. Page 3
    // starts at byte 384, so the record needs 512 bytes.
    if (at + hw::kPdbPageSize > e->end) return 0;
    buffer[0] = static_cast<uint8_t>(page);
    const uint32_t n = std::min<uint32_t>(hw::kPdbPageSize, static_cast<uint32_t>(capacity - 1));
    if (!ReadAt(at, buffer + 1, n)) return 0;
    return static_cast<int>(n + 1);
}

// The answer repeats the 5 request bytes, then adds the data. With room for 64 and 100 bytes
// wanted, 59 are read and 64 returned, while the repeated count still says 100.
int CPalmDatabase::AnswerMemory(const uint8_t* request, int send, uint8_t* buffer, int capacity) {
    if (send < hw::kMemRequestSize || capacity < hw::kMemRequestSize) return 0;
    const uint32_t address = hw::GetU32(request);
    const uint32_t wanted = request[4];
    std::memcpy(buffer, request, hw::kMemRequestSize);
    const uint32_t count =
        std::min<uint32_t>(wanted, static_cast<uint32_t>(capacity - hw::kMemRequestSize));
    uint8_t* out = buffer + hw::kMemRequestSize;
    const uint32_t a = address & hw::kPdbAddrMask;
    bool ok = false;
    if (address & (hw::kPdbAddrAreaA | hw::kPdbAddrAreaB)) {
        // If both area bits are set, area B is taken.
        const uint32_t key = (address & hw::kPdbAddrAreaB) ? hw::kPdbKeyAreaB : hw::kPdbKeyAreaA;
        ok = ReadEvents(a, key, out, count);
    } else {
        ok = ReadMemory(a, out, count);
    }
    return ok ? static_cast<int>(hw::kMemRequestSize + count) : 0;
}

// The address counts items but `count` counts bytes, so the two are converted with each block's
// own item size. A read may run over several blocks.
bool CPalmDatabase::ReadMemory(uint32_t a64, uint8_t* out, uint32_t count) {
    int64_t a = a64;
    while (count > 0) {
        uint32_t w = 0;
        const uint32_t data = FindMemRecord(static_cast<uint32_t>(a), w);
        if (!data) return false;
        uint32_t s = 0;
        uint32_t l = 0;
        uint8_t z = 0;
        if (!ReadMemHead(data, s, l, &z) || z == 0) return false; // item size 0: no progress
        int64_t items;
        int64_t pos;
        // Without a wrap, the position is the distance from the block's start. With s = 1000, l =
        // 50 and w = 1030, address 5 counts as 1035: position 35, with 15 items left.
        if (w == 0) {
            items = int64_t{l} - a + s;
            pos = a - s;
        } else {
            items = int64_t{l} - w - a + s;
            pos = int64_t{w} - s + a;
        }
        // Inconsistent block heads give nothing to read: stop instead of looping.
        if (items <= 0 || pos < 0) return false;
        // The last item may be cut short by `count`; the loop then ends, so the rounding in n / z
        // does not matter.
        const uint32_t n = static_cast<uint32_t>(std::min<int64_t>(items * z, count));
        const uint64_t at = uint64_t{data} + hw::kPdbMemHeadSize + uint64_t(pos) * z;
        const Entry* e = EntryAt(data);
        // ReadAt guards only the end of the file; the test against e->end keeps the read from
        // running into the next record.
        if (!e || at + n > e->end || !ReadAt(at, out, n)) return false;
        out += n;
        count -= n;
        a += n / z;
        if (w != 0 && a >= w) a -= w;
    }
    return true;
}

// For entry 275 and 255 bytes, block 0 has 5 entries left and gives 85 bytes from offset 4675; the
// other 170 come from the start of block 1. A missing block makes the whole read fail.
bool CPalmDatabase::ReadEvents(uint32_t a, uint32_t areaKey, uint8_t* out, uint32_t count) {
    uint64_t i = a / hw::kPdbEventsPerBlock;
    uint64_t pos = a;
    while (count > 0) {
        const uint64_t key = (i << 16) + areaKey;
        const uint32_t data = FindRecordKey(key);
        const Entry* e = data ? EntryAt(data) : nullptr;
        if (!e) return false;
        const uint64_t entries = (i + 1) * hw::kPdbEventsPerBlock - pos;
        const uint32_t n =
            static_cast<uint32_t>(std::min<uint64_t>(entries * hw::kPdbEventSize, count));
        const uint64_t entry = pos - i * hw::kPdbEventsPerBlock;
        const uint64_t at = uint64_t{data} + entry * hw::kPdbEventSize;
        if (at + n > e->end || !ReadAt(at, out, n)) return false;
        out += n;
        count -= n;
        pos = (i + 1) * hw::kPdbEventsPerBlock;
        ++i;
    }
    return true;
}
