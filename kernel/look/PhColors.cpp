/*
 * Keeps one in-memory set of colours plus the number of the current scheme, and moves the colours
 * between that state and the profile as hex text. InitPhColors fills the state, GetPhColor answers
 * lookups by id from it, and SavePhColors writes it back, so an edit made through
 * GetPhColorSettings counts at once but lasts only after a save. The scheme number is not stored.
 * The custom colours bypass this state: they go straight between the profile and the caller's
 * array.
 */
#include "kernel/look/PhColors.h"

#include "kernel/base/PhProfile.h"

#include <cctype>

namespace {

constexpr const char* kSection = "Colors";
constexpr const char* kSchemeSections[2] = {"Colors\\Graph", "Colors\\Signal"};
constexpr const char* kCustomSection = "Colors\\Custom";
constexpr const char* kPanelNames[PH_PANEL_COLORS] = {"Panel bk", "Panel hili", "Panel loli",
                                                      "Panel value"};
// The position is the colour id minus 32, so PH_COLOR_CURSOR (37) is entry 5. Reordering the names
// would attach stored colours to other ids.
constexpr const char* kEntryNames[PH_SCHEME_COLORS] = {"Backgnd", "Value",       "Scale",
                                                       "Raster",  "Raster zero", "Cursor",
                                                       "Grid",    "Additional",  "Additional hili"};
constexpr COLORREF kCustomDefault = 0xC0C0C0;

struct ColorState {
    PhColorSettings colors;
    int scheme = PH_SCHEME_GRAPH;
};

ColorState& State() {
    static ColorState state;
    return state;
}

// The current colour goes in as the default text, so an entry the profile lacks comes back
// unchanged after parsing.
COLORREF ReadColor(const char* section, const char* name, COLORREF current) {
    const CString def = ph::FormatHexColor(current);
    return ph::ParseHexColor(PhGetProfileString(section, name, def));
}

} // namespace

COLORREF ph::ParseHexColor(const char* text) {
    if (!text) return 0;
    // The character tests need values of 0 to 255; a plain char above 127 could be negative.
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    while (std::isspace(*p)) ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    // The prefix is skipped only if a hex digit follows. "0xFF" gives 255, while "0xg" stops at
    // the x and gives 0.
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && std::isxdigit(p[2])) p += 2;
    unsigned value = 0;
    for (; std::isxdigit(*p); ++p) {
        const int digit = std::isdigit(*p) ? *p - '0' : std::toupper(*p) - 'A' + 10;
        value = value * 16 + static_cast<unsigned>(digit); // wraps as "%x" into 32 bits
    }
    // The sign is applied modulo 2^32, so "-1" gives 0xFFFFFFFF.
    return negative ? 0u - value : value;
}

CString ph::FormatHexColor(COLORREF color) {
    CString text;
    text.Format("%06X", static_cast<unsigned>(color));
    return text;
}

const char* ph::SchemeEntryName(int entry) {
    return entry >= 0 && entry < PH_SCHEME_COLORS ? kEntryNames[entry] : "";
}

PhColorSettings& GetPhColorSettings() {
    return State().colors;
}

PhColorSettings DefaultPhColors() {
    PhColorSettings c;
    c.panel = {0xC0C0C0, 0xFFFFFF, 0x808080, 0x000000};
    c.scheme[PH_SCHEME_GRAPH].fill(0x000000);
    c.scheme[PH_SCHEME_GRAPH][0] = 0xFFFFFF;
    c.scheme[PH_SCHEME_SIGNAL].fill(0xFFFFFF);
    c.scheme[PH_SCHEME_SIGNAL][0] = 0x000000;
    return c;
}

void InitPhColors() {
    ColorState& s = State();
    s.scheme = PH_SCHEME_GRAPH;
    // An empty first panel name stands for a profile without colours; the other entries are not
    // looked at.
    if (PhGetProfileString(kSection, kPanelNames[0], "").IsEmpty()) {
        s.colors = DefaultPhColors();
        return;
    }
    // Zeroed first, so a scheme entry missing from the profile becomes 0 here, not its value from
    // DefaultPhColors.
    s.colors = PhColorSettings{};
    for (int i = 0; i < PH_PANEL_COLORS; ++i) {
        s.colors.panel[i] = ph::ParseHexColor(PhGetProfileString(kSection, kPanelNames[i], "0"));
    }
    for (int k = 0; k < 2; ++k) {
        for (int i = 0; i < PH_SCHEME_COLORS; ++i) {
            COLORREF& c = s.colors.scheme[k][i];
            c = ReadColor(kSchemeSections[k], kEntryNames[i], c);
        }
    }
}

void SavePhColors() {
    const PhColorSettings& c = State().colors;
    PhProfileBatch batch;
    for (int i = 0; i < PH_PANEL_COLORS; ++i) {
        PhWriteProfileString(kSection, kPanelNames[i], ph::FormatHexColor(c.panel[i]));
    }
    for (int k = 0; k < 2; ++k) {
        for (int i = 0; i < PH_SCHEME_COLORS; ++i) {
            PhWriteProfileString(kSchemeSections[k], kEntryNames[i],
                                 ph::FormatHexColor(c.scheme[k][i]));
        }
    }
    // New writes belong between the batch's construction and this call.
    batch.Commit();
}

void SetPhColorScheme(int scheme) {
    if (scheme == PH_SCHEME_GRAPH || scheme == PH_SCHEME_SIGNAL) State().scheme = scheme;
}

int GetPhColorScheme() {
    return State().scheme;
}

COLORREF GetPhColor(int id) {
    const ColorState& s = State();
    // The low five bits are the index and bit 32 picks the table: 37 gives scheme entry 5, 41
    // gives entry 9, which is past the end and yields 0.
    const int entry = id & 31;
    if (id & PH_COLOR_SCHEME) {
        return entry < PH_SCHEME_COLORS ? s.colors.scheme[s.scheme][entry] : 0;
    }
    return entry < PH_PANEL_COLORS ? s.colors.panel[entry] : 0;
}

std::array<COLORREF, PH_CUSTOM_COLORS> LoadPhCustomColors() {
    std::array<COLORREF, PH_CUSTOM_COLORS> colors{};
    const CString def = "0xC0C0C0"; // kCustomDefault as the profile stores it
    for (int i = 0; i < PH_CUSTOM_COLORS; ++i) {
        CString name;
        // Names count from 1, the array from 0: colors[0] is "Color1". SavePhCustomColors must use
        // the same numbering.
        name.Format("Color%d", i + 1);
        colors[i] = ph::ParseHexColor(PhGetProfileString(kCustomSection, name, def));
    }
    static_assert(kCustomDefault == 0xC0C0C0);
    return colors;
}

void SavePhCustomColors(const std::array<COLORREF, PH_CUSTOM_COLORS>& colors) {
    PhProfileBatch batch;
    for (int i = 0; i < PH_CUSTOM_COLORS; ++i) {
        CString name;
        name.Format("Color%d", i + 1);
        PhWriteProfileString(kCustomSection, name, ph::FormatHexColor(colors[i]));
    }
    batch.Commit();
}
