// The main window's placement as the profile keeps it: what a closing window stores, what a start
// makes of it, and how "Rect" is written and read.

#include "app/WindowPlacement.h"

#include <gtest/gtest.h>

namespace {

using kexal::StoredPlacement;

// Each case goes the whole way: a closing window's placement is stored, and the stored form is
// turned into the placement of the next start.
TEST(WindowPlacement, ClosingStoresTheStateAndAStartShowsItSo) {
    const RECT normal{10, 20, 610, 420};
    struct Case {
        const char* what;
        UINT showCmd;
        UINT flags;
        int iconic, maxed; // stored
        UINT startShow;    // the next start's show command
        UINT startFlags;
    };
    // A minimized window's show command does not tell what it was before; the flag does. Minimized
    // from maximized is stored as iconic 1 and maxed 1, and starts minimized but restores to
    // maximized. The start's flags follow maxed alone, so a maximized window closed with flags 0
    // still starts with WPF_RESTORETOMAXIMIZED.
    const Case cases[] = {
        {"normal", SW_SHOWNORMAL, 0, 0, 0, SW_SHOWNORMAL, WPF_SETMINPOSITION},
        {"maximized", SW_SHOWMAXIMIZED, 0, 0, 1, SW_SHOWMAXIMIZED, WPF_RESTORETOMAXIMIZED},
        {"minimized from normal", SW_SHOWMINIMIZED, 0, 1, 0, SW_SHOWMINNOACTIVE,
         WPF_SETMINPOSITION},
        {"minimized from maximized", SW_SHOWMINIMIZED, WPF_RESTORETOMAXIMIZED, 1, 1,
         SW_SHOWMINNOACTIVE, WPF_RESTORETOMAXIMIZED},
    };
    for (const Case& c : cases) {
        WINDOWPLACEMENT closing;
        closing.showCmd = c.showCmd;
        closing.flags = c.flags;
        closing.rcNormalPosition = normal;
        const StoredPlacement stored = kexal::StoreOfPlacement(closing);
        EXPECT_EQ(stored.iconic, c.iconic) << c.what;
        EXPECT_EQ(stored.maxed, c.maxed) << c.what;
        EXPECT_EQ(CRect(stored.normal), CRect(normal)) << c.what;
        const WINDOWPLACEMENT start = kexal::PlacementOfStore(stored);
        EXPECT_EQ(start.showCmd, c.startShow) << c.what;
        EXPECT_EQ(start.flags, c.startFlags) << c.what;
        EXPECT_EQ(CRect(start.rcNormalPosition), CRect(normal)) << c.what;
        EXPECT_EQ(start.ptMinPosition.x, 0) << c.what;
        EXPECT_LT(start.ptMaxPosition.x, 0) << c.what;
    }
}

TEST(WindowPlacement, RectIsWrittenInFixedFieldsAndReadAsFourIntegers) {
    struct Case {
        const char* what;
        RECT written;
        const char* text;
    };
    // A field has at least four characters, the sign among them, filled with zeros: -12 becomes
    // "-012". A longer number widens its field, as 10000 does, so the reader must go by the blanks
    // and not by fixed columns.
    const Case written[] = {
        {"plain", {0, 0, 600, 400}, "0000 0000 0600 0400"},
        {"negative", {-12, -5, 588, 395}, "-012 -005 0588 0395"},
        {"wide", {-1000, 0, 10000, 9999}, "-1000 0000 10000 9999"},
    };
    for (const Case& c : written) {
        EXPECT_EQ(kexal::FormatPlacementRect(c.written).str(), c.text) << c.what;
        EXPECT_EQ(CRect(kexal::ParsePlacementRect(c.text)), CRect(c.written)) << c.what;
    }

    // What is read in place of a text that is missing, too short or gives no positive width and
    // height.
    const CRect standard(0, 0, 600, 400);
    struct Read {
        const char* what;
        const char* text;
        CRect rect;
    };
    // "abc def ghi jkl" reads as four zeros, and it is the resulting zero width that brings the
    // standard rectangle. "x010 0010 0600 0400" has one such zero but is still 600 wide and 390
    // high, so it is kept.
    const Read read[] = {
        {"missing", nullptr, standard},
        {"empty", "", standard},
        {"blanks between", "  20   30 620\t430 ", CRect(20, 30, 620, 430)},
        {"garbage", "abc def ghi jkl", standard},
        {"a field that does not read is 0", "x010 0010 0600 0400", CRect(0, 10, 600, 400)},
        {"a number ends at its first other character", "0010q 0020 0600z 0400",
         CRect(10, 20, 600, 400)},
        {"too short", "0010 0020", standard},
        {"zero width", "0100 0100 0100 0400", standard},
        {"zero height", "0100 0100 0600 0100", standard},
        {"turned over", "0600 0400 0000 0000", standard},
    };
    for (const Read& c : read)
        EXPECT_EQ(CRect(kexal::ParsePlacementRect(c.text)), c.rect) << c.what;
}

} // namespace
