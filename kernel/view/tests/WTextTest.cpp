/*
 * Checks a table of values by cursor position, first its arithmetic and then its window. The
 * layout, first-row and scrolling functions take plain numbers and are checked without a window.
 * The window tests share a fixture that builds a presentation of known samples; a test sets the
 * cursor or zoom, calls Open, then drives the window with keys or a scroll bar. What is painted is
 * compared as text with the calls logged by a recording DC.
 */
#include "kernel/view/WText.h"

#include "framework/core/RecordingDC.h"
#include "framework/gui/ScrollBar.h"
#include "kernel/look/PhColors.h"
#include "kernel/look/PhFonts.h"
#include "kernel/testsupport/PhPresentationTestSupport.h"
#include "kernel/view/tests/PhCursorViewTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using phtest::MakeValue;

TEST(WTextLayout, CellsAndWhatFits) {
    // The margin is 5 and the gap between the cells 10: the values start at 5 + 60 + 10 = 75 and
    // end at 400 - 5 = 395. A column takes its 42 plus 5, so 320 / 47 gives 6 whole columns, and
    // 264 / 16 gives 16 whole rows; a cut one is not counted.
    const ph::WTextLayout l = ph::WTextResize(400, 300, CSize(60, 16), 42);
    EXPECT_EQ(l.corner, CRect(5, 5, 65, 21));
    EXPECT_EQ(l.header, CRect(75, 5, 395, 21));
    EXPECT_EQ(l.coords, CRect(5, 31, 65, 295));
    EXPECT_EQ(l.values, CRect(75, 31, 395, 295));
    EXPECT_EQ(l.columnStep, 47);
    EXPECT_EQ(l.columns, 320 / 47);
    EXPECT_EQ(l.rows, 264 / 16);
    EXPECT_EQ(ph::WTextColumnX(l, 0), 75);
    EXPECT_EQ(ph::WTextColumnX(l, 2), 75 + 94);
    // A window smaller than its margins fits nothing.
    const ph::WTextLayout tiny = ph::WTextResize(20, 20, CSize(60, 16), 42);
    EXPECT_EQ(tiny.columns, 0);
    EXPECT_EQ(tiny.rows, 0);
}

TEST(WTextLayout, FirstRowFromTheCursor) {
    struct Case {
        bool set;
        DWORD cursor, first;
        int row;
    } const cases[] = {
        {true, 1, 0, 1},  {true, 10, 0, 8},  {true, 2, 0, 2},
        {true, 3, 0, 1},  {false, 10, 0, 0}, // no cursor: the first visible position
        {true, 10, 5, 3},                    // zoomed: counted from the first visible position
        {true, 3, 5, 0},
    };
    // The rows fit one rule: more than two positions past the first visible one, the cursor gets
    // two rows above it (10 gives 8, 3 gives 1), otherwise its own row comes first (2 gives 2). A
    // cursor before the first position, 3 against 5, gives 0; the unsigned difference would wrap
    // to a huge row.
    for (const Case& c : cases) {
        const int row = ph::WTextFirstRow(c.set, c.cursor, c.first);
        EXPECT_EQ(row, c.row) << c.cursor << " " << c.first;
    }
}

TEST(WTextLayout, ScrollingKeepsTheLastPageFull) {
    struct Case {
        UINT code;
        int thumb, first, fit, count, result;
    } const cases[] = {
        {SB_THUMBPOSITION, 0, 50, 10, 100, 0},  // Home
        {SB_THUMBPOSITION, 90, 0, 10, 100, 90}, // End: count - fit
        {SB_THUMBTRACK, 95, 0, 10, 100, 90},    // the thumb's limit
        {SB_THUMBPOSITION, -3, 20, 10, 100, 0}, {SB_PAGEDOWN, 0, 0, 10, 100, 10},
        {SB_PAGEDOWN, 0, 85, 10, 100, 90},      {SB_PAGEDOWN, 0, 90, 10, 100, 90},
        {SB_PAGEUP, 0, 5, 10, 100, 0},          {SB_PAGEUP, 0, 0, 10, 100, 0},
        {SB_LINEUP, 0, 0, 10, 100, 0},          {SB_LINEUP, 0, 7, 10, 100, 6},
        {SB_LINEDOWN, 0, 89, 10, 100, 90},      {SB_LINEDOWN, 0, 90, 10, 100, 90},
        {SB_LINEDOWN, 0, 0, 10, 8, 0}, // everything fits: no scrolling
        {SB_THUMBPOSITION, 5, 0, 10, 10, 0},    {SB_LINERIGHT, 0, 0, 3, 5, 1}, // columns
        {SB_LINERIGHT, 0, 2, 3, 5, 2},          {SB_PAGERIGHT, 0, 0, 3, 5, 2},
        {SB_PAGELEFT, 0, 2, 3, 5, 0},           {SB_LINELEFT, 0, 0, 3, 5, 0},
        {SB_THUMBTRACK, 4, 0, 3, 5, 2},         {SB_ENDSCROLL, 0, 4, 3, 50, 4},
    };
    // The first item stays between 0 and count - fit, or at 0 if everything fits: a page down from
    // 85 with 10 of 100 shown would reach 95 and stops at 90. The left and right codes have the
    // same numbers as the up and down ones, so one function serves both bars. SB_ENDSCROLL moves
    // nothing.
    for (const Case& c : cases)
        EXPECT_EQ(ph::WTextScroll(c.code, c.thumb, c.first, c.fit, c.count), c.result)
            << "code " << c.code << " from " << c.first << " fit " << c.fit << " of " << c.count;
}

// A view of 40 positions and eight values (the fourth not shown, the last with no valid scale).
class WTextWindow : public ::testing::Test {
protected:
    void SetUp() override {
        phtest::RegisterPresentationClasses();
        InitPhFonts();
        InitPhColors();
        pres_.AllocEmpty();
        pres_.AddScale(phtest::MakeScale("U"));
        for (int v = 0; v < 8; ++v) {
            std::vector<float> samples;
            // Each sample is 100 * v + p, so no two values share a number at any position: V2 at
            // position 5 is 205.
            for (int p = 0; p < 40; ++p) samples.push_back(float(100 * v + p));
            auto* value = new CPhValue;
            // Leaving out V3 makes column and value numbers differ: V7 is the seventh shown, in
            // column 6.
            value->m_dwFlags = v == 3 ? 0 : PH_VAL_SHOWN;
            value->AllocMem(40, 0, 0, 0, 0);
            for (DWORD p = 0; p < 40; ++p) value->Set(p, samples[p]);
            value->m_nScale = v == 7 ? -1 : 0;
            std::snprintf(value->m_szName, sizeof value->m_szName, "V%d", v);
            pres_.AddValue(value);
        }
        pres_.m_dwCount = 40;
        pres_.m_dwFirst = 0;
        pres_.m_dwLast = 39;
        std::strcpy(pres_.m_szCoordName, "Pos");
        view_.presentation = &pres_;
    }
    void TearDown() override {
        // The text window is a child of the view's window but owned by the fixture, so it is
        // deleted before its parent is destroyed.
        text_.reset();
        view_.DestroyWindow();
        fw::FlushDestroyedWindows();
    }
    // The window in a view of that client size.
    CWText& Open(int width = 300, int height = 300) {
        EXPECT_TRUE(view_.Make(width, height));
        // The constructor already creates the window, and its first row comes from the cursor and
        // zoom found then. Tests therefore set these before they call Open.
        text_ = std::make_unique<CWText>(&view_, &view_);
        EXPECT_NE(text_->GetSafeHwnd(), nullptr);
        return *text_;
    }
    // The whole call must match, position and text alike, so a right text in the wrong cell is not
    // found.
    static bool Logged(const fw::RecordingDC& dc, const std::string& call) {
        const auto& calls = dc.Calls();
        return std::find(calls.begin(), calls.end(), call) != calls.end();
    }
    static std::string TextOut(int x, int y, const CString& text) {
        return "TextOut(" + std::to_string(x) + "," + std::to_string(y) + ",\"" +
               std::string(text.c_str()) + "\")";
    }

    CPhPresentation pres_;
    phtest::TestCursorView view_;
    std::unique_ptr<CWText> text_;
};

} // namespace

TEST_F(WTextWindow, OpensOverTheViewWithTheShownValues) {
    view_.cursorSet = true;
    view_.cursor = PHCURPOS{10, 0.0f};
    CWText& t = Open(300, 300);
    EXPECT_EQ(view_.GetDlgItem(IDC_PH_WTEXT), &t);
    CRect client;
    view_.GetClientRect(&client);
    CRect mine;
    t.GetWindowRect(&mine);
    EXPECT_EQ(mine.Width(), client.Width());
    EXPECT_EQ(t.GetShownValues().size(), 7u); // the value without the shown flag is left out
    EXPECT_EQ(t.GetFirstRow(), 8);
    EXPECT_EQ(t.GetFirstColumn(), 0);
    EXPECT_EQ(t.GetRowCount(), 40);
    const ph::WTextLayout& l = t.GetLayout();
    ASSERT_GT(l.rows, 0);
    ASSERT_GT(l.columns, 0);
    ASSERT_LT(l.columns, 7); // more columns than fit
    SCROLLINFO v;
    ASSERT_TRUE(fw::GetScrollInfo(t, SB_VERT, v));
    // The range ends at the last row's index, 39, and the page size takes its share: the thumb
    // stops at 39 - rows + 1, which is the 40 - rows that End scrolls to.
    EXPECT_EQ(v.nMax, 39); // every row reachable
    EXPECT_EQ(v.nPage, UINT(l.rows));
    EXPECT_EQ(v.nPos, 8);
    SCROLLINFO h;
    ASSERT_TRUE(fw::GetScrollInfo(t, SB_HORZ, h));
    EXPECT_EQ(h.nMax, 6);
    EXPECT_EQ(h.nPage, UINT(l.columns));
}

TEST_F(WTextWindow, KeysScrollRowsAndColumns) {
    CWText& t = Open(300, 300);
    const int rows = t.GetLayout().rows;
    ASSERT_GT(rows, 0);
    ASSERT_LT(rows, 40);
    t.OnKeyDown(VK_END, 1, 0);
    EXPECT_EQ(t.GetFirstRow(), 40 - rows);
    EXPECT_EQ(t.GetScrollPos(SB_VERT), 40 - rows);
    t.OnKeyDown(VK_DOWN, 1, 0);
    EXPECT_EQ(t.GetFirstRow(), 40 - rows); // the last page stays full
    t.OnKeyDown(VK_HOME, 1, 0);
    EXPECT_EQ(t.GetFirstRow(), 0);
    t.OnKeyDown(VK_NEXT, 1, 0);
    // A page down from the top moves by a full page unless the last page comes first: with 16 rows
    // to 16, with 25 rows only to 15.
    EXPECT_EQ(t.GetFirstRow(), std::min(rows, 40 - rows));
    t.OnKeyDown(VK_PRIOR, 1, 0);
    EXPECT_EQ(t.GetFirstRow(), 0);

    // Right scrolls one column, and the header row follows it.
    t.OnKeyDown(VK_RIGHT, 1, 0);
    EXPECT_EQ(t.GetFirstColumn(), 1);
    EXPECT_EQ(t.GetScrollPos(SB_HORZ), 1);
    fw::RecordingDC dc;
    t.PaintAll(dc);
    const int x0 = ph::WTextColumnX(t.GetLayout(), 0);
    EXPECT_TRUE(Logged(dc, TextOut(x0, 5, "V1")));
    EXPECT_FALSE(Logged(dc, TextOut(x0, 5, "V0")));
    t.OnKeyDown(VK_LEFT, 1, 0);
    EXPECT_EQ(t.GetFirstColumn(), 0);

    // The user's own scroll bar goes the same way.
    fw::ScrollWindowBar(t, SB_VERT, SB_THUMBPOSITION, 39);
    EXPECT_EQ(t.GetFirstRow(), 40 - rows);
}

TEST_F(WTextWindow, ZoomedRowsCountFromTheFirstVisiblePosition) {
    pres_.m_dwFirst = 20;
    pres_.m_dwLast = 39;
    pres_.m_dwZoomMode = PH_ZOOM_INTERVAL;
    view_.cursorSet = true;
    view_.cursor = PHCURPOS{25, 0.0f};
    CWText& t = Open(300, 200);
    // Positions 20 to 39 are 20 rows. The cursor at 25 is row 5 of them, and two rows are kept
    // above it, so row 3 is at the top.
    EXPECT_EQ(t.GetRowCount(), 20);
    EXPECT_EQ(t.GetFirstRow(), 3); // position 23
    const ph::WTextLayout& l = t.GetLayout();
    ASSERT_GT(l.rows, 2);
    fw::RecordingDC dc;
    t.PaintAll(dc);
    CString pos;
    pres_.GetCoordStr(pos, PHCURPOS{23, 0.0f});
    EXPECT_TRUE(Logged(dc, TextOut(l.coords.left, l.coords.top, pos)));
    // the cursor's row (position 25) framed across the window
    const int top = l.coords.top + 2 * l.cellHeight;
    CRect client; // inside the scroll bars
    t.GetClientRect(&client);
    const std::string right = std::to_string(client.Width() - 1);
    EXPECT_TRUE(Logged(dc, "Rectangle(1," + std::to_string(top) + "," + right + "," +
                               std::to_string(top + l.cellHeight - 2) + ")"));

    t.OnKeyDown(VK_HOME, 1, 0);
    // Without this, the calls of the first paint would still be in the log and could satisfy the
    // check.
    dc.ClearCalls();
    t.PaintAll(dc);
    pres_.GetCoordStr(pos, PHCURPOS{20, 0.0f});
    EXPECT_TRUE(Logged(dc, TextOut(l.coords.left, l.coords.top, pos))); // never before 20
    t.OnKeyDown(VK_UP, 1, 0);
    EXPECT_EQ(t.GetFirstRow(), 0);
    t.OnKeyDown(VK_END, 1, 0);
    EXPECT_EQ(t.GetFirstRow(), std::max(0, 20 - l.rows));
}

TEST_F(WTextWindow, ValuesWrittenWithTheirScalesPrefix) {
    CWText& t = Open(900, 200); // every column fits
    const ph::WTextLayout& l = t.GetLayout();
    ASSERT_GE(l.columns, 7);
    fw::RecordingDC dc;
    t.PaintAll(dc);
    // V0 on scale 0 (order 0); V7 (the seventh shown) without a valid scale: automatic prefix
    CString scaled, automatic;
    // The expected texts come from the values themselves, so the test checks which prefix is asked
    // for and not how numbers are written.
    pres_.GetValue(0)->GetStr(scaled, DWORD{0}, pres_.GetScale(0)->GetOrder());
    pres_.GetValue(7)->GetStr(automatic, DWORD{0}, 100);
    EXPECT_TRUE(Logged(dc, TextOut(ph::WTextColumnX(l, 0), l.coords.top, scaled)));
    EXPECT_TRUE(Logged(dc, TextOut(ph::WTextColumnX(l, 6), l.coords.top, automatic)));
    for (const std::string& call : dc.Calls())
        EXPECT_EQ(call.rfind("Rectangle", 0), std::string::npos) << "no cursor, no frame";
}

TEST_F(WTextWindow, PresentationChangeCollectsTheValuesAgain) {
    CWText& t = Open(300, 300);
    // Scrolled to column 1 first: once V0 alone is left, that column no longer exists, and the
    // window must go back to 0.
    t.OnKeyDown(VK_RIGHT, 1, 0);
    ASSERT_EQ(t.GetShownValues().size(), 7u);
    for (int v = 1; v < 8; ++v) pres_.GetValue(v)->m_dwFlags &= ~PH_VAL_SHOWN;
    t.OnPresentationChanged();
    ASSERT_EQ(t.GetShownValues().size(), 1u);
    EXPECT_EQ(t.GetShownValues()[0], pres_.GetValue(0));
    EXPECT_EQ(t.GetFirstColumn(), 0);
    fw::RecordingDC dc;
    t.PaintAll(dc); // paints only what is still there
    EXPECT_TRUE(Logged(dc, TextOut(ph::WTextColumnX(t.GetLayout(), 0), 5, "V0")));
}
