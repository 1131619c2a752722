#pragma once
// A small program for the sink tests: an application object and a main frame with a toolbar, an
// accelerator and a status bar of four panes (the message pane and three indicators), as the
// program hands them to the kernel; a progress dialog template with its four fields and Cancel;
// a question dialog with OK. Every command that runs is logged.

#include "framework/gui/MDIFrameWnd.h"
#include "framework/gui/StatusBar.h"
#include "framework/gui/ToolBar.h"
#include "framework/gui/WinApp.h"
#include "kernel/base/PhDlgModlMsg.h"

#include <QEvent>
#include <QObject>
#include <QPointF>
#include <QWidget>

#include <functional>
#include <vector>

class QToolButton;

namespace phtest {

// Counts the paint events a widget gets.
class PaintCounter final : public QObject {
public:
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int count = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++count;
        return false;
    }
};

inline constexpr UINT IDR_SINKFRAME = 29900;
inline constexpr UINT ID_SINK_COMMAND = 33401; // on the toolbar and on Ctrl+T
inline constexpr UINT ID_PANE_1 = 33411;
inline constexpr UINT ID_PANE_2 = 33412;
inline constexpr UINT ID_PANE_3 = 33413;
inline constexpr UINT IDD_SINK_PROGRESS = 29901;
inline constexpr UINT IDD_SINK_QUESTION = 29902;
// The progress dialog's fields, as a record-receiving window has them.
inline constexpr UINT IDC_SINK_TEXT = 21028;
inline constexpr UINT IDC_SINK_SERIAL = 21075;
inline constexpr UINT IDC_SINK_LENGTH = 21097;
inline constexpr UINT IDC_SINK_ITEMS = 21098;

// The commands that ran, by id.
std::vector<UINT>& CommandLog();

class CSinkTestFrame : public CMDIFrameWnd {
    DECLARE_DYNCREATE(CSinkTestFrame)
public:
    int OnCreate(LPCREATESTRUCT lpcs) override;
    CToolBar m_wndToolBar;
    CStatusBar m_wndStatusBar;
    // The indicator table the frame gives the status-bar sink.
    static const UINT kIndicators[4];

protected:
    void OnSinkCommand();
    DECLARE_MESSAGE_MAP()
};

// A communication window as the record reception makes it: four fields, CPhRecdevDlg.
class CSinkTestProgress : public CPhDlgModlMsg {
public:
    CSinkTestProgress();
    int Count() const { return m_nCount; }
};

// Registers the resources (removed again at the end) and shows the main frame.
class SinkTestProgram {
public:
    SinkTestProgram();
    ~SinkTestProgram();
    SinkTestProgram(const SinkTestProgram&) = delete;
    SinkTestProgram& operator=(const SinkTestProgram&) = delete;

    CSinkTestFrame* Main() const { return frame_; }
    QToolButton* CommandButton() const;
    // A click on the toolbar button and Ctrl+T on the main window, as the window system posts
    // them.
    void PostClickAndAccelerator() const;
    // Destroys the main frame now (its status bar with it).
    void CloseMain();

private:
    CWinApp app_{"PhSinkTest"};
    CSinkTestFrame* frame_ = nullptr;
};

// A click on a widget, posted as the window system delivers it.
void PostClick(QWidget* widget);
// Runs events until the condition holds or the deadline passes.
bool WaitFor(const std::function<bool()>& condition, int ms = 3000);

} // namespace phtest
