/*
 * Runs the program around one application object: start-up, the message loop, idle passes, the
 * registry profile and the way from a file name to a document. The constructor sets g_app, which
 * AfxGetApp and AfxGetMainWnd read, and puts an event filter on the QApplication; input seen there
 * leads through RequestIdle and a zero timer to OnIdle, which updates the bars. The profile
 * methods go through OpenSection and need SetRegistryKey first. Opening a file searches the
 * templates registered with AddDocTemplate, so these have to be added before a file command or
 * ProcessShellCommand needs them.
 */
#include "framework/gui/WinApp.h"

#include "framework/gui/RecentFileList.h"

#include "framework/core/Registry.h"
#include "framework/core/Resources.h"
#include "framework/gui/CmdUI.h"
#include "framework/gui/CommandLineInfo.h"
#include "framework/gui/DocTemplate.h"
#include "framework/gui/FileDialog.h"
#include "framework/gui/FrameWnd.h"
#include "framework/gui/MDIFrameWnd.h"
#include "framework/gui/PrintDialog.h"
#include "framework/gui/QtText.h"
#include "framework/gui/RecentFileList.h"
#include "framework/gui/StdIds.h"
#include "framework/gui/View.h"
#include "framework/gui/Wnd.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>

#include <clocale>
#include <cstring>
#include <stdexcept>

namespace {

CWinApp* g_app = nullptr;

// Input and activation ask for an idle pass once the events are handled.
class IdleTrigger final : public QObject {
public:
    explicit IdleTrigger(CWinApp* app) : app_(app) {}
    // Watches without consuming: the result is false for every event, so each one still reaches
    // its receiver.
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
        case QEvent::MouseButtonRelease:
        case QEvent::KeyRelease:
        case QEvent::WindowActivate:
        case QEvent::FocusIn:
            app_->RequestIdle();
            break;
        default:
            break;
        }
        return false;
    }

private:
    CWinApp* app_;
};

} // namespace

IMPLEMENT_DYNAMIC(CWinApp, CCmdTarget)

BEGIN_MESSAGE_MAP(CWinApp, CCmdTarget)
ON_COMMAND(ID_FILE_NEW, OnFileNew)
ON_COMMAND(ID_FILE_OPEN, OnFileOpen)
ON_COMMAND(ID_APP_EXIT, OnAppExit)
ON_COMMAND_RANGE(ID_FILE_MRU_FILE1, ID_FILE_MRU_LAST, OnOpenRecentFile)
ON_UPDATE_COMMAND_UI(ID_FILE_MRU_FILE1, OnUpdateRecentFileMenu)
END_MESSAGE_MAP()

CWinApp* AfxGetApp() {
    return g_app;
}
CWnd* AfxGetMainWnd() {
    return g_app ? g_app->m_pMainWnd : nullptr;
}

// Both checks throw before anything global is changed. The QApplication has to exist because the
// name, the arguments and the event filter below all come from it.
CWinApp::CWinApp(const char* lpszAppName) {
    if (!QApplication::instance()) throw std::logic_error("CWinApp needs the QApplication first");
    if (g_app) throw std::logic_error("only one CWinApp at a time");
    // Qt took the user's locale; number texts of the system follow the C locale (the one before
    // comes back when the application object goes).
    if (const char* before = std::setlocale(LC_NUMERIC, nullptr)) m_strNumericLocale = before;
    std::setlocale(LC_NUMERIC, "C");
    m_strAppName =
        lpszAppName ? CString(lpszAppName) : fw::FromQString(QCoreApplication::applicationName());
    // Points into m_strAppName, as m_pszProfileName does after it: assigning a new text to
    // m_strAppName later can leave both pointers stale.
    m_pszAppName = m_strAppName.c_str();
    m_pszProfileName = m_pszAppName;
    const QStringList arguments = QCoreApplication::arguments();
    // Starts at 1 because the first argument is the program's own name.
    for (qsizetype i = 1; i < arguments.size(); ++i)
        m_arguments.push_back(CString::FromUtf8(arguments[i].toStdString()));
    auto trigger = std::make_unique<IdleTrigger>(this);
    QCoreApplication::instance()->installEventFilter(trigger.get());
    m_idle = std::move(trigger);
    g_app = this;
}

// The order matters: the main window goes while the templates still exist, and g_app is cleared
// last, so AfxGetApp keeps answering for handlers that run during the teardown.
CWinApp::~CWinApp() {
    if (m_pMainWnd) {
        CWnd* main = m_pMainWnd;
        main->DestroyWindow();
    }
    m_templates.clear();
    // The QApplication may already be gone when the application object outlives it, hence the
    // test.
    if (QCoreApplication::instance() && m_idle)
        QCoreApplication::instance()->removeEventFilter(m_idle.get());
    // The trigger is also the context object of the timer in RequestIdle, so deleting it cancels a
    // pass still pending, which would otherwise run on a destroyed application object.
    m_idle.reset();
    fw::FlushDestroyedWindows();
    if (!m_strNumericLocale.IsEmpty()) std::setlocale(LC_NUMERIC, m_strNumericLocale);
    if (g_app == this) g_app = nullptr;
}

BOOL CWinApp::InitInstance() {
    return TRUE;
}

int CWinApp::ExitInstance() {
    return 0;
}

int CWinApp::Run() {
    if (!InitInstance()) {
        if (m_pMainWnd && m_pMainWnd->m_hWnd) m_pMainWnd->DestroyWindow();
        m_pMainWnd = nullptr;
        const int code = ExitInstance();
        fw::FlushDestroyedWindows();
        return code;
    }
    // When InitInstance leaves no live main window the loop is skipped and ExitInstance follows at
    // once. The value of exec is dropped; the exit code comes from ExitInstance.
    if (m_pMainWnd && m_pMainWnd->m_hWnd) {
        m_bInMessageLoop = true;
        QApplication::exec();
        m_bInMessageLoop = false;
    }
    const int code = ExitInstance();
    fw::FlushDestroyedWindows();
    return code;
}

BOOL CWinApp::OnIdle(LONG) {
    auto* main = dynamic_cast<CFrameWnd*>(m_pMainWnd);
    if (!main || !main->m_hWnd) return FALSE;
    main->UpdateControlBars();
    // GetActiveFrame may give the main frame itself; the comparison keeps its bars from being
    // updated twice in one pass.
    if (CFrameWnd* active = main->GetActiveFrame(); active && active != main)
        active->UpdateControlBars();
    return FALSE;
}

void CWinApp::EndMessageLoop() {
    if (m_bInMessageLoop) QCoreApplication::exit(0);
}

void CWinApp::RequestIdle() {
    // Requests are merged: a click that causes a FocusIn and a MouseButtonRelease before the timer
    // fires leads to a single idle pass.
    if (m_bIdlePending || !m_idle) return;
    m_bIdlePending = true;
    QTimer::singleShot(0, m_idle.get(), [this] {
        // Cleared before OnIdle runs, so that a request made during the pass starts another one
        // instead of being dropped.
        m_bIdlePending = false;
        OnIdle(0);
    });
}

// --- command line ---

void CWinApp::ParseCommandLine(CCommandLineInfo& rCmdInfo) {
    for (std::size_t i = 0; i < m_arguments.size(); ++i) {
        const CString& argument = m_arguments[i];
        // "/" also begins absolute paths here: one with a further "/" is a path, not a flag.
        const bool flag = !argument.IsEmpty() &&
                          (argument[0] == '-' || (argument[0] == '/' && argument.Find('/', 1) < 0));
        const BOOL last = i + 1 == m_arguments.size();
        // "-x" and "/x" are both passed as "x" with the flag set, while "/a/b" is passed whole as
        // a plain parameter.
        rCmdInfo.ParseParam(flag ? argument.c_str() + 1 : argument.c_str(), flag, last);
    }
}

BOOL CWinApp::ProcessShellCommand(CCommandLineInfo& rCmdInfo) {
    switch (rCmdInfo.m_nShellCommand) {
    case CCommandLineInfo::FileNew:
        OnFileNew();
        return m_pMainWnd != nullptr;
    case CCommandLineInfo::FileOpen:
        return OpenDocumentFile(rCmdInfo.m_strFileName) != nullptr;
    case CCommandLineInfo::FileNothing:
        break;
    }
    return TRUE;
}

// --- profile ---

void CWinApp::SetRegistryKey(const char* lpszRegistryKey) {
    m_strRegistryKey = lpszRegistryKey ? lpszRegistryKey : "";
    // Points into the member's copy, so the caller's text need not outlive the call.
    m_pszRegistryKey = m_strRegistryKey.c_str();
}

void CWinApp::SetRegistryKey(UINT nIDRegistryKey) {
    CString key;
    LoadString(key, nIDRegistryKey);
    SetRegistryKey(key);
}

CString CWinApp::GetAppRegistryKey() const {
    // An empty key makes OpenSection give null: reads then return their defaults and writes return
    // FALSE.
    if (m_strRegistryKey.IsEmpty()) return CString();
    return CString("Software\\") + m_strRegistryKey + "\\" + m_strAppName;
}

namespace {

// The section's key under the application's key; null when there is none (and not made).
HKEY OpenSection(const CString& appKey, const char* section, bool create) {
    if (appKey.IsEmpty() || !section) return nullptr;
    const CString path = appKey + "\\" + section;
    HKEY key = nullptr;
    // Writers create the missing parts of the path, readers open with read access and leave the
    // registry as it is. A key returned here belongs to the caller, who has to close it.
    const LONG rc = create ? RegCreateKeyEx(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_ALL_ACCESS,
                                            nullptr, &key, nullptr)
                           : RegOpenKeyEx(HKEY_CURRENT_USER, path, 0, KEY_READ, &key);
    return rc == ERROR_SUCCESS ? key : nullptr;
}

} // namespace

CString CWinApp::GetProfileString(const char* lpszSection, const char* lpszEntry,
                                  const char* lpszDefault) {
    // The default stands for each way the read can fail: no section, no entry, or a value that is
    // not REG_SZ.
    CString result = lpszDefault ? lpszDefault : "";
    HKEY key = OpenSection(GetAppRegistryKey(), lpszSection, false);
    if (!key) return result;
    DWORD type = 0;
    DWORD size = 0;
    // The first query passes no buffer and learns only type and size; the second one fetches the
    // text.
    if (RegQueryValueEx(key, lpszEntry, nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
        type == REG_SZ) {
        std::string buffer(size, '\0');
        // The stored size counts the terminator: "abc" gives a buffer of 4 bytes. Taking the
        // result through c_str() cuts it at the first zero, and std::string ends the buffer itself
        // if the stored value lacks one.
        if (RegQueryValueEx(key, lpszEntry, nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()),
                            &size) == ERROR_SUCCESS)
            result = CString(buffer.c_str());
    }
    RegCloseKey(key);
    return result;
}

UINT CWinApp::GetProfileInt(const char* lpszSection, const char* lpszEntry, int nDefault) {
    // The default goes through UINT, so -1 comes back as the largest UINT; a caller that stores
    // negative numbers has to cast the result back to int.
    UINT result = static_cast<UINT>(nDefault);
    HKEY key = OpenSection(GetAppRegistryKey(), lpszSection, false);
    if (!key) return result;
    DWORD type = 0;
    DWORD value = 0;
    DWORD size = sizeof(value);
    if (RegQueryValueEx(key, lpszEntry, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) ==
            ERROR_SUCCESS &&
        type == REG_DWORD)
        result = value;
    RegCloseKey(key);
    return result;
}

// A null value deletes the entry, and deleting one that does not exist counts as success. The
// section is opened for creation first, so even a deletion can leave a new, empty section behind.
BOOL CWinApp::WriteProfileString(const char* lpszSection, const char* lpszEntry,
                                 const char* lpszValue) {
    HKEY key = OpenSection(GetAppRegistryKey(), lpszSection, true);
    if (!key) return FALSE;
    LONG rc;
    if (!lpszEntry) {
        rc = ERROR_SUCCESS; // nothing to write for a whole section here
    } else if (!lpszValue) {
        rc = RegDeleteValue(key, lpszEntry);
        if (rc == ERROR_FILE_NOT_FOUND) rc = ERROR_SUCCESS;
    } else {
        // One byte more than the text, so that the terminator is stored with it.
        rc = RegSetValueEx(key, lpszEntry, 0, REG_SZ, reinterpret_cast<const BYTE*>(lpszValue),
                           static_cast<DWORD>(std::strlen(lpszValue) + 1));
    }
    RegCloseKey(key);
    return rc == ERROR_SUCCESS;
}

BOOL CWinApp::WriteProfileInt(const char* lpszSection, const char* lpszEntry, int nValue) {
    HKEY key = OpenSection(GetAppRegistryKey(), lpszSection, true);
    if (!key) return FALSE;
    const DWORD value = static_cast<DWORD>(nValue);
    const LONG rc = RegSetValueEx(key, lpszEntry, 0, REG_DWORD,
                                  reinterpret_cast<const BYTE*>(&value), sizeof(value));
    RegCloseKey(key);
    return rc == ERROR_SUCCESS;
}

void CWinApp::LoadStdProfileSettings(UINT nMaxMRU) {
    // Dropped first, so 0 switches the list off and a repeated call begins with a fresh one.
    // SetRegistryKey has to come before this, or the profile has no place to read from.
    m_pRecentFileList.reset();
    if (nMaxMRU == 0) return;
    m_pRecentFileList =
        std::make_unique<CRecentFileList>("Recent File List", "File%d", static_cast<int>(nMaxMRU));
    m_pRecentFileList->ReadList();
}

void CWinApp::SaveStdProfileSettings() {
    if (m_pRecentFileList) m_pRecentFileList->WriteList();
}

void CWinApp::AddToRecentFileList(const char* lpszPathName) {
    if (m_pRecentFileList) m_pRecentFileList->Add(lpszPathName);
}

BOOL CWinApp::GetProfileBinary(const char* lpszSection, const char* lpszEntry,
                               std::vector<BYTE>& bytes) {
    bytes.clear();
    HKEY key = OpenSection(GetAppRegistryKey(), lpszSection, false);
    if (!key) return FALSE;
    DWORD type = 0;
    DWORD size = 0;
    BOOL ok = FALSE;
    if (RegQueryValueEx(key, lpszEntry, nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
        type == REG_BINARY) {
        bytes.resize(size);
        ok = RegQueryValueEx(key, lpszEntry, nullptr, &type, bytes.data(), &size) == ERROR_SUCCESS;
        // Cut to the size the second read reported, or emptied when that read failed, so the
        // caller does not see half-filled bytes.
        bytes.resize(ok ? size : 0);
    }
    RegCloseKey(key);
    return ok;
}

BOOL CWinApp::WriteProfileBinary(const char* lpszSection, const char* lpszEntry, const BYTE* pData,
                                 UINT nBytes) {
    HKEY key = OpenSection(GetAppRegistryKey(), lpszSection, true);
    if (!key) return FALSE;
    const LONG rc = RegSetValueEx(key, lpszEntry, 0, REG_BINARY, pData, nBytes);
    RegCloseKey(key);
    return rc == ERROR_SUCCESS;
}

// --- templates ---

void CWinApp::AddDocTemplate(CDocTemplate* pTemplate) {
    // Takes ownership: the template must come from new and must not be deleted by the caller. The
    // order of the calls counts, since OnFileNew uses the first template and ties in
    // OpenDocumentFile go to the earlier one.
    if (pTemplate) m_templates.emplace_back(pTemplate);
}

POSITION CWinApp::GetFirstDocTemplatePosition() const {
    // A position stands for an index, and null is kept for the end of the list, so index 0 needs a
    // position that is not null.
    return m_templates.empty() ? nullptr : fw::MakePosition(0);
}

CDocTemplate* CWinApp::GetNextDocTemplate(POSITION& pos) const {
    if (!pos) return nullptr;
    const std::size_t i = fw::PositionIndex(pos);
    if (i >= m_templates.size()) {
        pos = nullptr;
        return nullptr;
    }
    // Moves on before returning. With two templates the first call returns number 0 and leaves the
    // position of 1; the second returns number 1 and leaves null, which ends the caller's loop.
    pos = i + 1 < m_templates.size() ? fw::MakePosition(i + 1) : nullptr;
    return m_templates[i].get();
}

CDocument* CWinApp::OpenDocumentFile(const char* lpszFileName) {
    // The template that fits best; a document already open is shown again.
    CDocTemplate* best = nullptr;
    // Starting from noAttempt with a strict comparison means that a template answering noAttempt
    // is not chosen, and that the first of several equal matches is kept.
    CDocTemplate::Confidence bestMatch = CDocTemplate::noAttempt;
    for (const auto& tmpl : m_templates) {
        CDocument* match = nullptr;
        const CDocTemplate::Confidence c = tmpl->MatchDocType(lpszFileName, match);
        // Ends the search at once, even if an earlier template matched: opening the file again
        // would make a second document for it. A document without a view is returned without
        // activating a frame.
        if (c == CDocTemplate::yesAlreadyOpen && match) {
            POSITION pos = match->GetFirstViewPosition();
            if (CView* view = match->GetNextView(pos))
                if (CFrameWnd* frame = view->GetParentFrame()) frame->ActivateFrame();
            return match;
        }
        if (c > bestMatch) {
            bestMatch = c;
            best = tmpl.get();
        }
    }
    return best ? best->OpenDocumentFile(lpszFileName) : nullptr;
}

BOOL CWinApp::SaveAllModified() {
    // Stops at the first template that refuses; those after it are not asked.
    for (const auto& tmpl : m_templates)
        if (!tmpl->SaveAllModified()) return FALSE;
    return TRUE;
}

void CWinApp::CloseAllDocuments(BOOL bEndSession) {
    for (const auto& tmpl : m_templates) tmpl->CloseAllDocuments(bEndSession);
}

BOOL CWinApp::DoPromptFileName(CString& fileName, UINT nIDSTitle, DWORD lFlags,
                               BOOL bOpenFileDialog, CDocTemplate* pTemplate) {
    // A prompt that was set replaces the dialog completely; title and flags are then ignored.
    if (m_prompt) return m_prompt(fileName, bOpenFileDialog, pTemplate);
    // The file types of the template asked for (or of every template), then every file.
    CString filter;
    CString defExt;
    for (const auto& tmpl : m_templates) {
        if (pTemplate && tmpl.get() != pTemplate) continue;
        CString name;
        CString ext;
        // A template lacking either the filter name or the extension adds no file type.
        if (!tmpl->GetDocString(name, CDocTemplate::filterName) ||
            !tmpl->GetDocString(ext, CDocTemplate::filterExt))
            continue;
        // A name "Text" with the extension ".txt" adds "Text|*.txt|". The first extension found,
        // here "txt" without its dot, becomes the default one.
        filter += name + "|*" + ext + "|";
        if (defExt.IsEmpty()) defExt = ext.Mid(ext[0] == '.' ? 1 : 0);
    }
    filter += "All files|*.*|";
    const DWORD flags =
        lFlags | OFN_HIDEREADONLY | (bOpenFileDialog ? OFN_FILEMUSTEXIST : OFN_OVERWRITEPROMPT);
    CFileDialog dialog(bOpenFileDialog, defExt.IsEmpty() ? nullptr : defExt.c_str(),
                       fileName.IsEmpty() ? nullptr : fileName.c_str(), flags, filter, m_pMainWnd);
    CString title;
    if (nIDSTitle && LoadString(title, nIDSTitle)) dialog.m_ofn.lpstrTitle = title;
    if (dialog.DoModal() != IDOK) return FALSE;
    fileName = dialog.GetPathName();
    return TRUE;
}

void CWinApp::OnFileNew() {
    if (m_templates.empty()) return;
    // A null file name asks the template for a new, empty document.
    m_templates.front()->OpenDocumentFile(nullptr);
}

void CWinApp::OnFileOpen() {
    CString path;
    if (!DoPromptFileName(path, 0, 0, TRUE, nullptr)) return;
    OpenDocumentFile(path);
}

void CWinApp::OnOpenRecentFile(UINT nID) {
    if (!m_pRecentFileList) return;
    const int index = static_cast<int>(nID - ID_FILE_MRU_FILE1);
    // Held by value, because opening the file may reorder the recent-file list while the path is
    // still in use.
    const CString path = (*m_pRecentFileList)[index];
    if (path.IsEmpty()) return;
    if (!OpenDocumentFile(path)) m_pRecentFileList->Remove(index);
}

void CWinApp::OnUpdateRecentFileMenu(CCmdUI* pCmdUI) {
    if (m_pRecentFileList)
        m_pRecentFileList->UpdateMenu(pCmdUI);
    else
        pCmdUI->Enable(FALSE);
}

void CWinApp::OnFilePrintSetup() {
    CPrintDialog dialog(TRUE);
    if (!m_strPrinterName.IsEmpty()) dialog.SetPrinterName(m_strPrinterName);
    if (dialog.DoModal() == IDOK) m_strPrinterName = dialog.GetDeviceName();
}

void CWinApp::OnAppExit() {
    // Sends WM_CLOSE instead of destroying the window, so the window's OnClose decides what
    // happens.
    if (m_pMainWnd) m_pMainWnd->SendMessage(WM_CLOSE);
}
