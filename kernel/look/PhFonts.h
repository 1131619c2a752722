#pragma once
// The shared fonts: the small basic font, the graph and print font descriptions with their sizes
// in points (section "Fonts" of the profile), and the four device fonts made for one device
// context between CreatePhFonts and DestroyPhFonts.

#include "framework/core/WinTypes.h"

class CDC;
class CFont;

// Numbers of GetPhFont.
inline constexpr int PH_FONT_GRAPH = 0;
inline constexpr int PH_FONT_GRAPH_TURNED = 1; // the graph font turned by 90 degrees
inline constexpr int PH_FONT_PRINT = 2;
inline constexpr int PH_FONT_PRINT_TITLE = 3; // the print font, half as large again, bold
inline constexpr int PH_FONT_BASIC = 4096;

// Numbers of the two font descriptions.
inline constexpr int PH_FONTDESC_GRAPH = 0;
inline constexpr int PH_FONTDESC_PRINT = 1;

// The module's font settings; the environment sheet edits a copy and assigns it back before
// SavePhFonts.
struct PhFontSettings {
    int basicSize = 7;      // "Basic font size", 6-30 on the sheet
    LOGFONT desc[2]{};      // graph and print font; only the face name is stored
    int size[2] = {10, 10}; // points
};
PhFontSettings& GetPhFontSettings();

// At library load: reads the settings, creates the basic font, forgets any device fonts.
void InitPhFonts();
// Writes the basic size and each description's size and face, then re-creates the basic font.
void SavePhFonts();
// Makes the four device fonts for the vertical resolution of `pDC` (a context that reports none
// counts as 96 pixels per inch). A second call replaces the fonts of the first.
void CreatePhFonts(CDC* pDC);
// Deletes the device fonts (also at library unload).
void DestroyPhFonts();
// PH_FONT_BASIC, or a device font 0-3 (null while not created); null for any other number.
CFont* GetPhFont(int number);

// Creates the device fonts for a context and destroys them when it goes out of scope.
class CPhFontsScope final {
public:
    explicit CPhFontsScope(CDC& dc) { CreatePhFonts(&dc); }
    ~CPhFontsScope() { DestroyPhFonts(); }
    CPhFontsScope(const CPhFontsScope&) = delete;
    CPhFontsScope& operator=(const CPhFontsScope&) = delete;
};

namespace ph {
// The character height of a font of `points` at `dpiY` pixels per inch: -(points * dpiY / 72),
// rounded as MulDiv rounds.
int FontHeightForPoints(int points, int dpiY);
// The size of the bold print title for a print size: size * 3 / 2, truncated.
inline int PrintTitlePoints(int printPoints) {
    return printPoints * 3 / 2;
}
} // namespace ph
