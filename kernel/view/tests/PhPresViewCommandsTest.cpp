// The presentation view's commands: the zoom and scroll arithmetic, and the view driven by
// command ids with its command states.

#include "kernel/view/tests/PhPresViewTestSupport.h"

#include "framework/core/RecordingDC.h"
#include "framework/core/Resources.h"
#include "framework/gui/Menu.h"
#include "framework/gui/MenuResources.h"
#include "framework/tests/CmdUIProbe.h"
#include "framework/tests/DialogTestKit.h"
#include "framework/testsupport/MemorySettings.h"
#include "framework/testsupport/ScriptedDialogs.h"
#include "framework/testsupport/ScriptedMessages.h"
#include "framework/testsupport/TempDir.h"
#include "kernel/base/DbFile.h"
#include "kernel/base/PhHelpers.h"
#include "kernel/dialogs/PhCmtsDlg.h"
#include "kernel/dialogs/PhPanelSelDlg.h"
#include "kernel/export/PhTableExport.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using ph::PosSpan;

// Half of the span is kept, centred on the cursor and pushed back inside the old span where it
// would stick out. With cursor 95 in 0..100 the centred half would be 70..120, so 50..100 results.
// A hidden cursor is ignored and the first half is taken. The last case is the shortest span that
// still zooms: 16 positions become 8.
TEST(PhPresViewZoom, ZoomInCentresOnAShownCursor) {
    struct Case {
        PosSpan from;
        bool shown;
        DWORD cursor;
        PosSpan to;
    };
    const Case cases[] = {
        {{0, 100}, true, 10, {0, 50}},       {{0, 100}, true, 50, {25, 75}},
        {{0, 100}, true, 95, {50, 100}},     {{0, 100}, false, 95, {0, 50}},
        {{200, 216}, true, 208, {204, 212}},
    };
    for (const Case& c : cases) {
        PosSpan s = c.from;
        EXPECT_TRUE(ph::ZoomInSpan(s, c.shown, c.cursor));
        EXPECT_EQ(s, c.to) << c.cursor;
    }
    // A span below 16 positions stays.
    PosSpan s{10, 25};
    // The width is 25 - 10 = 15, just under the limit. The refusal is told by the return value,
    // and the span must come back untouched.
    EXPECT_FALSE(ph::ZoomInSpan(s, true, 17));
    EXPECT_EQ(s, (PosSpan{10, 25}));
}

// Half the width is added on both sides, so 100..150 becomes 75..175. At an end of the axis the
// doubled width is kept and the span shifted: 950..990 would reach 1010, so it becomes 919..999,
// still 80 wide. Once the doubled width no longer fits, the span is the whole axis and the
// function returns true, as for 400..998.
TEST(PhPresViewZoom, ZoomOutDoublesUntilTheWholeAxis) {
    struct Case {
        PosSpan from;
        DWORD count;
        PosSpan to;
        bool whole;
    };
    const Case cases[] = {
        {{100, 150}, 1000, {75, 175}, false},
        {{10, 30}, 1000, {0, 40}, false},
        {{0, 600}, 1000, {0, 999}, true},
        {{950, 990}, 1000, {919, 999}, false},
        {{500, 998}, 1000, {3, 999}, false},
        {{400, 998}, 1000, {0, 999}, true},
        // A span of 0 or 1 still widens, by one position each way.
        {{0, 1}, 1000, {0, 4}, false},
        {{0, 0}, 1000, {0, 4}, false},
        {{500, 501}, 1000, {499, 502}, false},
    };
    for (const Case& c : cases) {
        PosSpan s = c.from;
        EXPECT_EQ(ph::ZoomOutSpan(s, c.count), c.whole) << c.from.first;
        EXPECT_EQ(s, c.to) << c.from.first;
    }
}

// Scrolling moves a span without changing its width: a line is one position, a page is one width,
// and the thumb sets the first position. At the end of the axis the span is pushed back, so a page
// right from 850..950 gives 899..999 and not 950..1050. In mode 2 a page goes from mark to mark
// instead, and the width changes with the marks; from the last mark the span runs to position 999.
TEST(PhPresViewZoom, ZoomBarScrolling) {
    const std::vector<DWORD> marks{0, 100, 200};
    struct Case {
        const char* name;
        UINT code;
        UINT pos;
        DWORD mode;
        PosSpan from;
        PosSpan to;
        bool changed;
    };
    const Case cases[] = {
        {"line left", SB_LINELEFT, 0, 1, {10, 20}, {9, 19}, true},
        {"line left at 0", SB_LINELEFT, 0, 1, {0, 20}, {0, 20}, false},
        {"line right", SB_LINERIGHT, 0, 1, {10, 20}, {11, 21}, true},
        {"line right at end", SB_LINERIGHT, 0, 1, {900, 999}, {900, 999}, false},
        {"page left", SB_PAGELEFT, 0, 1, {300, 400}, {200, 300}, true},
        {"page left to 0", SB_PAGELEFT, 0, 1, {50, 150}, {0, 100}, true},
        {"page right", SB_PAGERIGHT, 0, 1, {300, 400}, {400, 500}, true},
        {"page right to end", SB_PAGERIGHT, 0, 1, {850, 950}, {899, 999}, true},
        {"marks page right", SB_PAGERIGHT, 0, 2, {100, 200}, {200, 999}, true},
        {"marks page left", SB_PAGELEFT, 0, 2, {200, 999}, {100, 200}, true},
        {"marks page left at 0", SB_PAGELEFT, 0, 2, {0, 100}, {0, 100}, false},
        {"thumb", SB_THUMBTRACK, 500, 1, {10, 60}, {500, 550}, true},
        {"thumb clamped", SB_THUMBPOSITION, 980, 1, {10, 60}, {949, 999}, true},
        {"end scroll", SB_ENDSCROLL, 0, 1, {10, 60}, {10, 60}, false},
    };
    for (const Case& c : cases) {
        PosSpan s = c.from;
        // The return value tells whether the span moved. It is false at either end of the axis and
        // for the end-of-scroll code, and then the span must equal the one passed in.
        EXPECT_EQ(ph::ScrollSpan(s, c.code, c.pos, 1000, c.mode, marks), c.changed) << c.name;
        EXPECT_EQ(s, c.to) << c.name;
    }
}

// The ends may come in either order and are sorted first. An interval narrower than two positions
// gets its first end moved to two below the last, so 40..40 becomes 38..40. Positions are
// unsigned, so the same subtraction from 1 or 0 would wrap to a huge number; those cases are set
// to start at 0.
TEST(PhPresViewZoom, IntervalNeverWrapsBelowPositionZero) {
    PosSpan s;
    ASSERT_TRUE(ph::IntervalSpan(s, 70, 20, 999, 1000));
    EXPECT_EQ(s, (PosSpan{20, 70}));
    ASSERT_TRUE(ph::IntervalSpan(s, 20, 900, 500, 1000)); // limited to the last visible
    EXPECT_EQ(s, (PosSpan{20, 500}));
    ASSERT_TRUE(ph::IntervalSpan(s, 40, 40, 999, 1000));
    EXPECT_EQ(s, (PosSpan{38, 40}));
    // Both ends below 2: the first three positions (as far as the axis goes).
    ASSERT_TRUE(ph::IntervalSpan(s, 1, 1, 999, 1000));
    EXPECT_EQ(s, (PosSpan{0, 2}));
    ASSERT_TRUE(ph::IntervalSpan(s, 0, 0, 999, 1000));
    EXPECT_EQ(s, (PosSpan{0, 2}));
    ASSERT_TRUE(ph::IntervalSpan(s, 0, 0, 1, 2));
    EXPECT_EQ(s, (PosSpan{0, 1}));
    // An axis of a single position has no room for an interval, which is the one case here that
    // returns false.
    EXPECT_FALSE(ph::IntervalSpan(s, 0, 0, 0, 1));
}

// The tests share one presentation of 1000 positions: values 0 and 1 in the panel of slot 0, value
// 2 in the panel of slot 1, both panels shown. Commands go in by id through Command, their
// enabled, checked and text states come back through Update, and the effect is read from the view
// or the presentation.
class PhPresViewCommands : public ::testing::Test {
protected:
    void SetUp() override {
        phtest::ResetPhLook();
        auto& m = fw::RegisterResourceModule("PresViewCommandsTest", fw::ModuleRole::Library);
        m.AddStrings(ph::PresViewStrings());
        // The chooser answers 0, so a context menu opened by a test picks no command.
        // OnContextMenu then just leaves the clicked item and panel behind, and the test sends the
        // command itself.
        fw::SetPopupChooser([](CMenu*) -> UINT { return 0; });
        pres.AllocEmpty();
        phtest::AddScale(pres, "Voltage", "U", "V", 0.0f, 10.0f, 0x0000FF);
        phtest::AddScale(pres, "Current", "I", "A", 0.0f, 10.0f, 0xFF0000);
        // The comparison doubles as the scale index: false puts U1 and U2 on scale 0, true puts I1
        // on scale 1. The samples run from 0 to 9, inside the scales' 0 to 10, and start with 0,
        // so the maximum is not at position 0; it is first reached at 7, where 49 % 10 = 9.
        for (const char* name : {"U1", "U2", "I1"})
            phtest::AddValue(pres, name, name[0] == 'I', 1000, 0x0000FF,
                             [](DWORD p) { return (p * 7) % 10; });
        phtest::AddShownPanel(pres, "Voltages", {0, 1});
        phtest::AddShownPanel(pres, "Currents", {2});
        phtest::SetAxis(pres, 1000);
        // The layout is made last, when the panels and the axis are in place, because the click
        // tests take their points from its rectangles.
        view.LayOutOn(dc, 800, 600);
    }

    // The chooser is set globally, not in the fixture, so it has to be taken out again before
    // other tests run.
    void TearDown() override { fw::SetPopupChooser(nullptr); }

    void Command(UINT id) { EXPECT_TRUE(view.OnCmdMsg(id, CN_COMMAND, nullptr, nullptr)) << id; }
    // The reference points into ui, and the next call replaces that probe. Read the state at once
    // and don't keep the reference across two calls. A new probe for every query also keeps one
    // command's state from showing up in another's.
    fw::test::CmdUIProbe& Update(UINT id) {
        ui = std::make_unique<fw::test::CmdUIProbe>();
        ui->m_nID = id;
        // TRUE asks for a command without a handler to be disabled, which the last test relies on.
        ui->DoUpdate(&view, TRUE);
        return *ui;
    }
    PosSpan Span() const { return PosSpan{pres.m_dwFirst, pres.m_dwLast}; }

    // The view holds the address of pres, so pres must be declared before it: members are
    // destroyed in reverse order and the view goes first.
    CPhPresentation pres;
    phtest::TestPresView view{&pres};
    fw::RecordingDC dc;
    std::unique_ptr<fw::test::CmdUIProbe> ui;
};

// The three commands depend on one another: the second cursor can be switched on once the first is
// shown, and the zoom between the cursors needs both.
TEST_F(PhPresViewCommands, CursorCommandsAndTheirStates) {
    EXPECT_EQ(Update(48089).checked, 0);
    EXPECT_FALSE(Update(48090).enabled);
    EXPECT_FALSE(Update(48091).enabled);
    Command(48089);
    EXPECT_TRUE(view.IsCursorShown(0));
    EXPECT_EQ(Update(48089).checked, 1);
    EXPECT_TRUE(Update(48090).enabled);
    Command(48090);
    EXPECT_TRUE(view.IsCursorShown(1));
    EXPECT_EQ(Update(48090).checked, 1);
    EXPECT_TRUE(Update(48091).enabled);
    // Hiding the cursor by its command hides both.
    Command(48089);
    EXPECT_FALSE(view.IsCursorShown(0));
    EXPECT_FALSE(view.IsCursorShown(1));
}

TEST_F(PhPresViewCommands, ZoomInOutAndBackToTheWholeAxis) {
    EXPECT_TRUE(Update(48202).enabled);
    EXPECT_FALSE(Update(48203).enabled);
    EXPECT_EQ(Update(48104).checked, 0);
    Command(48202); // cursor hidden: the first half
    // The width is 498 and not 499: twice 249, a quarter of 999 rounded down.
    EXPECT_EQ(Span(), (PosSpan{0, 498}));
    EXPECT_EQ(pres.m_dwZoomMode, PH_ZOOM_INTERVAL);
    EXPECT_EQ(Update(48104).checked, 1);
    view.OnHScroll(SB_LINERIGHT, 0, nullptr);
    EXPECT_EQ(Span(), (PosSpan{1, 499}));
    EXPECT_EQ(view.GetCursor(0).dwPos, 1u); // a hidden cursor follows first
    EXPECT_TRUE(Update(48203).enabled);
    Command(48203);
    // Widening 1..499 by 249 on both sides would begin below 0, so the doubled width of 996 starts
    // at 0. That still fits the axis and the mode stays; the next doubling does not fit and ends
    // the zoom.
    EXPECT_EQ(Span(), (PosSpan{0, 996}));
    EXPECT_EQ(pres.m_dwZoomMode, PH_ZOOM_INTERVAL);
    Command(48203);
    EXPECT_EQ(Span(), (PosSpan{0, 999}));
    EXPECT_EQ(pres.m_dwZoomMode, PH_ZOOM_NONE);
    // The manual zoom command in a zoomed mode goes back to the whole axis.
    view.SetZoomViaInterval(300, 100);
    // The ends were passed as 300 and 100 and have been put in order.
    EXPECT_EQ(Span(), (PosSpan{100, 300}));
    Command(48104);
    EXPECT_EQ(Span(), (PosSpan{0, 999}));
    EXPECT_EQ(pres.m_dwZoomMode, PH_ZOOM_NONE);
}

TEST_F(PhPresViewCommands, ZoomViaMarksAndCursorZoom) {
    const DWORD marks[] = {0, 100, 200};
    pres.SetZoomMarks(marks);
    view.SetZoomViaMarks();
    EXPECT_EQ(Span(), (PosSpan{0, 100}));
    EXPECT_EQ(pres.m_dwZoomMode, PH_ZOOM_MARKS);
    view.OnHScroll(SB_PAGERIGHT, 0, nullptr);
    EXPECT_EQ(Span(), (PosSpan{100, 200}));
    // A hidden cursor follows the first position, so the whole axis is restored here to bring both
    // cursors back to 0 before they are shown.
    view.ResetZoom();
    // Both cursors on position 0: a valid interval, never first > last.
    view.ShowCursor(0);
    view.ShowCursor(1);
    Command(48091);
    EXPECT_EQ(Span(), (PosSpan{0, 2}));
    EXPECT_LE(pres.m_dwFirst, pres.m_dwLast);
}

TEST_F(PhPresViewCommands, PanelCommands) {
    EXPECT_TRUE(Update(48103).enabled);
    // The clicked panel is the second slot: its label hit.
    const RECT& label = view.GetLayout().panelLabels[1];
    // One pixel inside the corner, so the point surely lies within the label. It is a copy and
    // stays valid if a later command changes the layout.
    POINT p{label.left + 1, label.top + 1};
    int item = -1, panel = -1;
    ASSERT_EQ(view.GetClickOb(&p, &item, &panel), ph::kHitPanelLabel);
    view.OnContextMenu(&view, CPoint(p.x, p.y));
    EXPECT_EQ(view.GetClickedItem(), 1);
    EXPECT_EQ(view.GetClickedPanel(), 1);
    // The text is set once the panel is selected; before that the probe's text stays empty.
    EXPECT_EQ(Update(48101).text, "");
    Command(48101);
    EXPECT_TRUE(pres.GetObjectStatus(PH_OBJ_PANEL, 1) & 0x8000);
    EXPECT_EQ(Update(48101).text, "Deselect");
    Command(48103);
    EXPECT_EQ(pres.m_nShownPanels, 1);
    EXPECT_EQ(pres.m_nShownIdx[0], 0);
    // Value 2 belonged to the removed panel alone, so it loses its shown flag too.
    EXPECT_FALSE(pres.GetValue(2)->m_dwFlags & PH_VAL_SHOWN);
    // The last shown panel can't be removed.
    EXPECT_FALSE(Update(48103).enabled);
}

TEST_F(PhPresViewCommands, ValueAndScaleCommandsActOnTheClickedItem) {
    // Slot 0, second marker: that panel holds values 0 and 1, so the click gives item 1, which
    // here is also the value index used below.
    const RECT& marker = view.GetLayout().valueMarkers[0][1];
    const POINT p{marker.left + 1, marker.top + 1};
    view.OnContextMenu(&view, CPoint(p.x, p.y));
    ASSERT_EQ(view.GetClickedItem(), 1);
    Command(48194);
    EXPECT_TRUE(pres.GetValue(1)->m_dwFlags & PH_VAL_SELECTED);
    EXPECT_EQ(Update(48194).text, "Deselect");
    Command(48195);
    EXPECT_FALSE(pres.GetValue(1)->m_dwFlags & PH_VAL_SHOWN);
    // The clicked item is remembered, so a value that has just been hidden can still be reached
    // and shown again without another click.
    EXPECT_EQ(Update(48195).text, "Show");
    Command(48195);
    EXPECT_TRUE(pres.GetValue(1)->m_dwFlags & PH_VAL_SHOWN);
}

TEST_F(PhPresViewCommands, DisplayModeToggles) {
    struct Toggle {
        UINT id;
        std::function<bool()> on;
    };
    // The grid and the zone are kept as the index of the scale they lie on, with -1 for off, hence
    // the comparison with 0. The others are plain flags.
    const Toggle toggles[] = {
        {48088, [&] { return view.m_nGridScale >= 0; }},
        {48151, [&] { return view.m_nZoneScale >= 0; }},
        {48152, [&] { return view.m_bZoneAsBar != FALSE; }},
        {48106, [&] { return view.m_bAllDots != FALSE; }},
        {48107, [&] { return view.m_bColumnMode != FALSE; }},
        {48092, [&] { return view.m_bAutoRange != FALSE; }},
        {48108, [&] { return view.m_bBipolar != FALSE; }},
    };
    for (const Toggle& t : toggles) {
        EXPECT_FALSE(t.on()) << t.id;
        EXPECT_EQ(Update(t.id).checked, 0) << t.id;
        Command(t.id);
        EXPECT_TRUE(t.on()) << t.id;
        EXPECT_EQ(Update(t.id).checked, 1) << t.id;
        Command(t.id);
        EXPECT_FALSE(t.on()) << t.id;
    }
    // The grid goes on the first selected scale.
    pres.SelectScale(1, 1);
    Command(48088);
    EXPECT_EQ(view.m_nGridScale, 1);
    // Graph and signal layout: 0 becomes 5, any signal layout 0, other flags (a telegram's 6)
    // stay.
    const std::pair<DWORD, DWORD> styles[] = {{0, 5}, {5, 0}, {1, 0}, {7, 0}, {6, 6}, {4, 4}};
    for (const auto& [from, to] : styles) {
        pres.m_dwDispFlags = from;
        Command(48166);
        EXPECT_EQ(pres.m_dwDispFlags, to) << from;
    }
}

// The single value is a bit set with scale index -1 and no scale is added. Switching on the grid
// or the zone must leave -1 in place, in both layouts, since there is no index it could take.
TEST(PhPresViewCommandsNoScales, GridAndZoneStayOff) {
    phtest::ResetPhLook();
    CPhPresentation pres;
    pres.AllocEmpty();
    phtest::AddValue(
        pres, "DI", -1, 100, 0x0000FF, [](DWORD p) { return p & 3; }, PH_VAL_SHOWN | PH_VAL_BITS);
    phtest::AddShownPanel(pres, "Inputs", {0});
    phtest::SetAxis(pres, 100);
    phtest::TestPresView view{&pres};
    fw::RecordingDC dc;
    for (DWORD disp : {DWORD{0}, DWORD{5}}) {
        pres.m_dwDispFlags = disp;
        view.LayOutOn(dc, 800, 600);
        view.OnCmdMsg(48088, CN_COMMAND, nullptr, nullptr);
        view.OnCmdMsg(48151, CN_COMMAND, nullptr, nullptr);
        EXPECT_EQ(view.m_nGridScale, -1) << disp;
        EXPECT_EQ(view.m_nZoneScale, -1) << disp;
        view.OnDraw(&dc); // nothing is painted on a scale that is not there
    }
}

TEST_F(PhPresViewCommands, PanelChoiceListsUnshownPanelsAndAcceptsUpToTheFreePlaces) {
    EXPECT_FALSE(Update(48102).enabled); // both panels shown: nothing to change to
    // Two panels are shown and two places are free, so four is the limit that the numbers below
    // come from.
    EXPECT_EQ(std::string(ph::PanelChoiceText(ph::PanelFreePlaces(pres))),
              "Max. 2 panels accepted");
    for (const char* name : {"Spare A", "Spare B", "Spare C"})
        phtest::AddShownPanel(pres, name, {0});
    // Four shown now (two of the spares); take the last shown back out.
    pres.m_nShownPanels = 3;
    // The spares are panels 2, 3 and 4. Slots 0 to 2 show panels 0, 1 and 2, which leaves 3 and 4
    // to choose from and one free place.
    EXPECT_EQ(ph::PanelChoiceItems(pres), (std::vector<int>{3, 4}));
    EXPECT_EQ(ph::PanelFreePlaces(pres), 1);
    EXPECT_EQ(std::string(ph::PanelChoiceText(1)), "Only 1 panel accepted");
    EXPECT_EQ(std::string(ph::PanelChoiceText(3)), "Max. 3 panels accepted");
    EXPECT_TRUE(Update(48087).enabled);
    EXPECT_TRUE(Update(48102).enabled);
    // The spare panels hold value 0 as well. Its flag is cleared here so that the check below can
    // tell that adding a panel sets it again.
    pres.GetValue(0)->m_dwFlags &= ~PH_VAL_SHOWN;
    const int chosen[] = {4, 3};
    // Two panels are offered for one place: the first in the list, 4, is taken, the other is
    // dropped, and the result is the number added.
    EXPECT_EQ(ph::AppendShownPanels(pres, chosen), 1);
    EXPECT_EQ(pres.m_nShownPanels, 4);
    EXPECT_EQ(pres.m_nShownIdx[3], 4);
    EXPECT_TRUE(pres.GetValue(0)->m_dwFlags & PH_VAL_SHOWN); // the new panel's values shown
    EXPECT_FALSE(Update(48087).enabled);
    // Slot 1 (the currents) gives way to panel 3: its value hidden.
    EXPECT_TRUE(ph::ReplaceShownPanel(pres, 1, 3));
    EXPECT_EQ(pres.m_nShownIdx[1], 3);
    EXPECT_FALSE(pres.GetValue(2)->m_dwFlags & PH_VAL_SHOWN);
    EXPECT_FALSE(ph::ReplaceShownPanel(pres, 1, 0)); // already shown
    EXPECT_FALSE(ph::ReplaceShownPanel(pres, 7, 1)); // no such slot
    // Changing a panel needs an unshown one, not a free place, so it stays enabled while adding is
    // disabled.
    EXPECT_TRUE(Update(48102).enabled);              // four of five shown
}

TEST_F(PhPresViewCommands, CursorToTheMaximumShowsTheCursorThere) {
    DWORD expected = 0;
    ASSERT_TRUE(pres.GetSumMax(&expected, 0));
    // The cursor starts at 0, so a maximum at 0 would let the test pass without the command moving
    // anything.
    ASSERT_GT(expected, 0u);
    Command(48093);
    EXPECT_TRUE(view.IsCursorShown(0));
    EXPECT_EQ(view.GetCursor(0).dwPos, expected);
}

TEST_F(PhPresViewCommands, ExportCommandTellsOfTheValuesLeftOut) {
    fw::test::MemorySettings settings;
    auto& m = fw::RegisterResourceModule("PresViewCommandsTest", fw::ModuleRole::Library);
    m.AddStrings(PhFileFilterStrings());
    m.AddStrings(PhTableExportStrings());
    for (int i = 0; i < 297; ++i)
        phtest::AddValue(pres, "W", 0, 10, 0x0000FF, [](DWORD p) { return p; });
    fw::test::TempDir dir;
    const std::string path = dir.File("many.dbf");
    fw::test::ScriptedDialogs dialogs;
    fw::test::ScriptedMessages messages;
    // Both answers are queued before the command, because the file dialog and the message come up
    // while it runs.
    dialogs.AnswerFile(path.c_str());
    messages.Answer(IDOK);
    Command(48196);
    ASSERT_EQ(dialogs.FileRequests().size(), 1u);
    EXPECT_EQ(dialogs.FileRequests()[0].filters.at(0).label, "Files DBF");
    ASSERT_EQ(messages.Count(), 1u);
    EXPECT_EQ(messages.Last().CaptionUtf8(), "Export to DBF");
    // With the fixture's three there are 300 values; the table takes 256, and 300 - 256 = 44 are
    // left out.
    EXPECT_EQ(messages.Last().TextUtf8(),
              "44 quantities did not fit into the table and were left out.");
    CDbFile table(path.c_str(), CFile::modeRead);
    std::vector<CString> names, types;
    int count = 0;
    ASSERT_EQ(table.GetDbStruct(names, types, &count, 0), 1);
    EXPECT_EQ(count, 256); // 300 values, no coordinate columns
}

TEST_F(PhPresViewCommands, EveryCommandOfTheMenusHasItsPrompt) {
    auto& m = fw::RegisterResourceModule("PresViewCommandsTest", fw::ModuleRole::Library);
    ph::AddPresViewMenu(m);
    const fw::MenuResource* menu = fw::FindResource<fw::MenuResource>(20000);
    ASSERT_NE(menu, nullptr);
    std::vector<UINT> ids{48108, 48153}; // the plug-ins' menus carry these two
    // The lambda calls itself for nested popups, so it needs a named std::function that it can
    // capture by reference.
    std::function<void(const std::vector<fw::MenuItemResource>&)> walk =
        [&](const std::vector<fw::MenuItemResource>& items) {
            for (const fw::MenuItemResource& item : items) {
                if (item.id >= 48085 && item.id <= 48209) ids.push_back(item.id);
                walk(item.popup);
            }
        };
    walk(menu->items);
    // Guards against a walk that finds next to nothing, which would let the loop below pass
    // without checking much.
    EXPECT_GT(ids.size(), 30u);
    for (UINT id : ids) {
        if (id >= 48116 && id <= 48118) continue; // the time view's own (its test)
        CString prompt;
        EXPECT_TRUE(fw::LoadResString(id, prompt) && !prompt.IsEmpty()) << id;
    }
    CString bipolar;
    ASSERT_TRUE(fw::LoadResString(48108, bipolar));
    EXPECT_EQ(bipolar, "Bipolar");
}

// A record view whose object file has a long path.
class LongPathView final : public phtest::TestPresView {
public:
    using TestPresView::TestPresView;
    void GetFileName(CString& path) override {
        path = CString(std::string(2000, 'p').c_str());
        // The count shows that the comment command really asked for the path.
        ++asked;
    }
    int OnGetAdditionalTitle(CString& text) override {
        text = CString(std::string(2000, 't').c_str());
        return 1;
    }
    int asked = 0;
};

TEST_F(PhPresViewCommands, LongFileNamesAndTitlesAreWholeTexts) {
    fw::test::TemplateModule templates("PresViewCommentsTest");
    AddPhCommentsTemplate(*templates);
    LongPathView longView(&pres);
    std::deque<std::function<void()>> ok;
    // This step runs while the dialog is open. It looks the dialog up only then, since it does not
    // exist before the command, and closes it with OK so that the modal call returns.
    ok.push_back([] {
        CWnd* dlg = CWnd::FromHandle(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        fw::test::Click(*dlg, IDOK);
    });
    fw::test::RunModal(
        [&] { return INT_PTR(longView.OnCmdMsg(48110, CN_COMMAND, nullptr, nullptr)); },
        std::move(ok));
    EXPECT_EQ(longView.asked, 1);
    CString title;
    // Called through the base class, the call still reaches the override, and all 2000 characters
    // come back through the string reference.
    EXPECT_EQ(static_cast<CPhPresView&>(longView).OnGetAdditionalTitle(title), 1);
    EXPECT_EQ(title.GetLength(), 2000);
}

TEST_F(PhPresViewCommands, UnhandledCommandsAreNotTaken) {
    // The return value says that the view has not taken the command, so command routing could
    // offer it to another target.
    EXPECT_FALSE(view.OnCmdMsg(48105, CN_COMMAND, nullptr, nullptr));
    EXPECT_FALSE(Update(48105).enabled);
}

} // namespace
