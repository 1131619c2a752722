#pragma once
// Time-series records and their pieces, as the reception cuts and continues them.
//
// A record of N samples taken at begin + k x interval (k = 0 .. N - 1) has N + 1 positions: the
// last, a copy of the one before, stands at begin + N x interval, the recorder's end; the
// record's end time is that last position's time. A piece [S, P) of a record holds its positions
// from S to P, its own closing position at P a copy of the one before, as every record's. A
// piece appended at the record's end takes the place of the record's closing position with its
// first sample.

#include "framework/core/WinTypes.h"

#include <cstdint>
#include <optional>

class CPhTimeGraph;

namespace ts {

// The samples of a record whose graph has that many positions.
inline uint32_t SamplesOf(DWORD positions) {
    return positions ? positions - 1 : 0;
}

// Positions of a piece, both included.
struct PieceSpan {
    DWORD first = 0;
    DWORD last = 0;
};
// The positions of the piece [from, to) of the graph: from the one at `from` (whole steps from
// the start; the first for an earlier time) to the one at `to`, at most the last. Nothing for a
// graph without a step or positions, or a piece that holds fewer than two positions.
std::optional<PieceSpan> PieceOf(const CPhTimeGraph& graph, int64_t from, int64_t to);

// While it lives the graph shows the piece (its visible part, which the graphs' Create copies);
// then the graph's visible part is what it was.
class ShownPiece {
public:
    ShownPiece(CPhTimeGraph& graph, const PieceSpan& piece);
    ~ShownPiece();
    ShownPiece(const ShownPiece&) = delete;
    ShownPiece& operator=(const ShownPiece&) = delete;

private:
    CPhTimeGraph& graph_;
    DWORD first_;
    DWORD last_;
};

// The closing position of every value becomes a copy of the one before.
void CloseLikeBefore(CPhTimeGraph& graph);

// Appends a later piece to the record's graph: a piece that begins at the record's end replaces
// the record's closing position, one that begins later leaves the gap empty. 1 when appended;
// 0, the record unchanged, when the piece begins before the record's end or off its grid, or the
// graphs do not fit together (CPhTimeGraph::AddOther).
int AppendPiece(CPhTimeGraph& record, CPhTimeGraph& piece);

} // namespace ts
