// The presentation view's commands in a shown window: the zoom bar comes and goes with the zoom
// mode and follows the span, a context menu's choice reaches the view, and damaged span and zoom
// states are opened, scrolled, zoomed, printed and exported.

#include "kernel/view/tests/PhPresViewWindowSupport.h"

#include "framework/gui/FrameWnd.h"
#include "framework/gui/MDIFrameWnd.h"
#include "framework/gui/Menu.h"
#include "framework/gui/Print.h"
#include "framework/gui/ScrollBar.h"
#include "framework/gui/StdIds.h"
#include "framework/testsupport/MemorySettings.h"
#include "framework/testsupport/TempDir.h"
#include "kernel/export/PhTableExport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QPrinter>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using phtest::TestPresView;

// Each test gets a fresh graph of 2000 positions in a shown window. The window is given a bare
// pointer to the graph, so it has to go first.
class PhPresViewWindow : public ::testing::Test {
protected:
    void SetUp() override {
        phtest::ResetPhLook();
        graph = phtest::MakeWeekTimeGraph(3, 2000);
        window = std::make_unique<phtest::PresViewWindow>(graph.get());
        view = window->View();
        ASSERT_NE(view, nullptr);
        // Layout and the first rendering arrive through the event loop; without this wait a test
        // could read an empty plot rectangle.
        ASSERT_TRUE(phtest::WaitFor([&] {
            return view->GetLayout().plot.right > view->GetLayout().plot.left &&
                   view->GetGraphRenderCount() > 0;
        }));
    }
    // Runs even when an assertion in SetUp stopped early. The popup chooser outlives a test unless
    // it is cleared, and the window is closed while its graph still exists.
    void TearDown() override {
        fw::SetPopupChooser(nullptr);
        window.reset();
    }
    void Command(UINT id) { view->OnCmdMsg(id, CN_COMMAND, nullptr, nullptr); }

    std::unique_ptr<CPhTimeGraph> graph;
    std::unique_ptr<phtest::PresViewWindow> window;
    TestPresView* view = nullptr;
};

TEST_F(PhPresViewWindow, ZoomBarFollowsTheZoomMode) {
    EXPECT_EQ(view->ZoomBar(), nullptr);
    Command(48202);
    auto* bar = dynamic_cast<CScrollBar*>(view->ZoomBar());
    ASSERT_NE(bar, nullptr);
    SCROLLINFO info{};
    bar->GetScrollInfo(&info, SIF_ALL);
    // The top of the range is count - 2 because the page is last - first, one less than the
    // positions shown. By the Win32 rule the furthest position is nMax - nPage + 1: with a page of
    // 500 that is 1998 - 500 + 1 = 1499, and 1499 + 500 = 1999 is the last position.
    EXPECT_EQ(info.nMax, 1998);
    EXPECT_EQ(info.nPage, graph->m_dwLast - graph->m_dwFirst);
    view->OnHScroll(SB_PAGERIGHT, 0, bar);
    bar->GetScrollInfo(&info, SIF_ALL);
    EXPECT_EQ(info.nPos, static_cast<int>(graph->m_dwFirst));
    EXPECT_GT(graph->m_dwFirst, 0u);
    // The view gives up its bar here, so `bar` must not be used after this command.
    Command(48104); // back to the whole axis
    EXPECT_EQ(view->ZoomBar(), nullptr);
    EXPECT_EQ(graph->m_dwLast, 1999u);
}

// The chooser below is a lambda without captures, so the choice reaches it through this variable,
// which must be set before the menu opens.
UINT g_pick = 0;

TEST_F(PhPresViewWindow, ContextMenuChoiceReachesTheView) {
    auto& module = fw::RegisterResourceModule("PresViewWindowTest", fw::ModuleRole::Library);
    ph::AddPresViewMenu(module);
    fw::SetPopupChooser([](CMenu*) -> UINT { return g_pick; });
    g_pick = 48089; // "Cursor" from the plot's menu
    const RECT& plot = view->GetLayout().plot;
    // The middle of the plot makes the hit land on the plot and so opens its submenu;
    // OnContextMenu takes screen coordinates, hence the conversion.
    CPoint at((plot.left + plot.right) / 2, (plot.top + plot.bottom) / 2);
    view->ClientToScreen(&at);
    view->OnContextMenu(view, at);
    EXPECT_TRUE(view->IsCursorShown(0));
    g_pick = 0;
    fw::UnregisterResourceModule("PresViewWindowTest");
}

// What every step relies on: first <= last <= count - 1, a known zoom mode, and in mode 2 marks
// rising from 0 below the count.
void ExpectSpanHolds(const CPhPresentation& pres, const char* what) {
    EXPECT_LE(pres.m_dwFirst, pres.m_dwLast) << what;
    // The strict comparison also fails for an empty presentation, where no last position can be
    // below a count of 0.
    EXPECT_LT(pres.m_dwLast, pres.m_dwCount) << what;
    EXPECT_LE(pres.m_dwZoomMode, PH_ZOOM_MARKS) << what;
    // Marks bind only in mode 2; in the other modes whatever list is stored is left unchecked.
    if (pres.m_dwZoomMode != PH_ZOOM_MARKS) return;
    const std::span<const DWORD> marks = pres.GetZoomMarks();
    // A failed ASSERT leaves only this helper, so the calling test carries on with its next step.
    ASSERT_GE(marks.size(), 2u) << what;
    EXPECT_EQ(marks[0], 0u) << what;
    for (size_t i = 1; i < marks.size(); ++i) {
        EXPECT_GT(marks[i], marks[i - 1]) << what;
        EXPECT_LT(marks[i], pres.m_dwCount) << what;
    }
}

TEST(PhPresViewDamagedSpans, OpenScrollZoomPrintAndExport) {
    struct Case {
        const char* what;
        DWORD first, last, mode;
        std::vector<DWORD> marks;
        DWORD wantFirst, wantLast, wantMode;
    };
    // With 200 positions, a last of 500 is cut to 199 and the span 10 to 199 stays an interval. A
    // first past its last gives the whole axis without zoom. Bad marks or an unknown mode keep a
    // usable span and fall back to interval mode.
    const Case cases[] = {
        {"last past the count", 10, 500, PH_ZOOM_INTERVAL, {}, 10, 199, PH_ZOOM_INTERVAL},
        {"first past last", 150, 100, PH_ZOOM_INTERVAL, {}, 0, 199, PH_ZOOM_NONE},
        {"mode 2 with one mark", 0, 50, PH_ZOOM_MARKS, {0}, 0, 50, PH_ZOOM_INTERVAL},
        {"unordered marks", 0, 120, PH_ZOOM_MARKS, {0, 120, 60}, 0, 120, PH_ZOOM_INTERVAL},
        {"a mark past the count", 0, 100, PH_ZOOM_MARKS, {0, 100, 900}, 0, 100, PH_ZOOM_INTERVAL},
        {"mode 5", 20, 80, 5, {}, 20, 80, PH_ZOOM_INTERVAL},
    };
    phtest::ResetPhLook();
    fw::test::MemorySettings settings;
    fw::test::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto graph = phtest::MakeWeekTimeGraph(3, 200);
        graph->m_dwFirst = c.first;
        graph->m_dwLast = c.last;
        graph->m_dwZoomMode = c.mode;
        if (!c.marks.empty()) graph->SetZoomMarks(c.marks);

        // The damage has to be in the graph before the window is made, since the checks below
        // expect opening the view to have put it right.
        phtest::PresViewWindow window(graph.get());
        TestPresView* view = window.View();
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(phtest::WaitFor([&] { return view->GetGraphRenderCount() > 0; }));
        EXPECT_EQ(graph->m_dwFirst, c.wantFirst);
        EXPECT_EQ(graph->m_dwLast, c.wantLast);
        EXPECT_EQ(graph->m_dwZoomMode, c.wantMode);
        EXPECT_EQ(view->ZoomBar() != nullptr, c.wantMode != PH_ZOOM_NONE);

        // Steps go both ways and then to a thumb position of 150, each from the span the step
        // before left, so errors that build up would show.
        for (UINT code : {SB_LINERIGHT, SB_PAGERIGHT, SB_PAGELEFT, SB_LINELEFT, SB_THUMBTRACK}) {
            view->OnHScroll(code, 150, nullptr);
            ExpectSpanHolds(*graph, "scrolled");
        }
        view->ShowCursor(0);
        view->ShowCursor(1);
        for (UINT id : {48202u, 48203u, 48091u, 48203u}) {
            view->OnCmdMsg(id, CN_COMMAND, nullptr, nullptr);
            ExpectSpanHolds(*graph, "zoomed");
        }

        graph->m_dwFirst = c.first; // damaged again before printing and exporting
        graph->m_dwLast = c.last;
        graph->m_dwZoomMode = c.mode;
        if (!c.marks.empty()) graph->SetZoomMarks(c.marks);
        CPrintInfo info;
        QPrinter& printer = info.GetPrinter();
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(dir.File("damaged.pdf")));
        info.m_bHavePrinter = TRUE;
        // Printing to a PDF file in the temporary folder runs the view's own print steps without a
        // real printer.
        fw::PrintStepsOf<CPhPresView> steps(*view);
        EXPECT_EQ(fw::PrintDocument(steps, info, "damaged"), fw::PrintResult::Printed);
        ExpectSpanHolds(*graph, "printed");

        // Printing left a valid span, so the span and mode are damaged once more, this time
        // without setting the marks again.
        graph->m_dwFirst = c.first;
        graph->m_dwLast = c.last;
        graph->m_dwZoomMode = c.mode;
        // The export gets the graph itself and not the view, so it has to cope with the damaged
        // span on its own.
        EXPECT_EQ(ph::ExportValues(*graph, dir.File("damaged.dbf").c_str(), 0), 1);
        ExpectSpanHolds(*graph, "exported");
    }
}

} // namespace
