// Painting 30 values into a 1,600 x 900 image with the thinning, at three record lengths, on
// smooth data (three periods across the plot) and on noisy data (random levels, so that every
// segment is long), against QPainter drawing prebuilt polylines of the same points (each against
// its own points). Target: within 1.3x at every length and on both.
// "All dots" (every position painted): one value of 525,600 positions against one pass reading
// its samples through CPhValue::Get (the mode must read every sample). Target on smooth data:
// within 2x; the noisy data are shown for reference.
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
#include <random>
#include <vector>

namespace {

constexpr int kValues = 30;
constexpr RECT kPlot{0, 0, 1600, 900};
enum Shape { kSmooth = 0, kNoisy = 1 };

std::unique_ptr<CPhValue> MakeValue(Shape shape, DWORD positions, int k) {
    auto v = std::make_unique<CPhValue>();
    v->m_dwFlags = PH_VAL_BIPOLAR;
    v->m_crColor = static_cast<COLORREF>(0x101010 * k);
    v->AllocMem(positions, 0, 0, 0, 0);
    std::mt19937 rng(static_cast<unsigned>(k));
    std::uniform_real_distribution<float> level(-100.0f, 100.0f);
    for (DWORD i = 0; i < positions; ++i) {
        // three periods across the plot at every length: the same pixels to draw
        v->m_pValues[i] =
            shape == kSmooth ? static_cast<float>(std::sin(i * 6.2831853 * 3 / positions + k) * 100)
                             : level(rng);
    }
    return v;
}

std::vector<std::unique_ptr<CPhValue>> Values(Shape shape, DWORD positions) {
    std::vector<std::unique_ptr<CPhValue>> values;
    for (int k = 0; k < kValues; ++k) values.push_back(MakeValue(shape, positions, k));
    return values;
}

PHPAINTVAL Record(DWORD positions, bool allDots = false) {
    PHPAINTVAL paint;
    paint.rect = kPlot;
    paint.fDispMin = -120;
    paint.fDispMax = 120;
    paint.dwFirstPos = 0;
    paint.dwLastPos = positions - 1;
    paint.bAllDots = allDots ? 1 : 0;
    return paint;
}

// Arguments: shape, positions.
void PaintValues(benchmark::State& state) {
    const auto shape = static_cast<Shape>(state.range(0));
    const DWORD positions = static_cast<DWORD>(state.range(1));
    auto values = Values(shape, positions);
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

// The same points per value as the thinned paint, as ready polylines.
void PolylineBaseline(benchmark::State& state) {
    const auto shape = static_cast<Shape>(state.range(0));
    const DWORD positions = static_cast<DWORD>(state.range(1));
    auto values = Values(shape, positions);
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
    auto values = Values(kSmooth, positions);
    for (auto _ : state) {
        for (auto& v : values) {
            const PHPAINTVAL paint = Record(positions);
            const auto xs = *ph::MakePositionScale(paint);
            const auto ys = *ph::MakeLevelScale(paint);
            benchmark::DoNotOptimize(ph::ContPath(*v, paint, xs, ys, ph::ThinningStep(xs, false)));
        }
    }
}

constexpr DWORD kYear = 525'600;

// One value with every position painted. Argument: shape.
void AllDotsValue(benchmark::State& state) {
    const auto v = MakeValue(static_cast<Shape>(state.range(0)), kYear, 1);
    QImage image(1600, 900, QImage::Format_RGB32);
    for (auto _ : state) {
        image.fill(Qt::white);
        fw::ImageDC dc(image);
        PHPAINTVAL paint = Record(kYear, true);
        v->Paint(&dc, &paint, 0);
    }
}

// One pass reading the same value's samples through Get, and the image filled as above.
void AllDotsGetPass(benchmark::State& state) {
    const auto v = MakeValue(static_cast<Shape>(state.range(0)), kYear, 1);
    QImage image(1600, 900, QImage::Format_RGB32);
    for (auto _ : state) {
        image.fill(Qt::white);
        double sum = 0.0;
        for (DWORD p = 0; p < kYear; ++p) sum += v->Get(p);
        benchmark::DoNotOptimize(sum);
    }
}

} // namespace

BENCHMARK(PathsOnly)->Arg(43200)->Arg(2600000)->Unit(benchmark::kMillisecond);
BENCHMARK(PaintValues)
    ->ArgsProduct({{kSmooth, kNoisy}, {43200, 525600, 2600000}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(PolylineBaseline)
    ->ArgsProduct({{kSmooth, kNoisy}, {43200, 525600, 2600000}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(AllDotsValue)->Arg(kSmooth)->Arg(kNoisy)->Unit(benchmark::kMillisecond);
BENCHMARK(AllDotsGetPass)->Arg(kSmooth)->Arg(kNoisy)->Unit(benchmark::kMillisecond);
