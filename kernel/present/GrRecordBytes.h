#pragma once
// Little-endian fields of the previous-generation graph records, read from and written into a
// fixed record head by offset.

#include <bit>
#include <cstdint>
#include <cstring>

namespace ph::old {

inline uint16_t GetU16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
inline int16_t GetI16(const uint8_t* p) {
    return static_cast<int16_t>(GetU16(p));
}
inline uint32_t GetU32(const uint8_t* p) {
    return uint32_t{GetU16(p)} | (uint32_t{GetU16(p + 2)} << 16);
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
inline void PutF32(uint8_t* p, float v) {
    PutU32(p, std::bit_cast<uint32_t>(v));
}

// A text field of `size` bytes into `dest` (the same size), always terminated: a field filled to
// its end loses its last character rather than being read past.
inline void GetText(char* dest, const uint8_t* p, size_t size) {
    std::memcpy(dest, p, size);
    dest[size - 1] = 0;
}
inline void PutText(uint8_t* p, const char* text, size_t size) {
    const size_t n = strnlen(text, size);
    std::memset(p, 0, size);
    std::memcpy(p, text, n);
}

} // namespace ph::old
