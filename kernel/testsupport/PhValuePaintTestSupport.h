#pragma once
// Values and paint records for the value painting tests.

#include "kernel/base/PhHelpers.h"
#include "kernel/model/PhValue.h"
#include "kernel/model/PhValuePaint.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace ph::test {

inline constexpr float kNo = PH_NOVALUE;

// A value with the given flags and samples from axis position `first`.
inline std::unique_ptr<CPhValue> MakeValue(DWORD flags, DWORD first,
                                           const std::vector<float>& samples) {
    auto value = std::make_unique<CPhValue>();
    value->m_dwFlags = flags;
    EXPECT_EQ(value->AllocMem(static_cast<DWORD>(samples.size()), 0, 0, 0, 0), 1);
    value->m_dwFirstPos = first;
    for (size_t i = 0; i < samples.size(); ++i) value->m_pValues[i] = samples[i];
    return value;
}

// A bit-set value showing `bitCount` bits.
inline std::unique_ptr<CPhValue> MakeBits(DWORD first, const std::vector<DWORD>& sets,
                                          int bitCount) {
    auto value = std::make_unique<CPhValue>();
    value->m_dwFlags = PH_VAL_BITS;
    EXPECT_EQ(value->AllocMem(static_cast<DWORD>(sets.size()), 0, 0, 0, 0), 1);
    value->m_dwFirstPos = first;
    value->m_nPenWidth = bitCount;
    for (size_t i = 0; i < sets.size(); ++i) value->SetBits(first + static_cast<DWORD>(i), sets[i]);
    return value;
}

inline PHPAINTVAL Record(RECT rect, float min, float max, DWORD first, DWORD last) {
    PHPAINTVAL paint;
    paint.rect = rect;
    paint.fDispMin = min;
    paint.fDispMax = max;
    paint.dwFirstPos = first;
    paint.dwLastPos = last;
    return paint;
}

} // namespace ph::test
