/*
 * Tests the vector window against a small presentation of three voltages, three currents and three
 * power factors at two positions. The fixture builds the values and panels, attaches them to a
 * test view, and Open creates the window on that view. The tests then check the chosen values, the
 * samples and scales, and the drawing, either as pixels in an image or as calls on a recording
 * context. The last ones change the presentation and close the window, to check that no old value
 * is kept and that the window frees itself.
 */
#include "kernel/view/FazorWnd.h"

#include "framework/core/RecordingDC.h"
#include "framework/gui/PainterDC.h"
#include "kernel/look/PhColors.h"
#include "kernel/look/PhFonts.h"
#include "kernel/testsupport/PhPresentationTestSupport.h"
#include "kernel/view/tests/PhCursorViewTestSupport.h"

#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <string>

namespace {

// Two distinct colours, so that U1 and I1 can be told apart in pixels and in recorded pens.
constexpr COLORREF kU1 = RGB(255, 0, 0);
constexpr COLORREF kI1 = RGB(0, 0, 255);

// Counts destroyed windows; SetUp resets it for each test.
int g_deleted = 0;

// The tests never delete the window, so this destructor shows whether it was freed.
class CountedFazor final : public CFazorWnd {
public:
    using CFazorWnd::CFazorWnd;
    ~CountedFazor() override { ++g_deleted; }
};

CPhPanel* Panel(const char* cls, int number, std::initializer_list<int> values) {
    CPhPanel* panel = phtest::MakePanel(number, values);
    std::strncpy(panel->m_szClass, cls, CPhPanel::kClassSize - 1);
    return panel;
}

// Three voltages, three currents and three power factors (deviation coded) at positions 0, 1.
class FazorWindow : public ::testing::Test {
protected:
    void SetUp() override {
        phtest::RegisterPresentationClasses();
        fw::RegisterResourceModule("FazorWndTest").AddStrings(FazorWndStrings());
        InitPhFonts();
        InitPhColors();
        g_deleted = 0;
        pres_.AllocEmpty();
        for (int k = 0; k < 3; ++k) pres_.AddValue(phtest::MakeValue({230, 230}));
        for (int k = 0; k < 3; ++k) pres_.AddValue(phtest::MakeValue({100, 50}));
        for (int k = 0; k < 3; ++k)
            pres_.AddValue(phtest::MakeValue({0.5f, 0.0f}, 0, PH_VAL_SHOWN | PH_VAL_POWERFACTOR));
        pres_.GetValue(0)->m_crColor = kU1;
        pres_.GetValue(3)->m_crColor = kI1;
        // Panel entries are indices of the values added above: 0 to 2 voltages, 3 to 5 currents, 6
        // to 8 power factors. The values therefore have to be added in that order.
        pres_.AddPanel(Panel("Voltage", 1, {0, 1, 2}));
        pres_.AddPanel(Panel("Current", 1, {3, 4, 5}));
        pres_.AddPanel(Panel("PwFactor", 1, {6, 7, 8}));
        pres_.m_nShownPanels = 2;
        pres_.m_nShownIdx[0] = 1;
        pres_.m_nShownIdx[1] = 2;
        // Two positions, so the last index is 1.
        pres_.m_dwCount = 2;
        pres_.m_dwLast = 1;
        view_.presentation = &pres_;
        ASSERT_TRUE(view_.Make(600, 400));
    }
    void TearDown() override {
        // The pointer is null when the test has already closed the window. Otherwise the window
        // goes before the view that owns it.
        if (view_.fazor) view_.fazor->DestroyWindow();
        view_.DestroyWindow();
        fw::FlushDestroyedWindows();
        fw::UnregisterResourceModule("FazorWndTest");
    }
    CFazorWnd& Open() {
        // No smart pointer holds the window, because it deletes itself when it is destroyed.
        auto* wnd = new CountedFazor(&view_);
        EXPECT_TRUE(wnd->CreateFazor(&view_, CRect(100, 100, 700, 500)));
        view_.fazor = wnd;
        return *wnd;
    }

    // Declared before the view, so it is destroyed after the view that points to it.
    CPhPresentation pres_;
    phtest::TestCursorView view_;
};

// Whether a pixel within one of (x, y) has the colour.
bool ColourNear(const QImage& image, int x, int y, COLORREF c) {
    // COLORREF keeps red in its low byte and QRgb keeps blue there, so the channels are repacked
    // before comparing.
    const QRgb want = qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (image.valid(x + dx, y + dy) && image.pixel(x + dx, y + dy) == want) return true;
    return false;
}

} // namespace

TEST_F(FazorWindow, OpensAtTheFramesCornerWithTheValuesOfThePanels) {
    CFazorWnd& wnd = Open();
    QWidget* w = wnd.GetSafeHwnd();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isWindow());
    // The frame ends at (700, 500); 700 - 200 = 500 and 500 - 220 = 280 put the window in its
    // bottom right corner.
    EXPECT_EQ(w->geometry(), QRect(500, 280, 200, 220));
    CString title;
    wnd.GetWindowText(title);
    EXPECT_STREQ(title, "Vector graph");
    EXPECT_EQ(wnd.GetOwner(), &view_);
    EXPECT_EQ(wnd.GetValues().voltages[0], pres_.GetValue(0));
    EXPECT_EQ(wnd.GetValues().currents[2], pres_.GetValue(5));
    EXPECT_EQ(wnd.GetValues().factors[1], pres_.GetValue(7));
    EXPECT_FLOAT_EQ(wnd.GetSamples().voltageScale, 230);
    // The current samples are 100 and 50, and the scale is the larger one.
    EXPECT_FLOAT_EQ(wnd.GetSamples().currentScale, 100);
    // no cursor set: halfway between the first two positions
    EXPECT_FLOAT_EQ(wnd.GetSamples().currents[0], 75);
    // Halfway between the stored 0.5 and 0.
    EXPECT_FLOAT_EQ(wnd.GetSamples().factors[0], 0.25f);
}

TEST_F(FazorWindow, PhasorsEndWhereTheirAnglesPoint) {
    view_.cursorSet = true;
    view_.cursor = PHCURPOS{0, 0.0f};
    CFazorWnd& wnd = Open();
    const ph::FazorLayout& l = wnd.GetLayout();
    ASSERT_GT(l.radius, 20);
    QImage image(200, 220, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        fw::ImageDC dc(image);
        wnd.PaintAll(dc);
    }
    const int half = (l.inner.right - l.inner.left) / 2;
    // U1 at 0 degrees, as long as the scale: straight up to the inner circle
    EXPECT_TRUE(ColourNear(image, l.cx, l.cy - half + 1, kU1));
    // A second point halfway up shows that a line is drawn and not just its tip.
    EXPECT_TRUE(ColourNear(image, l.cx, l.cy - half / 2, kU1));
    // I1 full length, power factor 0.5 lagging: 60 degrees clockwise of U1 (toward 300)
    const double a = 60.0 * 3.14159265358979 / 180.0;
    // The angle is counted clockwise from straight up, so x takes the sine and y the cosine,
    // subtracted because y grows downwards. With half = 80 the tip lies 69 right of the centre and
    // 40 above it.
    const int x = l.cx + int(std::lround(std::sin(a) * half));
    const int y = l.cy - int(std::lround(std::cos(a) * half));
    // One pixel back toward the centre, as the end pixel of a line may be left undrawn.
    EXPECT_TRUE(ColourNear(image, x - 1, y + 1, kI1));
    EXPECT_FALSE(ColourNear(image, l.cx + half / 2, l.cy - half + 2, kI1)); // not at 30 degrees
}

TEST_F(FazorWindow, CursorMoveRedrawsOnlyThePhasors) {
    view_.cursorSet = true;
    view_.cursor = PHCURPOS{0, 0.0f};
    CFazorWnd& wnd = Open();
    fw::RecordingDC dc;
    wnd.CursorChangedOn(dc, PHCURPOS{1, 0.0f});
    EXPECT_FLOAT_EQ(wnd.GetSamples().currents[0], 50);
    EXPECT_FLOAT_EQ(wnd.GetSamples().factors[0], 0);
    const std::vector<std::string>& calls = dc.Calls();
    const auto erase = std::find(calls.begin(), calls.end(), "SelectObject(pen 0,1,0xFFFFFF)");
    // The pen is recorded as a COLORREF, so pure red reads 0x0000FF.
    const auto draw = std::find(calls.begin(), calls.end(), "SelectObject(pen 0,1,0x0000FF)");
    ASSERT_NE(erase, calls.end()) << "old phasors erased in the background colour";
    ASSERT_NE(draw, calls.end()) << "U1 drawn in its colour";
    // Erasing afterwards would wipe the new phasors wherever they cross the old ones.
    EXPECT_LT(erase, draw);
    int lines = 0;
    for (const std::string& c : calls) {
        EXPECT_EQ(c.rfind("Ellipse", 0), std::string::npos) << "the dial is not repainted";
        EXPECT_EQ(c.rfind("TextOut", 0), std::string::npos);
        lines += c.rfind("LineTo", 0) == 0;
    }
    EXPECT_EQ(lines, 12); // six erased, six drawn

    // Without a cursor the samples are taken halfway, whatever position is passed.
    view_.cursorSet = false;
    // Position 1 holds 50, so the expected 75 shows that the argument was not used.
    wnd.CursorChangedOn(dc, PHCURPOS{1, 0.0f});
    EXPECT_FLOAT_EQ(wnd.GetSamples().currents[0], 75);
}

TEST_F(FazorWindow, AGroupWithoutScaleDrawsNothing) {
    // Zeroed before the window opens, so that the currents have no largest sample to scale by.
    for (int k = 3; k < 6; ++k) pres_.GetValue(k)->InitValues(0.0f);
    CFazorWnd& wnd = Open();
    EXPECT_FLOAT_EQ(wnd.GetSamples().currentScale, 0);
    fw::RecordingDC dc;
    wnd.CursorChangedOn(dc, PHCURPOS{0, 0.0f});
    int lines = 0;
    for (const std::string& c : dc.Calls()) lines += c.rfind("LineTo", 0) == 0;
    EXPECT_EQ(lines, 6); // the voltages only, erased and drawn
}

TEST_F(FazorWindow, PresentationChangeLeavesNoRemovedValueInUse) {
    CFazorWnd& wnd = Open();
    ASSERT_EQ(wnd.GetValues().currents[0], pres_.GetValue(3));
    // the voltage panel changed: its values are chosen anew
    pres_.GetPanel(0)->m_nValIdx[0] = 2;
    // Entry 0 of the voltage panel now names value 2, which the window picks up only through this
    // call.
    wnd.OnPresentationChanged();
    EXPECT_EQ(wnd.GetValues().voltages[0], pres_.GetValue(2));
    // a presentation taken away empties every group
    view_.presentation = nullptr;
    wnd.OnPresentationChanged();
    EXPECT_EQ(wnd.GetValues().voltages[0], nullptr);
    EXPECT_EQ(wnd.GetValues().currents[0], nullptr);
    EXPECT_FLOAT_EQ(wnd.GetSamples().voltageScale, 0);
}

TEST_F(FazorWindow, ClosingTellsTheViewAndFreesTheWindow) {
    CFazorWnd& wnd = Open();
    ASSERT_EQ(view_.fazor, &wnd);
    // The window is deleted by this message, so the reference must not be used afterwards; the
    // checks read only the view and the counter.
    wnd.SendMessage(WM_CLOSE); // the system menu's Close
    EXPECT_EQ(view_.fazor, nullptr);
    EXPECT_EQ(view_.fazorDestroyed, 1);
    EXPECT_EQ(g_deleted, 1);
}
