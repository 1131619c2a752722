// The direct status-bar writer: pane 0 is the message pane, other numbers are pane indexes;
// nothing without a bar, and a bar whose window is gone is forgotten.

#include "PhSinkTestFrame.h"

#include "kernel/base/PhFunimSay.h"

#include <QEvent>
#include <QObject>
#include <QWidget>
#include <gtest/gtest.h>

using namespace phtest;

namespace {

class PhFunimSayTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here skips the test body, so Bar() is not reached there through a null
        // frame.
        ASSERT_NE(program.Main(), nullptr);
        SetStatusBarPtr(&Bar());
    }
    // Runs before the member program is destroyed, so the global pointer is cleared while its bar
    // can still exist.
    void TearDown() override { SetStatusBarPtr(nullptr); }
    CStatusBar& Bar() { return program.Main()->m_wndStatusBar; }

    SinkTestProgram program;
};

} // namespace

TEST_F(PhFunimSayTest, WritesTheMessagePaneOrAPaneByIndex) {
    struct Case {
        int pane;
        int written; // the pane index that shows the text, -1 none
    };
    // The frame has four panes, 0 to 3, so 4 is the first index past the end and must write
    // nowhere, as must -1.
    const Case cases[] = {{0, 0}, {1, 1}, {3, 3}, {4, -1}, {-1, -1}};
    for (const Case& c : cases) {
        // Emptied for each case, so a text left by the case before cannot pass for a fresh write.
        for (int i = 0; i < Bar().GetCount(); ++i) Bar().SetPaneText(i, "");
        FunimSay("12:00", c.pane, TRUE);
        for (int i = 0; i < Bar().GetCount(); ++i)
            EXPECT_EQ(Bar().GetPaneText(i), i == c.written ? "12:00" : "") << c.pane << " " << i;
    }
}

TEST_F(PhFunimSayTest, NullTextWithoutRepaintEmptiesThePaneQuietly) {
    FunimSay("full", 2, FALSE);
    // Created after the first write, so only what follows is counted.
    PaintCounter paints(Bar().GetSafeHwnd());
    FunimSay(nullptr, 2, FALSE);
    EXPECT_EQ(Bar().GetPaneText(2), "");
    EXPECT_EQ(paints.count, 0);
    FunimSay("again", 2, TRUE);
    EXPECT_GT(paints.count, 0);
}

TEST_F(PhFunimSayTest, NothingWithoutABarOrAfterItsWindowWent) {
    SetStatusBarPtr(nullptr);
    FunimSay("x", 1, TRUE);
    // Still the text the pane got from its string resource.
    EXPECT_EQ(Bar().GetPaneText(1), "pane one");
    SetStatusBarPtr(&Bar());
    EXPECT_EQ(GetStatusBarPtr(), &Bar());
    // The bar is a member of the frame, so Bar() must not be used from here on.
    program.CloseMain();
    EXPECT_EQ(GetStatusBarPtr(), nullptr);
    FunimSay("after the frame", 0, TRUE);
    FunimSay("after the frame", 2, TRUE);
}

TEST(PhGlobalStatusTest, IsNeverRaised) {
    for (int kind : {-1, 0, 1, 2}) EXPECT_EQ(GetPhGlobalStatus(kind), 0) << kind;
}
