// The application object and the main frame as the program builds them: the C number locale,
// the profile under the company's key, the frame's title, its bars and their commands.

#include "FrameFixture.h"

#include "framework/core/Registry.h"
#include "framework/core/RegistryStore.h"
#include "framework/gui/Menu.h"
#include "framework/gui/QtText.h"
#include "framework/gui/RecentFileList.h"
#include "framework/testsupport/ScriptedMessages.h"
#include "framework/testsupport/TempDir.h"

#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStatusBar>
#include <QToolBar>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>

using namespace fwtest;

namespace {

// The user root of the registry in memory for one test.
class MemoryRegistry {
public:
    // Replace hands back the store it displaces, so this one call both installs the in-memory
    // store and saves the old one for the destructor.
    MemoryRegistry()
        : previous_(fw::RegistryStore::Replace(
              fw::RegRoot::CurrentUser,
              fw::RegistryStore::MakeInMemory(fw::RegRoot::CurrentUser))) {}
    ~MemoryRegistry() { fw::RegistryStore::Replace(fw::RegRoot::CurrentUser, previous_); }

private:
    // Shared ownership of the displaced store, so it stays alive while the in-memory one stands in
    // for it.
    std::shared_ptr<fw::RegistryStore> previous_;
};

} // namespace

TEST(MainFrame, ApplicationPutsTheNumberLocaleBackToC) {
    std::setlocale(LC_NUMERIC, "cs_CZ.UTF-8"); // as Qt leaves it under a Czech locale
    TestProgram program;
    char text[16];
    // With the Czech locale still in force the decimal separator would be a comma and the text
    // "1,5". Building the program has to undo that, because number texts are written with plain
    // printf formats.
    std::snprintf(text, sizeof text, "%.1f", 1.5); // what the profile and file code rely on
    EXPECT_STREQ(text, "1.5");
}

TEST(MainFrame, ProfileLivesUnderTheCompanysKey) {
    // Declared before the program and so destroyed after it: whatever the program reads or writes
    // on its way down still meets the store in memory. The other tests that use both keep the same
    // order.
    MemoryRegistry registry;
    TestProgram program;
    CWinApp& app = program.app;
    // Without a registry key a read gives the caller's default, and the write below reports
    // failure instead of storing the 7 somewhere.
    EXPECT_EQ(app.GetProfileInt("Globals", "Count", 5), 5u); // no key before SetRegistryKey
    EXPECT_FALSE(app.WriteProfileInt("Globals", "Count", 7));
    app.SetRegistryKey("JVQ Systems");
    // The path is built as Software, then the company passed to SetRegistryKey, then the program's
    // name. Profile sections become subkeys below it.
    EXPECT_EQ(app.GetAppRegistryKey(), "Software\\JVQ Systems\\KexTest");
    EXPECT_EQ(app.GetProfileString("Globals", "Name", "none"), "none");
    // The literal is split because a hex escape takes every hex digit that follows: the "e" of
    // "ehled" would otherwise be read as part of \xF8.
    EXPECT_TRUE(app.WriteProfileString("Globals", "Name",
                                       "P\xF8"
                                       "ehled")); // code-page text
    EXPECT_TRUE(app.WriteProfileInt("Window size", "Left", -20));
    EXPECT_EQ(app.GetProfileString("globals", "name"), "P\xF8"
                                                       "ehled"); // case does not matter
    // GetProfileInt returns an unsigned value, so -20 comes back as its two's complement,
    // 4294967276 in 32 bits. The cast restores the sign, which callers that keep window positions
    // need.
    EXPECT_EQ(static_cast<int>(app.GetProfileInt("Window size", "Left", 0)), -20);
    // A text where a number is asked for gives the default.
    EXPECT_EQ(app.GetProfileInt("Globals", "Name", 3), 3u);
    HKEY key = nullptr;
    // The section can also be opened through the plain registry call, which shows that the profile
    // functions and the registry functions work on the same replaced store.
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\JVQ Systems\\KexTest\\Window size", 0,
                           KEY_READ, &key),
              ERROR_SUCCESS);
    RegCloseKey(key);
}

// Newest first, one place per file, four places, kept in the profile between runs.
TEST(MainFrame, RecentFilesAreKeptInTheProfile) {
    MemoryRegistry registry;
    TestProgram program;
    CWinApp& app = program.app;
    app.SetRegistryKey("JVQ Systems");
    app.AddToRecentFileList("/data/none.kme"); // no list yet: nothing
    // The argument is the number of places, and this call is what creates the list. Before it
    // GetRecentFileList has nothing to give and additions are dropped.
    app.LoadStdProfileSettings(4);
    ASSERT_NE(app.GetRecentFileList(), nullptr);
    EXPECT_EQ(app.GetRecentFileList()->GetCount(), 0);
    // After the first four the list reads 4, 3, 2, 1. The second 2.kme moves to the front without
    // a duplicate: 2, 4, 3, 1. Then 5.kme pushes out the oldest: 5, 2, 4, 3. Last, 1.KME pushes
    // out 3, which leaves 1.KME, 5, 2, 4.
    for (const char* path :
         {"/d/1.kme", "/d/2.kme", "/d/3.kme", "/d/4.kme", "/d/2.kme", "/d/5.kme", "/d/1.KME"})
        app.AddToRecentFileList(path);
    // This reference is used only up to the next LoadStdProfileSettings. After that the list is
    // fetched from the application again, since a load may put another list in its place or, with
    // zero places, leave none.
    const CRecentFileList& list = *app.GetRecentFileList();
    ASSERT_EQ(list.GetCount(), 4);
    EXPECT_EQ(list[0], "/d/1.KME"); // letter case tells files apart
    EXPECT_EQ(list[1], "/d/5.kme");
    EXPECT_EQ(list[2], "/d/2.kme");
    EXPECT_EQ(list[3], "/d/4.kme");
    app.SaveStdProfileSettings();
    // Value names count from one while the list counts from zero, so list[0] is File1 and list[3]
    // is File4.
    EXPECT_EQ(app.GetProfileString("Recent File List", "File1"), "/d/1.KME");
    EXPECT_EQ(app.GetProfileString("Recent File List", "File4"), "/d/4.kme");

    // A document's path goes into the list when its setter is told so.
    CTestDoc doc;
    doc.SetPathName("/d/6.kme", FALSE);
    EXPECT_EQ(list[0], "/d/1.KME");
    doc.SetPathName("/d/6.kme");
    EXPECT_EQ(list[0], "/d/6.kme");

    // 6.kme was added after the last save, so loading drops it and brings back the four saved
    // paths with 1.KME in front.
    app.LoadStdProfileSettings(4); // read back as saved
    EXPECT_EQ(app.GetRecentFileList()->GetCount(), 4);
    EXPECT_EQ((*app.GetRecentFileList())[0], "/d/1.KME");
    // The entries behind a removed one move up, so removing index 0 twice takes out 1.KME and then
    // 5.kme. Two files remain, and the save must delete File3 and File4, or the old paths would
    // return at the next load.
    app.GetRecentFileList()->Remove(0);
    app.GetRecentFileList()->Remove(0);
    app.SaveStdProfileSettings(); // emptied places lose their values
    EXPECT_EQ(app.GetProfileString("Recent File List", "File3", "gone"), "gone");
    app.LoadStdProfileSettings(0);
    EXPECT_EQ(app.GetRecentFileList(), nullptr);
}

TEST(MainFrame, TitleFollowsTheActiveDocument) {
    TestProgram program;
    QWidget* main = program.Main()->m_hWnd;
    // With no document open the title is the program's name alone. The " - " and the document's
    // name are added only once a child is active.
    EXPECT_EQ(main->windowTitle(), "Test program");
    CTestDoc* doc = program.NewDocument();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(main->windowTitle(), "Test program - TestDoc1");
    EXPECT_EQ(program.Main()->MDIGetActive()->m_hWnd->windowTitle(), "TestDoc1");
    // Nothing refreshes the frame by hand here: SetTitle itself has to reach the main window's
    // title.
    doc->SetTitle("Renamed");
    EXPECT_EQ(main->windowTitle(), "Test program - Renamed");
}

TEST(MainFrame, BarsAreInTheMainWindowAndTheirCommandsToggleThem) {
    TestProgram program;
    CTestMainFrame* frame = program.Main();
    QMainWindow* main = frame->MainWindow();
    ASSERT_NE(main, nullptr);
    // QMainWindow::statusBar() makes an empty bar when none was set, so a non-null result would
    // prove nothing. Comparing the pointers shows that the frame's own widget was put in.
    EXPECT_EQ(main->statusBar(), frame->m_wndStatusBar.StatusWidget());
    EXPECT_EQ(frame->GetControlBar(AFX_IDW_TOOLBAR), &frame->m_wndToolBar);
    EXPECT_EQ(frame->GetMessageBar(), &frame->m_wndStatusBar);
    // Qt reports a widget as visible only when its ancestors are shown too, so this also makes
    // sure the main window is up. Otherwise the first toggle below would seem to work without
    // doing anything.
    ASSERT_TRUE(frame->m_wndToolBar.ToolBarWidget()->isVisible());
    EXPECT_TRUE(SendCommand(ID_VIEW_TOOLBAR));
    EXPECT_FALSE(frame->m_wndToolBar.ToolBarWidget()->isVisible());
    EXPECT_TRUE(SendCommand(ID_VIEW_TOOLBAR));
    EXPECT_TRUE(frame->m_wndToolBar.ToolBarWidget()->isVisible());
}

TEST(MainFrame, ChildrenLiveInTheMdiArea) {
    TestProgram program;
    ASSERT_NE(program.NewDocument(), nullptr);
    ASSERT_NE(program.NewDocument(), nullptr);
    QMdiArea* area = program.Main()->MdiArea();
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->subWindowList().size(), 2);
    // The frame's own list of children and Qt's list of subwindows are separate views of the same
    // windows and have to agree.
    EXPECT_EQ(program.Main()->MDIChildren().size(), 2u);
    CMDIChildWnd* active = program.Main()->MDIGetActive();
    ASSERT_NE(active, nullptr);
    EXPECT_EQ(active->SubWindow(), area->currentSubWindow());
    EXPECT_EQ(active->GetActiveView()->GetParentFrame(), active);
    EXPECT_EQ(active->GetMDIFrame(), program.Main());
    // Made without a size, a child takes three quarters of the area, as the platform's default.
    const QSize viewport = area->viewport()->size();
    // The viewport's size depends on the screen the test runs on. An area of 800 x 600 gives a
    // child of 600 x 450; one narrower than 200 or lower than 150 gives the fixed 450 x 300
    // instead.
    if (viewport.width() >= 200 && viewport.height() >= 150)
        EXPECT_EQ(active->SubWindow()->size(), viewport * 3 / 4);
    else
        EXPECT_EQ(active->SubWindow()->size(), QSize(450, 300));
}

TEST(MainFrame, ClosingTheMainWindowClosesEveryDocument) {
    TestProgram program;
    ASSERT_NE(program.NewDocument(), nullptr);
    ASSERT_NE(program.NewDocument(), nullptr);
    // Taken as a starting count, so that only the drop of two matters and not how many documents
    // exist in all.
    const int alive = CTestDoc::s_alive;
    program.Main()->SendMessage(WM_CLOSE);
    // Destroyed windows are finished off later, not inside the close itself. The flush completes
    // that, so it has to come before the checks on the main window and the document count.
    fw::FlushDestroyedWindows();
    EXPECT_EQ(program.app.m_pMainWnd, nullptr);
    EXPECT_EQ(CTestDoc::s_alive, alive - 2);
}

namespace {

// A child that logs what it hears of its activation and wants at least 250 x 150.
class CLoggingChild : public CMDIChildWnd {
public:
    explicit CLoggingChild(std::vector<std::string>& log, const char* name)
        : m_log(log), m_name(name) {}
    // Writes one entry as "self on|off (activated/deactivated)". For example "a off (b/a)" means
    // that a was told it loses the activation to b. A null window is written "-", and one that is
    // not a CLoggingChild "?".
    void OnMDIActivate(BOOL bActivate, CWnd* pActivateWnd, CWnd* pDeactivateWnd) override {
        const auto nameOf = [](CWnd* w) {
            auto* child = dynamic_cast<CLoggingChild*>(w);
            return child ? child->m_name : std::string(w ? "?" : "-");
        };
        m_log.push_back(m_name + (bActivate ? " on" : " off") + " (" + nameOf(pActivateWnd) + "/" +
                        nameOf(pDeactivateWnd) + ")");
    }
    void OnGetMinMaxInfo(MINMAXINFO* lpMMI) override { lpMMI->ptMinTrackSize = {250, 150}; }

    // Held by reference, so the log must live longer than the child. Closing a window deactivates
    // it and writes here, which is why the tests declare the log before the program.
    std::vector<std::string>& m_log;
    std::string m_name;
};

// Creates a child with a CTestView inside and brings it forward. The pointer is not for the caller
// to delete: the tests end a child with DestroyWindow or leave it to the program.
CLoggingChild* MakeChild(std::vector<std::string>& log, const char* name) {
    auto* child = new CLoggingChild(log, name);
    CCreateContext context;
    context.m_pNewViewClass = RUNTIME_CLASS(CTestView);
    // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and cannot
    // stand in a function that returns a pointer.
    EXPECT_TRUE(child->LoadFrame(0, WS_OVERLAPPEDWINDOW, AfxGetMainWnd(), &context));
    child->ActivateFrame();
    return child;
}

} // namespace

TEST(MainFrame, ChildrenHearOfTheirDeactivationBeforeTheNextOnesActivation) {
    std::vector<std::string> log; // outlives the children
    TestProgram program;
    CLoggingChild* a = MakeChild(log, "a");
    CLoggingChild* b = MakeChild(log, "b");
    // The first child finds no other active, hence "-". When b is made, a hears of its loss before
    // b hears of its gain, and both are given the same pair of windows.
    EXPECT_EQ(log, (std::vector<std::string>{"a on (a/-)", "a off (b/a)", "b on (b/a)"}));
    log.clear();

    a->MDIActivate();
    b->MDIActivate();
    EXPECT_EQ(log,
              (std::vector<std::string>{"b off (a/b)", "a on (a/b)", "a off (b/a)", "b on (b/a)"}));
    log.clear();
    // This call still switches from b to a, so its entries are thrown away. Only the second call
    // finds a already active, and that one must log nothing.
    a->MDIActivate(); // the same child again tells nobody
    log.clear();
    a->MDIActivate();
    EXPECT_TRUE(log.empty());

    // The active child going is deactivated; the next one that comes forward is activated.
    a->DestroyWindow();
    fw::FlushDestroyedWindows();
    // Only the first and last entries are fixed; others may come between. The size check guards
    // front() and back(), which must not be called on an empty vector.
    ASSERT_GE(log.size(), 1u);
    EXPECT_EQ(log.front(), "a off (-/a)");
    // By the time b comes forward a is gone, so b is told of no deactivated window. This differs
    // from a switch between two living children, where both names appear.
    EXPECT_EQ(log.back(), "b on (b/-)");
    log.clear();
    b->DestroyWindow();
    fw::FlushDestroyedWindows();
    // With no child left to take over, the only entry is the deactivation.
    EXPECT_EQ(log, (std::vector<std::string>{"b off (-/b)"}));
}

TEST(MainFrame, ChildStopsShrinkingAtItsLeastTrackingSize) {
    std::vector<std::string> log; // outlives the children
    TestProgram program;
    CLoggingChild* child = MakeChild(log, "a");
    QWidget* window = child->m_hWnd;
    // Both dimensions lie below the least size, so each is raised by itself: 100 to 250 and 50 to
    // 150.
    window->resize(100, 50);
    EXPECT_EQ(window->size(), QSize(250, 150));
    window->resize(400, 300);
    EXPECT_EQ(window->size(), QSize(400, 300));
    // A frame that asks nothing can be made small.
    auto* plain = new CMDIChildWnd;
    CCreateContext context;
    context.m_pNewViewClass = RUNTIME_CLASS(CTestView);
    ASSERT_TRUE(plain->LoadFrame(0, WS_OVERLAPPEDWINDOW, AfxGetMainWnd(), &context));
    plain->m_hWnd->resize(100, 50);
    // The window's own contents may still keep it wider than 100, so the check is only that it
    // falls below the 250 that CLoggingChild asks for.
    EXPECT_LT(plain->m_hWnd->width(), 250);
}

TEST(MainFrame, PlacementKeepsTheNormalRectangleThroughEveryState) {
    TestProgram program;
    CTestMainFrame* frame = program.Main();
    // A rectangle of 600 x 400 at (30, 40), stored as left, top, right and bottom, with the last
    // two just outside the window.
    const RECT normal{30, 40, 630, 440};
    struct Case {
        const char* what;
        UINT showCmd;
        UINT flags;
        UINT readShowCmd; // as GetWindowPlacement then tells it
        UINT readFlags;
        bool maxedAfterRestore; // SW_RESTORE brings it back maximized
    };
    // What is read back differs from what was set. SW_SHOWMINNOACTIVE reads as SW_SHOWMINIMIZED,
    // WPF_SETMINPOSITION is not reported, and WPF_RESTORETOMAXIMIZED is reported only while the
    // window is minimized, so the maximized case reads 0.
    const Case cases[] = {
        {"normal", SW_SHOWNORMAL, WPF_SETMINPOSITION, SW_SHOWNORMAL, 0, false},
        {"maximized", SW_SHOWMAXIMIZED, WPF_RESTORETOMAXIMIZED, SW_SHOWMAXIMIZED, 0, false},
        {"minimized from normal", SW_SHOWMINNOACTIVE, WPF_SETMINPOSITION, SW_SHOWMINIMIZED, 0,
         false},
        {"minimized from maximized", SW_SHOWMINNOACTIVE, WPF_RESTORETOMAXIMIZED, SW_SHOWMINIMIZED,
         WPF_RESTORETOMAXIMIZED, true},
    };
    for (const Case& c : cases) {
        WINDOWPLACEMENT set;
        set.showCmd = c.showCmd;
        set.flags = c.flags;
        set.rcNormalPosition = normal;
        ASSERT_TRUE(frame->SetWindowPlacement(&set)) << c.what;
        WINDOWPLACEMENT got;
        ASSERT_TRUE(frame->GetWindowPlacement(&got)) << c.what;
        EXPECT_EQ(got.showCmd, c.readShowCmd) << c.what;
        EXPECT_EQ(got.flags, c.readFlags) << c.what;
        EXPECT_EQ(CRect(got.rcNormalPosition), CRect(normal)) << c.what;
        if (c.showCmd == SW_SHOWMINNOACTIVE) {
            // Restoring a minimized window leads to one of two states: maximized if the placement
            // carried WPF_RESTORETOMAXIMIZED, else the normal rectangle. Either way it is no
            // longer an icon.
            frame->ShowWindow(SW_RESTORE);
            EXPECT_EQ(frame->IsZoomed() != FALSE, c.maxedAfterRestore) << c.what;
            EXPECT_FALSE(frame->IsIconic()) << c.what;
        }
        // Leaves whichever state the case ended in, so the normal rectangle shows in the real
        // geometry and the next case starts from a normal window.
        frame->ShowWindow(SW_SHOWNORMAL);
        const QRect back = frame->m_hWnd->geometry();
        // The right and bottom edges are computed from width and height because QRect::right() is
        // one less than left plus width: 629 here, where the Windows rectangle has 630.
        EXPECT_EQ(
            CRect(back.left(), back.top(), back.left() + back.width(), back.top() + back.height()),
            CRect(normal))
            << c.what;
    }
    // A child window has no placement of its own.
    ASSERT_NE(program.NewDocument(), nullptr);
    WINDOWPLACEMENT child;
    EXPECT_FALSE(frame->MDIGetActive()->GetWindowPlacement(&child));
}

TEST(MainFrame, RecentFilesStandInTheirMenuItemAndOpenThroughTheTemplates) {
    MemoryRegistry registry;
    fw::test::TempDir dir;
    TestProgram program;
    CWinApp& app = program.app;
    app.SetRegistryKey("JVQ Systems");
    app.LoadStdProfileSettings(4);

    CMenu popup;
    ASSERT_TRUE(popup.CreatePopupMenu());
    popup.AppendMenu(MF_STRING, ID_FROM_APP, "&Other");
    popup.AppendMenu(MF_SEPARATOR);
    // This one item holds the place of the whole list. The separators on both sides show that an
    // update replaces just this item and leaves its neighbours alone.
    popup.AppendMenu(MF_STRING, ID_FILE_MRU_FILE1, "&Recent");
    popup.AppendMenu(MF_SEPARATOR);
    popup.AppendMenu(MF_STRING, ID_APP_EXIT, "E&xit");
    // Names the window that is asked about the state of the items during UpdateMenuItems. It is
    // taken back at the end of the test, while both the popup and the frame still exist.
    fw::SetMenuTarget(popup.m_hMenu, program.Main());
    // Gives each item as its id, a space and its text, with a mark if it is grayed. A separator
    // has id 0 and no text, so it reads "0 ".
    const auto items = [&popup] {
        std::vector<std::string> texts;
        for (UINT i = 0; i < popup.GetMenuItemCount(); ++i) {
            CString text;
            popup.GetMenuString(i, text, MF_BYPOSITION);
            const UINT state = popup.GetMenuState(i, MF_BYPOSITION);
            texts.push_back(std::to_string(popup.GetMenuItemID(int(i))) + " " + text.str() +
                            (state & MF_GRAYED ? " (grayed)" : ""));
        }
        return texts;
    };

    // No files yet: the item keeps its text, grayed.
    fw::UpdateMenuItems(&popup);
    EXPECT_EQ(items(), (std::vector<std::string>{"33005 &Other", "0 ", "57616 &Recent (grayed)",
                                                 "0 ", "57665 E&xit"}));

    // Writes a real file whose value of 42 later proves that this file was opened. The path of
    // gone.tst is only put into the list and no file is made for it.
    CTestDoc saved;
    saved.m_value = 42;
    const std::string kept = dir.File("kept.tst");
    ASSERT_TRUE(saved.OnSaveDocument(CString::FromUtf8(kept)));
    const std::string gone = dir.File("gone.tst");
    app.AddToRecentFileList(CString::FromUtf8(kept));
    app.AddToRecentFileList(CString::FromUtf8(gone));
    // Every pass shows the list as it is now, never the items of the pass before as well.
    fw::UpdateMenuItems(&popup);
    fw::UpdateMenuItems(&popup);
    // The file added last stands first, so gone.tst is number 1. Each entry's id is
    // ID_FILE_MRU_FILE1 plus its index: 57616 for the first and 57617 for the second.
    EXPECT_EQ(items(), (std::vector<std::string>{"33005 &Other", "0 ", "57616 &1 " + gone,
                                                 "57617 &2 " + kept, "0 ", "57665 E&xit"}));

    // The second entry opens; the first cannot and leaves the list.
    EXPECT_TRUE(SendCommand(ID_FILE_MRU_FILE1 + 1));
    auto* opened = dynamic_cast<CTestDoc*>(program.Main()->GetActiveDocument());
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->m_value, 42);
    // Opening a file moves it to the front, so gone.tst is now second and the same command below
    // reaches it.
    EXPECT_EQ((*app.GetRecentFileList())[0].ToUtf8(), kept);
    fw::test::ScriptedMessages messages;
    // The failed open reports itself in a message box. The answer must be queued beforehand, since
    // a message without one fails the test.
    messages.Answer(IDOK);
    EXPECT_TRUE(SendCommand(ID_FILE_MRU_FILE1 + 1));
    EXPECT_EQ(messages.Count(), 1u);
    EXPECT_EQ(app.GetRecentFileList()->GetCount(), 1);
    fw::UpdateMenuItems(&popup);
    EXPECT_EQ(items(), (std::vector<std::string>{"33005 &Other", "0 ", "57616 &1 " + kept, "0 ",
                                                 "57665 E&xit"}));
    fw::SetMenuTarget(popup.m_hMenu, nullptr);
}

TEST(MainFrame, BarStateComesBackFromTheProfile) {
    MemoryRegistry registry;
    TestProgram program;
    program.app.SetRegistryKey("JVQ Systems");
    CTestMainFrame* frame = program.Main();
    QToolBar* bar = frame->m_wndToolBar.ToolBarWidget();
    frame->LoadBarState("KexTest"); // nothing kept yet: nothing changes
    EXPECT_TRUE(bar->isVisible());
    frame->ShowControlBar(&frame->m_wndToolBar, FALSE, FALSE);
    frame->SaveBarState("KexTest");
    // Shown again before loading, so that only the loaded state can be what hides the bar.
    frame->ShowControlBar(&frame->m_wndToolBar, TRUE, FALSE);
    frame->LoadBarState("KexTest");
    EXPECT_FALSE(bar->isVisible());
    // What does not read changes nothing.
    const BYTE junk[] = {1, 2, 3};
    // The state is kept in the value "State" of a section named after the bar state plus "-Bars".
    // The junk overwrites the hidden state saved above; were it written elsewhere, that state
    // would load and the last check would fail.
    program.app.WriteProfileBinary("KexTest-Bars", "State", junk, sizeof(junk));
    frame->ShowControlBar(&frame->m_wndToolBar, TRUE, FALSE);
    frame->LoadBarState("KexTest");
    EXPECT_TRUE(bar->isVisible());
}
