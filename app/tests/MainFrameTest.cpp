// The program's main window: its toolbar, status bar, menus and accelerators from their tables,
// its placement from one start to the next, and the keys "+" and "-" beside text fields.

#include "AppTestSupport.h"

#include "app/ProgramIds.h"
#include "app/ProgramMenus.h"
#include "app/WindowPlacement.h"
#include "framework/gui/Menu.h"
#include "framework/gui/StdIds.h"
#include "framework/gui/View.h"
#include "kernel/model/PhPresentation.h"

#include <QAction>
#include <QDockWidget>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>

namespace {

using apptest::ProgramCase;

class MainWindow : public ProgramCase {};

QRect Geometry(CWnd& wnd) {
    return wnd.m_hWnd->geometry();
}

TEST_F(MainWindow, BarsMenusAndAcceleratorsComeFromTheirTables) {
    ASSERT_TRUE(Start());
    CMainFrame* main = Main();
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(main->m_hWnd->isVisible());

    // The toolbar: the buttons in the table's order, each with its drawing and its tip.
    CToolBar& bar = main->ToolBar();
    const auto buttons = MainToolBarButtons();
    ASSERT_EQ(bar.GetCount(), static_cast<int>(buttons.size()));
    int drawn = 0;
    for (int i = 0; i < bar.GetCount(); ++i) {
        EXPECT_EQ(bar.GetItemID(i), buttons[static_cast<size_t>(i)]) << i;
        if (buttons[static_cast<size_t>(i)] == 0) continue;
        QAction* action = bar.ButtonAction(i);
        ASSERT_NE(action, nullptr) << i;
        EXPECT_FALSE(action->icon().isNull()) << buttons[static_cast<size_t>(i)];
        EXPECT_FALSE(action->toolTip().isEmpty()) << buttons[static_cast<size_t>(i)];
        ++drawn;
    }
    EXPECT_EQ(drawn, 26);

    // The status bar: the message pane, then the three panes as wide as their blanks.
    CStatusBar& status = main->StatusBar();
    ASSERT_EQ(status.GetCount(), 4);
    EXPECT_EQ(status.GetItemID(0), ID_SEPARATOR);
    EXPECT_EQ(status.GetItemID(1), ID_KEXAL_PANE_NODE);
    EXPECT_EQ(status.GetItemID(2), ID_KEXAL_PANE_RECORD);
    EXPECT_EQ(status.GetItemID(3), ID_KEXAL_PANE_NAME);
    const auto width = [&status](int pane) {
        UINT id = 0, style = 0;
        int cx = 0;
        status.GetPaneInfo(pane, id, style, cx);
        return cx;
    };
    EXPECT_GT(width(2), 0);
    EXPECT_GT(width(1), width(2));
    EXPECT_GT(width(3), width(1));

    // With no document window the menu bar is menu 101.
    QStringList titles;
    for (QAction* a : main->MainWindow()->menuBar()->actions()) titles << a->text();
    EXPECT_EQ(titles, (QStringList{"O&bjekt", "&Zobraz", "&Nastavení", "&Rada"}));
    CMenu* object = main->GetMenu()->GetSubMenu(0);
    ASSERT_NE(object, nullptr);
    fw::UpdateMenuItems(object);
    // The recent files (none yet) stand in their item, grayed.
    EXPECT_EQ(object->GetMenuState(ID_FILE_MRU_FILE1, MF_BYCOMMAND) & MF_GRAYED, MF_GRAYED);
    EXPECT_EQ(object->GetMenuItemID(0), ID_KEXAL_NEW_OBJECT_FILE);

    // The panes stay enabled for the kernel's texts.
    EXPECT_TRUE(IsEnabled(ID_KEXAL_PANE_NODE));
    EXPECT_TRUE(IsEnabled(ID_KEXAL_PANE_NAME));
    EXPECT_EQ(Close(), 0);
}

TEST_F(MainWindow, PlusAndMinusAreTextInATextFieldAndZoomARecordView) {
    ASSERT_TRUE(
        Start({}, {[] { return new apptest::CTestDeviceType(apptest::kTestType, nullptr); }}));
    auto graph = apptest::MakeTimeGraph(1000, 60000);
    apptest::AddGraphValue(*graph, "U1", [](DWORD p) { return float(200 + p % 40); });
    CTimeTradaDoc* record = OpenRecord(std::move(graph));
    ASSERT_NE(record, nullptr);
    CPhPresentation* pres = record->m_pTimeGraph;
    const DWORD span = pres->m_dwLast - pres->m_dwFirst;

    auto* dock = new QDockWidget(Main()->MainWindow());
    auto* edit = new QLineEdit(dock);
    dock->setWidget(edit);
    Main()->MainWindow()->addDockWidget(Qt::RightDockWidgetArea, dock);
    dock->show();
    edit->setFocus();
    Settle();
    QTest::keyClick(edit, '+');
    QTest::keyClick(edit, '-');
    Settle();
    EXPECT_EQ(edit->text(), "+-");
    EXPECT_EQ(pres->m_dwLast - pres->m_dwFirst, span);

    CView* view = FirstView(*record);
    ASSERT_NE(view, nullptr);
    view->m_hWnd->setFocus();
    Settle();
    QTest::keyClick(view->m_hWnd, '+');
    Settle();
    const DWORD zoomed = pres->m_dwLast - pres->m_dwFirst;
    EXPECT_LT(zoomed, span);
    QTest::keyClick(view->m_hWnd, '-');
    Settle();
    EXPECT_GT(pres->m_dwLast - pres->m_dwFirst, zoomed);
    EXPECT_EQ(edit->text(), "+-");
    EXPECT_EQ(Close(), 0);
}

TEST_F(MainWindow, EachStartShowsTheWindowAsTheLastOneLeftIt) {
    // No placement stored: normal at 0, 0, 600, 400.
    ASSERT_TRUE(Start());
    EXPECT_FALSE(Main()->IsZoomed());
    EXPECT_EQ(Geometry(*Main()).size(), QSize(600, 400));
    // A platform may keep the window's frame on the screen.
    EXPECT_TRUE(Geometry(*Main()).topLeft() == QPoint(0, 0) ||
                Main()->m_hWnd->frameGeometry().topLeft() == QPoint(0, 0));
    Main()->m_hWnd->setGeometry(50, 60, 700, 500);
    Main()->ShowWindow(SW_SHOWMAXIMIZED);
    Settle();
    EXPECT_EQ(Close(), 0);
    EXPECT_EQ(m_app->GetProfileString(kexal::kPlacementSection, "Rect").str(),
              "0050 0060 0750 0560");
    EXPECT_EQ(m_app->GetProfileInt(kexal::kPlacementSection, "maxed", -1), 1u);
    EXPECT_EQ(m_app->GetProfileInt(kexal::kPlacementSection, "iconic", -1), 0u);
    m_app.reset();
    m_binding.reset();

    // Closed maximized: the next start is maximized and restores to the stored rectangle.
    ASSERT_TRUE(Start());
    EXPECT_TRUE(Main()->IsZoomed());
    Main()->ShowWindow(SW_RESTORE);
    Settle();
    EXPECT_EQ(Geometry(*Main()), QRect(50, 60, 700, 500));
    // Maximized, then minimized: it comes back minimized, and restoring maximizes it.
    Main()->ShowWindow(SW_SHOWMAXIMIZED);
    Main()->ShowWindow(SW_MINIMIZE);
    Settle();
    EXPECT_EQ(Close(), 0);
    EXPECT_EQ(m_app->GetProfileInt(kexal::kPlacementSection, "iconic", -1), 1u);
    EXPECT_EQ(m_app->GetProfileInt(kexal::kPlacementSection, "maxed", -1), 1u);
    m_app.reset();
    m_binding.reset();

    ASSERT_TRUE(Start());
    EXPECT_TRUE(Main()->IsIconic());
    Main()->ShowWindow(SW_RESTORE);
    Settle();
    EXPECT_TRUE(Main()->IsZoomed());
    EXPECT_EQ(Close(), 0);
}

} // namespace
