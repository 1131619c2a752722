#include "kernel/model/PhValuePaintGeometry.h"

#include "framework/core/GdiObjects.h"
#include "kernel/base/PhHelpers.h"
#include "kernel/model/PhValue.h"
#include "kernel/model/PhValuePaint.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace ph {
namespace {

// Pixel coordinates computed from outside numbers (column index, line pitch) stay well inside
// int, so that adding a width or a band to them cannot overflow.
constexpr int64_t kCoordLimit = int64_t{1} << 30;

int Saturate(int64_t v) {
    return static_cast<int>(std::clamp(v, -kCoordLimit, kCoordLimit));
}

bool Inside(const RECT& r, int x, int y) {
    return r.left <= x && x <= r.right && r.top <= y && y <= r.bottom;
}

// The first position of first, first + step, ... that is not below `from`.
uint64_t FirstOnGrid(uint64_t first, uint64_t step, uint64_t from) {
    if (from <= first) return first;
    return first + (from - first + step - 1) / step * step;
}

// Builds a pen path; a move to where the pen already is adds nothing.
class PathBuilder {
public:
    void Move(int x, int y) {
        if (hasPen_ && pen_.x == x && pen_.y == y) return;
        path_.push_back({false, x, y});
        Pen(x, y);
    }
    void Line(int x, int y) {
        path_.push_back({true, x, y});
        Pen(x, y);
    }
    // A line, or in a gap a move.
    void Step(bool gap, int x, int y) { gap ? Move(x, y) : Line(x, y); }
    PenPath Take() { return std::move(path_); }

private:
    void Pen(int x, int y) {
        pen_ = POINT{x, y};
        hasPen_ = true;
    }

    PenPath path_;
    POINT pen_{0, 0};
    bool hasPen_ = false;
};

uint64_t SpanEnd(const CPhValue& value) {
    return uint64_t{value.m_dwFirstPos} + value.GetSampleCount();
}

} // namespace

std::optional<PositionScale> MakePositionScale(const PHPAINTVAL& paint) {
    const int64_t w = int64_t{paint.rect.right} - paint.rect.left;
    if (w < 1 || paint.dwLastPos <= paint.dwFirstPos) return std::nullopt;
    return PositionScale{paint.dwFirstPos, uint64_t{paint.dwLastPos} - paint.dwFirstPos,
                         paint.rect.left, static_cast<uint64_t>(w)};
}

int PositionX(const PositionScale& s, uint64_t p) {
    // (p - first) < 2^32 and W < 2^32: the product fits 64 unsigned bits
    const uint64_t offset = p >= s.first ? p - s.first : 0;
    return Saturate(s.left + static_cast<int64_t>(offset * s.width / s.span));
}

uint64_t ThinningStep(const PositionScale& s, bool allDots) {
    if (allDots) return 1;
    return std::max<uint64_t>(1, s.span / s.width * 2);
}

std::optional<LevelScale> MakeLevelScale(const PHPAINTVAL& paint) {
    const double lo = paint.fDispMin;
    const double range = double{paint.fDispMax} - lo;
    if (!std::isfinite(lo) || !std::isfinite(range) || range == 0) return std::nullopt;
    const double height = static_cast<double>(int64_t{paint.rect.bottom} - paint.rect.top);
    return LevelScale{paint.rect.top, paint.rect.bottom, lo, height, range};
}

int NumberY(const LevelScale& s, double v) {
    // limits of y - bottom: kOverreach beyond the plot's edges (either way up)
    const double up = std::min<double>(s.top, s.bottom) - s.bottom - kOverreach;
    const double down = std::max<double>(s.top, s.bottom) - s.bottom + kOverreach;
    double d = (s.dispMin - v) * s.height / s.range + 0.1;
    if (std::isnan(d)) d = down;
    d = std::clamp(d, up, down);
    return Saturate(int64_t{s.bottom} + static_cast<int64_t>(std::trunc(d)));
}

namespace {

// The continuous line's steps, one position after the other: gaps around missing samples,
// segments clipped to the plot.
class ContSteps {
public:
    explicit ContSteps(const RECT& r) : r_(r) {}

    void Add(int x, int y, bool noLevel) {
        const bool in = Inside(r_, x, y);
        if (first_) {
            path_.Move(x, y);
            first_ = false;
        } else {
            const bool gap = noLevel || prevGap_;
            int cx = 0, cy = 0;
            if (prevIn_ && in) {
                path_.Step(gap, x, y);
            } else if (in) {
                if (IntersectLines(r_, &cx, &cy, px_, py_, x, y)) {
                    path_.Move(cx, cy);
                    path_.Step(gap, x, y);
                } else {
                    path_.Move(x, y);
                }
            } else if (prevIn_) {
                if (IntersectLines(r_, &cx, &cy, px_, py_, x, y)) path_.Step(gap, cx, cy);
            }
        }
        px_ = x;
        py_ = y;
        prevIn_ = in;
        prevGap_ = noLevel;
    }
    // A column of samples that all lie inside the plot, between points that lie inside too: the
    // line into its first point, then one run over every row from its highest to its lowest
    // point, the pen left at its last point. Drawn with a solid one-pixel pen, these are the
    // pixels of its steps one by one: the steps inside one column are vertical and, from point to
    // point, cover every row between the highest and the lowest but the last point, which the
    // line to the next column begins with.
    void AddColumn(int x, int yFirst, int yTop, int yBottom, int yLast) {
        path_.Line(x, yFirst);
        path_.Move(x, yTop);
        path_.Line(x, yBottom + 1);
        path_.Move(x, yLast);
        px_ = x;
        py_ = yLast;
        prevIn_ = true;
        prevGap_ = false;
    }
    PenPath Take() { return path_.Take(); }

private:
    const RECT& r_;
    PathBuilder path_;
    bool first_ = true;
    int px_ = 0, py_ = 0;
    bool prevIn_ = false, prevGap_ = false;
};

} // namespace

PenPath ContPath(const CPhValue& value, const PHPAINTVAL& paint, const PositionScale& xs,
                 const LevelScale& ys, uint64_t step) {
    const uint64_t end = SpanEnd(value);
    const CPhValue::Reader samples(value);
    ContSteps steps(paint.rect);
    for (uint64_t p = FirstOnGrid(paint.dwFirstPos, step, value.m_dwFirstPos);
         p <= paint.dwLastPos && p < end; p += step) {
        const float raw = samples.Get(static_cast<DWORD>(p));
        const bool noLevel = HasNoLevel(raw);
        steps.Add(PositionX(xs, p), NumberY(ys, noLevel ? 0.0 : double{raw}), noLevel);
    }
    return steps.Take();
}

PenPath AllDotsPath(const CPhValue& value, const PHPAINTVAL& paint, const PositionScale& xs,
                    const LevelScale& ys) {
    if (xs.span <= xs.width) return ContPath(value, paint, xs, ys, 1);
    const RECT& r = paint.rect;
    const uint64_t from = std::max<uint64_t>(paint.dwFirstPos, value.m_dwFirstPos);
    const uint64_t to = std::min<uint64_t>(uint64_t{paint.dwLastPos} + 1, SpanEnd(value));
    const CPhValue::Reader samples(value);
    ContSteps steps(r);
    const auto yOf = [&](float v) { return NumberY(ys, double{v}); };

    // A gathered column: its positions, first and last sample, lowest and highest sample, whether
    // every sample has a level, and whether the position before it had one inside the plot.
    struct Column {
        int x = 0;
        uint64_t begin = 0, end = 0;
        float firstV = 0, lastV = 0, lo = 0, hi = 0;
        bool levels = true;
        bool afterInside = false;
    };
    bool lastInside = false; // the last position added had a level inside the plot
    // Replays a column's positions one by one, as ContPath would add them.
    const auto replay = [&](const Column& c) {
        lastInside = false;
        for (uint64_t p = c.begin; p < c.end; ++p) {
            const float raw = samples.Get(static_cast<DWORD>(p));
            const bool noLevel = HasNoLevel(raw);
            const int y = NumberY(ys, noLevel ? 0.0 : double{raw});
            steps.Add(c.x, y, noLevel);
            lastInside = !noLevel && Inside(r, c.x, y);
        }
    };
    // Ends a column; `nextInside`: the position after it has a level inside the plot.
    const auto finish = [&](const Column& c, bool nextInside) {
        bool whole = c.levels && c.afterInside && nextInside;
        int yTop = 0, yBottom = 0;
        if (whole) {
            const int a = yOf(c.lo), b = yOf(c.hi);
            yTop = std::min(a, b);
            yBottom = std::max(a, b);
            whole = Inside(r, c.x, yTop) && Inside(r, c.x, yBottom);
        }
        if (whole) {
            steps.AddColumn(c.x, yOf(c.firstV), yTop, yBottom, yOf(c.lastV));
            lastInside = true;
        } else {
            replay(c);
        }
    };

    // x of (p - first) x W / S as quotient and remainder; a column holds the positions up to
    // where the quotient grows (W < S: by one).
    const uint64_t offset = from - xs.first;
    uint64_t quot = offset * xs.width / xs.span;
    uint64_t rem = offset * xs.width % xs.span;
    std::optional<Column> pending;
    for (uint64_t p = from; p < to;) {
        const uint64_t count = (xs.span - rem + xs.width - 1) / xs.width;
        const uint64_t end = std::min(to, p + count);
        Column c;
        c.x = Saturate(xs.left + static_cast<int64_t>(quot));
        c.begin = p;
        c.end = end;
        c.firstV = samples.Get(static_cast<DWORD>(p));
        float lo = c.firstV, hi = c.firstV;
        bool levels = true;
        for (uint64_t i = p; i < end; ++i) {
            const float v = samples.Get(static_cast<DWORD>(i));
            levels &= !HasNoLevel(v);
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
        c.lo = lo;
        c.hi = hi;
        c.lastV = samples.Get(static_cast<DWORD>(end - 1));
        c.levels = levels;
        if (pending) {
            const bool firstLevel = !HasNoLevel(c.firstV);
            finish(*pending, firstLevel && Inside(r, c.x, yOf(c.firstV)));
        }
        c.afterInside = pending.has_value() && lastInside;
        pending = c;
        rem += count * xs.width - xs.span;
        ++quot;
        p = end;
    }
    if (pending) finish(*pending, false);
    return steps.Take();
}

PenPath StepsPath(const CPhValue& value, const PHPAINTVAL& paint, const PositionScale& xs,
                  const LevelScale& ys, uint64_t step) {
    if (xs.span > xs.width) return ContPath(value, paint, xs, ys, step);
    const RECT& r = paint.rect;
    const bool endStamped = (value.m_dwFlags & PH_VAL_ENDSTAMP) != 0;
    // sample p stands for the interval up to p when end-stamped, else sample p - 1 does
    const uint64_t from =
        endStamped && value.m_dwFirstPos > 0 ? value.m_dwFirstPos - 1u : value.m_dwFirstPos;
    const uint64_t end = SpanEnd(value) + (endStamped ? 0 : 1);
    const CPhValue::Reader samples(value);
    PathBuilder path;
    bool first = true;
    int px = 0, py = 0;
    bool prevMissing = true, prevClipped = false;
    for (uint64_t p = FirstOnGrid(paint.dwFirstPos, step, from); p <= paint.dwLastPos && p < end;
         p += step) {
        const int x = PositionX(xs, p);
        if (first) {
            px = x;
            prevMissing = true;
            first = false;
            continue;
        }
        const uint64_t source = endStamped || p == 0 ? p : p - 1;
        const float level = samples.Get(static_cast<DWORD>(source));
        const bool missing = HasNoLevel(level);
        int y = 0;
        bool clipped = false;
        if (!missing) {
            const int raw = NumberY(ys, level);
            y = std::clamp<int>(raw, r.top, std::max(r.top, r.bottom));
            clipped = y != raw;
        }
        if (prevMissing) py = y;
        if (!missing) {
            if (!prevMissing && !(clipped && prevClipped)) {
                path.Move(px, py);
                path.Line(px, y);
            } else {
                path.Move(px, y);
            }
            if (!clipped) path.Line(x, y);
        }
        px = x;
        py = y;
        prevClipped = clipped;
        prevMissing = missing;
    }
    return path.Take();
}

int ColumnWidth(const CPhValue& value, const PositionScale& xs, int columnWidth) {
    if (value.m_dwFlags & PH_VAL_STEPS) return columnWidth;
    return Saturate(static_cast<int64_t>(std::max<uint64_t>(1, xs.width / xs.span)));
}

std::vector<Column> Columns(const CPhValue& value, const PHPAINTVAL& paint, const PositionScale& xs,
                            const LevelScale& ys, uint64_t step, int width, int columnIndex) {
    const RECT& r = paint.rect;
    const bool endStamped = (value.m_dwFlags & PH_VAL_ENDSTAMP) != 0;
    const uint64_t last = paint.dwLastPos;
    // end-stamped: first + 1 .. last - 1; else first .. last - 2
    const uint64_t begin = uint64_t{paint.dwFirstPos} + (endStamped ? 1 : 0);
    const uint64_t stop = endStamped ? last : last - 1;
    const uint64_t end = SpanEnd(value);
    const int y0 = std::clamp<int>(NumberY(ys, 0.0), r.top, std::max(r.top, r.bottom));
    const int64_t shift =
        endStamped ? -(int64_t{columnIndex} + 1) * width : int64_t{columnIndex} * width;
    const CPhValue::Reader samples(value);
    std::vector<Column> columns;
    for (uint64_t p = FirstOnGrid(begin, step, value.m_dwFirstPos); p < stop && p < end;
         p += step) {
        const float v = samples.Get(static_cast<DWORD>(p));
        if (HasNoLevel(v)) continue;
        const int y = NumberY(ys, v);
        int top = 0, bottom = 0;
        if (y == y0) {
            top = y0 + 1;
            bottom = y0;
        } else if (y > y0) {
            top = y0;
            bottom = y;
        } else {
            top = y;
            bottom = y0;
        }
        top = std::min(std::max(top, static_cast<int>(r.top)), bottom);
        const int xa = Saturate(int64_t{PositionX(xs, p)} + shift);
        columns.push_back({RECT{xa, top, Saturate(int64_t{xa} + width), bottom}});
    }
    return columns;
}

PenPath ColumnOutline(const RECT& c) {
    const int right = c.right - 1;
    return {{false, c.left, c.bottom},
            {true, c.left, c.top},
            {true, right, c.top},
            {true, right, c.bottom + 1}};
}

int ColumnHatch(int columnIndex) {
    static constexpr int kHatches[4] = {HS_BDIAGONAL, HS_FDIAGONAL, HS_CROSS, HS_DIAGCROSS};
    return kHatches[((columnIndex % 4) + 4) % 4];
}

int BitBaseLine(int top, int linePitch, int groupGap, int k) {
    return Saturate(int64_t{top} + int64_t{linePitch} * (k + 1) + int64_t{groupGap} * (k / 4));
}

int BitHalfBand(int linePitch) {
    return std::max(1, linePitch / 4);
}

int BitCount(const CPhValue& value) {
    return std::clamp<int>(value.m_nPenWidth, 0, CPhValue::kBitCount);
}

std::vector<BitStretch> BitStretches(const CPhValue& value, const PHPAINTVAL& paint,
                                     const PositionScale& xs, uint64_t step) {
    const uint64_t end = SpanEnd(value);
    std::vector<BitStretch> stretches;
    bool first = true;
    int px = 0;
    for (uint64_t p = FirstOnGrid(paint.dwFirstPos, step, value.m_dwFirstPos);
         p < paint.dwLastPos && p < end; p += step) {
        const int x = PositionX(xs, p);
        if (!first) stretches.push_back({px, x, value.GetBits(static_cast<DWORD>(p - 1))});
        first = false;
        px = x;
    }
    return stretches;
}

} // namespace ph
