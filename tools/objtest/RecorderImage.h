#pragma once
// The memory of the test recorder type's recorder (TestDevice.h), which the recorder simulator
// and the in-process recorder (MemoryRecorder.h) serve alike. Little-endian:
//
//   0   u16 number of records | 2 u16 object number | 4 u32 0
//   8   the directory, one entry of 48 bytes per record:
//       +0 i64 begin time (ms) | +8 u32 samples N | +12 u32 address of the first sample
//       +16 u32 step (ms) | +20 u16 values V | +22 u16 0 | +24 name[24], zero-terminated
//   then each record's samples: N rows of V f32, row i at begin + i x step.

#include <cstdint>
#include <string>
#include <vector>

namespace testdev {

inline constexpr uint32_t kImageHeadSize = 8;
inline constexpr uint32_t kImageEntrySize = 48;
inline constexpr uint32_t kImageNameSize = 24;
// The most record bytes one memory read brings (a 252-byte answer less the 5 request bytes).
inline constexpr uint32_t kMaxReadBytes = 247;
inline constexpr int kCmdMemoryRead = 22;

struct ImageRecord {
    std::string name;
    int64_t begin = 0;
    uint32_t samples = 0;
    int64_t step = 60000;
    int values = 2;
    uint32_t seed = 1; // the samples of value v are Samples(samples, seed, v)
};

// The memory holding these records, their samples back to back after the directory.
std::vector<uint8_t> BuildImage(uint16_t objectNumber, const std::vector<ImageRecord>& records);

} // namespace testdev
