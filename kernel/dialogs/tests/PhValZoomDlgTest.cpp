// The manual zoom dialog of a value graph: its fields read as numbers, and the graph's manual
// zoom through it.

#include "kernel/dialogs/PhValZoomDlg.h"

#include "framework/tests/DialogTestKit.h"
#include "kernel/model/tests/PhSignalTestSupport.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <limits>

using sigtest::ValueGraph;

namespace {

CString Text(const CDialog& dlg, int id) {
    CString text;
    dlg.GetDlgItemText(id, text);
    return text;
}

class ValZoomFixture : public testing::Test {
protected:
    ValZoomFixture() { AddPhValZoomTemplate(*module_); }

    // Runs the graph's manual zoom with these steps; the positions come back in first and last.
    int Zoom(CPhValueGraph& g, std::deque<std::function<void()>> steps) {
        // RunModal hands back the graph's own result, where 1 means a zoom was chosen and 0 means
        // none.
        return static_cast<int>(fw::test::RunModal(
            [&] { return static_cast<INT_PTR>(g.GetZoomInterval(&first_, &last_)); },
            std::move(steps)));
    }
    static CDialog* Active() {
        // The graph creates the dialog itself, so the steps can reach it only as the active modal
        // widget, and only while it is open.
        return static_cast<CDialog*>(CWnd::FromHandle(QApplication::activeModalWidget()));
    }
    static void Type(int id, const char* text) { Active()->SetDlgItemText(id, text); }

    fw::test::TemplateModule module_{"PhValZoomTest"};
    // A marker beyond the axis of the test graphs, which ends at position 100, so a call that
    // leaves the positions alone can be told from one that writes them.
    DWORD first_ = 12345;
    DWORD last_ = 12345;
};

} // namespace

TEST(PhValueGraph, ZoomFieldsAreReadAsNumbers) {
    // A field that holds no number is rewritten with one decimal from its current value, and the
    // read reports false. The other field is still taken: with "20" and an empty end, from becomes
    // 20 while to stays 60. Values beyond the graph are no error; -100 and 1000 become 10 and 60
    // and the typed texts stay.
    struct Case {
        const char* start;
        const char* end;
        bool done;
        const char* startAfter;
        const char* endAfter;
        float from;
        float to;
    } const cases[] = {
        {"20", "30.25", true, "20", "30.25", 20.0f, 30.25f},
        {" 20 Hz", "30x", true, " 20 Hz", "30x", 20.0f, 30.0f}, // a leading number
        {"-100", "1000", true, "-100", "1000", 10.0f, 60.0f},   // held within the graph
        {"abc", "30", false, "10.0", "30", 10.0f, 60.0f},       // start rewritten
        {"20", "", false, "20", "60.0", 20.0f, 60.0f},          // from taken at once
        {"", "?", false, "10.0", "60.0", 10.0f, 60.0f},
        {"inf", "30", false, "10.0", "30", 10.0f, 60.0f},
        {"20", "nan", false, "20", "60.0", 20.0f, 60.0f},
        {"1e39", "30", false, "10.0", "30", 10.0f, 60.0f}, // beyond a float
        {"                              5", "30", false, "10.0", "30", 10.0f, 60.0f},
    };
    for (const Case& c : cases) {
        // The graph's limits and the current interval both start as 10 to 60, so a rewritten field
        // can show just "10.0" or "60.0".
        ph::ValZoomValues v{10.0f, 60.0f, 10.0f, 60.0f};
        // The texts are copied because the read changes them in place.
        CString start(c.start);
        CString end(c.end);
        EXPECT_EQ(ph::ValZoomReadFields(start, end, v), c.done) << c.start << "|" << c.end;
        EXPECT_EQ(start, c.startAfter) << c.start;
        EXPECT_EQ(end, c.endAfter) << c.end;
        EXPECT_EQ(v.from, c.from) << c.start;
        EXPECT_EQ(v.to, c.to) << c.end;
    }
    // -0.25 lies exactly between two one-decimal texts and is rounded to the even digit, giving
    // "-0.2". 1234.56 is nearer to 1234.6.
    EXPECT_EQ(ph::ValZoomFieldText(-0.25f), "-0.2");
    EXPECT_EQ(ph::ValZoomFieldText(1234.56f), "1234.6");
}

TEST_F(ValZoomFixture, ChosenValuesBecomePositions) {
    auto g = ValueGraph(10.0f, 0.5f, 101); // 10 .. 60
    std::deque<std::function<void()>> steps = {[] {
        EXPECT_EQ(Text(*Active(), IDC_PH_VALZOOM_START), "10.0");
        EXPECT_EQ(Text(*Active(), IDC_PH_VALZOOM_END), "60.0");
        Type(IDC_PH_VALZOOM_START, "20");
        Type(IDC_PH_VALZOOM_END, "30.2");
        fw::test::Click(*Active(), IDOK);
    }};
    EXPECT_EQ(Zoom(*g, std::move(steps)), 1);
    // A position is the distance from the first value divided by the step: (20 - 10) / 0.5 = 20.
    EXPECT_EQ(first_, 20u);
    EXPECT_EQ(last_, 40u); // 40.4 truncated

    // Values beyond the graph are held within it: the whole axis is no zoom.
    steps = {[] {
        Type(IDC_PH_VALZOOM_START, "-1000");
        Type(IDC_PH_VALZOOM_END, "1000");
        fw::test::Click(*Active(), IDOK);
    }};
    // The result is 0, yet the positions are written as the full axis, 0 to 100. A cancelled
    // dialog also gives 0 but leaves them alone.
    EXPECT_EQ(Zoom(*g, std::move(steps)), 0);
    EXPECT_EQ(first_, 0u);
    EXPECT_EQ(last_, 100u);

    // An end before the start stays within the axis; ordering is the view's.
    steps = {[] {
        Type(IDC_PH_VALZOOM_START, "50");
        Type(IDC_PH_VALZOOM_END, "5");
        fw::test::Click(*Active(), IDOK);
    }};
    EXPECT_EQ(Zoom(*g, std::move(steps)), 1);
    // (50 - 10) / 0.5 = 80. The end 5 is below the graph, is held at 10 and so becomes position 0,
    // which leaves first above last.
    EXPECT_EQ(first_, 80u);
    EXPECT_EQ(last_, 0u);
}

TEST_F(ValZoomFixture, ANonNumberIsRewrittenAndTheDialogStaysOpen) {
    auto g = ValueGraph(10.0f, 0.5f, 101);
    // The second step needs the dialog to have survived the first OK; it then closes it with
    // Cancel.
    std::deque<std::function<void()>> steps = {
        [] {
            Type(IDC_PH_VALZOOM_START, "start");
            Type(IDC_PH_VALZOOM_END, "30");
            fw::test::Click(*Active(), IDOK);
        },
        [] {
            ASSERT_NE(Active(), nullptr) << "the dialog closed";
            EXPECT_EQ(Text(*Active(), IDC_PH_VALZOOM_START), "10.0");
            // The end was a number, so it keeps its typed form "30" instead of becoming "30.0".
            EXPECT_EQ(Text(*Active(), IDC_PH_VALZOOM_END), "30");
            fw::test::Click(*Active(), IDCANCEL);
        },
    };
    EXPECT_EQ(Zoom(*g, std::move(steps)), 0);
    EXPECT_EQ(first_, 12345u); // untouched
}

TEST_F(ValZoomFixture, InvalidGraphsHaveNoManualZoom) {
    // A step of zero, NaN or infinity cannot turn a value into a position.
    const float bad[] = {0.0f, std::numeric_limits<float>::quiet_NaN(),
                         std::numeric_limits<float>::infinity()};
    for (const float step : bad) {
        auto g = ValueGraph(10.0f, step, 101);
        // There are no steps here, so nothing would close a dialog if one did open.
        EXPECT_EQ(Zoom(*g, {}), 0) << step; // no dialog opens
    }
    // Without values the graph has no axis to choose from.
    auto empty = ValueGraph(10.0f, 0.5f, 0);
    EXPECT_EQ(Zoom(*empty, {}), 0);
    // Start and step are valid floats by themselves, but 3e38 + 3e38 is already beyond the largest
    // float of about 3.4e38, so the axis has no finite end.
    auto overflowing = ValueGraph(3e38f, 3e38f, 10);
    EXPECT_EQ(Zoom(*overflowing, {}), 0);
    EXPECT_EQ(first_, 12345u);
}
