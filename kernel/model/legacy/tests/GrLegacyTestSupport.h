#pragma once
// Test helpers for the previous-generation records: loading under an upgrade level, behind a few
// leading bytes so that stored file positions can be checked.

#include "framework/core/Archive.h"
#include "framework/core/File.h"
#include "kernel/base/PhUpgradeLevel.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace phtest {

// Bytes in front of every record, so that a file position is not its offset in the record.
inline constexpr unsigned kLeadBytes = 3;

// Loads the record after kLeadBytes leading bytes at the upgrade level (set back to 0 after).
template <class T> void LoadAtLevel(T& object, int level, const std::vector<uint8_t>& record) {
    std::vector<uint8_t> bytes(kLeadBytes, 0xEE);
    bytes.insert(bytes.end(), record.begin(), record.end());
    CMemFile file(std::move(bytes));
    CArchive ar(&file, CArchive::load);
    uint8_t lead[kLeadBytes];
    ar.Read(lead, kLeadBytes);
    SetUpgradeFlag(level);
    try {
        object.Serialize(ar);
    } catch (...) {
        SetUpgradeFlag(0);
        throw;
    }
    SetUpgradeFlag(0);
}

} // namespace phtest
