#pragma once
// EMEMODITEM: how records of one device type are stored when received. The same 8 bytes in an
// object file's table and in the modes dialog (little-endian):
//   0 u16 device type id | 2 u16 modes: bit 0 new records only, bits 8-10 store mode
//   4 u16 reserved 0     | 6 u16 day-begin hour 0-23

#include "framework/core/WinTypes.h"

#include <cstdint>
#include <span>

inline constexpr size_t EMEMODITEM_SIZE = 8;

// Store modes (bits 8 to 10 of the modes).
enum EmeStoreMode : int {
    EME_STORE_WHOLE = 0,
    EME_STORE_DAYS = 1,
    EME_STORE_WEEKS = 2,
    EME_STORE_MONTHS = 3,
    EME_STORE_QUARTERS = 4,
    EME_STORE_YEARS = 5,
};

inline constexpr WORD EMEMOD_NEW_ONLY = 0x0001;
inline constexpr WORD EMEMOD_STORE_MASK = 0x0700;
inline constexpr int EMEMOD_STORE_SHIFT = 8;

struct EMEMODITEM {
    WORD devType = 0;
    WORD modes = 0;
    WORD reserved = 0;
    WORD dayBegin = 0;

    bool NewOnly() const { return (modes & EMEMOD_NEW_ONLY) != 0; }
    int StoreMode() const { return (modes & EMEMOD_STORE_MASK) >> EMEMOD_STORE_SHIFT; }
    // The modes word of a receive choice (0 all, 1 new only) and a store mode; other bits 0.
    static WORD MakeModes(int newOnly, int storeMode) {
        return static_cast<WORD>((newOnly & 1) | ((storeMode & 7) << EMEMOD_STORE_SHIFT));
    }
    friend bool operator==(const EMEMODITEM&, const EMEMODITEM&) = default;
};

void EncodeEmeModItem(const EMEMODITEM& item, std::span<uint8_t, EMEMODITEM_SIZE> out);
EMEMODITEM DecodeEmeModItem(std::span<const uint8_t, EMEMODITEM_SIZE> in);
