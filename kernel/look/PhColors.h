#pragma once
// The shared colours: four panel colours and two schemes of nine colours (graph and signal),
// kept in section "Colors" of the profile as "%06X" texts of colour values (red in the low byte),
// and the sixteen custom colours of the colour dialog.

#include "framework/core/String.h"
#include "framework/core/WinTypes.h"

#include <array>

// Colour ids of GetPhColor: 0-3 the panel colours, 32-40 the entries of the current scheme.
inline constexpr int PH_COLOR_PANEL_BK = 0;
inline constexpr int PH_COLOR_PANEL_HILI = 1;
inline constexpr int PH_COLOR_PANEL_LOLI = 2;
inline constexpr int PH_COLOR_PANEL_VALUE = 3;
inline constexpr int PH_COLOR_SCHEME = 32; // bit of a scheme entry
inline constexpr int PH_COLOR_BACKGND = 32;
inline constexpr int PH_COLOR_VALUE = 33;
inline constexpr int PH_COLOR_SCALE = 34;
inline constexpr int PH_COLOR_RASTER = 35;
inline constexpr int PH_COLOR_RASTER_ZERO = 36;
inline constexpr int PH_COLOR_CURSOR = 37;
inline constexpr int PH_COLOR_GRID = 38;
inline constexpr int PH_COLOR_ADDITIONAL = 39;
inline constexpr int PH_COLOR_ADDITIONAL_HILI = 40;

inline constexpr int PH_PANEL_COLORS = 4;
inline constexpr int PH_SCHEME_COLORS = 9;
inline constexpr int PH_CUSTOM_COLORS = 16;
inline constexpr int PH_SCHEME_GRAPH = 0;
inline constexpr int PH_SCHEME_SIGNAL = 1;

// The module's colours; the environment sheet edits a copy and assigns it back before
// SavePhColors.
struct PhColorSettings {
    std::array<COLORREF, PH_PANEL_COLORS> panel{};
    std::array<std::array<COLORREF, PH_SCHEME_COLORS>, 2> scheme{}; // graph, signal
    bool operator==(const PhColorSettings&) const = default;
};
PhColorSettings& GetPhColorSettings();
// The colours of an empty profile: white graph background with black entries, black signal
// background with white entries, panel 0xC0C0C0, 0xFFFFFF, 0x808080, 0.
PhColorSettings DefaultPhColors();

// At library load: scheme 0, colours from the profile, or the defaults when "Panel bk" is
// missing or empty (nothing is written then).
void InitPhColors();
// Writes the four panel colours and the eighteen scheme colours.
void SavePhColors();
// 0 graph, 1 signal; any other number is ignored.
void SetPhColorScheme(int scheme);
int GetPhColorScheme();
// A scheme entry of the current scheme (id with bit 32) or a panel colour; an id past the
// nine entries or the four panel colours gives 0.
COLORREF GetPhColor(int id);

// The custom colours of "Colors\Custom" ("Color1" to "Color16", default 0xC0C0C0).
std::array<COLORREF, PH_CUSTOM_COLORS> LoadPhCustomColors();
void SavePhCustomColors(const std::array<COLORREF, PH_CUSTOM_COLORS>& colors);

namespace ph {
// A stored colour text read as "%x" reads it: blanks, an optional sign and "0x", hex digits
// up to the first other character; no digit gives 0.
COLORREF ParseHexColor(const char* text);
// "%06X" of a colour value.
CString FormatHexColor(COLORREF color);
// The registry names of the nine scheme entries, in their order.
const char* SchemeEntryName(int entry);
} // namespace ph
