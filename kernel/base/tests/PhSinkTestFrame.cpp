/*
 * Builds a small running program for the tests: a main frame with menu, toolbar and a status bar
 * of four panes, and a progress sink with its dialog. The constructor registers the resources
 * first, because loading the frame reads them, then shows the window and waits until it can be
 * painted. One command is reachable by toolbar button and by Ctrl+T, and its handler appends to a
 * shared log, so tests can count which posted input got through. Closing the frame can be done
 * early by a test and is repeated by the destructor.
 */
#include "PhSinkTestFrame.h"

#include "framework/core/Resources.h"
#include "framework/gui/DialogTemplates.h"
#include "framework/gui/MenuResources.h"
#include "kernel/base/PhCenterDialog.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

namespace phtest {

namespace {

constexpr const char* kModule = "PhSinkTestFrame";

// The sink is given these fields with a count of 4, so the table and m_nCount must change
// together.
const UINT kProgressFields[] = {IDC_SINK_TEXT, IDC_SINK_SERIAL, IDC_SINK_LENGTH, IDC_SINK_ITEMS};

void RegisterSinkTestResources() {
    auto& m = fw::RegisterResourceModule(kModule, fw::ModuleRole::Program);
    // The pane strings become the first texts of the panes, and a test relies on "pane one".
    m.AddStrings({{IDR_SINKFRAME, "Sink test"},
                  {ID_PANE_1, "pane one"},
                  {ID_PANE_2, "pane two"},
                  {ID_PANE_3, "pane three"},
                  {ID_SINK_COMMAND, "Command\nCommand"}});
    fw::AddMenu(m, IDR_SINKFRAME,
                {fw::Popup("&Test", {fw::Item("&Command\tCtrl+T", ID_SINK_COMMAND)})});
    // The menu text only displays Ctrl+T; this entry ties the key to the command.
    fw::AddAccelerators(m, IDR_SINKFRAME, {{fw::FVIRTKEY | fw::FCONTROL, 'T', ID_SINK_COMMAND}});
    fw::AddToolBar(m, IDR_SINKFRAME, {ID_SINK_COMMAND});
    fw::AddDialogTemplate(m, IDD_SINK_PROGRESS, "Record receiving", [](fw::DialogBuilder& b) {
        auto* grid = new QGridLayout;
        grid->addWidget(b.Static(IDC_SINK_TEXT, ""), 0, 0, 1, 2);
        grid->addWidget(b.Label("Serial number"), 1, 0);
        grid->addWidget(b.Static(IDC_SINK_SERIAL, ""), 1, 1);
        grid->addWidget(b.Label("Record length"), 2, 0);
        grid->addWidget(b.Static(IDC_SINK_LENGTH, ""), 2, 1);
        grid->addWidget(b.Label("Items read"), 3, 0);
        grid->addWidget(b.Static(IDC_SINK_ITEMS, ""), 3, 1);
        grid->addWidget(b.Button(IDCANCEL, "Cancel"), 4, 1);
        // The template places its own Cancel button, so the standard pair is left out.
        b.SetLayout(grid, /*okCancel=*/false);
    });
    fw::AddDialogTemplate(m, IDD_SINK_QUESTION, "Question", [](fw::DialogBuilder& b) {
        auto* column = new QVBoxLayout;
        column->addWidget(b.Label("Go on?"));
        b.SetLayout(column, /*okCancel=*/true);
    });
}

} // namespace

std::vector<UINT>& CommandLog() {
    // One log for the whole process; each new SinkTestProgram empties it, so counts start from
    // zero.
    static std::vector<UINT> log;
    return log;
}

IMPLEMENT_DYNCREATE(CSinkTestFrame, CMDIFrameWnd)

BEGIN_MESSAGE_MAP(CSinkTestFrame, CMDIFrameWnd)
ON_COMMAND(ID_SINK_COMMAND, OnSinkCommand)
END_MESSAGE_MAP()

const UINT CSinkTestFrame::kIndicators[4] = {ID_SEPARATOR, ID_PANE_1, ID_PANE_2, ID_PANE_3};

int CSinkTestFrame::OnCreate(LPCREATESTRUCT lpcs) {
    // Any -1 from here makes the creation fail, which LoadFrame reports to the SinkTestProgram
    // constructor.
    if (CMDIFrameWnd::OnCreate(lpcs) == -1) return -1;
    if (!m_wndToolBar.Create(this) || !m_wndToolBar.LoadToolBar(IDR_SINKFRAME)) return -1;
    // The first indicator is the separator, which makes pane 0 the message pane; the other three
    // take their texts from the strings of the same ids.
    if (!m_wndStatusBar.Create(this) || !m_wndStatusBar.SetIndicators(kIndicators, 4)) return -1;
    return 0;
}

void CSinkTestFrame::OnSinkCommand() {
    CommandLog().push_back(ID_SINK_COMMAND);
}

CSinkTestProgress::CSinkTestProgress() {
    m_nCount = 4;
    m_pTable = kProgressFields;
    m_nTemplateID = IDD_SINK_PROGRESS;
    m_pDialogClass = RUNTIME_CLASS(CPhRecdevDlg);
}

SinkTestProgram::SinkTestProgram() {
    RegisterSinkTestResources();
    CommandLog().clear();
    frame_ = new CSinkTestFrame;
    if (!frame_->LoadFrame(IDR_SINKFRAME)) {
        delete frame_;
        // A null frame marks the failed start; tests check for it before they use the window.
        frame_ = nullptr;
        return;
    }
    app_.m_pMainWnd = frame_;
    frame_->ShowWindow(SW_SHOW);
    frame_->MoveWindow(0, 0, 640, 480);
    QApplication::setActiveWindow(frame_->m_hWnd);
    // Painting reaches the window once the platform shows it.
    QWidget* main = frame_->m_hWnd;
    // The native window may not exist yet, hence the null check before asking whether it is
    // exposed.
    WaitFor([main] { return main->windowHandle() && main->windowHandle()->isExposed(); });
}

SinkTestProgram::~SinkTestProgram() {
    // The frame goes first, while the resources it was built from are still registered.
    CloseMain();
    fw::UnregisterResourceModule(kModule);
}

void SinkTestProgram::CloseMain() {
    // Skipped when the frame is already closed, so a second call only flushes.
    if (frame_) {
        // Cleared before the window goes, so the application does not keep a pointer to a deleted
        // frame.
        app_.m_pMainWnd = nullptr;
        frame_->DestroyWindow(); // the frame deletes itself
        frame_ = nullptr;
    }
    fw::FlushDestroyedWindows();
}

QToolButton* SinkTestProgram::CommandButton() const {
    // Null after CloseMain or a failed start, which PostClickAndAccelerator takes as no button.
    if (!frame_) return nullptr;
    CToolBar& bar = frame_->m_wndToolBar;
    return qobject_cast<QToolButton*>(bar.ButtonWidget(bar.CommandToIndex(ID_SINK_COMMAND)));
}

// The events are only queued, and Qt owns and deletes them; nothing is clicked until an event loop
// runs. The release names the left button as its cause but reports no button as still held.
void PostClick(QWidget* widget) {
    const QPointF at(widget->width() / 2.0, widget->height() / 2.0);
    QCoreApplication::postEvent(widget, new QMouseEvent(QEvent::MouseButtonPress, at,
                                                        widget->mapToGlobal(at), Qt::LeftButton,
                                                        Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(widget, new QMouseEvent(QEvent::MouseButtonRelease, at,
                                                        widget->mapToGlobal(at), Qt::LeftButton,
                                                        Qt::NoButton, Qt::NoModifier));
}

void SinkTestProgram::PostClickAndAccelerator() const {
    if (QToolButton* button = CommandButton()) PostClick(button);
    if (!frame_) return;
    QWidget* main = frame_->m_hWnd;
    // The key goes to the main window, not to the button, so the command is reached by a second,
    // separate way: one call can log it twice.
    QCoreApplication::postEvent(main,
                                new QKeyEvent(QEvent::KeyPress, Qt::Key_T, Qt::ControlModifier));
    QCoreApplication::postEvent(main,
                                new QKeyEvent(QEvent::KeyRelease, Qt::Key_T, Qt::ControlModifier));
}

bool WaitFor(const std::function<bool()>& condition, int ms) {
    QElapsedTimer timer;
    timer.start();
    // The condition is tested before the time, so one that already holds succeeds at once, and one
    // fulfilled by the last round of events still counts.
    while (!condition()) {
        if (timer.elapsed() > ms) return false;
        // Events run here, so what the condition waits for can happen; each round is limited to
        // about 20 ms.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

} // namespace phtest
