#pragma once
// Little-endian fields of fixed records (and big-endian ones below), read from and written into a
// byte buffer by offset. The callers check that the record is whole before they read it.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace fw::le {

inline uint16_t GetU16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
inline int16_t GetI16(const uint8_t* p) {
    return static_cast<int16_t>(GetU16(p));
}
inline uint32_t GetU32(const uint8_t* p) {
    return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}
inline int32_t GetI32(const uint8_t* p) {
    return static_cast<int32_t>(GetU32(p));
}
inline uint64_t GetU64(const uint8_t* p) {
    return uint64_t{GetU32(p)} | (uint64_t{GetU32(p + 4)} << 32);
}
inline int64_t GetI64(const uint8_t* p) {
    return static_cast<int64_t>(GetU64(p));
}
inline float GetF32(const uint8_t* p) {
    return std::bit_cast<float>(GetU32(p));
}

inline void PutU16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
inline void PutU32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
inline void PutI32(uint8_t* p, int32_t v) {
    PutU32(p, static_cast<uint32_t>(v));
}
inline void PutU64(uint8_t* p, uint64_t v) {
    PutU32(p, static_cast<uint32_t>(v));
    PutU32(p + 4, static_cast<uint32_t>(v >> 32));
}
inline void PutI64(uint8_t* p, int64_t v) {
    PutU64(p, static_cast<uint64_t>(v));
}
inline void PutF32(uint8_t* p, float v) {
    PutU32(p, std::bit_cast<uint32_t>(v));
}

// A text field of `size` bytes into `dest` (the same size), always terminated: a field filled to
// its end loses its last character rather than being read past.
inline void GetText(char* dest, const uint8_t* p, size_t size) {
    std::memcpy(dest, p, size);
    dest[size - 1] = 0;
}
// The text zero-padded to `size` bytes; at most size - 1 characters, so it stays terminated.
inline void PutText(uint8_t* p, const char* text, size_t size) {
    const size_t n = strnlen(text, size - 1);
    std::memset(p, 0, size);
    std::memcpy(p, text, n);
}

} // namespace fw::le

// Big-endian fields, as the time-series recorders carry their integers.
namespace fw::be {

inline uint16_t GetU16(const uint8_t* p) {
    return static_cast<uint16_t>((p[0] << 8) | p[1]);
}
inline int16_t GetI16(const uint8_t* p) {
    return static_cast<int16_t>(GetU16(p));
}
inline uint32_t GetU32(const uint8_t* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}
inline int32_t GetI32(const uint8_t* p) {
    return static_cast<int32_t>(GetU32(p));
}
inline void PutU16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v >> 8);
    p[1] = static_cast<uint8_t>(v);
}
inline void PutU32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}

} // namespace fw::be
