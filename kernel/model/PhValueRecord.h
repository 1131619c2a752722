#pragma once
// The archive record of a value (CPhValue), little-endian, no padding. It is read and written in
// two fixed parts with the sample block behind them:
//
//   head, 160 bytes                          tail, 52 bytes (1076 for a bit set)
//     0 flags u32          132 n u32            0 comment char[32]
//     4 name char[16]      136 first pos u32   32 bit names char[32][32]   (bit sets only)
//    20 unit char[16]      140 m u32            then: pen width i32, header size u32,
//    36 class char[32]     144 colour u32             reserve 1 u32, reserve 2 u32,
//    68 add. name [16]     148 scale i32              block size u32
//    84 add. unit [16]     152 add. scale i32
//   100 add. class [32]    156 spare u32
//
// The block follows: header area, n samples, [n second samples], [m change values, m change
// positions]. The comment starts the tail: its file offset is kept to rewrite it in place.
// Texts are written up to their terminating zero and padded with zeros (a full field is cut to its
// size less one); read, they end at the first zero or the field's size less one.

#include "framework/core/WinTypes.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace ph {

inline constexpr size_t kValueHeadSize = 160;
inline constexpr size_t kValueCommentSize = 32;
inline constexpr size_t kValueBitNamesSize = 32 * 32;
// The tail's numbers behind the comment and bit names: pen width .. block size.
inline constexpr size_t kValueTailNumbersSize = 20;

// Head offsets.
inline constexpr size_t kValFlags = 0;
inline constexpr size_t kValName = 4;
inline constexpr size_t kValUnit = 20;
inline constexpr size_t kValClass = 36;
inline constexpr size_t kValAddName = 68;
inline constexpr size_t kValAddUnit = 84;
inline constexpr size_t kValAddClass = 100;
inline constexpr size_t kValCount = 132;
inline constexpr size_t kValFirstPos = 136;
inline constexpr size_t kValAddCount = 140;
inline constexpr size_t kValColor = 144;
inline constexpr size_t kValScale = 148;
inline constexpr size_t kValAddScale = 152;
inline constexpr size_t kValSpare = 156;

// Everything of a value's record but its block.
struct ValueRecord {
    DWORD flags = 0;
    char name[16] = {};
    char unit[16] = {};
    char valClass[32] = {};
    char addName[16] = {};
    char addUnit[16] = {};
    char addClass[32] = {};
    DWORD count = 0;
    DWORD firstPos = 0;
    DWORD addCount = 0;
    COLORREF color = 0;
    int32_t scale = 0;
    int32_t addScale = 0;
    DWORD spare = 0;
    char comment[32] = {};
    char bitNames[32][32] = {};
    int32_t penWidth = 0;
    DWORD headerSize = 0;
    DWORD reserve1 = 0;
    DWORD reserve2 = 0;
    DWORD blockSize = 0;
};

// 52, or 1076 when the flags mark a bit set (0x0004).
size_t ValueTailSize(DWORD flags);

void EncodeValueHead(const ValueRecord& record, std::span<uint8_t, kValueHeadSize> out);
void DecodeValueHead(std::span<const uint8_t, kValueHeadSize> in, ValueRecord& record);
// The tail for the record's flags; `out` and `in` are ValueTailSize(record.flags) long (a
// shorter span throws std::length_error).
void EncodeValueTail(const ValueRecord& record, std::span<uint8_t> out);
void DecodeValueTail(std::span<const uint8_t> in, ValueRecord& record);

// Bounded copies between a fixed text field and a zero-terminated text: at most size - 1
// characters, the rest of the field zero.
void SetField(char* field, size_t size, const char* text);

} // namespace ph
