#pragma once
// The type word of a KVT-family recorder (16 bits, sent in its identification and kept in every
// record): which of the four models it is, its options and its display name.
//
//   word & 0x3900   0x0100 QDA, 0x0900 QDB, 0x1100 QDC, anything else KVT
//   KVT             bits 2-3, 0-1, 5 the three digits; bit 4 "2-" (two transformers); bit 6 "N"
//   QDB, QDC        bits 2, 1, 0 the options "E", "R", "T"
//   QDA             low byte 2 "01", else "34"
//   bit 8           an interface by bits 9-10: 0x200 "/CAN", 0x400 "/485", 0x600 "/232"

#include "framework/core/String.h"

#include <array>
#include <cstdint>

namespace kvt {

enum class Model { Kvt, Qda, Qdb, Qdc };

Model ModelOf(uint16_t typeWord);
// QDB and QDC: 16-bit voltage samples, harmonics, calibrated temperatures.
bool IsLongU(uint16_t typeWord);
// The words of the QDA, QDB and QDC (and KVT words with an interface): any of bits 8, 11, 12
// and 13. Such recorders decide their voltage transformer in the installation block and name
// their power factors by a status bit.
bool HasExtendedWord(uint16_t typeWord);
// The high byte has any of bits 0, 3 and 4: a power-factor code of -100 then reads 2.0.
bool PfMinusHundredIsTwo(uint16_t typeWord);

// The display name (at most kMaxTypeName characters).
CString TypeName(uint16_t typeWord);
inline constexpr int kMaxTypeName = 15;

// The sub-types of the new-device menu, in menu order.
inline constexpr std::array<int32_t, 24> kSubTypes = {
    0x0007, 0x0047, 0x000F, 0x004F, 0x002F, 0x006F, 0x001F, 0x005F, 0x003F, 0x007F, 0x0102, 0x0101,
    0x0302, 0x0301, 0x0900, 0x0902, 0x0903, 0x1100, 0x1102, 0x1703, 0x1107, 0x1307, 0x1507, 0x1707};

} // namespace kvt
