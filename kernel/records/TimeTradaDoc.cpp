/*
 * Manages a record's three optional parts, the time graph, the telegram signal and the event list,
 * through loading, copying and freeing, and runs the commands that open their windows. The signal
 * depends on the list, so the list is set up before the signal is tied to it and freed after it.
 * Selection is kept as a flag in the events themselves, which the windows and the record share.
 * The energy calculation goes from the view's cursors through a dialog to a parameter block, from
 * which OnCreateReport prints.
 */
#include "kernel/records/TimeTradaDoc.h"

#include "framework/core/Archive.h"
#include "framework/core/ObArray.h"
#include "framework/gui/CmdUI.h"
#include "framework/gui/FrameWnd.h"
#include "kernel/base/PhMessages.h"
#include "kernel/base/PhTime.h"
#include "kernel/base/PhUpgradeLevel.h"
#include "kernel/model/PhEvent.h"
#include "kernel/model/PhTimeGraph.h"
#include "kernel/model/PhTlgSignal.h"
#include "kernel/model/PhValue.h"
#include "kernel/records/EventFrame.h"
#include "kernel/records/EventList.h"
#include "kernel/records/InteZpr.h"
#include "kernel/records/InteZprDlg.h"
#include "kernel/records/TimeEventView.h"
#include "kernel/records/TlgTradaView.h"
#include "kernel/view/PhTimePresView.h"

#include <algorithm>
#include <memory>
#include <string>

IMPLEMENT_SERIAL(CTimeTradaDoc, CTradaDoc, 0)

BEGIN_MESSAGE_MAP(CTimeTradaDoc, CTradaDoc)
ON_COMMAND(ID_TRADA_OPEN_TLGSIG, OnOpenTlgSig)
ON_COMMAND(ID_TRADA_OPEN_TLGLIST, OnOpenTlgList)
ON_COMMAND(ID_TRADA_COMPUTE_INTE, OnComputeInte)
ON_UPDATE_COMMAND_UI(ID_TRADA_OPEN_TLGSIG, OnUpdateOpenTlgSig)
ON_UPDATE_COMMAND_UI(ID_TRADA_OPEN_TLGLIST, OnUpdateOpenTlgList)
ON_UPDATE_COMMAND_UI(ID_TRADA_COMPUTE_INTE, OnUpdateComputeInte)
END_MESSAGE_MAP()

namespace {

// A presentation the record owns: a new object of `cls`, or null.
template <class T>
std::unique_ptr<T> ReadOwnedPart(CArchive& ar, const CRuntimeClass* cls, const char* what) {
    // The cast is unchecked, so T and `cls` must name the same class.
    return std::unique_ptr<T>(static_cast<T*>(ar.ReadOwnedObject(cls, what)));
}

// The first view of the document of that class, or null.
CView* FirstViewOf(const CDocument& doc, const CRuntimeClass* cls) {
    for (CView* view : doc.Views())
        if (view && view->IsKindOf(cls)) return view;
    return nullptr;
}

// Repaints a view at once; a presentation view renders its graph again.
void RepaintNow(CView* view) {
    if (auto* pres = dynamic_cast<CPhPresView*>(view)) pres->InvalidateGraph();
    view->Invalidate(TRUE);
    // Invalidate only marks the window as needing paint; UpdateWindow makes the paint happen
    // before the call returns.
    view->UpdateWindow();
}

CString DefaultName(CKexalDoc& doc, int kind) {
    CString name;
    // A kind the document does not know gives an empty name, so the report lines can format the
    // result without a check.
    if (!doc.OnDefaultName(name, kind)) name.Empty();
    return name;
}

} // namespace

CTimeTradaDoc::CTimeTradaDoc() = default;

CTimeTradaDoc::~CTimeTradaDoc() {
    FreeParts();
}

void CTimeTradaDoc::FreeParts() {
    // The signal refers to the list: it goes first.
    delete m_pTlgSignal;
    // The nulls let FreeParts run again, as it does in the destructor after a load or a Create,
    // without freeing a part twice.
    m_pTlgSignal = nullptr;
    delete m_pTimeGraph;
    m_pTimeGraph = nullptr;
    kex::DeleteEventList(m_pEventList);
}

void CTimeTradaDoc::Serialize(CArchive& ar) {
    CTradaDoc::Serialize(ar);
    if (ar.IsStoring()) {
        // The bits tell the loader which objects follow, and the writes below must keep the order
        // of its reads. A record with a graph and a list but no signal stores 1 + 4 = 5, then the
        // graph, then the list.
        const uint8_t presence = (m_pTimeGraph ? TIMETRADA_HAS_GRAPH : 0) |
                                 (m_pTlgSignal ? TIMETRADA_HAS_TLGSIGNAL : 0) |
                                 (m_pEventList ? TIMETRADA_HAS_EVENTS : 0);
        ar << presence;
        if (m_pTimeGraph) ar.WriteObject(m_pTimeGraph);
        if (m_pTlgSignal) ar.WriteObject(m_pTlgSignal);
        if (m_pEventList) ar.WriteObject(m_pEventList);
        return;
    }
    if (IsUpgrade()) {
        UpgradeDoc(ar);
        return;
    }
    uint8_t presence = 0;
    ar >> presence;
    // The parts read are held here first: when a later read throws, they are freed and the record
    // keeps its old ones.
    std::unique_ptr<CPhTimeGraph> graph;
    std::unique_ptr<CPhTlgSignal> signal;
    if (presence & TIMETRADA_HAS_GRAPH)
        graph = ReadOwnedPart<CPhTimeGraph>(ar, RUNTIME_CLASS(CPhTimeGraph), "Time record: graph");
    if (presence & TIMETRADA_HAS_TLGSIGNAL) {
        signal = ReadOwnedPart<CPhTlgSignal>(ar, RUNTIME_CLASS(CPhTlgSignal),
                                             "Time record: telegram signal");
    }
    // The list is read last, so no further read can throw while only this plain pointer holds it.
    CObArray* list = (presence & TIMETRADA_HAS_EVENTS) ? kex::ReadEventList(ar) : nullptr;

    // All read: the record takes the parts over.
    FreeParts();
    m_pTimeGraph = graph.release();
    m_pTlgSignal = signal.release();
    m_pEventList = list;
    // Done only after m_pEventList has its new value, because the old list is gone by now. The
    // list passed may be null when the archive had none.
    if (m_pTlgSignal) {
        m_pTlgSignal->SetTlgList(m_pEventList);
        m_pTlgSignal->SelectTlg(0);
    }
    // Event 0 goes with telegram 0 chosen above, and replaces whatever selection flags were stored
    // with the events.
    if (m_pEventList && m_pEventList->GetSize() > 0) SelectEvent(0);
}

void CTimeTradaDoc::UpgradeDoc(CArchive&) {}

int CTimeTradaDoc::Create(CTradaDoc* pSource, int bWhole) {
    if (!CTradaDoc::Create(pSource, bWhole)) return 0;
    // The old parts go before the source is looked at, so a source that is no time record leaves a
    // copy with the record part alone, and the result is still 1.
    FreeParts();
    auto* source = dynamic_cast<CTimeTradaDoc*>(pSource);
    if (!source) return 1;
    if (source->m_pTimeGraph) {
        auto graph = std::make_unique<CPhTimeGraph>();
        graph->Create(source->m_pTimeGraph, bWhole);
        m_pTimeGraph = graph.release();
    }
    // Copied ahead of the signal, which is tied to this new list below. Tied to the source's list
    // instead, the copy would be left with a dangling pointer once the source is destroyed.
    if (source->m_pEventList) m_pEventList = kex::CopyEventList(*source->m_pEventList);
    if (source->m_pTlgSignal) {
        auto signal = std::make_unique<CPhTlgSignal>();
        signal->Create(source->m_pTlgSignal, bWhole);
        // The copy's telegrams are named from the copied list, which the record stores; the
        // list the signal copied for itself goes.
        if (m_pEventList) signal->SetTlgList(m_pEventList);
        m_pTlgSignal = signal.release();
    }
    return 1;
}

void CTimeTradaDoc::SetImplicite() {
    CTradaDoc::SetImplicite();
    if (m_pTimeGraph) m_pTimeGraph->SetImplicite();
    if (m_pTlgSignal) m_pTlgSignal->SetImplicite();
}

void CTimeTradaDoc::OnDocFileMoved(int32_t distance) {
    CTradaDoc::OnDocFileMoved(distance);
    if (m_pTimeGraph) m_pTimeGraph->MovedOnDisk(distance);
    if (m_pTlgSignal) m_pTlgSignal->MovedOnDisk(distance);
}

void CTimeTradaDoc::OnCreateReport(int /*kind*/, void* param) {
    if (!param) return;
    // The cast is unchecked: whoever starts a report on this document with a parameter must pass
    // an INTEZPRPARAM.
    const auto& block = *static_cast<const INTEZPRPARAM*>(param);
    // Tab stops at 30, 40, 50, 60, 70 and 80 for the heading lines; the first one moves to 20
    // before the energy lines.
    for (int i = 0; i < 6; ++i) SetTab(i, 30 + 10 * i);
    CString line;
    line.Format(LoadChars(IDS_TRADA_OBJECT_NO), DefaultName(*this, KEXAL_NAME_NODE_CODE).c_str());
    PrintText(line, 0);
    line.Format(LoadChars(IDS_TRADA_OBJECT_NAME), DefaultName(*this, KEXAL_NAME_OBJECT).c_str(),
                DefaultName(*this, KEXAL_NAME_RECORD_NUMBER).c_str());
    PrintText(line, 0);
    line.Format(LoadChars(IDS_TRADA_RECORD_NAME), m_strDocTitle.c_str());
    PrintText(line, 0);
    const CPhTime from(block.from);
    const CPhTime to(block.to);
    line = LoadChars(IDS_TRADA_INTE_INTERVAL);
    line.AppendFormat("%s, %s  -  %s, %s", from.ToStr(1).c_str(), from.ToStr(0).c_str(),
                      to.ToStr(1).c_str(), to.ToStr(0).c_str());
    PrintText(line, 0);
    SetTab(0, 20);
    // Without a graph the report ends after its heading and interval.
    if (!m_pTimeGraph) return;
    for (const CString& energy : kex::EnergyLines(*m_pTimeGraph, block)) PrintText(energy, 0);
}

CTlgTradaView* CTimeTradaDoc::GetTlgView() const {
    return static_cast<CTlgTradaView*>(FirstViewOf(*this, RUNTIME_CLASS(CTlgTradaView)));
}

CTimeEventView* CTimeTradaDoc::GetEventView() const {
    return static_cast<CTimeEventView*>(FirstViewOf(*this, RUNTIME_CLASS(CTimeEventView)));
}

void CTimeTradaDoc::OpenEventWnd(int kind) {
    const CRuntimeClass* viewClass =
        kind == 0 ? RUNTIME_CLASS(CTlgTradaView) : RUNTIME_CLASS(CTimeEventView);
    // One window of each kind is enough for a document, so an existing one is reused and nothing
    // new is created.
    if (CView* shown = FirstViewOf(*this, viewClass)) {
        RepaintNow(shown);
        if (CFrameWnd* frame = shown->GetParentFrame()) frame->ActivateFrame(-1);
        return;
    }
    CreatePresentView(viewClass, kind == 0 ? nullptr : RUNTIME_CLASS(CEventFrame));
}

void CTimeTradaDoc::UpdateSigView() {
    if (CTlgTradaView* view = GetTlgView()) RepaintNow(view);
}

void CTimeTradaDoc::UpdateEventView() {
    if (CTimeEventView* view = GetEventView()) view->UpdateSelection();
}

void CTimeTradaDoc::SelectEvent(int index) {
    if (!m_pEventList) return;
    // The whole list is walked, not just the old and the new event, so exactly one flag remains
    // even if several were set. With three events and index 1 the flags end as off, on, off.
    for (int i = 0; i < m_pEventList->GetSize(); ++i) {
        if (CPhEvent* event = kex::EventAt(m_pEventList, i)) {
            if (i == index)
                event->m_dwFlags |= PH_EVENT_SELECTED;
            else
                event->m_dwFlags &= ~PH_EVENT_SELECTED;
        }
    }
}

// A result of 0 can mean that event 0 is selected or that nothing is, and callers can't tell the
// two apart.
int CTimeTradaDoc::GetSelectedEvent() const {
    if (!m_pEventList) return 0;
    for (int i = 0; i < m_pEventList->GetSize(); ++i) {
        const CPhEvent* event = kex::EventAt(m_pEventList, i);
        if (event && (event->m_dwFlags & PH_EVENT_SELECTED)) return i;
    }
    return 0;
}

int CTimeTradaDoc::GetNearestEvent(int64_t time) const {
    return kex::NearestEvent(m_pEventList, time);
}

int CTimeTradaDoc::CanCreateInteZpr() const {
    // Same condition on the step as in CreateInteZpr, which divides by it to turn times into
    // positions.
    if (!m_pTimeGraph || m_pTimeGraph->m_nStep <= 0) return 0;
    for (int i = 0; i < m_pTimeGraph->GetValueCount(); ++i) {
        const CPhValue* value = m_pTimeGraph->GetValue(i);
        if (value && value->IsFromClass("Power")) return 1;
    }
    return 0;
}

int CTimeTradaDoc::CreateInteZpr() {
    // A step of 0 or less gives no positions to count from.
    if (!m_pTimeGraph || m_pTimeGraph->m_nStep <= 0) return 0;
    auto* view = static_cast<CPhTimePresView*>(FirstViewOf(*this, RUNTIME_CLASS(CPhTimePresView)));
    if (!view) return 0;
    const CPhTimeGraph& graph = *m_pTimeGraph;
    // Both cursors go in with their visibility and the graph's first and last position; the span
    // that comes back is in positions and is turned into times for the dialog.
    const kex::InteSpan span = kex::InteSpanOfCursors(
        view->IsCursorShown(0) != FALSE, view->GetCursor(0).dwPos, view->IsCursorShown(1) != FALSE,
        view->GetCursor(1).dwPos, graph.m_dwFirst, graph.m_dwLast);
    kex::InteZprTimes times;
    times.from = graph.GetPosTime(span.b);
    times.to = graph.GetPosTime(span.e);
    // The dialog also gets the graph's own limits: its start time and the time of its last
    // position.
    times.earliest = graph.m_nStart;
    times.latest = graph.GetPosTime(graph.m_dwLast);
    CInteZprDlg dlg(times, view);
    if (dlg.DoModal() != IDOK) return 0;

    // Turns a time into a position counted from the graph's start, dropping any part of a step.
    // With a start of 1000 and a step of 600, time 2500 gives 1500 / 600 = 2. The division is done
    // in 64 bits and clamped before the narrowing, since a distant time could exceed 32 bits.
    const auto position = [&graph](int64_t time) {
        const int64_t p = (time - graph.m_nStart) / graph.m_nStep;
        return static_cast<int32_t>(std::clamp<int64_t>(p, INT32_MIN, INT32_MAX));
    };
    INTEZPRPARAM param;
    param.from = dlg.m_times.from;
    param.to = dlg.m_times.to;
    // Positions are worked out again from the dialog's times, because the user may have changed
    // the interval the cursors gave.
    param.b = position(param.from);
    param.e = position(param.to);
    // The block is a local variable, so its address must not be kept beyond this call.
    DoCreateReport(TRADA_REPORT_ENERGY, 1, -1, &param);
    return 1;
}

void CTimeTradaDoc::OnOpenTlgSig() {
    OpenEventWnd(0);
}

void CTimeTradaDoc::OnOpenTlgList() {
    OpenEventWnd(1);
}

void CTimeTradaDoc::OnComputeInte() {
    CreateInteZpr();
}

void CTimeTradaDoc::OnUpdateOpenTlgSig(CCmdUI* pCmdUI) {
    // OpenEventWnd opens a window without looking at the parts, so it is here that the command is
    // tied to an existing signal.
    pCmdUI->Enable(m_pTlgSignal != nullptr);
}

void CTimeTradaDoc::OnUpdateOpenTlgList(CCmdUI* pCmdUI) {
    pCmdUI->Enable(m_pEventList != nullptr);
}

void CTimeTradaDoc::OnUpdateComputeInte(CCmdUI* pCmdUI) {
    // The test for a "Power" value is made only here; CreateInteZpr itself checks just the graph
    // and its step.
    pCmdUI->Enable(CanCreateInteZpr());
}
