#pragma once
// The answers of a KVT-family recorder to the requests of a reception, and the one request that
// carries more than a page number (22, a block of sample rows). Integers of the answers are
// big-endian; times are six packed-BCD bytes (year of century, month, day, hour, minute,
// second). Notebook pages hold the program's own little-endian records.
//
//   17  clock                 0 sent, 6 received (BCD time)
//   31  notebook page         1 sent (the page), 129 received (the page echoed, 128 bytes)
//   20  measurement status    0 sent, 52 received
//   57  profile memory status 0 sent, 24 received
//   38  installation block    0 sent, 16 received (below firmware 96) or 28
//   22  sample rows           5 sent (7 in the modem's packet mode), rows x row size + 5 received
//   21  power-off list        0 sent, 128 received

#include "framework/core/String.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace kvt {

inline constexpr int kCmdClock = 17;
inline constexpr int kCmdStatus = 20;
inline constexpr int kCmdPowerOffs = 21;
inline constexpr int kCmdRows = 22;
inline constexpr int kCmdNotebook = 31;
inline constexpr int kCmdInstallation = 38;
inline constexpr int kCmdProfileMemory = 57;

inline constexpr size_t kClockSize = 6;
inline constexpr size_t kPageSize = 128;
inline constexpr size_t kPageAnswerSize = 1 + kPageSize;
inline constexpr size_t kStatusSize = 52;
inline constexpr size_t kProfileMemorySize = 24;
inline constexpr size_t kShortInstallationSize = 16;
inline constexpr size_t kInstallationSize = 28;
inline constexpr size_t kPowerOffListSize = 128;
// Request 22: 5 bytes sent (7 in packet mode); its answer echoes 5 bytes before the rows.
inline constexpr size_t kRowRequestSize = 7;
inline constexpr size_t kRowRequestSent = 5;
inline constexpr size_t kRowAnswerSkip = 5;
// The firmware from which the installation block has 28 bytes.
inline constexpr uint16_t kFirmwareLongInstallation = 96;

// Time values from recorder BCD (the six bytes are not changed).
int64_t BcdTime(const uint8_t* bcd);

// Request 20 (52 bytes).
//    0 memory error   2 power-off events held   3 bit 0, bits 1-3 sampling mode, 6-7 power kind
//    5 power configuration (firmware 48 on): bits 0-1 powers (bit 2: one three-phase power),
//      bits 2-7 power flags
//    6 currents: bits 0-2 count, bit 3 power factors, bits 4-5 kind, bits 6-7 power-factor kind
//   10 voltages: bits 0-2 count, bits 4-5 kind   11 frequencies: bits 0-3 count, 4-7 kind
//   12 temperatures: bits 0-3 count, 4-7 kind    13 bit 0 contact, bits 1-7   14
//   16 u32 capacity (rows)   20 u32 samples   24 u32 row written next   28 BCD end of the record
//   36   40 BCD minutes and 41 BCD seconds of the interval   42 u16 serial number
//   44 notebook pages   48 u32 harmonics word (QDB, QDC)
struct KvtStatus {
    uint8_t memoryError = 0;
    uint8_t powerOffs = 0;
    uint8_t mode = 0; // byte 3
    uint8_t powerConfig = 0;
    uint8_t currents = 0;
    uint8_t voltages = 0;
    uint8_t freqs = 0;
    uint8_t temps = 0;
    uint8_t byte13 = 0;
    uint8_t byte14 = 0;
    uint32_t capacity = 0;
    uint32_t samples = 0;
    uint32_t writeRow = 0;
    int64_t end = 0;
    uint8_t byte36 = 0;
    int64_t interval = 0; // ms
    uint16_t serial = 0;
    uint8_t pages = 0;
    uint32_t harmWord = 0;
};
KvtStatus DecodeStatus(std::span<const uint8_t, kStatusSize> answer);

// Notebook page 0 (128 bytes, little-endian; as the settings side writes it).
//    0 name[32]   32 object code[10] (8 used)   42 text[22]   64 u32 CT primary (bit 31: 5 A)
//   68 u32 neutral CT primary   82 u16 word   90 i16 nominal power (kW)   98 u32 VT primary
// The reception keeps the first 104 bytes; the texts are always terminated (bytes 31, 41, 63).
inline constexpr size_t kPage0Kept = 104;
struct KvtNotebookPage0 {
    char name[32] = {};
    char objectCode[10] = {};
    char text[22] = {};
    uint32_t ctPrimary = 0;
    uint32_t neutralPrimary = 0;
    uint16_t word82 = 0;
    int16_t nominalPower = 0;
    uint32_t vtPrimary = 0;
};
KvtNotebookPage0 DecodeNotebookPage0(std::span<const uint8_t, kPageSize> page);
// The object code as compared with the node code: its first 8 characters.
CString ObjectCodeOf(const KvtNotebookPage0& page);
// Object codes compared as the recorders hold them: the first 8 characters, case ignored.
bool SameObjectCode(const char* a, const char* b);

// Request 38 (16 or 28 bytes).
//   10 bits 4-5 connection, bit 6 clear: through a voltage transformer
//   19 u16 VT secondary (28-byte form)   24 i16, 26 i16 the temperature calibration (tenths)
struct KvtInstallation {
    bool longForm = false;
    uint8_t byte10 = 0;
    uint16_t vtSecondary = 0; // long form only
    int16_t cal40 = 0;        // long form only
    int16_t cal200 = 0;
    uint32_t Connection() const { return (byte10 >> 4) & 3; }
    bool ViaVt() const { return (byte10 & 0x40) == 0; }
};
// The answer of either size; a size other than 16 or 28 gives the short form of what there is.
KvtInstallation DecodeInstallation(std::span<const uint8_t> answer);

// Request 57 (24 bytes): 0 error, 1 BCD begin of profile 1, 7 BCD begin of profile 2; a first
// byte 0xFF marks a profile that is not complete.
struct KvtProfileMemory {
    uint8_t error = 0;
    std::array<int64_t, 2> begin{};
    std::array<bool, 2> complete{};
};
KvtProfileMemory DecodeProfileMemory(std::span<const uint8_t, kProfileMemorySize> answer);

// Request 21 (128 bytes): 32 entries of BCD month, day, hour, minute; entry 2i the start and 2i+1
// the end of outage i; a start with month 0 ends the list.
struct KvtOutage {
    int64_t start = 0;
    int64_t end = 0;
};
inline constexpr int kMaxOutages = 16;
// At most `count` outages (and never more than 16) in the recorder's order. An entry's year is
// the clock's year, or the year before when its month is later than the clock's month (1-12).
std::vector<KvtOutage> DecodePowerOffList(std::span<const uint8_t, kPowerOffListSize> answer,
                                          int count, int clockYear, int clockMonth);
// The outages oldest first: the recorder's list is a ring; it starts after the first outage that
// begins later than the next one (from the first when the times never fall).
void OrderOutages(std::vector<KvtOutage>& outages);

// Request 22: the first row index (big-endian, the record kind in bits 30-31 when above 0), the
// low byte of rows x row size, and for the modem's packet mode the further blocks (blocks - 1)
// and the rows of each block.
std::array<uint8_t, kRowRequestSize> EncodeRowRequest(uint32_t firstRow, int kind, int rows,
                                                      int rowSize, int blocks);

// The rows of the next block of a ring of `capacity` rows read from `position`: as many as fit
// a block (`rowsPerBlock`) before the ring's end; a full block announces the further full blocks
// up to the ring's end, at most 50 in all.
struct RowBlock {
    int rows = 0;
    int blocks = 1;
};
RowBlock NextRowBlock(uint32_t capacity, uint32_t position, int rowsPerBlock);
inline constexpr int kMaxBlocks = 50;

} // namespace kvt
