// Commands by id through the routing of the MDI program: active view, its document, the child
// frame, the main frame, the application; the first handler wins. Update handlers run before a
// menu opens and in the idle pass for the toolbar and the status bar.

#include "FrameFixture.h"

#include "framework/gui/CmdUI.h"
#include "framework/gui/Menu.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <gtest/gtest.h>

using namespace fwtest;

namespace {

// Each test starts with one open document whose view is active. The log is cleared last in the
// setup, so entries written while the document was opened cannot be mistaken for the test's own
// commands.
class CommandRouting : public ::testing::Test {
protected:
    void SetUp() override {
        doc = program.NewDocument();
        ASSERT_NE(doc, nullptr);
        ASSERT_NE(program.ActiveView(), nullptr);
        Log().clear();
    }
    TestProgram program;
    CTestDoc* doc = nullptr;
};

// The popup of the main window's menu bar with that title.
QMenu* MenuBarPopup(CFrameWnd* frame, const QString& title) {
    // The title is compared with its ampersand, as "&Test". Null means that the menu now in the
    // bar has no such popup, which some tests expect.
    for (QAction* a : frame->MainWindow()->menuBar()->actions())
        if (a->menu() && a->text() == title) return a->menu();
    return nullptr;
}

// Looks at direct items only and skips submenus. The command id is read from the action's data.
QAction* ItemOf(QMenu* menu, UINT id) {
    for (QAction* a : menu->actions())
        if (!a->menu() && a->data().toUInt() == id) return a;
    return nullptr;
}

} // namespace

TEST_F(CommandRouting, FirstHandlerAlongTheRouteWins) {
    const struct {
        UINT id;
        const char* handler; // empty: nobody
    } cases[] = {
        {ID_ALL_FIVE, "view 33001"},    {ID_FROM_DOC, "doc 33002"},
        {ID_FROM_CHILD, "child 33003"}, {ID_FROM_MAIN, "main 33004"},
        {ID_FROM_APP, "app 33005"},     {ID_NOBODY, ""},
        {ID_DECLINED, "doc 33007"},     {ID_RANGE_FIRST + 4, "view range 33104"},
    };
    // The last case lies inside a range: one view handler serves it and logs the id it was given,
    // 33104 for ID_RANGE_FIRST + 4.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        Log().clear();
        const BOOL handled = SendCommand(c.id);
        EXPECT_EQ(handled != FALSE, *c.handler != '\0');
        if (*c.handler) {
            ASSERT_FALSE(Log().empty());
            EXPECT_EQ(Log().back(), c.handler); // only one handler ran (or a declining view)
            // For ID_DECLINED the view may log its own entry before passing the command on, so two
            // entries are allowed with the document's last.
            EXPECT_LE(Log().size(), c.id == ID_DECLINED ? 2u : 1u);
        } else {
            EXPECT_TRUE(Log().empty());
        }
    }
}

TEST_F(CommandRouting, WithoutAChildTheMainFrameAndTheAppAreAsked) {
    doc->OnCloseDocument();
    // Closing leaves destroyed windows pending; they are flushed so that the main frame no longer
    // has an active child.
    fw::FlushDestroyedWindows();
    ASSERT_EQ(program.Main()->MDIGetActive(), nullptr);
    EXPECT_TRUE(SendCommand(ID_ALL_FIVE));
    EXPECT_TRUE(SendCommand(ID_FROM_APP));
    // With no view in front of it, the main frame's own handler for 33001 gets the command that
    // the view takes in the other tests.
    EXPECT_EQ(Log(), (std::vector<std::string>{"main 33001", "app 33005"}));
}

TEST_F(CommandRouting, RoutingFollowsTheActiveChild) {
    CTestView* first = program.ActiveView();
    CTestDoc* second = program.NewDocument();
    ASSERT_NE(second, nullptr);
    CTestView* secondView = program.ActiveView();
    ASSERT_NE(secondView, first);
    EXPECT_EQ(secondView->GetDocument(), second);
    // The second document's child became active when it was opened, so the first must be brought
    // back before the route can lead to it again.
    program.Main()->MDIActivate(first->GetParentFrame());
    EXPECT_EQ(program.ActiveView(), first);
    EXPECT_EQ(program.Main()->GetActiveDocument(), doc); // through the active child
    EXPECT_EQ(program.Main()->MDIGetActive()->GetActiveDocument(), doc);
}

TEST_F(CommandRouting, UpdateHandlersRunBeforeTheMenuOpens) {
    // The active child's template menu is in the menu bar.
    QMenu* test = MenuBarPopup(program.Main(), "&Test");
    ASSERT_NE(test, nullptr);
    QAction* disabled = ItemOf(test, ID_DISABLED);
    QAction* checked = ItemOf(test, ID_CHECKED);
    QAction* nobody = ItemOf(test, ID_NOBODY);
    QAction* allFive = ItemOf(test, ID_ALL_FIVE);
    ASSERT_TRUE(disabled && checked && nobody && allFive);
    // Items are enabled until an update pass has run. Checking this first proves that the later
    // change comes from the pass.
    ASSERT_TRUE(disabled->isEnabled());
    ASSERT_TRUE(nobody->isEnabled());

    // Emitting the signal runs the update pass as opening the menu would, without showing a popup.
    emit test->aboutToShow();
    EXPECT_FALSE(disabled->isEnabled()); // its handler exists, the update handler says no
    EXPECT_FALSE(nobody->isEnabled());   // no handler anywhere
    EXPECT_TRUE(allFive->isEnabled());
    EXPECT_TRUE(checked->isChecked());
    EXPECT_EQ(checked->text(), "Checked now");

    // The state must be asked for afresh at each opening: an item disabled by an earlier pass has
    // to come back once its handler agrees.
    program.ActiveView()->m_disable = false;
    emit test->aboutToShow();
    EXPECT_TRUE(disabled->isEnabled());
}

TEST_F(CommandRouting, MenuItemSendsItsCommandThroughTheRoute) {
    QMenu* test = MenuBarPopup(program.Main(), "&Test");
    ASSERT_NE(test, nullptr);
    ItemOf(test, ID_FROM_DOC)->trigger();
    EXPECT_EQ(Log(), (std::vector<std::string>{"doc 33002"}));
}

TEST_F(CommandRouting, MenuBarShowsTheMainMenuWhenNoChildIsOpen) {
    ASSERT_NE(MenuBarPopup(program.Main(), "&Test"), nullptr);
    doc->OnCloseDocument();
    fw::FlushDestroyedWindows();
    // The Test popup belongs to the child's template menu, so it leaves the bar with the last
    // child and the main menu takes its place.
    EXPECT_EQ(MenuBarPopup(program.Main(), "&Test"), nullptr);
    EXPECT_NE(MenuBarPopup(program.Main(), "&File"), nullptr);
}

TEST_F(CommandRouting, IdlePassUpdatesToolbarAndStatusPanes) {
    CToolBar& bar = program.Main()->m_wndToolBar;
    const int disabledIndex = bar.CommandToIndex(ID_DISABLED);
    ASSERT_GE(disabledIndex, 0);
    ASSERT_TRUE(bar.ButtonAction(disabledIndex)->isEnabled());
    doc->m_value = 42;
    // Toolbar buttons and panes have no opening moment to update them, so the idle pass does it.
    // It is called directly here, which keeps the test independent of the event loop.
    program.app.OnIdle(0);
    EXPECT_FALSE(bar.ButtonAction(disabledIndex)->isEnabled());
    EXPECT_TRUE(bar.ButtonAction(bar.CommandToIndex(ID_ALL_FIVE))->isEnabled());
    CStatusBar& status = program.Main()->m_wndStatusBar;
    EXPECT_EQ(status.GetPaneText(status.CommandToIndex(ID_INDICATOR_TEST)), "doc 42");
}

TEST_F(CommandRouting, ToolbarButtonSendsItsCommand) {
    CToolBar& bar = program.Main()->m_wndToolBar;
    bar.ButtonAction(bar.CommandToIndex(ID_ALL_FIVE))->trigger();
    EXPECT_EQ(Log(), (std::vector<std::string>{"view 33001"}));
}

TEST(MessageMap, UpdateOnlyQueryFindsTheHandlerWithoutCallingIt) {
    TestProgram program;
    ASSERT_NE(program.NewDocument(), nullptr);
    Log().clear();
    AFX_CMDHANDLERINFO info;
    // Passing a handler info turns the call into a question: the route is walked and the target
    // recorded, but the handler is not run. The empty log at the end confirms it.
    EXPECT_TRUE(program.Main()->OnCmdMsg(ID_FROM_CHILD, CN_COMMAND, nullptr, &info));
    EXPECT_EQ(info.pTarget, program.Main()->MDIGetActive());
    EXPECT_FALSE(program.Main()->OnCmdMsg(ID_NOBODY, CN_COMMAND, nullptr, &info));
    EXPECT_TRUE(Log().empty());
}

TEST(StatusBar, PanesByIdAndText) {
    TestProgram program;
    CStatusBar& status = program.Main()->m_wndStatusBar;
    EXPECT_EQ(status.GetCount(), 3);
    EXPECT_EQ(status.CommandToIndex(ID_SEPARATOR), 0);
    EXPECT_EQ(status.CommandToIndex(ID_INDICATOR_CAPS), 2);
    EXPECT_EQ(status.CommandToIndex(12345), -1);
    EXPECT_EQ(status.GetPaneText(2), "CAP"); // the indicator's string
    EXPECT_TRUE(status.SetPaneText(0, "Ready"));
    EXPECT_EQ(status.GetPaneText(0), "Ready");
    // There are three panes, so index 7 is refused with FALSE.
    EXPECT_FALSE(status.SetPaneText(7, "nowhere"));
    // The literal is split because a hex escape takes every hex digit that follows: unsplit, the
    // "a" of "as" would become part of \xE8.
    program.Main()->SetMessageText("Busy \xE8"
                                   "as"); // code-page text
    EXPECT_EQ(status.GetPaneText(0), "Busy \xE8"
                                     "as");
    // The bar's window text is its first pane.
    CWnd* asWindow = &status;
    // The call goes through a CWnd pointer, so code that knows the bar merely as a window must
    // reach pane 0 too.
    asWindow->SetWindowText("Ready");
    EXPECT_EQ(status.GetPaneText(0), "Ready");
    CString text;
    asWindow->GetWindowText(text);
    EXPECT_EQ(text, "Ready");
}

TEST_F(CommandRouting, AcceleratorKeyOfTheMainWindowSendsItsCommand) {
    QWidget* main = program.Main()->m_hWnd;
    QApplication::setActiveWindow(main);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_T, Qt::ControlModifier);
    // The key goes to the main window, yet the view logs the command: an accelerator takes the
    // same route as a menu item.
    QApplication::sendEvent(main, &press);
    EXPECT_EQ(Log(), (std::vector<std::string>{"view 33001"}));
}

TEST_F(CommandRouting, UpdateHandlerMayFillItsPopupAndTheNewItemsAreUpdatedToo) {
    QMenu* test = MenuBarPopup(program.Main(), "&Test");
    ASSERT_NE(test, nullptr);
    QMenu* devices = nullptr;
    for (QAction* a : test->actions())
        if (a->menu()) devices = a->menu();
    ASSERT_NE(devices, nullptr);
    // Before its first opening the popup holds a single disabled item; the update handler adds the
    // devices during the pass.
    ASSERT_EQ(devices->actions().size(), 1);
    ASSERT_FALSE(devices->actions()[0]->isEnabled());

    // The pass must also reach items that appear while it is running; if it kept to the count it
    // started with, the two new ones would be missed.
    emit devices->aboutToShow();
    const QList<QAction*> items = devices->actions();
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[1]->text(), "Brixo");
    EXPECT_EQ(items[2]->data().toUInt(), ID_DEVICE_FIRST + 1);
    EXPECT_TRUE(items[0]->isEnabled()); // enabled by the framework: its command has a handler
    EXPECT_TRUE(items[1]->isEnabled());
    EXPECT_TRUE(items[2]->isEnabled());
    emit devices->aboutToShow(); // filled once only
    EXPECT_EQ(devices->actions().size(), 3);
    // The third item carries ID_DEVICE_FIRST + 1, which is the 33032 that the document logs.
    items[2]->trigger();
    EXPECT_EQ(Log(), (std::vector<std::string>{"doc device 33032"}));
}

TEST_F(CommandRouting, ContextMenuSendsTheChosenCommandToItsWindow) {
    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(IDR_TESTDOC));
    CMenu* popup = menu.GetSubMenu(1);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->GetMenuItemID(1), ID_FROM_DOC);
    // The chooser stands in for the user: the popup is not waited on, and the id returned here
    // counts as the choice.
    fw::SetPopupChooser([](CMenu* m) {
        // The update pass ran before the menu "opened".
        EXPECT_EQ(m->GetMenuState(ID_DISABLED, MF_BYCOMMAND) & MF_GRAYED, MF_GRAYED);
        return ID_FROM_DOC;
    });
    CTestView* view = program.ActiveView();
    // With TPM_RETURNCMD the result is the command id itself, although its type is BOOL.
    EXPECT_EQ(popup->TrackPopupMenu(TPM_RETURNCMD, 10, 10, view), static_cast<BOOL>(ID_FROM_DOC));
    EXPECT_TRUE(Log().empty()); // TPM_RETURNCMD only tells the choice
    // Without that flag the choice is sent to the view and travels on along the route, so the
    // document logs it.
    popup->TrackPopupMenu(TPM_LEFTALIGN, 10, 10, view);
    // The chooser is shared by the whole program, so it is removed before a later test can meet
    // it.
    fw::SetPopupChooser(nullptr);
    EXPECT_EQ(Log(), (std::vector<std::string>{"doc 33002"}));
    // The popup does not keep the view as its window once closed.
    EXPECT_EQ(fw::MenuTarget(popup->m_hMenu), nullptr);
}

TEST_F(CommandRouting, CommandFromTheMenuIsFollowedByAnIdlePass) {
    CToolBar& bar = program.Main()->m_wndToolBar;
    QAction* disabled = bar.ButtonAction(bar.CommandToIndex(ID_DISABLED));
    ASSERT_TRUE(disabled->isEnabled());
    QMenu* test = MenuBarPopup(program.Main(), "&Test");
    ASSERT_NE(test, nullptr);
    ItemOf(test, ID_ALL_FIVE)->trigger();
    QElapsedTimer timer;
    timer.start();
    // The idle pass comes from the event loop some time after the trigger, so events are handled
    // until the button changes or three seconds have gone. The deadline turns a missing pass into
    // a failure instead of a hang.
    while (disabled->isEnabled() && timer.elapsed() < 3000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_FALSE(disabled->isEnabled());
}
