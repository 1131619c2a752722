// The presentation view on the offscreen platform: a 1,600 x 900 view of a time graph of 30 values
// over 43,200 positions (a month at one minute) with the cursor shown.
// - CursorMove: a cursor move of a few pixels back and forth, repainted at once (its two columns
//   and the texts); the counter curves_painted must stay 0. Target, in wall time: within 1.5x of
//   CursorMoveBaseline.
// - CursorMoveBaseline: a window of the same size that does the same work with plain QPainter
//   calls on one thread: for the region a move repaints it copies the view's image and writes the
//   same value and coordinate texts in the same font.
// - BlitCachedImage: a window that repaints itself whole by blitting a cached image of its size.
// - FullRepaint: the whole view with the graph rendered again.
#include "kernel/view/tests/PhPresViewTestSupport.h"

#include "framework/core/GdiObjects.h"
#include "framework/gui/FontMap.h"
#include "framework/gui/QtColor.h"
#include "framework/gui/QtText.h"
#include "framework/gui/Wnd.h"
#include "kernel/look/PhColors.h"
#include "kernel/look/PhFonts.h"
#include "kernel/model/PhPresentation.h"
#include "kernel/model/PhScale.h"
#include "kernel/view/PhPresViewLayout.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QWidget>

#include <memory>
#include <utility>
#include <vector>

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
    // What a move from one column to another repaints: the two columns of the plot and the
    // fields of the texts.
    QRegion MoveRegion(int oldX, int newX) const {
        const ph::PresViewLayout& L = GetLayout();
        QRegion region;
        for (int x : {oldX, newX}) region += QRect(x, L.plot.top, 1, L.plot.bottom - L.plot.top);
        auto add = [&](const RECT& r) {
            if (r.right > r.left && r.bottom > r.top)
                region += QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
        };
        for (int j = 0; j < L.shownPanels; ++j)
            for (int i = 0; i < ph::kPresMaxRows; ++i) {
                add(L.valueFields[j][i]);
                add(L.addFields[j][i]);
            }
        add(L.leftText);
        add(L.rightText);
        return region;
    }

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

// A move of a few pixels: far enough that the cursor changes its column.
constexpr DWORD kMoveStep = 3 * kPositions / kWidth;

void CursorMove(benchmark::State& state) {
    ShownView shown;
    CPhPresView& view = *shown.view;
    const long curves = view.GetCurvePaintCount();
    DWORD p = kPositions / 2;
    int64_t step = kMoveStep;
    for (auto _ : state) {
        p = static_cast<DWORD>(p + step);
        step = -step;
        view.MoveCursor(0, PHCURPOS{p, 0.0f});
    }
    state.counters["curves_painted"] = double(view.GetCurvePaintCount() - curves);
    state.counters["graph_renders"] = double(view.GetGraphRenderCount());
}
BENCHMARK(CursorMove)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The cursor move's work in plain QPainter calls: the image of the view copied where the move
// repaints, the texts written over their fields.
class MoveBaselineWindow final : public QWidget {
public:
    QImage image;
    std::vector<std::pair<QRect, QString>> texts;
    QFont font;
    QColor text, background;

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter p(this);
        for (const QRect& r : event->region()) {
            // One rectangle of clip at a time: a copy of rows on this thread.
            p.save();
            p.setClipRect(r);
            p.drawImage(r.topLeft(), image, r);
            p.restore();
        }
        p.setFont(font);
        p.setPen(text);
        for (const auto& [rect, line] : texts) {
            p.fillRect(rect, background);
            p.drawText(rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, line);
        }
    }
};

QRect ToQRect(const RECT& r) {
    return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

void CursorMoveBaseline(benchmark::State& state) {
    MoveBaselineWindow window;
    QRegion region;
    {
        ShownView shown;
        BenchPresView& view = *shown.view;
        const DWORD p = kPositions / 2;
        const PHCURPOS at{p, 0.0f};
        region = view.MoveRegion(view.CursorToScreen(at),
                                 view.CursorToScreen(PHCURPOS{p + kMoveStep, 0.0f}));
        window.image =
            view.GetClientWidget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // The value texts of every shown row and the coordinate text, as the view writes them.
        const CPhPresentation& pres = *shown.graph;
        const ph::PresViewLayout& L = view.GetLayout();
        for (int j = 0; j < L.shownPanels; ++j) {
            const CPhPanel* panel = ph::ShownPanel(pres, j);
            for (int i = 0; panel && i < ph::PanelRows(*panel); ++i) {
                const CPhValue* v = ph::PanelValue(pres, *panel, i);
                if (!v || !ph::IsShown(*v)) continue;
                const CPhScale* scale = pres.GetValueScale(v);
                CString text;
                v->GetStr(text, at, scale ? scale->GetOrder() : 100);
                window.texts.emplace_back(ToQRect(L.valueFields[j][i]), fw::ToQString(text));
            }
        }
        CString coord;
        pres.GetCoordStr(coord, at);
        window.texts.emplace_back(ToQRect(L.leftText), fw::ToQString(coord));
        window.font = fw::MakeQFont(GetPhFont(PH_FONT_BASIC)->LogFont(), &window);
        window.text = fw::ToQColor(GetPhColor(PH_COLOR_PANEL_VALUE));
        window.background = fw::ToQColor(GetPhColor(PH_COLOR_PANEL_BK));
    }
    window.resize(kWidth, kHeight);
    window.show();
    QApplication::processEvents();
    for (auto _ : state) window.repaint(region);
}
BENCHMARK(CursorMoveBaseline)->Unit(benchmark::kMicrosecond)->UseRealTime();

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
