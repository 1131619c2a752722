// The presentation view on the offscreen platform: a 1,600 x 900 view of a time graph of 30 values
// over 43,200 positions (a month at one minute) with the cursor shown.
// - CursorMove: a one-position cursor move, repainted at once (its two columns and the texts);
//   the counter curves_painted must stay 0. Target: within 1.5x of BlitCachedImage.
// - BlitCachedImage: the physical baseline, a window of the same size that repaints itself by
//   blitting a cached image of its size.
// - FullRepaint: the whole view with the graph rendered again.
#include "kernel/view/tests/PhPresViewTestSupport.h"

#include "framework/gui/Wnd.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include <memory>

namespace {

constexpr int kWidth = 1600;
constexpr int kHeight = 900;
constexpr int kValuesPerKind = 15; // 15 voltages and 15 currents
constexpr DWORD kPositions = 43200;

QApplication& App() {
    static int argc = 1;
    static char name[] = "kex_bench";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    return *app;
}

class BenchPresView final : public CPhPresView {
public:
    explicit BenchPresView(CPhPresentation* pres) : m_next(pres) {}
    void OnSetPrstPtr() override { m_pPres = m_next; }

private:
    CPhPresentation* m_next;
};

// A top-level window holding the view at 1,600 x 900.
struct ShownView {
    std::unique_ptr<CPhTimeGraph> graph = phtest::MakeWeekTimeGraph(kValuesPerKind, kPositions);
    CWnd frame;
    BenchPresView* view = new BenchPresView(graph.get());

    ShownView() {
        App();
        phtest::ResetPhLook();
        const RECT r{0, 0, kWidth, kHeight};
        frame.Create(nullptr, "bench", WS_VISIBLE, r, nullptr, 0);
        view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, r, &frame, 1);
        view->MoveWindow(0, 0, kWidth, kHeight);
        frame.ShowWindow(SW_SHOW);
        QApplication::processEvents();
        view->ShowCursor(0);
        view->MoveCursor(0, PHCURPOS{kPositions / 2, 0.0f});
        view->UpdateWindow();
    }
    ~ShownView() {
        view->DestroyWindow();
        frame.DestroyWindow();
        fw::FlushDestroyedWindows();
    }
};

void CursorMove(benchmark::State& state) {
    ShownView shown;
    CPhPresView& view = *shown.view;
    const long curves = view.GetCurvePaintCount();
    DWORD p = kPositions / 2;
    int step = 1;
    for (auto _ : state) {
        p += step;
        step = -step;
        view.MoveCursor(0, PHCURPOS{p, 0.0f});
    }
    state.counters["curves_painted"] = double(view.GetCurvePaintCount() - curves);
    state.counters["graph_renders"] = double(view.GetGraphRenderCount());
}
BENCHMARK(CursorMove)->Unit(benchmark::kMicrosecond);

class BlitWindow final : public QWidget {
public:
    BlitWindow() : image(kWidth, kHeight, QImage::Format_RGB32) {
        image.fill(Qt::white);
        QPainter p(&image);
        for (int x = 0; x < kWidth; x += 7) p.drawLine(x, 0, kWidth - x, kHeight);
    }
    QImage image;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.drawImage(0, 0, image);
    }
};

void BlitCachedImage(benchmark::State& state) {
    App();
    BlitWindow window;
    window.resize(kWidth, kHeight);
    window.show();
    QApplication::processEvents();
    for (auto _ : state) window.repaint();
}
BENCHMARK(BlitCachedImage)->Unit(benchmark::kMicrosecond);

void FullRepaint(benchmark::State& state) {
    ShownView shown;
    CPhPresView& view = *shown.view;
    for (auto _ : state) {
        view.InvalidateGraph();
        view.GetClientWidget()->repaint();
    }
    state.counters["graph_renders"] = double(view.GetGraphRenderCount());
}
BENCHMARK(FullRepaint)->Unit(benchmark::kMillisecond);

} // namespace
