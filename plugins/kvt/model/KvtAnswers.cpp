/*
 * Decodes the recorder's answers into plain structs by fixed byte offsets, and builds the request
 * for a block of sample rows. The functions share no state and do no I/O: a caller passes the
 * received bytes in and gets values back. Packed-BCD fields go through FromBcdByte or BcdTime.
 * Outages are decoded in the recorder's order by DecodePowerOffList and put in time order by
 * OrderOutages as a separate step. NextRowBlock yields the row and block counts that
 * EncodeRowRequest takes.
 */
#include "plugins/kvt/model/KvtAnswers.h"

#include "framework/core/ByteFields.h"
#include "kernel/base/PhTime.h"
#include "kernel/base/PhTimeFunc.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace kvt {

namespace {

// Status
constexpr size_t ksMemoryError = 0;
constexpr size_t ksPowerOffs = 2;
constexpr size_t ksMode = 3;
constexpr size_t ksPowerConfig = 5;
constexpr size_t ksCurrents = 6;
constexpr size_t ksVoltages = 10;
constexpr size_t ksFreqs = 11;
constexpr size_t ksTemps = 12;
constexpr size_t ksByte13 = 13;
constexpr size_t ksByte14 = 14;
constexpr size_t ksCapacity = 16;
constexpr size_t ksSamples = 20;
constexpr size_t ksWriteRow = 24;
constexpr size_t ksEnd = 28;
constexpr size_t ksByte36 = 36;
constexpr size_t ksIntervalMin = 40;
constexpr size_t ksIntervalSec = 41;
constexpr size_t ksSerial = 42;
constexpr size_t ksPages = 44;
// The last field read: four bytes from 48 end exactly at kStatusSize, so nothing can be added
// behind it without a longer answer.
constexpr size_t ksHarmWord = 48;

// Notebook page 0
constexpr size_t kpName = 0;
constexpr size_t kpObjectCode = 32;
constexpr size_t kpText = 42;
constexpr size_t kpCtPrimary = 64;
constexpr size_t kpNeutralPrimary = 68;
constexpr size_t kpWord82 = 82;
constexpr size_t kpNominalPower = 90;
constexpr size_t kpVtPrimary = 98;
constexpr size_t kObjectCodeChars = 8;

// Installation
constexpr size_t kiByte10 = 10;
constexpr size_t kiVtSecondary = 19;
constexpr size_t kiCal40 = 24;
constexpr size_t kiCal200 = 26;

// Profile memory
constexpr size_t kmError = 0;
constexpr size_t kmBegin[2] = {1, 7};
// Both nibbles are above 9, so the marker cannot be mistaken for a packed-BCD year.
constexpr uint8_t kmIncomplete = 0xFF;

// An outage takes two entries, 8 bytes, so the 128-byte answer holds exactly kMaxOutages of them.
constexpr size_t kOutageEntry = 4;

// BcdToBuf converts in place, hence the local copy; 0x45 comes back as 45.
uint8_t FromBcdByte(uint8_t b) {
    uint8_t v = b;
    BcdToBuf(&v, 1);
    return v;
}

// A power-off list entry: BCD month, day, hour, minute.
int64_t OutageTime(const uint8_t* entry, int clockYear, int clockMonth) {
    // Entries carry no year, so a month later than the clock's must belong to the year before:
    // with the clock in month 2, an entry of month 12 gets the previous year and one of month 2
    // the current year. Start and end are judged separately, which lets an outage span the turn of
    // the year. Seconds stay 0.
    const int month = FromBcdByte(entry[0]);
    SYSTEMTIME t{};
    t.wYear = static_cast<uint16_t>(month > clockMonth ? clockYear - 1 : clockYear);
    t.wMonth = static_cast<uint16_t>(month);
    t.wDay = FromBcdByte(entry[1]);
    t.wHour = FromBcdByte(entry[2]);
    t.wMinute = FromBcdByte(entry[3]);
    return OurMktime(t);
}

} // namespace

int64_t BcdTime(const uint8_t* bcd) {
    uint8_t copy[kClockSize];
    std::memcpy(copy, bcd, kClockSize);
    CPhTime time;
    time.FromBcd(copy);
    return time.m_time;
}

// The fixed span extent guarantees 52 bytes, so no read is bounds-checked. Bytes that pack a count
// with a kind are passed on undivided.
KvtStatus DecodeStatus(std::span<const uint8_t, kStatusSize> answer) {
    const uint8_t* p = answer.data();
    KvtStatus s;
    s.memoryError = p[ksMemoryError];
    s.powerOffs = p[ksPowerOffs];
    s.mode = p[ksMode];
    s.powerConfig = p[ksPowerConfig];
    s.currents = p[ksCurrents];
    s.voltages = p[ksVoltages];
    s.freqs = p[ksFreqs];
    s.temps = p[ksTemps];
    s.byte13 = p[ksByte13];
    s.byte14 = p[ksByte14];
    s.capacity = fw::be::GetU32(p + ksCapacity);
    s.samples = fw::be::GetU32(p + ksSamples);
    s.writeRow = fw::be::GetU32(p + ksWriteRow);
    s.end = BcdTime(p + ksEnd);
    s.byte36 = p[ksByte36];
    // Minutes are widened to 64 bits before the scaling; BCD 0x15 and 0x30 give 15 * 60 + 30 = 930
    // seconds.
    s.interval =
        (int64_t{FromBcdByte(p[ksIntervalMin])} * 60 + FromBcdByte(p[ksIntervalSec])) * PH_SECOND;
    s.serial = fw::be::GetU16(p + ksSerial);
    s.pages = p[ksPages];
    s.harmWord = fw::be::GetU32(p + ksHarmWord);
    return s;
}

// Reads with fw::le, unlike the other decoders here, because the page is the program's own record
// and not the recorder's.
KvtNotebookPage0 DecodeNotebookPage0(std::span<const uint8_t, kPageSize> page) {
    const uint8_t* p = page.data();
    KvtNotebookPage0 n;
    fw::le::GetText(n.name, p + kpName, sizeof n.name);
    fw::le::GetText(n.objectCode, p + kpObjectCode, sizeof n.objectCode);
    fw::le::GetText(n.text, p + kpText, sizeof n.text);
    n.ctPrimary = fw::le::GetU32(p + kpCtPrimary);
    n.neutralPrimary = fw::le::GetU32(p + kpNeutralPrimary);
    n.word82 = fw::le::GetU16(p + kpWord82);
    n.nominalPower = fw::le::GetI16(p + kpNominalPower);
    n.vtPrimary = fw::le::GetU32(p + kpVtPrimary);
    return n;
}

CString ObjectCodeOf(const KvtNotebookPage0& page) {
    // Bounding the length at 8 means no terminator is needed within those characters, and bytes 8
    // and 9 never reach the result.
    return CString(page.objectCode, static_cast<int>(strnlen(page.objectCode, kObjectCodeChars)));
}

bool SameObjectCode(const char* a, const char* b) {
    for (size_t i = 0; i < kObjectCodeChars; ++i) {
        // Passing a negative char to std::tolower is undefined, so characters above 127 must be
        // made unsigned first.
        const auto x = static_cast<unsigned char>(a[i]);
        const auto y = static_cast<unsigned char>(b[i]);
        if (std::tolower(x) != std::tolower(y)) return false;
        // Both characters are equal here, so a zero ends both codes; stopping keeps the loop from
        // reading past the terminator of a shorter string.
        if (x == 0) return true;
    }
    return true;
}

KvtInstallation DecodeInstallation(std::span<const uint8_t> answer) {
    KvtInstallation inst;
    // Each read is guarded by size. With 10 bytes or fewer byte10 stays 0, which reads as
    // connection 0 through a voltage transformer.
    if (answer.size() > kiByte10) inst.byte10 = answer[kiByte10];
    if (answer.size() >= kInstallationSize) {
        inst.longForm = true;
        inst.vtSecondary = fw::be::GetU16(answer.data() + kiVtSecondary);
        inst.cal40 = fw::be::GetI16(answer.data() + kiCal40);
        inst.cal200 = fw::be::GetI16(answer.data() + kiCal200);
    }
    return inst;
}

KvtProfileMemory DecodeProfileMemory(std::span<const uint8_t, kProfileMemorySize> answer) {
    KvtProfileMemory m;
    m.error = answer[kmError];
    for (size_t i = 0; i < 2; ++i) {
        const uint8_t* bcd = answer.data() + kmBegin[i];
        // The marker is tested on the raw byte, before any BCD conversion. An incomplete profile
        // gets begin 0, so callers should look at complete and not at the time.
        m.complete[i] = bcd[0] != kmIncomplete;
        m.begin[i] = m.complete[i] ? BcdTime(bcd) : 0;
    }
    return m;
}

std::vector<KvtOutage> DecodePowerOffList(std::span<const uint8_t, kPowerOffListSize> answer,
                                          int count, int clockYear, int clockMonth) {
    std::vector<KvtOutage> outages;
    // The count comes from outside; clamping keeps a negative or too large one from reading beyond
    // the answer.
    const int n = std::clamp(count, 0, kMaxOutages);
    for (int i = 0; i < n; ++i) {
        // Outage i starts at byte 8 * i: outage 1 has its start at 8 and its end at 12.
        const uint8_t* start = answer.data() + 2 * i * kOutageEntry;
        if (FromBcdByte(start[0]) == 0) break;
        outages.push_back({OutageTime(start, clockYear, clockMonth),
                           OutageTime(start + kOutageEntry, clockYear, clockMonth)});
    }
    return outages;
}

void OrderOutages(std::vector<KvtOutage>& outages) {
    // Written as i + 1 < size so that an empty list does not wrap the unsigned size. Starts 50,
    // 60, 10, 20 fall at i = 1, and rotating there gives 10, 20, 50, 60. One rotation is enough
    // for a ring, which has a single fall; this is not a general sort.
    for (size_t i = 0; i + 1 < outages.size(); ++i) {
        if (outages[i].start > outages[i + 1].start) {
            std::rotate(outages.begin(), outages.begin() + static_cast<std::ptrdiff_t>(i + 1),
                        outages.end());
            return;
        }
    }
}

std::array<uint8_t, kRowRequestSize> EncodeRowRequest(uint32_t firstRow, int kind, int rows,
                                                      int rowSize, int blocks) {
    std::array<uint8_t, kRowRequestSize> r{};
    uint32_t address = firstRow;
    // Kind 2 with row 5 gives 0x80000005. The row index must stay below 2^30, or it would run into
    // the kind bits.
    if (kind > 0) address |= static_cast<uint32_t>(kind & 3) << 30;
    fw::be::PutU32(r.data(), address);
    // Only the low byte fits: 30 rows of 10 bytes are 300, sent as 44.
    r[4] = static_cast<uint8_t>(rows * rowSize);
    r[5] = static_cast<uint8_t>(blocks - 1);
    r[6] = static_cast<uint8_t>(rows);
    return r;
}

RowBlock NextRowBlock(uint32_t capacity, uint32_t position, int rowsPerBlock) {
    RowBlock block;
    // Guards the unsigned subtraction: a position at or past the end gives 0 rows and not a huge
    // number.
    const uint32_t left = capacity > position ? capacity - position : 0;
    // At least 1, because it is a divisor below.
    const auto per = static_cast<uint32_t>(std::max(rowsPerBlock, 1));
    block.rows = static_cast<int>(std::min(left, per));
    // With capacity 1000, position 900 and 30 rows per block, 100 rows are left: 30 rows in 3
    // blocks. From position 990 the last 10 rows make one short block, and blocks keeps its
    // default of 1.
    if (block.rows == static_cast<int>(per))
        block.blocks = static_cast<int>(std::min<uint32_t>(left / per, kMaxBlocks));
    return block;
}

} // namespace kvt
