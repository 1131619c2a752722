#pragma once
// The arithmetic of value painting, free of any device context: the x of an axis position, the
// y of a number, the thinning step, and the pen paths, columns and bit bands the painters draw.
//
//   x(p) = (p - first) * W / S + left     64-bit unsigned (a long record on a wide printed plot
//                                          overflows 32 bits)
//   y(v) = trunc((min - v) * H / R + 0.1) + bottom
//                                          in double; limited to kOverreach pixels beyond the
//                                          plot's top and bottom before it becomes an integer
//   t    = (S / W) * 2, at least 1; 1 with the all-dots flag
// with W = right - left, S = last - first, H = bottom - top, R = max - min.

#include "framework/core/WinTypes.h"
#include "kernel/base/PhHelpers.h"

#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

class CPhValue;
struct PHPAINTVAL;

namespace ph {

// How far beyond the plot's edges a y may lie: far enough that inside and outside tests and
// edge crossings are unchanged, near enough that products of coordinates stay small.
inline constexpr int kOverreach = 1 << 20;

// Whether a sample has no level to paint: the no-value marker, or no number at all (NaN).
inline bool HasNoLevel(float v) {
    return std::isnan(v) || std::fabs(v) >= PH_NOVALUE_LIMIT;
}

// The horizontal mapping of one paint record.
struct PositionScale {
    DWORD first = 0;
    uint64_t span = 0; // S
    int left = 0;
    uint64_t width = 0; // W
};
// Nothing for a plot narrower than 1 pixel or a span below 1 position.
std::optional<PositionScale> MakePositionScale(const PHPAINTVAL& paint);
// x of axis position p (p >= first).
int PositionX(const PositionScale& s, uint64_t p);
// The thinning step t.
uint64_t ThinningStep(const PositionScale& s, bool allDots);

// The vertical mapping of one paint record.
struct LevelScale {
    int top = 0;
    int bottom = 0;
    double dispMin = 0;
    double height = 0; // H
    double range = 0;  // R
};
// Nothing for an empty or non-finite display range.
std::optional<LevelScale> MakeLevelScale(const PHPAINTVAL& paint);
// y of a number, within kOverreach pixels of the plot; a NaN lies below it.
int NumberY(const LevelScale& s, double v);

// One pen step: a move, or a line from the pen's position (its last pixel left out).
struct PenStep {
    bool draw = false;
    int x = 0;
    int y = 0;
    bool operator==(const PenStep&) const = default;
};
using PenPath = std::vector<PenStep>;

// The continuous line: samples at every t-th visible position within the value's span, gaps
// around missing samples (a missing sample stands at the y of 0), segments clipped to the plot.
PenPath ContPath(const CPhValue& value, const PHPAINTVAL& paint, const PositionScale& xs,
                 const LevelScale& ys, uint64_t step);
// ContPath at every position (step 1), for a solid one-pixel pen on a context whose pixels are
// exact and drawn in copy mode: where the span holds more positions than the plot has pixels,
// each column whose samples all lie inside the plot, between neighbours inside it too, becomes
// the line into it and one vertical run (the same pixels as its steps one by one); the other
// columns, and the first and the last, keep the steps of ContPath.
PenPath AllDotsPath(const CPhValue& value, const PHPAINTVAL& paint, const PositionScale& xs,
                    const LevelScale& ys);
// Risers and treads of a stepwise value; a span wider than the plot gives ContPath.
PenPath StepsPath(const CPhValue& value, const PHPAINTVAL& paint, const PositionScale& xs,
                  const LevelScale& ys, uint64_t step);

// One column: its rectangle (right and bottom excluded, top never above the plot's).
struct Column {
    RECT rect{};
    bool operator==(const Column& o) const {
        return rect.left == o.rect.left && rect.top == o.rect.top && rect.right == o.rect.right &&
               rect.bottom == o.rect.bottom;
    }
};
// Width c of one column: W / S, at least 1; a stepwise value takes `columnWidth` instead.
int ColumnWidth(const CPhValue& value, const PositionScale& xs, int columnWidth);
// The columns of the painted positions that hold a sample; `columnIndex` places the value in
// side-by-side mode (left of x for an end-stamped value, right of it otherwise).
std::vector<Column> Columns(const CPhValue& value, const PHPAINTVAL& paint, const PositionScale& xs,
                            const LevelScale& ys, uint64_t step, int width, int columnIndex);
// The outline of a column in monochrome: up the left side, across the top, down the right.
PenPath ColumnOutline(const RECT& column);
// Hatch style of a monochrome column by its index.
int ColumnHatch(int columnIndex);

// Bit lines: base line of bit k, and the half height of a set bit's band.
int BitBaseLine(int top, int linePitch, int groupGap, int k);
int BitHalfBand(int linePitch);
// Bits shown: the pen width, within 0 .. 32.
int BitCount(const CPhValue& value);
// One stretch of the bit lines: from x0 to x1 the bit set of the position before x1's.
struct BitStretch {
    int x0 = 0;
    int x1 = 0;
    DWORD bits = 0;
    bool operator==(const BitStretch&) const = default;
};
std::vector<BitStretch> BitStretches(const CPhValue& value, const PHPAINTVAL& paint,
                                     const PositionScale& xs, uint64_t step);

} // namespace ph
