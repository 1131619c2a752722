/*
 * Checks the card dialog's logic without opening a window: first the card state, then the geometry
 * of tabs, pages and screen. The state takes a list in Prepare, which fills up the last row, and
 * is then driven by wanting a card, rotating its row to the front and making it current. Card ids
 * are 100 plus the card's number, so a test can follow a card through the rotations. The geometry
 * functions get plain rectangles and sizes, with the expected results written out.
 */
#include "kernel/records/CardLayout.h"

#include "framework/core/Resources.h"

#include <gtest/gtest.h>

namespace {

using ph::CardState;

// Cards with string ids 100, 101, … ; `disabled` lists the positions made disabled.
std::vector<std::unique_ptr<CCardDlgClass>> MakeCards(int n, std::vector<int> disabled = {}) {
    std::vector<std::unique_ptr<CCardDlgClass>> cards;
    for (int i = 0; i < n; ++i) {
        const bool off = std::find(disabled.begin(), disabled.end(), i) != disabled.end();
        // The order index -1 leaves the card without one of its own; Prepare then gives it its
        // position.
        cards.push_back(std::make_unique<CCardDlgClass>(100 + i, -1, off ? FALSE : TRUE));
    }
    return cards;
}

UINT IdAt(const CardState& s, int position) {
    return s.Card(position).m_nStringId;
}

// Shows the wanted card the way the dialog does: row to the front, then current.
void Show(CardState& s) {
    // The rotation moves the wanted card along with its row: position 4 rotated by 3 becomes
    // position 1, and that one is then made current.
    s.Rotate(s.RotationForWanted());
    s.MakeWantedCurrent();
}

TEST(CardStateTest, FiveCardsThreePerRowMakeTwoRowsAndOneFiller) {
    CardState s;
    s.Prepare(MakeCards(5), 3, 0, true);
    EXPECT_EQ(s.Rows(), 2);
    ASSERT_EQ(s.Count(), 6);
    EXPECT_EQ(s.EnabledCount(), 5);
    EXPECT_TRUE(s.Card(5).IsFiller());
    EXPECT_FALSE(s.Card(5).m_bEnabled);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(s.Card(i).m_nOrder, i);
    EXPECT_EQ(s.Current(), -1);
    EXPECT_EQ(s.CurrentNumber(), -1);
    EXPECT_TRUE(s.CanLayout());
}

TEST(CardStateTest, GivenOrderIndexesAreKept) {
    auto cards = MakeCards(3);
    cards[1]->m_nOrder = 7;
    CardState s;
    s.Prepare(std::move(cards), 3, 0, true);
    EXPECT_EQ(s.Card(0).m_nOrder, 0);
    EXPECT_EQ(s.Card(1).m_nOrder, 7);
    // The order indexes are now 0, 7 and 2. Card 1 answers to 7 alone, so asking for 1 finds
    // nothing although position 1 exists.
    ASSERT_TRUE(s.WantOrder(7));
    EXPECT_EQ(s.Wanted(), 1);
    EXPECT_FALSE(s.WantOrder(1));
}

TEST(CardStateTest, WantedCardIsCorrectedWhenPrepared) {
    CardState s;
    s.Prepare(MakeCards(4, {0, 1}), 2, 0, true);
    EXPECT_EQ(s.Wanted(), 2) << "a disabled wanted card gives way to the first enabled";
    s.Prepare(MakeCards(4), 2, 9, true);
    EXPECT_EQ(s.Wanted(), 0) << "a wanted card beyond the list becomes the first";
}

TEST(CardStateTest, NothingToLayOut) {
    struct Case {
        const char* what;
        int cards;
        std::vector<int> disabled;
        int tabsPerRow;
        bool tabs;
        bool canLayout;
    };
    // A layout needs at least two cards, one of them enabled, and with tabs also a positive number
    // per row. Without tabs that number may be 0.
    const Case cases[] = {
        {"single card", 1, {}, 3, true, false},
        {"no card", 0, {}, 3, true, false},
        {"no enabled card", 3, {0, 1, 2}, 3, true, false},
        {"no tabs per row", 3, {}, 0, true, false},
        {"without tabs no row is needed", 3, {}, 0, false, true},
        {"two cards", 2, {}, 1, true, true},
    };
    for (const auto& c : cases) {
        CardState s;
        s.Prepare(MakeCards(c.cards, c.disabled), c.tabsPerRow, 0, c.tabs);
        EXPECT_EQ(s.CanLayout(), c.canLayout) << c.what;
    }
}

TEST(CardStateTest, UpperRowComesToTheFrontAndNumbersStillAddressTheCards) {
    CardState s;
    s.Prepare(MakeCards(5), 3, 0, true);
    Show(s);
    EXPECT_EQ(s.Current(), 0);

    ASSERT_TRUE(s.WantPosition(4));
    // The rotation is the start of the wanted card's row: position 4 at three per row lies in the
    // row that begins at 3.
    EXPECT_EQ(s.RotationForWanted(), 3);
    Show(s);
    EXPECT_EQ(s.Rotation(), 3);
    EXPECT_EQ(s.Current(), 1);
    EXPECT_EQ(IdAt(s, s.Current()), 104u);
    EXPECT_EQ(s.CurrentNumber(), 4);
    const UINT order[] = {103, 104, ph::kFillerCardId, 100, 101, 102};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(IdAt(s, i), order[i]) << i;

    // Card numbers are positions as handed over.
    for (int n = 0; n < 5; ++n) EXPECT_EQ(IdAt(s, s.PositionOf(n)), 100u + n) << n;
    // Card 0 now stands at position 3. It is not the current card, so its tab is repainted but no
    // other card has to be shown.
    const auto r = s.Enable(0, false);
    EXPECT_TRUE(r.ok);
    EXPECT_TRUE(r.repaintTabs);
    EXPECT_FALSE(r.showFirst);
    EXPECT_FALSE(s.Card(3).m_bEnabled);
}

TEST(CardStateTest, RepeatedRotationsKeepNumbersMapped) {
    // Three rows of three: bringing the top row down twice rotates past the list's length.
    CardState s;
    s.Prepare(MakeCards(9), 3, 0, true);
    Show(s);
    // These are positions in the order of the moment, not numbers. The rotation runs 6, 3, 6, 3,
    // 3, 0: the second 6 makes 12, which wraps to 3 among nine cards, and the last step makes 9,
    // which wraps to 0.
    for (int position : {6, 6, 3, 8, 0, 7}) {
        ASSERT_TRUE(s.WantPosition(position));
        const UINT wantedId = IdAt(s, position);
        Show(s);
        EXPECT_EQ(IdAt(s, s.Current()), wantedId);
        EXPECT_LT(s.Current(), 3) << "the shown card's row is in front";
        EXPECT_GE(s.Rotation(), 0);
        EXPECT_LT(s.Rotation(), s.Count());
        EXPECT_EQ(s.CurrentNumber(), static_cast<int>(wantedId) - 100);
        for (int n = 0; n < 9; ++n) {
            ASSERT_EQ(IdAt(s, s.PositionOf(n)), 100u + n) << "number " << n;
        }
    }
}

TEST(CardStateTest, DisablingTheCurrentCardShowsTheFirstEnabled) {
    CardState s;
    s.Prepare(MakeCards(4, {0}), 2, 2, true);
    Show(s);
    ASSERT_EQ(s.Current(), 0) << "row of card 2 brought to the front";
    ASSERT_EQ(IdAt(s, 0), 102u);
    // The display order is 2, 3, 0, 1. Card 1 is enabled and has the lower number, but card 3
    // comes first on display and is chosen.
    const auto r = s.Enable(2, false);
    EXPECT_TRUE(r.ok);
    EXPECT_TRUE(r.showFirst);
    EXPECT_EQ(IdAt(s, s.Wanted()), 103u) << "first enabled in display order";
    Show(s);
    EXPECT_EQ(s.CurrentNumber(), 3);
}

TEST(CardStateTest, DisablingAllStopsAtTheLastEnabled) {
    CardState s;
    s.Prepare(MakeCards(4), 2, 0, true);
    Show(s);
    for (int n = 0; n < 3; ++n) {
        const auto r = s.Enable(n, false);
        EXPECT_TRUE(r.ok) << n;
        // Enable only changes which card is wanted. The caller has to show it, or the next round
        // would not disable the current card.
        if (r.showFirst) Show(s);
    }
    EXPECT_EQ(s.EnabledCount(), 1);
    EXPECT_EQ(s.CurrentNumber(), 3);
    EXPECT_FALSE(s.Enable(3, false).ok);
    EXPECT_TRUE(s.Card(s.PositionOf(3)).m_bEnabled);
    EXPECT_EQ(s.EnabledCount(), 1);
}

TEST(CardStateTest, EnableRefusesBadNumbersAndFillers) {
    CardState s;
    s.Prepare(MakeCards(5, {2}), 3, 0, true);
    EXPECT_FALSE(s.Enable(-1, true).ok);
    EXPECT_FALSE(s.Enable(6, true).ok);
    EXPECT_FALSE(s.Enable(5, true).ok) << "a filler has no page";
    const auto same = s.Enable(1, true);
    EXPECT_TRUE(same.ok);
    EXPECT_FALSE(same.repaintTabs);
    EXPECT_EQ(s.EnabledCount(), 4);
    const auto on = s.Enable(2, true);
    EXPECT_TRUE(on.ok);
    EXPECT_TRUE(on.repaintTabs);
    EXPECT_EQ(s.EnabledCount(), 5);
}

TEST(CardStateTest, OnlyEnabledRealCardsCanBeWanted) {
    CardState s;
    s.Prepare(MakeCards(5, {1}), 3, 0, true);
    EXPECT_FALSE(s.WantPosition(1));
    EXPECT_FALSE(s.WantPosition(5));
    EXPECT_FALSE(s.WantPosition(-1));
    EXPECT_FALSE(s.WantOrder(1));
    EXPECT_FALSE(s.WantOrder(5)) << "the filler's order index";
    EXPECT_EQ(s.Wanted(), 0);
    EXPECT_TRUE(s.WantPosition(2));
    EXPECT_TRUE(s.NeedsChange());
}

TEST(CardStateTest, WithoutTabsNoRowsAndNoRotation) {
    CardState s;
    s.Prepare(MakeCards(5), 0, 4, false);
    EXPECT_EQ(s.Count(), 5);
    EXPECT_EQ(s.Rows(), 0);
    // Card 4 is wanted, yet with no rows there is nothing to bring forward.
    EXPECT_EQ(s.RotationForWanted(), 0);
}

TEST(CardDlgClassTest, CaptionComesFromTheStringTable) {
    auto& module = fw::RegisterResourceModule("CardLayoutTest");
    module.AddString(22001, "Měření");
    const CCardDlgClass card(22001);
    // The table's text is expected in a single-byte Central European code page, with EC, F8 and ED
    // for the accented letters. The literal is split after F8 because the following e is a hex
    // digit and would be read as part of the escape.
    EXPECT_EQ(card.m_strCaption, CString("M\xEC\xF8"
                                         "en\xED"));
    const CCardDlgClass filler(ph::kFillerCardId, 3, FALSE);
    EXPECT_TRUE(filler.IsFiller());
    EXPECT_TRUE(filler.m_strCaption.IsEmpty());
    fw::UnregisterResourceModule("CardLayoutTest");
}

TEST(CardGeometryTest, TwoRowsOfThree) {
    const auto g = ph::LayoutCards(CPoint(10, 20), CSize(100, 80), 2, 3, true);
    EXPECT_EQ(g.page, CSize(102, 80)) << "width rounded up to a multiple of 3";
    EXPECT_EQ(g.stripHeight, 40);
    EXPECT_EQ(g.totalShift, 10);
    ASSERT_EQ(g.tabs.size(), 6u);
    // A tab is 102 / 3 = 34 pixels wide. The front row comes first in the list and lies lowest,
    // from 40 to 60; the row above it is shifted right by 10.
    const CRect tabs[] = {{10, 40, 44, 60}, {44, 40, 78, 60}, {78, 40, 112, 60},
                          {20, 20, 54, 40}, {54, 20, 88, 40}, {88, 20, 122, 40}};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(g.tabs[i], tabs[i]) << i;
    EXPECT_EQ(g.strip, CRect(10, 20, 123, 63));
    EXPECT_EQ(g.frame, CRect(10, 60, 112, 140));
    // A smaller card is centred in the frame: 10 + (102 - 60) / 2 = 31 and 60 + (80 - 40) / 2 =
    // 80.
    EXPECT_EQ(ph::CardOrigin(g, CSize(60, 40)), CPoint(31, 80));
}

TEST(CardGeometryTest, WithoutTabsThePagesStartAtTheArea) {
    const auto g = ph::LayoutCards(CPoint(5, 7), CSize(100, 50), 0, 0, false);
    EXPECT_TRUE(g.tabs.empty());
    EXPECT_EQ(g.stripHeight, 0);
    EXPECT_EQ(g.frame, CRect(5, 7, 105, 57));
}

TEST(CardGeometryTest, HitTesting) {
    const auto g = ph::LayoutCards(CPoint(10, 20), CSize(100, 80), 2, 3, true);
    EXPECT_EQ(ph::TabAt(g, CPoint(10, 40)), 0);
    // The right and bottom edges are outside a tab: x 43 is the last column of tab 0, and 44
    // belongs to tab 1.
    EXPECT_EQ(ph::TabAt(g, CPoint(43, 59)), 0);
    EXPECT_EQ(ph::TabAt(g, CPoint(44, 59)), 1);
    EXPECT_EQ(ph::TabAt(g, CPoint(121, 39)), 5);
    EXPECT_EQ(ph::TabAt(g, CPoint(15, 30)), -1) << "left of the shifted upper row";
    EXPECT_EQ(ph::TabAt(g, CPoint(50, 60)), -1) << "the page";
}

TEST(CardGeometryTest, ControlsRightOrBelowTheAreaMove) {
    const CRect area(10, 10, 110, 60);
    const CSize growth(30, 40);
    struct Case {
        CRect control;
        CSize shift;
    };
    // A control moves right when its left edge is at or past 110, and down when its top is at or
    // past 60. One that merely overlaps the area stays.
    const Case cases[] = {
        {{120, 10, 150, 30}, {30, 0}},  {{10, 70, 60, 90}, {0, 40}},
        {{120, 70, 150, 90}, {30, 40}}, {{0, 0, 8, 8}, {0, 0}},
        {{110, 60, 120, 70}, {30, 40}}, {{100, 50, 120, 70}, {0, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ph::ControlShift(c.control, area, growth), c.shift) << c.control.left;
}

TEST(CardGeometryTest, WindowIsMovedOntoTheScreen) {
    const CSize screen(800, 600);
    struct Case {
        CRect window;
        CRect fitted;
    };
    const Case cases[] = {
        {{10, 10, 110, 110}, {10, 10, 110, 110}}, {{750, 10, 850, 110}, {700, 10, 800, 110}},
        {{-20, -5, 80, 95}, {0, 0, 100, 100}},    {{10, 550, 110, 650}, {10, 500, 110, 600}},
        {{-10, 0, 900, 100}, {0, 0, 910, 100}}, // wider than the screen: left edge wins
    };
    for (const auto& c : cases)
        EXPECT_EQ(ph::FitOnScreen(c.window, screen), c.fitted) << c.window.left;
}

TEST(CardGeometryTest, LoadAllLimit) {
    EXPECT_TRUE(ph::CanLoadAll(6, 246));
    EXPECT_FALSE(ph::CanLoadAll(6, 247));
    // Cut to 32 bits this value would be 0 and pass, so the test holds the function to the full
    // width.
    EXPECT_FALSE(ph::CanLoadAll(6, 1LL << 40));
}

} // namespace
