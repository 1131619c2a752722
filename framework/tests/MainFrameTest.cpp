// The application object and the main frame as the program builds them: the C number locale,
// the profile under the company's key, the frame's title, its bars and their commands.

#include "FrameFixture.h"

#include "framework/core/Registry.h"
#include "framework/core/RegistryStore.h"
#include "framework/gui/QtText.h"
#include "framework/gui/RecentFileList.h"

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
    MemoryRegistry()
        : previous_(fw::RegistryStore::Replace(
              fw::RegRoot::CurrentUser,
              fw::RegistryStore::MakeInMemory(fw::RegRoot::CurrentUser))) {}
    ~MemoryRegistry() { fw::RegistryStore::Replace(fw::RegRoot::CurrentUser, previous_); }

private:
    std::shared_ptr<fw::RegistryStore> previous_;
};

} // namespace

TEST(MainFrame, ApplicationPutsTheNumberLocaleBackToC) {
    std::setlocale(LC_NUMERIC, "cs_CZ.UTF-8"); // as Qt leaves it under a Czech locale
    TestProgram program;
    char text[16];
    std::snprintf(text, sizeof text, "%.1f", 1.5); // what the profile and file code rely on
    EXPECT_STREQ(text, "1.5");
}

TEST(MainFrame, ProfileLivesUnderTheCompanysKey) {
    MemoryRegistry registry;
    TestProgram program;
    CWinApp& app = program.app;
    EXPECT_EQ(app.GetProfileInt("Globals", "Count", 5), 5u); // no key before SetRegistryKey
    EXPECT_FALSE(app.WriteProfileInt("Globals", "Count", 7));
    app.SetRegistryKey("JVQ Systems");
    EXPECT_EQ(app.GetAppRegistryKey(), "Software\\JVQ Systems\\KexTest");
    EXPECT_EQ(app.GetProfileString("Globals", "Name", "none"), "none");
    EXPECT_TRUE(app.WriteProfileString("Globals", "Name",
                                       "P\xF8"
                                       "ehled")); // code-page text
    EXPECT_TRUE(app.WriteProfileInt("Window size", "Left", -20));
    EXPECT_EQ(app.GetProfileString("globals", "name"), "P\xF8"
                                                       "ehled"); // case does not matter
    EXPECT_EQ(static_cast<int>(app.GetProfileInt("Window size", "Left", 0)), -20);
    // A text where a number is asked for gives the default.
    EXPECT_EQ(app.GetProfileInt("Globals", "Name", 3), 3u);
    HKEY key = nullptr;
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
    app.LoadStdProfileSettings(4);
    ASSERT_NE(app.GetRecentFileList(), nullptr);
    EXPECT_EQ(app.GetRecentFileList()->GetCount(), 0);
    for (const char* path :
         {"/d/1.kme", "/d/2.kme", "/d/3.kme", "/d/4.kme", "/d/2.kme", "/d/5.kme", "/d/1.KME"})
        app.AddToRecentFileList(path);
    const CRecentFileList& list = *app.GetRecentFileList();
    ASSERT_EQ(list.GetCount(), 4);
    EXPECT_EQ(list[0], "/d/1.KME"); // letter case tells files apart
    EXPECT_EQ(list[1], "/d/5.kme");
    EXPECT_EQ(list[2], "/d/2.kme");
    EXPECT_EQ(list[3], "/d/4.kme");
    app.SaveStdProfileSettings();
    EXPECT_EQ(app.GetProfileString("Recent File List", "File1"), "/d/1.KME");
    EXPECT_EQ(app.GetProfileString("Recent File List", "File4"), "/d/4.kme");

    // A document's path goes into the list when its setter is told so.
    CTestDoc doc;
    doc.SetPathName("/d/6.kme", FALSE);
    EXPECT_EQ(list[0], "/d/1.KME");
    doc.SetPathName("/d/6.kme");
    EXPECT_EQ(list[0], "/d/6.kme");

    app.LoadStdProfileSettings(4); // read back as saved
    EXPECT_EQ(app.GetRecentFileList()->GetCount(), 4);
    EXPECT_EQ((*app.GetRecentFileList())[0], "/d/1.KME");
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
    EXPECT_EQ(main->windowTitle(), "Test program");
    CTestDoc* doc = program.NewDocument();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(main->windowTitle(), "Test program - TestDoc1");
    EXPECT_EQ(program.Main()->MDIGetActive()->m_hWnd->windowTitle(), "TestDoc1");
    doc->SetTitle("Renamed");
    EXPECT_EQ(main->windowTitle(), "Test program - Renamed");
}

TEST(MainFrame, BarsAreInTheMainWindowAndTheirCommandsToggleThem) {
    TestProgram program;
    CTestMainFrame* frame = program.Main();
    QMainWindow* main = frame->MainWindow();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->statusBar(), frame->m_wndStatusBar.StatusWidget());
    EXPECT_EQ(frame->GetControlBar(AFX_IDW_TOOLBAR), &frame->m_wndToolBar);
    EXPECT_EQ(frame->GetMessageBar(), &frame->m_wndStatusBar);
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
    EXPECT_EQ(program.Main()->MDIChildren().size(), 2u);
    CMDIChildWnd* active = program.Main()->MDIGetActive();
    ASSERT_NE(active, nullptr);
    EXPECT_EQ(active->SubWindow(), area->currentSubWindow());
    EXPECT_EQ(active->GetActiveView()->GetParentFrame(), active);
    EXPECT_EQ(active->GetMDIFrame(), program.Main());
}

TEST(MainFrame, ClosingTheMainWindowClosesEveryDocument) {
    TestProgram program;
    ASSERT_NE(program.NewDocument(), nullptr);
    ASSERT_NE(program.NewDocument(), nullptr);
    const int alive = CTestDoc::s_alive;
    program.Main()->SendMessage(WM_CLOSE);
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
    void OnMDIActivate(BOOL bActivate, CWnd* pActivateWnd, CWnd* pDeactivateWnd) override {
        const auto nameOf = [](CWnd* w) {
            auto* child = dynamic_cast<CLoggingChild*>(w);
            return child ? child->m_name : std::string(w ? "?" : "-");
        };
        m_log.push_back(m_name + (bActivate ? " on" : " off") + " (" + nameOf(pActivateWnd) + "/" +
                        nameOf(pDeactivateWnd) + ")");
    }
    void OnGetMinMaxInfo(MINMAXINFO* lpMMI) override { lpMMI->ptMinTrackSize = {250, 150}; }

    std::vector<std::string>& m_log;
    std::string m_name;
};

CLoggingChild* MakeChild(std::vector<std::string>& log, const char* name) {
    auto* child = new CLoggingChild(log, name);
    CCreateContext context;
    context.m_pNewViewClass = RUNTIME_CLASS(CTestView);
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
    EXPECT_EQ(log, (std::vector<std::string>{"a on (a/-)", "a off (b/a)", "b on (b/a)"}));
    log.clear();

    a->MDIActivate();
    b->MDIActivate();
    EXPECT_EQ(log,
              (std::vector<std::string>{"b off (a/b)", "a on (a/b)", "a off (b/a)", "b on (b/a)"}));
    log.clear();
    a->MDIActivate(); // the same child again tells nobody
    log.clear();
    a->MDIActivate();
    EXPECT_TRUE(log.empty());

    // The active child going is deactivated; the next one that comes forward is activated.
    a->DestroyWindow();
    fw::FlushDestroyedWindows();
    ASSERT_GE(log.size(), 1u);
    EXPECT_EQ(log.front(), "a off (-/a)");
    EXPECT_EQ(log.back(), "b on (b/-)");
    log.clear();
    b->DestroyWindow();
    fw::FlushDestroyedWindows();
    EXPECT_EQ(log, (std::vector<std::string>{"b off (-/b)"}));
}

TEST(MainFrame, ChildStopsShrinkingAtItsLeastTrackingSize) {
    std::vector<std::string> log; // outlives the children
    TestProgram program;
    CLoggingChild* child = MakeChild(log, "a");
    QWidget* window = child->m_hWnd;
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
    EXPECT_LT(plain->m_hWnd->width(), 250);
}
