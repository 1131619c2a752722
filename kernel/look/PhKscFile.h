#pragma once
// The colour scheme file ".ksc": 88 bytes, no header, each colour a 32-bit little-endian colour
// value (byte 0 red, 1 green, 2 blue, 3 zero):
//   bytes  0-15: the four panel colours (background, lit edge, dark edge, value text)
//   bytes 16-51: the nine graph-scheme colours (background, value, scale, raster, raster zero,
//                cursor, grid, additional, additional highlight)
//   bytes 52-87: the nine signal-scheme colours, in the same order

#include "kernel/look/PhColors.h"

#include <cstdint>
#include <span>
#include <vector>

inline constexpr int PH_KSC_COLORS = PH_PANEL_COLORS + 2 * PH_SCHEME_COLORS;
inline constexpr int PH_KSC_SIZE = 4 * PH_KSC_COLORS;

namespace ph {
std::vector<uint8_t> EncodeKsc(const PhColorSettings& colors);
// Fills the colours the bytes hold whole, in file order, and leaves the others as they are;
// bytes past the 88 are ignored. Returns the number of colours filled.
int DecodeKsc(std::span<const uint8_t> bytes, PhColorSettings& colors);
} // namespace ph

// The file forms; a file that cannot be opened, read or written throws CFileException.
// Returns the number of colours filled.
int LoadPhKscFile(const char* path, PhColorSettings& colors);
void SavePhKscFile(const char* path, const PhColorSettings& colors);
