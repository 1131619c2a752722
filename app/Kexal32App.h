#pragma once
// CKexal32App: the program's application object. Its start step prepares the kernel's services,
// makes the document templates (the object file, the text report, one for each device type the
// plug-ins registered), creates the main window and carries out the command line; its exit step
// releases the device types. The plug-in libraries are bound before the start step and ended
// after the exit step (LibraryBinding.h).

#include "framework/core/ProcessLock.h"
#include "framework/gui/WinApp.h"

#include <memory>

class CKexalCommandLineInfo;
class CKexalDocTemplate;
class CMainFrame;
class CZuviDoc;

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
    // "-on": the settings dialog of a usable device of the object file (by number, else the
    // first); Save writes it back, Receive data receives the recorder's data. 1 when the dialog
    // ran, 0 when the file, the device or its settings could not be had.
    int OpenDeviceSettings(const char* name, int index);
    // "-odd"/"-odn": the station's (network's) object of that global number in the network
    // register, its object file made when missing, then as "-on". 1 when the dialog ran.
    int OpenViaObjectNumber(const char* number, int index, int networks);

protected:
    // Object commands (ObjectCommands.cpp).
    void OnNewObject();
    void OnOpenObject();
    void OnOpenViaKorvu();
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
    // The object a command-line reception received into; it goes after its windows.
    std::unique_ptr<CZuviDoc> m_pModeObject;
    bool m_bStartFailed = false;
    bool m_bModeFailed = false;
};
