// The presentation view's commands in a shown window: the zoom bar comes and goes with the zoom
// mode and follows the span, and a context menu's choice reaches the view.

#include "kernel/view/tests/PhPresViewTestSupport.h"

#include "framework/gui/FrameWnd.h"
#include "framework/gui/MDIFrameWnd.h"
#include "framework/gui/Menu.h"
#include "framework/gui/ScrollBar.h"
#include "framework/gui/StdIds.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QWidget>

#include <functional>
#include <memory>

namespace {

using phtest::TestPresView;

bool WaitFor(const std::function<bool()>& done) {
    QDeadlineTimer deadline(5000);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

class PhPresViewWindow : public ::testing::Test {
protected:
    void SetUp() override {
        phtest::ResetPhLook();
        graph = phtest::MakeWeekTimeGraph(3, 2000);
        main = new CMDIFrameWnd;
        ASSERT_TRUE(main->LoadFrame(0));
        main->MoveWindow(0, 0, 1024, 700);
        main->ShowWindow(SW_SHOW);
        CCreateContext context;
        context.m_pNewViewClass = RUNTIME_CLASS(TestPresView);
        TestPresView::NextPresentation() = graph.get();
        auto* child = new CMDIChildWnd;
        ASSERT_TRUE(child->LoadFrame(0, WS_OVERLAPPEDWINDOW, main, &context));
        TestPresView::NextPresentation() = nullptr;
        child->ShowWindow(SW_SHOW);
        child->MDIMaximize();
        view = dynamic_cast<TestPresView*>(child->GetDlgItem(AFX_IDW_PANE_FIRST));
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(WaitFor([&] {
            return view->GetLayout().plot.right > view->GetLayout().plot.left &&
                   view->GetGraphRenderCount() > 0;
        }));
    }
    void TearDown() override {
        fw::SetPopupChooser(nullptr);
        if (main) main->DestroyWindow();
        fw::FlushDestroyedWindows();
    }
    void Command(UINT id) { view->OnCmdMsg(id, CN_COMMAND, nullptr, nullptr); }

    std::unique_ptr<CPhTimeGraph> graph;
    CMDIFrameWnd* main = nullptr;
    TestPresView* view = nullptr;
};

TEST_F(PhPresViewWindow, ZoomBarFollowsTheZoomMode) {
    EXPECT_EQ(view->ZoomBar(), nullptr);
    Command(48202);
    auto* bar = dynamic_cast<CScrollBar*>(view->ZoomBar());
    ASSERT_NE(bar, nullptr);
    SCROLLINFO info{};
    bar->GetScrollInfo(&info, SIF_ALL);
    EXPECT_EQ(info.nMax, 1998);
    EXPECT_EQ(info.nPage, graph->m_dwLast - graph->m_dwFirst);
    view->OnHScroll(SB_PAGERIGHT, 0, bar);
    bar->GetScrollInfo(&info, SIF_ALL);
    EXPECT_EQ(info.nPos, static_cast<int>(graph->m_dwFirst));
    EXPECT_GT(graph->m_dwFirst, 0u);
    Command(48104); // back to the whole axis
    EXPECT_EQ(view->ZoomBar(), nullptr);
    EXPECT_EQ(graph->m_dwLast, 1999u);
}

UINT g_pick = 0;

TEST_F(PhPresViewWindow, ContextMenuChoiceReachesTheView) {
    auto& module = fw::RegisterResourceModule("PresViewWindowTest", fw::ModuleRole::Library);
    ph::AddPresViewMenu(module);
    fw::SetPopupChooser([](CMenu*) -> UINT { return g_pick; });
    g_pick = 48089; // "Cursor" from the plot's menu
    const RECT& plot = view->GetLayout().plot;
    CPoint at((plot.left + plot.right) / 2, (plot.top + plot.bottom) / 2);
    view->ClientToScreen(&at);
    view->OnContextMenu(view, at);
    EXPECT_TRUE(view->IsCursorShown(0));
    g_pick = 0;
    fw::UnregisterResourceModule("PresViewWindowTest");
}

} // namespace
