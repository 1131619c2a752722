/*
 * Runs the program inside the test process with device types made by the test. After SetUp a case
 * either calls Start, sends commands and closes the application it holds, or calls Run, which
 * blocks in the message loop while a timer does the test's work. The functions that make the types
 * travel through g_makers, because the library's load function takes no arguments. Start, Command
 * and the two functions that open documents let pending events finish through Settle before they
 * return.
 */
#include "AppTestSupport.h"

#include "framework/core/Path.h"
#include "framework/gui/View.h"
#include "framework/gui/Wnd.h"
#include "framework/tests/CmdUIProbe.h"
#include "kernel/records/KexalDoc.h"
#include "kernel/records/MngFolders.h"
#include "kernel/records/PfObjectMng.h"
#include "kernel/records/SigTradaView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <clocale>
#include <filesystem>

namespace apptest {

namespace {

// The types the next binding makes, and the ones it made.
std::vector<std::function<CDeviceType*()>> g_makers;
// Owns the types from LoadTestTypes until EndTestTypes deletes them.
std::vector<CDeviceType*> g_types;

void LoadTestTypes() {
    for (const auto& make : g_makers) g_types.push_back(make());
}
void EndTestTypes() {
    for (CDeviceType* type : g_types) {
        // Taken out before the delete, so the device-type table keeps no pointer to a deleted
        // type.
        RemoveDeviceType(type);
        delete type;
    }
    g_types.clear();
}
constexpr BoundLibrary kTestLibrary[] = {{LoadTestTypes, EndTestTypes}};

} // namespace

CTestDeviceType::CTestDeviceType(int32_t number, const CRuntimeClass* page, bool waveform) {
    m_nTypeId = number;
    m_nTemplateId = waveform ? IDR_WAVE_RECORD : IDR_TEST_RECORD;
    m_pDocClass = waveform ? RUNTIME_CLASS(CSigTradaDoc) : RUNTIME_CLASS(CTimeTradaDoc);
    // Without waveform the view class stays as the base class set it.
    if (waveform) m_pViewClass = RUNTIME_CLASS(CSigTradaView);
    m_pSettingsPageClass = page;
}

int RunProgram(std::vector<CString> arguments, std::span<const BoundLibrary> libraries) {
    auto app = std::make_unique<CKexal32App>();
    app->m_arguments = std::move(arguments);
    LibraryBinding binding(libraries);
    const int code = app->Run();
    // The application goes before the libraries are unbound, so the device types still exist while
    // it is taken down.
    app.reset();
    binding.Unbind();
    return code;
}

void WriteFolderList(const std::string& dirsLog, const std::string& root) {
    std::filesystem::create_directories(std::filesystem::path(dirsLog).parent_path());
    mng::Folders folders(CString::FromUtf8(dirsLog));
    folders.AddBehind(-1, 0, CString::FromUtf8(root), "Kexal");
    folders.Save();
}

void ProgramCase::SetUp() {
    fw::test::ClearDeviceTypes();
    // The last argument replaces an inherited value, so the program sees the case's own directory.
    setenv("XDG_RUNTIME_DIR", m_runtime.Path().c_str(), 1);
    WriteFolderList(fw::ToFsPath(CPfObjectMng::DefaultDirsLog()), m_files.Path());
    // Kept for TearDown right away, as a later setlocale call may overwrite the text behind the
    // returned pointer.
    m_numeric = std::setlocale(LC_NUMERIC, nullptr);
}

void ProgramCase::TearDown() {
    // Covers a test that ended without closing its program. The application is destroyed before
    // the binding, as in RunProgram.
    if (m_app) {
        if (m_app->m_pMainWnd) Close();
        m_app.reset();
    }
    m_binding.reset();
    g_makers.clear();
    fw::test::ClearDeviceTypes();
    std::setlocale(LC_NUMERIC, m_numeric.c_str());
}

bool ProgramCase::Start(std::vector<CString> arguments,
                        std::vector<std::function<CDeviceType*()>> types, bool withPlugins) {
    m_app = std::make_unique<CKexal32App>();
    m_app->m_arguments = std::move(arguments);
    // Has to be set before the test library loads, since LoadTestTypes reads it.
    g_makers = std::move(types);
    m_libraries.assign(std::begin(kTestLibrary), std::end(kTestLibrary));
    if (withPlugins)
        m_libraries.insert(m_libraries.end(), Kexal32Libraries().begin(), Kexal32Libraries().end());
    m_binding = std::make_unique<LibraryBinding>(m_libraries);
    // The message loop is not entered; Settle handles the events instead, so the test gets control
    // back with the program still open.
    const BOOL started = m_app->InitInstance();
    Settle();
    return started != FALSE;
}

int ProgramCase::Close() {
    if (CWnd* main = m_app->m_pMainWnd) main->SendMessage(WM_CLOSE);
    fw::FlushDestroyedWindows();
    return m_app->ExitInstance();
}

int ProgramCase::Run(std::vector<CString> arguments, const std::function<void()>& whileRunning) {
    // Without makers the test library adds no device types to this run.
    g_makers.clear();
    // Limits the wait for a visible window. After 20 seconds the timer stops without calling
    // whileRunning and closes a main window that exists but never showed.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    QTimer watch;
    watch.setInterval(10);
    bool ran = false;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        CWnd* main = AfxGetMainWnd();
        const bool visible = main && main->m_hWnd && main->m_hWnd->isVisible();
        if (!visible && std::chrono::steady_clock::now() < deadline) return;
        // Stopped before whileRunning, which may process events itself and would otherwise be
        // entered again by the next tick.
        watch.stop();
        if (visible && !ran) {
            ran = true;
            whileRunning();
        }
        // Asked for again, because whileRunning may have closed the window.
        if (CWnd* still = AfxGetMainWnd()) still->SendMessage(WM_CLOSE);
    });
    // Started first, as RunProgram returns only when the program has ended.
    watch.start();
    return RunProgram(std::move(arguments), kTestLibrary);
}

CMainFrame* ProgramCase::Main() const {
    return m_app ? dynamic_cast<CMainFrame*>(m_app->m_pMainWnd) : nullptr;
}

BOOL ProgramCase::Command(UINT id) {
    CMainFrame* main = Main();
    if (!main) return FALSE;
    main->SendMessage(WM_COMMAND, id);
    Settle();
    return TRUE;
}

bool ProgramCase::IsEnabled(UINT id) {
    CMainFrame* main = Main();
    if (!main) return false;
    fw::test::CmdUIProbe probe;
    probe.m_nID = id;
    // The main frame sets the state on the probe as it would on a menu item, and the probe keeps
    // it for reading.
    probe.DoUpdate(main, TRUE);
    return probe.enabled;
}

bool ProgramCase::IsChecked(UINT id) {
    CMainFrame* main = Main();
    if (!main) return false;
    fw::test::CmdUIProbe probe;
    probe.m_nID = id;
    probe.DoUpdate(main, TRUE);
    return probe.checked > 0;
}

// Goes on for at least 30 ms even when nothing is queued, so that events posted by other events
// and short timers get their turn. Windows destroyed meanwhile are flushed last.
void ProgramCase::Settle() {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 30) QApplication::processEvents(QEventLoop::AllEvents, 10);
    fw::FlushDestroyedWindows();
}

CTimeTradaDoc* ProgramCase::OpenRecord(std::unique_ptr<CPhTimeGraph> graph, const char* nodePath,
                                       int deviceIndex) {
    CKexalDocTemplate* tmpl = m_app->GetTemplateViaType(kTestType);
    EXPECT_NE(tmpl, nullptr);
    if (!tmpl) return nullptr;
    // The cast is unchecked: it relies on the type under kTestType having been made without
    // waveform, which gives it CTimeTradaDoc.
    auto* doc = static_cast<CTimeTradaDoc*>(tmpl->CreateNewDocument());
    // Released only now that there is a document; on the early return above the unique_ptr still
    // frees the graph.
    doc->m_pTimeGraph = graph.release();
    doc->m_strNodePath = nodePath;
    doc->m_nRecordNum = deviceIndex;
    // The fields are filled before this call, so that the views made with the frame find their
    // data.
    EXPECT_EQ(CKexalDoc::CreateDocFrame(tmpl, doc), 1);
    Settle();
    return doc;
}

CSigTradaDoc* ProgramCase::OpenWaveform(std::unique_ptr<CPhEventSignal> signal,
                                        const char* nodePath) {
    CKexalDocTemplate* tmpl = m_app->GetTemplateViaType(kWaveType);
    EXPECT_NE(tmpl, nullptr);
    if (!tmpl) return nullptr;
    // Relies in the same way on the type under kWaveType having been made with waveform set.
    auto* doc = static_cast<CSigTradaDoc*>(tmpl->CreateNewDocument());
    doc->m_pSignal = signal.release();
    doc->m_strNodePath = nodePath;
    EXPECT_EQ(CKexalDoc::CreateDocFrame(tmpl, doc), 1);
    Settle();
    return doc;
}

CView* ProgramCase::FirstView(CDocument& doc) {
    const auto views = doc.Views();
    return views.empty() ? nullptr : views.front();
}

} // namespace apptest
