#pragma once
// CPhEventSignal: the presentation of one triggered waveform record. The values are sampled
// channels, positions count sample periods (µs) from the first sample, and the coordinate is
// shown in milliseconds from the trigger, which lies the pre-trigger time after the first sample.
// The waveform plug-ins derive their record presentations from it.
//
// Archive (schema 0): the presentation record, then event time i64, event word u32, sample
// period u32 and pre-trigger u32, little-endian. `ar >> pEventSignal` reads only a
// CPhEventSignal or a class derived from it.
//
// A sample period of 0 is invalid: such a signal has no axis labels, grid lines or trigger mark.

#include "kernel/model/PhPresentation.h"

#include <cstdint>

class CPhEventSignal : public CPhPresentation {
    DECLARE_SERIAL(CPhEventSignal)
public:
    static constexpr DWORD kHeaderSize = 4;

    CPhEventSignal();

    // The table export's coordinate columns (PhTableExport.cpp).
    int GetDbFieldNames(std::span<CString> names, std::span<CString> types,
                        int mode) const override;
    void PutDbCoordFields(CDbFile* table, DWORD position) const override;

    void Serialize(CArchive& ar) override;
    // A whole copy (the flag is ignored); from another event signal also the sample period,
    // pre-trigger, event time and event word, so that the copy keeps its time axis.
    void Create(const CPhPresentation* source, int whole) override;
    // Width of "-33.33" in graph font 0 plus 7.
    int GetCoordSize(CDC* dc) override;
    void PaintCoord(CDC* dc, const RECT* strip) override;
    void PaintCoordRaster(CDC* dc, const RECT* plot) override;
    // ((index + fraction) x period - pre-trigger) / 1000, the milliseconds from the trigger:
    // "%.2f ms".
    void GetCoordStr(CString& text, const PHCURPOS& position) const override;
    void GetMaxCoordStr(CString& text) const override;
    // The trigger mark over the plot.
    void PaintAddit(CDC* dc, const RECT* graph, const RECT* plot) override;

    // AllocMem with a 4-byte header and the reserve sizes 128 and 16.
    int CreateMem(int values, DWORD samples, DWORD changes);

    // Microseconds between two positions.
    DWORD m_dwSamplePeriod = 1000;
    // Microseconds from the first sample to the trigger.
    DWORD m_dwPreTrigger = 0;
    // The event's time (PhTimeFunc.h milliseconds).
    int64_t m_nEventTime = 0;
    // A word of the recorder's record header, kept for the plug-in; never interpreted here.
    DWORD m_dwEventWord = 0;
};
