/*
 * Converts between EMEMODITEM and its 8 stored bytes, each field at a fixed offset, so neither
 * struct padding nor the machine's byte order reaches the stored form. Both directions pass every
 * bit on unchanged, the reserved word included, and check no ranges.
 */
#include "kernel/records/EmeModItem.h"

#include "framework/core/ByteFields.h"

namespace {

constexpr size_t kDevType = 0;
constexpr size_t kModes = 2;
constexpr size_t kReserved = 4;
constexpr size_t kDayBegin = 6;

} // namespace

void EncodeEmeModItem(const EMEMODITEM& item, std::span<uint8_t, EMEMODITEM_SIZE> out) {
    uint8_t* p = out.data();
    fw::le::PutU16(p + kDevType, item.devType);
    fw::le::PutU16(p + kModes, item.modes);
    fw::le::PutU16(p + kReserved, item.reserved);
    fw::le::PutU16(p + kDayBegin, item.dayBegin);
}

EMEMODITEM DecodeEmeModItem(std::span<const uint8_t, EMEMODITEM_SIZE> in) {
    const uint8_t* p = in.data();
    EMEMODITEM item;
    item.devType = fw::le::GetU16(p + kDevType);
    item.modes = fw::le::GetU16(p + kModes);
    item.reserved = fw::le::GetU16(p + kReserved);
    item.dayBegin = fw::le::GetU16(p + kDayBegin);
    return item;
}
