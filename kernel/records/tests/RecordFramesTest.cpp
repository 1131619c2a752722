// The record frames as the user sees them: window titles, the object panes of the status bar
// while a window is active, the least size of a presentation window, and the framework's save
// kept away from record windows.

#include "framework/gui/StdIds.h"
#include "framework/testsupport/ScriptedDialogs.h"
#include "framework/testsupport/ScriptedMessages.h"
#include "framework/testsupport/TempDir.h"
#include "kernel/export/PhReportDoc.h"
#include "kernel/records/PresFrame.h"
#include "kernel/records/ReportFrame.h"
#include "kernel/records/TimeTradaDoc.h"
#include "kernel/records/TimeTradaView.h"
#include "kernel/records/TradaFrame.h"
#include "kernel/records/tests/RecordTestSupport.h"

#include <gtest/gtest.h>

#include <QMdiSubWindow>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// The object document as the object window shows it: a node code and a name, no record number.
class CObjectLikeDoc : public CKexalDoc {
    // The template creates its document from a runtime class, so this class must be creatable by
    // one to take the place of the usual object document.
    DECLARE_DYNCREATE(CObjectLikeDoc)
public:
    // The result tells whether the kind has a name here. For a record number it is 0 and the
    // string is left alone, which keeps pane 2 empty.
    int OnDefaultName(CString& name, int kind) override {
        if (kind == KEXAL_NAME_NODE_CODE) name = "815";
        if (kind == KEXAL_NAME_OBJECT) name = "Substation South";
        return kind == KEXAL_NAME_NODE_CODE || kind == KEXAL_NAME_OBJECT;
    }
};
IMPLEMENT_DYNCREATE(CObjectLikeDoc, CKexalDoc)

class RecordFrames : public rectest::RecordProgram {
protected:
    CTimeTradaDoc* OpenTest() {
        return OpenRecord<CTimeTradaDoc>(m_time, [](CTimeTradaDoc& doc) {
            doc.m_strDocTitle = "Test";
            // Pane 1 shows the file name up to the underscore, here 4711.
            doc.m_strNodePath = "C:\\Data\\4711_02.kme";
            doc.m_strObjName = "Substation North";
            // Record numbers count from 0 and are shown from 1, so this one appears as 5 in pane
            // 2.
            doc.m_nRecordNum = 4;
            auto graph = rectest::MakeTimeGraph(50, 60000);
            rectest::AddGraphValue(*graph, "P1", "Power", "W", [](DWORD) { return 10.0f; });
            // The document takes over the graph as a raw pointer, so the unique_ptr has to let go
            // of it.
            doc.m_pTimeGraph = graph.release();
        });
    }
    std::vector<std::string> Panes() const {
        std::vector<std::string> panes;
        // Pane 0 is the separator at the left; the object panes are 1 to 3.
        for (int i = 1; i <= 3; ++i) panes.push_back(PaneText(i).toStdString());
        return panes;
    }
};

TEST_F(RecordFrames, RecordWindowTitleAndPanes) {
    CTimeTradaDoc* doc = OpenTest();
    ASSERT_NE(doc, nullptr);
    auto* view = ViewOf<CTimeTradaView>(*doc);
    EXPECT_EQ(FrameTitle(view), "Test , Data recorded");
    EXPECT_TRUE(view->GetParentFrame()->IsKindOf(RUNTIME_CLASS(CPresFrame)));
    EXPECT_EQ(static_cast<CPresFrame*>(view->GetParentFrame())->GetPresView(), view);
    EXPECT_EQ(Panes(), (std::vector<std::string>{"4711", "5", "Substation North"}));

    // The object window: no record number, so pane 2 stays empty.
    m_object->m_pDocClass = RUNTIME_CLASS(CObjectLikeDoc);
    // With the class swapped in the template, this creates a CObjectLikeDoc.
    auto* objectDoc = static_cast<CKexalDoc*>(m_object->CreateNewDocument());
    ASSERT_NE(objectDoc, nullptr);
    objectDoc->m_strDocTitle = "Substation South";
    ASSERT_EQ(CKexalDoc::CreateDocFrame(m_object, objectDoc), 1);
    // Runs the event loop so that the activation and the pane texts that follow from it are done
    // before they are read.
    Settle();
    EXPECT_EQ(Panes(), (std::vector<std::string>{"815", "", "Substation South"}));
    // The object window's title has no addition, unlike the titles of the record and report
    // windows.
    EXPECT_EQ(FrameTitle(objectDoc->GetDefView()), "Substation South");

    // Back to the record window, then every window closed: the panes are emptied.
    view->GetParentFrame()->ActivateFrame(-1);
    Settle();
    EXPECT_EQ(Panes(), (std::vector<std::string>{"4711", "5", "Substation North"}));
    m_app->CloseAllDocuments(FALSE);
    // Closed windows are really deleted here, before the panes are read again.
    fw::FlushDestroyedWindows();
    Settle();
    EXPECT_EQ(Panes(), (std::vector<std::string>{"", "", ""}));
}

TEST_F(RecordFrames, ReportWindowNamesItsRecord) {
    CTimeTradaDoc* doc = OpenTest();
    ASSERT_NE(doc, nullptr);
    doc->CreateReport();
    Settle();
    CPhReportDoc* report = doc->GetReportDoc();
    ASSERT_NE(report, nullptr);
    // The view is taken from the report document itself, since the test does not know the window
    // that CreateReport opened.
    CView* reportView = report->Views().empty() ? nullptr : report->Views().front();
    ASSERT_NE(reportView, nullptr);
    EXPECT_TRUE(reportView->GetParentFrame()->IsKindOf(RUNTIME_CLASS(CReportFrame)));
    EXPECT_EQ(FrameTitle(reportView), "Test , Record report");
    // The report window is now the active one, and it shows the panes of the record it was made
    // from.
    EXPECT_EQ(Panes(), (std::vector<std::string>{"4711", "5", "Substation North"}));
}

TEST_F(RecordFrames, PresentationFrameStopsShrinkingAt250By150) {
    CTimeTradaDoc* doc = OpenTest();
    ASSERT_NE(doc, nullptr);
    CFrameWnd* frame = ViewOf<CTimeTradaView>(*doc)->GetParentFrame();
    QWidget* window = frame->m_hWnd;
    window->resize(120, 80);
    // Width and height are both raised to the least size. The next resize shows that this is a
    // lower bound and not a fixed size.
    EXPECT_EQ(window->size(), QSize(250, 150));
    window->resize(600, 400);
    EXPECT_EQ(window->size(), QSize(600, 400));
}

TEST_F(RecordFrames, RecordWindowsNeverSaveThroughTheFramework) {
    fw::test::TempDir dir;
    const std::string file = dir.File("4711.kme");
    const std::string content = "20 object file bytes that must stay";
    // The temporary stream closes at the end of this statement, so the content is on disk before
    // any command can touch the file.
    std::ofstream(file, std::ios::binary) << content;
    // A file dialog opened by a save would be recorded here, and so would a message box below,
    // without waiting for a user.
    fw::test::ScriptedDialogs dialogs;
    fw::test::ScriptedMessages messages;

    CTimeTradaDoc* doc = OpenTest();
    ASSERT_NE(doc, nullptr);
    // The path leads to a real file, so a save that came through would change its bytes and be
    // noticed.
    doc->m_strNodePath = file.c_str();
    // A modified document is what makes the framework ask on closing, so the check for no messages
    // at the end means something.
    doc->SetModifiedFlag(TRUE);
    for (UINT id : {ID_FILE_SAVE, ID_FILE_SAVE_AS}) {
        EXPECT_FALSE(IsEnabled(id)) << id;
        // The command is routed directly and does not depend on the item being enabled, so the
        // document itself has to turn it down.
        Command(id); // sent anyway
    }
    // The qualified call runs the base class version and passes by any override. With a path set,
    // a plain save would need no file dialog and could write at once.
    doc->CDocument::SetPathName(file.c_str()); // even with the object file as its path
    Command(ID_FILE_SAVE);
    EXPECT_TRUE(dialogs.FileRequests().empty());
    std::ifstream in(file, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), content);

    // Closing the window asks nothing.
    ViewOf<CTimeTradaView>(*doc)->GetParentFrame()->SendMessage(WM_CLOSE);
    fw::FlushDestroyedWindows();
    EXPECT_EQ(messages.Count(), 0u);
    // The document goes with its last window, so the template has none left.
    EXPECT_EQ(m_time->GetFirstDocPosition(), nullptr);
}

TEST(FrameTitle, JoinsTheAddition) {
    const CString addition = "Event list";
    // The separator is a comma with a blank on both sides. A null pointer means no addition, and
    // then no separator is added.
    EXPECT_EQ(kex::JoinFrameTitle("Test", &addition), "Test , Event list");
    EXPECT_EQ(kex::JoinFrameTitle("Test", nullptr), "Test");
}

} // namespace
