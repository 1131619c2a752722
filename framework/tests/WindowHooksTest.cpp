// The window layer's hooks for code without windows: the wait cursor of CWaitCursor and the
// pending events that a long operation lets run.

#include "framework/core/WindowHooks.h"

#include "framework/gui/BusyState.h"

#include <QApplication>
#include <QCursor>
#include <QMetaObject>
#include <gtest/gtest.h>

TEST(WindowHooks, InstalledByTheWindowLayer) {
    EXPECT_NE(fw::GetWindowHooks(), nullptr);
}

TEST(WindowHooks, WaitCursorShowsWhileItLivesNestsAndComesBack) {
    ASSERT_EQ(QApplication::overrideCursor(), nullptr);
    {
        CWaitCursor outer;
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        { CWaitCursor inner; }
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        // A message box took it away; Restore shows it again, once.
        QApplication::restoreOverrideCursor();
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        outer.Restore();
        outer.Restore();
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(WindowHooks, PendingEventsRunAndBlockingMakesTheBusyState) {
    for (const bool block : {false, true}) {
        bool ran = false;
        bool busy = !block;
        QMetaObject::invokeMethod(
            qApp,
            [&] {
                ran = true;
                busy = fw::BusyState::IsOn();
            },
            Qt::QueuedConnection);
        fw::RunPendingEvents(block);
        EXPECT_TRUE(ran) << block;
        EXPECT_EQ(busy, block);
        EXPECT_FALSE(fw::BusyState::IsOn());
    }
}
