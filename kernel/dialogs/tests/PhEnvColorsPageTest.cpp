#include "kernel/dialogs/PhEnvColorsPage.h"

#include "framework/core/Resources.h"
#include "kernel/look/PhEnvSheet.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

class EnvColorsPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        fw::RegisterResourceModule("EnvColorsPageTest").AddStrings(PhEnvSheetStrings());
        for (int i = 0; i < PH_PANEL_COLORS; ++i) colors_.panel[i] = 0x100 + i;
        for (int s = 0; s < 2; ++s)
            for (int i = 0; i < PH_SCHEME_COLORS; ++i) colors_.scheme[s][i] = 0x1000 * (s + 1) + i;
    }
    void TearDown() override { fw::UnregisterResourceModule("EnvColorsPageTest"); }

    PhColorSettings colors_;
};

TEST_F(EnvColorsPageTest, RadioButtonsSwitchSetCountLabelsAndColours) {
    ph::EnvColorsModel page(colors_);
    struct Case {
        int set, count;
        const char* lastLabel;
        COLORREF lastColor;
    };
    const Case cases[] = {{ph::ENV_SET_PANEL, 4, "Values", 0x103},
                          {ph::ENV_SET_GRAPH, 9, "Bolded other data", 0x1008},
                          {ph::ENV_SET_SIGNAL, 9, "Bolded other data", 0x2008}};
    EXPECT_EQ(page.ActSet(), ph::ENV_SET_PANEL);
    for (const Case& c : cases) {
        page.SetActObjType(c.set);
        ASSERT_EQ(page.Count(), c.count);
        EXPECT_EQ(page.Label(c.count - 1).str(), c.lastLabel);
        ASSERT_NE(page.Color(c.count - 1), nullptr);
        EXPECT_EQ(*page.Color(c.count - 1), c.lastColor);
        EXPECT_EQ(page.Color(c.count), nullptr);
        EXPECT_EQ(page.Color(-1), nullptr);
    }
    // Editing goes into the sheet's copy.
    page.SetActObjType(ph::ENV_SET_SIGNAL);
    *page.Color(0) = 0xFF;
    EXPECT_EQ(colors_.scheme[1][0], 0xFFu);
    EXPECT_EQ(page.Label(0).str(), "Graph background");
}

TEST_F(EnvColorsPageTest, FontText) {
    LOGFONT font{};
    std::strcpy(font.lfFaceName, "Arial");
    EXPECT_EQ(ph::EnvColorsModel::FontText(font, 12).str(), "Arial , 12");
}

} // namespace
