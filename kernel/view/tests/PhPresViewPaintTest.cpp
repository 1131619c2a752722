// Painting of the presentation view: panel and cursor texts, which values are painted, the
// signal labels and the cursor lines on a recording context; the cached graph and the inverted
// cursor on an image.

#include "kernel/view/tests/PhPresViewTestSupport.h"

#include "framework/core/Numbers.h"
#include "framework/core/RecordingDC.h"
#include "framework/gui/PainterDC.h"
#include "kernel/base/PhHelpers.h"

#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <string>
#include <vector>

namespace phtest {
// Defines the runtime class through which the framework can create a TestPresView. It has to stand
// in the class's own namespace, hence the separate block before the unnamed one.
IMPLEMENT_DYNCREATE(TestPresView, CPhPresView)
} // namespace phtest

namespace {

using phtest::AddScale;
using phtest::AddShownPanel;
using phtest::AddValue;
using phtest::TestPresView;

// Matches at the start of a call, so an expected DrawText can stop after the rectangle and leave
// the format flags behind it open.
bool HasCall(const std::vector<std::string>& calls, const std::string& prefix) {
    return std::any_of(calls.begin(), calls.end(),
                       [&](const std::string& c) { return c.rfind(prefix, 0) == 0; });
}

// Matches anywhere in a call. The tests use it for texts whose coordinates do not matter; with the
// closing quote and bracket in the part, the text must also end there.
bool AnyCallContains(const std::vector<std::string>& calls, const std::string& part) {
    return std::any_of(calls.begin(), calls.end(),
                       [&](const std::string& c) { return c.find(part) != std::string::npos; });
}

// The string is taken by value because ZarovStr changes it in place. The width has to be that of
// the field looked at: 20 for the panel fields, 40 for the information strip.
std::string Padded(CString text, int width) {
    ZarovStr(text, width);
    return text.ToUtf8();
}

// Writes a rectangle as the recording context does, left, top, right, bottom with commas and no
// blanks, so that it can be joined into an expected call.
std::string RectText(const RECT& r) {
    return fw::FormatC("%d,%d,%d,%d", static_cast<int>(r.left), static_cast<int>(r.top),
                       static_cast<int>(r.right), static_cast<int>(r.bottom));
}

std::string ColourText(COLORREF c) {
    return fw::FormatC("0x%06X", static_cast<unsigned>(c));
}

// The presentation and the recording context belong to the fixture, the view to each test. A view
// holds a pointer to its presentation, so it is made after the values and scales have been added
// and is gone before the presentation.
class PhPresViewPaint : public ::testing::Test {
protected:
    void SetUp() override {
        phtest::ResetPhLook();
        pres.AllocEmpty();
        std::strcpy(pres.m_szCoordSymbol, "X");
    }

    // Lays out on the recording context and paints the whole view once.
    void Draw(TestPresView& view) {
        // Layout comes first, as the painting uses its rectangles. The calls are cleared after it,
        // so that what the tests search is the painting alone and not the measuring.
        view.LayOutOn(dc, 800, 600);
        dc.ClearCalls();
        view.OnDraw(&dc);
    }

    CPhPresentation pres;
    fw::RecordingDC dc;
};

TEST_F(PhPresViewPaint, PanelTextsFollowTheValuesAndTheirScales) {
    // One scale is all there is, with index 0. The value given index 7 and the bit set given -1
    // are therefore on no scale, and each takes its own way to a text.
    AddScale(pres, "Voltage", "U", "V", 0.0f, 300.0f, 0x0000FF);
    CPhValue& u = AddValue(
        pres, "U1", 0, 10, 0x0000FF, [](DWORD) { return 230.0; }, PH_VAL_SHOWN | PH_VAL_CHANGES);
    std::strcpy(u.m_szAddName, "Tap");
    CPhValue& bits = AddValue(
        pres, "DI", -1, 10, 0, [](DWORD) { return 0xF0F0F0F0u; }, PH_VAL_SHOWN | PH_VAL_BITS);
    // For a bit set the pen width holds the number of bits. 32 is more than one field of 16 takes,
    // which gives the two halves D1-16 and D17-32 checked below.
    bits.m_nPenWidth = 32;
    CPhValue& lost = AddValue(pres, "X", 7, 10, 0, [](DWORD) { return 5.0; });
    AddValue(
        pres, "H", 0, 10, 0, [](DWORD) { return 777.0; }, 0);
    AddShownPanel(pres, "Feeder", {0, 1, 2, 3});
    phtest::SetAxis(pres, 10);
    TestPresView view(&pres);
    Draw(view);
    const auto& calls = dc.Calls();
    const ph::PresViewLayout& L = view.GetLayout();
    // Stops the test here if the panel has no additional fields, since addFields is read below for
    // this mode.
    ASSERT_EQ(L.additionalMode, 1);

    // The 32 bits in two halves with their labels D1-16 and D17-32.
    EXPECT_TRUE(AnyCallContains(calls, ",\"D1-16\")"));
    EXPECT_TRUE(AnyCallContains(calls, ",\"D17-32\")"));
    CString half;
    // addFields and valueFields are indexed by panel and then by row. The bit set is second in the
    // panel's list {0, 1, 2, 3}, so its half is expected in [0][1], and the value on no scale,
    // third in the list, in [0][2].
    bits.GetHalfStr(half, PHCURPOS{0, 0.0f}, 1);
    EXPECT_TRUE(
        HasCall(calls, "DrawText(\"" + Padded(half, 20) + "\"," + RectText(L.addFields[0][1])));
    // A value on no scale writes its text with precision 100.
    CString text;
    lost.GetStr(text, PHCURPOS{0, 0.0f}, 100);
    EXPECT_TRUE(
        HasCall(calls, "DrawText(\"" + Padded(text, 20) + "\"," + RectText(L.valueFields[0][2])));
    // A hidden value keeps its name but writes no text.
    EXPECT_TRUE(AnyCallContains(calls, ",\"H\")"));
    // 777 is what the hidden value would give at each position, so finding it would mean that its
    // text was written after all.
    EXPECT_FALSE(AnyCallContains(calls, "777"));
    // The value texts are opaque on the panel background.
    EXPECT_TRUE(HasCall(calls, "SetBkMode(2)"));
}

// Follows the strip through its two states. Without cursors the left field shows "X = 0.00" and
// the right one is filled with the background; with both cursors the memory cursor has the left
// field and the cursor moves to the right one.
TEST_F(PhPresViewPaint, InformationStripShowsTheCursorsByTheMemoryCursor) {
    AddScale(pres, "Voltage", "U", "V", 0.0f, 300.0f, 0x0000FF);
    AddValue(pres, "U1", 0, 100, 0, [](DWORD p) { return double(p); });
    AddShownPanel(pres, "Feeder", {0});
    phtest::SetAxis(pres, 100);
    TestPresView view(&pres);
    Draw(view);
    const ph::PresViewLayout& L = view.GetLayout();
    const COLORREF bk = GetPhColor(PH_COLOR_PANEL_BK);
    const std::string bkText = ColourText(bk);
    EXPECT_TRUE(
        HasCall(dc.Calls(), "DrawText(\"" + Padded("X = 0.00", 40) + "\"," + RectText(L.leftText)));
    EXPECT_TRUE(HasCall(dc.Calls(), "FillSolidRect(" + RectText(L.rightText) + "," + bkText));

    view.ShowCursor(0);
    view.MoveCursor(0, PHCURPOS{5, 0.0f});
    view.ShowCursor(1); // takes the cursor's place
    // A cursor position is a whole position plus a fraction, so {7, 0.5} reads "7.50". The memory
    // cursor stays at 5, where it was set when it was shown, which proves that the two move apart.
    view.MoveCursor(0, PHCURPOS{7, 0.5f});
    dc.ClearCalls();
    view.OnDraw(&dc);
    EXPECT_TRUE(HasCall(dc.Calls(),
                        "DrawText(\"" + Padded("Xmem = 5.00", 40) + "\"," + RectText(L.leftText)));
    EXPECT_TRUE(HasCall(dc.Calls(),
                        "DrawText(\"" + Padded("X = 7.50", 40) + "\"," + RectText(L.rightText)));
}

// Each case counts the curves painted from the same four values. Normally that is U1 and the bit
// set, 2. A range of no width or without end takes U1 away and leaves the bit set with its own 0
// .. 1, so 1. A span of no width leaves 0.
TEST_F(PhPresViewPaint, OnlyValuesWithAPaintableRangeArePainted) {
    struct Case {
        const char* name;
        DWORD first, last;
        float dispMin, dispMax;
        long curves;
    };
    // Values: one on scale 0, one on no scale, one bit set (always 0 .. 1), one hidden.
    const Case cases[] = {
        {"normal", 0, 99, 0.0f, 300.0f, 2},
        {"span 0", 40, 40, 0.0f, 300.0f, 0},
        {"empty range", 0, 99, 100.0f, 100.0f, 1},
        {"infinite range", 0, 99, 0.0f, std::numeric_limits<float>::infinity(), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPhPresentation p;
        p.AllocEmpty();
        AddScale(p, "Voltage", "U", "V", c.dispMin, c.dispMax, 0x0000FF);
        AddValue(p, "U1", 0, 100, 0, [](DWORD q) { return double(q); });
        AddValue(p, "U2", 9, 100, 0, [](DWORD q) { return double(q); });
        AddValue(
            p, "DI", -1, 100, 0, [](DWORD q) { return q & 3u; }, PH_VAL_SHOWN | PH_VAL_BITS)
            .m_nPenWidth = 2;
        AddValue(
            p, "U3", 0, 100, 0, [](DWORD q) { return double(q); }, 0);
        AddShownPanel(p, "Feeder", {0, 1, 2});
        phtest::SetAxis(p, 100);
        // Put in after SetAxis, so that the case's own span is the one in force when the view is
        // painted; 40 to 40 is the span of no width.
        p.m_dwFirst = c.first;
        p.m_dwLast = c.last;
        // Written straight into the scale, so that 100 .. 100 and infinity reach the painting
        // exactly as the table has them.
        p.GetScale(0)->m_fDispMin = c.dispMin;
        p.GetScale(0)->m_fDispMax = c.dispMax;
        for (DWORD layout : {DWORD{0}, PH_DISPLAY_SIGNAL}) {
            p.m_dwDispFlags = layout;
            // A new view for each layout, so that its curve count covers one Draw and does not
            // carry over from the layout before.
            TestPresView view(&p);
            Draw(view);
            EXPECT_EQ(view.GetCurvePaintCount(), c.curves) << "layout " << layout;
            // The plot's frame and scales are there in any case.
            EXPECT_TRUE(HasCall(dc.Calls(), "MoveTo(")) << "layout " << layout;
        }
    }
}

TEST_F(PhPresViewPaint, SignalLabelsCarryTheGridStepWhenItFits) {
    AddScale(pres, "Voltage", "U", "V", 0.0f, 300.0f, 0x0000FF);
    AddValue(pres, "U1", 0, 100, 0, [](DWORD p) { return double(p); });
    AddValue(pres, "Lost", 4, 100, 0, [](DWORD p) { return double(p); });
    AddValue(
        pres, "DI", -1, 100, 0, [](DWORD p) { return p & 1u; }, PH_VAL_SHOWN | PH_VAL_BITS)
        .m_nPenWidth = 4;
    AddShownPanel(pres, "Feeder", {0, 1, 2});
    phtest::SetAxis(pres, 100);
    pres.m_dwDispFlags = PH_DISPLAY_SIGNAL;
    TestPresView view(&pres);
    Draw(view);
    const auto& calls = dc.Calls();
    const std::string step = pres.GetScale(0)->GetRasterStr().ToUtf8();
    // The label runs up to the closing quote in each of these three checks. U1 has a scale and so
    // gets its grid step after the colon; the value on missing scale 4 and the bit set have no
    // step and must end right after the name.
    EXPECT_TRUE(AnyCallContains(calls, ",\"U1 : " + step + "\")"));
    EXPECT_TRUE(AnyCallContains(calls, ",\"Lost\")"));
    EXPECT_TRUE(AnyCallContains(calls, ",\"DI\")"));
    // In the turned graph font.
    EXPECT_TRUE(AnyCallContains(calls, ",900,"));
}

// With 101 positions the last visible one is 100, which falls on the plot's right edge. That gives
// the memory cursor a line whose place is known without converting the position.
TEST_F(PhPresViewPaint, CursorLinesAreDashedAndDottedInversions) {
    AddScale(pres, "Voltage", "U", "V", 0.0f, 300.0f, 0x0000FF);
    AddValue(pres, "U1", 0, 101, 0, [](DWORD p) { return double(p); });
    AddShownPanel(pres, "Feeder", {0});
    phtest::SetAxis(pres, 101);
    TestPresView view(&pres);
    view.LayOutOn(dc, 800, 600);
    view.ShowCursor(0);
    view.MoveCursor(0, PHCURPOS{50, 0.0f});
    view.ShowCursor(1);
    view.MoveCursor(1, PHCURPOS{100, 0.0f});
    const RECT& plot = view.GetLayout().plot;
    // The pen is the XOR of both colours because drawing it with XOR over the background gives the
    // cursor colour: with background 0xFFFFFF and cursor 0x000000 the pen is 0xFFFFFF, and white
    // becomes black. Drawing the line a second time brings the old pixels back.
    const std::string colour =
        ColourText(GetPhColor(PH_COLOR_CURSOR) ^ GetPhColor(PH_COLOR_BACKGND));
    struct Case {
        int which;
        int penStyle;
        int x;
    };
    for (const Case c :
         {Case{0, PS_DASH, view.CursorToScreen(PHCURPOS{50, 0.0f})}, Case{1, PS_DOT, plot.right}}) {
        dc.ClearCalls();
        view.PaintCursor(&dc, c.which);
        // ROP 7 is the XOR mode and has to be set before the line is drawn. Background mode 1 is
        // transparent, which leaves the gaps between the dashes as they were; an opaque mode would
        // fill them.
        const std::vector<std::string> want = {
            "SetROP2(7)", "SetBkMode(1)",
            fw::FormatC("SelectObject(pen %d,1,", c.penStyle) + colour + ")",
            fw::FormatC("MoveTo(%d,%d)", c.x, static_cast<int>(plot.top)),
            fw::FormatC("LineTo(%d,%d)", c.x, static_cast<int>(plot.bottom))};
        ASSERT_GE(dc.Calls().size(), want.size());
        // The first five calls are compared in their exact order. What follows is left open except
        // for the last call, which must put ROP 13, plain copying, back, or later painting on this
        // context would still invert.
        EXPECT_EQ(std::vector<std::string>(dc.Calls().begin(), dc.Calls().begin() + 5), want);
        EXPECT_EQ(dc.Calls().back(), "SetROP2(13)");
    }

    // Nothing past the last visible position, nor with the presentation's no-cursor flag.
    view.MoveCursor(0, PHCURPOS{100, 0.25f});
    dc.ClearCalls();
    view.PaintCursor(&dc, 0);
    EXPECT_TRUE(dc.Calls().empty());
    pres.m_dwDispFlags |= 0x8;
    view.MoveCursor(0, PHCURPOS{10, 0.0f});
    dc.ClearCalls();
    view.PaintCursor(&dc, 0);
    // Here the check is looser than for the position beyond the end: other calls may be recorded,
    // as long as no line is started.
    EXPECT_FALSE(HasCall(dc.Calls(), "MoveTo("));
}

// On an image the graph is rendered once into its cache; a shown cursor changes only the pixels
// of its own column, each inverted by "Cursor" XOR "Backgnd".
TEST_F(PhPresViewPaint, CursorOverTheCachedGraphInvertsOneColumnOnly) {
    auto graph = phtest::MakeWeekTimeGraph(3, 2000);
    TestPresView view(graph.get());
    QImage before(800, 600, QImage::Format_RGB32);
    {
        // The block ends the painting on the image before its pixels are read. The layout made
        // here is kept for the second image, so pixels at the same place can be compared.
        fw::ImageDC idc(before);
        view.LayOutOn(idc, 800, 600);
        view.OnDraw(&idc);
    }
    EXPECT_EQ(view.GetGraphRenderCount(), 1);
    const long curves = view.GetCurvePaintCount();
    EXPECT_EQ(curves, 6);

    view.ShowCursor(0);
    view.MoveCursor(0, PHCURPOS{1000, 0.0f});
    QImage after(800, 600, QImage::Format_RGB32);
    {
        fw::ImageDC idc(after);
        view.OnDraw(&idc);
    }
    // The second OnDraw has to take the graph from the cache. Both counters standing still, one
    // rendering and the same six curves, shows that a cursor move does not paint the curves again.
    EXPECT_EQ(view.GetGraphRenderCount(), 1);
    EXPECT_EQ(view.GetCurvePaintCount(), curves);

    const int x = view.CursorToScreen(view.GetCursor(0));
    const RECT plot = view.GetLayout().plot;
    // A COLORREF has red in its low byte and a QRgb has blue there, so the XOR colour is taken
    // apart and put together again before it is compared with pixels.
    const QRgb inv = [] {
        const COLORREF c = GetPhColor(PH_COLOR_CURSOR) ^ GetPhColor(PH_COLOR_BACKGND);
        return qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
    }();
    int changed = 0;
    const RECT graphArea = view.GetLayout().graphArea;
    // Covers the full width but ends at the bottom of the graph area, because texts outside it
    // show the cursor's position and change with it.
    for (int y = 0; y < graphArea.bottom; ++y)
        for (int px = 0; px < 800; ++px) {
            // The top byte of a 32-bit pixel is not colour and is masked off on both sides.
            const QRgb a = before.pixel(px, y) & 0xFFFFFF;
            const QRgb b = after.pixel(px, y) & 0xFFFFFF;
            if (a == b) continue;
            ++changed;
            ASSERT_EQ(px, x) << "pixel " << px << "," << y << " changed";
            ASSERT_GE(y, plot.top);
            ASSERT_LT(y, plot.bottom);
            // Inverting is checked pixel by pixel: whatever was there before, background, grid or
            // curve, must now be its old value XOR the pen.
            ASSERT_EQ(b, a ^ (inv & 0xFFFFFF)) << "at " << y;
        }
    // Dashes of 18 on and 6 off.
    EXPECT_GT(changed, (plot.bottom - plot.top) / 2);
}

} // namespace
