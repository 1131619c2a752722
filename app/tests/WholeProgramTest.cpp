// The whole program as a user drives it, on the offscreen platform: started without a file, it
// opens an object file from the file dialog, a click selects the record in the object window,
// Open shows the record, Print prints it into a PDF file, Exit ends the program with 0. Pictures
// of the main window at each stage go to the build folder.

#include "AppTestSupport.h"

#include "app/LibraryBinding.h"
#include "app/MainFrame.h"
#include "framework/core/Path.h"
#include "framework/gui/StdIds.h"
#include "framework/gui/TreeView.h"
#include "framework/gui/View.h"
#include "framework/gui/WinApp.h"
#include "framework/tests/DialogTestKit.h"
#include "framework/testsupport/MemorySettings.h"
#include "framework/testsupport/ScriptedDialogs.h"
#include "framework/testsupport/ScriptedMessages.h"
#include "framework/testsupport/TempDir.h"
#include "kernel/base/PhProfile.h"
#include "kernel/base/PhTimeFunc.h"
#include "kernel/dialogs/PhPrintDlg.h"
#include "kernel/records/DeviceType.h"
#include "kernel/records/EmeItem.h"
#include "kernel/records/KexalDocTemplate.h"
#include "kernel/records/ObjectMenu.h"
#include "kernel/records/PfObjectMng.h"
#include "kernel/records/PresFrame.h"
#include "kernel/records/TraseDoc.h"
#include "kernel/records/ZuviDoc.h"
#include "kernel/records/ZuviView.h"
#include "kernel/testsupport/LocalTime.h"
#include "plugins/kvt/tests/KvtTestSupport.h"

#include <QApplication>
#include <QImage>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPrinterInfo>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// The same text is the record's title, what the tree is searched for, what the selected entry's
// name must equal and what the printed page must contain, so one name is followed from the stored
// file to the paper.
constexpr const char* kRecordName = "Mereni 4711";
// 15 March 2024, 0:00.
int64_t DayStart() {
    return phtest::LocalTime(2024, 3, 15);
}

// How many colours a part of a picture shows (a blank part shows one).
size_t Colours(const QImage& image, const QRect& part) {
    // Looks at every second pixel in both directions, a quarter of the part, which is enough to
    // tell a drawn part from a blank one. A part wholly outside the picture leaves an empty
    // rectangle: neither loop runs and the answer is 0, which fails the checks as well.
    std::set<QRgb> seen;
    const QRect r = part.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); y += 2)
        for (int x = r.left(); x <= r.right(); x += 2) seen.insert(image.pixel(x, y));
    return seen.size();
}

// A missing file gives -1 and a file just created gives 0, so "> 0" in the last step waits until
// something has been written.
long FileSize(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? static_cast<long>(st.st_size) : -1;
}

// The members are built before SetUp runs and go after TearDown, so the settings and both folders
// outlast whatever the test does with them.
class WholeProgram : public ::testing::Test {
protected:
    void SetUp() override {
        // Done before and after the test, so that device types neither come in from an earlier
        // test nor stay for a later one.
        fw::test::ClearDeviceTypes();
        setenv("XDG_RUNTIME_DIR", runtime_.Path().c_str(), 1);
        // No printer of the machine: the print dialog's answer says where the pages go.
        setenv("CUPS_SERVER", files_.File("no-cups").c_str(), 1);
        // The default data folder and the folder list both name files_, the folder in which
        // MakeObject puts the object.
        PhWriteProfileString("Paths", "Default Data", CString::FromUtf8(files_.Path()));
        apptest::WriteFolderList(fw::ToFsPath(CPfObjectMng::DefaultDirsLog()), files_.Path());
    }
    void TearDown() override { fw::test::ClearDeviceTypes(); }

    // The object 4711 with one KVT device and one record of a day at one minute.
    std::string MakeObject() {
        // Declared first and so destroyed last, after the object and the record that are made
        // while it holds. It ends with this function, before RunKexal32App is given the libraries
        // for the program's own run.
        LibraryBinding binding(Kexal32Libraries());
        GetKvtDevice()->InitDevice();
        const std::string base = files_.File("4711");
        CZuviDoc object;
        // The object lives on the stack, so it must not delete itself when it closes.
        object.m_bAutoDelete = FALSE;
        // The path is given without an extension; the file made from it is 4711.kme, the path
        // returned at the end and chosen later in the file dialog.
        object.m_strNodePath = CString::FromUtf8(base);
        EXPECT_EQ(object.CreateNewFile(nullptr, 0), 1);

        // EMEF_DEVICE marks this entry as the device; the record's entry below has the same device
        // type but not the flag.
        auto* device = new CEmeItem;
        device->m_wFlags = EMEF_DEVICE;
        device->m_nDevType = DEVTYPE_KVT;
        device->SetName("KVT 1");
        device->m_dwIcon = IDI_KVT_DEVICE;
        device->CreateWorkName();
        device->m_pDoc = new CTraseDoc;
        EXPECT_EQ(object.SaveNewTracData(device), 1);
        object.DeleteSlaveDoc(device);

        // 1440 samples are 24 hours of 60 minutes, so the record fills the day from midnight on.
        kvttest::RecordPlan plan;
        plan.begin = DayStart();
        plan.samples = 1440;
        // The values step up by one every 30 samples and start again after 600, between 230 and
        // 249: sample 60 of value 3 is 230 + (2 + 3) % 20 = 235. The curves therefore move and
        // differ from each other, which gives the record's picture something to show.
        std::unique_ptr<CKvtDoc> record = kvttest::MakeRecord(
            plan, [](int value, uint32_t p) { return 230.0f + float((p / 30 + value) % 20); });
        // Set before OnSetHeader, which fills the entry's name from the record; the selection step
        // later compares that name with this one.
        record->m_strDocTitle = kRecordName;
        auto* entry = new CEmeItem;
        entry->m_nDevType = DEVTYPE_KVT;
        // OnSetHeader fills in an int, while the entry keeps its icon as a DWORD, hence the
        // detour.
        int icon = 0;
        record->OnSetHeader(entry->m_szName, icon, entry->m_tBegin, entry->m_wObjNum);
        entry->m_dwIcon = static_cast<DWORD>(icon);
        entry->CreateWorkName();
        // From here the record belongs to the entry and `record` is null, so the header had to be
        // read before this.
        entry->m_pDoc = record.release();
        EXPECT_EQ(object.SaveNewTracData(entry), 1);
        object.DeleteSlaveDoc(entry);
        return base + ".kme";
    }

    // A picture of the main window in the build folder, checked: not blank, the toolbar and
    // the part given drawn.
    void Picture(const char* name, QWidget* part = nullptr) {
        // An ASSERT that fails in here leaves only this function; the step that called it goes on,
        // and the test is marked as failed.
        auto* main = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
        ASSERT_NE(main, nullptr);
        QMainWindow* window = main->MainWindow();
        const QImage image = window->grab().toImage();
        // The picture is saved before its colours are counted, so that there is a file to look at
        // when a count fails.
        const std::string path = std::string(KEX_TEST_BINARY_DIR) + "/" + name;
        EXPECT_TRUE(image.save(QString::fromStdString(path), "PNG")) << path;
        EXPECT_GT(Colours(image, image.rect()), 8u) << name;
        QToolBar* bar = main->ToolBar().ToolBarWidget();
        ASSERT_TRUE(bar->isVisible()) << name;
        // The picture is the whole window's, so the bar's own corner (0, 0) is first mapped to the
        // window's coordinates. The part below is treated the same.
        EXPECT_GT(Colours(image, QRect(bar->mapTo(window, QPoint(0, 0)), bar->size())), 4u) << name;
        if (part) {
            EXPECT_GT(Colours(image, QRect(part->mapTo(window, QPoint(0, 0)), part->size())), 4u)
                << name;
        }
    }

    fw::test::MemorySettings settings_;
    fw::test::TempDir runtime_;
    fw::test::TempDir files_;
};

// Steps run one after the other from the event loop, each once its condition holds.
struct Step {
    // `what` names the condition waited for, and a stuck run reports it. `ready` is asked again on
    // each tick until it holds, so it must change nothing and bear windows that do not exist yet;
    // `act` runs once.
    const char* what;
    std::function<bool()> ready;
    std::function<void()> act;
};

// Null while there is no main window, no active child or no view in it, so that the conditions can
// ask at any moment and simply do not hold yet.
CWnd* ActiveChildView() {
    auto* main = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    CMDIChildWnd* child = main ? main->MDIGetActive() : nullptr;
    return child ? child->GetActiveView() : nullptr;
}

// The steps are only set up at first. RunKexal32App then blocks in the program's event loop, where
// the timer drives them, and the checks after it see the finished run.
TEST_F(WholeProgram, OpenSelectShowPrintAndEnd) {
    const std::string path = MakeObject();
    const std::string pdf = files_.File("record.pdf");
    // Checked before the program starts, so that a run with a real printer stops here and prints
    // nothing.
    ASSERT_TRUE(QPrinterInfo::defaultPrinter().isNull());
    fw::test::ScriptedDialogs dialogs;
    fw::test::ScriptedMessages messages;
    // Set by the second step and read by the condition of the third; null until then.
    CZuviDoc* object = nullptr;

    // Looked up at each call, because the main window comes into being only inside RunKexal32App.
    const auto main = [] { return dynamic_cast<CMainFrame*>(AfxGetMainWnd()); };
    // Posted, not sent: the step returns first and the command runs afterwards, so a modal dialog
    // it opens does not hold up the step that asked for it.
    const auto post = [main](UINT id) { main()->PostMessage(WM_COMMAND, id); };
    std::vector<Step> steps = {
        {"the main window shows", [main] { return main() && main()->m_hWnd->isVisible(); },
         [&] {
             // No document at a start without a file.
             CWinApp* app = AfxGetApp();
             for (POSITION t = app->GetFirstDocTemplatePosition(); t;)
                 EXPECT_EQ(app->GetNextDocTemplate(t)->GetFirstDocPosition(), nullptr);
             // The object manager's bar beside the empty work area.
             CPfObjectMng& manager = main()->ObjectMng();
             // A failed ASSERT ends this step before its command is posted. The next condition
             // then never holds, and the deadline ends the run.
             ASSERT_NE(manager.m_hWnd, nullptr);
             EXPECT_TRUE(manager.IsWindowVisible());
             Picture("whole_program_start.png", manager.m_hWnd);
             // The answer has to be ready before the command that asks for it is posted.
             dialogs.AnswerFile(path.c_str());
             post(ID_FILE_OPEN);
         }},
        {"the object window opens",
         [] {
             // Being visible is not enough: the width shows that the window has been laid out,
             // which the picture and the click depend on.
             auto* view = dynamic_cast<CZuviView*>(ActiveChildView());
             return view && view->m_hWnd->isVisible() && view->m_hWnd->width() > 100;
         },
         [&] {
             auto* view = static_cast<CZuviView*>(ActiveChildView());
             object = view->GetZuviDoc();
             Picture("whole_program_object.png", view->m_hWnd);
             auto* tree = qobject_cast<QTreeWidget*>(view->GetTreeCtrl().m_hWnd);
             ASSERT_NE(tree, nullptr);
             // The search goes below the top level and accepts items whose text holds more than
             // the name.
             const QList<QTreeWidgetItem*> found =
                 tree->findItems(kRecordName, Qt::MatchContains | Qt::MatchRecursive);
             ASSERT_EQ(found.size(), 1);
             // Scrolled to first, since the item's rectangle is in coordinates of the visible
             // area, where the click must land.
             tree->scrollToItem(found.front());
             const QRect item = tree->visualItemRect(found.front());
             QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier,
                               QPoint(item.right() - 4, item.center().y()));
         }},
        {"the click selects the record",
         [&] {
             // Read from the document and not from the tree, so it shows that the click got
             // through to the object's own entry.
             for (int i = 0; object && i < object->GetEmeCount(); ++i)
                 if (std::string(object->GetEme(i)->GetName()) == kRecordName)
                     return (object->GetEme(i)->m_wFlags & EMEF_SELECTED) != 0;
             return false;
         },
         [&] { post(ID_ZUVI_OPEN_TRADOC); }},
        {"the record window opens",
         [] {
             // The object window has an active view too, so the document's type tells when the
             // record's window has taken its place.
             auto* view = dynamic_cast<CView*>(ActiveChildView());
             return view && dynamic_cast<CKvtDoc*>(view->GetDocument()) &&
                    view->m_hWnd->isVisible() && view->m_hWnd->width() > 100;
         },
         [&] {
             Picture("whole_program_record.png", ActiveChildView()->m_hWnd);
             // This answer sends the pages to the PDF file. CPhPrintDlg still comes up as a modal
             // window, and the next step clicks its OK.
             fw::PrintDialogAnswer answer;
             answer.result = IDOK;
             answer.outputFile = CString::FromUtf8(pdf);
             dialogs.AnswerPrint(answer);
             post(ID_FILE_PRINT);
         }},
        {"the print dialog comes",
         [] {
             return dynamic_cast<CPhPrintDlg*>(
                        CWnd::FromHandle(QApplication::activeModalWidget())) != nullptr;
         },
         [] { fw::test::Click(*CWnd::FromHandle(QApplication::activeModalWidget()), IDOK); }},
        {"the pages are printed",
         [&] { return !QApplication::activeModalWidget() && FileSize(pdf) > 0; },
         [&] { post(ID_APP_EXIT); }},
    };

    size_t next = 0;
    QTimer script;
    script.setInterval(10);
    // One limit for all steps together, the program's start included.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(25);
    QObject::connect(&script, &QTimer::timeout, [&] {
        // After the last step the timer keeps ticking until the program ends, with nothing left to
        // do.
        if (next >= steps.size()) return;
        if (std::chrono::steady_clock::now() > deadline) {
            ADD_FAILURE() << "stuck before: " << steps[next].what;
            // No further step may start. A modal dialog is closed first, then the main window is
            // asked to close, so that RunKexal32App returns and the test ends instead of hanging.
            next = steps.size();
            if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
            if (CWnd* m = AfxGetMainWnd()) m->PostMessage(WM_CLOSE);
            return;
        }
        if (!steps[next].ready()) return;
        // Counted on before the step acts: if the action runs an event loop of its own, a tick in
        // there looks at the following step and does not repeat this one.
        Step& step = steps[next++];
        step.act();
    });
    script.start();
    // An empty argument list makes this the start without a file.
    const std::vector<CString> none;
    EXPECT_EQ(RunKexal32App(Kexal32Libraries(), &none), 0);
    EXPECT_EQ(next, steps.size());
    EXPECT_EQ(messages.Count(), 0u);

    // The record's name and the object's number on the first page.
    QProcess text;
    // Page 1 only, with the text written to the standard output. The tool must be installed, or
    // the wait below fails.
    text.start("pdftotext", {"-f", "1", "-l", "1", QString::fromStdString(pdf), "-"});
    ASSERT_TRUE(text.waitForFinished(30000));
    const QString page = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(page.contains(kRecordName)) << page.toStdString();
    EXPECT_TRUE(page.contains("Object no.:")) << page.toStdString();
}

} // namespace
