#pragma once
// CFourierGraph: the harmonic spectrum of a waveform record (ph::CreateAsFourier, PhFourier.h)
// with the window it was computed from: the first sample position and the number of 20 ms
// periods analysed.
//
// Archive (schema 0): the value graph's, then window start u32 and period count u32,
// little-endian.

#include "kernel/model/PhValueGraph.h"

#include <cstdint>

class CFourierGraph : public CPhValueGraph {
    DECLARE_SERIAL(CFourierGraph)
public:
    CFourierGraph() = default;

    void Serialize(CArchive& ar) override;
    // The value graph's copy, then the window of a source that is a CFourierGraph.
    void Create(const CPhPresentation* source, int whole) override;
    // The spectrum's print header carries no time range: nothing is put in.
    void OnAssignHeader(CPhPrintHeader* header, int kind) override;

    uint32_t m_dwWindowStart = 0;
    uint32_t m_dwPeriodCount = 1;
};
