#include "kernel/records/EmeModItem.h"

namespace {

constexpr size_t kDevType = 0;
constexpr size_t kModes = 2;
constexpr size_t kReserved = 4;
constexpr size_t kDayBegin = 6;

void PutU16(uint8_t* p, WORD v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

WORD GetU16(const uint8_t* p) {
    return static_cast<WORD>(p[0] | (p[1] << 8));
}

} // namespace

void EncodeEmeModItem(const EMEMODITEM& item, std::span<uint8_t, EMEMODITEM_SIZE> out) {
    uint8_t* p = out.data();
    PutU16(p + kDevType, item.devType);
    PutU16(p + kModes, item.modes);
    PutU16(p + kReserved, item.reserved);
    PutU16(p + kDayBegin, item.dayBegin);
}

EMEMODITEM DecodeEmeModItem(std::span<const uint8_t, EMEMODITEM_SIZE> in) {
    const uint8_t* p = in.data();
    EMEMODITEM item;
    item.devType = GetU16(p + kDevType);
    item.modes = GetU16(p + kModes);
    item.reserved = GetU16(p + kReserved);
    item.dayBegin = GetU16(p + kDayBegin);
    return item;
}
