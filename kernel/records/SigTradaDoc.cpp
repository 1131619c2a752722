/*
 * Gives a record its optional signal: loading, storing, copying and freeing it, and computing a
 * harmonics graph from it. Serialize, Create, SetImplicite and OnDocFileMoved each run the base
 * class part first and then treat the signal, which may be null. OnCreateFourier takes its
 * settings from the first record view's cursors, lets the user change the window in a dialog, and
 * hands the finished graph to a new view through m_pPrstPtr.
 */
#include "kernel/records/SigTradaDoc.h"

#include "framework/core/Archive.h"
#include "framework/gui/FrameWnd.h"
#include "kernel/analysis/FourierGraph.h"
#include "kernel/analysis/PhFourier.h"
#include "kernel/base/PhMessages.h"
#include "kernel/base/PhUpgradeLevel.h"
#include "kernel/model/PhEventSignal.h"
#include "kernel/records/FourierView.h"
#include "kernel/records/FourierWindowDlg.h"
#include "kernel/records/SigTradaView.h"

#include <memory>

IMPLEMENT_SERIAL(CSigTradaDoc, CTradaDoc, 0)

BEGIN_MESSAGE_MAP(CSigTradaDoc, CTradaDoc)
ON_COMMAND(ID_TRADA_CREATE_FOURIER, OnCreateFourier)
END_MESSAGE_MAP()

CSigTradaDoc::CSigTradaDoc() = default;

CSigTradaDoc::~CSigTradaDoc() {
    delete m_pSignal;
}

void CSigTradaDoc::Serialize(CArchive& ar) {
    CTradaDoc::Serialize(ar);
    if (ar.IsStoring()) {
        ar << static_cast<uint8_t>(m_pSignal ? 1 : 0);
        if (m_pSignal) ar.WriteObject(m_pSignal);
        return;
    }
    // The presence byte belongs to the current format only, so an upgrade load leaves before it is
    // read.
    if (IsUpgrade()) {
        UpgradeDoc(ar);
        return;
    }
    uint8_t present = 0;
    ar >> present;
    // The new signal is held here until its read has succeeded, so a read that throws leaves the
    // old m_pSignal in place. With a presence byte of 0 the old signal is still deleted and
    // m_pSignal becomes null.
    std::unique_ptr<CPhEventSignal> signal;
    if (present) {
        signal.reset(static_cast<CPhEventSignal*>(
            ar.ReadOwnedObject(RUNTIME_CLASS(CPhEventSignal), "Waveform record: signal")));
    }
    delete m_pSignal;
    m_pSignal = signal.release();
}

void CSigTradaDoc::UpgradeDoc(CArchive&) {}

int CSigTradaDoc::Create(CTradaDoc* pSource, int bWhole) {
    if (!CTradaDoc::Create(pSource, bWhole)) return 0;
    delete m_pSignal;
    // The null matters for the early returns below: without it the destructor would delete the old
    // signal a second time.
    m_pSignal = nullptr;
    auto* source = dynamic_cast<CSigTradaDoc*>(pSource);
    // A source of another record class, or one without a signal, still counts as success: the copy
    // just has no signal.
    if (!source || !source->m_pSignal) return 1;
    // Creating the object through the source's runtime class keeps a subclass of CPhEventSignal as
    // that subclass in the copy.
    std::unique_ptr<CObject> made(source->m_pSignal->GetRuntimeClass()->CreateObject());
    if (!made || !made->IsKindOf(RUNTIME_CLASS(CPhEventSignal))) return 1;
    auto* signal = static_cast<CPhEventSignal*>(made.release());
    signal->Create(source->m_pSignal, bWhole);
    m_pSignal = signal;
    return 1;
}

void CSigTradaDoc::SetImplicite() {
    CTradaDoc::SetImplicite();
    if (m_pSignal) m_pSignal->SetImplicite();
}

void CSigTradaDoc::OnDocFileMoved(int32_t distance) {
    CTradaDoc::OnDocFileMoved(distance);
    if (m_pSignal) m_pSignal->MovedOnDisk(distance);
}

void CSigTradaDoc::OnCreateFourier() {
    if (!m_pSignal) return;
    CSigTradaView* sigView = nullptr;
    // One pass serves two searches: an open harmonics view ends the command at once, and otherwise
    // the first record view is remembered for its cursors.
    for (CView* view : Views()) {
        if (!view) continue;
        if (view->IsKindOf(RUNTIME_CLASS(CFourierView))) {
            auto* fourier = static_cast<CFourierView*>(view);
            fourier->InvalidateGraph();
            fourier->Invalidate(TRUE);
            fourier->UpdateWindow();
            if (CFrameWnd* frame = fourier->GetParentFrame()) frame->ActivateFrame(-1);
            return;
        }
        if (!sigView && view->IsKindOf(RUNTIME_CLASS(CSigTradaView)))
            sigView = static_cast<CSigTradaView*>(view);
    }
    if (!sigView) return;

    kex::FourierWindowSource source;
    source.samplePeriod = m_pSignal->m_dwSamplePeriod;
    source.preTrigger = m_pSignal->m_dwPreTrigger;
    source.count = m_pSignal->m_dwCount;
    source.cursorShown = sigView->IsCursorShown(0) != FALSE;
    source.cursor = sigView->GetCursor(0).dwPos;
    source.memShown = sigView->IsCursorShown(1) != FALSE;
    source.memCursor = sigView->GetCursor(1).dwPos;
    const std::optional<kex::FourierWindow> opened = kex::OpenFourierWindow(source);
    if (!opened) {
        // No whole period of at least 4 samples fits the signal.
        PropsMsg(IDS_PH_FOURIER_WINDOW, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    CFourierWindowDlg dlg(*opened, source, sigView);
    if (dlg.DoModal() != IDOK) return;

    const int n = kex::SamplesPerPeriod(source.samplePeriod);
    auto graph = std::make_unique<CFourierGraph>();
    if (!graph->CreateAsFourier(m_pSignal, dlg.m_window.start, n,
                                static_cast<int>(dlg.m_window.periods)))
        return; // the computation refused the window or ran out of memory: nothing is shown
    graph->m_dwWindowStart = dlg.m_window.start;
    graph->m_dwPeriodCount = dlg.m_window.periods;
    // A graph that no view took before goes; the new window takes this one.
    delete m_pPrstPtr;
    m_pPrstPtr = graph.release();
    // The view is created last because it picks its graph up from m_pPrstPtr.
    CreatePresentView(RUNTIME_CLASS(CFourierView));
}
