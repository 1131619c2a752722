// The status-bar sink: fields to panes (field 0 and numbers outside the table are the message
// pane), number texts, repainting, and writing nothing while it has no bar or a pane is missing.

#include "PhSinkTestFrame.h"

#include "kernel/base/PhStatModlMsg.h"

#include <QEvent>
#include <QObject>
#include <QWidget>
#include <gtest/gtest.h>

using namespace phtest;

namespace {

// Each test gets a new program and a new sink. The sink is declared after the program, so it is
// destroyed first, while the bar it points to may still exist.
class PhStatModlMsgTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Without a main frame there is no bar to take the address of, so SetUp stops here and the
        // test body does not run.
        ASSERT_NE(program.Main(), nullptr);
        sink.Create(&Bar(), CSinkTestFrame::kIndicators, 4);
        // Every pane starts empty, so a later comparison shows just what the test wrote.
        ClearPanes();
    }
    CStatusBar& Bar() { return program.Main()->m_wndStatusBar; }
    void ClearPanes() {
        for (int i = 0; i < Bar().GetCount(); ++i) Bar().SetPaneText(i, "");
    }
    // The panes' texts, message pane first.
    std::vector<CString> Panes() {
        std::vector<CString> texts;
        for (int i = 0; i < Bar().GetCount(); ++i) texts.push_back(Bar().GetPaneText(i));
        return texts;
    }
    // The expected state of all four panes with text in one of them. Comparing the whole vector
    // catches a text in the wrong pane as well as a missing one.
    static std::vector<CString> Only(int pane, const char* text) {
        std::vector<CString> texts(4);
        texts[static_cast<size_t>(pane)] = text;
        return texts;
    }

    SinkTestProgram program;
    CPhStatModlMsg sink;
};

} // namespace

TEST_F(PhStatModlMsgTest, FieldsSelectTheTablePanesOrTheMessagePane) {
    struct Case {
        int field;
        UINT paneId;
        int pane;
    };
    const UINT message = CPhStatModlMsg::kMessagePaneId;
    // The table has four entries, but entry 0 is not used as a pane of its own: fields 1 to 3 pick
    // their panes, while -1, 0, 4 and 5 end in pane 0.
    const Case cases[] = {{-1, message, 0},  {0, message, 0}, {1, ID_PANE_1, 1}, {2, ID_PANE_2, 2},
                          {3, ID_PANE_3, 3}, {4, message, 0}, {5, message, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(sink.IndexCommand(c.field), c.paneId) << c.field;
        ClearPanes();
        sink.SetText("x", c.field);
        EXPECT_EQ(Panes(), Only(c.pane, "x")) << c.field;
    }
    // The message pane is the bar's window text.
    sink.Snif("Connecting");
    CString text;
    Bar().GetWindowText(text);
    EXPECT_EQ(text, "Connecting");
    sink.Snif(nullptr);
    EXPECT_EQ(Bar().GetPaneText(0), "");
}

TEST_F(PhStatModlMsgTest, NumbersAreSignedAndRightAlignedInAtMostFifteenCharacters) {
    struct Case {
        UINT value;
        int width;
        const char* text;
    };
    // The width is a minimum: 123456 in width 3 keeps its six digits. Width 40 is held to 15,
    // giving 14 spaces before the 7, and a negative width adds no padding.
    const Case cases[] = {
        {42, 0, "42"},         {42, 5, "   42"},           {123456, 3, "123456"},
        {0xFFFFFFFF, 0, "-1"}, {7, 40, "              7"}, {0, -3, "0"},
    };
    for (const Case& c : cases) {
        sink.SetInt(c.value, 2, c.width);
        EXPECT_EQ(Bar().GetPaneText(2), c.text) << c.value << " width " << c.width;
    }
}

TEST_F(PhStatModlMsgTest, TextsRepaintTheBarAtOnce) {
    PaintCounter paints(Bar().GetSafeHwnd());
    sink.SetText("Reading", 1);
    EXPECT_GT(paints.count, 0);
    const int before = paints.count;
    // This call takes a pane id instead of a field number. With FALSE the text is stored but the
    // bar is not painted at once, so the count stays put.
    sink.SetSnifSay("quiet", ID_PANE_3, FALSE);
    EXPECT_EQ(paints.count, before);
    EXPECT_EQ(Bar().GetPaneText(3), "quiet");
}

TEST_F(PhStatModlMsgTest, WritesNothingWithoutABarOrAPane) {
    // A pane id the bar lacks is ignored.
    const UINT unknown[] = {ID_SEPARATOR, 33499, ID_PANE_2};
    CPhStatModlMsg other;
    other.Create(&Bar(), unknown, 3);
    other.SetText("lost", 1);
    // Entry 2 of this table is a real pane, so the missing entry before it does not disturb later
    // fields.
    other.SetText("two", 2);
    EXPECT_EQ(Panes(), Only(2, "two"));

    // Without a bar: a null bar forgets the bar but keeps the table.
    ClearPanes();
    other.Create(nullptr, unknown, 3);
    EXPECT_EQ(other.GetStatusBar(), nullptr);
    EXPECT_EQ(other.GetCount(), 3);
    EXPECT_EQ(other.IndexCommand(2), ID_PANE_2);
    other.Snif("x");
    other.SetInt(5, 2, 0);
    CPhStatModlMsg fresh;
    fresh.Snif("x");
    fresh.SetText("x", 1);
    // After Destroy.
    sink.Destroy();
    // Destroy drops the table too, unlike Create with a null bar, so field 1 now falls back to the
    // message pane.
    EXPECT_EQ(sink.IndexCommand(1), CPhStatModlMsg::kMessagePaneId);
    sink.Snif("x");
    sink.SetText("x", 2);
    EXPECT_EQ(Panes(), std::vector<CString>(4));
}

TEST_F(PhStatModlMsgTest, ABarDestroyedWithTheFrameIsForgotten) {
    program.CloseMain();
    // Destroy was not called on the sink; it must notice the end of the bar itself, or the two
    // writes below would reach a dead object.
    EXPECT_EQ(sink.GetStatusBar(), nullptr);
    sink.Snif("after the frame");
    sink.SetText("after the frame", 2);
}
