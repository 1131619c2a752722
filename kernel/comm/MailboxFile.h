#pragma once
// The memory-card mailbox file: a head, a device directory and per device a table of command
// records, each with a data area. All integers little-endian, offsets from the file start.
//
//   head (14 bytes at 0): 0 char[2] version "10", 2 u32 time (older 32-bit seconds),
//     6 u16 devices, 8 u16 directory capacity (8, grows by 8), 10 u32 end of the used part.
//   device entry (18 bytes at 14 + 18 * i): 0 u16 object number, 2 u16 device type id,
//     4 u16 type word, 6 u16 firmware, 8 u16 function (bit 0 settings), 10 u16 records,
//     12 u16 table capacity (8, grows by 8), 14 u32 table offset.
//   command record (14 bytes): 0 u8 command, 1 u8 item size, 2 u8 scheme (bits 0-2 item-index
//     length, 4-6 block-index length, bit 7 item index first), 3 u8 flags, 4 u16 block size,
//     6 u32 data offset, 10 u32 data length.
//   indexed-blocks data: 0 u16 bytes per block, 2 u32 ring length, 6 u32[] block offsets.

#include "framework/core/File.h"

#include <cstdint>
#include <vector>

namespace hw {

inline constexpr uint32_t kMailHeadSize = 14;
inline constexpr uint32_t kMailDeviceSize = 18;
inline constexpr uint32_t kMailRecordSize = 14;
inline constexpr uint32_t kMailGrowStep = 8;
inline constexpr uint32_t kMailNewEnd = kMailHeadSize + kMailGrowStep * kMailDeviceSize; // 158
inline constexpr uint32_t kMailBlockHeadSize = 6;

// Record flags.
inline constexpr uint8_t kRacExecuted = 0x01;
inline constexpr uint8_t kRacNoRead = 0x02;
inline constexpr uint8_t kRacIndexed = 0x04;
inline constexpr uint8_t kRacStored = 0x10;
// Device function word: the records are settings for the recorder.
inline constexpr uint16_t kDevFunctionSet = 0x0001;

struct MailHead {
    uint16_t version = 0x3031; // "10"
    uint32_t time = 0;
    uint32_t devices = 0;
    uint32_t capacity = kMailGrowStep;
    uint32_t end = kMailNewEnd;
};

struct MailDevice {
    uint32_t object = 0;
    uint32_t typeId = 0;
    uint32_t typeWord = 0;
    uint32_t firmware = 0;
    uint32_t function = 0;
    uint32_t records = 0;
    uint32_t capacity = kMailGrowStep;
    uint32_t table = 0;
};

struct MailRecord {
    uint32_t command = 0;
    uint32_t itemSize = 0;
    uint32_t scheme = 0;
    uint32_t flags = 0;
    uint32_t blockSize = 0;
    uint32_t dataOffset = 0;
    uint32_t dataLength = 0;

    int ItemFieldLen() const { return static_cast<int>(scheme & 0x07); }
    int BlockFieldLen() const { return static_cast<int>((scheme >> 4) & 0x07); }
    bool ItemFirst() const { return (scheme & 0x80) != 0; }
};

void EncodeHead(const MailHead& head, uint8_t* out);
MailHead DecodeHead(const uint8_t* in);
void EncodeDevice(const MailDevice& dev, uint8_t* out);
MailDevice DecodeDevice(const uint8_t* in);
void EncodeRecord(const MailRecord& rec, uint8_t* out);
MailRecord DecodeRecord(const uint8_t* in);

// The head of indexed-blocks data.
struct MailBlockHead {
    uint32_t perBlock = 0;
    uint32_t ring = 0;
};

// The two address fields at the start of a request: block index (A bytes) and item index
// (B bytes), in the record's order, big-endian when `bigEndian`.
struct RacAddress {
    uint64_t block = 0;
    uint64_t item = 0;
};
RacAddress DecodeAddress(const MailRecord& rec, const uint8_t* request, bool bigEndian);

// The engine over an open mailbox file. Checks every offset and count read from the file against
// the file's length (a damaged file throws CArchiveException); opening up and cutting out move
// the bytes inside the file and relocate every stored offset behind the place.
class MailboxFile {
public:
    explicit MailboxFile(CFile& file) : m_file(file) {}

    // Writes a new head and an empty directory.
    void Create();
    // Reads and checks the head and the directory's place.
    void Load();
    void WriteHead();

    MailHead& Head() { return m_head; }
    const MailHead& Head() const { return m_head; }

    MailDevice ReadDevice(uint32_t index);
    void WriteDevice(uint32_t index, const MailDevice& dev);
    MailRecord ReadRecord(const MailDevice& dev, uint32_t index);
    void WriteRecord(const MailDevice& dev, uint32_t index, const MailRecord& rec);

    // Indexed-blocks data of a record (checked against its data length by the caller).
    MailBlockHead ReadBlockHead(const MailRecord& rec);
    uint32_t ReadBlockOffset(const MailRecord& rec, uint64_t block);

    void ReadAt(uint64_t pos, void* buffer, uint32_t count);
    void WriteAt(uint64_t pos, const void* buffer, uint32_t count);

    // Opens `n` zero bytes at `pos`; false (nothing changed) when end + n exceeds `limit`.
    bool OpenUp(uint32_t pos, uint32_t n, uint64_t limit);
    // Cuts `n` bytes at `pos` (the file keeps its length).
    void CutOut(uint32_t pos, uint32_t n);

private:
    void MoveBytes(uint64_t from, uint64_t to, uint64_t count);
    // Moves every stored offset at or behind `from` by `delta`.
    void Relocate(uint32_t from, int64_t delta);

    CFile& m_file;
    MailHead m_head;
};

} // namespace hw
