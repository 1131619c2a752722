/*
 * Answers a recorder's commands from a fixed setup and one running number, the total of rows
 * recorded. The clock, the end of the record, the fill level and the write slot are all worked out
 * from that number on demand. Rows are not stored: a ring slot is mapped back to the latest row
 * index that falls on it, and the generator makes that row anew. Answer takes the mutex once and
 * then calls Status and Rows, which rely on it being held and take no lock themselves.
 */
#include "tools/recsim/KvtModel.h"

#include <algorithm>
#include <utility>

namespace recsim {

namespace {

// Keeps the last two decimal digits, one per nibble: 59 gives 0x59, and 125 gives 0x25.
uint8_t Bcd(int v) {
    return static_cast<uint8_t>(((v / 10) % 10) << 4 | (v % 10));
}

void PutU16(std::vector<uint8_t>& out, size_t at, uint16_t v) {
    out[at] = static_cast<uint8_t>(v >> 8);
    out[at + 1] = static_cast<uint8_t>(v);
}

void PutU32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (24 - 8 * i));
}

// Days since 1 January 1970 of a civil date, and back (proleptic Gregorian).
int64_t DaysOf(int y, int m, int d) {
    // Years are counted from March, so that the leap day is the last day of its year and the month
    // lengths follow one formula. 1 January 1970 becomes year 1969, day 306, and comes out as 0.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

} // namespace

int64_t SecondsOf(const CivilTime& t) {
    return DaysOf(t.year, t.month, t.day) * 86400 + t.hour * 3600 + t.minute * 60 + t.second;
}

CivilTime CivilOf(int64_t seconds) {
    int64_t days = seconds / 86400;
    int64_t rest = seconds % 86400;
    // Division rounds towards zero, so times before 1970 leave a negative rest. For -1 the rest
    // becomes 86399 and the day -1: 31 December 1969, 23:59:59.
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    const int64_t z = days + 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    // Takes the leap days out of the day count before dividing by 365, which keeps the year of the
    // era within 0 to 399.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months from March: 0 is March, 10 and 11 are January and February of the next civil year,
    // hence the year's correction below.
    const int64_t mp = (5 * doy + 2) / 153;
    CivilTime t;
    t.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    t.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    t.year = static_cast<int>(yoe + era * 400 + (t.month <= 2));
    t.hour = static_cast<int>(rest / 3600);
    t.minute = static_cast<int>(rest / 60 % 60);
    t.second = static_cast<int>(rest % 60);
    return t;
}

KvtModel::KvtModel(KvtSetup setup, RowGenerator rows, uint64_t recorded)
    : setup_(std::move(setup)), generator_(std::move(rows)), recorded_(recorded) {}

// The total is not capped at the capacity; Status and Rows derive the ring's state from it.
void KvtModel::Record(uint64_t rows) {
    std::lock_guard lock(mutex_);
    recorded_ += rows;
}

uint64_t KvtModel::Recorded() const {
    std::lock_guard lock(mutex_);
    return recorded_;
}

// Takes the lock itself, so code that already holds the mutex, such as Answer, repeats the sum
// instead of calling it: the mutex is not recursive.
CivilTime KvtModel::End() const {
    std::lock_guard lock(mutex_);
    return CivilOf(SecondsOf(setup_.begin) +
                   static_cast<int64_t>(recorded_) * setup_.intervalSeconds);
}

void KvtModel::PutBcd(std::vector<uint8_t>& out, const CivilTime& t) const {
    for (int v : {t.year % 100, t.month, t.day, t.hour, t.minute, t.second}) out.push_back(Bcd(v));
}

std::vector<uint8_t> KvtModel::Status() const {
    const KvtSetup& s = setup_;
    std::vector<uint8_t> b(52, 0);
    b[0] = s.memoryError;
    b[2] = static_cast<uint8_t>(std::min<size_t>(s.outages.size(), 255));
    b[3] = s.byte3;
    b[5] = s.byte5;
    b[6] = s.byte6;
    b[10] = s.byte10;
    b[11] = s.byte11;
    b[12] = s.byte12;
    b[13] = s.byte13;
    b[14] = s.byte14;
    // Only the divisor is raised to 1, against a division by zero; the capacity sent stays as set.
    const uint64_t capacity = std::max<uint32_t>(s.capacity, 1);
    PutU32(b, 16, s.capacity);
    // Rows held, then the slot written next: with a capacity of 50000 and 60000 rows recorded
    // these are 50000 and 10000.
    PutU32(b, 20, static_cast<uint32_t>(std::min<uint64_t>(recorded_, capacity)));
    PutU32(b, 24, static_cast<uint32_t>(recorded_ % capacity));
    std::vector<uint8_t> end;
    PutBcd(end, CivilOf(SecondsOf(s.begin) + static_cast<int64_t>(recorded_) * s.intervalSeconds));
    std::copy(end.begin(), end.end(), b.begin() + 28);
    b[36] = 1;
    b[40] = Bcd(s.intervalSeconds / 60);
    b[41] = Bcd(s.intervalSeconds % 60);
    PutU16(b, 42, s.serial);
    b[44] = static_cast<uint8_t>(s.pages.size());
    PutU32(b, 48, s.harmWord);
    return b;
}

// The ring holds at slot i the latest row recorded there.
std::vector<uint8_t> KvtModel::Rows(const std::vector<uint8_t>& request) const {
    // Needs at least five request bytes, which Answer checks before the call.
    std::vector<uint8_t> out(request.begin(), request.begin() + 5);
    const uint32_t address = (uint32_t{request[0]} << 24 | uint32_t{request[1]} << 16 |
                              uint32_t{request[2]} << 8 | request[3]) &
                             0x3FFFFFFFu;
    const size_t rowSize = static_cast<size_t>(std::max(setup_.rowSize, 1));
    // The byte asks for a size, not a row count: 100 bytes of 14-byte rows give 7 rows, and a size
    // below one row still gives one.
    const size_t rows = std::max<size_t>(request[4] / rowSize, 1);
    const uint64_t capacity = std::max<uint32_t>(setup_.capacity, 1);
    for (size_t r = 0; r < rows; ++r) {
        // A read past the last slot goes on at slot 0.
        const uint64_t slot = (address + r) % capacity;
        std::vector<uint8_t> row;
        if (slot < recorded_) {
            // With a capacity of 50000 and 60000 rows recorded, slot 5 holds row 50005, while slot
            // 10000, not yet overwritten, holds row 10000. The test above keeps the unsigned
            // subtraction from wrapping.
            const uint64_t index = slot + capacity * ((recorded_ - 1 - slot) / capacity);
            // Runs with the mutex held, so a generator must not call back into the model.
            row = generator_(index);
        }
        // Pads or cuts to the row size; a slot not yet recorded reads as zeros.
        row.resize(rowSize, 0);
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

std::optional<std::vector<uint8_t>> KvtModel::Answer(uint8_t command,
                                                     const std::vector<uint8_t>& data) {
    std::lock_guard lock(mutex_);
    switch (command) {
    case 17: {
        std::vector<uint8_t> out;
        PutBcd(out, CivilOf(SecondsOf(setup_.begin) +
                            static_cast<int64_t>(recorded_) * setup_.intervalSeconds));
        return out;
    }
    case 20:
        return Status();
    case 21: {
        std::vector<uint8_t> out(128, 0);
        // An entry takes 8 bytes, 4 for the start and 4 for the end, so 16 fill the block; the end
        // of entry 2 stands at byte 20.
        for (size_t i = 0; i < setup_.outages.size() && i < 16; ++i) {
            const KvtOutageEntry& o = setup_.outages[i];
            const CivilTime* ends[2] = {&o.start, &o.end};
            for (size_t k = 0; k < 2; ++k) {
                const size_t at = 8 * i + 4 * k;
                out[at] = Bcd(ends[k]->month);
                out[at + 1] = Bcd(ends[k]->day);
                out[at + 2] = Bcd(ends[k]->hour);
                out[at + 3] = Bcd(ends[k]->minute);
            }
        }
        return out;
    }
    case 22:
        // Too short to hold an address and a size: the command goes back to the simulator.
        if (data.size() < 5) return std::nullopt;
        return Rows(data);
    case 31: {
        if (data.empty()) return std::nullopt;
        std::vector<uint8_t> out{data[0]};
        out.resize(129, 0);
        // A page number past the last page still gets its full length, as zeros after the number.
        if (data[0] < setup_.pages.size())
            std::copy(setup_.pages[data[0]].begin(), setup_.pages[data[0]].end(), out.begin() + 1);
        return out;
    }
    case 38:
        return std::vector<uint8_t>(setup_.installation.begin(),
                                    setup_.installation.begin() +
                                        (setup_.firmware >= 96 ? 28 : 16));
    case 57:
        return std::vector<uint8_t>(setup_.profileMemory.begin(), setup_.profileMemory.end());
    default:
        return std::nullopt;
    }
}

} // namespace recsim
