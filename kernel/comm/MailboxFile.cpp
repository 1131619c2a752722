/*
 * Reads and edits the mailbox file in place. The Encode and Decode functions translate between
 * structs and their fixed byte layouts, and MailboxFile adds positions, range checks and file
 * access through ReadAt and WriteAt. Space is made by OpenUp and removed by CutOut; both shift the
 * bytes behind the place with MoveBytes and then let Relocate correct the table and data offsets.
 * The head lives in m_head, so Create or Load must come first, and changes to it reach the file
 * only through WriteHead. Device and record structs are copies, and those read before a shift may
 * hold outdated offsets.
 */
#include "kernel/comm/MailboxFile.h"

#include "framework/core/ByteFields.h"
#include "framework/core/Exceptions.h"

#include <algorithm>
#include <cstring>

namespace hw {
namespace {

// Head offsets.
constexpr int kHeadVersion = 0;
constexpr int kHeadTime = 2;
constexpr int kHeadDevices = 6;
constexpr int kHeadCapacity = 8;
// The last field of each layout ends at the entry's size: 10 + 4 = 14 here, the value of
// kMailHeadSize. A new field therefore changes the size constants too.
constexpr int kHeadEnd = 10;
// Device entry offsets.
constexpr int kDevObject = 0;
constexpr int kDevTypeId = 2;
constexpr int kDevTypeWord = 4;
constexpr int kDevFirmware = 6;
constexpr int kDevFunction = 8;
constexpr int kDevRecords = 10;
constexpr int kDevCapacity = 12;
constexpr int kDevTable = 14;
// Record offsets.
constexpr int kRecCommand = 0;
constexpr int kRecItemSize = 1;
constexpr int kRecScheme = 2;
constexpr int kRecFlags = 3;
constexpr int kRecBlockSize = 4;
constexpr int kRecDataOffset = 6;
constexpr int kRecDataLength = 10;

// Indexed-blocks data offsets.
constexpr int kBlockPerBlock = 0;
constexpr int kBlockRing = 2;
constexpr uint32_t kBlockTable = 6;

// Limits the memory MoveBytes needs, however long the moved stretch is.
constexpr uint32_t kMoveChunk = 64 * 1024;

// Never returns, so code after a failed check can rely on the checked condition.
[[noreturn]] void Damaged(const char* what) {
    throw CArchiveException(CArchiveException::badIndex, std::string("mailbox file: ") + what);
}

} // namespace

void EncodeHead(const MailHead& head, uint8_t* out) {
    // Little-endian storage puts the low byte first: 0x3031 is written as 0x31, 0x30, which reads
    // as the text "10".
    fw::le::PutU16(out + kHeadVersion, head.version);
    fw::le::PutU32(out + kHeadTime, head.time);
    fw::le::PutU16(out + kHeadDevices, head.devices);
    fw::le::PutU16(out + kHeadCapacity, head.capacity);
    fw::le::PutU32(out + kHeadEnd, head.end);
}

MailHead DecodeHead(const uint8_t* in) {
    MailHead head;
    head.version = fw::le::GetU16(in + kHeadVersion);
    head.time = fw::le::GetU32(in + kHeadTime);
    head.devices = fw::le::GetU16(in + kHeadDevices);
    head.capacity = fw::le::GetU16(in + kHeadCapacity);
    head.end = fw::le::GetU32(in + kHeadEnd);
    return head;
}

void EncodeDevice(const MailDevice& dev, uint8_t* out) {
    fw::le::PutU16(out + kDevObject, dev.object);
    fw::le::PutU16(out + kDevTypeId, dev.typeId);
    fw::le::PutU16(out + kDevTypeWord, dev.typeWord);
    fw::le::PutU16(out + kDevFirmware, dev.firmware);
    fw::le::PutU16(out + kDevFunction, dev.function);
    fw::le::PutU16(out + kDevRecords, dev.records);
    fw::le::PutU16(out + kDevCapacity, dev.capacity);
    fw::le::PutU32(out + kDevTable, dev.table);
}

MailDevice DecodeDevice(const uint8_t* in) {
    MailDevice dev;
    dev.object = fw::le::GetU16(in + kDevObject);
    dev.typeId = fw::le::GetU16(in + kDevTypeId);
    dev.typeWord = fw::le::GetU16(in + kDevTypeWord);
    dev.firmware = fw::le::GetU16(in + kDevFirmware);
    dev.function = fw::le::GetU16(in + kDevFunction);
    dev.records = fw::le::GetU16(in + kDevRecords);
    dev.capacity = fw::le::GetU16(in + kDevCapacity);
    dev.table = fw::le::GetU32(in + kDevTable);
    return dev;
}

void EncodeRecord(const MailRecord& rec, uint8_t* out) {
    // These four fields have one byte each in the file, so only the low 8 bits of the struct's
    // wider values are kept.
    out[kRecCommand] = static_cast<uint8_t>(rec.command);
    out[kRecItemSize] = static_cast<uint8_t>(rec.itemSize);
    out[kRecScheme] = static_cast<uint8_t>(rec.scheme);
    out[kRecFlags] = static_cast<uint8_t>(rec.flags);
    fw::le::PutU16(out + kRecBlockSize, rec.blockSize);
    fw::le::PutU32(out + kRecDataOffset, rec.dataOffset);
    fw::le::PutU32(out + kRecDataLength, rec.dataLength);
}

MailRecord DecodeRecord(const uint8_t* in) {
    MailRecord rec;
    rec.command = in[kRecCommand];
    rec.itemSize = in[kRecItemSize];
    rec.scheme = in[kRecScheme];
    rec.flags = in[kRecFlags];
    rec.blockSize = fw::le::GetU16(in + kRecBlockSize);
    rec.dataOffset = fw::le::GetU32(in + kRecDataOffset);
    rec.dataLength = fw::le::GetU32(in + kRecDataLength);
    return rec;
}

RacAddress DecodeAddress(const MailRecord& rec, const uint8_t* request, bool bigEndian) {
    // Collects the bytes from the most significant down. For the bytes 01 02, big-endian order
    // gives 0x0102 = 258 and little-endian 0x0201 = 513. A length of 0 gives 0, and the 3-bit
    // lengths allow at most 7 bytes, so 64 bits suffice.
    auto take = [&](const uint8_t* p, int len) {
        uint64_t v = 0;
        for (int i = 0; i < len; ++i) {
            const uint64_t byte = p[bigEndian ? i : len - 1 - i];
            v = (v << 8) | byte;
        }
        return v;
    };
    // Scheme 0x92 means one block byte, two item bytes and item first: the big-endian request 00
    // 05 03 gives item 5 and block 3. The request must hold at least a + b bytes, as its length is
    // not passed in.
    const int a = rec.BlockFieldLen();
    const int b = rec.ItemFieldLen();
    RacAddress addr;
    if (rec.ItemFirst()) {
        addr.item = take(request, b);
        addr.block = take(request + b, a);
    } else {
        addr.block = take(request, a);
        addr.item = take(request + a, b);
    }
    return addr;
}

void MailboxFile::Create() {
    m_head = MailHead{};
    // The zeros form the empty directory behind the head: 14 + 8 * 18 = 158 bytes.
    std::vector<uint8_t> bytes(kMailNewEnd, 0);
    EncodeHead(m_head, bytes.data());
    WriteAt(0, bytes.data(), static_cast<uint32_t>(bytes.size()));
}

void MailboxFile::Load() {
    uint8_t bytes[kMailHeadSize];
    ReadAt(0, bytes, kMailHeadSize);
    MailHead head = DecodeHead(bytes);
    const uint64_t length = m_file.GetLength();
    const uint64_t dirEnd = kMailHeadSize + uint64_t{head.capacity} * kMailDeviceSize;
    // m_head is replaced only after both checks pass, so a damaged file leaves the previous head
    // in place. A file longer than the used part is accepted, since CutOut leaves such a rest
    // behind.
    if (head.devices > head.capacity) Damaged("more devices than directory entries");
    if (dirEnd > head.end || head.end > length) Damaged("used part beyond the file");
    m_head = head;
}

void MailboxFile::WriteHead() {
    uint8_t bytes[kMailHeadSize];
    EncodeHead(m_head, bytes);
    WriteAt(0, bytes, kMailHeadSize);
}

MailDevice MailboxFile::ReadDevice(uint32_t index) {
    // Checked against the capacity, not the device count, so an entry not yet in use can be read
    // too. An all-zero entry passes the table check below.
    if (index >= m_head.capacity) Damaged("device index beyond the directory");
    uint8_t bytes[kMailDeviceSize];
    ReadAt(kMailHeadSize + uint64_t{index} * kMailDeviceSize, bytes, kMailDeviceSize);
    MailDevice dev = DecodeDevice(bytes);
    if (dev.records > dev.capacity ||
        uint64_t{dev.table} + uint64_t{dev.capacity} * kMailRecordSize > m_head.end) {
        Damaged("record table beyond the used part");
    }
    return dev;
}

void MailboxFile::WriteDevice(uint32_t index, const MailDevice& dev) {
    uint8_t bytes[kMailDeviceSize];
    EncodeDevice(dev, bytes);
    // The index is not checked here; the caller keeps it below the capacity, or the write lands
    // behind the directory.
    WriteAt(kMailHeadSize + uint64_t{index} * kMailDeviceSize, bytes, kMailDeviceSize);
}

MailRecord MailboxFile::ReadRecord(const MailDevice& dev, uint32_t index) {
    // Relies on a device whose table range ReadDevice has checked; this tests only the index and
    // then the record's own data range.
    if (index >= dev.capacity) Damaged("record index beyond the table");
    uint8_t bytes[kMailRecordSize];
    ReadAt(dev.table + uint64_t{index} * kMailRecordSize, bytes, kMailRecordSize);
    MailRecord rec = DecodeRecord(bytes);
    if (uint64_t{rec.dataOffset} + rec.dataLength > m_head.end) {
        Damaged("record data beyond the used part");
    }
    return rec;
}

void MailboxFile::WriteRecord(const MailDevice& dev, uint32_t index, const MailRecord& rec) {
    uint8_t bytes[kMailRecordSize];
    EncodeRecord(rec, bytes);
    WriteAt(dev.table + uint64_t{index} * kMailRecordSize, bytes, kMailRecordSize);
}

MailBlockHead MailboxFile::ReadBlockHead(const MailRecord& rec) {
    uint8_t bytes[kMailBlockHeadSize];
    ReadAt(rec.dataOffset, bytes, kMailBlockHeadSize);
    return MailBlockHead{fw::le::GetU16(bytes + kBlockPerBlock),
                         fw::le::GetU32(bytes + kBlockRing)};
}

uint32_t MailboxFile::ReadBlockOffset(const MailRecord& rec, uint64_t block) {
    uint8_t bytes[4];
    // The table of 4-byte entries follows the 6-byte block head, so the entry for block 3 lies 6 +
    // 12 = 18 bytes into the data.
    ReadAt(rec.dataOffset + kBlockTable + block * 4, bytes, 4);
    return fw::le::GetU32(bytes);
}

void MailboxFile::ReadAt(uint64_t pos, void* buffer, uint32_t count) {
    // The limit is the file's real length, not m_head.end, because Load reads the head before any
    // end is known.
    if (pos + count > m_file.GetLength()) Damaged("read beyond the end of the file");
    m_file.Seek(static_cast<int64_t>(pos), CFile::begin);
    if (m_file.Read(buffer, count) != count) Damaged("short read");
}

void MailboxFile::WriteAt(uint64_t pos, const void* buffer, uint32_t count) {
    // Writes without a range check, as Create has to write into a file that may still be empty.
    m_file.Seek(static_cast<int64_t>(pos), CFile::begin);
    m_file.Write(buffer, count);
}

void MailboxFile::MoveBytes(uint64_t from, uint64_t to, uint64_t count) {
    // Overlapping stretches: copy from the back when moving forwards.
    std::vector<uint8_t> chunk(static_cast<size_t>(std::min<uint64_t>(count, kMoveChunk)));
    uint64_t done = 0;
    while (done < count) {
        const auto n = static_cast<uint32_t>(std::min<uint64_t>(count - done, kMoveChunk));
        // Moving 100 KiB forwards takes the 64 KiB at offset 36 KiB first, then the 36 KiB at 0,
        // so no source byte is overwritten before it is read. Moving backwards starts at offset 0
        // for the same reason.
        const uint64_t at = to > from ? count - done - n : done;
        ReadAt(from + at, chunk.data(), n);
        WriteAt(to + at, chunk.data(), n);
        done += n;
    }
}

bool MailboxFile::OpenUp(uint32_t pos, uint32_t n, uint64_t limit) {
    if (uint64_t{m_head.end} + n > limit || pos > m_head.end) return false;
    const uint64_t tail = m_head.end - pos;
    // Grown before anything moves, so a failure to extend the file leaves its contents in place.
    // Room left by an earlier CutOut is used first.
    if (m_file.GetLength() < uint64_t{m_head.end} + n) m_file.SetLength(uint64_t{m_head.end} + n);
    MoveBytes(pos, uint64_t{pos} + n, tail);
    const std::vector<uint8_t> zeros(n, 0);
    // The gap still holds old bytes after the move, so it is cleared explicitly.
    WriteAt(pos, zeros.data(), n);
    m_head.end += n;
    // Has to follow the move, because Relocate reads the tables at their new places. An offset
    // equal to pos moves as well: opening 112 bytes at 158 turns 158 into 270.
    Relocate(pos, n);
    return true;
}

void MailboxFile::CutOut(uint32_t pos, uint32_t n) {
    if (n == 0) return;
    if (uint64_t{pos} + n > m_head.end) Damaged("cut beyond the used part");
    // With end 400, cutting 14 bytes at 270 moves 116 bytes from 284 down to 270; the end becomes
    // 386 and an offset of 300 becomes 286.
    MoveBytes(uint64_t{pos} + n, pos, m_head.end - pos - n);
    m_head.end -= n;
    Relocate(pos + n, -static_cast<int64_t>(n));
}

void MailboxFile::Relocate(uint32_t from, int64_t delta) {
    auto moved = [&](uint32_t offset) {
        return offset >= from ? static_cast<uint32_t>(offset + delta) : offset;
    };
    // The entries are read from their fixed place behind the head, so m_head.devices must match
    // the directory as it stands after the move.
    for (uint32_t i = 0; i < m_head.devices; ++i) {
        uint8_t bytes[kMailDeviceSize];
        // Read directly instead of through ReadDevice, whose range check would compare a not yet
        // corrected offset with the new end.
        ReadAt(kMailHeadSize + uint64_t{i} * kMailDeviceSize, bytes, kMailDeviceSize);
        MailDevice dev = DecodeDevice(bytes);
        // Corrected before the loop below, which needs the table's new place to find the records.
        dev.table = moved(dev.table);
        WriteDevice(i, dev);
        // The second condition keeps a damaged record count from running past the table.
        for (uint32_t j = 0; j < dev.records && j < dev.capacity; ++j) {
            uint8_t rb[kMailRecordSize];
            ReadAt(dev.table + uint64_t{j} * kMailRecordSize, rb, kMailRecordSize);
            MailRecord rec = DecodeRecord(rb);
            rec.dataOffset = moved(rec.dataOffset);
            WriteRecord(dev, j, rec);
        }
    }
}

} // namespace hw
