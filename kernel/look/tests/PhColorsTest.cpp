/*
 * Checks how colour settings travel between the profile and the global settings, how a colour id
 * resolves to a colour, and how hex texts are read and written. The fixture tests put texts into
 * an in-memory store, call InitPhColors to load them, and read the result through
 * GetPhColorSettings or GetPhColor. The settings and the current scheme are global and outlive a
 * test, so the fixture puts both back afterwards.
 */
#include "kernel/look/PhColors.h"

#include "framework/core/RegistryStore.h"
#include "framework/testsupport/MemorySettings.h"
#include "kernel/base/PhProfile.h"

#include <gtest/gtest.h>

namespace {

class PhColorsFixture : public testing::Test {
protected:
    // The members are constructed before SetUp runs, so this load sees the empty in-memory store.
    // A test that writes profile texts has to call InitPhColors again.
    void SetUp() override { InitPhColors(); }
    void TearDown() override {
        SetPhColorScheme(PH_SCHEME_GRAPH);
        GetPhColorSettings() = DefaultPhColors();
    }
    std::string UserText() const { return settings_.Text(fw::RegRoot::CurrentUser); }

    fw::test::MemorySettings settings_;
};

} // namespace

TEST_F(PhColorsFixture, EmptyProfileGivesDefaultsAndWritesNothing) {
    const std::string before = UserText();
    InitPhColors();
    const PhColorSettings& c = GetPhColorSettings();
    EXPECT_EQ(c.panel, (std::array<COLORREF, 4>{0xC0C0C0, 0xFFFFFF, 0x808080, 0}));
    EXPECT_EQ(c.scheme[0][0], 0xFFFFFFu);
    EXPECT_EQ(c.scheme[1][0], 0u);
    for (int i = 1; i < PH_SCHEME_COLORS; ++i) {
        EXPECT_EQ(c.scheme[0][i], 0u) << i;
        EXPECT_EQ(c.scheme[1][i], 0xFFFFFFu) << i;
    }
    EXPECT_EQ(UserText(), before);
    EXPECT_EQ(UserText().find("Colors"), std::string::npos);
}

TEST_F(PhColorsFixture, PanelPresentWithoutGraphSectionMakesTheGraphSchemeBlack) {
    PhWriteProfileString("Colors", "Panel bk", "A0B0C0");
    PhWriteProfileString("Colors", "Panel value", "zz"); // unreadable: 0
    PhWriteProfileString("Colors\\Signal", "Value", "00FF00");
    InitPhColors();
    const PhColorSettings& c = GetPhColorSettings();
    // Once panel texts exist, an entry without a text reads as 0 and not as its default: the third
    // is 0 here, not 0x808080.
    EXPECT_EQ(c.panel, (std::array<COLORREF, 4>{0xA0B0C0, 0, 0, 0}));
    for (COLORREF v : c.scheme[0]) EXPECT_EQ(v, 0u);
    EXPECT_EQ(c.scheme[1][1], 0x00FF00u);
    EXPECT_EQ(c.scheme[1][0], 0u);
}

TEST_F(PhColorsFixture, SaveWritesHexTextsThatLoadBack) {
    PhColorSettings c = DefaultPhColors();
    c.panel[2] = RGB(0x12, 0x34, 0x56);
    c.scheme[1][8] = 0xABCDEF;
    GetPhColorSettings() = c;
    SavePhColors();
    // RGB puts red in the lowest byte, so the value is 0x563412, and the text is that number in
    // hex: blue comes first.
    EXPECT_EQ(PhGetProfileString("Colors", "Panel loli", ""), "563412");
    EXPECT_EQ(PhGetProfileString("Colors\\Graph", "Backgnd", ""), "FFFFFF");
    EXPECT_EQ(PhGetProfileString("Colors\\Graph", "Raster zero", ""), "000000");
    EXPECT_EQ(PhGetProfileString("Colors\\Signal", "Additional hili", ""), "ABCDEF");
    // Clears the settings in memory, so that the comparison below can succeed only with values
    // read from the store.
    GetPhColorSettings() = PhColorSettings{};
    InitPhColors();
    EXPECT_EQ(GetPhColorSettings(), c);
}

TEST_F(PhColorsFixture, ColorIdsPickPanelOrCurrentSchemeEntry) {
    PhColorSettings c;
    // Each value tells where it came from: 0x102 is panel entry 2, 0x2008 is entry 8 of scheme 1.
    for (int i = 0; i < 4; ++i) c.panel[i] = 0x100 + i;
    for (int k = 0; k < 2; ++k)
        for (int i = 0; i < 9; ++i) c.scheme[k][i] = 0x1000 * (k + 1) + i;
    GetPhColorSettings() = c;

    struct Case {
        int scheme, id;
        COLORREF expected;
    };
    // Panel ids give the same colour under both schemes. Id 4 is one past the four panel colours
    // and gives 0, while 64 + 3 loses its 64 and reads as panel entry 3, 0x103.
    const Case cases[] = {
        {0, PH_COLOR_VALUE, 0x1001},
        {1, PH_COLOR_VALUE, 0x2001},
        {0, PH_COLOR_PANEL_LOLI, 0x102},
        {1, PH_COLOR_PANEL_LOLI, 0x102},
        {1, PH_COLOR_ADDITIONAL_HILI, 0x2008},
        {0, PH_COLOR_BACKGND, 0x1000},
        {0, 41, 0},
        {1, 63, 0},
        {0, 4, 0},
        {0, 31, 0},         // past the tables: 0, never a stray read
        {0, 64 + 3, 0x103}, // bits above 32 are ignored
    };
    for (const Case& k : cases) {
        SetPhColorScheme(k.scheme);
        EXPECT_EQ(GetPhColor(k.id), k.expected) << "scheme " << k.scheme << " id " << k.id;
    }
    SetPhColorScheme(PH_SCHEME_SIGNAL);
    SetPhColorScheme(7); // not a scheme: the current one stays
    EXPECT_EQ(GetPhColorScheme(), 1);
}

TEST(PhColors, HexTextsReadAsTheProfileWritesThem) {
    struct Case {
        const char* text;
        COLORREF expected;
    };
    // Reading skips a leading space or "0x" and stops at the first character that is no hex digit,
    // keeping what came before: "12zz" gives 0x12, "zz" gives 0.
    const Case cases[] = {
        {"C0C0C0", 0xC0C0C0}, {"0xC0C0C0", 0xC0C0C0}, {"zz", 0}, {"", 0},
        {" ff", 0xFF},        {"12zz", 0x12},         {"0x", 0}, {"abcdef", 0xABCDEF},
        {nullptr, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(ph::ParseHexColor(c.text), c.expected) << (c.text ? c.text : "(null)");
    }
    EXPECT_EQ(ph::FormatHexColor(0xFF), "0000FF");
}

TEST(PhColors, CustomColorsDefaultAndRoundTrip) {
    fw::test::MemorySettings settings;
    auto colors = LoadPhCustomColors();
    for (COLORREF c : colors) EXPECT_EQ(c, 0xC0C0C0u);
    // Gives each slot its own grey. The value names count from 1, so index 15, 0x0F0F0F, is stored
    // as "Color16".
    for (int i = 0; i < PH_CUSTOM_COLORS; ++i) colors[i] = 0x010101 * i;
    SavePhCustomColors(colors);
    EXPECT_EQ(PhGetProfileString("Colors\\Custom", "Color16", ""), "0F0F0F");
    EXPECT_EQ(PhGetProfileString("Colors\\Custom", "Color1", ""), "000000");
    EXPECT_EQ(LoadPhCustomColors(), colors);
}
