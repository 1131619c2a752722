#pragma once
// CWinApp: the application object over the QApplication the program made. It sets LC_NUMERIC
// back to "C" (Qt adopts the user's locale), keeps the profile (the registry under
// "Software\<company>\<application>" once SetRegistryKey names the company), the document
// templates, the main window, and runs the idle pass that updates the bars.

#include "framework/core/String.h"
#include "framework/gui/CmdTarget.h"
#include "framework/gui/Document.h"

#include <functional>
#include <memory>
#include <vector>

class CCommandLineInfo;
class CDocTemplate;
class CRecentFileList;
class CWnd;
class QObject;

class CWinApp : public CCmdTarget {
    DECLARE_DYNAMIC(CWinApp)
public:
    // Needs the QApplication; one application object at a time.
    explicit CWinApp(const char* lpszAppName = nullptr);
    ~CWinApp() override;

    virtual BOOL InitInstance();
    // The process exit code.
    virtual int ExitInstance();
    // InitInstance, the event loop while there is a main window, ExitInstance; ExitInstance's
    // result. When InitInstance fails, its main window (if any) goes and ExitInstance follows.
    virtual int Run();
    // The idle pass: the main frame's bars (and the active child's). TRUE for more idle work.
    virtual BOOL OnIdle(LONG lCount);

    CWnd* m_pMainWnd = nullptr;
    CString m_strAppName;
    const char* m_pszAppName = nullptr;     // m_strAppName's text
    const char* m_pszRegistryKey = nullptr; // the company, once SetRegistryKey ran
    const char* m_pszProfileName = nullptr; // the application's key name
    CString m_lpCmdLine;
    // Pages print preview shows at once (0: its own choice).
    UINT m_nNumPreviewPages = 0;
    // The command line's parameters after the program's name, as system text (from the
    // application object's arguments; a test may set its own before ParseCommandLine).
    std::vector<CString> m_arguments;

    // Hands every parameter to rCmdInfo.ParseParam: one beginning with "-" or "/" as a flag
    // without that character, the last one with bLast set. A parameter beginning with "/" that
    // holds a further "/" is an absolute path ("/data/4711.kme"), not a flag.
    void ParseCommandLine(CCommandLineInfo& rCmdInfo);
    // Carries out the shell command: FileNew a new document of the first template (FALSE only
    // when there is no main window), FileOpen the named file (FALSE when it could not be opened),
    // FileNothing nothing.
    BOOL ProcessShellCommand(CCommandLineInfo& rCmdInfo);

    // Profile in the current user's registry root.
    void SetRegistryKey(const char* lpszRegistryKey);
    void SetRegistryKey(UINT nIDRegistryKey);
    CString GetProfileString(const char* lpszSection, const char* lpszEntry,
                             const char* lpszDefault = nullptr);
    UINT GetProfileInt(const char* lpszSection, const char* lpszEntry, int nDefault);
    BOOL WriteProfileString(const char* lpszSection, const char* lpszEntry, const char* lpszValue);
    BOOL WriteProfileInt(const char* lpszSection, const char* lpszEntry, int nValue);
    // Bytes (REG_BINARY): FALSE, with `bytes` emptied, when the value is missing or of another
    // type.
    BOOL GetProfileBinary(const char* lpszSection, const char* lpszEntry, std::vector<BYTE>& bytes);
    BOOL WriteProfileBinary(const char* lpszSection, const char* lpszEntry, const BYTE* pData,
                            UINT nBytes);
    // "Software\<company>\<application>" (empty before SetRegistryKey).
    CString GetAppRegistryKey() const;

    // The recent-file list of `nMaxMRU` files ("Recent File List" of the profile), read; none
    // for 0. SaveStdProfileSettings writes it back.
    void LoadStdProfileSettings(UINT nMaxMRU = 4);
    void SaveStdProfileSettings();
    // Puts a file first in the recent-file list; nothing without a list.
    virtual void AddToRecentFileList(const char* lpszPathName);
    CRecentFileList* GetRecentFileList() const { return m_pRecentFileList.get(); }

    // Templates: the application owns them.
    void AddDocTemplate(CDocTemplate* pTemplate);
    POSITION GetFirstDocTemplatePosition() const;
    CDocTemplate* GetNextDocTemplate(POSITION& pos) const;
    virtual CDocument* OpenDocumentFile(const char* lpszFileName);
    BOOL SaveAllModified();
    void CloseAllDocuments(BOOL bEndSession);

    // The file dialog of OnFileOpen and Save As (CFileDialog with the templates' file types, or
    // the prompt set here): fills the path, FALSE when cancelled.
    using FileNamePrompt =
        std::function<BOOL(CString& fileName, BOOL bOpen, CDocTemplate* pTemplate)>;
    void SetFileNamePrompt(FileNamePrompt prompt) { m_prompt = std::move(prompt); }
    BOOL DoPromptFileName(CString& fileName, UINT nIDSTitle, DWORD lFlags, BOOL bOpenFileDialog,
                          CDocTemplate* pTemplate);

    void OnFileNew();
    void OnFileOpen();
    void OnAppExit();
    // The printer set-up dialog: the printer chosen is the one printing starts with.
    void OnFilePrintSetup();
    CString GetPrinterName() const { return m_strPrinterName; }
    // A recent file opens through the templates; one that cannot be opened leaves the list.
    void OnOpenRecentFile(UINT nID);
    void OnUpdateRecentFileMenu(CCmdUI* pCmdUI);

    // Asks for an idle pass once the pending events are handled.
    void RequestIdle();
    // Ends Run's message loop (nothing when it does not run: a loop told to end before it
    // starts would end every later modal loop at once too).
    void EndMessageLoop();

protected:
    std::vector<std::unique_ptr<CDocTemplate>> m_templates;
    std::unique_ptr<CRecentFileList> m_pRecentFileList;
    CString m_strRegistryKey;
    CString m_strNumericLocale; // LC_NUMERIC before this object set "C"
    FileNamePrompt m_prompt;
    CString m_strPrinterName; // chosen in the printer set-up; empty: the system's default
    std::unique_ptr<QObject> m_idle;
    bool m_bIdlePending = false;
    bool m_bInMessageLoop = false;

    DECLARE_MESSAGE_MAP()
};

CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();
