#pragma once
// CKexal32App: the program's application object. Its start step prepares the kernel's services,
// makes the document templates (the object file, the text report, one for each device type the
// plug-ins registered), creates the main window and carries out the command line; its exit step
// releases the device types. The plug-in libraries are bound before the start step and ended
// after the exit step (LibraryBinding.h).

#include "framework/core/ProcessLock.h"
#include "framework/gui/WinApp.h"

class CKexalDocTemplate;

class CKexal32App : public CWinApp {
public:
    // Needs the QApplication. The program's resources join the chain for the object's lifetime.
    CKexal32App();
    ~CKexal32App() override;

    // Non-zero lets the message loop run; 0 ends the program (with the exit code of ExitInstance).
    BOOL InitInstance() override;
    // 1 when the start failed (no main window, the file named could not be opened), else 0.
    int ExitInstance() override;

    // The first template with that document-type number, or null.
    CKexalDocTemplate* GetTemplateViaType(int type) const;

protected:
    // The PC-card manager (the kernel's).
    void OnCardManager();
    DECLARE_MESSAGE_MAP()

private:
    // The object file's and the report's templates, then one per device type in table order,
    // each type's InitDevice right after its template.
    void AddDocTemplates();

    // "KexalRunner", held while the program runs; the setup program tests it.
    fw::ProcessLock m_runner;
    bool m_bStartFailed = false;
};
