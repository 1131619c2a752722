/*
 * Starts and ends the kernel library around the program's life. KexbaseStart fills one resource
 * module, registers the run-time classes and makes the two service objects the kernel owns, then
 * loads the user environment and the clipboard format. KexbaseEnd walks back through these steps,
 * apart from the class registration, which has no counterpart here. The two file-level pointers
 * are the state the pair shares: they tell whether the kernel already holds its own objects, and
 * they are what the end deletes.
 */
#include "kernel/KexbaseLib.h"

#include "framework/core/Object.h"
#include "framework/core/Resources.h"
#include "kernel/comm/HwCanInfo.h"
#include "kernel/comm/HwCardInfo.h"
#include "kernel/comm/HwComInfo.h"
#include "kernel/comm/HwInfo.h"
#include "kernel/comm/HwModemInfo.h"
#include "kernel/comm/HwModemMsg.h"
#include "kernel/comm/HwiParamsDlg.h"
#include "kernel/comm/HwPalmInfo.h"
#include "kernel/comm/HwRemoteInfo.h"
#include "kernel/comm/HwStatusMsg.h"
#include "kernel/records/CardManagerDlg.h"
#include "kernel/records/DeviceType.h"
#include "kernel/records/EmeItem.h"
#include "kernel/records/KexalDoc.h"
#include "kernel/records/NetRegister.h"
#include "kernel/records/ObjectMenu.h"
#include "kernel/records/ReceptionModesDlg.h"
#include "kernel/records/TradaDoc.h"
#include "kernel/records/TradaPoznDlg.h"
#include "kernel/analysis/FourierGraph.h"
#include "kernel/records/EventFrame.h"
#include "kernel/records/FourierView.h"
#include "kernel/records/FourierWindowDlg.h"
#include "kernel/records/HistogramDlg.h"
#include "kernel/records/HistogramView.h"
#include "kernel/records/InteZprDlg.h"
#include "kernel/records/PresFrame.h"
#include "kernel/records/RecordTexts.h"
#include "kernel/records/ReportFrame.h"
#include "kernel/records/SigTradaDoc.h"
#include "kernel/records/SigTradaView.h"
#include "kernel/records/TimeEventView.h"
#include "kernel/records/TimeTradaDoc.h"
#include "kernel/records/TimeTradaView.h"
#include "kernel/records/TlgTradaView.h"
#include "kernel/records/TradaFrame.h"
#include "kernel/records/TraseDlg.h"
#include "kernel/records/TraseDoc.h"
#include "kernel/records/KorvuFilesel.h"
#include "kernel/records/KorvuTree.h"
#include "kernel/records/MngDialogs.h"
#include "kernel/records/MngFolders.h"
#include "kernel/records/NewObjectDlg.h"
#include "kernel/records/ObjectIcons.h"
#include "kernel/records/ZuviDoc.h"
#include "kernel/records/ZuviView.h"
#include "kernel/view/FazorWnd.h"
#include "kernel/model/legacy/GrPanel.h"
#include "kernel/model/legacy/Graph.h"
#include "kernel/model/legacy/GrScale.h"
#include "kernel/model/legacy/GrVal.h"
#include "kernel/dialogs/MinIntrDlg.h"
#include "kernel/base/PhAppServe.h"
#include "kernel/dialogs/PhCmtsDlg.h"
#include "kernel/look/PhColors.h"
#include "kernel/base/PhDayNames.h"
#include "kernel/look/PhDevModes.h"
#include "kernel/look/PhEnvSheet.h"
#include "kernel/model/PhEvent.h"
#include "kernel/model/PhEventSignal.h"
#include "kernel/look/PhFonts.h"
#include "kernel/analysis/PhFourier.h"
#include "kernel/base/PhFunimSay.h"
#include "kernel/analysis/PhHistogram.h"
#include "kernel/base/PhHelpers.h"
#include "kernel/model/PhPanel.h"
#include "kernel/dialogs/PhPanelSelDlg.h"
#include "kernel/analysis/PhPower.h"
#include "kernel/view/PhPresView.h"
#include "kernel/view/PhSigPresView.h"
#include "kernel/view/PhTimePresView.h"
#include "kernel/view/PhValuePresView.h"
#include "kernel/model/PhPresentation.h"
#include "kernel/look/PhPrintHeader.h"
#include "kernel/dialogs/PhPrintDlg.h"
#include "kernel/dialogs/PhPrintTitlesDlg.h"
#include "kernel/dialogs/PhPwrCalcDlg.h"
#include "kernel/export/PhReportDoc.h"
#include "kernel/export/PhReportLine.h"
#include "kernel/view/PhReportView.h"
#include "kernel/model/PhPwoffEvent.h"
#include "kernel/model/PhScale.h"
#include "kernel/dialogs/PhSclpropsDlg.h"
#include "kernel/dialogs/PhSetenvSheet.h"
#include "kernel/export/PhTableExport.h"
#include "kernel/base/PhStatModlMsg.h"
#include "kernel/dialogs/PhThdDlg.h"
#include "kernel/base/PhTime.h"
#include "kernel/model/PhTimeGraph.h"
#include "kernel/dialogs/PhTimeZoomDlg.h"
#include "kernel/model/PhTlgEvent.h"
#include "kernel/model/PhTlgSignal.h"
#include "kernel/base/PhUpgradeLevel.h"
#include "kernel/look/PhValClass.h"
#include "kernel/dialogs/PhValZoomDlg.h"
#include "kernel/dialogs/PhValpropsDlg.h"
#include "kernel/model/PhValue.h"
#include "kernel/model/legacy/SigVal.h"
#include "kernel/model/legacy/Signal.h"
#include "kernel/model/PhValueGraph.h"

namespace {

// The kernel's module in the resource chain, with the string tables of its parts.
void RegisterKexbaseResources() {
    // The calls below fill this one module through the reference. KexbaseEnd later takes it out by
    // the same name, so strings, templates, menus and icons added here leave together and need no
    // release of their own. A new kernel part with resources must add them here, or lookups
    // through the chain will not find them in this module.
    fw::ResourceModule& module = fw::RegisterResourceModule(kKexbaseModule);
    module.AddStrings(PhDayNameStrings());
    module.AddStrings(PhFileFilterStrings());
    module.AddStrings(PhValClassStrings());
    module.AddStrings(PhPanelNameStrings());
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
    module.AddStrings(ZuviDocStrings());
    module.AddStrings(ZuviEditStrings());
    AddNewObjectTemplates(module);
    AddKorvuFileselTemplate(module);
    AddObjectManagerResources(module);
    AddObjectIcons(module);
    module.AddStrings(DeviceTypeStrings());
    AddSetDevModeTemplate(module);
    AddTradaPoznTemplate(module);
    AddObjectMenu(module);
    module.AddStrings(NetRegisterStrings());
    ph::AddPresViewMenu(module);
    module.AddStrings(ph::PresViewStrings());
    module.AddStrings(ph::TimePresViewStrings());
    AddPhPanelSelTemplates(module);
    module.AddStrings(CardManagerStrings());
    AddCardManagerTemplate(module);
    module.AddStrings(PhEnvSheetStrings());
    AddSetenvTemplates(module);
    hw::RegisterHwStatusDialogs(module);
    module.AddStrings(HwModemInfoStrings());
    hw::RegisterHwModemDialogs(module);
    AddPhPrintTitlesTemplate(module);
    AddPhTimeZoomTemplate(module);
    module.AddStrings(HwiParamsStrings());
    hw::AddHwParamsTemplates(module);
    module.AddStrings(TraseDlgStrings());
    AddTraseDlgTemplate(module);
    module.AddStrings(TradaRecordStrings());
    AddInteZprTemplate(module);
    AddHistogramTemplate(module);
    AddFourierWindowTemplate(module);
}

// The kernel's run-time classes whose names reach object files. Device types are never stored
// and stay out: a file naming one would add a type to the table.
void RegisterKexbaseClasses() {
    fw::RegisterFrameworkClasses();
    // A serialisable kernel class, such as CFourierGraph with its IMPLEMENT_SERIAL, needs an entry
    // in this list when objects of it are written to object files. A class added to the kernel is
    // not picked up by itself; it has to be named here as well.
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
        RUNTIME_CLASS(CHwModemInfo),
        RUNTIME_CLASS(CHwCardInfo),
        RUNTIME_CLASS(CHwCanInfo),
        RUNTIME_CLASS(CHwPalmInfo),
        RUNTIME_CLASS(CGrVal),
        RUNTIME_CLASS(CSigVal),
        RUNTIME_CLASS(CGrScale),
        RUNTIME_CLASS(CGrPanel),
        RUNTIME_CLASS(CGraph),
        RUNTIME_CLASS(CSignal),
        RUNTIME_CLASS(CKexalDoc),
        RUNTIME_CLASS(CEmeItem),
        RUNTIME_CLASS(CTradaDoc),
        RUNTIME_CLASS(CTraseDoc),
        RUNTIME_CLASS(CTimeTradaDoc),
        RUNTIME_CLASS(CSigTradaDoc),
        RUNTIME_CLASS(CFourierGraph),
        RUNTIME_CLASS(CTimeTradaView),
        RUNTIME_CLASS(CHistogramView),
        RUNTIME_CLASS(CTlgTradaView),
        RUNTIME_CLASS(CTimeEventView),
        RUNTIME_CLASS(CSigTradaView),
        RUNTIME_CLASS(CFourierView),
        RUNTIME_CLASS(CTradaFrame),
        RUNTIME_CLASS(CPresFrame),
        RUNTIME_CLASS(CEventFrame),
        RUNTIME_CLASS(CReportFrame),
        RUNTIME_CLASS(CZuviDoc),
        RUNTIME_CLASS(CZuviView),
        RUNTIME_CLASS(CKorpolItem),
        RUNTIME_CLASS(CMngDirItem),
        RUNTIME_CLASS(CMngFileItem),
    });
}

// The application-service object and the status-bar sink the kernel made: it deletes these
// at its end, and no other (a sink an operation installed belongs to that operation).
CPhAppServe* g_ownAppServe = nullptr;
// For both pointers null means that the kernel holds no object of its own, which is the state
// before the first start and again after KexbaseEnd. KexbaseStart creates only on null, so a start
// that follows an end makes new objects.
CPhStatModlMsg* g_ownModlMsg = nullptr;

} // namespace

// The result is 1 on every path, so it carries no news of a failure, and KexbaseStart ignores it.
// Of the six steps only the fonts and the printer setups have a counterpart in
// ReleasePhEnvironment.
int InitPhEnvironment() {
    SetUpgradeFlag(0);
    // A status bar set before this call is dropped, so a program that wants its own shown must set
    // it after KexbaseStart has returned.
    SetStatusBarPtr(nullptr);
    // When KexbaseStart gets here, the day-name strings are already in the kernel's module,
    // because the resources are registered before the environment is loaded.
    InitDayNames();
    InitPhFonts();
    InitPhColors();
    InitDevModes();
    return 1;
}

// The upgrade level, the status-bar pointer, the day names and the colours are not touched here;
// they keep their last values until InitPhEnvironment sets them again.
void ReleasePhEnvironment() {
    DestroyPhFonts();
    ReleaseDevModes();
}

// Resources go in first, so the kernel's strings and templates are in the chain before a later
// step can look for them. On a repeated call only the two service objects are guarded:
// registration, environment and clipboard format run again each time.
void KexbaseStart() {
    RegisterKexbaseResources();
    RegisterKexbaseClasses();
    // Without this test a second start would overwrite the pointer and the first object could no
    // longer be deleted. The setter sits inside the test too, so a second start leaves the current
    // service object as it finds it.
    if (!g_ownAppServe) {
        g_ownAppServe = new CPhAppServe;
        PhSetAppServe(g_ownAppServe);
    }
    // The same guard as above, with one more effect: if an operation has its own sink installed
    // when a second start comes, that sink stays current, since PhSetModlMsg is skipped.
    if (!g_ownModlMsg) {
        g_ownModlMsg = new CPhStatModlMsg;
        PhSetModlMsg(g_ownModlMsg);
    }
    // Runs after both service objects have become current, and KexbaseEnd keeps to the mirrored
    // order by releasing the environment while they still exist.
    InitPhEnvironment();
    InitPfFile();
}

// Works from the last step of KexbaseStart back to the first. If no start came before, both
// pointers are null and the two deletes do nothing.
void KexbaseEnd() {
    ReleasePfFile();
    ReleasePhEnvironment();
    // Cleared before the delete, so that the current sink is at no moment a pointer to a freed
    // object. Only the kernel's own sink is deleted in the next step, whichever one was current
    // until now.
    PhSetModlMsg(nullptr);
    delete g_ownModlMsg;
    // Back to null, so that a further KexbaseEnd does not delete the same sink twice and a later
    // KexbaseStart makes a new one.
    g_ownModlMsg = nullptr;
    // The service object goes after the sink because it was made before it; here too the current
    // pointer is cleared ahead of the delete.
    PhSetAppServe(nullptr);
    delete g_ownAppServe;
    g_ownAppServe = nullptr;
    // Comes last, so the kernel's strings can still be found while the steps above run.
    fw::UnregisterResourceModule(kKexbaseModule);
}
