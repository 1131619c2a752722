/*
 * Checks how menus are built from flat outlines and what the shared menus contain. MenuShape turns
 * a menu into one line of text, with submenus in brackets and each command followed by its number,
 * so that a single comparison covers order, nesting and identifiers.
 */
#include "kernel/records/SharedWindowMenus.h"

#include "kernel/testsupport/MenuShape.h"

#include <gtest/gtest.h>

namespace {

using kextest::MenuShape;

// A line is depth, command and text. Command 0 with a text opens a submenu, without one it is a
// separator. The separator at depth 1 after "c" closes "Deep" and lands in "Sub".
TEST(SharedWindowMenus, OutlineLinesNestByDepth) {
    const kex::MenuLine lines[] = {
        {0, 1, "a"},    {0, 0, nullptr}, {0, 0, "Sub"},   {1, 2, "b"},
        {1, 0, "Deep"}, {2, 3, "c"},     {1, 0, nullptr}, {1, 4, "d"},
        {0, 5, "e"},    {0, 0, "Last"},  {5, 6, "f"}, // too deep: the deepest submenu open
    };
    EXPECT_EQ(MenuShape(kex::MenuFromOutline("&Menu", lines)),
              "&Menu(a=1, -, Sub(b=2, Deep(c=3), -, d=4), e=5, Last(f=6))");
    EXPECT_EQ(MenuShape(kex::MenuFromOutline("Empty", {})), "Empty()");
}

// The caller supplies only the five titles, in this order.
TEST(SharedWindowMenus, FiveSharedMenusUnderTheWindowsTitles) {
    const auto menus =
        kex::SharedWindowMenus({"O&bject", "&Display", "&Setup", "&Windows", "&Help"});
    ASSERT_EQ(menus.size(), 5u);
    EXPECT_EQ(MenuShape(menus[0]),
              "O&bject(&Nový\tCtrl+N=48161, &Otevřít...\tCtrl+O=57601, O&tevři podle TVL=48019, -, "
              "Sp&rávce PC karet=48020, -, &Společný graf=48021, -, &Poslední otevřené=57616, -, "
              "&Konec=57665)");
    EXPECT_EQ(MenuShape(menus[1]),
              "&Display(&Panel nástrojů=59392, &Stavový řádek=59393, Správce &objektů=48011)");
    EXPECT_EQ(MenuShape(menus[2]), "&Setup(Standardní &rozsahy=48015, &Prostředí=48016, "
                                   "Vlastnosti příjmu &dat=48017, &Komunikace=48018)");
    EXPECT_EQ(MenuShape(menus[3]),
              "&Windows(&Přes sebe=57650, &Dlaždice=57651, &Vyrovnat ikony=57649)");
    EXPECT_EQ(MenuShape(menus[4]), "&Help(&Informace o výrobci=57664)");
    // Texts are held in the code page: one byte a character.
    EXPECT_EQ(menus[4].popup[0].text.GetLength(), 20);
}

} // namespace
