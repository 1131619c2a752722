/*
 * Builds graphs, telegrams, waveforms and events with predictable values, and a small MDI program
 * in which record windows can be opened. The graph and signal builders return a unique_ptr to an
 * object that already has a scale and a visible panel, and a test releases it into its document.
 * RecordProgram registers classes, value classes and strings before it makes the templates and the
 * main window, and takes all this down again after each test. Its other helpers run the event
 * loop, read titles and panes, and send or query commands through the main window.
 */
#include "kernel/records/tests/RecordTestSupport.h"

#include "framework/core/Archive.h"
#include "framework/gui/FrameWnd.h"
#include "framework/gui/View.h"
#include "framework/tests/CmdUIProbe.h"
#include "kernel/analysis/FourierGraph.h"
#include "kernel/analysis/PhFourier.h"
#include "kernel/analysis/PhHistogram.h"
#include "kernel/base/PhFunimSay.h"
#include "kernel/export/PhReportDoc.h"
#include "kernel/look/PhColors.h"
#include "kernel/look/PhFonts.h"
#include "kernel/look/PhValClass.h"
#include "kernel/model/PhPanel.h"
#include "kernel/model/PhPwoffEvent.h"
#include "kernel/model/PhScale.h"
#include "kernel/model/PhValueGraph.h"
#include "kernel/records/FourierWindowDlg.h"
#include "kernel/records/HistogramDlg.h"
#include "kernel/records/InteZprDlg.h"
#include "kernel/records/PresFrame.h"
#include "kernel/records/RecordTexts.h"
#include "kernel/records/ReportFrame.h"
#include "kernel/records/SigTradaView.h"
#include "kernel/records/TimeTradaView.h"
#include "kernel/records/TradaFrame.h"
#include "kernel/view/PhReportView.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QMdiSubWindow>
#include <QStatusBar>

#include <cstring>

namespace rectest {

IMPLEMENT_SERIAL(CTestTlgEvent, CPhTlgEvent, 0)

void CTestTlgEvent::Create(const CPhEvent* pOther) {
    CPhTlgEvent::Create(pOther);
    // The level is copied only from an event of this same class. For another kind of event, or for
    // null, the cast gives null and the level keeps its value.
    if (auto* other = dynamic_cast<const CTestTlgEvent*>(pOther)) m_nLevel = other->m_nLevel;
}

void CTestTlgEvent::Serialize(CArchive& ar) {
    // The base part comes first in both directions, so the level is read from where it was
    // written.
    CPhTlgEvent::Serialize(ar);
    if (ar.IsStoring())
        ar << m_nLevel;
    else
        ar >> m_nLevel;
}

void RegisterRecordClasses() {
    fw::RegisterFrameworkClasses();
    fw::RegisterClasses({RUNTIME_CLASS(CPhValue), RUNTIME_CLASS(CPhScale), RUNTIME_CLASS(CPhPanel),
                         RUNTIME_CLASS(CPhPresentation), RUNTIME_CLASS(CPhTimeGraph),
                         RUNTIME_CLASS(CPhTlgSignal), RUNTIME_CLASS(CPhEventSignal),
                         RUNTIME_CLASS(CPhValueGraph), RUNTIME_CLASS(CFourierGraph),
                         RUNTIME_CLASS(CPhEvent), RUNTIME_CLASS(CPhTlgEvent),
                         RUNTIME_CLASS(CPhPwoffEvent), RUNTIME_CLASS(CTestTlgEvent)});
}

void RegisterValueClasses() {
    // The local names come from the kernel's strings, in a module that stays for the run (the
    // settings keep a class as it was first registered).
    static const bool once = [] {
        // The static makes this run once per process, however many tests call the function. The
        // value classes below are set again on each call.
        fw::RegisterResourceModule("RecordValueClasses").AddStrings(PhValClassStrings());
        return true;
    }();
    (void)once;
    SetValueClass("Voltage", "U", "V", 22002, "U", "V");
    SetValueClass("Current", "I", "A", 22003, "I", "A");
    SetValueClass("Power", "P", "W", 22005, "P", "W");
    SetValueClass("Power.Cin", "P", "W", 22006);
}

void ResetLook() {
    // The getter returns a reference to the shared settings, so this assignment undoes whatever
    // colours an earlier test has set.
    GetPhColorSettings() = DefaultPhColors();
    SetPhColorScheme(PH_SCHEME_GRAPH);
    InitPhFonts();
}

std::unique_ptr<CPhTimeGraph> MakeTimeGraph(DWORD positions, int64_t step, int64_t start) {
    auto graph = std::make_unique<CPhTimeGraph>();
    graph->AllocEmpty();
    graph->m_nStart = start;
    graph->m_nStep = step;
    auto* scale = new CPhScale;
    scale->InitNames("Voltage", "U", "V");
    scale->m_dwFlags = PH_SCALE_SHOWN;
    scale->m_fRangeMin = scale->m_fDispMin = 0.0f;
    scale->m_fRangeMax = scale->m_fDispMax = 2000.0f;
    // The scale is made with new and handed to the graph here. As the first one it has index 0,
    // which AddGraphValue relies on.
    graph->AddScale(scale);
    auto* panel = new CPhPanel;
    panel->m_dwFlags = PH_PANEL_VISIBLE;
    std::strcpy(panel->m_szName, "Values");
    graph->AddPanel(panel);
    graph->m_nShownPanels = 1;
    // The shown panels are listed by their index in the graph, and the only panel is number 0.
    graph->m_nShownIdx[0] = 0;
    graph->m_dwCount = positions;
    graph->m_dwFirst = 0;
    // The last position is inclusive: 50 positions give 49. An empty graph gets 0, since 0 - 1
    // would wrap round to the largest DWORD.
    graph->m_dwLast = positions ? positions - 1 : 0;
    return graph;
}

// Adds a value whose samples come from f, called once for each position. The graph must already
// have its count and its scale 0, as MakeTimeGraph leaves it. The returned reference is to the
// object handed to the graph.
CPhValue& AddGraphValue(CPhTimeGraph& graph, const char* name, const char* cls, const char* unit,
                        const std::function<float(DWORD)>& f) {
    auto* value = new CPhValue;
    value->m_dwFlags = PH_VAL_SHOWN;
    // A longer text is cut to one less than the field's size, so the last byte of the field is not
    // written.
    std::strncpy(value->m_szName, name, CPhValue::kNameSize - 1);
    std::strncpy(value->m_szClass, cls, CPhValue::kClassSize - 1);
    std::strncpy(value->m_szUnit, unit, CPhValue::kUnitSize - 1);
    value->m_nScale = 0;
    // The memory has to be there before the samples are set, and it is sized by the graph's count.
    EXPECT_EQ(value->AllocMem(graph.m_dwCount, 0, 0, 0, 0), 1);
    for (DWORD p = 0; p < graph.m_dwCount; ++p) value->Set(p, f(p));
    const int index = graph.AddValue(value);
    // The panel refers to its values by their index in the graph. When the panel is full, the
    // value is still in the graph but in no panel.
    if (CPhPanel* panel = graph.GetPanel(0); panel && panel->m_nValues < CPhPanel::kMaxValues)
        panel->m_nValIdx[panel->m_nValues++] = index;
    return *value;
}

std::unique_ptr<CPhTlgSignal> MakeTelegrams(int n) {
    auto signal = std::make_unique<CPhTlgSignal>();
    signal->AllocEmpty();
    EXPECT_EQ(signal->CreateMem(n, 50, 0), 1);
    for (int t = 0; t < n; ++t) {
        CPhValue* value = signal->GetValue(t);
        CPhTlgSignal::SetTlgIndex(value, t);
        value->m_nScale = 0;
        // Each telegram is a sawtooth from 0 to 4 that starts one step later than the one before:
        // telegram 0 begins 0, 1, 2 and telegram 1 begins 1, 2, 3. Neighbours can thus be told
        // apart, while telegrams 0 and 5 are equal. The scale of 0 to 5 holds all samples.
        for (DWORD p = 0; p < 50; ++p) value->Set(p, static_cast<float>((p + t) % 5));
    }
    auto* scale = new CPhScale;
    scale->InitNames("Voltage", "Utlg", "V");
    scale->m_fRangeMin = scale->m_fDispMin = 0.0f;
    scale->m_fRangeMax = scale->m_fDispMax = 5.0f;
    signal->AddScale(scale);
    auto* panel = new CPhPanel;
    panel->m_dwFlags = PH_PANEL_VISIBLE;
    // Only the first telegram's value is put in the panel.
    panel->m_nValIdx[panel->m_nValues++] = 0;
    signal->AddPanel(panel);
    signal->m_nShownPanels = 1;
    signal->m_nShownIdx[0] = 0;
    signal->m_nSamplePeriod = 10;
    return signal;
}

// Makes one event for each number given and stores that number as its recording. The list and its
// events come from new and belong to the caller, who passes them on to a document.
CObArray* MakeTlgEvents(std::initializer_list<int> recordings) {
    auto* list = new CObArray;
    int t = 0;
    for (int recording : recordings) {
        auto* event = new CTestTlgEvent;
        event->m_nType = 1;
        // Times, levels and signal bits follow the event's position, so they differ from event to
        // event: the first has 10000, 100 and bit 0, the second 20000, 101 and bit 1.
        event->m_time = 10000 * (t + 1);
        event->m_nRecording = recording;
        event->m_nLevel = 100 + t;
        // The mask is a single byte, so only the first eight events get a bit of their own.
        event->m_bySignals[0] = static_cast<uint8_t>(1 << t);
        list->Add(event);
        ++t;
    }
    return list;
}

std::unique_ptr<CPhEventSignal> MakeWaveform(DWORD period, DWORD preTrigger, DWORD count) {
    auto signal = std::make_unique<CPhEventSignal>();
    signal->AllocEmpty();
    signal->m_dwSamplePeriod = period;
    signal->m_dwPreTrigger = preTrigger;
    EXPECT_EQ(signal->CreateMem(1, count, 0), 1);
    CPhValue* wave = signal->GetValue(0);
    std::strcpy(wave->m_szName, "U1");
    std::strcpy(wave->m_szClass, "Voltage");
    wave->m_dwFlags = PH_VAL_SHOWN | PH_VAL_BIPOLAR;
    wave->m_nScale = 0;
    // A square wave with a cycle of 100 samples: samples 0 to 49 are 300 and 50 to 99 are -300. It
    // stays inside the scale of -400 to 400.
    for (DWORD p = 0; p < count; ++p) wave->Set(p, static_cast<float>((p % 100) < 50 ? 300 : -300));
    auto* scale = new CPhScale;
    scale->InitNames("Voltage", "U", "V");
    scale->m_dwFlags = PH_SCALE_SHOWN;
    scale->m_fRangeMin = scale->m_fDispMin = -400.0f;
    scale->m_fRangeMax = scale->m_fDispMax = 400.0f;
    signal->AddScale(scale);
    auto* panel = new CPhPanel;
    panel->m_dwFlags = PH_PANEL_VISIBLE;
    panel->m_nValIdx[panel->m_nValues++] = 0;
    signal->AddPanel(panel);
    signal->m_nShownPanels = 1;
    signal->m_nShownIdx[0] = 0;
    return signal;
}

void PutTelegrams(CTimeTradaDoc& doc, int n, std::initializer_list<int> recordings) {
    doc.m_pTlgSignal = MakeTelegrams(n).release();
    doc.m_pEventList = MakeTlgEvents(recordings);
    // The document and its signal share one event list. The signal must know the list before a
    // telegram is selected.
    doc.m_pTlgSignal->SetTlgList(doc.m_pEventList);
    doc.m_pTlgSignal->SelectTlg(0);
}

IMPLEMENT_DYNCREATE(CRecordMainFrame, CMDIFrameWnd)

int CRecordMainFrame::OnCreate(LPCREATESTRUCT lpcs) {
    // A result of -1 makes the creation of the window fail, which SetUp notices at LoadFrame.
    if (CMDIFrameWnd::OnCreate(lpcs) == -1) return -1;
    // The separator and the three object panes make up the four labels that PaneText counts on.
    static const UINT indicators[] = {ID_SEPARATOR, 33411, 33412, 33413};
    if (!m_wndStatusBar.Create(this) || !m_wndStatusBar.SetIndicators(indicators, 4)) return -1;
    return 0;
}

void RecordProgram::SetUp() {
    RegisterRecordClasses();
    RegisterValueClasses();
    ResetLook();
    // The module must be there before the templates and windows, which take their strings and
    // dialogs from it.
    m_module = std::make_unique<fw::test::TemplateModule>("RecordWindowsTest");
    fw::ResourceModule& module = **m_module;
    module.AddStrings(TradaRecordStrings());
    module.AddStrings(PhHistogramStrings());
    module.AddStrings(PhFourierStrings());
    module.AddStrings(PhReportStrings());
    AddInteZprTemplate(module);
    AddHistogramTemplate(module);
    AddFourierWindowTemplate(module);

    m_app = std::make_unique<CWinApp>("KexRecordTest");
    const auto add = [this](UINT id, const CRuntimeClass* doc, const CRuntimeClass* frame,
                            const CRuntimeClass* view, int32_t type) {
        auto* tmpl = new CKexalDocTemplate(id, doc, frame, view, type);
        // The application keeps the template; the pointer returned is for the tests to reach it
        // later.
        m_app->AddDocTemplate(tmpl);
        return tmpl;
    };
    m_object = add(IDR_KEXAL_OBJECT, RUNTIME_CLASS(CKexalDoc), RUNTIME_CLASS(CTradaFrame),
                   RUNTIME_CLASS(CPhReportView), KEXAL_DOCTYPE_OBJECT);
    m_report = add(IDR_KEXAL_REPORT, RUNTIME_CLASS(CPhReportDoc), RUNTIME_CLASS(CReportFrame),
                   RUNTIME_CLASS(CPhReportView), KEXAL_DOCTYPE_REPORT);
    m_time = add(IDR_TIME_RECORD, RUNTIME_CLASS(CTimeTradaDoc), RUNTIME_CLASS(CPresFrame),
                 RUNTIME_CLASS(CTimeTradaView), kTimeType);
    m_wave = add(IDR_WAVE_RECORD, RUNTIME_CLASS(CSigTradaDoc), RUNTIME_CLASS(CPresFrame),
                 RUNTIME_CLASS(CSigTradaView), kWaveType);
    // The frame is made with new and has no delete here, as a main frame deletes itself once its
    // window is destroyed.
    m_main = new CRecordMainFrame;
    // A failure leaves SetUp at this point with no main window set, which TearDown allows for.
    ASSERT_TRUE(m_main->LoadFrame(0));
    m_app->m_pMainWnd = m_main;
    m_main->MoveWindow(0, 0, 1024, 700);
    m_main->ShowWindow(SW_SHOW);
    // The status bar is created in OnCreate during LoadFrame, so its address can be handed out
    // only now.
    SetStatusBarPtr(&m_main->m_wndStatusBar);
}

void RecordProgram::TearDown() {
    // Documents are closed while the main window still exists, as their windows are its children.
    // The checks let this run after a SetUp that stopped early.
    if (m_app) m_app->CloseAllDocuments(TRUE);
    if (m_app && m_app->m_pMainWnd) m_app->m_pMainWnd->DestroyWindow();
    fw::FlushDestroyedWindows();
    // The bar was a member of the main frame, so its address must not outlast the frame.
    SetStatusBarPtr(nullptr);
    m_app.reset();
    // The module goes last, so that the application has its resources until the end.
    m_module.reset();
}

void RecordProgram::Settle() {
    // There is no condition to wait for, so this takes the full 100 ms each time, which also lets
    // short timers fire.
    QDeadlineTimer deadline(100);
    while (!deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

QString RecordProgram::PaneText(int pane) const {
    // The bar's labels in the order the panes were made: what the user sees.
    QStatusBar* bar = m_main->m_wndStatusBar.StatusWidget();
    // Only direct children are taken, so a label nested inside another widget of the bar does not
    // shift the numbers.
    const QList<QLabel*> labels =
        bar ? bar->findChildren<QLabel*>(Qt::FindDirectChildrenOnly) : QList<QLabel*>();
    EXPECT_EQ(labels.size(), 4);
    // A missing pane gives an empty text just like an empty pane; the check of the count above
    // tells the two apart.
    return pane >= 0 && pane < labels.size() ? labels[pane]->text() : QString();
}

QString RecordProgram::FrameTitle(CView* view) {
    CFrameWnd* frame = view ? view->GetParentFrame() : nullptr;
    // Without a view, a frame or a window the title is empty, so the comparison in the test fails
    // instead of the program.
    return frame && frame->m_hWnd ? frame->m_hWnd->windowTitle() : QString();
}

BOOL RecordProgram::Command(UINT id) {
    // The command takes the main frame's usual route, which includes the active child window with
    // its view and document. The result tells whether anyone handled it.
    return m_main->OnCmdMsg(id, CN_COMMAND, nullptr, nullptr);
}

bool RecordProgram::IsEnabled(UINT id) {
    fw::test::CmdUIProbe ui;
    ui.m_nID = id;
    // TRUE disables the item when nobody handles the command, so an unknown command is reported as
    // disabled too.
    ui.DoUpdate(m_main, TRUE);
    return ui.enabled;
}

} // namespace rectest
