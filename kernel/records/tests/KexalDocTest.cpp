/*
 * Tests the document base class from its node path up to its report. The path tests need nothing
 * but a document. The later ones run in a small program whose templates are looked up by document
 * type, since windows and reports are made through them. A document fills its report through
 * OnCreateReport and keeps a link to it, and the report links back to its creator; each side
 * clears the other's link when it goes. Counting and logging classes stand in for printing and for
 * a manager, so the tests can see which calls arrived.
 */
#include "kernel/records/KexalDoc.h"

#include "framework/gui/MDIFrameWnd.h"
#include "framework/gui/RecentFileList.h"
#include "framework/gui/StdIds.h"
#include "framework/gui/View.h"
#include "framework/gui/WinApp.h"
#include "framework/testsupport/MemorySettings.h"
#include "kernel/export/PhReportDoc.h"
#include "kernel/look/PhPrintHeader.h"
#include "kernel/records/KexalDocTemplate.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// The folder goes first, with either kind of slash, then the part from the first dot, then the
// part from the underscore: "C:\\Data\\4711_03.kme" becomes "4711_03.kme", "4711_03" and "4711". A
// path that ends in a slash, or an empty one, gives an empty code.
TEST(NodePath, CodeIsTheFileNameUpToItsFirstDotAndUnderscore) {
    const struct {
        const char* nodePath;
        const char* code;
    } cases[] = {
        {"C:\\Data\\4711_03.kme", "4711"},
        {"C:\\Data\\4711_03", "4711"},
        {"C:\\Data\\815", "815"},
        {"4711_03.kme", "4711"},
        {"4711", "4711"},
        {"C:\\Data.2005\\4711.kme", "4711"},           // a dot in a folder is no extension
        {"/home/eva/.local/data/4711_01.kme", "4711"}, // as stored on this system
        {"C:\\Data\\", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        CKexalDoc doc;
        doc.m_strNodePath = c.nodePath;
        CString code;
        doc.GetNodeCode(code);
        EXPECT_STREQ(code, c.code) << c.nodePath;
    }
}

// Everything after the last slash is replaced, a record suffix included: "4711_03" becomes "4712"
// and not "4712_03". Without a slash the whole path is the file name, so an empty path becomes the
// bare code.
TEST(NodePath, SetNodeCodeReplacesTheFileName) {
    const struct {
        const char* nodePath;
        const char* result;
    } cases[] = {
        {"C:\\Data\\4711", "C:\\Data\\4712"},
        {"C:\\Data.2005\\4711_03", "C:\\Data.2005\\4712"},
        {"\\4711", "\\4712"},
        {"4711", "4712"},
        {"", "4712"},
        {"/home/eva/4711", "/home/eva/4712"},
    };
    for (const auto& c : cases) {
        CKexalDoc doc;
        doc.m_strNodePath = c.nodePath;
        doc.SetNodeCode("4712");
        EXPECT_STREQ(doc.m_strNodePath, c.result) << c.nodePath;
    }
}

// The cut is made at the first dot after the last slash, so "4711.old.kme" loses both endings
// while "Data.2005" stays whole. A null path gives an empty string.
TEST(NodePath, ExtensionIsCutOnlyInTheFileName) {
    EXPECT_STREQ(kex::CutNodeExtension("C:\\Data\\4711.kme"), "C:\\Data\\4711");
    EXPECT_STREQ(kex::CutNodeExtension("C:\\Data.2005\\4711.kme"), "C:\\Data.2005\\4711");
    EXPECT_STREQ(kex::CutNodeExtension("C:\\Data\\4711.old.kme"), "C:\\Data\\4711");
    EXPECT_STREQ(kex::CutNodeExtension("C:\\Data\\4711"), "C:\\Data\\4711");
    EXPECT_STREQ(kex::CutNodeExtension(nullptr), "");
}

// A document with every default name and a report of two lines; it logs what its manager hears.
class CNamedDoc : public CKexalDoc {
public:
    // The result tells whether the name was set. On 0 the name is left alone, and the caller can
    // keep what it had.
    int OnDefaultName(CString& name, int kind) override {
        switch (kind) {
        case KEXAL_NAME_NODE_CODE:
            name = "4711";
            return 1;
        case KEXAL_NAME_RECORD_NUMBER:
            name = "Record 3";
            return 1;
        case KEXAL_NAME_OBJECT:
            name = "Substation North";
            return 1;
        default:
            return 0;
        }
    }
    void OnCreateReport(int kind, void* param) override {
        m_reportKind = kind;
        m_reportParam = param;
        SetTab(0, 10);
        PrintText("Voltage@230 V", 1);
        // A null text still makes a line, which is why this report counts two.
        PrintText(nullptr, 5);
    }
    // Only the address is kept. It arrives while the document is being destroyed, so it may be
    // compared but not followed.
    void DetachSlaveDoc(CKexalDoc* doc) override { m_detached.push_back(doc); }
    // The start value -1 means that no report has been written; 0 would not do, as CreateReport()
    // uses that kind.
    int m_reportKind = -1;
    void* m_reportParam = nullptr;
    std::vector<CKexalDoc*> m_detached;
};

TEST(KexalDoc, CopyDefaultsAndManagerLink) {
    CNamedDoc manager;
    auto slave = std::make_unique<CKexalDoc>();
    EXPECT_TRUE(slave->m_strNodePath.IsEmpty());
    EXPECT_TRUE(slave->m_strDocTitle.IsEmpty());
    EXPECT_EQ(slave->GetManagerDoc(), nullptr);
    EXPECT_EQ(slave->GetReportDoc(), nullptr);
    EXPECT_EQ(slave->GetDocType(), 0);
    EXPECT_EQ(slave->GetDefView(), nullptr);
    slave->ActivateDefView(); // nothing to bring forward

    manager.m_strNodePath = "C:\\Data\\4711";
    manager.m_strDocTitle = "Substation North";
    // Path and title are copied from the manager, so both are set on it before this call.
    EXPECT_EQ(slave->Create(&manager), 1);
    EXPECT_STREQ(slave->m_strNodePath, "C:\\Data\\4711");
    EXPECT_STREQ(slave->m_strDocTitle, "Substation North");

    slave->AttachManagerDoc(&manager);
    EXPECT_EQ(slave->GetManagerDoc(), &manager);
    // The address is noted before the reset, as the manager's log can only be checked against it
    // afterwards.
    CKexalDoc* const gone = slave.get();
    slave.reset();
    ASSERT_EQ(manager.m_detached.size(), 1u);
    EXPECT_EQ(manager.m_detached[0], gone);

    CKexalDoc detached;
    detached.AttachManagerDoc(&manager);
    // Detaching from this side clears the document's own link to its manager.
    detached.DetachManagerDoc();
    EXPECT_EQ(detached.GetManagerDoc(), nullptr);
}

// The title is set before the path, because a path that took over the title would show up only in
// this order.
TEST(KexalDoc, SetPathNameKeepsTheTitle) {
    CKexalDoc doc;
    doc.SetTitle("Substation North");
    doc.SetPathName("C:\\Data\\4711.kme");
    EXPECT_STREQ(doc.GetPathName(), "C:\\Data\\4711.kme");
    EXPECT_STREQ(doc.GetTitle(), "Substation North");
}

// The text "old" shows whether a field was touched. The plain document supplies neither name and
// leaves both fields; the named one overwrites them.
TEST(KexalDoc, HeaderTakesOnlyTheNamesTheDocumentHas) {
    CPhPrintHeader header;
    header.m_strNodeCode = "old";
    header.m_strNodeName = "old";
    CKexalDoc plain;
    plain.OnAssignHeader(&header);
    EXPECT_STREQ(header.m_strNodeCode, "old");
    EXPECT_STREQ(header.m_strNodeName, "old");
    CNamedDoc named;
    named.OnAssignHeader(&header);
    EXPECT_STREQ(header.m_strNodeCode, "4711");
    EXPECT_STREQ(header.m_strNodeName, "Substation North");
}

// A report view that counts print commands instead of printing.
class CCountingView : public CView {
    DECLARE_DYNCREATE(CCountingView)
public:
    void OnDraw(CDC*) override {}
    // The counter is static because the framework creates the views from their runtime class and a
    // test holds no pointer to them. It outlives each test, so SetUp sets it back to zero.
    static int s_prints;

protected:
    // Reached through the message map, so it counts the print commands that arrive at the view.
    void OnFilePrint() { ++s_prints; }
    DECLARE_MESSAGE_MAP()
};
int CCountingView::s_prints = 0;
IMPLEMENT_DYNCREATE(CCountingView, CView)
BEGIN_MESSAGE_MAP(CCountingView, CView)
ON_COMMAND(ID_FILE_PRINT, OnFilePrint)
END_MESSAGE_MAP()

class CPlainView : public CView {
    DECLARE_DYNCREATE(CPlainView)
public:
    void OnDraw(CDC*) override {}
};
IMPLEMENT_DYNCREATE(CPlainView, CView)

// An application with an MDI main window and the templates of a program: the object document
// (-1), reports (-2, optional) and one device type (48).
class KexalProgram : public ::testing::Test {
protected:
    // The application comes first because the templates are added to it. The report template is
    // left out, as one test depends on its absence.
    void SetUp() override {
        CCountingView::s_prints = 0;
        m_app = std::make_unique<CWinApp>("KexTest");
        m_object = Add(IDR_KEXAL_OBJECT, KEXAL_DOCTYPE_OBJECT);
        m_device = Add(20480, 48);
        auto* main = new CMDIFrameWnd;
        ASSERT_TRUE(main->LoadFrame(9100));
        m_app->m_pMainWnd = main;
    }
    // Runs even when SetUp stopped early, hence the check for a main window. Documents are closed
    // first, then the window goes and pending windows are flushed; the application must outlast
    // them all.
    void TearDown() override {
        m_app->CloseAllDocuments(TRUE);
        if (m_app->m_pMainWnd) m_app->m_pMainWnd->DestroyWindow();
        fw::FlushDestroyedWindows();
        m_app.reset();
    }
    // The application gets the template and the fixture never deletes it; the returned pointer is
    // for looking at only.
    CKexalDocTemplate* Add(UINT id, int32_t type,
                           const CRuntimeClass* doc = RUNTIME_CLASS(CKexalDoc),
                           const CRuntimeClass* view = RUNTIME_CLASS(CPlainView)) {
        auto* tmpl = new CKexalDocTemplate(id, doc, RUNTIME_CLASS(CMDIChildWnd), view, type);
        m_app->AddDocTemplate(tmpl);
        return tmpl;
    }
    void AddReportTemplate() {
        m_report = Add(IDR_KEXAL_REPORT, KEXAL_DOCTYPE_REPORT, RUNTIME_CLASS(CPhReportDoc),
                       RUNTIME_CLASS(CCountingView));
    }
    std::unique_ptr<CWinApp> m_app;
    CKexalDocTemplate* m_object = nullptr;
    CKexalDocTemplate* m_device = nullptr;
    CKexalDocTemplate* m_report = nullptr;
};

// The path goes into the application's recent files when the caller asks; the title stays.
TEST_F(KexalProgram, SetPathNameAddsToTheRecentFilesOnlyWhenAsked) {
    fw::test::MemorySettings settings;
    m_app->SetRegistryKey("JVQ Systems");
    // This sets up the recent file list, so it has to run before the list is asked for.
    m_app->LoadStdProfileSettings(4);
    CKexalDoc doc;
    doc.SetTitle("Station");
    // The call without the entry comes first, so that the count of 0 proves something; the default
    // then adds the path.
    doc.SetPathName("/data/4711.kme", FALSE);
    EXPECT_EQ(m_app->GetRecentFileList()->GetCount(), 0);
    doc.SetPathName("/data/4711.kme");
    ASSERT_EQ(m_app->GetRecentFileList()->GetCount(), 1);
    EXPECT_EQ((*m_app->GetRecentFileList())[0], "/data/4711.kme");
    EXPECT_EQ(doc.GetTitle(), "Station");
    EXPECT_EQ(doc.GetPathName(), "/data/4711.kme");
}

TEST_F(KexalProgram, DocumentsFindTheTemplateOfTheirType) {
    EXPECT_EQ(CKexalDoc::GetDeviceTemplate(KEXAL_DOCTYPE_OBJECT), m_object);
    EXPECT_EQ(CKexalDoc::GetDeviceTemplate(48), m_device);
    EXPECT_EQ(CKexalDoc::GetDeviceTemplate(24), nullptr);
    EXPECT_EQ(m_device->GetResourceID(), 20480u);
    EXPECT_EQ(m_device->GetKexalDocType(), 48);

    auto* doc = new CKexalDoc;
    // The document gets its type from the template it is added to, here 48.
    m_device->AddDocument(doc);
    EXPECT_EQ(doc->GetDocType(), 48);
    // The test deletes this document itself, so automatic deletion is switched off first.
    doc->m_bAutoDelete = FALSE;
    m_device->RemoveDocument(doc);
    delete doc;
}

TEST_F(KexalProgram, DocViaPathComparesTheNodePathWithoutExtensionExactly) {
    CKexalDoc lower, exact, other;
    lower.m_strNodePath = "c:\\data\\4711";
    exact.m_strNodePath = "C:\\Data\\4711";
    other.m_strNodePath = "C:\\Data.2005\\4711";
    // The document that differs only in case is added first, so a search that ignored case would
    // return it instead of the exact one. The node paths carry no extension; the search cuts it
    // from the path it is given.
    for (CKexalDoc* doc : {&lower, &exact, &other}) m_device->AddDocument(doc);
    EXPECT_EQ(m_device->GetDocViaPath("C:\\Data\\4711.kme"), &exact);
    EXPECT_EQ(m_device->GetDocViaPath("C:\\Data\\4711"), &exact);
    EXPECT_EQ(m_device->GetDocViaPath("C:\\Data.2005\\4711.kme"), &other);
    EXPECT_EQ(m_device->GetDocViaPath("C:\\DATA\\4711.kme"), nullptr);
    EXPECT_EQ(m_device->GetDocViaPath("C:\\Data\\815.kme"), nullptr);
    // The documents are local variables and must be out of the template before they end.
    for (CKexalDoc* doc : {&lower, &exact, &other}) m_device->RemoveDocument(doc);
}

TEST_F(KexalProgram, FramesAndFurtherViewsKeepTheDocumentOnFailure) {
    auto* doc = static_cast<CKexalDoc*>(m_device->CreateNewDocument());
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(CKexalDoc::CreateDocFrame(m_device, doc), 1);
    CView* first = doc->GetDefView();
    ASSERT_NE(first, nullptr);
    // With this flag on, a document is deleted along with its last window. It has to be on again
    // after each attempt to make a window, whether that succeeded or failed.
    EXPECT_TRUE(doc->m_bAutoDelete);
    doc->ActivateDefView();

    ASSERT_EQ(doc->CreatePresentView(RUNTIME_CLASS(CPlainView)), 1);
    EXPECT_EQ(doc->Views().size(), 2u);
    // A further view does not take the place of the first as the default view.
    EXPECT_EQ(doc->GetDefView(), first);
    EXPECT_TRUE(doc->m_bAutoDelete);

    // A frame class that is no frame: no window, the document lives on unchanged.
    EXPECT_EQ(m_device->CreateKexalView(doc, RUNTIME_CLASS(CPlainView), RUNTIME_CLASS(CKexalDoc)),
              nullptr);
    EXPECT_EQ(doc->Views().size(), 2u);
    EXPECT_TRUE(doc->m_bAutoDelete);

    // A document whose type has no template gets no further window.
    CKexalDoc loose;
    EXPECT_EQ(loose.CreatePresentView(RUNTIME_CLASS(CPlainView)), 0);
}

TEST_F(KexalProgram, ReportIsFilledShownAndMadeOnlyOnce) {
    AddReportTemplate();
    auto* doc = new CNamedDoc;
    m_device->AddDocument(doc);
    doc->m_strDocTitle = "Substation North, record 3";
    int param = 0;
    // The kind and the pointer reach OnCreateReport unchanged, which the odd kind 7 and the
    // address of a local variable make visible.
    doc->DoCreateReport(7, 1, -1, &param);
    CPhReportDoc* report = doc->GetReportDoc();
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->GetCreator(), doc);
    EXPECT_EQ(doc->m_reportKind, 7);
    EXPECT_EQ(doc->m_reportParam, &param);
    EXPECT_STREQ(report->Title(KEXAL_REPORT_TITLE_DOC), "Substation North, record 3");
    EXPECT_STREQ(report->Title(KEXAL_REPORT_TITLE_NODE_CODE), "4711");
    EXPECT_STREQ(report->Title(KEXAL_REPORT_TITLE_RECORD), "Record 3");
    EXPECT_STREQ(report->Title(KEXAL_REPORT_TITLE_NODE_NAME), "Substation North");
    ASSERT_EQ(report->GetLineCount(), 2);
    EXPECT_STREQ(report->GetLine(0)->GetText(), "Voltage@230 V");
    ASSERT_EQ(report->Views().size(), 1u);
    EXPECT_EQ(CCountingView::s_prints, 0);

    // A second request only brings the open report forward.
    doc->CreateReport();
    // CreateReport() would write kind 0, so the 7 still found below proves that the report was not
    // filled again.
    EXPECT_EQ(doc->GetReportDoc(), report);
    EXPECT_EQ(report->Views().size(), 1u);
    EXPECT_EQ(doc->m_reportKind, 7);

    // Closing the report tells the document, which can then make a new one.
    report->OnCloseDocument();
    EXPECT_EQ(doc->GetReportDoc(), nullptr);
    doc->CreateReport();
    ASSERT_NE(doc->GetReportDoc(), nullptr);
    EXPECT_EQ(doc->m_reportKind, 0);

    // The document going first leaves the report without a creator.
    report = doc->GetReportDoc();
    doc->m_bAutoDelete = FALSE;
    m_device->RemoveDocument(doc);
    delete doc;
    EXPECT_EQ(report->GetCreator(), nullptr);
}

TEST_F(KexalProgram, ReportWithoutShowIsPrintedAndLeavesNothingOpen) {
    AddReportTemplate();
    CNamedDoc doc;
    // With 0 for showing, the report is printed and closed within the call. The 2 is no number of
    // print commands, since exactly one is expected.
    doc.DoCreateReport(0, 0, 2, nullptr);
    fw::FlushDestroyedWindows();
    EXPECT_EQ(CCountingView::s_prints, 1);
    EXPECT_EQ(doc.GetReportDoc(), nullptr);
    EXPECT_EQ(m_report->GetFirstDocPosition(), nullptr);
}

// A report that gets no window (no report template, or its frame fails) is dropped and the link
// cleared; the next request makes a new one.
TEST_F(KexalProgram, ReportWithoutAWindowIsDropped) {
    CNamedDoc doc;
    doc.DoCreateReport(0, 1, -1, nullptr);
    EXPECT_EQ(doc.GetReportDoc(), nullptr);
    EXPECT_EQ(doc.m_reportKind, 0); // it was made, then dropped
    // Set back to -1, so that the 0 below shows the second request really filled a new report.
    doc.m_reportKind = -1;
    doc.CreateReport();
    EXPECT_EQ(doc.m_reportKind, 0);
    EXPECT_EQ(doc.GetReportDoc(), nullptr);

    // A frame class that is no frame.
    auto* tmpl = new CKexalDocTemplate(IDR_KEXAL_REPORT, RUNTIME_CLASS(CPhReportDoc),
                                       RUNTIME_CLASS(CKexalDoc), RUNTIME_CLASS(CCountingView),
                                       KEXAL_DOCTYPE_REPORT);
    m_app->AddDocTemplate(tmpl);
    doc.DoCreateReport(0, 1, -1, nullptr);
    EXPECT_EQ(doc.GetReportDoc(), nullptr);
    EXPECT_EQ(tmpl->GetFirstDocPosition(), nullptr);
    // The same failing frame, now on the way that prints without showing: here too neither the
    // link nor an entry in the template may remain.
    doc.DoCreateReport(0, 0, -1, nullptr);
    EXPECT_EQ(doc.GetReportDoc(), nullptr);
    EXPECT_EQ(tmpl->GetFirstDocPosition(), nullptr);
}

} // namespace
