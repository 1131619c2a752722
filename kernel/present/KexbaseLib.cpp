/*
 * Brings the kernel library up and takes it down again. KexbaseStart fills the kernel's resource
 * module with string tables and dialog templates, registers the run-time classes, creates the
 * application-service and status-message objects if the kernel has none of its own yet, and then
 * sets up the presentation environment. KexbaseEnd releases the environment first, then the two
 * objects, and the resource module last. Two file-level pointers carry the ownership between these
 * calls: a non-null pointer means the kernel made that object and must delete it.
 */
#include "kernel/present/KexbaseLib.h"

#include "framework/core/Object.h"
#include "framework/core/Resources.h"
#include "kernel/comm/HwCanInfo.h"
#include "kernel/comm/HwCardInfo.h"
#include "kernel/comm/HwComInfo.h"
#include "kernel/comm/HwInfo.h"
#include "kernel/comm/HwPalmInfo.h"
#include "kernel/comm/HwRemoteInfo.h"
#include "kernel/comm/HwStatusMsg.h"
#include "kernel/records/CardManagerDlg.h"
#include "kernel/records/DeviceType.h"
#include "kernel/records/EmeItem.h"
#include "kernel/records/KexalDoc.h"
#include "kernel/records/ReceptionModesDlg.h"
#include "kernel/records/TradaDoc.h"
#include "kernel/records/TradaPoznDlg.h"
#include "kernel/present/FazorWnd.h"
#include "kernel/present/GrPanel.h"
#include "kernel/present/Graph.h"
#include "kernel/present/GrScale.h"
#include "kernel/present/GrVal.h"
#include "kernel/present/MinIntrDlg.h"
#include "kernel/present/PhAppServe.h"
#include "kernel/present/PhCmtsDlg.h"
#include "kernel/present/PhColors.h"
#include "kernel/present/PhDayNames.h"
#include "kernel/present/PhDevModes.h"
#include "kernel/present/PhEnvColorsPage.h"
#include "kernel/present/PhEnvPathsPage.h"
#include "kernel/present/PhEnvSheet.h"
#include "kernel/present/PhEvent.h"
#include "kernel/present/PhEventSignal.h"
#include "kernel/present/PhFonts.h"
#include "kernel/present/PhFourier.h"
#include "kernel/present/PhFunimSay.h"
#include "kernel/present/PhHistogram.h"
#include "kernel/present/PhHelpers.h"
#include "kernel/present/PhPanel.h"
#include "kernel/present/PhPanelSelDlg.h"
#include "kernel/present/PhPower.h"
#include "kernel/present/PhPresView.h"
#include "kernel/present/PhSigPresView.h"
#include "kernel/present/PhTimePresView.h"
#include "kernel/present/PhValuePresView.h"
#include "kernel/present/PhPresentation.h"
#include "kernel/present/PhPrintHeader.h"
#include "kernel/present/PhPrintDlg.h"
#include "kernel/present/PhPrintTitlesDlg.h"
#include "kernel/present/PhPwrCalcDlg.h"
#include "kernel/present/PhReportDoc.h"
#include "kernel/present/PhReportLine.h"
#include "kernel/present/PhReportView.h"
#include "kernel/present/PhPwoffEvent.h"
#include "kernel/present/PhScale.h"
#include "kernel/present/PhSclpropsDlg.h"
#include "kernel/present/PhTableExport.h"
#include "kernel/present/PhStatModlMsg.h"
#include "kernel/present/PhThdDlg.h"
#include "kernel/present/PhTime.h"
#include "kernel/present/PhTimeGraph.h"
#include "kernel/present/PhTimeZoomDlg.h"
#include "kernel/present/PhTlgEvent.h"
#include "kernel/present/PhTlgSignal.h"
#include "kernel/present/PhUpgradeLevel.h"
#include "kernel/present/PhValClass.h"
#include "kernel/present/PhValZoomDlg.h"
#include "kernel/present/PhValpropsDlg.h"
#include "kernel/present/PhValue.h"
#include "kernel/present/SigVal.h"
#include "kernel/present/Signal.h"
#include "kernel/present/PhValueGraph.h"

namespace {

// The kernel's module in the resource chain, with the string tables of its parts.
void RegisterKexbaseResources() {
    fw::ResourceModule& module = fw::RegisterResourceModule(kKexbaseModule);
    module.AddStrings(PhDayNameStrings());
    module.AddStrings(PhFileFilterStrings());
    module.AddStrings(PhValClassStrings());
    module.AddStrings(PhScaleStrings());
    module.AddStrings(PhPrintHeaderStrings());
    module.AddStrings(FazorWndStrings());
    AddPhSclpropsTemplate(module);
    AddPhCommentsTemplate(module);
    AddPhValZoomTemplate(module);
    AddPhValpropsTemplate(module);
    module.AddStrings(PhReportStrings());
    AddPhPrintTemplate(module);
    module.AddStrings(PhHistogramStrings());
    module.AddStrings(PhPowerStrings());
    AddPhPwrCalcTemplate(module);
    AddMinIntrTemplate(module);
    module.AddStrings(PhTableExportStrings());
    module.AddStrings(PhFourierStrings());
    AddPhThdTemplate(module);
    module.AddStrings(HwInfoStrings());
    module.AddStrings(HwCardInfoStrings());
    module.AddStrings(HwPalmInfoStrings());
    module.AddStrings(EmeItemStrings());
    AddSetDevModeTemplate(module);
    AddTradaPoznTemplate(module);
    ph::AddPresViewMenu(module);
    module.AddStrings(ph::PresViewStrings());
    module.AddStrings(ph::TimePresViewStrings());
    AddPhPanelSelTemplates(module);
    module.AddStrings(CardManagerStrings());
    AddCardManagerTemplate(module);
    module.AddStrings(PhEnvSheetStrings());
    AddSetenvPathsTemplates(module);
    AddSetenvColorsTemplate(module);
    hw::RegisterHwStatusDialogs(module);
    AddPhPrintTitlesTemplate(module);
    AddPhTimeZoomTemplate(module);
}

// The kernel's run-time classes whose names reach object files.
void RegisterKexbaseClasses() {
    fw::RegisterFrameworkClasses();
    // An archive names the class of a stored object as text, so an archived class has to be listed
    // here before a file that holds its objects can be read back.
    fw::RegisterClasses({
        RUNTIME_CLASS(CPhTime),
        RUNTIME_CLASS(CPhValue),
        RUNTIME_CLASS(CPhScale),
        RUNTIME_CLASS(CPhPanel),
        RUNTIME_CLASS(CPhEvent),
        RUNTIME_CLASS(CPhTlgEvent),
        RUNTIME_CLASS(CPhPwoffEvent),
        RUNTIME_CLASS(CPhPresentation),
        RUNTIME_CLASS(CPhTimeGraph),
        RUNTIME_CLASS(CPhPrintHeader),
        RUNTIME_CLASS(CPhValueGraph),
        RUNTIME_CLASS(CPhTlgSignal),
        RUNTIME_CLASS(CPhEventSignal),
        RUNTIME_CLASS(CPhPresView),
        RUNTIME_CLASS(CPhTimePresView),
        RUNTIME_CLASS(CPhValuePresView),
        RUNTIME_CLASS(CPhSigPresView),
        RUNTIME_CLASS(CPhReportLine),
        RUNTIME_CLASS(CPhReportDoc),
        RUNTIME_CLASS(CPhReportView),
        RUNTIME_CLASS(CHwInfo),
        RUNTIME_CLASS(CHwRemoteInfo),
        RUNTIME_CLASS(CHwComInfo),
        RUNTIME_CLASS(CHwCardInfo),
        RUNTIME_CLASS(CHwCanInfo),
        RUNTIME_CLASS(CHwPalmInfo),
        RUNTIME_CLASS(CGrVal),
        RUNTIME_CLASS(CSigVal),
        RUNTIME_CLASS(CGrScale),
        RUNTIME_CLASS(CGrPanel),
        RUNTIME_CLASS(CGraph),
        RUNTIME_CLASS(CSignal),
        RUNTIME_CLASS(CDeviceType),
        RUNTIME_CLASS(CKexalDoc),
        RUNTIME_CLASS(CEmeItem),
        RUNTIME_CLASS(CTradaDoc),
    });
}

// The application-service object and the status-bar sink the kernel made: it deletes these
// at its end, and no other (a sink an operation installed belongs to that operation).
CPhAppServe* g_ownAppServe = nullptr;
// Null while the kernel has no sink of its own. KexbaseStart tests it before creating one, and
// KexbaseEnd sets it back to null.
CPhStatModlMsg* g_ownModlMsg = nullptr;

} // namespace

// KexbaseStart calls this after the resources are registered, so each step can already look up its
// texts. The result is 1 on every path, and KexbaseStart does not read it.
int InitPhEnvironment() {
    SetUpgradeFlag(0);
    SetStatusBarPtr(nullptr);
    InitDayNames();
    InitPhFonts();
    InitPhColors();
    InitDevModes();
    return 1;
}

// Undoes only the fonts and the device modes. The upgrade flag, the status-bar pointer, the day
// names and the colours are not touched here; a new InitPhEnvironment sets them up again.
void ReleasePhEnvironment() {
    DestroyPhFonts();
    ReleaseDevModes();
}

// A second call without KexbaseEnd in between runs the registrations and the environment setup
// again, but keeps the two objects it already has.
void KexbaseStart() {
    RegisterKexbaseResources();
    RegisterKexbaseClasses();
    // Without this test a repeated start would overwrite the only owning pointer and leak the
    // first object.
    if (!g_ownAppServe) {
        g_ownAppServe = new CPhAppServe;
        PhSetAppServe(g_ownAppServe);
    }
    // On a repeated start PhSetModlMsg is skipped as well, so a sink that an operation has
    // installed meanwhile stays in place.
    if (!g_ownModlMsg) {
        g_ownModlMsg = new CPhStatModlMsg;
        PhSetModlMsg(g_ownModlMsg);
    }
    // Comes last, when the resources, the classes and both service objects are in place for the
    // setup steps to use.
    InitPhEnvironment();
    // InitPfFile (the clipboard format of object entries) joins here.
}

// After this call both pointers are null again, so a later KexbaseStart builds fresh objects. The
// class registrations are not undone.
void KexbaseEnd() {
    // ReleasePfFile joins here.
    ReleasePhEnvironment();
    // The shared pointer is cleared before the delete, so that nothing can reach the sink through
    // it once it is gone. This happens whichever sink is installed, but only the kernel's own is
    // deleted; deleting a null pointer does nothing.
    PhSetModlMsg(nullptr);
    delete g_ownModlMsg;
    g_ownModlMsg = nullptr;
    // Same order as for the sink: first out of reach, then deleted.
    PhSetAppServe(nullptr);
    delete g_ownAppServe;
    g_ownAppServe = nullptr;
    // The resource module goes last, so its strings can still be found while the environment is
    // released and the destructors above run.
    fw::UnregisterResourceModule(kKexbaseModule);
}
