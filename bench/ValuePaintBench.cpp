// Painting 30 values of a smooth signal into a 1,600 x 900 image with the thinning, at three
// record lengths, against QPainter drawing prebuilt polylines of the same number of points.
#include "framework/gui/PainterDC.h"
#include "kernel/model/PhValue.h"
#include "kernel/model/PhValuePaint.h"
#include "kernel/model/PhValuePaintGeometry.h"

#include <QImage>
#include <QPainter>
#include <QPolygon>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr int kValues = 30;
constexpr RECT kPlot{0, 0, 1600, 900};

std::vector<std::unique_ptr<CPhValue>> SmoothValues(DWORD positions) {
    std::vector<std::unique_ptr<CPhValue>> values;
    for (int k = 0; k < kValues; ++k) {
        auto v = std::make_unique<CPhValue>();
        v->m_dwFlags = PH_VAL_BIPOLAR;
        v->m_crColor = static_cast<COLORREF>(0x101010 * k);
        v->AllocMem(positions, 0, 0, 0, 0);
        for (DWORD i = 0; i < positions; ++i)
            // three periods across the plot at every length: the same pixels to draw
            v->m_pValues[i] = static_cast<float>(std::sin(i * 6.2831853 * 3 / positions + k) * 100);
        values.push_back(std::move(v));
    }
    return values;
}

PHPAINTVAL Record(DWORD positions) {
    PHPAINTVAL paint;
    paint.rect = kPlot;
    paint.fDispMin = -120;
    paint.fDispMax = 120;
    paint.dwFirstPos = 0;
    paint.dwLastPos = positions - 1;
    return paint;
}

void PaintValues(benchmark::State& state) {
    const DWORD positions = static_cast<DWORD>(state.range(0));
    auto values = SmoothValues(positions);
    QImage image(1600, 900, QImage::Format_RGB32);
    for (auto _ : state) {
        image.fill(Qt::white);
        fw::ImageDC dc(image);
        for (auto& v : values) {
            PHPAINTVAL paint = Record(positions);
            v->Paint(&dc, &paint, 0);
        }
    }
}

// The same number of points per value as the thinned paint, as ready polylines.
void PolylineBaseline(benchmark::State& state) {
    const DWORD positions = static_cast<DWORD>(state.range(0));
    auto values = SmoothValues(positions);
    std::vector<QPolygon> lines;
    for (auto& v : values) {
        const PHPAINTVAL paint = Record(positions);
        const auto xs = *ph::MakePositionScale(paint);
        const auto ys = *ph::MakeLevelScale(paint);
        QPolygon line;
        for (const ph::PenStep& s : ph::ContPath(*v, paint, xs, ys, ph::ThinningStep(xs, false)))
            line << QPoint(s.x, s.y);
        lines.push_back(line);
    }
    QImage image(1600, 900, QImage::Format_RGB32);
    for (auto _ : state) {
        image.fill(Qt::white);
        QPainter p(&image);
        for (const QPolygon& line : lines) p.drawPolyline(line);
    }
}

void PathsOnly(benchmark::State& state) {
    const DWORD positions = static_cast<DWORD>(state.range(0));
    auto values = SmoothValues(positions);
    for (auto _ : state) {
        for (auto& v : values) {
            const PHPAINTVAL paint = Record(positions);
            const auto xs = *ph::MakePositionScale(paint);
            const auto ys = *ph::MakeLevelScale(paint);
            benchmark::DoNotOptimize(ph::ContPath(*v, paint, xs, ys, ph::ThinningStep(xs, false)));
        }
    }
}

} // namespace

BENCHMARK(PathsOnly)->Arg(43200)->Arg(2600000)->Unit(benchmark::kMillisecond);
BENCHMARK(PaintValues)->Arg(43200)->Arg(525600)->Arg(2600000)->Unit(benchmark::kMillisecond);
BENCHMARK(PolylineBaseline)->Arg(43200)->Arg(525600)->Arg(2600000)->Unit(benchmark::kMillisecond);
