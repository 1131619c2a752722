#pragma once
// The recorder of the KVT tests and benchmarks: a KVT 331/N (type word 0x006F, firmware 112,
// serial number 4711) recording 3 voltages, 3 currents with power factors, a frequency and a
// temperature (14-byte rows) every minute into a ring of 50,000 rows, from 1 March 2025 00:00;
// its notebook names the measurement and object "OBJ1" and holds 7 pages of comments; 3 outages.

#include "tools/recsim/KvtModel.h"

#include <memory>

namespace recsim {

inline constexpr int kKvtMonthRowSize = 14;
inline constexpr uint32_t kKvtMonthCapacity = 50000;
inline constexpr uint64_t kKvtMonthRows = 43200; // 30 days of minutes
inline constexpr uint16_t kKvtMonthType = 0x006F;
inline constexpr uint16_t kKvtMonthFirmware = 112;
inline constexpr uint16_t kKvtMonthSerial = 4711;

KvtSetup KvtMonthSetup();
// The raw row of minute `index`: U1-U3 (one byte each), I1-I3 (big-endian), PF1-PF3, f, T; now
// and then a value the recorder marks as missing.
std::vector<uint8_t> KvtMonthRow(uint64_t index);
// The model with `recorded` rows of the month's generator.
std::shared_ptr<KvtModel> MakeKvtMonth(uint64_t recorded = kKvtMonthRows);

} // namespace recsim
