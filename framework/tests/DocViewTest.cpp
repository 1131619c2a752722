// Documents and views through the template: a new document's title, the views of a document
// and UpdateAllViews, the end of a document with its last frame, asking before a modified
// document closes, saving and opening through Serialize, and the command line's shell command.

#include "FrameFixture.h"

#include "framework/core/DC.h"
#include "framework/core/File.h"
#include "framework/gui/CommandLineInfo.h"
#include "framework/gui/DocTemplate.h"
#include "framework/gui/ScrollView.h"
#include "framework/testsupport/ScriptedDialogs.h"
#include "framework/testsupport/ScriptedMessages.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace fwtest;

namespace {

// Each test starts with a program that has one new document and its active view. Both pointers are
// borrowed: once the last frame closes or OnCloseDocument runs, the document is gone, and a test
// must not use doc or view again.
class DocView : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so the tests use both pointers
    // without checking them again.
    void SetUp() override {
        doc = program.NewDocument();
        ASSERT_NE(doc, nullptr);
        view = program.ActiveView();
        ASSERT_NE(view, nullptr);
    }
    // A second frame with a second view of the same document.
    CTestView* SecondView() {
        // The frame is built around the document passed in, so no second document comes into
        // being. InitialUpdateFrame then gives the new view its initial update, which is why a
        // test that compares hints clears them first.
        CFrameWnd* frame = program.app.m_pTemplate->CreateNewFrame(doc, nullptr);
        if (!frame) return nullptr;
        program.app.m_pTemplate->InitialUpdateFrame(frame, doc, TRUE);
        // Null when the frame has no active view or one of another class, so the tests assert on
        // the result before using it.
        return dynamic_cast<CTestView*>(frame->GetActiveView());
    }
    TestProgram program;
    CTestDoc* doc = nullptr;
    CTestView* view = nullptr;
};

// GetNextView moves pos on and leaves it null after the last view, which ends the loop; a document
// without views gives an empty vector. The tests also rely on the order: the first view stands
// before one added later.
std::vector<CView*> ViewsOf(CDocument* doc) {
    std::vector<CView*> views;
    for (POSITION pos = doc->GetFirstViewPosition(); pos;) views.push_back(doc->GetNextView(pos));
    return views;
}

} // namespace

TEST_F(DocView, NewDocumentHasItsDefaultTitleAndOneView) {
    EXPECT_EQ(doc->GetTitle(), "TestDoc1");
    EXPECT_TRUE(doc->GetPathName().IsEmpty());
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(ViewsOf(doc), (std::vector<CView*>{view}));
    EXPECT_EQ(view->GetDocument(), doc);
    EXPECT_EQ(view->m_hints, (std::vector<LPARAM>{0})); // the initial update
    // The first document is still open here, so the number in the title has to move on from 1 to
    // 2.
    EXPECT_EQ(program.NewDocument()->GetTitle(), "TestDoc2");
}

TEST_F(DocView, UpdateAllViewsReachesTheOtherViews) {
    CTestView* second = SecondView();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(ViewsOf(doc), (std::vector<CView*>{view, second}));
    // Both views already hold the 0 of their initial update. With that removed, the vectors below
    // show just the hints of the two calls: 8 for the first view, and 7 then 8 for the second,
    // since hints add up.
    view->m_hints.clear();
    second->m_hints.clear();
    doc->UpdateAllViews(view, 7);
    EXPECT_TRUE(view->m_hints.empty()); // the sender is left out
    EXPECT_EQ(second->m_hints, (std::vector<LPARAM>{7}));
    doc->UpdateAllViews(nullptr, 8);
    EXPECT_EQ(view->m_hints, (std::vector<LPARAM>{8}));
    EXPECT_EQ(second->m_hints, (std::vector<LPARAM>{7, 8}));
}

TEST_F(DocView, ClosingOneOfTwoFramesKeepsTheDocument) {
    CTestView* second = SecondView();
    ASSERT_NE(second, nullptr);
    const int alive = CTestDoc::s_alive;
    second->GetParentFrame()->SendMessage(WM_CLOSE);
    // Destroyed windows are flushed before the count is read, so a document wrongly ended along
    // with its frame would show up in s_alive.
    fw::FlushDestroyedWindows();
    EXPECT_EQ(CTestDoc::s_alive, alive);
    EXPECT_EQ(ViewsOf(doc), (std::vector<CView*>{view}));
}

// After the close neither doc nor view may be touched, so the end is checked from outside: the
// count of living documents, the template's empty list and the main frame without an active child.
TEST_F(DocView, ClosingTheLastFrameEndsTheDocument) {
    const int alive = CTestDoc::s_alive;
    view->GetParentFrame()->SendMessage(WM_CLOSE);
    fw::FlushDestroyedWindows();
    EXPECT_EQ(CTestDoc::s_alive, alive - 1);
    EXPECT_EQ(program.app.m_pTemplate->GetFirstDocPosition(), nullptr);
    EXPECT_EQ(program.Main()->MDIGetActive(), nullptr);
}

TEST_F(DocView, ModifiedDocumentAsksBeforeItsFrameCloses) {
    fw::test::ScriptedMessages messages;
    doc->SetModifiedFlag();
    const int alive = CTestDoc::s_alive;
    // The answer is scripted before the close is sent, because SendMessage returns only after the
    // question has been asked and answered.
    messages.Answer(IDCANCEL);
    view->GetParentFrame()->SendMessage(WM_CLOSE);
    EXPECT_EQ(messages.Count(), 1u);
    EXPECT_EQ(CTestDoc::s_alive, alive); // cancelled: nothing closed
    EXPECT_EQ(program.Main()->MDIGetActive(), view->GetParentFrame());
    // The cancelled close left the document open with its change unsaved, so a second close can be
    // tried on the same frame. With No it ends unsaved, and no file name is needed although it has
    // no path yet.
    messages.Answer(IDNO);
    view->GetParentFrame()->SendMessage(WM_CLOSE);
    fw::FlushDestroyedWindows();
    EXPECT_EQ(CTestDoc::s_alive, alive - 1);
}

TEST_F(DocView, SavedDocumentOpensWithItsData) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const CString path = CString::FromUtf8(dir.filePath("one.tst").toStdString());
    doc->m_value = 0x12345678;
    doc->SetModifiedFlag();
    ASSERT_TRUE(doc->DoSave(path)); // saves and takes the path
    EXPECT_FALSE(doc->IsModified());
    // The value is stored as four bytes, lowest first: 0x12345678 becomes 78 56 34 12. Comparing
    // the whole file also shows that nothing else is written around it.
    EXPECT_EQ(fw::ReadWholeFile(path), (std::vector<uint8_t>{0x78, 0x56, 0x34, 0x12}));

    auto* opened = static_cast<CTestDoc*>(program.app.OpenDocumentFile(path));
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened, doc) << "the document already open is shown again";

    // With the document closed, opening the path has to read the file and can't fall back on the
    // open object. From here on doc is invalid, and opened is assigned anew.
    doc->OnCloseDocument();
    opened = static_cast<CTestDoc*>(program.app.OpenDocumentFile(path));
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->m_value, 0x12345678);
    EXPECT_EQ(opened->GetTitle(), "one.tst");
    EXPECT_EQ(opened->GetPathName(), path);
}

TEST_F(DocView, DamagedOrMissingFileGivesAMessageAndNoDocument) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const CString shortFile = CString::FromUtf8(dir.filePath("short.tst").toStdString());
    // A saved document has four bytes, so reading the value from this file runs out after two.
    const uint8_t twoBytes[] = {1, 2};
    fw::ReplaceFileContents(shortFile, twoBytes, sizeof twoBytes);
    const CString missing = CString::FromUtf8(dir.filePath("missing.tst").toStdString());
    for (const CString& path : {shortFile, missing}) {
        SCOPED_TRACE(path.c_str());
        // A new script for each path makes the count of 1 below belong to that path alone.
        fw::test::ScriptedMessages messages;
        messages.Answer(IDOK);
        const int alive = CTestDoc::s_alive;
        EXPECT_EQ(program.app.m_pTemplate->OpenDocumentFile(path), nullptr);
        fw::FlushDestroyedWindows();
        EXPECT_EQ(messages.Count(), 1u);
        // A document made for the attempt must be gone again, so the count is back where it was
        // before the open.
        EXPECT_EQ(CTestDoc::s_alive, alive);
    }
    // The failed opens must not leave a frame behind or take the activation away from the first
    // document.
    EXPECT_EQ(program.Main()->MDIGetActive()->GetActiveDocument(), doc);
}

TEST_F(DocView, FileNewAndFileOpenGoThroughTheApplication) {
    const int alive = CTestDoc::s_alive;
    EXPECT_TRUE(SendCommand(ID_FILE_NEW));
    EXPECT_EQ(CTestDoc::s_alive, alive + 1);
    // The injected file prompt answers Cancel: nothing opens.
    int asked = 0;
    // The count of documents alone would also stay the same if the command never arrived, so asked
    // proves that the prompt was reached, and reached once.
    program.app.SetFileNamePrompt([&](CString&, BOOL bOpen, CDocTemplate*) {
        ++asked;
        EXPECT_TRUE(bOpen);
        return FALSE;
    });
    EXPECT_TRUE(SendCommand(ID_FILE_OPEN));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(CTestDoc::s_alive, alive + 1);
}

namespace {

// A scroll view over an area of 1000 × 600 pixels.
class CAreaView : public CScrollView {
public:
    void OnDraw(CDC*) override {}
    // In MM_TEXT one logical unit is one pixel, so the sizes and scroll positions in the test can
    // be compared directly with the client area.
    void OnInitialUpdate() override { SetScrollSizes(MM_TEXT, CSize(1000, 600)); }
};

} // namespace

// The view is created directly in the frame, without a template, so the test calls OnInitialUpdate
// itself. It does so after MoveWindow, when the window has the size that the scroll range depends
// on.
TEST_F(DocView, ScrollViewScrollsItsAreaAndMovesTheOrigin) {
    CAreaView* area = new CAreaView; // deleted with its window
    CFrameWnd* frame = view->GetParentFrame();
    ASSERT_TRUE(
        area->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 100), frame, 4242));
    area->MoveWindow(0, 0, 200, 100);
    area->OnInitialUpdate();
    EXPECT_EQ(area->GetTotalSize(), CSize(1000, 600));
    EXPECT_EQ(area->GetScrollPosition(), CPoint(0, 0));

    area->OnVScroll(SB_PAGEDOWN, 0, nullptr);
    area->OnHScroll(SB_LINERIGHT, 0, nullptr);
    const CPoint pos = area->GetScrollPosition();
    CRect client;
    // The client height is asked for, not taken as 100, since scroll bars may use part of the
    // window. If it were 100, a page down would lead to y = 100 and the bottom to y = 500.
    area->GetClientRect(&client);
    EXPECT_EQ(pos.y, client.Height()); // a page is the client height
    // The width of a line step is left open; the test just requires a move to the right.
    EXPECT_GT(pos.x, 0);

    area->OnVScroll(SB_BOTTOM, 0, nullptr);
    EXPECT_EQ(area->GetScrollPosition().y, 600 - client.Height()); // no further than the end
    // A position before the start is limited to 0, and the y of 0 also takes the view back up from
    // the bottom.
    area->ScrollToPosition(CPoint(-5, 0));
    EXPECT_EQ(area->GetScrollPosition(), CPoint(0, 0));

    area->ScrollToPosition(CPoint(30, 40));
    CDC dc;
    area->OnPrepareDC(&dc);
    // The origin is the negated scroll position, so the area's point (30, 40) is drawn at the
    // client's (0, 0).
    EXPECT_EQ(dc.GetViewportOrg(), CPoint(-30, -40));
    // This also deletes the C++ object, so area must not be used afterwards.
    area->DestroyWindow();
}

TEST_F(DocView, FileOpenAsksWithTheTemplatesFileTypes) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const CString path = CString::FromUtf8(dir.filePath("two.tst").toStdString());
    doc->m_value = 9;
    ASSERT_TRUE(doc->DoSave(path));
    // The first document is closed so that the 9 found later must come from the file. It also
    // leaves no child window, which makes the count of one at the end that of the opened document.
    doc->OnCloseDocument();

    fw::test::ScriptedDialogs dialogs;
    dialogs.AnswerFile(path);
    EXPECT_TRUE(SendCommand(ID_FILE_OPEN));
    ASSERT_EQ(dialogs.FileRequests().size(), 1u);
    const auto& request = dialogs.FileRequests().front();
    EXPECT_TRUE(request.open);
    // The filter is made of pairs of description and pattern divided by bars: the template's own
    // type first, then the entry for all files.
    EXPECT_EQ(request.filterText, "Test files (*.tst)|*.tst|All files|*.*|");
    CMDIChildWnd* child = program.Main()->MDIGetActive();
    ASSERT_NE(child, nullptr);
    auto* opened = dynamic_cast<CTestDoc*>(child->GetActiveDocument());
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->m_value, 9);

    dialogs.CancelFile();
    EXPECT_TRUE(SendCommand(ID_FILE_OPEN)); // cancelled: nothing more opens
    EXPECT_EQ(program.Main()->MDIChildren().size(), 1u);
}

namespace {

// One command line and the values it should leave in the info. An empty file string means that no
// file name is expected.
struct CommandLineCase {
    std::vector<const char*> arguments;
    CCommandLineInfo::ShellCommand command;
    const char* file;
    BOOL embedded;
    BOOL automated;
};

} // namespace

// A dash makes a flag, and so does a leading slash unless another slash follows: "/a.kme" is a
// flag and names no file, while "/tmp/a.kme" is a path. Unknown flags such as "-x" change nothing,
// and of two plain parameters the first is kept.
TEST(CommandLine, FlagsAndTheFirstPlainParameterFillTheInfo) {
    const CommandLineCase cases[] = {
        {{}, CCommandLineInfo::FileNew, "", FALSE, FALSE},
        {{"a.kme"}, CCommandLineInfo::FileOpen, "a.kme", FALSE, FALSE},
        {{"a.kme", "b.kme"}, CCommandLineInfo::FileOpen, "a.kme", FALSE, FALSE},
        {{"-Embedding"}, CCommandLineInfo::FileNew, "", TRUE, FALSE},
        {{"/automation", "a.kme"}, CCommandLineInfo::FileOpen, "a.kme", FALSE, TRUE},
        {{"-x", "/tmp/a.kme"}, CCommandLineInfo::FileOpen, "/tmp/a.kme", FALSE, FALSE},
        {{"/a.kme"}, CCommandLineInfo::FileNew, "", FALSE, FALSE},
        {{"-"}, CCommandLineInfo::FileNew, "", FALSE, FALSE},
    };
    for (const CommandLineCase& c : cases) {
        // The first argument labels a failure; the empty case needs its own label because it has
        // no element to read.
        SCOPED_TRACE(c.arguments.empty() ? "(none)" : c.arguments[0]);
        CTestApp app;
        app.m_arguments.assign(c.arguments.begin(), c.arguments.end());
        CCommandLineInfo info;
        app.ParseCommandLine(info);
        EXPECT_EQ(info.m_nShellCommand, c.command);
        EXPECT_STREQ(info.m_strFileName, c.file);
        EXPECT_EQ(info.m_bRunEmbedded, c.embedded);
        EXPECT_EQ(info.m_bRunAutomated, c.automated);
    }
}

TEST(CommandLine, ParametersReachTheInfoAsFlagsOrPlainAndTheLastIsMarked) {
    // What a program's own info sees.
    struct RecordingInfo : CCommandLineInfo {
        // The override doesn't call the base class, so it records the parameters as the parser
        // hands them over, before they are turned into a command or a file name.
        void ParseParam(const char* param, BOOL flag, BOOL last) override {
            seen.push_back(std::string(flag ? "flag " : "plain ") + param + (last ? " last" : ""));
        }
        std::vector<std::string> seen;
    };
    CTestApp app;
    app.m_arguments = {"-on", "/ODD", "Objekt 7", "/data/4711.kme", "-"};
    RecordingInfo info;
    app.ParseCommandLine(info);
    // The flags arrive without their dash or slash. A lone "-" is a flag with an empty name, which
    // explains the two spaces in "flag  last", and "Objekt 7" stays one parameter despite its
    // space.
    const std::vector<std::string> expected = {"flag on", "flag ODD", "plain Objekt 7",
                                               "plain /data/4711.kme", "flag  last"};
    EXPECT_EQ(info.seen, expected);
}

TEST_F(DocView, ShellCommandOpensTheNamedFileOrFails) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const CString path = CString::FromUtf8(dir.filePath("two.tst").toStdString());
    doc->m_value = 7;
    ASSERT_TRUE(doc->DoSave(path));
    doc->OnCloseDocument();

    CCommandLineInfo open;
    open.m_nShellCommand = CCommandLineInfo::FileOpen;
    open.m_strFileName = path;
    EXPECT_TRUE(program.app.ProcessShellCommand(open));
    auto* opened = dynamic_cast<CTestDoc*>(program.Main()->MDIGetActive()->GetActiveDocument());
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->m_value, 7);

    fw::test::ScriptedMessages messages;
    messages.Answer(IDOK);
    // Only the path changes; the command is still FileOpen, so the failure comes from the missing
    // file.
    open.m_strFileName = CString::FromUtf8(dir.filePath("missing.tst").toStdString());
    EXPECT_FALSE(program.app.ProcessShellCommand(open));
    EXPECT_EQ(messages.Count(), 1u);

    const int alive = CTestDoc::s_alive;
    CCommandLineInfo nothing;
    nothing.m_nShellCommand = CCommandLineInfo::FileNothing;
    EXPECT_TRUE(program.app.ProcessShellCommand(nothing));
    EXPECT_EQ(CTestDoc::s_alive, alive);
    // An info left as constructed asks for a new document, hence the one document more.
    CCommandLineInfo fileNew;
    EXPECT_TRUE(program.app.ProcessShellCommand(fileNew));
    EXPECT_EQ(CTestDoc::s_alive, alive + 1);
}

// Run must go through ExitInstance even though InitInstance returned FALSE, and hand back its 3.
// The main window created before the failure must already be gone from m_pMainWnd by then.
TEST(WinAppRun, AFailedStartEndsWithTheExitStepsCodeAndWithoutItsMainWindow) {
    struct FailingApp : CWinApp {
        FailingApp() : CWinApp("KexTest") {}
        BOOL InitInstance() override {
            auto* frame = new CMDIFrameWnd;
            if (frame->LoadFrame(IDR_MAINFRAME)) m_pMainWnd = frame;
            return FALSE;
        }
        int ExitInstance() override {
            mainAtExit = m_pMainWnd;
            return 3;
        }
        // Starts as a non-null marker that is never dereferenced. A null found after Run therefore
        // shows that ExitInstance ran and saw no main window.
        CWnd* mainAtExit = reinterpret_cast<CWnd*>(1);
    };
    FailingApp app;
    EXPECT_EQ(app.Run(), 3);
    EXPECT_EQ(app.mainAtExit, nullptr);
}
