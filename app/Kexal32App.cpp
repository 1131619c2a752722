/*
 * Takes the application object from construction to exit: it registers the resources, makes the
 * templates and the main window, and then either runs a command-line mode or carries out the
 * ordinary command line. m_bStartFailed is raised at the beginning of the start step and lowered
 * on the paths that count as success; m_bModeFailed notes an object mode that failed. ExitInstance
 * turns the two into the exit code. The device types must be in the kernel's table before
 * InitInstance, because AddDocTemplates reads them there.
 */
#include "app/Kexal32App.h"

#include "app/CommandLineModes.h"
#include "app/KexalCommandLineInfo.h"
#include "app/MainFrame.h"
#include "app/ProgramIds.h"
#include "app/ProgramResources.h"
#include "app/WindowPlacement.h"
#include "framework/core/MessageService.h"
#include "framework/gui/StdIds.h"
#include "kernel/base/PhAppServe.h"
#include "kernel/base/PhProfile.h"
#include "kernel/comm/HwLayer.h"
#include "kernel/dialogs/PhSetenvSheet.h"
#include "kernel/export/PhReportDoc.h"
#include "kernel/records/CardManagerDlg.h"
#include "kernel/records/DeviceType.h"
#include "kernel/records/KexalDocTemplate.h"
#include "kernel/records/PresFrame.h"
#include "kernel/records/ReportFrame.h"
#include "kernel/records/TimeTradaView.h"
#include "kernel/records/TradaFrame.h"
#include "kernel/records/ZuviDoc.h"
#include "kernel/records/ZuviView.h"
#include "kernel/view/PhReportView.h"

namespace {

constexpr const char* kRunnerName = "KexalRunner";
constexpr const char* kRegistryKey = "JVQ Systems";
constexpr UINT kRecentFiles = 4;

} // namespace

BEGIN_MESSAGE_MAP(CKexal32App, CWinApp)
ON_COMMAND(ID_FILE_NEW, OnNewObject)
ON_COMMAND(ID_FILE_OPEN, OnOpenObject)
ON_COMMAND(ID_KEXAL_OPEN_VIA_REGISTER, OnOpenViaKorvu)
ON_COMMAND(ID_KEXAL_CARD_MANAGER, OnCardManager)
ON_COMMAND(ID_KEXAL_AUTO_UPGRADE, OnAutoUpgrade)
ON_COMMAND(ID_KEXAL_COMMON_GRAPH, OnCommonGraph)
ON_UPDATE_COMMAND_UI(ID_KEXAL_COMMON_GRAPH, OnUpdateCommonGraph)
ON_COMMAND(ID_KEXAL_STANDARD_RANGES, OnStandardRanges)
ON_COMMAND(ID_KEXAL_ENVIRONMENT, OnEnvironment)
ON_COMMAND(ID_KEXAL_RECEPTION_PROPERTIES, OnReceptionProperties)
ON_COMMAND(ID_KEXAL_IMPORT_NETWORK, OnImportNetwork)
ON_COMMAND(ID_KEXAL_COMMUNICATION, OnCommunication)
ON_COMMAND(ID_APP_ABOUT, OnAppAbout)
ON_COMMAND(ID_FILE_PRINT_SETUP, OnFilePrintSetup)
END_MESSAGE_MAP()

CKexal32App::CKexal32App() {
    RegisterProgramResources();
    fw::SetMessageCaption(ProgramName());
    // The application's name, and with it the profile key, is the program's title.
    m_strAppName = ProgramTitle();
    // Both pointers lead into m_strAppName's own buffer, so a later change to that string would
    // need them set again.
    m_pszAppName = m_strAppName.c_str();
    m_pszProfileName = m_pszAppName;
}

// The mode object is released first, while the program's resources are still registered; left to
// member destruction it would go only after this body.
CKexal32App::~CKexal32App() {
    m_pModeObject.reset();
    fw::SetMessageCaption(CString());
    UnregisterProgramResources();
}

BOOL CKexal32App::InitInstance() {
    // Failure is assumed until a path clears the flag, so a plain early return further down ends
    // with exit code 1.
    m_bStartFailed = true;
    // There is no OLE, no control containment and no 3D control setting on this platform. A
    // second instance finds the marker held and starts all the same.
    m_runner.Acquire(kRunnerName);
    // The kernel's service object may be absent. ExitInstance takes this pointer back.
    if (CPhAppServe* serve = PhGetAppServe()) serve->m_pApp = this;

    // The registry key decides where profile values live, so it is set before the settings are
    // loaded from there.
    SetRegistryKey(kRegistryKey);
    LoadStdProfileSettings(kRecentFiles);
    FindProgVerInfo();
    SearchForCan();

    // The templates must stand before the command line is carried out, since opening a file needs
    // one that matches it.
    AddDocTemplates();

    auto* frame = new CMainFrame;
    if (!frame->LoadFrame(IDR_KEXAL_MAINFRAME, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE)) return FALSE;
    m_pMainWnd = frame;

    CKexalCommandLineInfo cmdInfo;
    ParseCommandLine(cmdInfo);
    if (cmdInfo.m_bRunEmbedded || cmdInfo.m_bRunAutomated) {
        // Started for embedding or automation, which this program does not serve: it ends at
        // once (a hidden main window would wait for ever).
        m_bStartFailed = false;
        return FALSE;
    }
    // The mode's dialogs run inside this call, before the message loop starts. Even a failed mode
    // returns TRUE here, so the loop can handle the posted command and ExitInstance reports the
    // failure.
    if (RunCommandLineMode(cmdInfo, *frame)) {
        // The hidden main window goes as soon as the loop runs.
        m_bStartFailed = false;
        frame->PostMessage(WM_COMMAND, ID_KEXAL_END_COMMAND_LINE);
        return TRUE;
    }
    // No document at a start without a file.
    if (cmdInfo.m_nShellCommand == CCommandLineInfo::FileNew)
        cmdInfo.m_nShellCommand = CCommandLineInfo::FileNothing;
    if (!ProcessShellCommand(cmdInfo)) return FALSE;

    // Nothing is shown until the command line has succeeded. This is the frame's first activation,
    // which restores the stored placement.
    frame->ActivateFrame(SW_SHOWNORMAL);
    frame->UpdateWindow();
    m_bStartFailed = false;
    return TRUE;
}

// When several modes are given only one runs: the number mode goes before the device mode, and
// both before the first-run set-up.
bool CKexal32App::RunCommandLineMode(CKexalCommandLineInfo& info, CMainFrame& frame) {
    if (info.m_bOpenViaNumber || info.m_bOpenDevice) {
        const int index = kexal::DeviceIndexOf(info.m_strDeviceIndex);
        // The main window is hidden in this mode, and its placement must not replace the one
        // stored by a normal run.
        frame.m_bNoSavePlacement = 1;
        const int reached = info.m_bOpenViaNumber
                                ? OpenViaObjectNumber(info.m_strFileName, index, info.m_bNetwork)
                                : OpenDeviceSettings(info.m_strFileName, index);
        m_bModeFailed = reached == 0;
        return true;
    }
    if (info.m_bFirstRun) {
        // FirstRunSetup stores a placement of its own, which the frame would otherwise overwrite
        // when it is destroyed.
        frame.m_bNoSavePlacement = 1;
        FirstRunSetup();
        SetEnvrt(info.m_nEnvMode, &frame);
        return true;
    }
    return false;
}

int CKexal32App::ExitInstance() {
    SaveStdProfileSettings();
    // The object and its device data go before the device types are destroyed in the loop below.
    m_pModeObject.reset();
    // Every type, also those that got no template.
    for (int i = 0; i < GetDeviceTypeCount(); ++i)
        if (CDeviceType* type = GetDeviceTypeViaIndex(i)) type->DestroyDevice();
    // The pointer is cleared only while it still names this application; one set by another object
    // stays.
    if (CPhAppServe* serve = PhGetAppServe(); serve && serve->m_pApp == this)
        serve->m_pApp = nullptr;
    return m_bStartFailed || m_bModeFailed ? 1 : 0;
}

CKexalDocTemplate* CKexal32App::GetTemplateViaType(int type) const {
    for (POSITION pos = GetFirstDocTemplatePosition(); pos;) {
        auto* kexal = dynamic_cast<CKexalDocTemplate*>(GetNextDocTemplate(pos));
        if (kexal && kexal->m_nDocType == type) return kexal;
    }
    return nullptr;
}

void CKexal32App::AddDocTemplates() {
    // GetTemplateViaType returns the first match, so these two templates, added first, win over a
    // device type that carries the same number.
    AddDocTemplate(new CKexalDocTemplate(IDR_KEXAL_OBJECT, RUNTIME_CLASS(CZuviDoc),
                                         RUNTIME_CLASS(CTradaFrame), RUNTIME_CLASS(CZuviView),
                                         KEXAL_DOCTYPE_OBJECT));
    AddDocTemplate(new CKexalDocTemplate(IDR_KEXAL_REPORT, RUNTIME_CLASS(CPhReportDoc),
                                         RUNTIME_CLASS(CReportFrame), RUNTIME_CLASS(CPhReportView),
                                         KEXAL_DOCTYPE_REPORT));
    // The count is read again at every step.
    for (int i = 0; i < GetDeviceTypeCount(); ++i) {
        CDeviceType* type = GetDeviceTypeViaIndex(i);
        // A type without a number or a document class gets neither a template nor its InitDevice
        // call.
        if (type == nullptr || type->m_nTypeId == 0 || type->m_pDocClass == nullptr) continue;
        // Frame and view are optional in a device type; a null class falls back to the
        // presentation frame here and to the time-graph view below.
        const CRuntimeClass* frame =
            type->m_pFrameClass ? type->m_pFrameClass : RUNTIME_CLASS(CPresFrame);
        const CRuntimeClass* view =
            type->m_pViewClass ? type->m_pViewClass : RUNTIME_CLASS(CTimeTradaView);
        AddDocTemplate(new CKexalDocTemplate(type->m_nTemplateId, type->m_pDocClass, frame, view,
                                             type->m_nTypeId));
        type->InitDevice();
    }
}

void CKexal32App::FirstRunSetup() {
    static constexpr const char* kGlobals = "Software\\JVQ Systems\\Kexal32\\Globals";
    DWORD version = 0;
    // No version yet marks a first installation.
    if (!GetRegInt(PH_ROOT_MACHINE, kGlobals, "Program version", &version) || version == 0) {
        // Only a first installation sets the folders, so repeating the set-up keeps what was
        // chosen since.
        const CString data = PhGetProfilePath(PH_PATH_DEFAULT_DATA);
        PhWriteProfileString("Paths", "Default Export", data);
        PhWriteProfileString("Paths", "Default Import", data);
    }
    // This comes after the test above, which it influences: once a non-zero version is stored,
    // later set-ups skip the folders.
    const DWORD current = GetProgVersion();
    RegisterInt(PH_ROOT_MACHINE, kGlobals, "Program version", &current);
    // The next normal start opens maximized.
    kexal::StoredPlacement first;
    first.maxed = 1;
    kexal::WriteStoredPlacement(*this, first);
}
