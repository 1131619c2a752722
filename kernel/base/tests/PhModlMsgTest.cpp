// The base progress sink: the percentage text, the current-sink switch, and UserTrack, which
// runs pending events while no window takes user input and can never be cancelled.

#include "PhSinkTestFrame.h"

#include "kernel/base/PhModlMsg.h"

#include <QCoreApplication>
#include <QTimer>
#include <gtest/gtest.h>

using namespace phtest;

TEST(PhModlMsgTest, SetPercentOfPositionAgainstMaximum) {
    struct Case {
        int maximum;
        int position;
        const char* text;
    };
    const Case cases[] = {
        {0, 7, " 0 %"},
        {200, 50, "25 %"},
        {3, 1, "33 %"},
        {100, 5, " 5 %"},
        {100, 100, "100 %"},
        {3, -1, "-33 %"},
        {7, 0, " 0 %"},
        // Past 21474836 a 32-bit product would overflow.
        {100, 30000000, "30000000 %"},
        {2147483647, 2147483647, "100 %"},
    };
    for (const Case& c : cases) {
        CPhModlMsg sink;
        sink.SetProgresMax(c.maximum);
        CString text = "old";
        sink.SetPercent(text, c.position);
        EXPECT_EQ(text, c.text) << c.position << " of " << c.maximum;
    }
}

TEST(PhModlMsgTest, SettingTheCurrentSinkGivesThePreviousOne) {
    CPhModlMsg a;
    CPhModlMsg b;
    CPhModlMsg* before = PhSetModlMsg(&a);
    EXPECT_EQ(PhGetModlMsg(), &a);
    EXPECT_EQ(PhSetModlMsg(&b), &a);
    EXPECT_EQ(PhGetModlMsg(), &b);
    EXPECT_EQ(PhSetModlMsg(before), &b);
}

TEST(PhModlMsgTest, UserTrackRunsEventsButNoUserInputThenOrLater) {
    SinkTestProgram program;
    ASSERT_NE(program.CommandButton(), nullptr);
    CPhModlMsg sink;
    bool timerRan = false;
    QTimer::singleShot(0, [&] { timerRan = true; });
    program.PostClickAndAccelerator();
    EXPECT_EQ(sink.UserTrack(), 0);
    EXPECT_TRUE(timerRan); // events other than input run
    EXPECT_TRUE(CommandLog().empty());
    // The discarded input is not replayed afterwards.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(CommandLog().empty());
    // Outside UserTrack the same input runs its command twice.
    program.PostClickAndAccelerator();
    EXPECT_TRUE(WaitFor([] { return CommandLog().size() >= 2; }));
    EXPECT_EQ(CommandLog(), (std::vector<UINT>{ID_SINK_COMMAND, ID_SINK_COMMAND}));
}
