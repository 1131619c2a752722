#pragma once
// CKexal32App: the program's application object. Its start step prepares the kernel's services,
// makes the document templates (the object file, the text report, one for each device type the
// plug-ins registered), creates the main window and carries out the command line; its exit step
// releases the device types. The plug-in libraries are bound before the start step and ended
// after the exit step (LibraryBinding.h).

#include "framework/core/ProcessLock.h"
#include "framework/gui/WinApp.h"

class CKexalCommandLineInfo;
class CKexalDocTemplate;
class CMainFrame;

class CKexal32App : public CWinApp {
public:
    // Needs the QApplication. The program's resources join the chain for the object's lifetime.
    CKexal32App();
    ~CKexal32App() override;

    // Non-zero lets the message loop run; 0 ends the program (with the exit code of ExitInstance).
    BOOL InitInstance() override;
    // 1 when the start failed (no main window, the file named could not be opened) or a
    // command-line mode did not reach its settings dialog, else 0.
    int ExitInstance() override;

    // The first template with that document-type number, or null.
    CKexalDocTemplate* GetTemplateViaType(int type) const;

    // The first-run set-up ("-x"): on a first installation the export and import folders become
    // the default data folder; the program's version is written for the machine; the main
    // window's next start is maximized over 0, 0, 600, 400.
    void FirstRunSetup();

protected:
    // Object commands (ObjectCommands.cpp).
    void OnOpenObject();
    void OnCardManager();
    void OnAutoUpgrade();
    // The common graph (CommonGraph.cpp).
    void OnCommonGraph();
    void OnUpdateCommonGraph(CCmdUI* pCmdUI);
    // Settings and help (SettingsCommands.cpp).
    void OnStandardRanges();
    void OnEnvironment();
    void OnReceptionProperties();
    void OnImportNetwork();
    void OnCommunication();
    void OnAppAbout();
    DECLARE_MESSAGE_MAP()

private:
    // The object file's and the report's templates, then one per device type in table order,
    // each type's InitDevice right after its template.
    void AddDocTemplates();
    // A mode of the command line, run inside the start step; true when one was given.
    bool RunCommandLineMode(CKexalCommandLineInfo& info, CMainFrame& frame);

    // "KexalRunner", held while the program runs; the setup program tests it.
    fw::ProcessLock m_runner;
    bool m_bStartFailed = false;
    bool m_bModeFailed = false;
};
