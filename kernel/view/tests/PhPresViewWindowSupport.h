#pragma once
// For the presentation view's tests on the screen: a shown main window with one MDI child that
// shows a presentation in a TestPresView, and a wait on the event loop.

#include "kernel/view/tests/PhPresViewTestSupport.h"

#include "framework/gui/FrameWnd.h"
#include "framework/gui/MDIFrameWnd.h"
#include "framework/gui/StdIds.h"
#include "framework/gui/Wnd.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <functional>

namespace phtest {

// Processes events until `done` holds or five seconds have passed.
inline bool WaitFor(const std::function<bool()>& done) {
    QDeadlineTimer deadline(5000);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// A main window of the size given, shown, with one MDI child (maximised when asked) showing
// `pres`; both windows go with it. View() is null when they could not be made.
class PresViewWindow {
public:
    explicit PresViewWindow(CPhPresentation* pres, int width = 1024, int height = 700,
                            bool maximise = true) {
        main_ = new CMDIFrameWnd;
        EXPECT_TRUE(main_->LoadFrame(0));
        main_->MoveWindow(0, 0, width, height);
        main_->ShowWindow(SW_SHOW);
        CCreateContext context;
        context.m_pNewViewClass = RUNTIME_CLASS(TestPresView);
        TestPresView::NextPresentation() = pres;
        child_ = new CMDIChildWnd;
        const bool made = child_->LoadFrame(0, WS_OVERLAPPEDWINDOW, main_, &context);
        EXPECT_TRUE(made);
        TestPresView::NextPresentation() = nullptr;
        if (!made) return;
        child_->ShowWindow(SW_SHOW);
        if (maximise) child_->MDIMaximize();
        view_ = dynamic_cast<TestPresView*>(child_->GetDlgItem(AFX_IDW_PANE_FIRST));
        EXPECT_NE(view_, nullptr);
    }
    ~PresViewWindow() {
        main_->DestroyWindow();
        fw::FlushDestroyedWindows();
    }
    PresViewWindow(const PresViewWindow&) = delete;
    PresViewWindow& operator=(const PresViewWindow&) = delete;

    CMDIFrameWnd* Main() const { return main_; }
    TestPresView* View() const { return view_; }

private:
    CMDIFrameWnd* main_ = nullptr;
    CMDIChildWnd* child_ = nullptr;
    TestPresView* view_ = nullptr;
};

} // namespace phtest
