// The main program on the offscreen platform.
// - KexalStartUp: the libraries bound, the application made, its start step (main window with
//   toolbar, status bar and menus, no file) and the first idle pass. Target: within 2x of
//   PlainMainWindow.
// - PlainMainWindow: a QMainWindow with a QMdiArea, menu 101's bar, a 26-button QToolBar, a
//   4-pane QStatusBar and a dock with a tree and a list, built and shown.
// - KexalIdlePass/n: one idle pass (the update handlers of the frame's bars and of every menu of
//   the menu bar) with n record windows of a month at one minute open. Target: 20 windows within
//   1.5x of one.
#include "app/Kexal32App.h"
#include "app/LibraryBinding.h"
#include "app/MainFrame.h"
#include "framework/gui/Menu.h"
#include "framework/gui/WndHook.h"
#include "kernel/model/PhPanel.h"
#include "kernel/model/PhScale.h"
#include "kernel/model/PhTimeGraph.h"
#include "kernel/model/PhValue.h"
#include "kernel/records/DeviceType.h"
#include "kernel/records/KexalDoc.h"
#include "kernel/records/KexalDocTemplate.h"
#include "kernel/records/TimeTradaDoc.h"

#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>
#include <QTreeWidget>

#include <chrono>
#include <cstring>
#include <memory>

namespace {

constexpr int32_t kKvt = 48;
constexpr DWORD kMonth = 43200; // a month at one minute
constexpr int kValues = 12;

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from) {
    return std::chrono::duration<double>(Clock::now() - from).count();
}

void CloseProgram(std::unique_ptr<CKexal32App>& app, LibraryBinding& binding) {
    if (CWnd* main = app->m_pMainWnd) {
        app->CloseAllDocuments(TRUE);
        main->DestroyWindow();
    }
    fw::FlushDestroyedWindows();
    app->ExitInstance();
    app.reset();
    binding.Unbind();
}

void KexalStartUp(benchmark::State& state) {
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        auto app = std::make_unique<CKexal32App>();
        app->m_arguments.clear();
        LibraryBinding binding(Kexal32Libraries());
        if (!app->InitInstance()) {
            state.SkipWithError("the start failed");
            break;
        }
        QApplication::processEvents();
        app->OnIdle(0);
        state.SetIterationTime(Seconds(start));
        CloseProgram(app, binding);
    }
}
BENCHMARK(KexalStartUp)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

void PlainMainWindow(benchmark::State& state) {
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        auto window = std::make_unique<QMainWindow>();
        window->setCentralWidget(new QMdiArea(window.get()));
        const char* menus[][6] = {
            {"Object", "New", "Open", "Register", "Cards", "Exit"},
            {"View", "Toolbar", "Status bar", "Objects", nullptr, nullptr},
            {"Settings", "Ranges", "Environment", "Reception", "Register", "Communication"},
            {"Help", "About", nullptr, nullptr, nullptr, nullptr},
        };
        for (const auto& menu : menus) {
            QMenu* popup = window->menuBar()->addMenu(menu[0]);
            for (int i = 1; i < 6 && menu[i]; ++i) popup->addAction(menu[i]);
        }
        QToolBar* bar = window->addToolBar("Tools");
        for (int i = 0; i < 26; ++i) bar->addAction(QString::number(i));
        for (int i = 0; i < 4; ++i) window->statusBar()->addPermanentWidget(new QLabel("pane"));
        auto* dock = new QDockWidget("Objects", window.get());
        auto* inner = new QWidget(dock);
        auto* tree = new QTreeWidget(inner);
        tree->addTopLevelItem(new QTreeWidgetItem(QStringList{"Data"}));
        auto* list = new QListWidget(inner);
        list->addItem("4711.kme");
        dock->setWidget(inner);
        window->addDockWidget(Qt::LeftDockWidgetArea, dock);
        window->show();
        QApplication::processEvents();
        state.SetIterationTime(Seconds(start));
    }
}
BENCHMARK(PlainMainWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

std::unique_ptr<CPhTimeGraph> MonthGraph() {
    auto graph = std::make_unique<CPhTimeGraph>();
    graph->AllocEmpty();
    graph->m_nStep = 60000;
    auto* scale = new CPhScale;
    scale->InitNames("Voltage", "U", "V");
    scale->m_dwFlags = PH_SCALE_SHOWN;
    scale->m_fRangeMax = scale->m_fDispMax = 500.0f;
    graph->AddScale(scale);
    auto* panel = new CPhPanel;
    panel->m_dwFlags = PH_PANEL_VISIBLE;
    std::strcpy(panel->m_szName, "U");
    graph->AddPanel(panel);
    graph->m_nShownPanels = 1;
    graph->m_dwCount = kMonth;
    graph->m_dwLast = kMonth - 1;
    for (int v = 0; v < kValues; ++v) {
        auto* value = new CPhValue;
        value->m_dwFlags = PH_VAL_SHOWN;
        std::strcpy(value->m_szClass, "Voltage");
        value->AllocMem(kMonth, 0, 0, 0, 0);
        for (DWORD p = 0; p < kMonth; ++p) value->Set(p, 230.0f + float((p + v) % 17));
        const int index = graph->AddValue(value);
        if (panel->m_nValues < CPhPanel::kMaxValues) panel->m_nValIdx[panel->m_nValues++] = index;
    }
    return graph;
}

// One idle pass as the loop runs it, and every menu of the bar updated as before it opens.
void IdlePass(CKexal32App& app) {
    app.OnIdle(0);
    auto* main = dynamic_cast<CFrameWnd*>(app.m_pMainWnd);
    CMenu* menu = main ? main->GetMenu() : nullptr;
    if (!menu) return;
    for (UINT i = 0; i < menu->GetMenuItemCount(); ++i)
        if (CMenu* popup = menu->GetSubMenu(static_cast<int>(i))) fw::UpdateMenuItems(popup);
}

void KexalIdlePass(benchmark::State& state) {
    auto app = std::make_unique<CKexal32App>();
    app->m_arguments.clear();
    LibraryBinding binding(Kexal32Libraries());
    CKexalDocTemplate* tmpl = app->InitInstance() ? app->GetTemplateViaType(kKvt) : nullptr;
    if (!tmpl) {
        state.SkipWithError("no record template");
        CloseProgram(app, binding);
        return;
    }
    for (int i = 0; i < state.range(0); ++i) {
        auto* doc = dynamic_cast<CTimeTradaDoc*>(tmpl->CreateNewDocument());
        doc->m_pTimeGraph = MonthGraph().release();
        doc->m_nRecordNum = i;
        CKexalDoc::CreateDocFrame(tmpl, doc);
    }
    QApplication::processEvents();
    for (auto _ : state) IdlePass(*app);
    CloseProgram(app, binding);
}
BENCHMARK(KexalIdlePass)->Arg(1)->Arg(20)->Unit(benchmark::kMicrosecond);

} // namespace
