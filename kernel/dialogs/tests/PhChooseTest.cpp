/*
 * Runs the colour and font choosers against scripted dialogs and checks what each dialog starts
 * from, what comes back through the pointers and what is stored. Answers are queued before the
 * call that uses them. The colour tests keep the profile in memory, so the custom colours can be
 * set and inspected there.
 */
#include "kernel/dialogs/PhChoose.h"

#include "framework/gui/CommonDialog.h"
#include "framework/testsupport/MemorySettings.h"
#include "framework/testsupport/ScriptedDialogs.h"
#include "kernel/look/PhColors.h"
#include "kernel/base/PhProfile.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(PhChoose, ColourChoiceStoresTheColourAndCustomColours) {
    fw::test::MemorySettings settings;
    // The stored names count from 1 and hold hexadecimal text, so Color3 must turn up as
    // custom[2].
    PhWriteProfileString("Colors\\Custom", "Color3", "123456");
    fw::test::ScriptedDialogs dialogs;
    fw::CustomColors edited{};
    edited[0] = 0xABCDEF;
    dialogs.AnswerColor(0x00FF00, edited);
    COLORREF color = 0x0000FF;
    EXPECT_EQ(SetColorValue(&color), 1);
    EXPECT_EQ(color, 0x00FF00u);
    ASSERT_EQ(dialogs.ColorRequests().size(), 1u);
    EXPECT_EQ(dialogs.ColorRequests()[0].initial, 0x0000FFu);
    EXPECT_EQ(dialogs.ColorRequests()[0].custom[2], 0x123456u);
    // Color1 is not stored at this point, so the dialog is offered the default grey in that slot.
    EXPECT_EQ(dialogs.ColorRequests()[0].custom[0], 0xC0C0C0u);
    EXPECT_EQ(PhGetProfileString("Colors\\Custom", "Color1", ""), "ABCDEF");

    // The cancelled second choice must leave the colour of the first one in place.
    dialogs.CancelColor();
    EXPECT_EQ(SetColorValue(&color), IDCANCEL);
    EXPECT_EQ(color, 0x00FF00u);
}

TEST(PhChoose, CancelledColourChoiceWritesNothing) {
    fw::test::MemorySettings settings;
    fw::test::ScriptedDialogs dialogs;
    dialogs.CancelColor();
    COLORREF color = 7;
    EXPECT_EQ(SetColorValue(&color), IDCANCEL);
    EXPECT_EQ(color, 7u);
    // Cancelling must not even write the default custom colours.
    EXPECT_EQ(settings.Text(fw::RegRoot::CurrentUser).find("Custom"), std::string::npos);
}

TEST(PhChoose, FontChoiceGivesFaceAndWholePoints) {
    fw::test::ScriptedDialogs dialogs;
    LOGFONT lf{};
    std::strcpy(lf.lfFaceName, "Arial");
    lf.lfWeight = 400;
    int size = 10;
    dialogs.AnswerFont("Liberation Serif", 12, 700);
    EXPECT_EQ(SetFontValue(&size, &lf), IDOK);
    ASSERT_EQ(dialogs.FontRequests().size(), 1u);
    const fw::FontDialogRequest& r = dialogs.FontRequests()[0];
    EXPECT_TRUE(r.initFromLogFont);
    EXPECT_STREQ(r.logFont.lfFaceName, "Arial");
    EXPECT_EQ(r.logFont.lfHeight, fw::ScreenFontHeight(10)); // starts at the size set
    EXPECT_EQ(size, 12);
    EXPECT_STREQ(lf.lfFaceName, "Liberation Serif");
    EXPECT_EQ(lf.lfWeight, 700);

    dialogs.CancelFont();
    EXPECT_EQ(SetFontValue(&size, &lf), IDCANCEL);
    EXPECT_EQ(size, 12);
    EXPECT_STREQ(lf.lfFaceName, "Liberation Serif");
}
