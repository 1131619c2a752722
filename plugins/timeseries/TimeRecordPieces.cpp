/*
 * Cuts time graphs into pieces and joins them by position arithmetic. PieceOf turns a time span
 * into positions, ShownPiece makes these the graph's visible part for a copy, and AppendPiece
 * joins a later piece to a record.
 */
#include "plugins/timeseries/TimeRecordPieces.h"

#include "kernel/model/PhTimeGraph.h"
#include "kernel/model/PhValue.h"

#include <vector>

namespace ts {

std::optional<PieceSpan> PieceOf(const CPhTimeGraph& graph, int64_t from, int64_t to) {
    if (graph.m_nStep <= 0 || graph.m_dwCount < 2 || to <= graph.m_nStart) return std::nullopt;
    const int64_t step = graph.m_nStep;
    const DWORD lastPos = graph.m_dwCount - 1;
    // Both ends round down to a position. With start 0, step 10 and 7 positions, 25 to 47 gives
    // positions 2 to 4; an end of 100 is held at 6, and a start of 60 then leaves nothing.
    const int64_t first = from > graph.m_nStart ? (from - graph.m_nStart) / step : 0;
    const int64_t last = (to - graph.m_nStart) / step;
    PieceSpan span;
    span.last = last < lastPos ? static_cast<DWORD>(last) : lastPos;
    if (first >= span.last) return std::nullopt;
    span.first = static_cast<DWORD>(first);
    return span;
}

ShownPiece::ShownPiece(CPhTimeGraph& graph, const PieceSpan& piece)
    : graph_(graph), first_(graph.m_dwFirst), last_(graph.m_dwLast) {
    // The visible-part copy takes positions first .. last - 1.
    graph_.m_dwFirst = piece.first;
    graph_.m_dwLast = piece.last + 1;
}

ShownPiece::~ShownPiece() {
    graph_.m_dwFirst = first_;
    graph_.m_dwLast = last_;
}

void CloseLikeBefore(CPhTimeGraph& graph) {
    for (int i = 0; i < graph.GetValueCount(); ++i) {
        CPhValue* value = graph.GetValue(i);
        // A value with a single sample has none before it to copy and stays as it is.
        const DWORD n = value ? value->GetSampleCount() : 0;
        if (n >= 2 && value->m_pValues) value->m_pValues[n - 1] = value->m_pValues[n - 2];
    }
}

int AppendPiece(CPhTimeGraph& record, CPhTimeGraph& piece) {
    if (record.m_nStep <= 0 || record.m_dwCount == 0 || piece.m_nStep != record.m_nStep) return 0;
    const int64_t end = record.GetPosTime(record.m_dwCount - 1);
    // With the record's end at 60 and step 10, a piece at 60 replaces the closing position, one at
    // 80 leaves a gap and one at 65 is refused.
    if (piece.m_nStart < end || (piece.m_nStart - end) % record.m_nStep != 0) return 0;
    if (piece.m_nStart > end) return record.AddOther(&piece);

    // The closing position gives way to the piece's first sample.
    const DWORD count = record.m_dwCount;
    std::vector<DWORD> samples;
    for (int i = 0; i < record.GetValueCount(); ++i) {
        CPhValue* value = record.GetValue(i);
        samples.push_back(value ? value->m_dwCount : 0);
        // Only a value that reaches the closing position gives up a sample; one that ended earlier
        // has none there.
        if (value && value->m_dwCount > 0 && value->m_dwFirstPos + value->m_dwCount == count)
            --value->m_dwCount;
    }
    --record.m_dwCount;
    if (record.AddOther(&piece)) return 1;
    // Only counts were lowered above, so putting them back undoes the refused append.
    for (int i = 0; i < record.GetValueCount(); ++i) {
        if (CPhValue* value = record.GetValue(i))
            value->m_dwCount = samples[static_cast<size_t>(i)];
    }
    record.m_dwCount = count;
    return 0;
}

} // namespace ts
