// The program's main window: its toolbar, status bar, menus and accelerators from their tables,
// its placement from one start to the next, and the keys "+" and "-" beside text fields.

#include "AppTestSupport.h"

#include "app/ProgramIds.h"
#include "app/ProgramMenus.h"
#include "app/WindowPlacement.h"
#include "framework/core/Path.h"
#include "framework/gui/ListCtrl.h"
#include "framework/gui/Menu.h"
#include "framework/gui/StdIds.h"
#include "framework/gui/TreeCtrl.h"
#include "framework/gui/View.h"
#include "kernel/model/PhPresentation.h"
#include "kernel/records/PfObjectMng.h"
#include "kernel/records/ZuviDoc.h"
#include "kernel/records/tests/RecordTestSupport.h"

#include <QAction>
#include <QDockWidget>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>

#include <cstring>
#include <utility>
#include <vector>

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

// The first command of each context menu tracked, none chosen.
std::vector<UINT> g_tracked;
UINT NoteTracked(CMenu* menu) {
    g_tracked.push_back(menu->GetMenuItemID(0));
    return 0;
}

TEST_F(MainWindow, TheObjectManagersCommandsAndClicksGoToItsBar) {
    // Two object files in the one folder of the list, numbered against their names' order.
    for (const auto& [number, name] : {std::pair{"1_75", "Zahrada"}, std::pair{"2_75", "Brana"}}) {
        CZuviDoc doc;
        doc.m_bAutoDelete = FALSE;
        doc.m_strNodePath = CString::FromUtf8(m_files.File(number));
        std::strncpy(doc.ObjectRecord().name2, name, sizeof doc.ObjectRecord().name2 - 1);
        ASSERT_EQ(doc.CreateNewFile(nullptr, 0), 1);
    }
    ASSERT_TRUE(Start());
    CPfObjectMng& manager = Main()->ObjectMng();
    ASSERT_TRUE(manager.IsWindowVisible());
    EXPECT_TRUE(IsChecked(ID_KEXAL_OBJECT_BAR));
    const UINT folderCommands[] = {ID_KEXAL_DELETE_DIR, ID_KEXAL_UPGRADE_DIR, ID_KEXAL_PROPS_DIR};
    const UINT fileCommands[] = {ID_KEXAL_OPEN_FILE, ID_KEXAL_DELETE_FILE, ID_KEXAL_PROPS_FILE};
    const auto states = [&](bool folder, bool file) {
        for (UINT id : folderCommands) EXPECT_EQ(IsEnabled(id), folder) << id;
        for (UINT id : fileCommands) EXPECT_EQ(IsEnabled(id), file) << id;
        EXPECT_TRUE(IsEnabled(ID_KEXAL_NEW_DIR));
        EXPECT_TRUE(IsEnabled(ID_KEXAL_CONNECT_DIR));
    };
    manager.Folders().Select(-1);
    states(false, false);

    // A folder chosen in the tree lists its files.
    manager.Tree()->SelectItem(manager.Folders().At(0)->m_hTreeItem);
    Settle();
    CListCtrl& list = *manager.List();
    ASSERT_EQ(list.GetItemCount(), 2);
    states(true, false);
    list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    states(true, true);

    // A click on the name's heading orders the files by name.
    auto* lines = qobject_cast<QTreeWidget*>(list.m_hWnd);
    ASSERT_NE(lines, nullptr);
    QHeaderView* header = lines->header();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(header->sectionViewportPosition(1) + 5, header->height() / 2));
    Settle();
    EXPECT_EQ(list.GetItemText(0, 1).str(), "Brana");

    // Right clicks: the tree's menu of folder commands, the list's of file commands.
    g_tracked.clear();
    fw::SetPopupChooser(NoteTracked);
    auto* tree = qobject_cast<QTreeWidget*>(manager.Tree()->m_hWnd);
    ASSERT_NE(tree, nullptr);
    const QRect folderLine = tree->visualItemRect(tree->topLevelItem(0));
    QTest::mouseClick(tree->viewport(), Qt::RightButton, Qt::NoModifier, folderLine.center());
    const QRect fileLine = lines->visualItemRect(lines->topLevelItem(0));
    QTest::mouseClick(lines->viewport(), Qt::RightButton, Qt::NoModifier, fileLine.center());
    Settle();
    fw::SetPopupChooser(nullptr);
    EXPECT_EQ(g_tracked, (std::vector<UINT>{ID_KEXAL_NEW_DIR, ID_KEXAL_OPEN_FILE}));

    // A double click on a file opens it.
    QTest::mouseDClick(lines->viewport(), Qt::LeftButton, Qt::NoModifier, fileLine.center());
    Settle();
    ASSERT_NE(Main()->GetActiveDocument(), nullptr);
    EXPECT_EQ(fw::ToFsPath(Main()->GetActiveDocument()->GetPathName()), m_files.File("2_75.kme"));

    // 48011 hides the bar and clears its check.
    Command(ID_KEXAL_OBJECT_BAR);
    Settle();
    EXPECT_FALSE(manager.IsWindowVisible());
    EXPECT_FALSE(IsChecked(ID_KEXAL_OBJECT_BAR));
    EXPECT_EQ(Close(), 0);
    m_app.reset();
    m_binding.reset();

    // The next start keeps it hidden, until 48011 shows it again.
    ASSERT_TRUE(Start());
    EXPECT_FALSE(Main()->ObjectMng().IsWindowVisible());
    Command(ID_KEXAL_OBJECT_BAR);
    Settle();
    EXPECT_TRUE(Main()->ObjectMng().IsWindowVisible());
    EXPECT_EQ(Close(), 0);
}

TEST_F(MainWindow, PlusAndMinusAreTextInATextFieldAndZoomARecordView) {
    ASSERT_TRUE(
        Start({}, {[] { return new apptest::CTestDeviceType(apptest::kTestType, nullptr); }}));
    auto graph = rectest::MakeTimeGraph(1000, 60000);
    rectest::AddGraphValue(*graph, "U1", "Voltage", "V",
                           [](DWORD p) { return float(200 + p % 40); });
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
