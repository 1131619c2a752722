// The program's start and end: the device types bound in the table's order, the templates made
// from them, the order of the devices' calls, the command line's file, the exit codes.

#include "AppTestSupport.h"

#include "app/Kexal32App.h"
#include "app/LibraryBinding.h"

#include "framework/core/MessageService.h"
#include "framework/core/Path.h"
#include "framework/core/ProcessLock.h"
#include "framework/core/Resources.h"
#include "framework/gui/DocTemplate.h"
#include "framework/gui/Wnd.h"
#include "framework/testsupport/ScriptedMessages.h"
#include "framework/testsupport/TempDir.h"
#include "kernel/KexbaseLib.h"
#include "kernel/base/PhAppServe.h"
#include "kernel/records/DeviceType.h"
#include "kernel/records/KexalDocTemplate.h"
#include "kernel/records/PfObjectMng.h"
#include "kernel/records/TimeTradaDoc.h"
#include "kernel/records/ZuviDoc.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <clocale>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// What the device types were asked, in order.
std::vector<std::string> g_calls;

std::string TemplatesNow() {
    std::string text;
    CWinApp* app = AfxGetApp();
    for (POSITION pos = app->GetFirstDocTemplatePosition(); pos;) {
        auto* tmpl = dynamic_cast<CKexalDocTemplate*>(app->GetNextDocTemplate(pos));
        text += (text.empty() ? "" : " ") + std::to_string(tmpl ? tmpl->m_nDocType : 0);
    }
    return text;
}

// A device type that logs its calls, with the templates there are when InitDevice comes.
class CLoggedType final : public CDeviceType {
public:
    CLoggedType(int32_t number, bool withDocument, uint32_t templateId) {
        m_nTypeId = number;
        m_nTemplateId = templateId;
        if (withDocument) m_pDocClass = RUNTIME_CLASS(CTimeTradaDoc);
    }
    ~CLoggedType() override { g_calls.push_back("deleted " + std::to_string(m_nTypeId)); }
    int InitDevice() override {
        g_calls.push_back("init " + std::to_string(m_nTypeId) + " after " + TemplatesNow());
        return 1;
    }
    void DestroyDevice() override { g_calls.push_back("destroy " + std::to_string(m_nTypeId)); }
};

// A library with a type of number 0, one without record document and three normal ones.
std::vector<CLoggedType*> g_fakes;
void LoadFakes() {
    g_fakes = {new CLoggedType(24, true, 8000), new CLoggedType(0, true, 100),
               new CLoggedType(48, true, 10000), new CLoggedType(7, false, 700),
               new CLoggedType(32, true, 12001)};
}
void EndFakes() {
    for (CLoggedType* type : g_fakes) {
        RemoveDeviceType(type);
        delete type;
    }
    g_fakes.clear();
}
constexpr BoundLibrary kFakeLibrary[] = {{LoadFakes, EndFakes}};

// Every case with an empty table, its own runtime folder (the running marker) and its locale.
class Kexal32App : public ::testing::Test {
protected:
    void SetUp() override {
        fw::test::ClearDeviceTypes();
        g_calls.clear();
        setenv("XDG_RUNTIME_DIR", runtime_.Path().c_str(), 1);
        apptest::WriteFolderList(fw::ToFsPath(CPfObjectMng::DefaultDirsLog()), files_.Path());
        numeric_ = std::setlocale(LC_NUMERIC, nullptr);
    }
    void TearDown() override {
        fw::test::ClearDeviceTypes();
        std::setlocale(LC_NUMERIC, numeric_.c_str());
    }
    // The object file made for a case.
    std::string NewObjectFile(const char* name) {
        CZuviDoc doc;
        doc.m_bAutoDelete = FALSE;
        doc.m_strNodePath = files_.File(name).c_str();
        EXPECT_EQ(doc.CreateNewFile(nullptr, 0), 1);
        return files_.File(name) + ".kme";
    }
    // The main window goes as the loop would see it go.
    static void CloseMainWindow(CWinApp& app) {
        if (app.m_pMainWnd) app.m_pMainWnd->DestroyWindow();
        app.m_pMainWnd = nullptr;
        fw::FlushDestroyedWindows();
    }

    fw::test::TempDir runtime_;
    fw::test::TempDir files_;
    std::string numeric_;
};

TEST_F(Kexal32App, TemplatesFollowTheTableAndTheTypesAreCalledInOrder) {
    {
        CKexal32App app;
        app.m_arguments.clear();
        LibraryBinding binding(kFakeLibrary);
        ASSERT_TRUE(app.InitInstance());
        EXPECT_EQ(TemplatesNow(), "-1 -2 24 48 32");
        // InitDevice right after each type's own template, only for those with one.
        EXPECT_EQ(g_calls,
                  (std::vector<std::string>{"init 24 after -1 -2 24", "init 48 after -1 -2 24 48",
                                            "init 32 after -1 -2 24 48 32"}));
        CKexalDocTemplate* object = app.GetTemplateViaType(KEXAL_DOCTYPE_OBJECT);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->GetResourceID(), IDR_KEXAL_OBJECT);
        EXPECT_EQ(object->m_pDocClass, RUNTIME_CLASS(CZuviDoc));
        EXPECT_EQ(app.GetTemplateViaType(KEXAL_DOCTYPE_REPORT)->GetResourceID(), IDR_KEXAL_REPORT);
        const CKexalDocTemplate* kvt = app.GetTemplateViaType(48);
        ASSERT_NE(kvt, nullptr);
        EXPECT_EQ(kvt->GetResourceID(), 10000u);
        EXPECT_EQ(kvt->m_pFrameClass->m_lpszClassName, std::string("CPresFrame"));
        EXPECT_EQ(kvt->m_pViewClass->m_lpszClassName, std::string("CTimeTradaView"));
        EXPECT_EQ(app.GetTemplateViaType(7), nullptr);
        EXPECT_EQ(app.GetTemplateViaType(99), nullptr);
        EXPECT_EQ(PhGetAppServe()->m_pApp, &app);
        EXPECT_TRUE(fw::ProcessLock::IsHeld("KexalRunner"));
        ASSERT_NE(app.m_pMainWnd, nullptr);
        EXPECT_TRUE(app.m_pMainWnd->m_hWnd->isVisible());

        g_calls.clear();
        CloseMainWindow(app);
        EXPECT_EQ(app.ExitInstance(), 0);
        EXPECT_EQ(PhGetAppServe()->m_pApp, nullptr);
        // Every type in table order, also those without a template.
        EXPECT_EQ(g_calls, (std::vector<std::string>{"destroy 24", "destroy 0", "destroy 48",
                                                     "destroy 7", "destroy 32"}));
        g_calls.clear();
        binding.Unbind();
        // The end deletes them; nothing else reaches them.
        EXPECT_EQ(g_calls, (std::vector<std::string>{"deleted 24", "deleted 0", "deleted 48",
                                                     "deleted 7", "deleted 32"}));
        EXPECT_EQ(GetDeviceTypeCount(), 0);
        EXPECT_EQ(PhGetAppServe(), nullptr);
    }
    EXPECT_FALSE(fw::ProcessLock::IsHeld("KexalRunner"));
    EXPECT_EQ(fw::FindResourceModule("Kexal32"), nullptr);
}

// Runs the program as main does, closing its main window once it shows; `atShow` looks first.
int RunUntilShown(std::span<const BoundLibrary> libraries, std::function<void()> atShow,
                  bool& shown) {
    shown = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    QTimer watch;
    watch.setInterval(10);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        CWnd* main = AfxGetMainWnd();
        const bool visible = main && main->m_hWnd && main->m_hWnd->isVisible();
        if (!visible && std::chrono::steady_clock::now() < deadline) return;
        watch.stop();
        shown = visible;
        if (visible) atShow();
        if (main) main->SendMessage(WM_CLOSE);
    });
    watch.start();
    return RunKexal32App(libraries);
}

TEST_F(Kexal32App, TheProgramBindsTheFiveLibrariesInTableOrderAndEndsThemAfterItsExit) {
    std::vector<int32_t> numbers;
    std::string templates;
    bool shown = false;
    EXPECT_EQ(RunUntilShown(
                  Kexal32Libraries(),
                  [&] {
                      for (int i = 0; i < GetDeviceTypeCount(); ++i)
                          numbers.push_back(GetDeviceTypeViaIndex(i)->m_nTypeId);
                      templates = TemplatesNow();
                      EXPECT_STREQ(std::localeconv()->decimal_point, ".");
                      EXPECT_EQ(fw::GetMessageCaption(), "Kexal32");
                  },
                  shown),
              0);
    EXPECT_TRUE(shown);
    EXPECT_EQ(numbers, (std::vector<int32_t>{24, 48, 32, 8, 12}));
    // The recorder types make a template once their record documents exist (KVT so far).
    EXPECT_EQ(templates, "-1 -2 48");
    EXPECT_EQ(GetDeviceTypeCount(), 0);
    for (const char* module :
         {"Kexal32", "Kexbase", "Kexbrixo", "Kexkvt", "Kexzukor", "Kexqumar", "Kexwolby"})
        EXPECT_EQ(fw::FindResourceModule(module), nullptr) << module;
    EXPECT_FALSE(fw::ProcessLock::IsHeld("KexalRunner"));
    EXPECT_EQ(AfxGetApp(), nullptr);
}

TEST_F(Kexal32App, TheFileNamedOnTheCommandLineOpensOrTheStartFails) {
    LibraryBinding binding({});
    const std::string path = NewObjectFile("4711");
    {
        // With no device types only the two templates exist, and object files still open.
        CKexal32App app;
        app.m_arguments = {CString::FromUtf8(path)};
        ASSERT_TRUE(app.InitInstance());
        EXPECT_EQ(TemplatesNow(), "-1 -2");
        CKexalDocTemplate* object = app.GetTemplateViaType(KEXAL_DOCTYPE_OBJECT);
        POSITION pos = object->GetFirstDocPosition();
        ASSERT_NE(pos, nullptr);
        EXPECT_EQ(object->GetNextDoc(pos)->GetPathName().ToUtf8(), path);
        app.CloseAllDocuments(TRUE);
        CloseMainWindow(app);
        EXPECT_EQ(app.ExitInstance(), 0);
    }
    {
        // Without a file no document is made.
        CKexal32App app;
        app.m_arguments.clear();
        ASSERT_TRUE(app.InitInstance());
        EXPECT_EQ(app.GetTemplateViaType(KEXAL_DOCTYPE_OBJECT)->GetFirstDocPosition(), nullptr);
        CloseMainWindow(app);
        EXPECT_EQ(app.ExitInstance(), 0);
    }
    {
        // A file that cannot be opened: the object document says so, the start fails with 1.
        fw::test::ScriptedMessages messages;
        messages.Answer(IDOK);
        CKexal32App app;
        app.m_arguments = {CString::FromUtf8(files_.File("missing.kme"))};
        EXPECT_EQ(app.Run(), 1);
        EXPECT_EQ(messages.Count(), 1u);
        EXPECT_EQ(app.m_pMainWnd, nullptr);
    }
    for (const char* flag : {"-Embedding", "/Automation"}) {
        // Started for embedding or automation: ends at once, with 0, and shows nothing.
        CKexal32App app;
        app.m_arguments = {flag};
        EXPECT_EQ(app.Run(), 0) << flag;
        EXPECT_EQ(app.m_pMainWnd, nullptr);
    }
}

TEST_F(Kexal32App, ASecondInstanceStartsWhileTheFirstRuns) {
    fw::ProcessLock first;
    ASSERT_TRUE(first.Acquire("KexalRunner"));
    bool shown = false;
    EXPECT_EQ(RunUntilShown(
                  {}, [] {}, shown),
              0);
    EXPECT_TRUE(shown);
    EXPECT_TRUE(fw::ProcessLock::IsHeld("KexalRunner")); // the first instance's marker stays
}

} // namespace
