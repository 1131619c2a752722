// The presentation view on the offscreen platform: a 1,600 x 900 view of a time graph of 30 values
// over 43,200 positions (a month at one minute) with the cursor shown.
// - CursorMove: a cursor move of a few pixels back and forth, repainted at once (its two columns
//   and the texts); the counter curves_painted must stay 0. Target, in wall time: within 1.5x of
//   CursorMoveBaseline.
// - CursorMoveBaseline: a window of the same size that does the same work with plain QPainter
//   calls on one thread: for the region a move repaints it copies the view's image (in the
//   backing store's format), writes the texts the view writes there (the same strings in the same
//   font, fields and alignment), clears the field the view clears and inverts the cursor's line.
// - BlitCachedImage: a window that repaints itself whole by blitting a cached image of its size.
// - FullRepaint: the whole view with the graph rendered again.
#include "kernel/view/tests/PhPresViewTestSupport.h"

#include "framework/core/GdiObjects.h"
#include "framework/core/RecordingDC.h"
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
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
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

// The cursor move's work in plain QPainter calls: the image of the view, in the format of the
// window's backing store, copied where the move repaints; the texts the view writes on a move
// (the same strings, fields and alignment, on their background) and the field it clears; the
// cursor's line inverted in its column.
class MoveBaselineWindow final : public QWidget {
public:
    struct Text {
        QRect field;
        QString line;
        int flags;
    };
    QImage image;
    std::vector<Text> texts;
    std::vector<std::pair<QRect, QColor>> fills;
    QFont font;
    QColor text, background;
    QRect cursor; // the column of the cursor's line
    QColor cursorXor;

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter p(this);
        // The copy is a plain one when the image has the backing store's format.
        if (const auto* device = dynamic_cast<const QImage*>(p.paintEngine()->paintDevice());
            device && device->format() != image.format())
            image = image.convertToFormat(device->format());
        for (const QRect& r : event->region()) {
            // One rectangle of clip at a time: a copy of rows on this thread.
            p.save();
            p.setClipRect(r);
            p.drawImage(r.topLeft(), image, r);
            p.restore();
        }
        p.setFont(font);
        p.setPen(text);
        p.setBackgroundMode(Qt::OpaqueMode);
        p.setBackground(background);
        for (const Text& t : texts) {
            p.save();
            p.setClipRect(t.field);
            p.drawText(t.field, t.flags, t.line);
            p.restore();
        }
        for (const auto& [r, colour] : fills) p.fillRect(r, colour);
        p.setBackgroundMode(Qt::TransparentMode);
        // The dashed line, 18 pixels on and 6 off, inverted run by run.
        p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        const int end = cursor.top() + cursor.height();
        for (int y = cursor.top(); y < end; y += 24)
            p.fillRect(QRect(cursor.left(), y, 1, std::min(18, end - y)), cursorXor);
    }
};

// The texts and fills a cursor move writes, as the view's value painting gives them on a
// context that logs its calls: DrawText("text",l,t,r,b,0xflags) and FillSolidRect(l,t,r,b,c).
void TakeTexts(const std::vector<std::string>& calls, MoveBaselineWindow& window) {
    for (const std::string& call : calls) {
        int l = 0, t = 0, r = 0, b = 0;
        unsigned flags = 0, colour = 0;
        if (call.rfind("DrawText(\"", 0) == 0) {
            const size_t close = call.rfind("\",");
            if (close == std::string::npos ||
                std::sscanf(call.c_str() + close + 2, "%d,%d,%d,%d,0x%X", &l, &t, &r, &b, &flags) !=
                    5)
                continue;
            const std::string line = call.substr(10, close - 10);
            int qtFlags = Qt::AlignLeft | Qt::TextSingleLine;
            qtFlags |= (flags & DT_VCENTER) ? Qt::AlignVCenter : Qt::AlignTop;
            window.texts.push_back({QRect(l, t, r - l, b - t), QString::fromUtf8(line), qtFlags});
        } else if (call.rfind("FillSolidRect(", 0) == 0 &&
                   std::sscanf(call.c_str(), "FillSolidRect(%d,%d,%d,%d,0x%X)", &l, &t, &r, &b,
                               &colour) == 5) {
            window.fills.emplace_back(QRect(l, t, r - l, b - t),
                                      fw::ToQColor(static_cast<COLORREF>(colour)));
        }
    }
}

void CursorMoveBaseline(benchmark::State& state) {
    MoveBaselineWindow window;
    QRegion region;
    {
        ShownView shown;
        BenchPresView& view = *shown.view;
        const DWORD p = kPositions / 2;
        const int x = view.CursorToScreen(PHCURPOS{p, 0.0f});
        region = view.MoveRegion(x, view.CursorToScreen(PHCURPOS{p + kMoveStep, 0.0f}));
        window.image = view.GetClientWidget()->grab().toImage();
        {
            fw::RecordingDC dc;
            CPhFontsScope fonts(dc);
            view.RepaintVal(&dc);
            TakeTexts(dc.Calls(), window);
        }
        const ph::PresViewLayout& L = view.GetLayout();
        window.cursor = QRect(x, L.plot.top, 1, L.plot.bottom - L.plot.top);
        window.cursorXor = fw::ToQColor(GetPhColor(PH_COLOR_CURSOR) ^ GetPhColor(PH_COLOR_BACKGND));
        window.font = fw::MakeQFont(GetPhFont(PH_FONT_BASIC)->LogFont(), &window);
        window.text = fw::ToQColor(GetPhColor(PH_COLOR_PANEL_VALUE));
        window.background = fw::ToQColor(GetPhColor(PH_COLOR_PANEL_BK));
    }
    window.resize(kWidth, kHeight);
    window.show();
    QApplication::processEvents();
    window.repaint(region); // the image takes the backing store's format once
    for (auto _ : state) window.repaint(region);
    state.counters["texts"] = double(window.texts.size());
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
