#pragma once
// CPalmDatabase: reads one handheld backup database (the handheld's database file format) and
// answers recorder requests from the records the handheld stored. Read-only.
//
// File layout (big-endian):
//   header, 78 bytes: 36 u32 creation date, 40 u32 modification date, 60 char[4] type "JVQD",
//     64 char[4] creator "JVQ1", 76 u16 number of records (1..9999);
//   then one 8-byte entry per record: 0 u32 file offset of the record, 4 unused;
//   every record: u32 key, then its data.
// Keys: 1, 0x14, 0x15, 0x1F, 0x26, 0x39 answer the command of the same number;
//   (k << 16) + 0x16 memory block k: u32 first item address S, u32 item count L, u8 item size z,
//     then the items;
//   (i << 16) + 0x216 / + 0x116: block i of event area A / B, 280 entries of 17 bytes.

#include "framework/core/File.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace hw {

inline constexpr uint32_t kPdbHeaderSize = 78;
inline constexpr uint32_t kPdbOffCreated = 36;
inline constexpr uint32_t kPdbOffModified = 40;
inline constexpr uint32_t kPdbOffType = 60;
inline constexpr uint32_t kPdbOffCreator = 64;
inline constexpr uint32_t kPdbOffRecords = 76;
inline constexpr uint32_t kPdbEntrySize = 8;
inline constexpr uint32_t kPdbMaxRecords = 9999;
inline constexpr uint64_t kPdbMaxBuffered = 64u << 20; // files up to this are held in memory
inline constexpr uint32_t kPdbKeySize = 4;
inline constexpr uint32_t kPdbMemHeadSize = 9; // S, L, z
inline constexpr uint32_t kPdbEventsPerBlock = 280;
inline constexpr uint32_t kPdbEventSize = 17;
inline constexpr uint32_t kPdbPageSize = 128;
inline constexpr uint32_t kPdbKeyPages = 0x1F;
inline constexpr uint32_t kPdbKeyMemory = 0x16;
inline constexpr uint32_t kPdbKeyAreaA = 0x216;
inline constexpr uint32_t kPdbKeyAreaB = 0x116;
inline constexpr uint32_t kPdbAddrAreaA = 0x40000000u;
inline constexpr uint32_t kPdbAddrAreaB = 0x80000000u;
inline constexpr uint32_t kPdbAddrMask = 0x3FFFFFFFu;

// Data size of the records that answer a command whole; 0 for any other command.
uint32_t PdbWholeRecordSize(int command);

} // namespace hw

class CPalmDatabase {
public:
    CPalmDatabase() = default;
    ~CPalmDatabase();
    CPalmDatabase(const CPalmDatabase&) = delete;
    CPalmDatabase& operator=(const CPalmDatabase&) = delete;

    // Opens a database (system text path); 1, or 0 for a file that is not such a database or
    // cannot be read (the file is closed again).
    int Open(const char* path);
    void Close();
    bool IsOpen() const { return m_file.IsOpen(); }

    // Answers `command` into buffer (room for `capacity` bytes); the request is the first
    // `send` bytes of the same buffer. Gives the answer length, or 0 when the command is not
    // served or its data is missing. A served command's answer room past what was answered is
    // zeroed; nothing is written past `capacity`.
    int Rac(int command, uint8_t* buffer, int send, int capacity);
    // True for the commands this reader answers.
    static bool Serves(int command);

    // Data offset of the first record with `key`, or 0 when there is none.
    uint32_t FindRecord(uint32_t key) const;
    // Data offset of the memory block holding item address a, starting at the block number kept
    // by the reader (updated); `wrap` gets the wrap length. 0 when no block holds it.
    uint32_t FindMemRecord(uint32_t a, uint32_t& wrap);

    int GetRecordCount() const { return m_nRecords; }
    uint32_t GetModified() const { return m_dwModified; }
    uint32_t GetCreated() const { return m_dwCreated; }
    int GetMemBlock() const { return m_nMemBlock; }

private:
    struct Entry {
        uint32_t key;
        uint32_t data; // file offset of the data (after the key)
        uint32_t end;  // where the data ends: the next record or the end of the file
    };
    bool Load();
    uint32_t FindRecordKey(uint64_t key) const; // 0 for keys beyond 32 bits
    // The first index entry at or after `from` with that key; the index size when none.
    size_t NextWithKey(uint64_t key, size_t from) const;
    const Entry* EntryAt(uint32_t dataOffset) const;
    // Reads n bytes at file offset `at` when they lie within the file; false otherwise.
    bool ReadAt(uint64_t at, void* out, uint32_t n);
    bool ReadMemHead(uint32_t data, uint32_t& first, uint32_t& count, uint8_t* size = nullptr);
    int AnswerWhole(uint32_t key, uint32_t size, uint8_t* buffer, int capacity);
    int AnswerPage(const uint8_t* request, int send, uint8_t* buffer, int capacity);
    int AnswerMemory(const uint8_t* request, int send, uint8_t* buffer, int capacity);
    bool ReadMemory(uint32_t a, uint8_t* out, uint32_t count);
    bool ReadEvents(uint32_t a, uint32_t areaKey, uint8_t* out, uint32_t count);

    int m_nRecords = 0;
    uint32_t m_dwModified = 0;
    uint32_t m_dwCreated = 0;
    CFile m_file;
    uint64_t m_nLength = 0;
    std::vector<uint8_t> m_data; // the whole file when it is small enough
    bool m_bBuffered = false;
    std::vector<Entry> m_index;
    using Slot = std::pair<uint32_t, size_t>; // a key or data offset, and the index entry
    std::vector<Slot> m_byKey;                // sorted: by key, then index order
    std::vector<Slot> m_byData;               // sorted by data offset
    int m_nMemBlock = 0;
};
