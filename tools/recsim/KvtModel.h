#pragma once
// A KVT-family recorder for the simulator, written from the recorder's byte maps: its status,
// notebook, installation block, power-off list and profile memory, and a ring of sample rows
// that a generator fills as the recorder records. It answers
//   17 clock (BCD, the end of the record)        20 status (52 bytes)
//   21 power-off list (128 bytes)                22 rows from a ring index (bits 30-31 the record
//                                                   kind): byte 4 / the row size of them, at
//                                                   least one, after the 5 request bytes
//   31 a notebook page (the page number, 128 bytes)   38 installation (16 bytes, 28 from
//                                                   firmware 96)   57 profile memory (24 bytes)
// Integers big-endian, times six BCD bytes (year of century, month, day, hour, minute, second).

#include "tools/recsim/DeviceModel.h"

#include <array>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

namespace recsim {

// A civil date and time (Gregorian).
struct CivilTime {
    int year = 2000;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
};
// Seconds since 1 January 1970 and back.
int64_t SecondsOf(const CivilTime& t);
CivilTime CivilOf(int64_t seconds);

struct KvtOutageEntry {
    CivilTime start; // month, day, hour and minute are sent
    CivilTime end;
};

struct KvtSetup {
    // Status bytes of the record's layout as the recorder reports them.
    uint8_t byte3 = 0;  // bit 0, bits 1-3 sampling mode, bits 6-7 power kind
    uint8_t byte5 = 0;  // power configuration
    uint8_t byte6 = 0;  // currents
    uint8_t byte10 = 0; // voltages
    uint8_t byte11 = 0; // frequencies
    uint8_t byte12 = 0; // temperatures
    uint8_t byte13 = 0;
    uint8_t byte14 = 0;
    uint32_t harmWord = 0;
    uint8_t memoryError = 0;
    uint16_t serial = 0;
    uint16_t firmware = 112;
    int rowSize = 1;
    uint32_t capacity = 1;
    CivilTime begin; // the time of row 0
    int intervalSeconds = 60;
    std::vector<std::array<uint8_t, 128>> pages; // page 0, then the comment pages
    std::array<uint8_t, 28> installation{};
    std::vector<KvtOutageEntry> outages; // at most 16 are listed
    std::array<uint8_t, 24> profileMemory{};
};

class KvtModel final : public DeviceModel {
public:
    // The raw row of the record's row `index` (0 the first recorded), rowSize bytes.
    using RowGenerator = std::function<std::vector<uint8_t>(uint64_t index)>;

    KvtModel(KvtSetup setup, RowGenerator rows, uint64_t recorded);

    // The recorder goes on recording: `rows` more rows at the write row, the end later.
    void Record(uint64_t rows);
    uint64_t Recorded() const;
    // The end of the record: the begin plus the rows recorded times the interval.
    CivilTime End() const;

    std::optional<std::vector<uint8_t>> Answer(uint8_t command,
                                               const std::vector<uint8_t>& data) override;

private:
    std::vector<uint8_t> Status() const;
    std::vector<uint8_t> Rows(const std::vector<uint8_t>& request) const;
    void PutBcd(std::vector<uint8_t>& out, const CivilTime& t) const;

    mutable std::mutex mutex_;
    KvtSetup setup_;
    RowGenerator generator_;
    uint64_t recorded_ = 0;
};

} // namespace recsim
